/*
 * Tests the background picture saver against real files in a temporary folder. Pictures are queued
 * through saveImage or, if already spooled to disk, through queueSpooled; the worker then writes
 * them and reports through signal_saved. A SavedRelay collects those signals over a queued
 * connection, so nothing arrives until the test thread handles events. Errors are checked on two
 * paths: the relay's list of results and the return value of isIdle, which hands out a kept
 * failure once. Disk space comes from a fake that init installs before a test and cleanup removes
 * after it. The later tests cover the functions that wait for writes, the last of them by stopping
 * the writer at a step hook.
 */
#include "Errors.h"
#include "FakeDiskSpace.h"
#include "Automation_Call.h"
#include "Halcon_AsynchronImageSave.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"
#include "HalconTestPictures.h"
#include "HeldLatch.h"

#include <HalconObjectOps.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using Halcon::Hobject;
using namespace HalconTestPictures;

namespace {

// Who gets its own shape, so later ones cannot be mistaken for it.
Hobject numberedPicture(int number)
{
    // The first dimension grows with the number and the grey values shift by 40 for each step, so
    // two pictures differ in both size and content. For number 3 the picture is 23 by 10 and its
    // top left pixel is 0 * 7 + 0 + 120 = 120. The modulo keeps the values within 0 to 255.
    return grayImage(20 + number, 10, [number](int row, int column) { return (row * 7 + column + number * 40) % 256; });
}

// Holds the background writer where a picture is encoded beside its spool, before it takes its
// name, until the test lets it go (or a guard against a hang passed).
struct HeldPromotion : HeldLatch<HeldPromotion> {
    static void hook(const char* step)
    {
        // The comparison is by text, not by pointer. Steps with another name pass straight
        // through, so the writer stops only once the encoded file is there and the final name is
        // not.
        if (qstrcmp(step, "encoded") == 0)
            hold(120000);
    }
};

} // namespace

// Receives the saver's signal in the test's thread, as the pages would.
class SavedRelay : public QObject {
    Q_OBJECT
public:
    // The two lists run in parallel: entry i of results belongs to entry i of files. Only the
    // relay's own thread touches them, so they need no lock.
    QStringList files;
    QList<Errors::Type_Error> results;

public slots:
    void onSaved(const QString& fileName, Errors::Type_Error error)
    {
        files.append(fileName);
        results.append(error);
        // Emitted after both lists have grown, so whoever is woken by it finds the name and its
        // result together.
        emit saved();
    }

signals:
    void saved();
};

// Every test builds its own saver, so no queue and no kept error carries over from one to the
// next. The folder is shared by nearly all of them, which is why file names must stay distinct
// between tests that check whether a file exists.
class tst_Halcon_AsynchronImageSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedPictures_data();
    void refusedPictures();
    void exactlyEnoughDiskSpace();
    void writesInOrder();
    void pendingWhileDelayed();
    void firstErrorIsKept_data();
    void firstErrorIsKept();
    void destructorDrainsTheQueue();
    void waitUntilWrittenWritesAllAtOnce();
    void whenAllWrittenRunsFromTheEventLoop();
    void spooledPictureIsPendingUntilWritten();
    void damagedSpoolIsReportedAndKept();
    void discardedWhileQueuedIsNeverWritten();
    void whenWrittenWaitsForQueuedPictures_data();
    void whenWrittenWaitsForQueuedPictures();

private:
    std::unique_ptr<SavedRelay> connectRelay(Halcon_AsynchronImageSave& saver);
    bool waitForSaves(SavedRelay& relay, int count);
    Errors::Type_Error waitUntilIdle(Halcon_AsynchronImageSave& saver);

    // Lives as long as the test object and is deleted with it, along with whatever the tests left
    // inside.
    QTemporaryDir m_folder;
};

void tst_Halcon_AsynchronImageSave::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not write anywhere.
    QVERIFY(m_folder.isValid());
    // A queued connection stores its arguments in an event and looks the type up by the name used
    // in the signal, so the name is registered before the first connect.
    qRegisterMetaType<Errors::Type_Error>("Errors::Type_Error");
}

