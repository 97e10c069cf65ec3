/*
 * Tests replies that are sent after the called method has returned. A client connection calls
 * Take, whose slot stores an Automation_PendingReply, and the test then answers it, answers it
 * wrongly or drops it, and looks at what reaches the client. Both ends are used from the main
 * thread, so the call is asynchronous and QTRY_VERIFY turns the event loop until the slot has run
 * or the reply has arrived. init and cleanup give each test fresh connections on one shared bus.
 */
#include "Automation_BusNames.h"
#include "Automation_PendingReply.h"
#include "PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMetaMethod>
#include <QtTest>

#include <memory>

namespace {

// Keeps the reply of every call of Take, to be answered by the test.
class Replier : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // Empty until Take has run, which is what the tests wait for; a second call would replace the
    // reply held here.
    std::unique_ptr<Automation_PendingReply> kept;

public slots:
    int Take(int value, QString& text, QVariantList& list)
    {
        Q_UNUSED(value);
        // This text and the -1 below differ from what the tests answer with, so they would show if
        // the method's own return were sent.
        text = QStringLiteral("not this");
        list.clear();
        // The reply has to be made inside the slot, as QDBusContext knows the message only while
        // the call is being handled.
        kept = std::make_unique<Automation_PendingReply>(this, static_cast<QDBusContext&>(*this));
        return -1;
    }
};

} // namespace

// A reply kept past its method's return: it carries the method's out arguments with their
// types, is sent once, and a reply dropped unanswered still tells the client.
class tst_Automation_PendingReply : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outTypesFollowTheMethod();
    void answerTakesTheMethodsTypesOnce();
    void answerThatDoesNotFitIsAnError_data();
    void answerThatDoesNotFitIsAnError();
    void droppedReplyAnswersAnError();

private:
    QDBusPendingCall take();

    PrivateSessionBus m_bus;
    // QDBusConnection has no default constructor, so both start as placeholders until init assigns
    // real connections.
    QDBusConnection m_server{QString()};
    QDBusConnection m_client{QString()};
    Replier m_replier;
    int m_serial = 0;
};

void tst_Automation_PendingReply::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
}

void tst_Automation_PendingReply::init()
{
    // Qt keeps connections by name, so a new number for each test, server1 then server2, avoids
    // meeting an earlier one.
    const QString serial = QString::number(++m_serial);
    m_server = m_bus.connect(QStringLiteral("server") + serial);
    m_client = m_bus.connect(QStringLiteral("client") + serial);
    QVERIFY(m_server.registerObject(QStringLiteral("/replier"), &m_replier, QDBusConnection::ExportAllSlots));
}

void tst_Automation_PendingReply::cleanup()
{
    // Comes first, while the server is still connected: destroying an unanswered reply sends an
    // error to the client.
    m_replier.kept.reset();
    m_server.unregisterObject(QStringLiteral("/replier"));
    QDBusConnection::disconnectFromBus(m_server.name());
    QDBusConnection::disconnectFromBus(m_client.name());
}

QDBusPendingCall tst_Automation_PendingReply::take()
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_server.baseService(), QStringLiteral("/replier"), QString(),
                                                          QStringLiteral("Take"));
    // Just the int goes out: the two non-const references of Take are outputs and have no place in
    // the call.
    message << 1;
    return m_client.asyncCall(message, 30000);
}

void tst_Automation_PendingReply::outTypesFollowTheMethod()
{
    const QMetaObject& meta = Replier::staticMetaObject;
    // indexOfMethod wants the normalized signature, without blanks; a mismatch gives -1 and an
    // invalid method, which the next line catches.
    const QMetaMethod method = meta.method(meta.indexOfMethod("Take(int,QString&,QVariantList&)"));
    QVERIFY(method.isValid());
    // The return type comes first, then the reference parameters in order and without the
    // reference; the plain int input is left out.
    QCOMPARE(Automation_PendingReply::outTypes(method),
             (QList<QMetaType>{QMetaType::fromType<int>(), QMetaType::fromType<QString>(),
                               QMetaType::fromType<QVariantList>()}));
}

void tst_Automation_PendingReply::answerTakesTheMethodsTypesOnce()
{
    const QDBusPendingCall pending = take();
    QTRY_VERIFY(m_replier.kept);
    // The method's own return went nowhere: the bus waits for the kept reply.
    QCoreApplication::processEvents();
    QVERIFY(!pending.isFinished());

    // A wider integer is brought to the method's int.
    const QVariantList list{1, QStringLiteral("a")};
    QVERIFY(m_replier.kept->answer({QVariant(qint64(7)), QStringLiteral("done"), list}));
    QVERIFY(m_replier.kept->isAnswered());
    // The second answer is refused and changes nothing: the checks below still find 7 and "done".
    QVERIFY(!m_replier.kept->answer({8, QStringLiteral("again"), QVariantList{}}));
    QTRY_VERIFY(pending.isFinished());
    const QDBusMessage reply = pending.reply();
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // That is i, s and av in a row: the return value, the text and the list of variants.
    QCOMPARE(reply.signature(), QStringLiteral("isav"));
    QCOMPARE(reply.arguments().at(0).toInt(), 7);
    QCOMPARE(reply.arguments().at(1).toString(), QStringLiteral("done"));
    // qdbus_cast reads the list whether the variant holds it directly or as a QDBusArgument still
    // to be unpacked.
    QCOMPARE(qdbus_cast<QVariantList>(reply.arguments().at(2)), (QVariantList{1, QStringLiteral("a")}));
}

void tst_Automation_PendingReply::answerThatDoesNotFitIsAnError_data()
{
    QTest::addColumn<QVariantList>("outputs");
    // Take has three outputs, the return value and two references, so two values are not enough.
    QTest::newRow("too few") << QVariantList{0, QStringLiteral("x")};
    QTest::newRow("no number") << QVariantList{QStringLiteral("seven"), QStringLiteral("x"), QVariantList{}};
}

void tst_Automation_PendingReply::answerThatDoesNotFitIsAnError()
{
    QFETCH(QVariantList, outputs);
    const QDBusPendingCall pending = take();
    QTRY_VERIFY(m_replier.kept);
    QVERIFY(!m_replier.kept->answer(outputs));
    // A refused answer uses up the reply all the same, and the client gets an error instead of
    // waiting on.
    QVERIFY(m_replier.kept->isAnswered());
    QTRY_VERIFY(pending.isFinished());
    QVERIFY(pending.isError());
}

void tst_Automation_PendingReply::droppedReplyAnswersAnError()
{
    const QDBusPendingCall pending = take();
    QTRY_VERIFY(m_replier.kept);
    // Destroying the reply sends the error. It cannot be the call's own timeout, since 30000 ms is
    // longer than QTRY_VERIFY waits by default.
    m_replier.kept.reset();
    QTRY_VERIFY(pending.isFinished());
    QCOMPARE(pending.error().name(), Automation_BusNames::errorName(Automation_BusNames::Error::NotAnswered));
}

QTEST_GUILESS_MAIN(tst_Automation_PendingReply)
#include "tst_Automation_PendingReply.moc"
