// The camera settings editor's file operations through its buttons and the calls of the main
// window: save, save as, load with the offer to save first, defaults, taking over a record,
// and what a refused file must leave alone.

#include "CameraSettingsGuiFixture.h"

#include <QuendralLibrary.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace CameraTestSupport;
using CameraSettingsGuiFixture::Editor;
using CameraSettingsGuiFixture::drive;

namespace {

// A settings file whose values differ from the defaults; the path without the extension.
QString writeSettingsFile(const QTemporaryDir& dir, const QString& baseName, double exposure)
{
    // The record starts from its default values, so a file written here differs from them only in
    // the exposure time and the left/right mirror. The tests look for these two values after a
    // load.
    Camera_Settings file;
    file.Settings.ExposureTime = exposure;
    file.Picture.MirrorLeftRight = true;
    const QString path = dir.filePath(baseName);
    // The path goes back as given, although SaveToFile adds the extension on disk; a test that
    // needs the real file name appends kExtension itself. An empty string means that the save
    // failed.
    return file.SaveToFile(path) ? path : QString();
}

// An empty result stands for a file that cannot be opened as well as for an empty one, so a caller
// that compares contents must know that the file exists.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An operator's edit, afterwards the notices of the edit are forgotten.
void editMirror(Editor& fixture)
{
    // The box is turned to the opposite of what it shows. Setting a fixed value could match the
    // present one, and then no change would be reported.
    auto* mirror = fixture.widget<QCheckBox>("m_QCheckBox_Picture_MirrorUpDown");
    drive(mirror, !mirror->isChecked());
    // On a failure this macro leaves the helper only. The failure is recorded, but the calling
    // test runs on.
    QVERIFY(fixture.editor->isModified());
    // The notices go after the edit, so whatever a test sees later in changePending(),
    // changeNotices or custom comes from the operation under test and not from this preparation.
    fixture.forgetNotices();
}

// The editor's settings belong to the file "Current" of the folder now.
QString saveCurrent(Editor& fixture, const QTemporaryDir& dir)
{
    // The name has no extension. The editor keeps it in this form, so tests can compare
    // settingsFileName() directly with the returned string.
    const QString current = dir.filePath(QStringLiteral("Current"));
    // An empty return tells the caller that the save was refused; the editor then has no file
    // named "Current".
    if (!fixture.editor->saveSettingsFile(current))
        return QString();
    fixture.forgetNotices();
    return current;
}

// The click goes through the button's mouse handling, so its connection to the editor is tested
// too. The handler runs inside this call, including its dialogs, so the script's answers must be
// set before and the results can be read right after.
void click(Editor& fixture, const char* button)
{
    QTest::mouseClick(fixture.widget<QPushButton>(button), Qt::LeftButton);
}

// The extension that the file on disk carries: a settings name "Plate" becomes
// "Plate.camerasettings.xml".
const QString kExtension = QStringLiteral(".camerasettings.xml");

} // namespace

// Qt Test runs the private slots as test functions. A slot with the suffix _data fills the table
// for the test of the same name, which then runs once per row. Editors are local to a test, so
// none carries its state into the next one.
class tst_Camera_Settings_GuiFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void saveWithoutNameIsSaveAs();
    void saveAsCancelledWritesNothing();
    void saveWritesTheCurrentFile();
    void saveFailureChangesNothing();
    void loadAsksToSaveFirst_data();
    void loadAsksToSaveFirst();
    void loadReplacesTheRecord();
    void refusedLoadChangesNothing_data();
    void refusedLoadChangesNothing();
    void loadTellsTheCameraOnlyWhenAsked_data();
    void loadTellsTheCameraOnlyWhenAsked();
    void defaultsWithoutNotice();
    void defaultButton_data();
    void defaultButton();
    void automationServerIsNeverAsked();
    void setSettingsTakesOverTheRecord();
};

void tst_Camera_Settings_GuiFiles::initTestCase()
{
    prepareCameraTests();
}

void tst_Camera_Settings_GuiFiles::init()
{
    // This runs before each row of a table too, not just before each test function, so a simulated
    // camera changed by one row does not affect the next.
    resetSimulation();
}

void tst_Camera_Settings_GuiFiles::cleanupTestCase()
{
    Sim::reset();
}

