/*
 * Keeps a bus call open after its slot has returned and sends its one reply later. Construction
 * copies the connection and message, works out the types of the out arguments and marks the reply
 * as delayed. After that answer() or fail() settles the call, and m_answered makes the first of
 * them final. If neither ran, the destructor settles it.
 */
#include "Automation_PendingReply.h"

#include "Automation_BusNames.h"

#include <QDBusContext>
#include <QMetaMethod>
#include <QObject>

namespace {

// The bus hands reference parameters back as out arguments; every other one is an input.
bool isOutput(const QMetaMethod& method, int parameter)
{
    return method.parameterTypeName(parameter).endsWith('&');
}

int inputCount(const QMetaMethod& method)
{
    int inputs = 0;
    for (int i = 0; i < method.parameterCount(); ++i)
        inputs += isOutput(method, i) ? 0 : 1;
    return inputs;
}

// Finds the slot by name and number of inputs, since reference parameters do not travel with the
// call. A slot with one input and one reference has two parameters but matches a message with one
// argument. With no match the list is empty, and only an empty answer fits.
QList<QMetaType> outTypesOfCall(const QObject* object, const QDBusMessage& message)
{
    const QMetaObject* meta = object->metaObject();
    const QByteArray name = message.member().toLatin1();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public
            && method.name() == name && inputCount(method) == message.arguments().size())
            return Automation_PendingReply::outTypes(method);
    }
    return {};
}

} // namespace

Automation_PendingReply::Automation_PendingReply(const QObject* object, QDBusContext& context)
    : m_connection(context.connection())
    , m_message(context.message())
    , m_outTypes(outTypesOfCall(object, context.message()))
{
    context.setDelayedReply(true);
}

Automation_PendingReply::Automation_PendingReply(const QDBusConnection& connection, const QDBusMessage& message,
                                                 const QList<QMetaType>& outTypes)
    : m_connection(connection)
    , m_message(message)
    , m_outTypes(outTypes)
{
    m_message.setDelayedReply(true);
}

Automation_PendingReply::~Automation_PendingReply()
{
    // An empty dropped answer counts as none. If answer() returns false, the call was settled
    // before or answer() has just sent its own error; either way m_answered is set and the fail()
    // below sends nothing.
    if (!m_droppedAnswer.isEmpty() && answer(m_droppedAnswer))
        return;
    fail(Automation_BusNames::errorName(Automation_BusNames::Error::NotAnswered),
         QStringLiteral("The call %1 ended without an answer").arg(m_message.member()));
}

QList<QMetaType> Automation_PendingReply::outTypes(const QMetaMethod& method)
{
    QList<QMetaType> types;
    if (method.returnMetaType().id() != QMetaType::Void)
        types << method.returnMetaType();
    for (int i = 0; i < method.parameterCount(); ++i) {
        // A reference parameter's own meta type is the one of its type without the "&".
        if (isOutput(method, i))
            types << QMetaType::fromName(method.parameterTypeName(i).chopped(1));
    }
    return types;
}

// Checks all values before sending anything. For out types bool and int, the values true and "7"
// go out as true and 7, while true alone is refused because one value does not match two types.
bool Automation_PendingReply::answer(const QVariantList& outputs)
{
    if (m_answered)
        return false;
    QVariantList arguments;
    bool fits = outputs.size() == m_outTypes.size();
    for (qsizetype i = 0; fits && i < outputs.size(); ++i) {
        QVariant value = outputs.at(i);
        // convert() changes the value in place, so what is appended below already has the method's
        // type.
        fits = value.metaType() == m_outTypes.at(i) || value.convert(m_outTypes.at(i));
        arguments << value;
    }
    // The error settles the call too: a later answer() with fitting values returns false.
    if (!fits) {
        fail(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
             QStringLiteral("The answer of %1 does not fit its out arguments").arg(m_message.member()));
        return false;
    }
    // Set even when the caller wants no reply, so the call counts as answered and the destructor
    // stays quiet.
    m_answered = true;
    if (m_message.isReplyRequired())
        m_connection.send(m_message.createReply(arguments));
    return true;
}

bool Automation_PendingReply::fail(const QString& errorName, const QString& errorText)
{
    if (m_answered)
        return false;
    m_answered = true;
    if (m_message.isReplyRequired())
        m_connection.send(m_message.createErrorReply(errorName, errorText));
    return true;
}
