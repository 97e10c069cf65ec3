/*
 * Drives the rack browser dialog on a database in a temporary folder and checks what it lists,
 * filters, displays, hands on for re-evaluation and exports to zip archives. init() makes folder
 * and database anew for each row, and cleanup() drops them, database first. Message boxes and file
 * dialogs are answered by functions that record the request and return m_answer or m_fileAnswer,
 * so a test sets the answer before it clicks. Tests of timing hold the picture read or the archive
 * writer at a known point, act, and release it. Tests that want real boxes must restore the
 * scripted answers afterwards.
 */
#include "ArchiveExport.h"
#include "ColonyDatabaseGui.h"
#include "HeldLatch.h"
#include "RackDatabaseFixture.h"
#include "RackReevaluation.h"

#include "Hobject_View_Gui.h"
#include "MessageBox_Helper.h"
#include "HeldPictureRead.h"
#include "Zip_Helper.h"

#include <AppSettings.h>

#include <Halcon.h>

#include <QCloseEvent>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using namespace RackDatabaseFixture;

namespace {

// The dialog's widgets are reached through their object names, so renaming one in the form makes
// the lookup return null here.
QTreeWidget* rackList(ColonyDatabaseGui& dialog)
{
    return dialog.findChild<QTreeWidget*>(QStringLiteral("m_QTreeWidget_RackList"));
}

QTreeWidget* containerList(ColonyDatabaseGui& dialog)
{
    return dialog.findChild<QTreeWidget*>(QStringLiteral("m_QTreeWidget_ContainerList"));
}

// The name has to be the button's object name in the form, not its caption.
QPushButton* button(ColonyDatabaseGui& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// Asks isHidden() and not isVisible(), because most tests never show the dialog: a child of a
// window that is not shown is never visible, while isHidden() still tells whether the panel was
// switched off.
bool showAllVisible(ColonyDatabaseGui& dialog)
{
    return !dialog.findChild<QWidget*>(QStringLiteral("m_QWidget_ShowAllEntries"))->isHidden();
}

// Reads the barcode from column 2. Sorting makes the result independent of the order in the list,
// so an expected list has to be given sorted as well.
QStringList listedBarcodes(ColonyDatabaseGui& dialog)
{
    QStringList result;
    for (int i = 0; i < rackList(dialog)->topLevelItemCount(); ++i)
        result.append(rackList(dialog)->topLevelItem(i)->text(2));
    result.sort();
    return result;
}

// Records what it is asked to analyse.
class RecordingAnalyser : public RackReevaluation::Analyser {
public:
    // Reports success without analysing. A call overwrites the name and the width of the one
    // before, while the counter goes on.
    Errors::Type_Error analyse(const ColonySettingsData& settings, const Halcon::Hobject& picture) override
    {
        ++calls;
        name = settings.name;
        Halcon::HTuple width;
        Halcon::HTuple height;
        Halcon::get_image_size(picture, &width, &height);
        // A picture whose size cannot be read leaves the tuple empty and is noted with width 0.
        pictureWidth = width.Length() > 0 ? width.I() : 0;
        return 0;
    }
    int calls = 0;
    QString name;
    int pictureWidth = 0;
};

// An archive with one entry of its own; its bytes, none when it could not be written.
QByteArray writeArchiveOfItsOwn(const QString& archive)
{
    // The second argument of Open() is false for writing and true for reading. The chain stops at
    // the first step that fails, and Close() has to succeed before the file is read back below, so
    // that the bytes are those of a finished archive.
    Zip_Helper zip;
    if (zip.Open(archive, false) != 0 || zip.AddData(QStringLiteral("keep.txt"), "keep") != 0 || zip.Close() != 0)
        return QByteArray();
    QFile file(archive);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The operator in front of real boxes: answers each with OK as it appears, and notes what he
// saw then.
class OperatorAtBoxes : public QObject {
public:
    // What was true while the box was on the screen; it has to be noted before the click that
    // closes it.
    struct Shown {
        QString text;
        QString informativeText;
        // The depth of nested event loops. A box run with exec() would raise it by one compared
        // with the level at the click.
        int loopLevel = 0;
        // A progress dialog was on the screen too.
        bool besideProgress = false;
        // How far the box's middle lay from that of the window it belongs to.
        QPoint offCentre;
        // It was the modal window on top.
        bool onTop = false;
    };

    explicit OperatorAtBoxes(const QWidget& window)
        : m_window(window)
    {
        // With no answer function set, boxes really appear. This outlasts the object, so a test
        // that uses it has to call scriptBoxes() again.
        MessageBox_Helper::setAnswerFunction({});
        connect(&m_timer, &QTimer::timeout, this, &OperatorAtBoxes::look);
        // Looks every 10 ms. The timer also fires inside a nested event loop, so a box that runs
        // its own loop is answered too and cannot block the test.
        m_timer.start(10);
    }

    QList<Shown> shown;

private:
    void look()
    {
        // Determined in a pass of its own, because the top-level windows come in no fixed order
        // and a box could be reached before the progress dialog.
        bool progress = false;
        for (const QWidget* widget : QApplication::topLevelWidgets())
            progress = progress || (qobject_cast<const QProgressDialog*>(widget) && widget->isVisible());
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // A box that was answered is hidden by the click, so it is not noted a second time if
            // it still exists at the next look.
            if (!box || !box->isVisible())
                continue;
            // The values are given by position, so they must stay in the order of the fields of
            // Shown.
            shown.append({box->text(), box->informativeText(), QThread::currentThread()->loopLevel(), progress,
                          box->frameGeometry().center() - m_window.frameGeometry().center(),
                          QApplication::activeModalWidget() == box});
            box->button(QMessageBox::Ok)->click();
        }
    }

    // A reference, so the window has to outlive this object; both tests declare the dialog first.
    const QWidget& m_window;
    QTimer m_timer;
};

// The files this process writes end at bytes from now on, as on a full disk: a write beyond
// fails instead of ending the process. Root is held to it too.
class FullDisk {
public:
    // The signal is ignored before the limit is lowered. By default SIGXFSZ ends the process;
    // ignored, it lets the write fail with an error the program can handle.
    explicit FullDisk(rlim_t bytes)
        : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // Just the soft limit is lowered. The hard limit stays, which allows the destructor to
        // raise the soft one again without special rights. The limit counts for each file by
        // itself, not for their sum.
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        // Tells whether the limit is really in force; a test has to ask isFull(), or it would be
        // writing to a disk with room.
        m_full = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        // The handler comes back after the limit. The other way round, a write in between could
        // still end the process.
        std::signal(SIGXFSZ, m_signal);
    }
    // A copy would restore the limit when it goes, while the first object still counts on it.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool isFull() const { return m_full; }

private:
    void (*m_signal)(int);
    rlimit m_before{};
    bool m_full = false;
};

// A picture whose file is larger than a few writes: noise does not compress.
QString writeNoisePicture(const QTemporaryDir& dir, const QString& fileName)
{
    // 256 x 256 pixels with three random bytes each make 196608 bytes, about 192 KiB. As PNG
    // cannot shrink noise, the file stays well above the 64 KiB limit of the full disk test.
    QImage image(256, 256, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run, and the top byte is always set, so the
    // picture is opaque.
    QRandomGenerator noise(61);
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column)
            line[column] = 0xff000000u | (noise.generate() & 0xffffffu);
    }
    const QString path = dir.filePath(fileName);
    // An empty path means that the picture could not be written.
    return image.save(path, "PNG") ? path : QString();
}

} // namespace

