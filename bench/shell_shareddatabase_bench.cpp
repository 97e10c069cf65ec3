// A small call's answer time in one program while a second program on the same database saves
// racks as fast as its client can ask, against the same calls while the second program is idle:
// what another program's writes cost this program's clients. Both are the real program on a
// private bus, in one program folder, as the manual has two programs share a database. Then the
// same again while another client of the measured program hands out a stored rack and marks
// colonies picked, so that it reads and writes the database while the other program writes.

#include "BenchSupport.h"
#include "ProgramUnderTest.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kCalls = 1000;
constexpr int kCallGapMs = 4;

int resultOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().toInt()
        : -1;
}

bool analyse(Automation_Client& client, const QString& folder)
{
    const QString picture = folder + QStringLiteral("/settings/ColonyDemo/Demo_Plate_gray.tif");
    if (resultOf(client.call(QStringLiteral("Camera_LoadPicture"), { picture })) != 0
        || resultOf(client.call(QStringLiteral("AnalyseColonies_Start"), { QStringLiteral("Demo_Plate_gray") })) != 0)
        return false;
    for (;;) {
        const QDBusMessage running = client.call(QStringLiteral("AnalyseColonies_CheckRunning"));
        if (resultOf(running) != 0)
            return false;
        if (!running.arguments().value(1).toBool())
            return true;
        QThread::msleep(20);
    }
}

int save(Automation_Client& client, const QString& barcode)
{
    const QDBusMessage saved
        = client.call(QStringLiteral("AnalyseColonies_SaveResult"), { false, barcode, QStringLiteral("bench") });
    return resultOf(saved) == 0 ? saved.arguments().value(1).toInt() : -1;
}

// Calls of a client on a thread of its own until stopped; failed counts those not answered 0.
class Loop {
public:
    Loop(std::function<int(int round)> call)
        : m_thread([this, call] {
            for (int round = 0; !m_stop; ++round)
                if (call(round) != 0)
                    ++m_failed;
        })
    {
    }
    ~Loop() { stop(); }
    int stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_failed;
    }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_failed { 0 };
    std::thread m_thread;
};

// Answer times of the small call in ms, empty when one was not answered 0.
std::vector<double> smallCalls(Automation_Client& client)
{
    std::vector<double> times;
    for (int i = 0; i < kCalls; ++i) {
        QElapsedTimer timer;
        timer.start();
        const int code = resultOf(client.call(QStringLiteral("Application_GetErrorText"), { 85 }));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (code != 0)
            return {};
        QThread::msleep(kCallGapMs);
    }
    return times;
}

void print(const char* name, const std::vector<double>& times, const std::vector<double>& alone)
{
    std::printf("%s.median %.2f ms\n%s.max %.2f ms\n%s.baseline.median %.2f ms\n%s.baseline.max %.2f ms\n", name,
        BenchSupport::median(times), name, *std::max_element(times.begin(), times.end()), name,
        BenchSupport::median(alone), name, *std::max_element(alone.begin(), alone.end()));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("ZELVORIN_SOURCE_DIR"))
        qputenv("ZELVORIN_SOURCE_DIR", ZELVORIN_SOURCE);
    QCoreApplication application(argc, argv);
    PrivateSessionBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "no bus: %s\n", qPrintable(bus.error()));
        return 1;
    }
    const PrivateProgramFolder folder;
    // The program started by hand gives its name up to its client and writes; the second one,
    // the server the next clients get, is measured.
    ProgramUnderTest other(bus, QStringLiteral("bench-other"));
    other.start({}, folder.programPath());
    if (!other.waitForService())
        return 1;
    const std::unique_ptr<Automation_Client> writer = other.attach(QStringLiteral("writer"));
    if (!writer || !other.waitForServiceGone())
        return 1;
    ProgramUnderTest measured(bus, QStringLiteral("bench-measured"));
    measured.start({ QStringLiteral("-activex") }, folder.programPath());
    if (!measured.waitForService())
        return 1;
    const std::unique_ptr<Automation_Client> small = measured.attach(QStringLiteral("small calls"));
    const std::unique_ptr<Automation_Client> reader = measured.attach(QStringLiteral("reader"));
    if (!small || !reader || !analyse(*writer, folder.path()) || !analyse(*reader, folder.path()))
        return 1;
    const int rack = save(*reader, QStringLiteral("MEASURED"));
    if (rack < 0)
        return 1;
    // The measured program's other client hands out its rack to eight channels and marks a colony
    // picked, again and again, as a plate client does.
    const QDBusMessage handedOut = reader->call(QStringLiteral("Database_RetrieveColonyPositions"),
        { rack, QVariantList(96, QVariant(1)), QStringLiteral("11111111") });
    const QVariantList colonies = qdbus_cast<QVariantList>(handedOut.arguments().value(4).value<QDBusArgument>());
    if (resultOf(handedOut) != 0 || colonies.isEmpty())
        return 1;
    const auto handOut = [&reader, rack, &colonies](int round) {
        const int code = resultOf(reader->call(QStringLiteral("Database_RetrieveColonyPositions"),
            { rack, QVariantList(96, QVariant(1 + round % 2)), QStringLiteral("11111111") }));
        return code != 0 ? code
                         : resultOf(reader->call(QStringLiteral("Database_SetZelvorinColonyPickingState"),
                             { colonies.at(round % colonies.size()).toInt(), round % 3 }));
    };

    const auto saves
        = [&writer](int round) { return save(*writer, QStringLiteral("OTHER-%1").arg(round)) >= 0 ? 0 : 1; };
    int failed = 0;
    // The small calls with the other program idle, then while it saves; first alone, then with
    // the measured program's plate client beside them.
    const auto measure = [&](const char* name) {
        const std::vector<double> alone = smallCalls(*small);
        std::vector<double> shared;
        {
            Loop saving(saves);
            shared = smallCalls(*small);
            failed += saving.stop();
        }
        if (alone.empty() || shared.empty())
            ++failed;
        else
            print(name, shared, alone);
    };
    measure("shell.small_call_while_other_program_saves");
    {
        Loop reading(handOut);
        measure("shell.small_call_beside_a_plate_client_while_other_program_saves");
        failed += reading.stop();
    }
    if (failed != 0) {
        std::fprintf(stderr, "%d calls were not answered 0\n", failed);
        return 1;
    }
    return 0;
}
