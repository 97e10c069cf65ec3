#include "AnalyserGui.h"
#include "ArchiveExport.h"
#include "ClientCallMeanwhile.h"
#include "Automation_Call.h"
#include "Camera_Settings.h"
#include "ColonyAnalyserGui.h"
#include "ColonyDatabaseGui.h"
#include "DatabaseQueries.h"
#include "DemoTruth.h"
#include "Halcon_PictureSpool.h"
#include "HeldLatch.h"
#include "HeldPictureRead.h"
#include "HeldPictureWriting.h"
#include "Hobject_View_Gui.h"
#include "RackChoice.h"
#include "RackZipExport.h"
#include "ServedWindow.h"
#include "ZipArchiveEntries.h"
#include "ui_MainWindowGui.h"

#include <QImageReader>
#include <QInputDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Holds the writing of an archive before its first result until the test lets it go (or a few
// seconds passed).
struct HeldArchive : HeldLatch<HeldArchive> {
    static void hook(qsizetype result)
    {
        if (result == 0)
            hold(5000);
    }
};

// Whether the picture of the rack in an archive was there as its writing began.
struct PictureAtWriting {
    static std::atomic<bool>& there()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static QString& file()
    {
        static QString path;
        return path;
    }
    static void hook(qsizetype result)
    {
        if (result == 0)
            there() = QFileInfo::exists(file());
    }
};

} // namespace

// The operator's own saves and exports in a window that also serves an automation client on a
// private bus, as a stand-alone program does: while the operator's pictures and archive are
// written, the client's calls are answered. The writing is held until the client's call came
// back, so the answer cannot come from a quick write; written on the GUI thread, the call
// would wait out the hold.
class tst_OperatorSavesOverDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void otherClientAnsweredMeanwhile_data();
    void otherClientAnsweredMeanwhile();
    void exportTakesAPictureStillQueued();

private:
    ServedWindow m_served;
    MainWindowGui* m_window = nullptr;
    // Ends after the window, which may still write.
    std::unique_ptr<HeldPictureRead> m_hold;
};

void tst_OperatorSavesOverDBus::initTestCase()
{
    QVERIFY2(m_served.startServer(), qPrintable(m_served.busError()));
    Halcon_PictureSpool::setStepHook(&HeldPictureWriting::hook);
    ArchiveExport::setWriteHook(&HeldArchive::hook);
    HeldPictureRead::install();
}

void tst_OperatorSavesOverDBus::cleanupTestCase()
{
    HeldPictureRead::uninstall();
    ArchiveExport::setWriteHook(nullptr);
    Halcon_PictureSpool::setStepHook(nullptr);
    m_served.endServer();
}

void tst_OperatorSavesOverDBus::init()
{
    QVERIFY(m_served.makeWindow(false));
    m_window = m_served.window;
}

void tst_OperatorSavesOverDBus::cleanup()
{
    HeldPictureWriting::armed() = false;
    HeldPictureWriting::released().release();
    HeldArchive::released().release();
    if (m_hold)
        m_hold->release();
    m_window = nullptr;
    m_served.endWindow();
    m_hold.reset();
    HeldPictureWriting::reset();
    HeldArchive::reset();
}

void tst_OperatorSavesOverDBus::otherClientAnsweredMeanwhile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("told"); // the start of the box that ends the command
    QTest::newRow("stitched tray saved") << "stitcher save" << "The result of analysing is saved to ImageStitcherID=";
    QTest::newRow("rack saved") << "rack save" << "The result of analysing is saved to RackID=";
    QTest::newRow("picture exported") << "picture export" << QString();
    QTest::newRow("racks exported") << "zip export" << "Export to archive";
}