class tst_ColonyDatabaseGui : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void emptyDatabase();
    void unfilteredLimit_data();
    void unfilteredLimit();
    void filter_takesTextLiterally_data();
    void filter_takesTextLiterally();
    void errorRack_markedRed();
    void display_listsPickableColonies();
    void display_readsPictureOffGuiThread();
    void reevaluate_data();
    void reevaluate();
    void reevaluate_twoSelected();
    void reevaluation_restoresCorrectionAndAnalyses();
    void dataExport_existingArchive_data();
    void dataExport_existingArchive();
    void dataExport_proposesArchiveName();
    void dataExport_cancelled_data();
    void dataExport_cancelled();
    void dataExport_rackGoneIsToldWithoutANestedLoop();
    void dataExport_fullDiskIsToldOnceAtTheEnd();

private:
    // Boxes answered by m_answer and recorded in m_boxes.
    void scriptBoxes();
    Database::ID insert(DatabaseTableZelvorinRack::Dataset row);

    // Declared before the database that lives in it, so that the folder also goes last if the
    // members are destroyed without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseTestSupport::OpenDatabase> m_db;
    QList<MessageBox_Helper::Request> m_boxes;
    // The answer to the next box, read when the box is asked for. NoButton stands for a question
    // that was closed without an answer.
    QMessageBox::StandardButton m_answer = QMessageBox::NoButton;
    // The path that the next file dialog returns; empty means that it was cancelled. init() leaves
    // it as it is, so an export test sets it itself.
    QString m_fileAnswer;
    QList<MessageBox_Helper::FileRequest> m_fileRequests;
};

void tst_ColonyDatabaseGui::initTestCase()
{
    // Moves the standard locations to test folders, so that settings and files of the user running
    // the tests are not touched.
    QStandardPaths::setTestModeEnabled(true);
    scriptBoxes();
    // Set once for all tests, and stays in force also where OperatorAtBoxes takes the scripted
    // message boxes away.
    MessageBox_Helper::setFileAnswerFunction([this](const MessageBox_Helper::FileRequest& request) {
        m_fileRequests.append(request);
        return m_fileAnswer;
    });
    // The picture reads stay hooked until cleanupTestCase(); a test holds one by naming its file
    // in a HeldPictureRead.
    HeldPictureRead::install();
}

// Called at the start and again after a test with real boxes. The lambda looks at m_answer when a
// box comes up, so a test can change the answer between two clicks.
void tst_ColonyDatabaseGui::scriptBoxes()
{
    MessageBox_Helper::setAnswerFunction([this](const MessageBox_Helper::Request& request) {
        m_boxes.append(request);
        return m_answer;
    });
}

void tst_ColonyDatabaseGui::cleanupTestCase()
{
    HeldPictureRead::uninstall();
}

// Clears what the row before recorded, then makes the folder, and last the database that is put
// into it.
void tst_ColonyDatabaseGui::init()
{
    m_boxes.clear();
    m_fileRequests.clear();
    m_answer = QMessageBox::NoButton;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Relative paths now lead into the temporary folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_db = DatabaseTestSupport::createDatabase(*m_dir);
    QCOMPARE(int(m_db->createResult), 0);
}

