/*
 * Clicks the editor's buttons and compares what follows: the boxes and file dialogs asked for, the
 * calls that reached the host, the settings data, and the widgets with the dock title. Dialog
 * answers go into fixture.script and host results into fixture.host before the click, because the
 * checks directly after it expect the whole action to be over. Boxes and dialogs are recorded as
 * requests, so a case can check both their wording and their absence.
 */
#include "StitcherSettingsGuiFixture.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using StitcherSettingsGuiFixture::Editor;

namespace {

// Differs from the defaults in one plain distance and one nested search area, so a load or a reset
// to defaults shows up in either place. 300.25 and -4.5 are exact in binary and lose no digits on
// the way through a file.
ImageStitcherSettingsData storedData()
{
    ImageStitcherSettingsData data;
    data.DistanceCameraToCrossPlane = 300.25;
    data.ReferencePoints[3].Area2 = SearchAreaSettings(61, 22, 18, 19, -4.5);
    return data;
}

// A settings file with the values of storedData().
QString writeSettingsFile(const QTemporaryDir& dir, const QString& name)
{
    // Written through the settings class itself, so the file has the form saveToFile() produces
    // and the format is not repeated here.
    ImageStitcherSettings other;
    other.data() = storedData();
    const QString file = dir.filePath(name + ImageStitcherSettings::fileExtension());
    // An empty string reports a failed save; callers check for it before they queue the name as a
    // dialog answer.
    return other.saveToFile(file) ? file : QString();
}

void click(Editor& fixture, const char* button)
{
    // Finds the button by its object name. QPushButton::click() does nothing on a disabled button,
    // so a case that expects an effect then fails in its later checks.
    fixture.widget<QPushButton>(QLatin1String(button))->click();
}

void markModified(Editor& fixture)
{
    // Goes through the spin box, so the mark comes from the editor's own handling of a change. The
    // value has to differ from the one shown, because a spin box does not signal an unchanged
    // value.
    fixture.widget<QDoubleSpinBox>(QStringLiteral("m_ImageStitcherDistancePointsPlaneToAgarPlane"))->setValue(-3.5);
    // A failure here returns from this helper only; the calling case still runs on, already
    // counted as failed.
    QVERIFY(fixture.editor->isModified());
    fixture.forgetNotices();
}

} // namespace

// Load, save, save-as and defaults of the stitcher settings editor through a recording host,
// with scripted boxes and file dialogs.
class tst_ImageStitcherSettingsGuiFiles : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds this slot by its name and runs it before each test function, and again before
    // each data row.
    void init();
    void saveWithoutNameAsksForAFile();
    void saveUnderTheCurrentName();
    void failedSaveKeepsTheMark();
    // A slot ending in _data fills the table for the slot of the same name without that ending,
    // which then runs once per row.
    void cancelledDialogChangesNothing_data();
    void cancelledDialogChangesNothing();
    void loadReplacesTheShownValues();
    void refusedLoadIsReported();
    void hostNoticeIsShown_data();
    void hostNoticeIsShown();
    void loadOffersToSaveFirst_data();
    void loadOffersToSaveFirst();
    void defaults_data();
    void defaults();
    void closingOffersToSave();

private:
    // Held by pointer so that init() can replace it: the new folder is created first, then the
    // assignment destroys the old object, which deletes its folder with the files in it.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_ImageStitcherSettingsGuiFiles::init()
{
    // A fresh folder per case: what one case saved must not answer for the next.
    m_folder = std::make_unique<QTemporaryDir>();
    // If this fails, Qt Test skips the test function, so no case works with an unusable path.
    QVERIFY(m_folder->isValid());
}