void tst_Halcon_AsynchronImageSave::init()
{
    // Runs before every data row as well, so a value set by one row, such as the -1.0 in
    // refusedPictures, does not reach the next.
    FakeDiskSpace::freeMB = 1.0e6;
    FakeDiskSpace::availableMB = -1.0;
    Halcon_Helper::setDiskSpaceFunction(&FakeDiskSpace::query);
}

void tst_Halcon_AsynchronImageSave::cleanup()
{
    // Qt Test calls cleanup after a failed test too, so the fake does not stay installed.
    Halcon_Helper::setDiskSpaceFunction(nullptr);
}

// The caller owns the relay. Tests declare it after the saver, so it is destroyed first, which
// cuts the connection before the saver's destructor finishes its queue. destructorDrainsTheQueue
// needs the opposite order and therefore connects by hand.
std::unique_ptr<SavedRelay> tst_Halcon_AsynchronImageSave::connectRelay(Halcon_AsynchronImageSave& saver)
{
    auto relay = std::make_unique<SavedRelay>();
    // Queued explicitly, so the slot runs in the relay's thread and only while that thread handles
    // events. waitUntilWrittenWritesAllAtOnce relies on this when it expects no report yet.
    connect(&saver, &Halcon_AsynchronImageSave::signal_saved, relay.get(), &SavedRelay::onSaved, Qt::QueuedConnection);
    return relay;
}

// The count is the total since the relay was made, not the number of further saves;
// firstErrorIsKept passes the earlier count plus one. The 20 seconds start afresh with each
// signal, so a long queue is allowed more time than a short one.
bool tst_Halcon_AsynchronImageSave::waitForSaves(SavedRelay& relay, int count)
{
    // No save can slip in between the size check and the wait, because onSaved runs only while
    // this thread handles events.
    QSignalSpy spy(&relay, &SavedRelay::saved);
    while (relay.files.size() < count) {
        if (!spy.wait(20000))
            return false;
    }
    return true;
}

Errors::Type_Error tst_Halcon_AsynchronImageSave::waitUntilIdle(Halcon_AsynchronImageSave& saver)
{
    // The signal leaves the worker just before it marks itself idle.
    // A result of -1 means the saver never became idle.
    bool idle = false;
    Errors::Type_Error result = 0;
    // Events are handled between the polls, so queued reports reach the relay meanwhile. The
    // result is that of the latest isIdle call, the one that found the saver idle. Reading it
    // takes the kept failure away, so a test gets that failure from one call of this function
    // only.
    if (!QTest::qWaitFor([&] { result = saver.isIdle(idle); return idle; }, 20000))
        return -1;
    return result;
}

// An empty folder column means the temporary folder itself. freeMB is what the fake reports, and
// expected is the code saveImage must return at once.
void tst_Halcon_AsynchronImageSave::refusedPictures_data()
{
    QTest::addColumn<Hobject>("picture");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<double>("freeMB");
    QTest::addColumn<int>("expected");

    const Hobject good = numberedPicture(1);
    Hobject empty;
    Halcon::gen_empty_obj(&empty);
    QTest::newRow("empty object") << empty << QString() << 1.0e6 << 41;
    QTest::newRow("region") << rectangleRegion(0, 0, 4, 4) << QString() << 1.0e6 << 41;
    QTest::newRow("missing folder") << good << QStringLiteral("no such folder") << 1.0e6 << 50;
    // Just under the limit; exactlyEnoughDiskSpace shows that 100.0 is accepted.
    QTest::newRow("99.9 MB free") << good << QString() << 99.9 << 53;
    QTest::newRow("disk query fails") << good << QString() << -1.0 << 50;
}