void tst_ColonyDatabaseGui::cleanup()
{
    // The current correction is shared by the whole program. Without the reset, the one restored
    // by the re-evaluation test would still be set in the tests after it, or in a repeat of
    // itself.
    CorrectionInfo::resetCurrent();
    m_db.reset();
    m_dir.reset();
}

// Takes the row by value because Insert() fills in its RackID, which is then returned. A failed
// insert gives -1, so callers check for a result above 0.
Database::ID tst_ColonyDatabaseGui::insert(DatabaseTableZelvorinRack::Dataset row)
{
    if (m_db->holder->tableRack()->Insert(row) != 0)
        return -1;
    return row.RackID;
}

// An empty database is an ordinary state and not an error: no rack is selected, which reads as -1,
// and no box comes up.
void tst_ColonyDatabaseGui::emptyDatabase()
{
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    QCOMPARE(dialog.objectName(), QStringLiteral("ColonyDatabaseGui"));
    QCOMPARE(rackList(dialog)->topLevelItemCount(), 0);
    QCOMPARE(dialog.selectedRackId(), -1);
    QCOMPARE(containerList(dialog)->topLevelItemCount(), 0);
    QVERIFY(!showAllVisible(dialog));
    QCOMPARE(dialog.findChild<Hobject_View_Gui*>()->getPictureCount(), 0);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(dialog.reevaluateMode(), 0);
}

// The limit is 500 racks. With exactly 500 nothing is left out and the panel has to stay away; the
// 501st brings it up.
void tst_ColonyDatabaseGui::unfilteredLimit_data()
{
    QTest::addColumn<int>("racks");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("panel");
    QTest::newRow("exactly the limit") << 500 << 500 << false;
    QTest::newRow("one more") << 501 << 500 << true;
}

void tst_ColonyDatabaseGui::unfilteredLimit()
{
    QFETCH(int, racks);
    QFETCH(int, listed);
    QFETCH(bool, panel);
    // One transaction around the loop spares a commit for each of up to 501 racks.
    QCOMPARE(int(m_db->holder->beginTransaction()), 0);
    for (int i = 0; i < racks; ++i) {
        // Each rack is one second younger than the one before, which makes R0 the oldest and gives
        // the list a definite order.
        DatabaseTableZelvorinRack::Dataset row =
            DatabaseTestSupport::rackRow(QStringLiteral("R%1").arg(i), DatabaseTestSupport::baseTime().addSecs(i));
        QVERIFY(insert(row) > 0);
    }
    QCOMPARE(int(m_db->holder->commitTransaction()), 0);

    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    QCOMPARE(rackList(dialog)->topLevelItemCount(), listed);
    QCOMPARE(showAllVisible(dialog), panel);
    // Newest first: the oldest rack is the one left out.
    QCOMPARE(listedBarcodes(dialog).contains(QStringLiteral("R0")), racks == 500);
    // Of 501 racks, R500 comes first and R0 is the one missing.
    QCOMPARE(rackList(dialog)->topLevelItem(0)->text(2), QStringLiteral("R%1").arg(racks - 1));
    button(dialog, "m_QPushButton_ShowAllEntries")->click();
    QCOMPARE(rackList(dialog)->topLevelItemCount(), racks);
    QVERIFY(!showAllVisible(dialog));
    // A search with an empty filter after "show all" must not bring the limit back. In the row
    // with 500 racks the same clicks must change nothing.
    button(dialog, "m_QPushButton_Filter_Search")->click();
    QCOMPARE(rackList(dialog)->topLevelItemCount(), racks);
}

// Characters that mean something in SQL. As a LIKE wildcard, "%" would find all six barcodes, and
// "A_B" would also find "AxB"; taken literally, each finds one. The expected lists are sorted as
// listedBarcodes() sorts them.
void tst_ColonyDatabaseGui::filter_takesTextLiterally_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("percent") << QStringLiteral("%") << QStringList{QStringLiteral("AB%1")};
    QTest::newRow("underscore") << QStringLiteral("A_B") << QStringList{QStringLiteral("A_B")};
    QTest::newRow("backslash") << QStringLiteral("\\") << QStringList{QStringLiteral("C\\D")};
    QTest::newRow("quote") << QStringLiteral("O'B") << QStringList{QStringLiteral("O'Brien")};
    QTest::newRow("injection") << QStringLiteral("' OR 1=1 --") << QStringList{};
    QTest::newRow("contains") << QStringLiteral("B") << QStringList{QStringLiteral("AB%1"), QStringLiteral("ABX1"),
                                                                   QStringLiteral("A_B"), QStringLiteral("AxB"),
                                                                   QStringLiteral("O'Brien")};
}

void tst_ColonyDatabaseGui::filter_takesTextLiterally()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    // Gives each barcode a time of its own.
    int i = 0;
    for (const QString& barcode : {QStringLiteral("AB%1"), QStringLiteral("ABX1"), QStringLiteral("A_B"),
                                   QStringLiteral("AxB"), QStringLiteral("O'Brien"), QStringLiteral("C\\D")})
        QVERIFY(insert(DatabaseTestSupport::rackRow(barcode, DatabaseTestSupport::baseTime().addSecs(++i))) > 0);

    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    // Shows that all six are listed before the filter, so a short list afterwards is the work of
    // the filter.
    QCOMPARE(rackList(dialog)->topLevelItemCount(), 6);
    dialog.findChild<QLineEdit*>(QStringLiteral("m_QLineEdit_Filter_Barcode"))->setText(filter);
    button(dialog, "m_QPushButton_Filter_Search")->click();
    QCOMPARE(listedBarcodes(dialog), expected);
    QVERIFY(!showAllVisible(dialog));
    QVERIFY(m_boxes.isEmpty());
    // The table is still there and whole after the injection attempt.
    QList<Database::ID> ids;
    bool more = false;
    // Asked of the table directly and not through the dialog, with no barcode to look for and -1
    // for no limit.
    QCOMPARE(int(m_db->holder->tableRack()->SelectIdsByBarcode(QString(), -1, ids, more)), 0);
    QCOMPARE(ids.size(), 6);
}

