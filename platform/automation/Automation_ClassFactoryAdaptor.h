#pragma once

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <atomic>

class Automation_Server;

// The class factory as clients see it on the bus. It only learns who calls and turns the
// server's answers into replies; the server decides.
class Automation_ClassFactoryAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit Automation_ClassFactoryAdaptor(Automation_Server* server);

    // The server's event loop ended: from now on every CreateObject is answered Ending, and the
    // server is not asked any more, so that the object may answer on a thread of its own.
    void setEnded() { m_ended = true; }

public slots:
    // The path of a new object of the class, owned by the calling client.
    QDBusObjectPath CreateObject(const QString& className);
    // Releases one of the caller's objects.
    void Release(const QDBusObjectPath& objectPath);

private:
    Automation_Server* m_server;
    std::atomic<bool> m_ended{false};
};