// A new editor has no file name yet. Save must then ask for one, just as Save as does.
void tst_Camera_Settings_GuiFiles::saveWithoutNameIsSaveAs()
{
    QTemporaryDir dir;
    Editor fixture;
    editMirror(fixture);
    const QString typed = dir.filePath(QStringLiteral("Plate"));
    // The answer has no extension, like a name typed by an operator. It must be in place before
    // the click, because the dialog is answered while the click is being handled.
    fixture.script.fileAnswers = {typed};
    click(fixture, "m_QPushButton_Save");

    // The count comes first because a failed QCOMPARE ends the test, so first() is not reached
    // with an empty list.
    QCOMPARE(fixture.script.files.size(), 1);
    const MessageBox_Helper::FileRequest& dialog = fixture.script.files.first();
    QCOMPARE(dialog.kind, MessageBox_Helper::FileRequest::SaveFile);
    QCOMPARE(dialog.caption, QStringLiteral("Save camera settings ..."));
    QCOMPARE(dialog.directory, QStringLiteral("settings/camera"));
    QCOMPARE(dialog.filter, QStringLiteral("*.camerasettings.xml"));
    // The file has its extension; the editor keeps the name as typed.
    QVERIFY(QFile::exists(typed + kExtension));
    // Compared without the extension: if the editor kept the name of the file on disk instead,
    // this would fail.
    QCOMPARE(fixture.editor->settingsFileName(), typed);
    // The title's first character is the place of the modified mark: a space here after saving, a
    // star while there are unsaved edits.
    QCOMPARE(fixture.title(), QStringLiteral(" Camera settings \"Plate\""));
    QVERIFY(!fixture.editor->isModified());
    // The record's own name follows the file, so it has become "Plate" although the edit touched
    // nothing but the mirror.
    QCOMPARE(fixture.settings().Name, QStringLiteral("Plate"));
    QVERIFY(fixture.script.boxes.isEmpty());
    // Saving tells the camera nothing new.
    QVERIFY(!fixture.changePending());
}

// The script holds no file answer, so the dialog returns without a name. The editor must then keep
// its file name and its modified mark.
void tst_Camera_Settings_GuiFiles::saveAsCancelledWritesNothing()
{
    QTemporaryDir dir;
    Editor fixture;
    const QString current = saveCurrent(fixture, dir);
    editMirror(fixture);
    click(fixture, "m_QPushButton_SaveAs");
    QCOMPARE(fixture.script.files.size(), 1);
    QCOMPARE(fixture.editor->settingsFileName(), current);
    QVERIFY(fixture.editor->isModified());
    QVERIFY(fixture.script.boxes.isEmpty());
    // The whole folder is listed, so a file written under some unexpected name would be noticed as
    // well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Current.camerasettings.xml"});
}

void tst_Camera_Settings_GuiFiles::saveWritesTheCurrentFile()
{
    QTemporaryDir dir;
    Editor fixture;
    const QString current = saveCurrent(fixture, dir);
    editMirror(fixture);
    click(fixture, "m_QPushButton_Save");
    // The editor already has a file name, so Save must not open a file dialog.
    QVERIFY(fixture.script.files.isEmpty());
    QVERIFY(!fixture.editor->isModified());
    // A separate record reads the file back, which shows that the edit reached the disk and not
    // just the editor's own record.
    Camera_Settings written;
    QVERIFY(written.LoadFromFile(current));
    QVERIFY(written.Picture.MirrorUpDown);
}

void tst_Camera_Settings_GuiFiles::saveFailureChangesNothing()
{
    QTemporaryDir dir;
    Editor fixture;
    const QString current = saveCurrent(fixture, dir);
    editMirror(fixture);
    // The folder does not exist, so the file cannot be created. This makes the save fail without
    // any change to access rights.
    fixture.script.fileAnswers = {dir.filePath(QStringLiteral("no such folder/Elsewhere"))};
    click(fixture, "m_QPushButton_SaveAs");

    QCOMPARE(fixture.script.titles(), QStringList{"Save error!"});
    // The message gives the bare file name, without the folder that the dialog returned.
    QCOMPARE(fixture.script.boxes.first().text, QStringLiteral("Cannot save the camera settings to \"Elsewhere\"!"));
    QCOMPARE(fixture.script.boxes.first().icon, QMessageBox::Critical);
    // The new name may be taken over only after a successful save. Otherwise the next Save would
    // go to "Elsewhere" instead of the operator's file.
    QCOMPARE(fixture.editor->settingsFileName(), current);
    QVERIFY(fixture.editor->isModified());
    QVERIFY(fixture.title().startsWith(QLatin1Char('*')));
    // The main window's call, without a dialog, keeps to the same rule: it returns false and the
    // current name stays.
    QVERIFY(!fixture.editor->saveSettingsFile(dir.filePath(QStringLiteral("no such folder/Other"))));
    QCOMPARE(fixture.editor->settingsFileName(), current);
}