void tst_ColonyDatabaseGui::errorRack_markedRed()
{
    DatabaseTableZelvorinRack::Dataset row = DatabaseTestSupport::rackRow(QStringLiteral("E"), DatabaseTestSupport::baseTime());
    // An error code other than 0 is what marks the rack; the list shows it with its text in
    // brackets.
    row.ErrorCode = 72;
    QVERIFY(insert(row) > 0);
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    QTreeWidgetItem* item = rackList(dialog)->topLevelItem(0);
    QCOMPARE(item->text(5), QStringLiteral("72 (%1)").arg(Errors::getErrorText(72)));
    // The whole row is coloured, not just the column with the error.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(item->background(c).color(), QColor(Qt::red).lighter(150));
    QCOMPARE(item->text(1), QStringLiteral("2024.03.14 09:30:05"));
}

void tst_ColonyDatabaseGui::display_listsPickableColonies()
{
    const QString picture = writePicture(*m_dir, QStringLiteral("rack.png"), 90);
    const Database::ID rackId = insert(rackRow(QStringLiteral("D"), picture, 1));
    QVERIFY(rackId > 0);
    QVERIFY(addContainer(*m_db->holder, rackId, 1) > 0);
    QVERIFY(addContainer(*m_db->holder, rackId, 2) > 0);

    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    // The browser selects a rack by itself on opening, so its containers and picture appear
    // without a click.
    QCOMPARE(dialog.selectedRackId(), int(rackId));
    Hobject_View_Gui* view = dialog.findChild<Hobject_View_Gui*>();
    // The picture arrives from another thread, so the check lets the event loop run until it is
    // there, at most 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view->getPictureCount(), 1, 30000);
    QTreeWidget* containers = containerList(dialog);
    QCOMPARE(containers->topLevelItemCount(), 2);
    QTreeWidgetItem* first = containers->topLevelItem(0);
    QCOMPARE(first->text(2), QStringLiteral("A1"));
    // Good and not excluded only, in pick order.
    QCOMPARE(first->childCount(), 3);
    // Pick order 0 sorts to the front, and this colony is the one that was picked with an error.
    QCOMPARE(first->child(0)->text(3), QStringLiteral("0"));
    QCOMPARE(first->child(1)->text(4), QStringLiteral("Picked"));
    QCOMPARE(first->child(1)->background(4).color(), QColor(Qt::green).lighter(150));
    QCOMPARE(first->child(0)->text(4), QStringLiteral("Picked with error"));
    // A cross per listed colony.
    int images = 0, contours = 0, polygons = 0, regions = 0, texts = 0, lines = 0, crosses = 0;
    view->getObjectStatistics(images, contours, polygons, regions, texts, lines, crosses);
    // Both counts are added because a cross may be held as a contour or as a cross. Two containers
    // with three listed colonies each make 6.
    QCOMPARE(contours + crosses, 6);
    // Numbers only for pick orders above 0.
    QCOMPARE(texts, 4);
}

