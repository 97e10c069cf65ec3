#include "AutomationState.h"

#include "Automation_Call.h"
#include "Automation_Server.h"
#include "Gui_Helper_OperatorCall.h"
#include "Halcon_AsynchronImageSave.h"
#include "IAutomationOperations.h"
#include "LibraryFunctions.h"
#include "QAxFactory.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <atomic>

namespace {

std::atomic<bool> g_automationServer{false};
std::atomic<IAutomationOperations*> g_mainWindow{nullptr};
std::atomic<bool> g_running{false};
std::atomic<Errors::Type_Error> g_startError{0};
std::atomic<int> g_objectCount{0};
std::atomic<int> g_callDepth{0};
// Counts the ends begun and the objects made since: an end goes on only while it is the last.
std::atomic<quint64> g_endAttempt{0};
std::function<void()> g_quit;

// The longest the end of the server waits for the calls its last client left: beyond the
// bounds of every wait a call makes (a camera picture averaged at the lowest frame rate, its
// reopen and second try included). The operator's own work (a save under way) is not cut
// short by it.
constexpr int kCallsEndBoundMs = 120000;
std::atomic<int> g_callsEndBoundMs{kCallsEndBoundMs};

// Room for a control program that started the server itself to ask it for its object; one the
// bus starts for a client is asked at once.
constexpr int kUnheldServerBoundMs = 30000;
std::atomic<int> g_unheldServerBoundMs{kUnheldServerBoundMs};

// The calls the last client left are answered first, with their own codes, the operator's own
// run to their end, and then every picture queued is written, with the event loop turning. The
// names stay until the process has ended: a client that comes meanwhile gets its object here (or
// the answer that the program ends), not ServiceUnknown or a second program beside this one. The
// end is decided in one event with the loop's quit, so a client's call that comes later, already
// queued or not, is told that the program ends.
void endOnceDone()
{
    const quint64 attempt = ++g_endAttempt;
    const auto goesOn = [attempt] { return attempt == g_endAttempt && g_objectCount == 0; };
    Automation_Call::whenNoneWaiting(
        [goesOn] {
            if (!goesOn())
                return;
            Halcon_AsynchronImageSave::whenAllWritten([goesOn] {
                if (!goesOn())
                    return;
                if (Automation_Server* server = Automation_Server::current())
                    server->setEnding(true);
                quitApplication();
            });
        },
        g_callsEndBoundMs, Gui_Helper_OperatorCall::owner());
}

} // namespace

bool isInAutomationCall()
{
    return g_callDepth > 0;
}

AutomationCallScope::AutomationCallScope()
{
    ++g_callDepth;
}

AutomationCallScope::~AutomationCallScope()
{
    --g_callDepth;
}

void quitApplication()
{
    if (g_quit)
        g_quit();
    else
        QCoreApplication::quit();
}

Errors::Type_Error setupAutomationServer(const QString& applicationName, const QString& className)
{
    g_automationServer = QAxFactory::isServer();
    if (!g_automationServer)
        registerComServerIfNeeded(applicationName, className, nullptr);
    // A started server already offers its classes to any number of clients; this changes
    // nothing then.
    QAxFactory::startServer(QAxFactory::SingleInstance);
    if (Automation_Server* server = Automation_Server::current()) {
        QObject::connect(server, &Automation_Server::signal_busEnded, server, &endServerUnlessHeld);
        // A box of the start may wait for the operator with the event loop turning; a started
        // server shows none.
        server->setStarting(!g_automationServer);
    }
    return 0;
}

Errors::Type_Error stopAutomationServer()
{
    QAxFactory::stopServer();
    return 0;
}

void answerEndingUntilExit()
{
    if (Automation_Server* server = Automation_Server::current())
        server->answerEndingUntilExit();
}

bool isAutomationServer()
{
    return g_automationServer;
}

void setAutomationServer(bool automationServer)
{
    g_automationServer = automationServer;
}

IAutomationOperations* automationMainWindow()
{
    return g_mainWindow;
}

void setAutomationMainWindow(IAutomationOperations* window)
{
    g_mainWindow = window;
}

bool isApplicationRunning()
{
    return g_running;
}

void setApplicationRunning(bool running)
{
    g_running = running;
    if (Automation_Server* server = Automation_Server::current(); server && running)
        server->setStarting(false);
}

Errors::Type_Error startError()
{
    return g_startError;
}

void setStartError(Errors::Type_Error code)
{
    g_startError = code;
}

int automationObjectCount()
{
    return g_objectCount;
}

void automationObjectCreated()
{
    ++g_objectCount;
    // A client that comes while the server ends calls the end off.
    ++g_endAttempt;
}

void automationObjectReleased()
{
    if (--g_objectCount > 0 || !g_running)
        return;
    const IAutomationOperations* window = g_mainWindow;
    if (g_automationServer) {
        endOnceDone();
    } else if (window && window->isWindowHidden()) {
        // The operator closed the window while the client held the program.
        endApplication();
    } else {
        stopAutomationServer();
        QAxFactory::startServer(QAxFactory::SingleInstance);
    }
}

void endApplication()
{
    if (Automation_Server* server = Automation_Server::current())
        server->setEnding(true);
    endOnceDone();
}

void endServerUnlessHeld()
{
    // An end under way starts afresh, to the same effect.
    if (g_automationServer && g_running && g_objectCount == 0)
        endOnceDone();
}

void endServerUnlessHeldAfterStart()
{
    if (g_automationServer)
        QTimer::singleShot(g_unheldServerBoundMs.load(), QCoreApplication::instance(), &endServerUnlessHeld);
}

void setUnheldServerBound(int milliseconds)
{
    g_unheldServerBoundMs = milliseconds;
}

void setApplicationQuitFunction(std::function<void()> quit)
{
    g_quit = std::move(quit);
}

void setCallsEndBound(int milliseconds)
{
    g_callsEndBoundMs = milliseconds;
}
