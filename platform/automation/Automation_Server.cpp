/*
 * Serves the factory's classes to D-Bus clients and owns the objects made for them. start()
 * registers the factory object and offers the classes; createObject() then makes an object,
 * publishes it under its own path and records it with its client in m_objects. An object goes when
 * its client releases it, when that client leaves the bus, when the bus ends or when the server is
 * destroyed, and all of these pass through releaseObjectAt(). m_offered holds the classes open to
 * clients, m_named those whose bus name was requested with success. At the end of the program
 * answerEndingUntilExit() moves the factory object to a thread of its own.
 */
#include "Automation_Server.h"

#include "Automation_BusNames.h"
#include "Automation_ClassFactoryAdaptor.h"

#include <QCoreApplication>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QThread>

#include <atomic>

using Automation_BusNames::Error;

namespace {
// The first server constructed while none is current; refusesCaller() checks callers against its
// objects.
Automation_Server* g_current = nullptr;
std::atomic<Automation_Server::CallHook> g_callHook{nullptr};
}

Automation_Server::Automation_Server(QAxFactory* factory, const QDBusConnection& connection, QObject* parent)
    : QObject(parent)
    , m_factory(factory)
    , m_connection(connection)
    , m_adaptor(new Automation_ClassFactoryAdaptor(this))
    , m_clientWatcher(new QDBusServiceWatcher(this))
    , m_run(Automation_BusNames::newRun())
    , m_quit([] { QCoreApplication::quit(); })
{
    m_clientWatcher->setConnection(connection);
    m_clientWatcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_clientWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &Automation_Server::slot_clientUnregistered);
    // The bus library raises this signal locally when the connection is lost; it does not come
    // from the bus, hence the empty service name.
    m_connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                         QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                         SLOT(slot_busDisconnected()));
    // The bus sends this when a name passes to the connection, which is how a queued program
    // learns that its turn has come.
    m_connection.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameAcquired"), this,
                         SLOT(slot_nameAcquired(QString)));
    if (!g_current)
        g_current = this;
}

// The order matters: objects go first, while the factory still exists, then the names, then the
// factory object. An adaptor moved to the end thread no longer has a parent and must be deleted
// here, on that thread.
Automation_Server::~Automation_Server()
{
    // Keeps releaseObjectAt() from asking the application to quit when the last object goes.
    m_tearingDown = true;
    while (!m_objects.empty())
        releaseObjectAt(m_objects.size() - 1);
    // A process that ends leaves its names to its exit: no program is started beside it meanwhile.
    if (!m_endThread)
        stop();
    if (m_factoryRegistered)
        m_connection.unregisterObject(Automation_BusNames::factoryPath());
    // The connection must be direct: the QThread object belongs to the thread that blocks in
    // wait() below, so a queued quit() would never be delivered and the wait would not end.
    // Waiting also ensures that the QThread is not destroyed while it still runs.
    if (m_endThread) {
        // The calls that reached the factory object before it went are answered first.
        connect(m_adaptor, &QObject::destroyed, m_endThread.get(), &QThread::quit, Qt::DirectConnection);
        m_adaptor->deleteLater();
        m_endThread->wait();
    }
    if (g_current == this)
        g_current = nullptr;
}

Automation_Server* Automation_Server::current()
{
    return g_current;
}

// May be called again: the factory object is registered once and classes already offered are
// skipped. False can also mean that only some classes could be offered; the others stay offered.
bool Automation_Server::start(QAxFactory::ServerType type)
{
    if (!m_factory || !m_connection.isConnected())
        return false;
    // Once the factory object has moved to the end thread there is no way back to serving.
    if (m_endThread)
        return false;
    m_ending = false;
    // A server started by the bus keeps its classes open whatever type was asked for, so
    // createObject() does not withdraw them after the first client.
    m_type = m_startedAsServer ? QAxFactory::MultipleInstances : type;
    if (!m_factoryRegistered) {
        // The factory object stays for the life of the server: clients release through it
        // also after the classes were revoked.
        m_factoryRegistered
            = m_connection.registerObject(Automation_BusNames::factoryPath(), Automation_BusNames::factoryInterface(),
                                          m_adaptor, QDBusConnection::ExportAllSlots);
        if (!m_factoryRegistered)
            return false;
    }
    if (!m_startedAsServer)
        queueByHand();
    return offerClasses();
}

