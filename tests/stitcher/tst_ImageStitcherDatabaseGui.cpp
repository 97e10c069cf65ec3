// The stitcher results browser on a test database: the list with its limit, the pictures of
// an entry loaded in the background, the hand-back for stitching again, and the ZIP export
// checked entry by entry.

#include "StitcherPageFixture.h"

#include <DatabaseTableZelvorinImageStitcher.h>
#include <DatabaseTableZelvorinImageStitcherPicture.h>
#include <DatabaseTransaction.h>
#include <Hobject_View_Gui.h>
#include <ImageStitcherDatabaseGui.h>
#include <ImageStitcherSettings.h>
#include <MessageBox_Helper.h>
#include <StitcherZipExport.h>
#include <ZipArchiveEntries.h>

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

using StitcherPageFixture::ResultDatabase;
using ZipArchiveEntries::fileBytes;
using ZipArchiveEntries::readArchive;

namespace {

// What add() wrote for one result, kept so that a test can compare the dialog's answers with it.
// The id stays -1 and the position files stay empty when the result row could not be inserted.
struct Stored {
    Database::ID id = -1;
    QString settingsText;
    QString settingsName;
    QString correction;
    QString stitchedFile;
    QStringList positionFiles;
};

// Results with a stitched picture and six position pictures on disk; sizes tell them apart.
struct Browser : ResultDatabase {
    QList<Stored> stored;

    // Size and colour both come from the arguments, so a picture can be recognised after loading
    // by its size alone. Returns an empty path when the file could not be saved.
    QString writePicture(const QString& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(width % 256, height % 256, 90));
        const QString path = QDir(pictureFolder()).filePath(name);
        return image.save(path, "PNG") ? path : QString();
    }