void tst_Camera_Settings_GuiFiles::loadAsksToSaveFirst_data()
{
    QTest::addColumn<bool>("modified");
    // The answers are given in the order in which the boxes appear. They are kept as int and
    // turned back into buttons when the script is filled.
    QTest::addColumn<QList<int>>("answers");
    // False stands for a current file that can no longer be written, because its folder is removed
    // before the load.
    QTest::addColumn<bool>("currentWritable");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("currentSaved");
    // This is the title of the question's message box. The file dialog of Save as has the same
    // words as its caption.
    const QString question = QStringLiteral("Save camera settings ...");
    QTest::newRow("not modified") << false << QList<int>{} << true << QStringList{} << false;
    QTest::newRow("answer no") << true << QList<int>{QMessageBox::No} << true << QStringList{question} << false;
    QTest::newRow("answer yes") << true << QList<int>{QMessageBox::Yes} << true << QStringList{question} << true;
    // The failed save leaves the mark on, so the load asks once more.
    QTest::newRow("save fails")
        << true << QList<int>{QMessageBox::Yes, QMessageBox::Ok, QMessageBox::No} << false
        << QStringList{question, QStringLiteral("Save error!"), question} << false;
}

void tst_Camera_Settings_GuiFiles::loadAsksToSaveFirst()
{
    QFETCH(bool, modified);
    QFETCH(QList<int>, answers);
    QFETCH(bool, currentWritable);
    QFETCH(QStringList, titles);
    QFETCH(bool, currentSaved);
    QTemporaryDir dir;
    const QString other = writeSettingsFile(dir, QStringLiteral("Other"), 123.4);
    // The path in "gone" is just a name at this point; the folder is created further down, for the
    // first save.
    const QString current = currentWritable ? dir.filePath(QStringLiteral("Current"))
                                            : dir.filePath(QStringLiteral("gone/Current"));
    Editor fixture;
    if (currentWritable) {
        QVERIFY(fixture.editor->saveSettingsFile(current));
    } else {
        // A current file whose folder has gone since it was loaded.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gone")));
        QVERIFY(fixture.editor->saveSettingsFile(current));
        // The folder goes together with the file in it. Removing the file alone would not do,
        // since a save could simply create it again.
        QVERIFY(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    }
    // In the row with the removed folder this is empty; the comparison below is skipped there.
    const QString before = readAll(current + kExtension);
    if (modified)
        editMirror(fixture);
    for (int answer : answers)
        fixture.script.answers.append(QMessageBox::StandardButton(answer));
    // One file answer is enough in every row: a save to the current file asks for no name, so the
    // load dialog is the one that uses it.
    fixture.script.fileAnswers = {other};

    click(fixture, "m_QPushButton_Load");

    // The list checks both the number of boxes and their order. In the row "save fails", Yes leads
    // to the error box, Ok closes it, and the question returns; No then lets the load go on.
    QCOMPARE(fixture.script.titles(), titles);
    if (modified) {
        const MessageBox_Helper::Request& box = fixture.script.boxes.first();
        QCOMPARE(box.text, QStringLiteral("The camera settings \"Current\" has been changed. Do you want save the "
                                          "settings?"));
        // Yes is preselected, so confirming the box with a key press keeps the edits.
        QCOMPARE(box.defaultButton, QMessageBox::Yes);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // With the folder gone there is no file to read back.
    if (currentWritable) {
        Camera_Settings saved;
        QVERIFY(saved.LoadFromFile(current));
        // The edit turned the up/down mirror on, so the value in the file tells whether the answer
        // led to a save.
        QCOMPARE(saved.Picture.MirrorUpDown, currentSaved);
        if (!currentSaved)
            QCOMPARE(readAll(current + kExtension), before);
    }
    // The load itself went through.
    QCOMPARE(fixture.settings().Settings.ExposureTime, 123.4);
    // The editor now belongs to the loaded file, so a later Save would write to "Other" and not to
    // "Current".
    QCOMPARE(fixture.editor->settingsFileName(), other);
    QVERIFY(!fixture.editor->isModified());
}

void tst_Camera_Settings_GuiFiles::loadReplacesTheRecord()
{
    QTemporaryDir dir;
    // The dialog's answer has the extension here, while the test before passes a name without it.
    // Both forms must load, and the name and title must come out without the extension.
    const QString file = writeSettingsFile(dir, QStringLiteral("Petri dish"), 123.4) + kExtension;
    Editor fixture;
    fixture.script.fileAnswers = {file};
    click(fixture, "m_QPushButton_Load");

    const MessageBox_Helper::FileRequest& dialog = fixture.script.files.first();
    QCOMPARE(dialog.kind, MessageBox_Helper::FileRequest::OpenFile);
    QCOMPARE(dialog.caption, QStringLiteral("Load camera settings ..."));
    QCOMPARE(dialog.directory, QStringLiteral("settings/camera"));
    QCOMPARE(dialog.filter, QStringLiteral("*.camerasettings.xml"));
    QCOMPARE(fixture.settings().Settings.ExposureTime, 123.4);
    QVERIFY(fixture.settings().Picture.MirrorLeftRight);
    QCOMPARE(fixture.settings().Name, QStringLiteral("Petri dish"));
    // The slider counts tenths, so an exposure time of 123.4 stands at position 1234.
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_ExposureTime")->value(), 1234);
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_ExposureTime")->text(), QStringLiteral("123.4"));
    QVERIFY(fixture.widget<QCheckBox>("m_QCheckBox_Picture_MirrorLeftRight")->isChecked());
    // The load sends these three signals once each and in this order. A refused load must not send
    // 1 and 2.
    QCOMPARE(fixture.customNumbers(), (QList<int>{1, 2, 3}));
    QCOMPARE(fixture.title(), QStringLiteral(" Camera settings \"Petri dish\""));
    QVERIFY(fixture.script.boxes.isEmpty());
    // The button tells the camera; the notice goes out from the event loop, which did not turn
    // inside the load (a client's call would have run there).
    QVERIFY(fixture.changePending());
    // Read before the event loop turns, this proves that the load itself did not send the notice.
    QCOMPARE(fixture.changeNotices->size(), 0);
    // This macro runs the event loop while it waits. The 10 seconds are an upper limit and not a
    // fixed delay.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.changeNotices->size(), 1, 10000);
}

void tst_Camera_Settings_GuiFiles::refusedLoadChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // Empty content tells the test to create no file at all.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not XML") << QByteArray("\x89PNG\r\n\x1a\n garbage");
    // This XML is well formed and has a readable exposure time of 5. A loader that stored values
    // while reading would leave 5 in the record, where the test expects 150.
    QTest::newRow("no settings name")
        << QByteArray("<?xml version='1.0' encoding='UTF-8' ?>\n<CameraSettings ConfigVersion=\"1.2\">"
                      "<Settings><ExposureTime>5</ExposureTime></Settings></CameraSettings>");
}

void tst_Camera_Settings_GuiFiles::refusedLoadChangesNothing()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Broken") + kExtension);
    // The file object lives in this block only, so its destructor has written and closed the file
    // before the editor opens it.
    if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    Editor fixture;
    const QString current = saveCurrent(fixture, dir);
    // An edit whose notice is still on its way when the load is refused.
    drive(fixture.widget<QSlider>("m_QSlider_ExposureTime"), 1500);
    QVERIFY(fixture.changePending());
    // A copy of the values after the edit, with the exposure time at 150.0 from slider position
    // 1500. The refused load must leave the record equal to it.
    const Camera_Settings_Data edited = fixture.settings().data();
    // Only the recorded signals are cleared. Calling forgetNotices() here would also drop the
    // edit's pending notice, which the end of the test waits for.
    fixture.custom.clear();
    fixture.script.answers = {QMessageBox::No};
    fixture.script.fileAnswers = {file};

    click(fixture, "m_QPushButton_Load");

    // The question comes before the file is read, so the operator is asked even when the load then
    // fails.
    QCOMPARE(fixture.script.titles(), (QStringList{"Save camera settings ...", "Load error!"}));
    QCOMPARE(fixture.script.boxes.last().text, QStringLiteral("Cannot load the camera settings from \"Broken\"!"));
    QVERIFY(fixture.settings().data() == edited);
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_ExposureTime")->value(), 1500);
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_ExposureTime")->text(), QStringLiteral("150.0"));
    QCOMPARE(fixture.editor->settingsFileName(), current);
    // Only the answer to the question took the mark off; no values were announced.
    QCOMPARE(fixture.customNumbers(), QList<int>{3});
    // The edit still reaches the camera.
    QVERIFY(fixture.changeNotices->wait(5000));
    // The second attempt goes through the main window's call and asks for a notice. It must report
    // the failure by its return value and leave the record alone.
    QVERIFY(!fixture.editor->loadSettingsFile(file, true));
    QVERIFY(fixture.settings().data() == edited);
}