void tst_ImageStitcherSettingsGuiFiles::saveWithoutNameAsksForAFile()
{
    // The host gets no file name here, which is what makes Save ask for one.
    Editor fixture;
    markModified(fixture);
    const QString file = m_folder->filePath(QStringLiteral("Chosen.ImageStitcherSettings"));
    fixture.script.fileAnswers = {file};

    click(fixture, "m_SettingsSave");
    QCOMPARE(fixture.script.files.size(), 1);
    const MessageBox_Helper::FileRequest& request = fixture.script.files.first();
    QCOMPARE(request.kind, MessageBox_Helper::FileRequest::SaveFile);
    QCOMPARE(request.caption, QStringLiteral("Save image stitcher settings ..."));
    QCOMPARE(request.directory, ImageStitcherSettings::settingsFolder());
    QCOMPARE(request.filter, QStringLiteral("Image stitcher settings (*.ImageStitcherSettings)"));
    // The host records an action as its kind, a colon and the full path, so this checks both the
    // chosen path and that nothing else was called.
    QCOMPARE(fixture.host.calls, QStringList({QStringLiteral("save:") + file}));
    QVERIFY(QFile::exists(file));
    QVERIFY(!fixture.editor->isModified());
    // The title shows the bare name, without folder and extension:
    // ".../Chosen.ImageStitcherSettings" becomes "Chosen". The leading blank belongs to the
    // expected text.
    QCOMPARE(fixture.dock.windowTitle(), QStringLiteral(" Image Stitcher Settings \"Chosen\""));
    QVERIFY(fixture.script.boxes.isEmpty());
}

void tst_ImageStitcherSettingsGuiFiles::saveUnderTheCurrentName()
{
    Editor fixture;
    // With a name already known to the host, Save must skip the dialog and reuse that path.
    fixture.host.fileName = m_folder->filePath(QStringLiteral("Current.ImageStitcherSettings"));
    markModified(fixture);
    click(fixture, "m_SettingsSave");
    QVERIFY(fixture.script.files.isEmpty());
    QCOMPARE(fixture.host.calls, QStringList({QStringLiteral("save:") + fixture.host.fileName}));
    QVERIFY(!fixture.editor->isModified());
}

void tst_ImageStitcherSettingsGuiFiles::failedSaveKeepsTheMark()
{
    Editor fixture;
    fixture.host.fileName = m_folder->filePath(QStringLiteral("Current.ImageStitcherSettings"));
    fixture.host.saveSucceeds = false;
    markModified(fixture);
    click(fixture, "m_SettingsSave");
    QCOMPARE(fixture.script.titles(), QStringList({"Save error!"}));
    // first() needs a non-empty list; the comparison of the titles above has already left the case
    // if no box came up.
    QCOMPARE(fixture.script.boxes.first().text,
             QStringLiteral("Cannot save the image stitcher settings to \"Current\"!"));
    QVERIFY(fixture.editor->isModified());
}

void tst_ImageStitcherSettingsGuiFiles::cancelledDialogChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("save as") << "m_SettingsSaveAs";
    QTest::newRow("load") << "m_SettingsLoad";
}

void tst_ImageStitcherSettingsGuiFiles::cancelledDialogChangesNothing()
{
    QFETCH(QString, button);
    // No file answer is queued, which the scripted dialog treats as a cancel. Starting from stored
    // values instead of defaults also exposes a cancel that resets the settings.
    Editor fixture(storedData());
    const ImageStitcherSettingsData before = fixture.settings.data();
    // The bytes behind qPrintable() live until the end of this statement, long enough for the
    // lookup inside click().
    click(fixture, qPrintable(button));
    QCOMPARE(fixture.script.files.size(), 1);
    QVERIFY(fixture.host.calls.isEmpty());
    QVERIFY(fixture.script.boxes.isEmpty());
    QCOMPARE(fixture.settings.data(), before);
}

void tst_ImageStitcherSettingsGuiFiles::loadReplacesTheShownValues()
{
    const QString file = writeSettingsFile(*m_folder, QStringLiteral("Stored"));
    QVERIFY(!file.isEmpty());
    Editor fixture;
    fixture.script.fileAnswers = {file};

    click(fixture, "m_SettingsLoad");
    QCOMPARE(fixture.script.files.first().kind, MessageBox_Helper::FileRequest::OpenFile);
    QCOMPARE(fixture.script.files.first().caption, QStringLiteral("Load image stitcher settings ..."));
    QCOMPARE(fixture.host.calls, QStringList({QStringLiteral("load:") + file}));
    QVERIFY(fixture.script.boxes.isEmpty());
    // Both sides are checked: the data behind the editor here, the widgets that show it below.
    QCOMPARE(fixture.settings.data().ReferencePoints, storedData().ReferencePoints);
    QCOMPARE(fixture.widget<QDoubleSpinBox>(QStringLiteral("m_ImageStitcherDistanceCameraToCrossPlane"))->value(),
             300.25);
    // Search areas are numbered through all pictures, two per picture: ReferencePoints[3].Area2 is
    // 3 * 2 + 1 = 7.
    SearchAreaGui* area = fixture.editor->searchAreaGui(7); // picture 4, point 2
    QCOMPARE(StitcherSettingsGuiFixture::areaBox(area, "Angle")->value(), -4.5);
    // Filling the widgets from a file changes their values too, but must not count as an edit by
    // the operator.
    QVERIFY(!fixture.editor->isModified());
    QCOMPARE(fixture.dock.windowTitle(), QStringLiteral(" Image Stitcher Settings \"Stored\""));
}

