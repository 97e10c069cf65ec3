/*
 * Checks that long picture writes started by one D-Bus client keep neither the GUI thread nor a
 * second client waiting, and that the files and replies are right afterwards. Each test brings the
 * window to a state with a picture to save or export, sets a hold on the writing, and hands
 * callMeanwhile the long call, the short call and the function that lets the writer go on. The
 * answer's latency, the reply and the stored files are then checked. The holds are shared state
 * outside the window, so they are set before the call that writes and cleared after every data
 * row.
 */
#include "ClientCallMeanwhile.h"
#include "ColonyAnalyserGui.h"
#include "ColonyRackRecord.h"
#include "DatabaseQueries.h"
#include "DemoTruth.h"
#include "Halcon_PictureSpool.h"
#include "HeldPictureRead.h"
#include "HeldPictureWriting.h"
#include "Camera_LiveView_Gui.h"
#include "ImageStitcherGui.h"
#include "RackZipExport.h"
#include "ServedWindow.h"
#include "StitcherResultSave.h"

#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include <ZipArchiveEntries.h>

// A client's picture writing in a window that serves automation clients on a private bus, as
// the program does: while its pictures are encoded, another client's call is answered. The
// writing is held until that call came back, so the answer cannot come from a quick write;
// written on the GUI thread, the call would wait out the hold.
class tst_PictureWritesOverDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void stitcherSaveLeavesOtherClientsGoing_data();
    void stitcherSaveLeavesOtherClientsGoing();
    void cameraPictureLeavesOtherClientsGoing_data();
    void cameraPictureLeavesOtherClientsGoing();
    void exportTakesAPictureStillQueued_data();
    void exportTakesAPictureStillQueued();

private:
    ServedWindow m_served;
    // Borrowed from m_served: set by init and cleared by cleanup before the window ends.
    MainWindowGui* m_window = nullptr;
    // Ends after the window, which may still write.
    std::unique_ptr<HeldPictureRead> m_hold;
};

void tst_PictureWritesOverDBus::initTestCase()
{
    QVERIFY2(m_served.startServer(), qPrintable(m_served.busError()));
    // The hooks are put in once for all rows; a row holds a writing only after it sets armed() or
    // makes its own HeldPictureRead.
    Halcon_PictureSpool::setStepHook(&HeldPictureWriting::hook);
    HeldPictureRead::install();
}

void tst_PictureWritesOverDBus::cleanupTestCase()
{
    // Taken out in the reverse order of initTestCase, while the server still runs.
    HeldPictureRead::uninstall();
    Halcon_PictureSpool::setStepHook(nullptr);
    m_served.endServer();
}

// Qt Test calls init and cleanup around every data row, so each row has a new window and no row
// sees the results of another.
void tst_PictureWritesOverDBus::init()
{
    QVERIFY(m_served.makeWindow(true));
    m_window = m_served.window;
}

void tst_PictureWritesOverDBus::cleanup()
{
    // A failed check returns from the test at once, perhaps with a writer still held. Disarming
    // comes first so that no further picture is caught, then the held one is let go; otherwise
    // ending the window could wait on a writer that nobody releases.
    HeldPictureWriting::armed() = false;
    HeldPictureWriting::released().release();
    if (m_hold)
        m_hold->release();
    m_window = nullptr;
    m_served.endWindow();
    m_hold.reset();
    // Comes last, because the release above may have had no writer to take it and must not let the
    // next row's writing through.
    HeldPictureWriting::reset();
}

void tst_PictureWritesOverDBus::stitcherSaveLeavesOtherClientsGoing_data()
{
    QTest::addColumn<bool>("asynchronous");
    // The D-Bus method the other client calls while the save is held.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("written at once, other call") << false << "GUI_IsVisible";
    QTest::newRow("for the background writer, other call") << true << "GUI_IsVisible";
    // The page's result is begun anew while the save writes: the save stores what it began.
    QTest::newRow("written at once, reset meanwhile") << false << "ImageStitcher_Reset";
}

