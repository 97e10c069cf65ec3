#pragma once

#include "QAxFactory.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Automation_ClassFactoryAdaptor;
class QDBusContext;
class QDBusMessage;
class QDBusServiceWatcher;
class QThread;

// The bus side of an automation server: owns the factory, offers its classes under their
// well-known names, makes objects for clients (CreateObject answers the object's path) and
// deletes them on Release or when their client leaves the bus, every one when the bus itself
// ends. Objects are deleted in the thread that runs the event loop, so a class may decide the
// end of the process in its destructor.
//
// The first server constructed is the process-wide one that QAxFactory's static functions
// reach; the program's entry makes it. GUI thread only.
class Automation_Server : public QObject {
    Q_OBJECT
public:
    // Takes the factory. Nothing is offered before start.
    Automation_Server(QAxFactory* factory, const QDBusConnection& connection, QObject* parent = nullptr);
    // Deletes the objects that are left (without the end-of-server rule) and revokes.
    ~Automation_Server() override;

    static Automation_Server* current();

    QAxFactory* factory() const { return m_factory.get(); }
    QDBusConnection connection() const { return m_connection; }

    void setStartedAsServer(bool startedAsServer) { m_startedAsServer = startedAsServer; }
    bool isStartedAsServer() const { return m_startedAsServer; }

    // Offers every class of the factory under its name; a started server always offers for
    // any number of clients. A name another program holds: a started server is of no use then
    // (false); a program started by hand takes clients by its unique name and waits in the bus's
    // queue for the name, which passes to it when the other lets go. Of the programs started by
    // hand only the first waits so: another one waits for the first to end before it asks for
    // the names, so the name never goes to it while the first runs. false when the bus is not
    // there. Takes new clients again after setEnding.
    bool start(QAxFactory::ServerType type);
    // Gives up the names; existing objects stay and may still be released.
    bool stop();
    // The program ends and makes no more objects: it holds its names until it stops (takes back
    // a single-use name its client took, or waits in the bus's queue for one another program
    // holds, which passes to it when that one lets go), so that no second program is started
    // for a client meanwhile, and CreateObject answers Ending, by the names as by the unique name.
    void setEnding(bool ending);
    // The event loop has ended and the process ends: the names stay until it leaves the bus, and
    // from now on a thread of the server's own tells every client that asks for an object (also
    // one whose call came before the loop ended) that the program ends. Nothing is offered again.
    void answerEndingUntilExit();
    // While the program starts (its window is not up, a box of its start may wait for the
    // operator) CreateObject answers Starting: an object would answer nothing but errors.
    void setStarting(bool starting) { m_starting = starting; }
    // Whether the class takes a new client.
    bool isOffered(const QString& key) const { return !m_ending && m_offered.contains(key); }
    int objectCount() const { return int(m_objects.size()); }

    // What the factory object answers: an object path, or an error name and text.
    struct Answer {
        QString objectPath;
        QString errorName;
        QString errorText;
    };
    Answer createObject(const QString& key, const QString& client);
    Answer release(const QString& objectPath, const QString& client);
    static Answer endingAnswer();
    static Answer unknownObjectAnswer(const QString& objectPath);

    // Whether client may call object's methods: only the client that made it may, as only
    // that one may release it. Objects no server made take every caller.
    bool admits(const QObject* object, const QString& client) const;
    // For an exported object's methods: a bus call from a client that does not own object is
    // answered an error here (true), and the method must then do nothing. Calls that do not
    // come over the bus pass.
    static bool refusesCaller(const QObject* object, QDBusContext& context);
    // For tests: sees each client's call of an object as its method begins (refusesCaller), on
    // the thread that runs it. Null for none.
    using CallHook = void (*)(const QDBusMessage& call);
    static void setCallHook(CallHook hook);

    // How a started server that is no service ends when its last object goes; the
    // default quits the application's event loop. Tests replace it.
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }

signals:
    // The connection to the bus ended (the session ended with its daemon): no client can reach
    // the server any more, and every object was released as its client left with the bus.
    void signal_busEnded();

private slots:
    // Named to the bus connection, which delivers its own end as a signal of the local path.
    void slot_busDisconnected();
    void slot_nameAcquired(const QString& name);

private:
    struct LiveObject {
        QString path;
        QString key;
        QString client;
        QObject* object = nullptr;
    };

    void slot_clientUnregistered(const QString& client);
    void releaseObjectAt(std::size_t index);
    bool hasObjectsOf(const QString& client) const;
    // Offers every class not offered yet under its name; false when a name could not be had.
    bool offerClasses();
    // Asks the bus for the class's name (queue: may wait for it); false when refused.
    bool nameClass(const QString& key, QDBusConnectionInterface::ServiceQueueOptions queue);
    // A program by hand takes its place in the queue of the programs started by hand, once.
    void queueByHand();
    // The calls that change the connection's object tree and its watched names, and nothing
    // else: the thread checker's note on Qt's lock there names these two.
    bool busPublish(const QString& path, const QString& key, QObject* object, const QString& client);
    void busWithdraw(const QString& path, const QString& client, bool unwatch);
    QString serviceName(const QString& key) const;

    std::unique_ptr<QAxFactory> m_factory;
    QDBusConnection m_connection;
    Automation_ClassFactoryAdaptor* m_adaptor = nullptr;
    QDBusServiceWatcher* m_clientWatcher = nullptr;
    bool m_startedAsServer = false;
    bool m_factoryRegistered = false;
    bool m_tearingDown = false;
    bool m_ending = false;
    bool m_busEnded = false;
    bool m_starting = false;
    bool m_byHandQueued = false;
    // The first of the programs started by hand that run: only it asks for the class names.
    bool m_firstByHand = false;
    QAxFactory::ServerType m_type = QAxFactory::SingleInstance;
    // The classes that take a client: their names are this server's or it waits for them in the
    // bus's queue.
    QSet<QString> m_offered;
    // Of those, the classes whose names it holds or waits for.
    QSet<QString> m_named;
    std::vector<LiveObject> m_objects;
    QString m_run;
    quint64 m_serial = 0;
    std::function<void()> m_quit;
    // Runs the factory object once the event loop ended.
    std::unique_ptr<QThread> m_endThread;
};