    // Writes the pictures first, then the result row, then the six position rows, which need the
    // id of the result row. A null settingsText means the XML of a fresh record with the name set
    // here. Any other text is stored as it is, even one that is not settings XML, while
    // settingsName still holds the record's name.
    Stored add(int index, Errors::Type_Error errorCode = 0, const QString& settingsText = QString())
    {
        Stored s;
        ImageStitcherSettings settings;
        // Letters outside Latin-1 in the name have to survive the XML, the database, the file
        // names and the archive.
        settings.data().name = QStringLiteral("Kreuz 日本 %1").arg(index);
        s.settingsName = settings.data().name;
        s.settingsText = settingsText.isNull() ? settings.toXmlString() : settingsText;
        s.correction = QStringLiteral("Version=1\nFactor=0.99\nCorrectionInfo.Count=0\n");
        // The width carries the index: entry 4 gets a stitched picture of 100 + 4 = 104 by 80
        // pixels.
        s.stitchedFile = writePicture(QStringLiteral("stitched-%1.png").arg(index), 100 + index, 80);
        DatabaseTableZelvorinImageStitcher::Dataset row;
        // A higher index is a newer entry, one minute apart: index 2 gives 03:04:05 plus 120
        // seconds, which is 03:06:05.
        row.CreatedDate = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)).addSecs(60 * index);
        row.RackBarcode = QStringLiteral("BC %1").arg(index);
        row.ImageStitcherSettings = s.settingsText;
        row.ReferencePointsCorrection = s.correction;
        row.PictureFilePath = s.stitchedFile;
        row.ErrorCode = errorCode;
        row.Description = QStringLiteral("Beschreibung ü %1").arg(index);
        if (database->tableImageStitcher()->Insert(row) != 0)
            return s;
        s.id = row.ImageStitcherID;
        // Inserted in reverse order: the list follows the stored position.
        for (int position = 5; position >= 0; --position) {
            DatabaseTableZelvorinImageStitcherPicture::Dataset pictureRow;
            pictureRow.ImageStitcherID = s.id;
            pictureRow.PositionIndex = qint16(position);
            // The width tells the position and the height the entry: position 5 of entry 1 is 20 +
            // 5 = 25 by 10 + 1 = 11 pixels.
            pictureRow.PictureFilePath =
                writePicture(QStringLiteral("position-%1-%2.png").arg(index).arg(position), 20 + position, 10 + index);
            database->tableImageStitcherPicture()->Insert(pictureRow);
        }
        // Listed in ascending order, unlike the inserts above, so the index in positionFiles is
        // the position. The paths are built the same way as in writePicture() and compare equal as
        // strings.
        for (int position = 0; position < 6; ++position)
            s.positionFiles << QDir(pictureFolder()).filePath(QStringLiteral("position-%1-%2.png").arg(index).arg(position));
        stored << s;
        return s;
    }

    // The cross-model files of a settings name where the program keeps them.
    void writeModelFiles(const QString& settingsName)
    {
        // The first name is the settings file itself, which the export takes from the database
        // row; the loop therefore starts at 1. Each file's text names its number and its settings,
        // so mixed-up files show in a comparison.
        const QStringList names = StitcherZipExport::settingsFileNames(settingsName);
        QDir().mkpath(ImageStitcherSettings::settingsFolder());
        for (int i = 1; i < names.size(); ++i) {
            QFile file(ImageStitcherSettings::settingsFolder() + QLatin1Char('/') + names.at(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(QStringLiteral("model %1 of %2").arg(i).arg(settingsName).toUtf8());
        }
    }
};

QTreeWidget* tree(ImageStitcherDatabaseGui& dialog, const char* name)
{
    return dialog.findChild<QTreeWidget*>(QLatin1String(name));
}

// click() does nothing on a disabled button, and the dialog disables some of them while pictures
// load. Tests therefore wait for the loads before they click, or call the slot directly.
QPushButton* button(ImageStitcherDatabaseGui& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// Keeps the event loop running while it waits, which the dialog needs to take in finished loads.
// Returns false when loads are still counted after 30 seconds.
bool waitForLoads(ImageStitcherDatabaseGui& dialog)
{
    return QTest::qWaitFor([&] { return dialog.loadsInProgress() == 0; }, 30000);
}

// Size of the picture in the dialog's viewer, which is enough to tell which test file is shown.
QSize shownSize(ImageStitcherDatabaseGui& dialog)
{
    int width = 0;
    int height = 0;
    dialog.findChild<Hobject_View_Gui*>()->getPictureSize(width, height);
    return QSize(width, height);
}

// The message boxes the dialog showed: title and text.
struct Boxes {
    // Answers message boxes in place of a user and notes them in order. Ok stands for each box's
    // own default answer; any other button is given to every box, questions and notices alike. The
    // installed function points to this object, so the destructor has to take it out again.
    Boxes(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        MessageBox_Helper::setAnswerFunction([this, answer](const MessageBox_Helper::Request& request) {
            shown << request.title + QStringLiteral(": ") + request.text;
            return answer == QMessageBox::Ok ? MessageBox_Helper::defaultAnswer(request) : answer;
        });
    }
    ~Boxes() { MessageBox_Helper::setAnswerFunction({}); }
    QStringList shown;
};

} // namespace

// Each test fills its own database through Browser and opens its own dialog on it, without showing
// it. What the tests do share is the working folder with the settings folder in it, and the
// installed answer functions, which is why cleanup() matters.
class tst_ImageStitcherDatabaseGui : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void listsNewestFirst();
    void listsAtMostTheLimitUntilShowAll();
    void showsPicturesInTheBackground();
    void onlyTheNewestWantedPictureIsShown();
    void reevaluateHandsBackOneEntry_data();
    void reevaluateHandsBackOneEntry();
    void reevaluateRefusesTwoEntries();
    void reevaluateWaitsForLoads();
    void positionOutsideTheRowsIsSkipped();
    void exportCheckedEntryByEntry_data();
    void exportCheckedEntryByEntry();
    void exportWithUnreadableSettingsMakesNoArchive();
    void exportAppendsOrOverwrites_data();
    void exportAppendsOrOverwrites();

private:
    // Deletes the folder when the test object ends, so the program must have left it by then;
    // cleanupTestCase() sees to that.
    QTemporaryDir m_workDir;
    QString m_oldDir;
};

