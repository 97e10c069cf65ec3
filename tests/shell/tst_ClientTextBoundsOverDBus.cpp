#include "Automation_Call.h"
#include "Automation_Server.h"
#include "Camera_Timing.h"
#include "ClientCallMeanwhile.h"
#include "Halcon_Helper.h"
#include "ServedWindow.h"

#include <HalconTestPictures.h>
#include <TestFixtures.h>
#include <TestThread.h>

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <climits>
#include <functional>

// Texts longer than what they stand for can be, sent by a client over a private bus to a window
// that serves it: a path beyond the file system's limits, a format, colour, font or drawing name
// and a drawn text of megabytes. Each is refused with 104 as its method begins, before any
// look-up, drawing or encoding, and another client's call that comes meanwhile is answered.
namespace {

// What the bus carries in one argument.
const QString& megabytes()
{
    static const QString text(10 * 1024 * 1024, QLatin1Char('x'));
    return text;
}

// The server's clock at the long call's begin, and at the next turn of its event loop (its
// answer was sent by then unless the call went on waiting).
struct LongCallSeen {
    static QElapsedTimer& clock()
    {
        static QElapsedTimer timer;
        return timer;
    }
    static QSemaphore& begun()
    {
        static QSemaphore semaphore;
        return semaphore;
    }
    static inline std::atomic<QString*> method{nullptr};
    static inline std::atomic<qint64> beganNs{-1};
    static inline std::atomic<qint64> loopTurnedNs{-1};
    static inline std::atomic<bool> waitingThen{false};

    static void hook(const QDBusMessage& call)
    {
        const QString* watched = method.load();
        if (!watched || call.member() != *watched || beganNs.load() >= 0)
            return;
        beganNs = clock().nsecsElapsed();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                loopTurnedNs = clock().nsecsElapsed();
                waitingThen = Automation_Call::waitingCount() > 0;
            },
            Qt::QueuedConnection);
        begun().release();
    }
};

// The server's own time for a refusal: the size check and the answer. Working on the text took
// seconds. Under a sanitizer on a busy machine, taking a call of megabytes off the bus alone
// took up to half a second: there the bound only guards, and the answer and the call not left
// waiting show the refusal.
// Another client's trivial call behind it, over the bus, is only guarded: the server's hold
// itself is measured against RefusalBoundMs. Under ThreadSanitizer beside two builds it waited
// over a second.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 RefusalBoundMs = 5000;
constexpr qint64 OtherClientBoundMs = 10000;
#else
constexpr qint64 RefusalBoundMs = 100;
constexpr qint64 OtherClientBoundMs = 1000;
#endif

// A guard for a client's call or poll: an analysis of the demo plate or a picture waiting its
// turn in the background, under a sanitizer on a busy machine.
constexpr int SessionBoundMs = 300000;

int resultOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toInt() : -1;
}

// One client's calls, made one after the other over the bus by session on a thread of its own,
// while this thread serves the bus.
void asClient(ServedWindow& served, const std::function<void(Automation_Client&)>& session)
{
    const QDBusConnection connection = served.bus().connect(QStringLiteral("writing client"));
    std::unique_ptr<TestThread> client(new TestThread([&] {
        Automation_Client automation(connection, SessionBoundMs);
        QString error;
        if (!automation.attach(Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class")),
                               QStringLiteral("COM_Class"), error))
            return;
        session(automation);
        automation.release(error);
    }));
    client->start();
    while (!client->wait(10))
        QCoreApplication::processEvents();
}

// The results of one client's calls.
QList<int> resultsOf(ServedWindow& served, const QList<QPair<QString, QVariantList>>& calls)
{
    QList<int> results;
    asClient(served, [&](Automation_Client& automation) {
        for (const auto& [method, arguments] : calls)
            results.append(resultOf(automation.call(method, arguments)));
    });
    return results;
}

// Asks method until its flag is no longer stillValue: 0, or the first other code.
int pollWhile(const Automation_Client& automation, const QString& method, bool stillValue)
{
    const QDeadlineTimer deadline(SessionBoundMs);
    while (!deadline.hasExpired()) {
        const QDBusMessage reply = automation.call(method);
        if (resultOf(reply) != 0 || reply.arguments().size() < 2)
            return resultOf(reply);
        if (reply.arguments().at(1).toBool() != stillValue)
            return 0;
    }
    return -1;
}

} // namespace