void tst_Camera_Settings_GuiFiles::loadTellsTheCameraOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("notify");
    QTest::newRow("with notice") << true;
    QTest::newRow("without notice") << false;
}

void tst_Camera_Settings_GuiFiles::loadTellsTheCameraOnlyWhenAsked()
{
    QFETCH(bool, notify);
    QTemporaryDir dir;
    const QString file = writeSettingsFile(dir, QStringLiteral("Slow"), 12.5);
    Editor fixture;
    QVERIFY(fixture.open());
    fixture.forgetNotices();
    // The starting count: opening the camera may already have raised it, so the test looks for an
    // increase and not for a fixed number.
    const int pushes = fixture.camera.relay.settingsChanged;

    QVERIFY(fixture.editor->loadSettingsFile(file, notify));
    QCOMPARE(fixture.settings().Settings.ExposureTime, 12.5);
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_ExposureTime")->text(), QStringLiteral("12.5"));
    if (notify) {
        // The three waits follow the value on its way: the editor's notice, then the camera's own
        // copy of the settings, then the camera's report that they changed.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.changeNotices->size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(fixture.camera.camera.GetSettingsCopy().Settings.ExposureTime, 12.5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.settingsChanged > pushes, 10000);
    } else {
        QVERIFY(!fixture.changePending());
        QCOMPARE(fixture.changeNotices->size(), 0);
        // The editor shows 12.5 while the camera still has the default of 200.0. Without a notice
        // the two differ on purpose.
        QCOMPARE(fixture.camera.camera.GetSettingsCopy().Settings.ExposureTime, 200.0);
    }
}

