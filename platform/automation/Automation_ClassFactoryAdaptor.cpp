/*
 * Passes each factory call from the bus to the server with the caller's bus name, and turns the
 * Answer into a reply or a D-Bus error. Once m_ended is set, static answers are used and m_server
 * is left alone.
 */
#include "Automation_ClassFactoryAdaptor.h"

#include "Automation_Server.h"

#include <QDBusMessage>

Automation_ClassFactoryAdaptor::Automation_ClassFactoryAdaptor(Automation_Server* server)
    : QObject(server)
    , m_server(server)
{
}

QDBusObjectPath Automation_ClassFactoryAdaptor::CreateObject(const QString& className)
{
    const Automation_Server::Answer answer
        = m_ended ? Automation_Server::endingAnswer() : m_server->createObject(className, message().service());
    if (!answer.errorName.isEmpty()) {
        // An error sent here replaces the return value, so the empty path reaches no client.
        sendErrorReply(answer.errorName, answer.errorText);
        return QDBusObjectPath();
    }
    return QDBusObjectPath(answer.objectPath);
}

void Automation_ClassFactoryAdaptor::Release(const QDBusObjectPath& objectPath)
{
    // No object is served any more once the event loop ended.
    const Automation_Server::Answer answer = m_ended ? Automation_Server::unknownObjectAnswer(objectPath.path())
                                                     : m_server->release(objectPath.path(), message().service());
    if (!answer.errorName.isEmpty())
        sendErrorReply(answer.errorName, answer.errorText);
}