// The browser lists a rack's containers while its picture is still being read on another
// thread; a rack chosen meanwhile shows its own picture, not the one whose read it cut short.
void tst_ColonyDatabaseGui::display_readsPictureOffGuiThread()
{
    const QString first = writePicture(*m_dir, QStringLiteral("first.png"), 90);
    // The size differs from that of the first picture, so it tells at the end which of the two is
    // shown.
    QImage wide(128, 32, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    const QString second = m_dir->filePath(QStringLiteral("second.png"));
    QVERIFY(wide.save(second, "PNG"));
    // The rack with the higher last argument is the newer one. It comes first in the list, so it
    // is the one selected on opening.
    const Database::ID older = insert(rackRow(QStringLiteral("B"), second, 1));
    const Database::ID newer = insert(rackRow(QStringLiteral("A"), first, 2));
    QVERIFY(older > 0 && newer > 0);
    QVERIFY(addContainer(*m_db->holder, newer, 1) > 0);

    // Has to be set up before the dialog, whose constructor already starts reading the picture of
    // the newest rack.
    HeldPictureRead held(first);
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    QVERIFY(held.waitBegun());
    // Had the read run on the GUI thread, the constructor of the dialog would have been held as
    // well.
    QVERIFY(held.thread() != QThread::currentThread());
    Hobject_View_Gui* view = dialog.findChild<Hobject_View_Gui*>();
    QCOMPARE(dialog.selectedRackId(), int(newer));
    QCOMPARE(containerList(dialog)->topLevelItemCount(), 1);
    // The containers are listed already while the view is still empty, so the list does not wait
    // for the picture.
    QCOMPARE(view->getPictureCount(), 0);

    // The other rack is chosen while the first read is still held. The release comes after that,
    // so the first picture is finished late and has to be dropped.
    rackList(dialog)->setCurrentItem(rackList(dialog)->topLevelItem(1));
    QCOMPARE(dialog.selectedRackId(), int(older));
    held.release();
    QTRY_COMPARE_WITH_TIMEOUT(view->getPictureCount(), 1, 30000);
    int width = 0;
    int height = 0;
    view->getPictureSize(width, height);
    // Both the number of pictures and the size are checked: one picture alone could still be the
    // wrong one.
    QCOMPARE(QSize(width, height), wide.size());
}

void tst_ColonyDatabaseGui::reevaluate_data()
{
    QTest::addColumn<bool>("databaseSettings");
    QTest::newRow("database settings") << true;
    QTest::newRow("current settings") << false;
}

void tst_ColonyDatabaseGui::reevaluate()
{
    QFETCH(bool, databaseSettings);
    // The picture does not exist. The browser just hands on its path and must not need the file
    // for that.
    const DatabaseTableZelvorinRack::Dataset row = rackRow(QStringLiteral("R"), QStringLiteral("/p/rack.png"), 1);
    QVERIFY(insert(row) > 0);
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    button(dialog, databaseSettings ? "m_QPushButton_Reevaluate_DatabaseSettings"
                                    : "m_QPushButton_Reevaluate_CurrentSettings")->click();
    // The click closes the dialog as accepted; what the caller needs is then read from the closed
    // dialog.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Mode 1 means the settings stored with the rack, mode 2 the current ones, and 0, as in the
    // other tests, that nothing was asked for.
    QCOMPARE(dialog.reevaluateMode(), databaseSettings ? 1 : 2);
    QCOMPARE(dialog.rackPictureFilePath(), row.PictureFilePath);
    QCOMPARE(dialog.rackReferencePointsCorrection(), row.ReferencePointsCorrection);
    // With the current settings both texts are empty, while the picture path and the correction
    // come from the rack in either mode.
    QCOMPARE(dialog.rackCameraSettingsXml(), databaseSettings ? row.XMLCameraSettings : QString());
    QCOMPARE(dialog.rackColonySettingsXml(), databaseSettings ? row.XMLColonySettings : QString());
}

void tst_ColonyDatabaseGui::reevaluate_twoSelected()
{
    QVERIFY(insert(rackRow(QStringLiteral("R1"), QString(), 1)) > 0);
    QVERIFY(insert(rackRow(QStringLiteral("R2"), QString(), 2)) > 0);
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    // Shown so that isVisible() below can tell whether the refused click left the dialog open.
    dialog.show();
    // Re-evaluation works on a single rack, so with two selected the click ends in a box and the
    // mode stays 0.
    rackList(dialog)->selectAll();
    button(dialog, "m_QPushButton_Reevaluate_DatabaseSettings")->click();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().title, QStringLiteral("Database error"));
    QCOMPARE(m_boxes.first().text, QStringLiteral("Please select only one entry!"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.reevaluateMode(), 0);
}

void tst_ColonyDatabaseGui::reevaluation_restoresCorrectionAndAnalyses()
{
    const QString picture = writePicture(*m_dir, QStringLiteral("rack.png"), 90);
    const DatabaseTableZelvorinRack::Dataset row = rackRow(QStringLiteral("R"), picture, 3);
    QVERIFY(insert(row) > 0);
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    button(dialog, "m_QPushButton_Reevaluate_DatabaseSettings")->click();
    const RackReevaluation::Request request = RackReevaluation::fromBrowser(dialog);

    // A request that cannot be carried out leaves the current correction alone.
    RecordingAnalyser analyser;
    // Each broken request is a fresh copy of the good one with one field spoilt, so the error can
    // come from that field alone.
    RackReevaluation::Request broken = request;
    broken.pictureFilePath = m_dir->filePath(QStringLiteral("gone.png"));
    QVERIFY(RackReevaluation::run(broken, ColonySettingsData(), analyser) != 0);
    broken = request;
    // Well-formed XML, but no colony settings: the failure must be found by its content.
    broken.colonySettingsXml = QStringLiteral("<x/>");
    QCOMPARE(int(RackReevaluation::run(broken, ColonySettingsData(), analyser)), int(RackReevaluation::ErrorSettings));
    // The correction was reset after the test before, so it is still empty unless one of the
    // failed requests has set it. The analyser must not have been called either.
    QVERIFY(CorrectionInfo::current().isEmpty());
    QCOMPARE(analyser.calls, 0);

    ColonySettingsData used;
    QCOMPARE(int(RackReevaluation::run(request, ColonySettingsData(), analyser, &used)), 0);
    CorrectionInfo expected;
    // The expected value is parsed from the same text that the rack holds.
    QVERIFY(expected.fromText(row.ReferencePointsCorrection));
    QCOMPARE(CorrectionInfo::current(), expected);
    // The plain number guards against both sides being the same default, which the comparison
    // above would not notice.
    QCOMPARE(CorrectionInfo::current().Factor, 1.25);
    QCOMPARE(analyser.calls, 1);
    QCOMPARE(analyser.pictureWidth, 64);
    // The name of settings taken from a rack gets a suffix that tells them from the current ones.
    QCOMPARE(analyser.name, QStringLiteral("Kolonie 日本 3 (from database)"));

    // Current settings: the settings in force are used.
    RackReevaluation::Request current = request;
    // Built the way the browser hands on mode 2: without settings of the rack, so the ones passed
    // to run() are used under their own name.
    current.mode = 2;
    current.colonySettingsXml.clear();
    ColonySettingsData inForce;
    inForce.name = QStringLiteral("in force");
    QCOMPARE(int(RackReevaluation::run(current, inForce, analyser)), 0);
    QCOMPARE(analyser.name, QStringLiteral("in force"));
}

// The export of the rack makes 4 entries. Overwriting leaves those 4, appending adds them to the
// one already there, which makes 5. Where the archive stays unchanged, the number of entries is
// not looked at.
void tst_ColonyDatabaseGui::dataExport_existingArchive_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("unchanged");
    QTest::addColumn<int>("entries");
    QTest::newRow("question closed cancels") << int(QMessageBox::NoButton) << true << 0;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << true << 0;
    QTest::newRow("overwrite") << int(QMessageBox::No) << false << 4;
    QTest::newRow("append") << int(QMessageBox::Yes) << false << 5;
}