// A refusal comes from saveImage itself and must leave no trace: nothing pending, an idle saver
// without a kept error, no signal and no file.
void tst_Halcon_AsynchronImageSave::refusedPictures()
{
    QFETCH(Hobject, picture);
    QFETCH(QString, folder);
    QFETCH(double, freeMB);
    QFETCH(int, expected);

    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    auto relay = connectRelay(saver);
    // Must follow init, which has just set plenty of space, and come before saveImage, which is
    // expected to judge by it.
    FakeDiskSpace::freeMB = freeMB;
    const QString fileName = folder.isEmpty() ? m_folder.filePath(QStringLiteral("refused.png"))
                                              : m_folder.filePath(folder + QStringLiteral("/refused.png"));
    QCOMPARE(int(saver.saveImage(fileName, picture, QStringLiteral("png"), 0, false)), expected);

    // Starts at -1 so that a call which returns 0 without setting the count is noticed.
    int pending = -1;
    QCOMPARE(saver.getPendingCount(pending), Errors::Type_Error(0));
    QCOMPARE(pending, 0);
    bool idle = false;
    QCOMPARE(saver.isIdle(idle), Errors::Type_Error(0));
    QVERIFY(idle);
    // A wrongly sent signal would still be waiting as an event; without this line the empty list
    // below would prove nothing.
    QCoreApplication::processEvents();
    QVERIFY(relay->files.isEmpty());
    QVERIFY(!QFileInfo::exists(fileName));
}

void tst_Halcon_AsynchronImageSave::exactlyEnoughDiskSpace()
{
    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    auto relay = connectRelay(saver);
    // The limit is inclusive: 100.0 passes here, while 99.9 is refused in refusedPictures.
    FakeDiskSpace::freeMB = 100.0;
    const QString fileName = m_folder.filePath(QStringLiteral("enough.png"));
    QCOMPARE(saver.saveImage(fileName, numberedPicture(2), QStringLiteral("png"), 0, false), Errors::Type_Error(0));
    QVERIFY(waitForSaves(*relay, 1));
    QCOMPARE(relay->results, QList<Errors::Type_Error>{0});
    QVERIFY(QFileInfo::exists(fileName));
}

void tst_Halcon_AsynchronImageSave::writesInOrder()
{
    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    auto relay = connectRelay(saver);

    QStringList expectedFiles;
    for (int i = 0; i < 5; ++i) {
        const QString fileName = m_folder.filePath(QStringLiteral("order %1.png").arg(i));
        expectedFiles << fileName;
        Hobject picture = numberedPicture(i);
        // The last argument alternates, true for pictures 0, 2 and 4, so the order of writing has
        // to hold for both values mixed in one queue.
        QCOMPARE(saver.saveImage(fileName, picture, QStringLiteral("png"), 0, i % 2 == 0), Errors::Type_Error(0));
        // The saver holds its own copy; the caller's handle may go at once.
        picture = Hobject();
    }
    QVERIFY(waitForSaves(*relay, 5));
    QCOMPARE(relay->files, expectedFiles);
    QCOMPARE(relay->results, QList<Errors::Type_Error>(5, 0));
    QCOMPARE(waitUntilIdle(saver), Errors::Type_Error(0));

    for (int i = 0; i < 5; ++i) {
        Hobject loaded;
        QCOMPARE(Halcon_Helper::LoadImageFile(expectedFiles[i], loaded), Errors::Type_Error(0));
        // PNG is lossless, so even a difference of one grey value would be an error. The numbered
        // shapes also reveal two pictures swapped between files.
        QCOMPARE(maxPixelDifference(loaded, numberedPicture(i)), 0);
    }
}

void tst_Halcon_AsynchronImageSave::pendingWhileDelayed()
{
    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    auto relay = connectRelay(saver);
    const QString fileName = m_folder.filePath(QStringLiteral("delayed.png"));
    // The delay is in milliseconds. The checks up to the missing file have to run within these 1.5
    // seconds, before the worker may write.
    QCOMPARE(saver.saveImage(fileName, numberedPicture(3), QStringLiteral("png"), 1500, false), Errors::Type_Error(0));

    // Whether the worker has picked it up yet or not, one picture is pending.
    int pending = -1;
    QCOMPARE(saver.getPendingCount(pending), Errors::Type_Error(0));
    QCOMPARE(pending, 1);
    // Starts as true, so the call has to change it for the check to pass.
    bool idle = true;
    QCOMPARE(saver.isIdle(idle), Errors::Type_Error(0));
    QVERIFY(!idle);
    QVERIFY(!QFileInfo::exists(fileName));

    QVERIFY(waitForSaves(*relay, 1));
    // The count is read only after this wait, since the signal alone does not mean that the saver
    // has finished with the picture.
    QCOMPARE(waitUntilIdle(saver), Errors::Type_Error(0));
    QCOMPARE(saver.getPendingCount(pending), Errors::Type_Error(0));
    QCOMPARE(pending, 0);
    QVERIFY(QFileInfo::exists(fileName));
}