void tst_PictureWritesOverDBus::stitcherSaveLeavesOtherClientsGoing()
{
    QFETCH(bool, asynchronous);
    QFETCH(QString, meanwhile);
    QCOMPARE(DemoTruth::placeStitcherDemoViews(*m_window), Errors::Type_Error(0));
    QCOMPARE(m_window->ImageStitcher_Start(QStringLiteral("Demo_QTray-Plate")), Errors::Type_Error(0));
    QCOMPARE(DemoTruth::waitForStitching(*m_window), Errors::Type_Error(0));
    // Armed only after the stitching has finished, so that the writing caught is the one of the
    // save below.
    HeldPictureWriting::armed() = true;

    // The first function waits up to 300000 ms, five minutes, until a picture's writing has begun,
    // so the other call falls into the save and not before it. The second lets the writer go on.
    const MeanwhileOutcome outcome = callMeanwhile(
        m_served, QStringLiteral("ImageStitcher_SaveResult"),
        {asynchronous, QStringLiteral("TRAY"), QStringLiteral("held"), true, true}, meanwhile,
        [] { return HeldPictureWriting::begun().tryAcquire(1, 300000); },
        [](const std::atomic<bool>&) { HeldPictureWriting::released().release(); });

    QVERIFY(outcome.answered);
    // Being answered is not enough: a call that waited for the whole save would be answered too,
    // only late.
    QVERIFY2(outcome.latencyMs < MeanwhileAnswerBoundMs, qPrintable(QStringLiteral("the other client waited %1 ms").arg(outcome.latencyMs)));
    QVERIFY2(HeldPictureWriting::thread() != QThread::currentThread(), "the pictures were written in the GUI thread");
    QCOMPARE(outcome.reply.type(), QDBusMessage::ReplyMessage);
    // The reply carries the error code and then the ID of the stored result.
    QCOMPARE(outcome.reply.arguments().size(), 2);
    QCOMPARE(outcome.reply.arguments().at(0).toInt(), 0);
    const int stitcherId = outcome.reply.arguments().at(1).toInt();
    QVERIFY(stitcherId > 0);
    // The rows of this save went to the result it began with only.
    const bool reset = meanwhile == QLatin1String("ImageStitcher_Reset");
    // Compares two truth values. If the save returned ID 7, the page's row must still have 7
    // without a reset, and must not have it after one.
    QCOMPARE(m_window->imageStitcherGui()->result().row().ImageStitcherID == stitcherId, !reset);

    // The stitched picture and the six views under their rows' names, nothing private left.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Run anew at each retry. A return other than 0 counts as not finished, so a failing
            // check ends in the timeout.
            bool finished = false;
            return m_window->ImageStitcher_SaveResult_CheckAsynchronSaveFinish(finished) == 0 && finished;
        }(),
        300000);
    QStringList stitched;
    QStringList views;
    QStringList others;
    // Hidden files are listed as well, since a spool's name starts with a dot.
    for (QDirIterator it(m_served.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString name = QFileInfo(it.next()).fileName();
        // The two expected endings are sorted out first, and what else has Stitcher in its name is
        // a leftover. A file such as ".7_Stitcher.png.spool" ends in neither and so lands in
        // others.
        if (name.endsWith(QLatin1String("_StitcherPicture.png")))
            views << name;
        else if (name.endsWith(QLatin1String("_Stitcher.png")))
            stitched << name;
        else if (name.contains(QLatin1String("Stitcher")) && !it.filePath().contains(QLatin1String("/settings/")))
            others << name;
    }
    // Comparing whole lists also fails on a second stitched picture, not just on a missing or
    // misnamed one.
    QCOMPARE(stitched, QStringList{StitcherResultSave::stitchedPictureFileName(stitcherId)});
    QCOMPARE(views.size(), 6);
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral(", "))));
    QVERIFY2(m_served.answers.boxes.isEmpty(), qPrintable(m_served.answers.titles().join(QStringLiteral(", "))));
}

void tst_PictureWritesOverDBus::cameraPictureLeavesOtherClientsGoing_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("sizePercent");
    QTest::addColumn<QSize>("written");
    QTest::newRow("camera picture as taken") << "Camera_SavePicture" << 100 << QSize(2592, 1944);
    // Half of 2592 x 1944 in each direction: 1296 x 972.
    QTest::newRow("camera picture scaled") << "Camera_SavePicture" << 50 << QSize(1296, 972);
    // The live view's picture has the size the simulated camera streams.
    QTest::newRow("live view scaled") << "GUI_LiveView_SavePicture" << 50 << QSize();
}