void tst_ImageStitcherDatabaseGui::initTestCase()
{
    // Sends Qt's standard locations to test folders, away from the user's own files. It has to
    // come before anything asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    // Settings and window layouts are relative to the program's folder.
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_workDir.path()));
}

void tst_ImageStitcherDatabaseGui::cleanupTestCase()
{
    QDir::setCurrent(m_oldDir);
}

// Qt Test calls this after every test function and every data row, failed ones too. Model files
// left from one row would let an export succeed where the next row expects them to be missing. The
// file answer function may refer to locals of the test that has just ended.
void tst_ImageStitcherDatabaseGui::cleanup()
{
    QDir(ImageStitcherSettings::settingsFolder()).removeRecursively();
    MessageBox_Helper::setFileAnswerFunction({});
}

void tst_ImageStitcherDatabaseGui::listsNewestFirst()
{
    Browser b;
    QCOMPARE(b.createResult, Errors::Type_Error(0));
    b.add(1);
    // The middle entry carries an error code, so the rows above and below it show that only failed
    // entries are coloured.
    const Stored failed = b.add(2, ImageStitcherThread::ErrorCrossNotFound);
    b.add(3);
    ImageStitcherDatabaseGui dialog(b.database);
    QTreeWidget* list = tree(dialog, "m_QTreeWidget_RackList");
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("BC 3"));
    QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("BC 1"));
    const QTreeWidgetItem* item = list->topLevelItem(1);
    // The id is kept as data of the first column, besides being shown there as text.
    QCOMPARE(item->data(0, Qt::UserRole).toInt(), int(failed.id));
    QCOMPARE(item->text(0), QString::number(failed.id));
    QCOMPARE(item->text(1), QStringLiteral("2025.01.02 03:06:05"));
    QCOMPARE(item->text(3), QStringLiteral("Beschreibung ü 2"));
    QCOMPARE(item->text(4), failed.stitchedFile);
    QCOMPARE(item->text(5), QStringLiteral("201 (%1)").arg(Errors::getErrorText(201)));
    for (int c = 0; c < list->columnCount(); ++c)
        QCOMPARE(item->background(c).color(), QColor(Qt::red).lighter(150));
    // An entry without an error keeps the default background: no brush at all, not a white one.
    QCOMPARE(list->topLevelItem(0)->background(0).style(), Qt::NoBrush);
    // Three entries are below the limit, so nothing is left out. isHidden() is asked because
    // isVisible() would be false for any child of a dialog that is not shown.
    QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("m_QWidget_ShowAllEntries"))->isHidden());
    // Creating the dialog started a load for the first entry; let it end before the dialog and the
    // database go.
    waitForLoads(dialog);
}

void tst_ImageStitcherDatabaseGui::listsAtMostTheLimitUntilShowAll()
{
    Browser b;
    {
        // One transaction for all rows spares a commit for each insert.
        DatabaseTransaction transaction(b.database);
        // The loop includes the limit itself and so makes one row more than the list may show. The
        // number is both the barcode and the seconds of the date, which makes barcode 0 the
        // oldest.
        for (int i = 0; i <= ImageStitcherDatabaseGui::UnfilteredLimit; ++i) {
            DatabaseTableZelvorinImageStitcher::Dataset row;
            row.CreatedDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(i);
            row.RackBarcode = QString::number(i);
            QCOMPARE(b.database->tableImageStitcher()->Insert(row), Errors::Type_Error(0));
        }
        QCOMPARE(transaction.commit(), Errors::Type_Error(0));
    }
    ImageStitcherDatabaseGui dialog(b.database);
    QTreeWidget* list = tree(dialog, "m_QTreeWidget_RackList");
    QWidget* showAll = dialog.findChild<QWidget*>(QStringLiteral("m_QWidget_ShowAllEntries"));
    QCOMPARE(list->topLevelItemCount(), ImageStitcherDatabaseGui::UnfilteredLimit);
    QVERIFY(!showAll->isHidden());
    // The oldest is the one left out.
    QVERIFY(list->findItems(QStringLiteral("0"), Qt::MatchExactly, 2).isEmpty());
    button(dialog, "m_QPushButton_ShowAllEntries")->click();
    QCOMPARE(list->topLevelItemCount(), ImageStitcherDatabaseGui::UnfilteredLimit + 1);
    QVERIFY(showAll->isHidden());
}