void tst_Halcon_AsynchronImageSave::firstErrorIsKept_data()
{
    // Each letter one write: f fails (format no writer knows), s succeeds.
    QTest::addColumn<QString>("writes");
    // The code expected from isIdle after all writes: 55 as soon as one of them failed, wherever
    // it stood. For "sfss" the relay must see 0, 55, 0, 0, and the idle saver must still report
    // 55.
    QTest::addColumn<int>("expected");
    QTest::newRow("success") << "s" << 0;
    QTest::newRow("failure") << "f" << 55;
    QTest::newRow("failure then success") << "fs" << 55;
    QTest::newRow("success then failure") << "sf" << 55;
    QTest::newRow("failure between successes") << "sfss" << 55;
}

void tst_Halcon_AsynchronImageSave::firstErrorIsKept()
{
    QFETCH(QString, writes);
    QFETCH(int, expected);

    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    auto relay = connectRelay(saver);
    QList<Errors::Type_Error> expectedResults;
    for (int i = 0; i < writes.size(); ++i) {
        const bool fail = writes.at(i) == QLatin1Char('f');
        const QString fileName = m_folder.filePath(QStringLiteral("first error %1 %2.png").arg(writes).arg(i));
        // The unknown format is accepted when queued and fails only when written, so saveImage
        // returns 0 either way. The format argument decides, not the file name, which ends in .png
        // even for a failing write.
        QCOMPARE(saver.saveImage(fileName, numberedPicture(i), fail ? QStringLiteral("gif") : QStringLiteral("png"), 0,
                                 i % 2 == 1),
                 Errors::Type_Error(0));
        expectedResults << Errors::Type_Error(fail ? 55 : 0);
    }
    QVERIFY(waitForSaves(*relay, writes.size()));
    QCOMPARE(relay->results, expectedResults);

    QCOMPARE(int(waitUntilIdle(saver)), expected);
    // Once read, the failure is reported no more; a new one is reported again.
    bool idle = false;
    QCOMPARE(saver.isIdle(idle), Errors::Type_Error(0));
    QVERIFY(idle);

    // A second failure after the first was read shows that reading clears the kept error without
    // stopping later ones from being kept.
    QCOMPARE(saver.saveImage(m_folder.filePath(QStringLiteral("again %1.gif").arg(writes)), numberedPicture(9),
                             QStringLiteral("gif"), 0, false),
             Errors::Type_Error(0));
    QVERIFY(waitForSaves(*relay, writes.size() + 1));
    QCOMPARE(waitUntilIdle(saver), Errors::Type_Error(55));
}

// Destroying a saver must write what is still queued before the destructor returns, and the
// reports of those writes must arrive as well.
void tst_Halcon_AsynchronImageSave::destructorDrainsTheQueue()
{
    QStringList files;
    // Declared outside the block so that it outlives the saver; a relay that died first would lose
    // the reports sent during destruction.
    auto relay = std::make_unique<SavedRelay>();
    {
        Halcon_AsynchronImageSave saver(QThread::NormalPriority);
        connect(&saver, &Halcon_AsynchronImageSave::signal_saved, relay.get(), &SavedRelay::onSaved,
                Qt::QueuedConnection);
        for (int i = 0; i < 3; ++i) {
            files << m_folder.filePath(QStringLiteral("drain %1.png").arg(i));
            QCOMPARE(saver.saveImage(files.last(), numberedPicture(i), QStringLiteral("png"), 150, false),
                     Errors::Type_Error(0));
        }
        int pending = 0;
        saver.getPendingCount(pending);
        // Makes sure the destructor really has work left. At least one is asked for rather than
        // three, since a slow machine may have written some already.
        QVERIFY(pending >= 1);
    }
    // No waiting here: the files have to exist as soon as the destructor is through.
    for (const QString& file : files)
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    // Signals of the last writes may still be on their way; none was lost.
    QTRY_COMPARE_WITH_TIMEOUT(relay->files.size(), 3, 20000);
    // Calls already posted to the relay are delivered even though their sender is gone, and they
    // keep their order.
    QCOMPARE(relay->files, files);
}

