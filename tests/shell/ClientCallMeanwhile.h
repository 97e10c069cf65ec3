#pragma once

// One client's call that may wait, and another client's trivial call meanwhile, both over the
// bus of a window served on a private bus (ServedWindow) from threads of their own: the
// window's thread serves the bus. The other client calls once begun() holds, or, without
// begun, once the first client's own next call came back (its long call was then taken up
// and got no further than a later answer); then release() lets the long call end, with a flag
// that holds once the long call came back.

#include "Automation_BusNames.h"
#include "Automation_Client.h"
#include "ServedWindow.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <TestThread.h>

// The bound of another client's trivial call while the long one waits. The latch proves the
// overlap (the held step goes on only once that call came back, and a hold outlasts this bound);
// the bound only guards against a call that waited out a hold, with room for a sanitizer build
// on a busy machine.
constexpr qint64 MeanwhileAnswerBoundMs = 4000;

struct MeanwhileOutcome {
    // Of the long call.
    QDBusMessage reply;
    // The other client's call came back with 0.
    bool answered = false;
    qint64 latencyMs = -1;
};

// What another client's trivial call came back with.
struct OtherClientAnswer {
    // The call came back with 0.
    std::atomic<bool> answered{false};
    std::atomic<qint64> latencyMs{-1};
};

// A thread, not yet started, on which another client calls meanwhile once ready() holds, then
// runs after() whatever happened.
inline std::unique_ptr<TestThread> otherClient(ServedWindow& served, const QString& meanwhile,
                                            std::function<bool()> ready, std::function<void()> after,
                                            OtherClientAnswer& answer)
{
    const QDBusConnection connection = served.bus().connect(QStringLiteral("other client"));
    return std::unique_ptr<TestThread>(new TestThread([connection, meanwhile, ready, after, &answer] {
        Automation_Client client(connection);
        QString error;
        const bool attached = client.attach(
            Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class")),
            QStringLiteral("COM_Class"), error);
        if (attached && ready()) {
            QElapsedTimer timer;
            timer.start();
            const QDBusMessage reply = client.call(meanwhile);
            answer.latencyMs = timer.elapsed();
            answer.answered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                && reply.arguments().constFirst().toInt() == 0;
        }
        after();
        if (attached)
            client.release(error);
    }));
}

inline MeanwhileOutcome callMeanwhile(ServedWindow& served, const QString& method, const QVariantList& arguments,
                                      const QString& meanwhile, const std::function<bool()>& begun,
                                      const std::function<void(const std::atomic<bool>& callDone)>& release)
{
    const QString service = Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class"));
    MeanwhileOutcome outcome;
    QSemaphore reached;
    std::atomic<bool> callDone{false};
    const QDBusConnection callerConnection = served.bus().connect(QStringLiteral("calling client"));
    std::unique_ptr<TestThread> caller(new TestThread([&] {
        const auto done = qScopeGuard([&callDone] { callDone = true; });
        Automation_Client client(callerConnection, MainWindowFixture::kHangGuardMs);
        QString error;
        if (!client.attach(service, QStringLiteral("COM_Class"), error))
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(client.serverName(), client.objectPath(), QString(), method);
        call.setArguments(arguments);
        QDBusPendingCall pending = callerConnection.asyncCall(call, MainWindowFixture::kHangGuardMs);
        if (!begun) {
            // Behind the long call on the same connection: it comes back only once that one
            // was taken up and left the window's thread.
            const QDBusMessage next = callerConnection.call(
                QDBusMessage::createMethodCall(client.serverName(), client.objectPath(), QString(),
                                               QStringLiteral("GUI_IsVisible")),
                QDBus::Block, 30000);
            if (next.type() == QDBusMessage::ReplyMessage)
                reached.release();
        }
        pending.waitForFinished();
        outcome.reply = pending.reply();
        client.release(error);
    }));
    OtherClientAnswer answer;
    std::unique_ptr<TestThread> other = otherClient(
        served, meanwhile, [&] { return begun ? begun() : reached.tryAcquire(1, 60000); },
        [&] { release(callDone); }, answer);
    other->start();
    caller->start();
    // Whatever happens, the threads end before their objects go; a failed attach or a call
    // that never begins lets the other go after its own bound.
    while (!caller->wait(10) || !other->wait(10))
        QCoreApplication::processEvents();
    outcome.answered = answer.answered;
    outcome.latencyMs = answer.latencyMs;
    return outcome;
}
