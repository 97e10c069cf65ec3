#include "DatabaseLockWait.h"

#include "ApplicationDatabase.h"
#include "Automation_Call.h"
#include "Gui_Helper.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

using Step = DatabaseLockWait::Step;

std::atomic<int> g_timeoutInForce{DatabaseLockWait::DefaultTimeoutMs};

quint64 refusals(ApplicationDatabase* database)
{
    return database && database->database() ? database->database()->lockRefusals() : 0;
}

// A refusal is waited for between the tries, not reported, nor slept for in a busy wait: on
// the GUI thread that sleep held every other call, as long again as a busy machine woke it late.
Errors::Type_Error quietly(ApplicationDatabase* database, const Step& step)
{
    Database* connection = database ? database->database() : nullptr;
    const Database::QuietLockRefusals quiet(connection);
    const int busyWait = connection ? connection->setBusyWait(0) : 0;
    const Errors::Type_Error code = step();
    if (connection)
        connection->setBusyWait(busyWait);
    return code;
}

// One try; the next is a part of the call that begins a step later.
int attempt(ApplicationDatabase* database, Automation_Call* call, const Step& step, QDeadlineTimer deadline)
{
    const quint64 before = refusals(database);
    const Errors::Type_Error code = quietly(database, step);
    // A step that answers Pending made the call wait for its own rest, which runs once.
    if (code == 0 || code == Automation_Call::Pending || refusals(database) == before)
        return code;
    if (deadline.hasExpired())
        return DatabaseLockWait::KeptOut;
    return call->suspend([database, call, step, deadline](int) { return attempt(database, call, step, deadline); },
                         [](Automation_Call::Resume resume) {
                             QTimer::singleShot(DatabaseLockWait::StepMs, [resume = std::move(resume)] { resume(0); });
                         });
}

} // namespace

int DatabaseLockWait::run(ApplicationDatabase* database, Automation_Call* call, Step step, int timeoutMs)
{
    if (timeoutMs == InForce)
        timeoutMs = g_timeoutInForce.load();
    const QDeadlineTimer deadline(qint64(std::max(0, timeoutMs)), Qt::PreciseTimer);
    if (call)
        return attempt(database, call, step, deadline);
    for (;;) {
        const quint64 before = refusals(database);
        const Errors::Type_Error code = quietly(database, step);
        if (code == 0 || refusals(database) == before)
            return code;
        if (deadline.hasExpired())
            return KeptOut;
        Gui_Helper::waitProcessingEvents(StepMs);
    }
}

void DatabaseLockWait::setTimeoutInForce(int timeoutMs)
{
    g_timeoutInForce = timeoutMs > 0 ? timeoutMs : DefaultTimeoutMs;
}
