#pragma once

#include "Errors.h"

#include <QString>

#include <functional>

class IAutomationOperations;

// The process-wide automation state: whether the program runs as automation server, the
// main window that automation calls reach, whether the event loop runs, the start error
// and the number of live automation objects. Written in the GUI thread; readable from any.

// Learns whether the automation system started the program; when it did not, brings the
// class registration up to date (unless another program runs: after QuendralLibrary::Start)
// and offers the class objects for one client. Always 0.
Errors::Type_Error setupAutomationServer(const QString& applicationName, const QString& className);
// Revokes the class objects. Always 0.
Errors::Type_Error stopAutomationServer();
// Once the event loop has ended: the names stay until the process leaves the bus, and every
// client that asks for an object meanwhile is told that the program ends.
void answerEndingUntilExit();

bool isAutomationServer();
// What setupAutomationServer learns; set directly where no server is set up (tests).
void setAutomationServer(bool automationServer);

IAutomationOperations* automationMainWindow();
void setAutomationMainWindow(IAutomationOperations* window);

bool isApplicationRunning();
void setApplicationRunning(bool running);

Errors::Type_Error startError();
void setStartError(Errors::Type_Error code);

int automationObjectCount();
// Called by each automation object when it is made and when its client releases it. The
// release of the last one decides the server's end: a started server, or a stand-alone
// program whose window the operator closed, quits once the calls its clients left are
// answered and every picture queued is written, and gives up its names only then; an object
// made meanwhile calls the end off. A stand-alone program with its window offers its class
// object for the next client. After the event loop it only counts.
void automationObjectCreated();
void automationObjectReleased();
// The operator's end (of a program no client holds any more): it quits, as above, once every
// picture queued is written; a client that comes meanwhile is told that the program ends.
void endApplication();
// How long the end waits at most for the calls the last client left (two minutes); tests
// shorten it. The operator's own work is never cut short by it.
void setCallsEndBound(int milliseconds);
// A started server that no client holds an object of ends as after its last client: nobody
// could reach it, and it would hold its names and its database for good. It is checked once a
// while (30 s) after the event loop began, for a client that asked the bus for the program and
// went away without an object, and when the session bus ends. A stand-alone program stays: its
// window holds it.
void endServerUnlessHeld();
// Arms the check after the start; call as the event loop begins.
void endServerUnlessHeldAfterStart();
// The while after the start (30 s); tests shorten it.
void setUnheldServerBound(int milliseconds);

// Whether an automation method is being carried out. A box that a part shows then would wait
// for an operator while the client waits for its answer; the code goes back instead.
bool isInAutomationCall();
// Marks the automation method in progress for its lifetime (GUI thread; calls may nest while
// a method keeps events flowing).
class AutomationCallScope {
public:
    AutomationCallScope();
    ~AutomationCallScope();
    AutomationCallScope(const AutomationCallScope&) = delete;
    AutomationCallScope& operator=(const AutomationCallScope&) = delete;
};

// Ends the application's event loop, or does what tests put in its place.
void quitApplication();
void setApplicationQuitFunction(std::function<void()> quit);