void tst_ColonyDatabaseGui::dataExport_existingArchive()
{
    QFETCH(int, answer);
    QFETCH(bool, unchanged);
    QFETCH(int, entries);
    const QString picture = writePicture(*m_dir, QStringLiteral("rack.png"), 90);
    QVERIFY(insert(rackRow(QStringLiteral("R"), picture, 1)) > 0);
    // An archive that is there already, with one entry of its own.
    const QString archive = m_dir->filePath(QStringLiteral("old.zip"));
    // The bytes are kept, not just the number of entries, so that even a rewritten archive with
    // the same contents would be noticed.
    const QByteArray before = writeArchiveOfItsOwn(archive);
    QVERIFY(!before.isEmpty());
    QFile file(archive);

    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    // Nothing selected: refused.
    rackList(dialog)->clearSelection();
    button(dialog, "m_QPushButton_DataExport")->click();
    // The click without a selection ends here, before a file name is asked for.
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("Please select one or more entries!"));

    m_boxes.clear();
    rackList(dialog)->topLevelItem(0)->setSelected(true);
    m_fileAnswer = archive;
    // The same answer goes to the question about the existing archive and to the box at the end,
    // so the order of the recorded boxes tells them apart.
    m_answer = QMessageBox::StandardButton(answer);
    button(dialog, "m_QPushButton_DataExport")->click();
    // The export goes on after the click has returned and needs the event loop, which this wait
    // keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isExporting(), 30000);
    m_answer = QMessageBox::NoButton;
    QVERIFY(!m_boxes.isEmpty());
    QVERIFY(m_boxes.first().text.startsWith(QStringLiteral("The archive \"%1\" already exists.").arg(archive)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    QCOMPARE(after == before, unchanged);
    if (unchanged) {
        // Nothing but the question was shown: a cancelled export has no closing message.
        QCOMPARE(m_boxes.size(), 1);
        return;
    }
    QCOMPARE(m_boxes.last().text, QStringLiteral("Export to archive \"%1\" done!").arg(archive));
    Zip_Helper reader;
    // Opened for reading, which also proves that the archive is whole after the append.
    QCOMPARE(int(reader.Open(archive, true)), 0);
    QCOMPARE(reader.EntryNames().size(), entries);
    QCOMPARE(int(reader.Close()), 0);
}

// The file dialog proposes the archive after the chosen racks, in the folder of the last export.
void tst_ColonyDatabaseGui::dataExport_proposesArchiveName()
{
    const QString picture = writePicture(*m_dir, QStringLiteral("rack.png"), 90);
    QList<Database::ID> ids;
    for (int i = 0; i < 3; ++i)
        ids.append(insert(rackRow(QStringLiteral("R%1").arg(i), picture, 1)));
    QVERIFY(ids.constLast() > 0);
    const QString prefix = AppSettings::applicationName() + QStringLiteral("_Rack_");
    // Pads the number with zeros to eight digits: 12 becomes 00000012.
    const auto eightDigits = [](Database::ID id) { return QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0')); };

    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    rackList(dialog)->clearSelection();
    rackList(dialog)->topLevelItem(1)->setSelected(true);
    // The id is taken from the list item and not from ids, because the three racks share the same
    // time and their order in the list is not a given.
    const Database::ID one = rackList(dialog)->topLevelItem(1)->data(0, Qt::UserRole).toInt();
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("exports"))));
    m_fileAnswer = m_dir->filePath(QStringLiteral("exports/first.zip"));
    button(dialog, "m_QPushButton_DataExport")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isExporting(), 30000);
    QCOMPARE(m_fileRequests.size(), 1);
    // Before the first export there is no folder to go back to, so the proposal is a bare file
    // name with the number of the one rack.
    QCOMPARE(m_fileRequests.constLast().directory, prefix + eightDigits(one) + QStringLiteral(".zip"));

    rackList(dialog)->selectAll();
    // The second file dialog is cancelled. Its proposal is recorded all the same, and no export
    // may start.
    m_fileAnswer.clear();
    button(dialog, "m_QPushButton_DataExport")->click();
    QCOMPARE(m_fileRequests.size(), 2);
    // Several racks are named by the lowest and the highest number: ids 1 to 3 end in
    // "00000001-00000003.zip". The folder is the one of the export before.
    QCOMPARE(m_fileRequests.constLast().directory,
             QDir(m_dir->filePath(QStringLiteral("exports")))
                 .filePath(prefix + eightDigits(ids.constFirst()) + QLatin1Char('-') + eightDigits(ids.constLast())
                           + QStringLiteral(".zip")));
    QVERIFY(!dialog.isExporting());
}