class tst_ClientTextBoundsOverDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void textOfMegabytesIsRefusedAtOnce_data();
    void textOfMegabytesIsRefusedAtOnce();
    void pathWithinTheFileSystemsLimits_data();
    void pathWithinTheFileSystemsLimits();
    void pictureWrittenAtTheFileSystemsLimits_data();
    void pictureWrittenAtTheFileSystemsLimits();
    void nameTheWriterLengthens_data();
    void nameTheWriterLengthens();

private:
    ServedWindow m_served;
};

void tst_ClientTextBoundsOverDBus::initTestCase()
{
    // The live picture's camera opens without the long warm-up of a real one.
    Camera_Timing timing;
    timing.warmUp = 30;
    timing.warmUpGrabs = 2;
    Camera_Timing::set(timing);
    QVERIFY2(m_served.startServer(), qPrintable(m_served.busError()));
    LongCallSeen::clock().start();
    Automation_Server::setCallHook(&LongCallSeen::hook);
}

void tst_ClientTextBoundsOverDBus::cleanupTestCase()
{
    Camera_Timing::set(Camera_Timing());
    Automation_Server::setCallHook(nullptr);
    m_served.endServer();
}

void tst_ClientTextBoundsOverDBus::init()
{
    QVERIFY(m_served.makeWindow(true));
}

void tst_ClientTextBoundsOverDBus::cleanup()
{
    delete LongCallSeen::method.exchange(nullptr);
    LongCallSeen::beganNs = -1;
    LongCallSeen::loopTurnedNs = -1;
    LongCallSeen::begun().acquire(LongCallSeen::begun().available());
    m_served.endWindow();
}

void tst_ClientTextBoundsOverDBus::textOfMegabytesIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    const QString& huge = megabytes();
    const QString path = QStringLiteral("picture.png");
    const QString png = QStringLiteral("png");
    const QString name = QStringLiteral("mark");
    const QString red = QStringLiteral("red");
    const QString margin = QStringLiteral("margin");
    const QVariantList racks{1};

    QTest::newRow("live picture, path") << "GUI_LiveView_SavePicture" << QVariantList{huge, png, 100};
    QTest::newRow("live picture, format") << "GUI_LiveView_SavePicture" << QVariantList{path, huge, 100};
    QTest::newRow("camera picture, path") << "Camera_SavePicture" << QVariantList{huge, png, 100};
    QTest::newRow("camera picture, format") << "Camera_SavePicture" << QVariantList{path, huge, 100};
    QTest::newRow("picture read") << "Camera_LoadPicture" << QVariantList{huge};
    QTest::newRow("rack picture, path")
        << "AnalyseColonies_ExportRackPicture" << QVariantList{1, false, huge, png, false, 100, true};
    QTest::newRow("rack picture, format")
        << "AnalyseColonies_ExportRackPicture" << QVariantList{1, false, path, huge, false, 100, true};
    QTest::newRow("colony results, path")
        << "AnalyseColonies_ExportColonyResults" << QVariantList{1, huge, QStringLiteral("csv")};
    QTest::newRow("colony results, format")
        << "AnalyseColonies_ExportColonyResults" << QVariantList{1, QStringLiteral("results.csv"), huge};
    QTest::newRow("archive") << "AnalyseColonies_ExportToZipArchive" << QVariantList{QVariant(racks), huge, false};
    QTest::newRow("stitched picture, path")
        << "ImageStitcher_ExportRackPicture" << QVariantList{1, false, huge, png, false, 100};
    QTest::newRow("stitched picture, format")
        << "ImageStitcher_ExportRackPicture" << QVariantList{1, false, path, huge, false, 100};
    QTest::newRow("clear, name") << "GUI_LiveView_Draw_Clear" << QVariantList{huge};
    QTest::newRow("cross, name") << "GUI_LiveView_Draw_Cross" << QVariantList{huge, 50.0, 50.0, 5.0, 0.0, red, 1};
    QTest::newRow("cross, colour") << "GUI_LiveView_Draw_Cross" << QVariantList{name, 50.0, 50.0, 5.0, 0.0, huge, 1};
    QTest::newRow("ellipse, colour")
        << "GUI_LiveView_Draw_Ellipse" << QVariantList{name, 10.0, 10.0, 5.0, 5.0, 0.0, huge, 1, margin};
    QTest::newRow("ellipse, draw mode")
        << "GUI_LiveView_Draw_Ellipse" << QVariantList{name, 10.0, 10.0, 5.0, 5.0, 0.0, red, 1, huge};
    QTest::newRow("rectangle, name")
        << "GUI_LiveView_Draw_Rectangle" << QVariantList{huge, 10.0, 10.0, 5.0, 5.0, 0.0, red, 1, margin};
    QTest::newRow("rectangle, draw mode")
        << "GUI_LiveView_Draw_Rectangle" << QVariantList{name, 10.0, 10.0, 5.0, 5.0, 0.0, red, 1, huge};
    QTest::newRow("line, colour") << "GUI_LiveView_Draw_Line" << QVariantList{name, 1.0, 1.0, 9.0, 9.0, huge, 1};
    QTest::newRow("text, name") << "GUI_LiveView_Draw_Text"
                                << QVariantList{huge, 5.0, 5.0, QStringLiteral("plate"), red, QString(), 12};
    QTest::newRow("text, the text") << "GUI_LiveView_Draw_Text" << QVariantList{name, 5.0, 5.0, huge, red, QString(), 12};
    QTest::newRow("text, colour") << "GUI_LiveView_Draw_Text"
                                  << QVariantList{name, 5.0, 5.0, QStringLiteral("plate"), huge, QString(), 12};
    QTest::newRow("text, font") << "GUI_LiveView_Draw_Text"
                                << QVariantList{name, 5.0, 5.0, QStringLiteral("plate"), red, huge, 12};
}