void tst_OperatorSavesOverDBus::otherClientAnsweredMeanwhile()
{
    QFETCH(QString, command);
    QFETCH(QString, told);
    MainWindowFixture::Answers& answers = m_served.answers;
    Ui::MainWindowGui& form = *m_window->form();
    const QString exported = QDir(m_served.folder()).filePath(command == QLatin1String("zip export")
                                                                  ? QStringLiteral("racks.zip")
                                                                  : QStringLiteral("picture.png"));
    if (command == QLatin1String("stitcher save")) {
        QCOMPARE(DemoTruth::placeStitcherDemoViews(*m_window), Errors::Type_Error(0));
        QCOMPARE(m_window->ImageStitcher_Start(QStringLiteral("Demo_QTray-Plate")), Errors::Type_Error(0));
        QCOMPARE(DemoTruth::waitForStitching(*m_window), Errors::Type_Error(0));
        m_window->analyserGui()->showImageStitcher();
    } else {
        form.m_QAction_Menubar_Colony_Demo_Plate->trigger();
        QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    }
    int rack = -1;
    if (command == QLatin1String("zip export"))
        QCOMPARE(m_window->AnalyseColonies_SaveResult(false, QStringLiteral("ZIP"), QString(), rack), Errors::Type_Error(0));
    answers.boxes.clear();
    answers.fileAnswer = exported;
    // With the drawings.
    answers.boxAnswer = QMessageBox::Yes;
    answers.dialog = [rack](QDialog* dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            input->setTextValue(QStringLiteral("held"));
            return int(QDialog::Accepted);
        }
        auto* browser = qobject_cast<ColonyDatabaseGui*>(dialog);
        if (!browser)
            return int(QDialog::Rejected);
        auto* racks = browser->findChild<QTreeWidget*>(QStringLiteral("m_QTreeWidget_RackList"));
        for (int i = 0; i < racks->topLevelItemCount(); ++i) {
            if (racks->topLevelItem(i)->data(0, Qt::UserRole).toInt() == rack)
                racks->setCurrentItem(racks->topLevelItem(i));
        }
        browser->findChild<QPushButton*>(QStringLiteral("m_QPushButton_DataExport"))->click();
        // The browser stays until its archive is written.
        (void)QTest::qWaitFor([browser] { return !browser->isExporting(); }, 60000);
        return int(QDialog::Rejected);
    };

    std::function<bool()> begun = [] { return HeldPictureWriting::begun().tryAcquire(1, 300000); };
    std::function<void()> release = [] { HeldPictureWriting::released().release(); };
    std::function<QThread*()> writer = [] { return HeldPictureWriting::thread().load(); };
    if (command == QLatin1String("picture export")) {
        m_hold = std::make_unique<HeldPictureRead>(QFileInfo(exported).fileName(), HeldPictureRead::Write);
        begun = [this] { return m_hold->waitBegun(60000); };
        release = [this] { m_hold->release(); };
        writer = [this] { return m_hold->thread(); };
    } else if (command == QLatin1String("zip export")) {
        begun = [] { return HeldArchive::begun().tryAcquire(1, 60000); };
        release = [] { HeldArchive::released().release(); };
        writer = [] { return HeldArchive::thread().load(); };
    } else {
        HeldPictureWriting::armed() = true;
    }

    // The other client calls once the operator's writing is held, then lets it go on.
    OtherClientAnswer answer;
    std::unique_ptr<TestThread> other = otherClient(m_served, QStringLiteral("GUI_IsVisible"), begun, release, answer);
    other->start();
    if (command == QLatin1String("picture export"))
        m_window->colonyAnalyserGui()->view()->findChild<QToolButton*>(QStringLiteral("m_QToolButton_Save"))->click();
    else if (command == QLatin1String("zip export"))
        form.m_QAction_Menubar_PictureFromDatabase->trigger();
    else
        form.m_QAction_Menubar_Analyse_Database_Save->trigger();
    while (!other->wait(10))
        QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(Automation_Call::waitingCount(), 0, 60000);

    QVERIFY(answer.answered);
    QVERIFY2(answer.latencyMs < 1000,
             qPrintable(QStringLiteral("the other client waited %1 ms").arg(answer.latencyMs.load())));
    QVERIFY2(writer() && writer() != QThread::currentThread(), "the operator's command wrote in the GUI thread");
    if (told.isEmpty()) {
        QCOMPARE(answers.boxes.size(), 1); // the question which picture
    } else {
        QVERIFY(!answers.boxes.isEmpty());
        QCOMPARE(answers.boxes.constLast().icon, QMessageBox::Information);
        QVERIFY2(answers.boxes.constLast().text.startsWith(told), qPrintable(answers.boxes.constLast().text));
    }
    if (command == QLatin1String("picture export")) {
        QVERIFY(QImageReader(exported).size().isValid());
    } else if (command == QLatin1String("zip export")) {
        bool read = false;
        QCOMPARE(ZipArchiveEntries::readArchive(exported, &read).size(), 4);
        QVERIFY(read);
    }
}