void tst_ImageStitcherSettingsGuiFiles::refusedLoadIsReported()
{
    const QString file = m_folder->filePath(QStringLiteral("Damaged.ImageStitcherSettings"));
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // Neither element is closed, so the file cannot be read as complete XML.
    damaged.write("<ImageStitcherSettings><Name>");
    // Closing writes the buffered bytes to disk before the editor opens the file by name.
    damaged.close();
    Editor fixture(storedData());
    const ImageStitcherSettingsData before = fixture.settings.data();
    fixture.script.fileAnswers = {file};

    click(fixture, "m_SettingsLoad");
    QCOMPARE(fixture.script.titles(), QStringList({"Load error!"}));
    // Only the start is compared; what follows "Error: " depends on how the reader words the
    // problem.
    QVERIFY(fixture.script.boxes.first().text.startsWith(
        QStringLiteral("Cannot load the image stitcher settings from \"Damaged\"!\nError: ")));
    QCOMPARE(fixture.settings.data(), before);
}

void tst_ImageStitcherSettingsGuiFiles::hostNoticeIsShown_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // before the notice
    // Here the failure comes from the damaged file, not from the "succeeds" column, which only
    // sets the result of a save.
    QTest::newRow("refused load") << "m_SettingsLoad" << false << "Load error!"
                                  << QStringLiteral("Cannot load the image stitcher settings from \"Damaged\"!\nError: %1\n")
                                         .arg(Errors::getErrorText(202));
    QTest::newRow("failed save") << "m_SettingsSave" << false << "Save error!"
                                 << "Cannot save the image stitcher settings to \"Current\"!\n";
    // A successful save normally opens no box; with a notice it opens one that holds the notice
    // alone, hence the empty text before it.
    QTest::newRow("save") << "m_SettingsSave" << true << "Save" << "";
}

void tst_ImageStitcherSettingsGuiFiles::hostNoticeIsShown()
{
    QFETCH(QString, button);
    QFETCH(bool, succeeds);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Editor fixture;
    fixture.host.fileName = m_folder->filePath(QStringLiteral("Current.ImageStitcherSettings"));
    fixture.host.saveSucceeds = succeeds;
    fixture.host.notice = QStringLiteral("The files \"a\", \"b\" are from two saves.");
    const QString damaged = m_folder->filePath(QStringLiteral("Damaged.ImageStitcherSettings"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<ImageStitcherSettings>") > 0);
    file.close();
    // Set for every row, though only the load row opens a dialog: the save rows already have a
    // current file name.
    fixture.script.fileAnswers = {damaged};

    click(fixture, qPrintable(button));

    QCOMPARE(fixture.script.titles(), QStringList{title});
    QCOMPARE(fixture.script.boxes.first().text, text + fixture.host.notice);
}

void tst_ImageStitcherSettingsGuiFiles::loadOffersToSaveFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveSucceeds");
    QTest::addColumn<QStringList>("calls"); // with %1 the current file, %2 the loaded one
    QTest::addColumn<bool>("loaded");
    // "No" skips the save and loads at once, so the list holds the load alone.
    QTest::newRow("declined") << int(QMessageBox::No) << true << QStringList({"load:%2"}) << true;
    QTest::newRow("saved") << int(QMessageBox::Yes) << true << QStringList({"save:%1", "load:%2"}) << true;
    // The operator's changes are kept rather than lost to the load.
    QTest::newRow("save failed") << int(QMessageBox::Yes) << false << QStringList({"save:%1"}) << false;
}

void tst_ImageStitcherSettingsGuiFiles::loadOffersToSaveFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, saveSucceeds);
    QFETCH(QStringList, calls);
    QFETCH(bool, loaded);
    const QString loadFile = writeSettingsFile(*m_folder, QStringLiteral("Stored"));
    QVERIFY(!loadFile.isEmpty());
    const QString current = m_folder->filePath(QStringLiteral("Current.ImageStitcherSettings"));
    Editor fixture;
    fixture.host.fileName = current;
    fixture.host.saveSucceeds = saveSucceeds;
    markModified(fixture);
    // Taken after the edit, so the "save failed" row compares with what the operator had on
    // screen.
    const ImageStitcherSettingsData edited = fixture.settings.data();
    fixture.script.answers = {QMessageBox::StandardButton(answer)};
    fixture.script.fileAnswers = {loadFile};

    click(fixture, "m_SettingsLoad");
    QCOMPARE(fixture.script.boxes.first().title, QStringLiteral("Save"));
    QCOMPARE(fixture.script.boxes.first().text, QStringLiteral("Save modified image stitcher settings \"Current\" ?"));
    // Filled with replace() because arg() would put the first value into the lowest marker
    // present: "load:%2" would then receive the current file instead of the loaded one.
    QStringList expected;
    for (const QString& call : calls)
        expected << QString(call).replace(QStringLiteral("%1"), current).replace(QStringLiteral("%2"), loadFile);
    QCOMPARE(fixture.host.calls, expected);
    // markModified() changes the other distance, so this one tells only whether the load took
    // place.
    QCOMPARE(fixture.settings.data().DistanceCameraToCrossPlane, loaded ? 300.25 : edited.DistanceCameraToCrossPlane);
    QCOMPARE(fixture.editor->isModified(), !loaded);
    // The current file does not exist beforehand, so its presence proves a save that was both
    // wanted and successful.
    QCOMPARE(QFile::exists(current), answer == QMessageBox::Yes && saveSucceeds);
}