namespace {

// Holds the archive's writer before its first rack until the test lets it go (or a few seconds
// passed).
struct HeldArchive : HeldLatch<HeldArchive> {
    // Calls with another value than 0 pass without waiting. The struct is its own template
    // argument, so it has semaphores apart from those of HeldClose.
    static void hook(qsizetype result)
    {
        if (result == 0)
            hold(10000);
    }
};

// Holds the archive's writer once its bytes are synced, before it takes its name.
struct HeldClose : HeldLatch<HeldClose> {
    // At this point the archive is complete but not yet under its own name, which makes it the
    // last moment at which a cancel can still be obeyed.
    static void hook(qsizetype result)
    {
        if (result == ArchiveExport::Placing)
            hold(10000);
    }
};

} // namespace

void tst_ColonyDatabaseGui::dataExport_cancelled_data()
{
    // A new archive raises no question, so its rows carry NoButton.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer"); // to "append or overwrite"
    QTest::addColumn<bool>("whileClosing"); // else before the first rack is written
    QTest::newRow("new archive") << false << int(QMessageBox::NoButton) << false;
    QTest::newRow("existing archive overwritten") << true << int(QMessageBox::No) << false;
    QTest::newRow("existing archive appended to") << true << int(QMessageBox::Yes) << false;
    // Up to its rename: the archive's bytes are synced, it is about to take its name.
    QTest::newRow("new archive, while it closes") << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("existing archive overwritten, while it closes") << true << int(QMessageBox::No) << true;
}