void Automation_Server::queueByHand()
{
    if (m_byHandQueued)
        return;
    // Held until the process ends, never given up: the queue keeps the order the programs were
    // started in.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_connection.interface()->registerService(
        Automation_BusNames::byHandName(m_factory->applicationName()), QDBusConnectionInterface::QueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    // Remembered only when the bus replied, so a later start() asks again after a failed request.
    m_byHandQueued = reply.isValid();
    // Without the bus's queue it cannot learn of the first: it acts as the first, as before.
    m_firstByHand = !reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

// Only the name for programs started by hand matters here; the slot is also called for other names
// the connection acquires. Classes withdrawn from m_offered in the meantime get no name.
void Automation_Server::slot_nameAcquired(const QString& name)
{
    if (m_firstByHand || m_startedAsServer || name != Automation_BusNames::byHandName(m_factory->applicationName()))
        return;
    // The program started by hand before this one has ended: this one waits for the names now.
    m_firstByHand = true;
    for (const QString& key : std::as_const(m_offered)) {
        if (!m_named.contains(key))
            nameClass(key, QDBusConnectionInterface::QueueService);
    }
}

// Offers each class not offered yet. With DontQueueService a name held elsewhere makes nameClass()
// fail and the class stays closed; with QueueService waiting in line is enough. A program that is
// not the first by hand offers its classes without requesting names.
bool Automation_Server::offerClasses()
{
    // A server the bus started for a client that another program's name would serve is of no use.
    const auto queue = m_startedAsServer && !m_ending ? QDBusConnectionInterface::DontQueueService
                                                      : QDBusConnectionInterface::QueueService;
    bool allOffered = true;
    const QStringList keys = m_factory->featureList();
    for (const QString& key : keys) {
        if (m_offered.contains(key))
            continue;
        // Beside the first program by hand this one takes clients by its unique name only.
        const bool named = m_startedAsServer || m_firstByHand;
        if (!named || nameClass(key, queue))
            m_offered.insert(key);
        else
            allOffered = false;
    }
    return allOffered;
}

bool Automation_Server::nameClass(const QString& key, QDBusConnectionInterface::ServiceQueueOptions queue)
{
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = m_connection.interface()->registerService(serviceName(key), queue,
                                                    QDBusConnectionInterface::DontAllowReplacement);
    // A queued request passes as success, so a key in m_named may stand for a name still waited
    // for; stop() gives up both kinds.
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceNotRegistered)
        return false;
    m_named.insert(key);
    return true;
}

// Offering again matters for classes withdrawn after their single client: the program requests
// their names once more, and createObject() answers that it ends. Passing false only clears the
// flag.
void Automation_Server::setEnding(bool ending)
{
    m_ending = ending;
    // A name another program holds by now stays with it while it serves its clients; should it
    // end first, the name passes to this one, which tells a client that it ends, and the bus
    // starts no program beside this one for it.
    if (ending && m_factoryRegistered && m_connection.interface())
        offerClasses();
}

// Lets clients still get an answer while the main thread is busy shutting down. It does nothing
// before the factory object is registered or when called a second time.
void Automation_Server::answerEndingUntilExit()
{
    if (m_endThread || !m_factoryRegistered)
        return;
    m_ending = true;
    m_adaptor->setEnded();
    m_endThread = std::make_unique<QThread>();
    m_endThread->setObjectName(QStringLiteral("automation end"));
    // Calls already queued for the factory object go along with it.
    m_adaptor->setParent(nullptr);
    // Qt refuses to move an object that has a parent, so the parent had to be removed first. From
    // here on the server's destructor is responsible for the adaptor.
    m_adaptor->moveToThread(m_endThread.get());
    m_endThread->start();
}