void tst_ClientTextBoundsOverDBus::textOfMegabytesIsRefusedAtOnce()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    LongCallSeen::method = new QString(method);

    const MeanwhileOutcome outcome = callMeanwhile(
        m_served, method, arguments, QStringLiteral("GUI_IsVisible"),
        [] { return LongCallSeen::begun().tryAcquire(1, 60000); }, [](const std::atomic<bool>&) {});

    QCOMPARE(outcome.reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(outcome.reply.arguments().value(0).toInt(), 104);
    QVERIFY(LongCallSeen::beganNs >= 0 && LongCallSeen::loopTurnedNs >= 0);
    QVERIFY2(!LongCallSeen::waitingThen, "the call went on waiting instead of being answered as it began");
    const qint64 serverMs = (LongCallSeen::loopTurnedNs - LongCallSeen::beganNs) / 1000000;
    QVERIFY2(serverMs < RefusalBoundMs, qPrintable(QStringLiteral("the server held the call %1 ms").arg(serverMs)));
    QVERIFY(outcome.answered);
    QVERIFY2(outcome.latencyMs < OtherClientBoundMs,
             qPrintable(QStringLiteral("the other client waited %1 ms").arg(outcome.latencyMs)));
}

void tst_ClientTextBoundsOverDBus::pathWithinTheFileSystemsLimits_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");
    const QString folder = QString(255, QLatin1Char('f')) + QLatin1Char('/');
    // 16 folders of 256 bytes: 4096 bytes, one more than a path may have with its end.
    QString longest;
    for (int i = 0; i < 16; ++i)
        longest += folder;
    QTest::newRow("longest path") << longest.chopped(1) << false;
    QTest::newRow("one byte more") << longest << true;
    // Two bytes a character in the file system's encoding.
    QTest::newRow("characters fit, bytes do not") << QString(2100, QChar(0x00e9)) << true;
    QTest::newRow("longest name") << QStringLiteral("/tmp/") + QString(255, QLatin1Char('n')) << false;
    QTest::newRow("name one byte longer") << QStringLiteral("/tmp/") + QString(256, QLatin1Char('n')) << true;
    QTest::newRow("name of two-byte characters") << QStringLiteral("/tmp/") + QString(128, QChar(0x00e9)) << true;
}

