#include "Gui_Helper_OperatorCall.h"

#include "Automation_Call.h"

#include <QCursor>
#include <QGuiApplication>

#include <memory>

namespace {

// Whose calls these are: compared with the owners of clients' calls, never used.
const int g_operator = 0;

// The busy cursor for as long as it lives; also when the call is dropped without its end.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void Gui_Helper_OperatorCall::run(const std::function<int(Automation_Call* call)>& command,
                                  std::function<void(int code)> done)
{
    auto cursor = std::make_shared<BusyCursor>();
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&g_operator);
    int code = 0;
    {
        const Automation_Call::Scope scope(call.get());
        code = command(call.get());
    }
    if (code != Automation_Call::Pending) {
        cursor.reset();
        done(code);
        return;
    }
    call->setFinished([cursor = std::move(cursor), done = std::move(done)](int finished) mutable {
        cursor.reset();
        done(finished);
    });
}

const void* Gui_Helper_OperatorCall::owner()
{
    return &g_operator;
}