void tst_Camera_Settings_GuiFiles::defaultsWithoutNotice()
{
    // The gain starts at 60, away from its default of 0, so that setting the defaults has a
    // visible effect.
    Editor fixture([](Camera_Settings& s) { s.Settings.GainMaster = 60; });
    QVERIFY(fixture.editor->setDefaultSettings(QStringLiteral("settings/camera/default.camerasettings.xml"), false));
    QCOMPARE(fixture.settings().Settings.GainMaster, quint16(0));
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_GainMaster")->value(), 0);
    QCOMPARE(fixture.customNumbers(), (QList<int>{1, 2, 3}));
    QVERIFY(!fixture.changePending());
    QCOMPARE(fixture.editor->settingsFileName(), QStringLiteral("settings/camera/default.camerasettings.xml"));
    // Defaults set by this call count as unmodified, because they come with a file name of their
    // own. The Default button keeps the current file and therefore sets the mark.
    QVERIFY(!fixture.editor->isModified());
}

void tst_Camera_Settings_GuiFiles::defaultButton_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void tst_Camera_Settings_GuiFiles::defaultButton()
{
    QFETCH(int, answer);
    const bool yes = answer == QMessageBox::Yes;
    QTemporaryDir dir;
    Editor fixture([](Camera_Settings& s) { s.Settings.GainMaster = 60; });
    // The file is written while the gain is still 60. The last check of the test reads this value
    // back.
    const QString current = saveCurrent(fixture, dir);
    fixture.script.answers = {QMessageBox::StandardButton(answer)};

    click(fixture, "m_QPushButton_Default");

    QCOMPARE(fixture.script.titles(), QStringList{"Camera default settings"});
    const MessageBox_Helper::Request& box = fixture.script.boxes.first();
    QCOMPARE(box.text, QStringLiteral("Do you want set the camera settings to the default values?"));
    // No is preselected, since Yes would replace the operator's settings.
    QCOMPARE(box.defaultButton, QMessageBox::No);
    // QCOMPARE needs both sides to have the same type, hence the cast to the type of the field.
    QCOMPARE(fixture.settings().Settings.GainMaster, quint16(yes ? 0 : 60));
    QCOMPARE(fixture.editor->settingsFileName(), current);
    QCOMPARE(fixture.editor->isModified(), yes);
    QCOMPARE(fixture.changePending(), yes);
    // After the answer No nothing is modified, so closing would ask no question and the rest does
    // not apply.
    if (!yes)
        return;
    QCOMPARE(fixture.title(), QStringLiteral("* Camera settings \"Current\""));
    // The defaults are not in the file: closing the editor offers to save them.
    fixture.script.answers = {QMessageBox::No};
    fixture.editor->close();
    // The script keeps the boxes of the whole test, so the first question is still in the list.
    QCOMPARE(fixture.script.titles(), (QStringList{"Camera default settings", "Save camera settings ..."}));
    QVERIFY(!fixture.editor->isModified());
    Camera_Settings file;
    QVERIFY(file.LoadFromFile(current));
    // The answer No while closing took the mark off but wrote nothing, so the file still has the
    // gain from before the defaults.
    QCOMPARE(file.Settings.GainMaster, quint16(60));
}