// waitUntilWritten blocks the calling thread and makes the worker go without the remaining delays.
// One delay alone is 600 seconds and the limit below is 120, so the test cannot pass if even one
// is waited out.
void tst_Halcon_AsynchronImageSave::waitUntilWrittenWritesAllAtOnce()
{
    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    const std::unique_ptr<SavedRelay> relay = connectRelay(saver);
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << m_folder.filePath(QStringLiteral("at the end %1.png").arg(i));
        // Each would wait ten minutes for its turn.
        QCOMPARE(saver.saveImage(files.last(), numberedPicture(i), QStringLiteral("png"), 600000, false),
                 Errors::Type_Error(0));
    }
    QElapsedTimer timer;
    timer.start();
    saver.waitUntilWritten();
    // Far beyond three small writes, far below one wait; the first picture's had begun already.
    QVERIFY2(timer.elapsed() < 120000, qPrintable(QString::number(timer.elapsed())));
    for (const QString& file : std::as_const(files))
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    // Idle must be true at the first question, without polling, because waitUntilWritten returns
    // only when the work is over.
    bool idle = false;
    QCOMPARE(saver.isIdle(idle), Errors::Type_Error(0));
    QVERIFY(idle);
    // No event was handled meanwhile: the reports wait for the event loop.
    QCOMPARE(relay->files.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(relay->files, files, 20000);
}

// What waits for every saver of the process runs at once when nothing is queued; else from the
// event loop once the last picture is written, the savers going without their waits meanwhile.
void tst_Halcon_AsynchronImageSave::whenAllWrittenRunsFromTheEventLoop()
{
    // Two savers, because whenAllWritten is static and has to look at the queues of both.
    Halcon_AsynchronImageSave first(QThread::NormalPriority);
    Halcon_AsynchronImageSave second(QThread::NormalPriority);
    int runs = 0;
    // Nothing is queued yet, so the function runs inside the call and the count is 1 on return.
    Halcon_AsynchronImageSave::whenAllWritten([&runs] { ++runs; });
    QCOMPARE(runs, 1);

    QStringList files;
    // The first saver gets pictures 0 and 2, the second picture 1, so the wait has to cover two
    // queues of different length.
    for (Halcon_AsynchronImageSave* saver : {&first, &second, &first}) {
        files << m_folder.filePath(QStringLiteral("all written %1.png").arg(files.size()));
        // Each would wait ten minutes for its turn.
        QCOMPARE(saver->saveImage(files.last(), numberedPicture(int(files.size())), QStringLiteral("png"), 600000, false),
                 Errors::Type_Error(0));
    }
    // Now three pictures are queued. The count stays at 1 after the call, as this thread has
    // handled no event since.
    Halcon_AsynchronImageSave::whenAllWritten([&runs] { ++runs; });
    QCOMPARE(runs, 1);
    // Far beyond three small writes, far below one wait.
    QTRY_COMPARE_WITH_TIMEOUT(runs, 2, 120000);
    for (const QString& file : std::as_const(files))
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    // The savers have to be idle by the time the function has run, so this asks once instead of
    // polling.
    for (Halcon_AsynchronImageSave* saver : {&first, &second}) {
        bool idle = false;
        QCOMPARE(saver->isIdle(idle), Errors::Type_Error(0));
        QVERIFY(idle);
    }
}