void tst_ImageStitcherSettingsGuiFiles::defaults_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("declined") << int(QMessageBox::No) << true << QStringList({"Image stitcher default settings"})
                              << false;
    QTest::newRow("accepted") << int(QMessageBox::Yes) << true << QStringList({"Image stitcher default settings"})
                              << true;
    // The question comes first and the error box second, so a refusal shows two titles and leaves
    // the settings alone.
    QTest::newRow("refused") << int(QMessageBox::Yes) << false
                             << QStringList({"Image stitcher default settings", "Default error!"}) << false;
}

void tst_ImageStitcherSettingsGuiFiles::defaults()
{
    QFETCH(int, answer);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, titles);
    QFETCH(bool, replaced);
    Editor fixture(storedData());
    fixture.host.fileName = QStringLiteral("Tray.ImageStitcherSettings");
    fixture.host.defaultsSucceed = succeeds;
    fixture.script.answers = {QMessageBox::StandardButton(answer)};

    click(fixture, "m_SettingsSetDefaults");
    QCOMPARE(fixture.script.titles(), titles);
    // With "No" preselected, pressing Enter by habit does not discard the settings.
    QCOMPARE(fixture.script.boxes.first().defaultButton, QMessageBox::No);
    // Compares the two truth values, so the declined and refused rows also prove that the stored
    // values are not the defaults.
    QCOMPARE(fixture.settings.data() == StitcherSettingsGuiFixture::shownDefaults(), replaced);
    // Defaults are unsaved changes.
    QCOMPARE(fixture.editor->isModified(), replaced);
    if (replaced) {
        QCOMPARE(fixture.host.calls, QStringList({"new:Tray.ImageStitcherSettings"}));
        QCOMPARE(fixture.widget<QDoubleSpinBox>(QStringLiteral("m_ImageStitcherDistanceCameraToCrossPlane"))->value(),
                 ImageStitcherSettingsData().DistanceCameraToCrossPlane);
    }
}

void tst_ImageStitcherSettingsGuiFiles::closingOffersToSave()
{
    Editor fixture;
    fixture.host.fileName = m_folder->filePath(QStringLiteral("Current.ImageStitcherSettings"));
    markModified(fixture);
    // Closing is answered with "No", so no save may reach the host although the editor is
    // modified.
    fixture.script.answers = {QMessageBox::No};
    fixture.editor->close();
    QCOMPARE(fixture.script.titles(), QStringList({"Save"}));
    QVERIFY(fixture.host.calls.isEmpty());
    QCOMPARE(fixture.dock.windowTitle(), QStringLiteral(" Image Stitcher Settings \"Current\""));
}

// Supplies main() with the application object that widgets need; the include below brings in the
// meta-object code for the class defined in this source file.
QTEST_MAIN(tst_ImageStitcherSettingsGuiFiles)
#include "tst_ImageStitcherSettingsGuiFiles.moc"