void tst_Camera_Settings_GuiFiles::automationServerIsNeverAsked()
{
    QTemporaryDir dir;
    Editor fixture;
    // A named file with an unsaved edit is exactly the state in which a load would otherwise ask
    // first.
    QVERIFY(!saveCurrent(fixture, dir).isEmpty());
    editMirror(fixture);
    // The process number in the name keeps test programs that run at the same time apart.
    QuendralLibrary::Start(QStringLiteral("tst_Camera_Settings_GuiFiles%1").arg(QCoreApplication::applicationPid()),
                           QStringLiteral("1.0"), QStringLiteral("2024"), nullptr, true);
    fixture.editor->askSaveChangedSettings();
    // The result is only stored here. A failing QVERIFY would leave the test before Stop(), and
    // the tests that follow would run with the server still started.
    const bool loaded = fixture.editor->loadSettingsFile(writeSettingsFile(dir, QStringLiteral("Other"), 42.0), false);
    QuendralLibrary::Stop();
    QVERIFY(fixture.script.boxes.isEmpty());
    QVERIFY(loaded);
    QCOMPARE(fixture.settings().Settings.ExposureTime, 42.0);
}

void tst_Camera_Settings_GuiFiles::setSettingsTakesOverTheRecord()
{
    Camera_Settings source;
    // The record's name differs from the file name passed below, which shows further down that the
    // title follows the file name.
    source.Name = QStringLiteral("Rack 17");
    source.Settings.ExposureTime = 77.7;
    source.Device.CameraInterface = 2;
    Editor fixture;
    const QString name = QStringLiteral("settings/camera/Rack 17 (from database).camerasettings.xml");
    QVERIFY(fixture.editor->setSettings(&source, name, true));
    QVERIFY(fixture.settings().data() == source.data());
    QCOMPARE(fixture.editor->settingsFileName(), name);
    QCOMPARE(fixture.title(), QStringLiteral(" Camera settings \"Rack 17 (from database)\""));
    QCOMPARE(fixture.customNumbers(), (QList<int>{1, 2, 3}));
    // The list counts from 0 and the interface numbers from 1, so interface 2 stands at index 1.
    QCOMPARE(fixture.widget<QComboBox>("m_QComboBox_CameraInterface")->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.changeNotices->size(), 1, 10000);

    fixture.forgetNotices();
    // A null record is refused before anything changes: the name "other" is not taken over and no
    // signal is sent, although a notice was asked for.
    QVERIFY(!fixture.editor->setSettings(nullptr, QStringLiteral("other"), true));
    QVERIFY(fixture.settings().data() == source.data());
    QCOMPARE(fixture.editor->settingsFileName(), name);
    QVERIFY(fixture.custom.isEmpty());
}

// The macro supplies main() with an application object, which widgets need. The moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_Camera_Settings_GuiFiles)
#include "tst_Camera_Settings_GuiFiles.moc"