void tst_Halcon_AsynchronImageSave::spooledPictureIsPendingUntilWritten()
{
    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    auto relay = connectRelay(saver);
    const QString fileName = m_folder.filePath(QStringLiteral("spooled.png"));
    const QString spool = m_folder.filePath(QStringLiteral(".private_spooled.spool"));
    // The picture is put on disk first; queueSpooled then receives only the two paths and the
    // delay. The spool lies in the same folder as the final file.
    QCOMPARE(Halcon_PictureSpool::write(spool, numberedPicture(4), QStringLiteral("png fastest")), Errors::Type_Error(0));
    saver.queueSpooled(spool, fileName, 1000);

    // On its way: counted, and to be left alone by whoever tidies the folder.
    int pending = -1;
    QCOMPARE(saver.getPendingCount(pending), Errors::Type_Error(0));
    QCOMPARE(pending, 1);
    // Asked by the final name, not by the spool's, and without naming a saver.
    QVERIFY(Halcon_PictureSpool::isPending(fileName));
    QVERIFY(!QFileInfo::exists(fileName));

    QVERIFY(waitForSaves(*relay, 1));
    QCOMPARE(relay->files, QStringList{fileName});
    QCOMPARE(relay->results, QList<Errors::Type_Error>{0});
    QCOMPARE(waitUntilIdle(saver), Errors::Type_Error(0));
    QVERIFY(!Halcon_PictureSpool::isPending(fileName));
    // A successful write uses the spool up; damagedSpoolIsReportedAndKept shows the other case.
    QVERIFY(!QFileInfo::exists(spool));
    Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(fileName, loaded), Errors::Type_Error(0));
    QCOMPARE(maxPixelDifference(loaded, numberedPicture(4)), 0);
}

void tst_Halcon_AsynchronImageSave::damagedSpoolIsReportedAndKept()
{
    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    const QString fileName = m_folder.filePath(QStringLiteral("torn.png"));
    const QString spool = m_folder.filePath(QStringLiteral(".private_torn.spool"));
    QCOMPARE(Halcon_PictureSpool::write(spool, numberedPicture(5), QStringLiteral("png fastest")), Errors::Type_Error(0));
    QFile file(spool);
    // Cuts off the last 7 bytes, as if writing the spool had been broken off.
    QVERIFY(file.resize(file.size() - 7));
    saver.queueSpooled(spool, fileName, 0);
    // Without a relay the error is seen through isIdle alone. This relies on the picture counting
    // as pending from queueSpooled on; otherwise the first poll could find the saver idle and miss
    // the failure.
    QCOMPARE(waitUntilIdle(saver), Errors::Type_Error(54));
    QVERIFY(!QFileInfo::exists(fileName));
    // The spool stays when it cannot be turned into a picture, yet the name is no longer pending,
    // so nobody waits for it.
    QVERIFY(QFileInfo::exists(spool));
    QVERIFY(!Halcon_PictureSpool::isPending(fileName));
}

void tst_Halcon_AsynchronImageSave::discardedWhileQueuedIsNeverWritten()
{
    // The row of a queued picture was deleted: the writer must not leave the picture behind it.
    Halcon_AsynchronImageSave saver(QThread::NormalPriority);
    auto relay = connectRelay(saver);
    const QString fileName = m_folder.filePath(QStringLiteral("pruned.png"));
    const QString spool = m_folder.filePath(QStringLiteral(".private_pruned.spool"));
    QCOMPARE(Halcon_PictureSpool::write(spool, numberedPicture(6), QStringLiteral("png fastest")), Errors::Type_Error(0));
    // The one second delay leaves time to discard the picture while it is still queued.
    saver.queueSpooled(spool, fileName, 1000);
    QVERIFY(Halcon_PictureSpool::discard(fileName));
    // A discarded picture still gets its report, and it counts as no error: the idle saver returns
    // 0.
    QVERIFY(waitForSaves(*relay, 1));
    QCOMPARE(waitUntilIdle(saver), Errors::Type_Error(0));
    QVERIFY(!QFileInfo::exists(fileName));
    QVERIFY(!QFileInfo::exists(spool));
    // The encoded file beside the spool is a third place where the picture could be left behind.
    QVERIFY(!QFileInfo::exists(Halcon_PictureSpool::encodedFileFor(spool, fileName)));
    QVERIFY(!Halcon_PictureSpool::isPending(fileName));
}

void tst_Halcon_AsynchronImageSave::whenWrittenWaitsForQueuedPictures_data()
{
    // True hands whenWritten a call, which returns Pending and finishes later; false hands it a
    // null pointer, and it blocks until the picture is written.
    QTest::addColumn<bool>("forACall");
    QTest::newRow("for a call") << true;
    QTest::newRow("in place") << false;
}