void tst_ImageStitcherDatabaseGui::showsPicturesInTheBackground()
{
    Browser b;
    const Stored s = b.add(4);
    ImageStitcherDatabaseGui dialog(b.database);
    // Connecting after the constructor is early enough: the end of a load is reported through the
    // event loop, which first runs in wait() below.
    QSignalSpy finished(&dialog, &ImageStitcherDatabaseGui::signal_LoadPictureFinished);
    // The stitched picture of the first entry is on its way: nothing closes meanwhile.
    QCOMPARE(dialog.loadsInProgress(), 1);
    QVERIFY(!button(dialog, "m_QPushButton_Cancel")->isEnabled());
    QVERIFY(!button(dialog, "m_QPushButton_Reevaluate_DatabaseSettings")->isEnabled());
    QVERIFY(finished.wait(30000));
    QCOMPARE(dialog.loadsInProgress(), 0);
    QVERIFY(button(dialog, "m_QPushButton_Cancel")->isEnabled());
    QVERIFY(button(dialog, "m_QPushButton_Reevaluate_DatabaseSettings")->isEnabled());
    // Entry 4: 100 + 4 wide, 80 high.
    QCOMPARE(shownSize(dialog), QSize(104, 80));

    QTreeWidget* pictures = tree(dialog, "m_QTreeWidget_PictureList");
    // The stitched picture is the only top item and the position pictures hang below it. Column 1
    // holds the position and column 2 the file, so each child is checked by the position it
    // claims, not by its row.
    QCOMPARE(pictures->topLevelItemCount(), 1);
    QTreeWidgetItem* top = pictures->topLevelItem(0);
    QCOMPARE(top->text(2), s.stitchedFile);
    QCOMPARE(top->childCount(), 6);
    for (int i = 0; i < 6; ++i) {
        QTreeWidgetItem* child = top->child(i);
        QCOMPARE(child->text(2), s.positionFiles.at(child->text(1).toInt()));
    }
}

void tst_ImageStitcherDatabaseGui::onlyTheNewestWantedPictureIsShown()
{
    Browser b;
    const Stored s = b.add(1);
    ImageStitcherDatabaseGui dialog(b.database);
    QVERIFY(waitForLoads(dialog));
    QTreeWidget* pictures = tree(dialog, "m_QTreeWidget_PictureList");
    QTreeWidgetItem* top = pictures->topLevelItem(0);
    // Looks a child up by the position in column 1, or gives null when there is none. The cast
    // gives both returns the same type, which the lambda needs to deduce its result.
    auto childOf = [&](int position) {
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->text(1).toInt() == position)
                return top->child(i);
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    // Two loads started back to back; whichever ends first, only the second is wanted.
    pictures->setCurrentItem(childOf(2));
    pictures->setCurrentItem(childOf(5));
    // Both loads are counted: choosing another picture does not take the earlier load out of the
    // count.
    QCOMPARE(dialog.loadsInProgress(), 2);
    QVERIFY(waitForLoads(dialog));
    // Position 5 of entry 1 is 25 by 11 pixels; position 2 would be 22 by 11.
    QCOMPARE(shownSize(dialog), QSize(25, 11));
    // The unwanted picture must not be added beside the wanted one either.
    QCOMPARE(dialog.findChild<Hobject_View_Gui*>()->getPictureCount(), 1);
    QVERIFY(button(dialog, "m_QPushButton_Cancel")->isEnabled());
}

// Mode 1 goes with the settings stored in the entry and mode 2 with the current ones. 0 is what
// the dialog reports while nothing was chosen.
void tst_ImageStitcherDatabaseGui::reevaluateHandsBackOneEntry_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("mode");
    QTest::newRow("stored settings") << QStringLiteral("m_QPushButton_Reevaluate_DatabaseSettings") << 1;
    QTest::newRow("current settings") << QStringLiteral("m_QPushButton_Reevaluate_CurrentSettings") << 2;
}