// The progress dialog's Cancel gives the archive up: a new one is not there, an existing one
// keeps its bytes, and no private file is left beside it; neither "done" nor a failure is
// told. Until then the browser stays open.
void tst_ColonyDatabaseGui::dataExport_cancelled()
{
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(bool, whileClosing);
    const QString picture = writePicture(*m_dir, QStringLiteral("rack.png"), 90);
    for (int i = 0; i < 3; ++i)
        QVERIFY(insert(rackRow(QStringLiteral("R%1").arg(i), picture, 1)) > 0);
    const QString archive = m_dir->filePath(QStringLiteral("exports/racks.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(archive).path()));
    const QByteArray before = existing ? writeArchiveOfItsOwn(archive) : QByteArray();
    // Checks two things at once: there are bytes to compare with for an existing archive, meaning
    // that it could be written, and none for a new one.
    QCOMPARE(before.isEmpty(), !existing);

    // The semaphores are static. A permit left from an earlier row would end the hold at once or
    // make the wait below succeed too early.
    HeldArchive::reset();
    HeldClose::reset();
    ArchiveExport::setWriteHook(whileClosing ? &HeldClose::hook : &HeldArchive::hook);
    // Also runs when a check fails half-way, so that the writer is not left waiting and the hook
    // does not reach into the next test.
    const auto unhook = qScopeGuard([] {
        ArchiveExport::setWriteHook(nullptr);
        HeldArchive::released().release();
        HeldClose::released().release();
    });
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    rackList(dialog)->selectAll();
    m_fileAnswer = archive;
    m_answer = QMessageBox::StandardButton(answer);
    button(dialog, "m_QPushButton_DataExport")->click();
    // The question is asked during the click, so the answer can be taken back straight after it.
    m_answer = QMessageBox::NoButton;
    // The archive is opened and the racks are read between turns of the event loop.
    QSemaphore& held = whileClosing ? HeldClose::begun() : HeldArchive::begun();
    QTRY_VERIFY_WITH_TIMEOUT(held.available() > 0, 30000);

    QVERIFY(dialog.isExporting());
    // Sent directly and not through close(), so that the event itself shows whether the dialog
    // refused it.
    QCloseEvent close;
    QCoreApplication::sendEvent(&dialog, &close);
    QVERIFY(!close.isAccepted());
    auto* progress = dialog.findChild<QProgressDialog*>();
    QVERIFY(progress);
    QPushButton* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    // The click comes before the release, so the writer finds the cancel waiting when it goes on.
    // In the other order it might have finished first.
    cancel->click();
    // Both latches are released without asking which one holds; the extra permit is cleared by
    // reset() in the next row.
    HeldArchive::released().release();
    HeldClose::released().release();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isExporting(), 30000);

    if (existing) {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    // Hidden files are listed as well, since a left-over private file could be one.
    QCOMPARE(QDir(QFileInfo(archive).path()).entryList(QDir::Files | QDir::Hidden),
             existing ? QStringList{"racks.zip"} : QStringList());
    // Nothing to tell but the question before: the operator stopped it himself.
    QCOMPARE(m_boxes.size(), existing ? 1 : 0);
    // The racks after the cancel were not begun.
    if (!whileClosing)
        QCOMPARE(HeldArchive::begun().available(), 1);
    // The progress dialog has to be destroyed, not just hidden, or findChild() would still find
    // it.
    QVERIFY(!dialog.findChild<QProgressDialog*>());
}

// A rack a client's save pruned after the list was filled: the end is told in one box that
// names it, without an event loop of its own, and no archive short of it is made.
void tst_ColonyDatabaseGui::dataExport_rackGoneIsToldWithoutANestedLoop()
{
    const QString picture = writePicture(*m_dir, QStringLiteral("rack.png"), 90);
    QList<Database::ID> ids;
    for (int i = 0; i < 3; ++i)
        ids.append(insert(rackRow(QStringLiteral("R%1").arg(i), picture, 1)));
    QVERIFY(ids.constLast() > 0);
    const QString archive = m_dir->filePath(QStringLiteral("racks.zip"));
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    rackList(dialog)->selectAll();
    // Deleted behind the dialog's back: its list still shows three racks, and the middle one is
    // missing when the export reads it.
    QCOMPARE(int(m_db->holder->tableRack()->Delete(ids.at(1))), 0);

    // Declared before the operator, so it runs after he is gone and puts the scripted boxes back,
    // also when a check fails.
    const auto rescript = qScopeGuard([this] { scriptBoxes(); });
    OperatorAtBoxes operatorAtBoxes(dialog);
    // The level before the click, to compare with the level at which the box was seen.
    const int level = QThread::currentThread()->loopLevel();
    m_fileAnswer = archive;
    button(dialog, "m_QPushButton_DataExport")->click();
    // Waits for the box too, because the export may be over before the operator's next look.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isExporting() && !operatorAtBoxes.shown.isEmpty(), 30000);
    // The box has to be deleted after the click and not stay behind as a child of the dialog.
    QTRY_VERIFY(!dialog.findChild<QMessageBox*>());

    QCOMPARE(operatorAtBoxes.shown.size(), 1);
    const OperatorAtBoxes::Shown& end = operatorAtBoxes.shown.constFirst();
    QCOMPARE(end.text, QStringLiteral("Export to archive \"%1\" error: %2!")
                           .arg(archive, Errors::getErrorText(ArchiveExport::ErrorPrepareData)));
    QCOMPARE(end.informativeText, QStringLiteral("Cannot read from the database!"));
    // An equal level means that the box was opened without an event loop of its own.
    QCOMPARE(end.loopLevel, level);
    QVERIFY(!QFileInfo::exists(archive));
}

// An export onto a disk that fills up while the progress dialog shows: one box, once the
// progress dialog is gone, centred over the browser and on top, naming what could not be
// written; neither the archive nor its private file is left.
void tst_ColonyDatabaseGui::dataExport_fullDiskIsToldOnceAtTheEnd()
{
    const QString picture = writeNoisePicture(*m_dir, QStringLiteral("rack.png"));
    // Twice the limit set below, so the picture cannot fit even if it were packed a little
    // smaller.
    QVERIFY(QFileInfo(picture).size() > 128 * 1024);
    QVERIFY(insert(rackRow(QStringLiteral("R"), picture, 1)) > 0);
    const QString archive = m_dir->filePath(QStringLiteral("exports/racks.zip"));
    QVERIFY(QDir().mkpath(QFileInfo(archive).path()));

    HeldArchive::reset();
    ArchiveExport::setWriteHook(&HeldArchive::hook);
    const auto unhook = qScopeGuard([] {
        ArchiveExport::setWriteHook(nullptr);
        HeldArchive::released().release();
    });
    ColonyDatabaseGui dialog(m_db->holder.get(), nullptr, false);
    // The window has to be on the screen, because the place of the box and the active modal window
    // are checked later.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    rackList(dialog)->selectAll();
    const auto rescript = qScopeGuard([this] { scriptBoxes(); });
    OperatorAtBoxes operatorAtBoxes(dialog);
    m_fileAnswer = archive;
    button(dialog, "m_QPushButton_DataExport")->click();
    // The writer now stands before its first rack, so the disk can be filled before any of the
    // picture is written.
    QTRY_VERIFY_WITH_TIMEOUT(HeldArchive::begun().available() > 0, 30000);
    // The operator sees the progress before the disk is full.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.findChild<QProgressDialog*>() && dialog.findChild<QProgressDialog*>()->isVisible(),
                             30000);
    {
        // The limit counts for each file the process writes, so it is kept to this block: it is
        // set while the writer is held and lifted as soon as the export has ended.
        FullDisk full(64 * 1024);
        QVERIFY(full.isFull());
        HeldArchive::released().release();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isExporting(), 30000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!operatorAtBoxes.shown.isEmpty() && !dialog.findChild<QMessageBox*>(), 30000);

    QCOMPARE(operatorAtBoxes.shown.size(), 1);
    const OperatorAtBoxes::Shown& end = operatorAtBoxes.shown.constFirst();
    QVERIFY2(end.text.startsWith(QStringLiteral("Export to archive \"%1\" error: ").arg(archive)), qPrintable(end.text));
    QVERIFY2(end.informativeText.contains(QStringLiteral("Cannot add file \"")), qPrintable(end.informativeText));
    QVERIFY(!end.besideProgress);
    // Two pixels are allowed because halving odd widths and heights rounds the centres.
    QVERIFY2(end.offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1, %2 px off").arg(end.offCentre.x()).arg(end.offCentre.y())));
    QVERIFY(end.onTop);
    // The folder has to be empty, with hidden and system files counted in.
    QCOMPARE(QDir(QFileInfo(archive).path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// As the test class is defined in a .cpp file, its moc output is included after this line.
QTEST_MAIN(tst_ColonyDatabaseGui)
#include "tst_ColonyDatabaseGui.moc"