void tst_PictureWritesOverDBus::cameraPictureLeavesOtherClientsGoing()
{
    QFETCH(QString, method);
    QFETCH(int, sizePercent);
    QFETCH(QSize, written);
    if (method == QLatin1String("Camera_SavePicture")) {
        // A demo view loaded from disk stands in for a taken picture, so these rows need no open
        // camera and know the size beforehand.
        const QString view = StitcherCommands::demoPicturePaths(QStringLiteral("QTray-Plate")).constFirst();
        QCOMPARE(m_window->Camera_LoadPicture(view), Errors::Type_Error(0));
    } else {
        QCOMPARE(MainWindowFixture::answerOf([&] { return int(m_window->Camera_Open(QString())); }), 0);
        QCOMPARE(m_window->GUI_LiveView_Show(1), Errors::Type_Error(0));
        // Saving needs a picture on the view, and the stream delivers its first one some time
        // after the view is shown.
        QCOMPARE(m_window->liveViewGui()->WaitForPicture(), Errors::Type_Error(0));
    }
    const QString file = QDir(m_served.folder()).filePath(QStringLiteral("shot.png"));
    // The hold goes by file name, so it must match the target above, and it must exist before the
    // call that writes the file.
    m_hold = std::make_unique<HeldPictureRead>(QStringLiteral("shot.png"), HeldPictureRead::Write);

    const MeanwhileOutcome outcome = callMeanwhile(
        m_served, method, {file, QStringLiteral("png"), sizePercent}, QStringLiteral("GUI_IsVisible"),
        [this] { return m_hold->waitBegun(60000); }, [this](const std::atomic<bool>&) { m_hold->release(); });

    QVERIFY(outcome.answered);
    QVERIFY2(outcome.latencyMs < MeanwhileAnswerBoundMs, qPrintable(QStringLiteral("the other client waited %1 ms").arg(outcome.latencyMs)));
    QVERIFY2(m_hold->thread() != QThread::currentThread(), "the picture was written in the GUI thread");
    QCOMPARE(outcome.reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(outcome.reply.arguments().value(0).toInt(), 0);
    // Gives an invalid size when the file is missing or is no readable picture.
    const QSize size = QImageReader(file).size();
    QVERIFY(size.isValid());
    // A default QSize is -1 x -1 and so invalid: the live view row only asks for a readable
    // picture.
    if (written.isValid())
        QCOMPARE(size, written);
}

void tst_PictureWritesOverDBus::exportTakesAPictureStillQueued_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("queued");
    // The error code expected as the first value of the export's reply.
    QTest::addColumn<int>("expected");
    QTest::newRow("picture at once") << "AnalyseColonies_ExportRackPicture" << false << true << 0;
    QTest::newRow("picture in the background") << "AnalyseColonies_ExportRackPicture" << true << true << 0;
    QTest::newRow("ZIP archive") << "AnalyseColonies_ExportToZipArchive" << false << true << 0;
    // Missing, with a spool beside it that another program may write: not this program's queue.
    QTest::newRow("picture missing") << "AnalyseColonies_ExportRackPicture" << false << false << 51;
    QTest::newRow("ZIP archive, picture missing") << "AnalyseColonies_ExportToZipArchive" << false << false << 74;
}