void tst_ImageStitcherDatabaseGui::reevaluateHandsBackOneEntry()
{
    QFETCH(QString, buttonName);
    QFETCH(int, mode);
    Browser b;
    b.add(1);
    const Stored s = b.add(2);
    ImageStitcherDatabaseGui dialog(b.database);
    QVERIFY(waitForLoads(dialog));
    // The newest entry comes first, so row 0 is entry 2. Entry 1 is there so that handing back the
    // wrong entry would show in the file list.
    tree(dialog, "m_QTreeWidget_RackList")->topLevelItem(0)->setSelected(true);
    button(dialog, buttonName.toLatin1().constData())->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.getReevaluateMode(), mode);
    // The files come back in order of position although their rows were inserted from 5 down to 0.
    QCOMPARE(dialog.getPictureList(), s.positionFiles);
    QCOMPARE(dialog.getReferencePointsCorrection(), s.correction);
    // With the current settings the dialog hands back no XML.
    QCOMPARE(dialog.getSettingsXml(), mode == 1 ? s.settingsText : QString());
}

void tst_ImageStitcherDatabaseGui::reevaluateRefusesTwoEntries()
{
    Browser b;
    b.add(1);
    b.add(2);
    ImageStitcherDatabaseGui dialog(b.database);
    QVERIFY(waitForLoads(dialog));
    QTreeWidget* list = tree(dialog, "m_QTreeWidget_RackList");
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    QVERIFY(!button(dialog, "m_QPushButton_Reevaluate_DatabaseSettings")->isEnabled());
    // Export accepts several entries, so the same selection leaves its button enabled.
    QVERIFY(button(dialog, "m_QPushButton_DataExport")->isEnabled());
    Boxes boxes;
    // The button is disabled and would ignore a click. Calling the slot by name shows that it
    // checks the selection itself.
    QMetaObject::invokeMethod(&dialog, "slot_QPushButton_Reevaluate_DatabaseSettings_clicked");
    QCOMPARE(boxes.shown, QStringList{QStringLiteral("Database error: Please select only one entry!")});
    QCOMPARE(dialog.getReevaluateMode(), 0);
    // Rejected is also the value of a dialog that was not closed yet; this shows that the entry
    // was not accepted.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_ImageStitcherDatabaseGui::reevaluateWaitsForLoads()
{
    Browser b;
    b.add(1);
    ImageStitcherDatabaseGui dialog(b.database);
    // No event has run yet: the first picture's load is still counted.
    QCOMPARE(dialog.loadsInProgress(), 1);
    // Counts how often the dialog closes, whether accepted or cancelled.
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Both slots are called by name because their buttons are disabled during a load. The calls
    // run directly in this thread, so no event gets in between and the load is still counted.
    QMetaObject::invokeMethod(&dialog, "slot_QPushButton_Reevaluate_CurrentSettings_clicked");
    QMetaObject::invokeMethod(&dialog, "slot_QPushButton_Cancel_clicked");
    QCOMPARE(dialog.getReevaluateMode(), 0);
    QCOMPARE(finished.size(), 0);
    QVERIFY(waitForLoads(dialog));
    // The same call closes the dialog once no load is left, so the earlier refusal was due to the
    // load alone.
    QMetaObject::invokeMethod(&dialog, "slot_QPushButton_Cancel_clicked");
    QCOMPARE(finished.size(), 1);
}

void tst_ImageStitcherDatabaseGui::positionOutsideTheRowsIsSkipped()
{
    Browser b;
    const Stored s = b.add(1);
    // Written with plain SQL because add() makes only positions 0 to 5. The entry now has seven
    // rows, and 9 lies beyond the last index, 6.
    QVERIFY(b.exec(QStringLiteral("INSERT INTO ZelvorinImageStitcherPicture (ImageStitcherID, PositionIndex, "
                                  "PictureFilePath) VALUES (%1, 9, 'far.png')")
                       .arg(s.id)));
    // Moves position 0 below the range, which leaves its place in the list without a file.
    QVERIFY(b.exec(QStringLiteral("UPDATE ZelvorinImageStitcherPicture SET PositionIndex = -2 WHERE "
                                  "PictureFilePath LIKE '%position-1-0.png'")));
    ImageStitcherDatabaseGui dialog(b.database);
    QVERIFY(waitForLoads(dialog));
    QStringList files;
    QCOMPARE(dialog.ReadImageStitcherPictures(s.id, files, false), 0);
    // One place for each row, seven in all, whatever positions the rows name. Place 0 stays empty
    // because its row now says -2, and place 6 because the seventh row says 9; the files of both
    // rows are left out.
    QCOMPARE(files.size(), 7);
    QStringList expected = s.positionFiles;
    expected[0].clear();
    expected << QString();
    QCOMPARE(files, expected);
}

// A non-zero number is the error code the export must return; the test then also expects that no
// archive exists.
void tst_ImageStitcherDatabaseGui::exportCheckedEntryByEntry_data()
{
    QTest::addColumn<bool>("secondModelPresent");
    QTest::addColumn<int>("expected");
    QTest::newRow("model files of both settings") << true << 0;
    QTest::newRow("model files of the second missing") << false << 74;
}

void tst_ImageStitcherDatabaseGui::exportCheckedEntryByEntry()
{
    QFETCH(bool, secondModelPresent);
    QFETCH(int, expected);
    Browser b;
    const Stored first = b.add(1);
    const Stored second = b.add(2);
    b.writeModelFiles(first.settingsName);
    if (secondModelPresent)
        b.writeModelFiles(second.settingsName);
    ImageStitcherDatabaseGui dialog(b.database);
    QVERIFY(waitForLoads(dialog));
    const QString archive = b.dir.filePath(QStringLiteral("export.zip"));
    QCOMPARE(dialog.exportToZipArchive({first.id, second.id}, archive, false, false), Errors::Type_Error(expected));
    // Without the second's model files no archive is made, not even one of the first.
    if (expected != 0) {
        QVERIFY(!QFileInfo::exists(archive));
        return;
    }

    // A map sorts by entry name, so the comparison does not depend on the order in which the
    // archive was written.
    QMap<QString, QByteArray> wanted;
    for (const Stored& s : {first, second}) {
        const bool withModel = s.id == first.id || secondModelPresent;
        const QString folder = StitcherZipExport::folderName(s.id);
        // The id is filled up with zeros to eight digits: id 12 ends the name as 00000012.
        QCOMPARE(folder, QStringLiteral("zelvorin_Stitcher_%1").arg(s.id, 8, 10, QLatin1Char('0')));
        // Only the position pictures are expected. The names are compared as a whole below, so a
        // stitched picture in the archive would fail the test.
        for (const QString& file : s.positionFiles)
            wanted.insert(folder + QLatin1Char('/') + QFileInfo(file).fileName(), fileBytes(file));
        const QStringList names = StitcherZipExport::settingsFileNames(s.settingsName);
        // The settings entry is compared with the text from the database row, as UTF-8; no such
        // file was written to the settings folder.
        wanted.insert(folder + QStringLiteral("/Settings/ImageStitcher/") + names.at(0), s.settingsText.toUtf8());
        if (withModel) {
            for (int i = 1; i < names.size(); ++i)
                wanted.insert(folder + QStringLiteral("/Settings/ImageStitcher/") + names.at(i),
                              fileBytes(ImageStitcherSettings::settingsFolder() + QLatin1Char('/') + names.at(i)));
        }
    }
    bool ok = false;
    const QMap<QString, QByteArray> entries = readArchive(archive, &ok);
    QVERIFY(ok);
    QCOMPARE(entries.keys(), wanted.keys());
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        // An empty expected content would match an empty entry and prove nothing, so it counts as
        // a failure.
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        QVERIFY2(entries.value(it.key()) == it.value(), qPrintable(it.key()));
    }
    // The settings read back as what was stored, name and all.
    ImageStitcherSettings readBack;
    QVERIFY(readBack.fromXmlString(QString::fromUtf8(
        entries.value(StitcherZipExport::folderName(first.id) + QStringLiteral("/Settings/ImageStitcher/")
                      + StitcherZipExport::settingsFileNames(first.settingsName).at(0)))));
    QCOMPARE(readBack.data().name, first.settingsName);
}