// Closes the classes to new clients and gives up their names. Living objects and the factory
// object stay, so clients can go on using and releasing what they have.
bool Automation_Server::stop()
{
    for (const QString& key : std::as_const(m_named))
        m_connection.unregisterService(serviceName(key));
    m_named.clear();
    m_offered.clear();
    return true;
}

// The checks run from lasting to passing reasons: an unknown class is reported as such even while
// the program starts or ends. On success the answer carries only the path, otherwise an error name
// and text.
Automation_Server::Answer Automation_Server::createObject(const QString& key, const QString& client)
{
    Answer answer;
    if (!m_factory->featureList().contains(key)) {
        answer.errorName = Automation_BusNames::errorName(Error::UnknownClass);
        answer.errorText = QStringLiteral("No class \"%1\" is exported").arg(key);
        return answer;
    }
    if (m_ending)
        return endingAnswer();
    if (m_starting) {
        answer.errorName = Automation_BusNames::errorName(Error::Starting);
        answer.errorText = QStringLiteral("The program is starting and takes clients once its window is up");
        return answer;
    }
    if (!m_offered.contains(key)) {
        answer.errorName = Automation_BusNames::errorName(Error::ClassNotOffered);
        answer.errorText = QStringLiteral("The class \"%1\" takes no further clients").arg(key);
        return answer;
    }
    QObject* object = m_factory->createObject(key);
    if (!object) {
        answer.errorName = Automation_BusNames::errorName(Error::CreationFailed);
        answer.errorText = QStringLiteral("The factory made no object of \"%1\"").arg(key);
        return answer;
    }
    // The serial rises even if publishing fails below, so a number is not used twice by this
    // server.
    const QString path = Automation_BusNames::objectPath(key, m_run, ++m_serial);
    // The object is not in m_objects yet, so a failed publication has to delete it here.
    if (!busPublish(path, key, object, client)) {
        delete object;
        answer.errorName = Automation_BusNames::errorName(Error::CreationFailed);
        answer.errorText = QStringLiteral("The object of \"%1\" cannot be published").arg(key);
        return answer;
    }
    m_objects.push_back({path, key, client, object});
    // One client per program: after the first object the class closes and its name is given up, so
    // a second request for it here gets ClassNotOffered. The bus is then free to serve the next
    // client from another program.
    if (m_type == QAxFactory::SingleInstance) {
        if (m_named.remove(key))
            m_connection.unregisterService(serviceName(key));
        m_offered.remove(key);
    }
    answer.objectPath = path;
    // A client that left before the watch was in place would keep its object forever.
    if (m_connection.interface() && !m_connection.interface()->isServiceRegistered(client).value())
        slot_clientUnregistered(client);
    return answer;
}

Automation_Server::Answer Automation_Server::release(const QString& objectPath, const QString& client)
{
    Answer answer;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].path != objectPath)
            continue;
        if (m_objects[i].client != client) {
            answer.errorName = Automation_BusNames::errorName(Error::NotOwner);
            answer.errorText = QStringLiteral("The object %1 belongs to another client").arg(objectPath);
            return answer;
        }
        // Return right after this: the release erases the entry and may remove others, so the
        // index is no longer valid.
        releaseObjectAt(i);
        return answer;
    }
    return unknownObjectAnswer(objectPath);
}

Automation_Server::Answer Automation_Server::endingAnswer()
{
    return {QString(), Automation_BusNames::errorName(Error::Ending),
            QStringLiteral("The program ends and takes no further clients")};
}

Automation_Server::Answer Automation_Server::unknownObjectAnswer(const QString& objectPath)
{
    return {QString(), Automation_BusNames::errorName(Error::UnknownObject), QStringLiteral("No object %1").arg(objectPath)};
}