// At the limits the file system decides: the read fails as for any missing file.
void tst_ClientTextBoundsOverDBus::pathWithinTheFileSystemsLimits()
{
    QFETCH(QString, path);
    QFETCH(bool, refused);
    const MeanwhileOutcome outcome = callMeanwhile(
        m_served, QStringLiteral("Camera_LoadPicture"), {path}, QStringLiteral("GUI_IsVisible"), {},
        [](const std::atomic<bool>&) {});
    QCOMPARE(outcome.reply.type(), QDBusMessage::ReplyMessage);
    const int code = outcome.reply.arguments().value(0).toInt();
    if (refused)
        QCOMPARE(code, 104);
    else
        QVERIFY2(code != 104 && code != 0, qPrintable(QString::number(code)));
}

void tst_ClientTextBoundsOverDBus::pictureWrittenAtTheFileSystemsLimits_data()
{
    QTest::addColumn<int>("nameBytes");
    QTest::addColumn<int>("pathBytes");
    QTest::newRow("longest name") << NAME_MAX << 0;
    QTest::newRow("longest path") << 100 << PATH_MAX - 1;
    QTest::newRow("longest path ending in the longest name") << NAME_MAX << PATH_MAX - 1;
}

// Every name and path the file system takes is written, as the kernel counts their bytes.
void tst_ClientTextBoundsOverDBus::pictureWrittenAtTheFileSystemsLimits()
{
    QFETCH(int, nameBytes);
    QFETCH(int, pathBytes);
    QTemporaryDir sources;
    QTemporaryDir base;
    QVERIFY(sources.isValid() && base.isValid());
    const QString source = sources.filePath(QStringLiteral("camera.png"));
    const Halcon::Hobject picture = HalconTestPictures::gradientRgb(64, 48);
    QCOMPARE(Halcon_Helper::SaveImageFile(source, picture, QStringLiteral("png"), false, false), Errors::Type_Error(0));
    const QString folder = TestFixtures::folderForPath(base.path(), pathBytes, nameBytes);
    QVERIFY(!folder.isEmpty());
    const QString target = folder + QLatin1Char('/') + QString(nameBytes - 4, QLatin1Char('n')) + QStringLiteral(".png");
    QVERIFY(QFile::encodeName(target).size() < PATH_MAX);
    if (pathBytes > 0)
        QCOMPARE(QFile::encodeName(target).size(), qsizetype(pathBytes));

    const QList<int> results = resultsOf(
        m_served, {{QStringLiteral("Camera_LoadPicture"), {source}},
                   {QStringLiteral("Camera_SavePicture"), {target, QStringLiteral("png"), 100}}});
    QCOMPARE(results, (QList<int>{0, 0}));
    Halcon::Hobject written;
    QCOMPARE(Halcon_Helper::LoadImageFile(target, written), Errors::Type_Error(0));
    int width = 0;
    int height = 0;
    QCOMPARE(Halcon_Helper::GetImageSize(written, width, height), Errors::Type_Error(0));
    QCOMPARE(QSize(width, height), QSize(64, 48));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()});
}

void tst_ClientTextBoundsOverDBus::nameTheWriterLengthens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pathBytes");
    QTest::addColumn<bool>("fits");
    // With ".png" 255 bytes, then one to four more.
    for (int bytes = 251; bytes <= 255; ++bytes) {
        const bool fits = bytes + 4 <= NAME_MAX;
        QTest::addRow("%d bytes of ASCII", bytes) << QString(bytes, QLatin1Char('n')) << 0 << fits;
        QTest::addRow("%d bytes ending in a two-byte character", bytes)
            << QString(bytes - 2, QLatin1Char('n')) + QChar(0x00e9) << 0 << fits;
    }
    // The path with ".png" 4,095 bytes, then one more.
    const QString name(100, QLatin1Char('n'));
    QTest::newRow("path of 4091 bytes") << name << PATH_MAX - 5 << true;
    QTest::newRow("path of 4092 bytes") << name << PATH_MAX - 4 << false;
}