void tst_ImageStitcherDatabaseGui::exportWithUnreadableSettingsMakesNoArchive()
{
    Browser b;
    const Stored good = b.add(1);
    const Stored bad = b.add(2, 0, QStringLiteral("not a settings text"));
    b.writeModelFiles(good.settingsName);
    ImageStitcherDatabaseGui dialog(b.database);
    QVERIFY(waitForLoads(dialog));
    const QString archive = b.dir.filePath(QStringLiteral("export.zip"));
    // The unreadable entry goes first and a complete one follows. The good entry must not lead to
    // an archive of its own.
    QCOMPARE(dialog.exportToZipArchive({bad.id, good.id}, archive, false, false), ArchiveExport::ErrorPrepareData);
    QVERIFY(!QFileInfo::exists(archive));
}

// The answer goes to the question that comes up when the chosen archive already exists: Yes keeps
// its entries and adds the new ones, No replaces them.
void tst_ImageStitcherDatabaseGui::exportAppendsOrOverwrites_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("firstKept");
    QTest::newRow("append") << int(QMessageBox::Yes) << true;
    QTest::newRow("overwrite") << int(QMessageBox::No) << false;
}

void tst_ImageStitcherDatabaseGui::exportAppendsOrOverwrites()
{
    QFETCH(int, answer);
    QFETCH(bool, firstKept);
    Browser b;
    const Stored first = b.add(1);
    const Stored second = b.add(2);
    b.writeModelFiles(first.settingsName);
    b.writeModelFiles(second.settingsName);
    ImageStitcherDatabaseGui dialog(b.database);
    QVERIFY(waitForLoads(dialog));
    const QString archive = b.dir.filePath(QStringLiteral("export.zip"));
    // Makes the archive that the second export, started from the button, then finds in place.
    QCOMPARE(dialog.exportToZipArchive({first.id}, archive, false, false), Errors::Type_Error(0));

    // Stands in for the file dialog. It refers to the local archive path, so cleanup() has to
    // remove it after the test.
    MessageBox_Helper::setFileAnswerFunction([&](const MessageBox_Helper::FileRequest&) { return archive; });
    Boxes boxes{QMessageBox::StandardButton(answer)};
    QTreeWidget* list = tree(dialog, "m_QTreeWidget_RackList");
    // Start from an empty selection, so that the export gets the second entry alone whatever the
    // dialog had selected by itself.
    list->clearSelection();
    list->findItems(QString::number(second.id), Qt::MatchExactly, 0).value(0)->setSelected(true);
    button(dialog, "m_QPushButton_DataExport")->click();
    // The export goes on after the click; this keeps events running until it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isExporting(), 30000);
    // First the question about the existing archive, then the closing notice checked below. The
    // scripted answer goes to both.
    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown.at(1), QStringLiteral("Export: Export to archive \"%1\" done!").arg(archive));

    bool ok = false;
    const QStringList names = readArchive(archive, &ok).keys();
    QVERIFY(ok);
    // Counts the archive entries in one result's folder. The start anchor and the closing slash
    // make the whole folder name match, not a part of a longer path.
    const auto countIn = [&](Database::ID id) {
        return names.filter(QRegularExpression(QLatin1Char('^') + StitcherZipExport::folderName(id) + QLatin1Char('/')))
            .size();
    };
    // Nine entries for each result: six position pictures, the settings file and its two model
    // files. After overwriting, nothing of the first result may remain.
    QCOMPARE(countIn(first.id), firstKept ? 9 : 0);
    QCOMPARE(countIn(second.id), 9);
}

// Makes the main function with the application object that widgets need. The moc file is included
// below because the test class is declared in this source file and not in a header.
QTEST_MAIN(tst_ImageStitcherDatabaseGui)
#include "tst_ImageStitcherDatabaseGui.moc"