// Only the client an object was made for may call it. An object missing from m_objects has no
// recorded owner and is open to everyone.
bool Automation_Server::admits(const QObject* object, const QString& client) const
{
    for (const LiveObject& live : m_objects) {
        if (live.object == object)
            return live.client == client;
    }
    return true;
}

void Automation_Server::setCallHook(CallHook hook)
{
    g_callHook = hook;
}

// For exported slots to ask first. When it returns true the error reply has already been sent, and
// the slot should return without doing its work. Calls made from within the program are not
// refused.
bool Automation_Server::refusesCaller(const QObject* object, QDBusContext& context)
{
    const Automation_Server* server = g_current;
    if (!context.calledFromDBus() || !server)
        return false;
    // Loaded once into a local, so a hook cleared from another thread between test and call cannot
    // lead to a null call. It runs before the owner check and so sees refused calls too.
    if (const CallHook hook = g_callHook.load())
        hook(context.message());
    const QString caller = context.message().service();
    if (server->admits(object, caller))
        return false;
    context.sendErrorReply(Automation_BusNames::errorName(Error::NotOwner),
                           QStringLiteral("The object %1 belongs to another client").arg(context.message().path()));
    return true;
}

void Automation_Server::slot_clientUnregistered(const QString& client)
{
    // Searched afresh each time: deleting an object may release others.
    for (std::size_t i = m_objects.size(); i-- > 0;) {
        // The size is checked again because the list may shrink by more than one. With three
        // objects, if releasing index 2 also removes another, two entries fewer remain: index 1 is
        // then out of range and is skipped, and index 0 is still examined.
        if (i < m_objects.size() && m_objects[i].client == client)
            releaseObjectAt(i);
    }
}

// Runs its work once, however often the signal comes. The objects are released before
// signal_busEnded, so its receivers find none left.
void Automation_Server::slot_busDisconnected()
{
    if (m_busEnded)
        return;
    m_busEnded = true;
    qWarning("The session bus has ended: no automation client can reach the program any more");
    // Every client left with the bus, as far as the server can ever learn.
    while (!m_objects.empty())
        releaseObjectAt(m_objects.size() - 1);
    emit signal_busEnded();
}

// The entry is copied because erasing destroys it, and erased before the object is deleted, so a
// release set off by that deletion finds a consistent list without this object. Withdrawing from
// the bus comes before the deletion, so no call can reach a deleted object.
void Automation_Server::releaseObjectAt(std::size_t index)
{
    const LiveObject released = m_objects[index];
    m_objects.erase(m_objects.begin() + std::ptrdiff_t(index));
    // Asked after the erase, so only the client's remaining objects count; with none left the
    // watch on it ends.
    busWithdraw(released.path, released.client, !hasObjectsOf(released.client));
    delete released.object;
    // A program the bus started for its clients ends with the last object. One started by the
    // user, or a factory that runs as a service, stays.
    if (m_objects.empty() && m_startedAsServer && !m_tearingDown && !m_factory->isService() && m_quit)
        m_quit();
}

// The client is watched only once the object is registered, so a failure leaves nothing to undo on
// the bus side.
bool Automation_Server::busPublish(const QString& path, const QString& key, QObject* object, const QString& client)
{
    if (!m_connection.registerObject(path, Automation_BusNames::interfaceName(m_factory->applicationName(), key),
                                     object, QDBusConnection::ExportAllSlots))
        return false;
    m_clientWatcher->addWatchedService(client);
    return true;
}

void Automation_Server::busWithdraw(const QString& path, const QString& client, bool unwatch)
{
    m_connection.unregisterObject(path);
    if (unwatch)
        m_clientWatcher->removeWatchedService(client);
}

bool Automation_Server::hasObjectsOf(const QString& client) const
{
    for (const LiveObject& object : m_objects) {
        if (object.client == client)
            return true;
    }
    return false;
}

QString Automation_Server::serviceName(const QString& key) const
{
    return Automation_BusNames::serviceName(m_factory->applicationName(), key);
}