// A name without the format's extension is written with it, by each writer a client can name a
// picture for: refused at once with 104 when the name written does not fit, else written; never
// answered 0 with no picture, nor 55 after the work.
void tst_ClientTextBoundsOverDBus::nameTheWriterLengthens()
{
    QFETCH(QString, name);
    QFETCH(int, pathBytes);
    QFETCH(bool, fits);
    QTemporaryDir exports;
    QVERIFY(exports.isValid());
    const QString png = QStringLiteral("png");
    // Each writer in a folder of its own, so that what it leaves is its own.
    struct Write {
        QString writer;
        QString method;
        QVariantList arguments;
        QString folder;
        int code = -1;
    };
    QList<Write> writes;
    const auto add = [&](const QString& writer, const QString& method, const auto& argumentsFor) {
        const QString base = exports.filePath(QString::number(writes.size()));
        QDir().mkdir(base);
        const QString folder = TestFixtures::folderForPath(base, pathBytes, int(QFile::encodeName(name).size()));
        writes.append({writer, method, argumentsFor(folder + QLatin1Char('/') + name), folder});
    };
    const QString rackPicture = QStringLiteral("AnalyseColonies_ExportRackPicture");
    add(QStringLiteral("rack picture"), rackPicture, [&](const QString& path) {
        return QVariantList{-1, false, path, png, false, 100, false};
    });
    add(QStringLiteral("rack picture in the background"), rackPicture, [&](const QString& path) {
        return QVariantList{-1, true, path, png, false, 100, false};
    });
    add(QStringLiteral("camera picture"), QStringLiteral("Camera_SavePicture"),
        [&](const QString& path) { return QVariantList{path, png, 100}; });
    add(QStringLiteral("live picture"), QStringLiteral("GUI_LiveView_SavePicture"),
        [&](const QString& path) { return QVariantList{path, png, 100}; });
    for (const Write& write : std::as_const(writes)) {
        QVERIFY(!write.folder.isEmpty());
        if (pathBytes > 0)
            QCOMPARE(QFile::encodeName(write.folder + QLatin1Char('/') + name).size(), qsizetype(pathBytes));
    }
    const QString demo = m_served.folder() + QStringLiteral("/settings/ColonyDemo/Demo_Plate_gray.tif");

    int analysed = -1;
    int finished = -1;
    int liveShown = -1;
    asClient(m_served, [&](Automation_Client& client) {
        const auto ask = [&client](const QString& method, const QVariantList& arguments = {}) {
            return resultOf(client.call(method, arguments));
        };
        analysed = ask(QStringLiteral("Camera_LoadPicture"), {demo});
        if (analysed == 0)
            analysed = ask(QStringLiteral("AnalyseColonies_Start"), {QStringLiteral("Demo_Plate_gray")});
        if (analysed == 0)
            analysed = pollWhile(client, QStringLiteral("AnalyseColonies_CheckRunning"), true);
        if (analysed != 0)
            return;
        // The live picture last: the open camera takes the place of the picture loaded.
        Write& live = writes.last();
        for (qsizetype i = 0; i + 1 < writes.size(); ++i)
            writes[i].code = ask(writes[i].method, writes[i].arguments);
        // The background writer's last outcome once it has written everything.
        finished = pollWhile(client, QStringLiteral("AnalyseColonies_SaveResult_CheckAsynchronSaveFinish"), false);
        liveShown = ask(QStringLiteral("Camera_Open"), {QString()});
        if (liveShown == 0)
            liveShown = ask(QStringLiteral("GUI_LiveView_Show"), {1});
        if (liveShown == 0)
            live.code = ask(live.method, live.arguments);
        ask(QStringLiteral("Camera_Close"));
    });
    QCOMPARE(analysed, 0);
    QCOMPARE(liveShown, 0);

    const QString written = name + QStringLiteral(".png");
    QStringList faults;
    for (const Write& write : std::as_const(writes)) {
        const QStringList left = QDir(write.folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        bool good = write.code == 104 && left.isEmpty();
        if (fits) {
            Halcon::Hobject picture;
            good = write.code == 0 && left == QStringList{written}
                && Halcon_Helper::LoadImageFile(QDir(write.folder).filePath(written), picture) == 0;
        }
        if (!good)
            faults << QStringLiteral("%1 answered %2 and left %3 file(s)")
                          .arg(write.writer)
                          .arg(write.code)
                          .arg(left.size());
    }
    if (finished != 0)
        faults << QStringLiteral("the background writer ended with %1").arg(finished);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_ClientTextBoundsOverDBus)
#include "tst_ClientTextBoundsOverDBus.moc"