// What waits for a picture still queued goes on once it has its name; a missing file of no
// saver (another program's, or none at all) is not waited for.
void tst_Halcon_AsynchronImageSave::whenWrittenWaitsForQueuedPictures()
{
    QFETCH(bool, forACall);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("queued.png"));
    const QString spool = folder.filePath(QStringLiteral(".private_queued.spool"));
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.png"));
    QCOMPARE(Halcon_PictureSpool::write(spool, numberedPicture(7), QStringLiteral("png fastest")), Errors::Type_Error(0));
    // Not one of ours: waited for by nobody.
    QCOMPARE(Halcon_PictureSpool::write(folder.filePath(QStringLiteral(".other_elsewhere.spool")), numberedPicture(8),
                                        QStringLiteral("png fastest")),
             Errors::Type_Error(0));
    const int owner = 0;
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    // The file is missing and no saver has it queued, so the function runs at once with code 0,
    // and 0 + 5 = 5 comes back.
    QCOMPARE(Halcon_AsynchronImageSave::whenWritten(call.get(), {elsewhere}, [](int code) { return code + 5; }), 5);

    // Installed before the saver exists, so its first picture is sure to meet the hook.
    Halcon_PictureSpool::setStepHook(&HeldPromotion::hook);
    auto saver = std::make_unique<Halcon_AsynchronImageSave>(QThread::NormalPriority);
    // Also runs when a check returns early. The order matters: a held writer is let go first,
    // because destroying the saver waits for its queue; the latch is reset and the hook removed
    // only when no worker is left to use them.
    const auto unhook = qScopeGuard([&saver] {
        HeldPromotion::released().release();
        saver.reset();
        HeldPromotion::reset();
        Halcon_PictureSpool::setStepHook(nullptr);
    });
    saver->queueSpooled(spool, fileName, 0);
    // From here on the writer stands in the hook, so the picture certainly has no name yet when
    // whenWritten is called.
    QVERIFY(HeldPromotion::begun().tryAcquire(1, 120000));

    int ran = 0;
    bool named = false;
    const Automation_Call::Next next = [&](int code) {
        ++ran;
        // Taken at the moment the function runs, since a check afterwards could not tell whether
        // it ran too early.
        named = QFileInfo::exists(fileName);
        return code;
    };
    if (forACall) {
        int finished = Automation_Call::Pending;
        call->setFinished([&finished](int code) { finished = code; });
        // Only fileName holds this up; the file of nobody beside it must neither block nor end the
        // wait.
        QCOMPARE(Halcon_AsynchronImageSave::whenWritten(call.get(), {elsewhere, fileName, QString()}, next),
                 Automation_Call::Pending);
        // Handling events while the writer is still held must not run the function.
        QCoreApplication::processEvents();
        QCOMPARE(ran, 0);
        HeldPromotion::released().release();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 0, 120000);
    } else {
        // Let go from another thread, this one waiting in place.
        std::unique_ptr<QThread> releaser(QThread::create([] { HeldPromotion::released().release(); }));
        releaser->start();
        // This thread is stuck inside the call until the picture is written, so it could not
        // release the writer itself. The value returned is that of next, here the 0 it was given.
        QCOMPARE(Halcon_AsynchronImageSave::whenWritten(nullptr, {fileName}, next), 0);
        // Destroying a QThread that still runs aborts the program, so it is waited for before the
        // pointer deletes it.
        QVERIFY(releaser->wait(120000));
    }
    QCOMPARE(ran, 1);
    QVERIFY(named);
    QCOMPARE(waitUntilIdle(*saver), Errors::Type_Error(0));
    Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(fileName, loaded), Errors::Type_Error(0));
    QCOMPARE(maxPixelDifference(loaded, numberedPicture(7)), 0);
}

// Supplies a QCoreApplication and so the event loop that queued signals need, without a GUI. The
// moc file is included below because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(tst_Halcon_AsynchronImageSave)
#include "tst_Halcon_AsynchronImageSave.moc"