// A rack a client saved for the background writer, which holds its picture before it takes its
// name: the operator's Data export of the rack waits for the picture, the window answering the
// client meanwhile, and puts the whole picture into the archive.
void tst_OperatorSavesOverDBus::exportTakesAPictureStillQueued()
{
    MainWindowFixture::Answers& answers = m_served.answers;
    m_window->form()->m_QAction_Menubar_Colony_Demo_Plate->trigger();
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    HeldPictureWriting::heldStep() = "encoded";
    HeldPictureWriting::holdMilliseconds() = 300000;
    HeldPictureWriting::armed() = true;
    int rack = -1;
    QCOMPARE(m_window->AnalyseColonies_SaveResult(true, QStringLiteral("QUEUED"), QString(), rack), Errors::Type_Error(0));
    DatabaseQueries::Rack stored;
    QCOMPARE(m_window->Database_GetZelvorinRack(rack, stored), Errors::Type_Error(0));
    QVERIFY(HeldPictureWriting::begun().tryAcquire(1, 300000));
    QVERIFY(!QFileInfo::exists(stored.pictureFilePath));
    PictureAtWriting::file() = stored.pictureFilePath;
    ArchiveExport::setWriteHook(&PictureAtWriting::hook);
    const auto hookBack = qScopeGuard([] { ArchiveExport::setWriteHook(&HeldArchive::hook); });

    const QString exported = QDir(m_served.folder()).filePath(QStringLiteral("racks.zip"));
    answers.boxes.clear();
    answers.fileAnswer = exported;
    // Released as the export reads the rack (its camera settings among it).
    QSemaphore read;
    std::atomic<bool> readOnce{false};
    answers.dialog = [rack, &read, &readOnce](QDialog* dialog) {
        auto* browser = qobject_cast<ColonyDatabaseGui*>(dialog);
        if (!browser)
            return int(QDialog::Rejected);
        browser->setCameraSettingsReader([&read, &readOnce](const QString& text, QString& name) {
            if (!readOnce.exchange(true))
                read.release();
            return Camera_Settings::ReadName(text, name);
        });
        chooseRack(dialog, rack, "m_QPushButton_DataExport");
        (void)QTest::qWaitFor([browser] { return !browser->isExporting(); }, 300000);
        return int(QDialog::Rejected);
    };

    // The writer goes on once the export has read the rack and the client was answered.
    OtherClientAnswer answer;
    std::unique_ptr<TestThread> other =
        otherClient(m_served, QStringLiteral("GUI_IsVisible"), [&read] { return read.tryAcquire(1, 300000); },
                    [] { HeldPictureWriting::released().release(); }, answer);
    other->start();
    m_window->form()->m_QAction_Menubar_PictureFromDatabase->trigger();
    while (!other->wait(10))
        QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(Automation_Call::waitingCount(), 0, 300000);

    QVERIFY(answer.answered);
    QVERIFY2(answer.latencyMs < MeanwhileAnswerBoundMs,
             qPrintable(QStringLiteral("the other client waited %1 ms").arg(answer.latencyMs.load())));
    QVERIFY(!HeldPictureWriting::ranOut());
    QVERIFY(PictureAtWriting::there());
    QVERIFY(!answers.boxes.isEmpty());
    QVERIFY2(answers.boxes.constLast().icon == QMessageBox::Information, qPrintable(answers.boxes.constLast().text));
    bool ok = false;
    const QMap<QString, QByteArray> entries = ZipArchiveEntries::readArchive(exported, &ok);
    QVERIFY(ok);
    const QString entry =
        RackZipExport::rackFolderName(rack) + QLatin1Char('/') + QFileInfo(stored.pictureFilePath).fileName();
    QVERIFY(!ZipArchiveEntries::fileBytes(stored.pictureFilePath).isEmpty());
    QCOMPARE(entries.value(entry), ZipArchiveEntries::fileBytes(stored.pictureFilePath));
}

QTEST_MAIN(tst_OperatorSavesOverDBus)
#include "tst_OperatorSavesOverDBus.moc"