// A rack saved with its picture for the background writer, which holds the picture before it
// takes its name: a client's export of the rack is answered once the picture is written, with
// the whole picture, and other clients are answered meanwhile.
void tst_PictureWritesOverDBus::exportTakesAPictureStillQueued()
{
    QFETCH(QString, method);
    QFETCH(bool, background);
    QFETCH(bool, queued);
    QFETCH(int, expected);
    QCOMPARE(m_window->Camera_LoadPicture(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif")), Errors::Type_Error(0));
    QCOMPARE(m_window->AnalyseColonies_Start(QStringLiteral("Demo_Plate_gray")), Errors::Type_Error(0));
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    // Set before the save, as the background writer may start at once. The hold ends by itself
    // after five minutes, which ranOut() reports further down.
    HeldPictureWriting::heldStep() = "encoded";
    HeldPictureWriting::holdMilliseconds() = 300000;
    HeldPictureWriting::armed() = queued;
    int rackId = -1;
    // The queued rows save in the background and are held. The others save at once, so their
    // picture is already on disk and can be moved away below.
    QCOMPARE(m_window->AnalyseColonies_SaveResult(queued, QStringLiteral("QUEUED"), QStringLiteral("held"), rackId),
             Errors::Type_Error(0));
    QVERIFY(rackId > 0);
    // The page goes on to the next plate: the export reads the stored picture.
    QCOMPARE(m_window->AnalyseColonies_Start(QStringLiteral("Demo_Plate_gray")), Errors::Type_Error(0));
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    // With another rack on the page, an export that took the page's picture instead of the stored
    // one would not go unnoticed.
    QVERIFY(m_window->colonyAnalyserGui()->rack().row.RackID != rackId);
    DatabaseQueries::Rack rack;
    QCOMPARE(m_window->Database_GetZelvorinRack(rackId, rack), Errors::Type_Error(0));
    const QString picture = rack.pictureFilePath;
    const QFileInfo pictureInfo(picture);
    if (queued) {
        QVERIFY(HeldPictureWriting::begun().tryAcquire(1, 300000));
    } else {
        // For a picture "a.png" this is ".a.png.spool" in the same folder.
        const QString spool = pictureInfo.dir().filePath(QLatin1Char('.') + pictureInfo.fileName() + QStringLiteral(".spool"));
        QVERIFY(QFile::rename(picture, spool));
    }
    // What both kinds of row need before the export: no file under the picture's own name, either
    // not yet or no longer.
    QVERIFY(!QFileInfo::exists(picture));

    const bool archive = method == QLatin1String("AnalyseColonies_ExportToZipArchive");
    const QString target = QDir(m_served.folder()).filePath(archive ? QStringLiteral("racks.zip") : QStringLiteral("rack.png"));
    // The archive export takes a list of rack IDs, passed as one argument, and has no background
    // switch, so that column does not matter in its rows.
    const QVariantList arguments = archive
        ? QVariantList{QVariant(QVariantList{rackId}), target, false}
        : QVariantList{rackId, background, target, QStringLiteral("png"), false, 100, false};
    // The writer goes on once the export was taken up and another client was answered.
    const MeanwhileOutcome outcome = callMeanwhile(m_served, method, arguments, QStringLiteral("GUI_IsVisible"), nullptr,
                                                   [](const std::atomic<bool>&) { HeldPictureWriting::released().release(); });

    QVERIFY(outcome.answered);
    QVERIFY2(outcome.latencyMs < MeanwhileAnswerBoundMs, qPrintable(QStringLiteral("the other client waited %1 ms").arg(outcome.latencyMs)));
    // Had the hold run out, the writer would have gone on by itself and the export's answer would
    // not show that it waited for the picture.
    QVERIFY(!HeldPictureWriting::ranOut());
    QCOMPARE(outcome.reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(outcome.reply.arguments().value(0).toInt(), expected);
    // Where the picture is missing, the error code is the whole result and there is no export to
    // compare.
    if (expected != 0)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            bool finished = false;
            return m_window->AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(finished) == 0 && finished;
        }(),
        300000);
    if (archive) {
        bool ok = false;
        const QMap<QString, QByteArray> entries = ZipArchiveEntries::readArchive(target, &ok);
        QVERIFY(ok);
        // The archive keeps each rack in a folder of its own, with the picture under its stored
        // file name.
        const QString entry = RackZipExport::rackFolderName(rackId) + QLatin1Char('/') + pictureInfo.fileName();
        // The bytes must be the same as on disk. A missing entry gives an empty array, which does
        // not match a written picture.
        QCOMPARE(entries.value(entry), ZipArchiveEntries::fileBytes(picture));
    } else {
        const QImage exported(target);
        QVERIFY(!exported.isNull());
        // Both are brought to one pixel format, so that only the pixels count and not, say, grey
        // against colour storage.
        QCOMPARE(exported.convertToFormat(QImage::Format_RGB32), QImage(picture).convertToFormat(QImage::Format_RGB32));
    }
    QVERIFY2(m_served.answers.boxes.isEmpty(), qPrintable(m_served.answers.titles().join(QStringLiteral(", "))));
}

QTEST_MAIN(tst_PictureWritesOverDBus)
#include "tst_PictureWritesOverDBus.moc"
