// Every field of the camera settings editor as the operator changes it: the value reaches
// its own field of the record and no other, the mark and the change notice follow, and an
// open camera takes the value (or reopens for a device field). The exposure step buttons.

#include "CameraSettingsGuiFixture.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace CameraTestSupport;
using CameraSettingsGuiFixture::Editor;
using CameraSettingsGuiFixture::drive;

namespace {

// Numbers are compared as text, and twelve significant digits drop the binary rounding noise:
// slider position 1234 turned into tenths reads "123.4", even if the stored double is off in its
// last bits. The integer fields pass through the same function, so 2 reads "2".
QString number(double value)
{
    return QString::number(value, 'g', 12);
}

// Gives the same words that the data rows spell out as expected values for the flag fields.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Every field of the record as text, by name.
std::map<QString, QString> fields(const Camera_Settings_Data& d)
{
    // Turning every value into text lets one map hold numbers, flags and strings side by side. A
    // field added to the record has to be added here as well; until then changedFields cannot see
    // an edit that reaches it by mistake.
    return {
        {"CameraInterface", number(d.Device.CameraInterface)},
        {"CameraType", d.Device.CameraType},
        {"CameraDevice", d.Device.CameraDevice},
        {"CameraSerialNumber", d.Device.CameraSerialNumber},
        {"ConnectionMode", number(d.Device.ConnectionMode)},
        {"UseCameraIniFile", flag(d.Device.UseCameraIniFile)},
        {"CameraIniFile", d.Device.CameraIniFile},
        {"ColorSpace", number(d.Settings.ColorSpace)},
        {"ExposureTime", number(d.Settings.ExposureTime)},
        {"FrameRate", number(d.Settings.FrameRate)},
        {"FrameRateMaxMode", flag(d.Settings.FrameRateMaxMode)},
        {"PixelClock", number(d.Settings.PixelClock)},
        {"EdgeEnhancement", number(d.Settings.EdgeEnhancement)},
        {"GainMaster", number(d.Settings.GainMaster)},
        {"GammaCorrection", number(d.Settings.GammaCorrection)},
        {"WhiteBalanceMode", number(d.Settings.WhiteBalanceMode)},
        {"WhiteBalanceR", number(d.Settings.WhiteBalanceR)},
        {"WhiteBalanceG", number(d.Settings.WhiteBalanceG)},
        {"WhiteBalanceB", number(d.Settings.WhiteBalanceB)},
        {"MirrorLeftRight", flag(d.Picture.MirrorLeftRight)},
        {"MirrorUpDown", flag(d.Picture.MirrorUpDown)},
        {"Rotate", number(d.Picture.Rotate)},
        {"Multiples", number(d.Picture.Multiples)},
        {"TriggerUsed", flag(d.ExternalTrigger.Used)},
        {"TriggerSignal", number(d.ExternalTrigger.TriggerSignal)},
        {"TriggerTimeout", number(d.ExternalTrigger.TriggerTimeout)},
        {"TriggerDelay", number(d.ExternalTrigger.TriggerDelay)},
        {"FlashUsed", flag(d.ExternalFlash.Used)},
        {"StrobeInvert", flag(d.ExternalFlash.StrobeInvert)},
        {"StrobeDelay", number(d.ExternalFlash.StrobeDelay)},
        {"StrobeDuration", number(d.ExternalFlash.StrobeDuration)},
    };
}

// Names the fields whose text differs between the two records, in the sorted order of the map and
// not in the order of the record. Two equal records give an empty list.
QStringList changedFields(const Camera_Settings_Data& before, const Camera_Settings_Data& after)
{
    const std::map<QString, QString> a = fields(before);
    const std::map<QString, QString> b = fields(after);
    QStringList changed;
    for (const auto& [name, text] : a) {
        // Both maps come from fields() and so have the same keys, which is why at() finds each
        // name and cannot throw here.
        if (b.at(name) != text)
            changed.append(name);
    }
    return changed;
}

// Everything of the form enabled: a colour camera with white balance by user, a camera of
// its own (so that the connection mode counts), every checkable group on; edge enhancement
// weak.
void allEnabled(Camera_Settings& s)
{
    // These values are also the starting point that the rows of editReachesItsField have to move
    // away from: colour is 2 so that the grey row's 1 is a change, and the white balance mode is 4
    // so that the automatic mode's 2 is one.
    s.Settings.ColorSpace = 2;
    s.Settings.WhiteBalanceMode = 4;
    // The middle choice, so that the disable row (1) and the strong row (3) both change the field.
    s.Settings.EdgeEnhancement = 2;
    // Off, so that the frame rate slider can be used, and so that unticking its group is an edit
    // that turns the field to true.
    s.Settings.FrameRateMaxMode = false;
    s.Device.CameraSerialNumber = QStringLiteral("4102012345");
    s.Device.UseCameraIniFile = true;
    s.ExternalTrigger.Used = true;
    s.ExternalFlash.Used = true;
}

} // namespace

// Qt Test finds the tests among the private slots. A slot whose name ends in _data fills the table
// for the slot of the same name without that ending, which then runs once for each row, so the two
// names have to be changed together.
class tst_Camera_Settings_GuiFields : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void editReachesItsField_data();
    void editReachesItsField();
    void editReachesTheOpenCamera_data();
    void editReachesTheOpenCamera();
    void deviceFieldsReopenTheCamera_data();
    void deviceFieldsReopenTheCamera();
    void triggerOffEndsAWaitingGrab();
    void triggerOffLeavesTheEditorLiveWhileTheGrabEnds();
    void exposureSteps_data();
    void exposureSteps();
    void sliderEndsAreValuesTheCameraTakes_data();
    void sliderEndsAreValuesTheCameraTakes();
};

void tst_Camera_Settings_GuiFields::initTestCase()
{
    prepareCameraTests();
}

// Qt Test calls this before each test function and again before each data row, so a row does not
// build on the simulation state that the row before it left behind.
void tst_Camera_Settings_GuiFields::init()
{
    resetSimulation();
}

void tst_Camera_Settings_GuiFields::cleanupTestCase()
{
    Sim::reset();
}

// A row names the control, the input that drive() gives it, the one record field that may change
// and that field's text afterwards. The last two columns are a label and its text, both empty
// where no label is checked. An input has to differ from what the record already holds, because an
// edit that changes nothing leaves the list of changed fields empty and fails the row.
void tst_Camera_Settings_GuiFields::editReachesItsField_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("labelText");

    QTest::newRow("grey") << "m_QRadioButton_ColorMode_Gray" << QVariant(true) << "ColorSpace" << "1" << "" << "";
    // The slider counts in tenths, so position 1234 has to be stored as 123.4 and shown the same
    // way. The frame rate and gamma sliders work alike: 125 gives 12.5 and 23 gives 2.3.
    QTest::newRow("exposure in tenths") << "m_QSlider_ExposureTime" << QVariant(1234) << "ExposureTime" << "123.4"
                                        << "m_QLabel_ExposureTime" << "123.4";
    QTest::newRow("frame rate in tenths") << "m_QSlider_FrameRate" << QVariant(125) << "FrameRate" << "12.5"
                                          << "m_QLabel_FrameRate" << "12.5";
    // The sense is reversed here: unticking the frame rate group sets FrameRateMaxMode to true.
    QTest::newRow("top frame rate") << "m_QGroupBox_FrameRate" << QVariant(false) << "FrameRateMaxMode" << "true"
                                    << "" << "";
    QTest::newRow("pixel clock") << "m_QSlider_PixelClock" << QVariant(30) << "PixelClock" << "30"
                                 << "m_QLabel_PixelClock" << "30";
    QTest::newRow("edge disable") << "m_QRadioButton_EdgeEnhancement_Disable" << QVariant(true) << "EdgeEnhancement"
                                  << "1" << "" << "";
    QTest::newRow("edge strong") << "m_QRadioButton_EdgeEnhancement_Strong" << QVariant(true) << "EdgeEnhancement"
                                 << "3" << "" << "";
    // The combo box rows give a position counted from zero, while the record counts from one:
    // position 1 is stored as 2. The rotate, connection mode and interface rows have the same
    // offset, for example 3 to 4 for rotate.
    QTest::newRow("white balance auto") << "m_QComboBox_WhiteBalanceMode" << QVariant(1) << "WhiteBalanceMode" << "2"
                                        << "" << "";
    QTest::newRow("red") << "m_QSlider_WhiteBalance_R" << QVariant(77) << "WhiteBalanceR" << "77"
                         << "m_QLabel_WhiteBalance_R" << "77";
    QTest::newRow("green") << "m_QSlider_WhiteBalance_G" << QVariant(66) << "WhiteBalanceG" << "66"
                           << "m_QLabel_WhiteBalance_G" << "66";
    QTest::newRow("blue") << "m_QSlider_WhiteBalance_B" << QVariant(55) << "WhiteBalanceB" << "55"
                          << "m_QLabel_WhiteBalance_B" << "55";
    QTest::newRow("mirror left/right") << "m_QCheckBox_Picture_MirrorLeftRight" << QVariant(true) << "MirrorLeftRight"
                                       << "true" << "" << "";
    QTest::newRow("mirror up/down") << "m_QCheckBox_Picture_MirrorUpDown" << QVariant(true) << "MirrorUpDown" << "true"
                                    << "" << "";
    QTest::newRow("rotate") << "m_QComboBox_Picture_Rotate" << QVariant(3) << "Rotate" << "4" << "" << "";
    QTest::newRow("multiples") << "m_QSpinBox_Picture_Multiples" << QVariant(5) << "Multiples" << "5" << "" << "";
    QTest::newRow("gain") << "m_QSlider_GainMaster" << QVariant(42) << "GainMaster" << "42" << "m_QLabel_GainMaster"
                          << "42";
    QTest::newRow("gamma in tenths") << "m_QSlider_GammaCorrection" << QVariant(23) << "GammaCorrection" << "2.3"
                                     << "m_QLabel_GammaCorrection" << "2.3";
    QTest::newRow("connection mode") << "m_QComboBox_Device_ConnectionMode" << QVariant(2) << "ConnectionMode" << "3"
                                     << "" << "";
    QTest::newRow("trigger") << "m_QGroupBox_ExternalTrigger_Used" << QVariant(false) << "TriggerUsed" << "false"
                             << "" << "";
    QTest::newRow("trigger time-out") << "m_QSpinBox_ExternalTrigger_TriggerTimeout" << QVariant(30)
                                      << "TriggerTimeout" << "30" << "" << "";
    // The input has three decimals on purpose. The spin box keeps two, so 12.345 has to arrive in
    // the record rounded, as 12.35.
    QTest::newRow("trigger delay, two decimals") << "m_QDoubleSpinBox_ExternalTrigger_TriggerDelay"
                                                 << QVariant(12.345) << "TriggerDelay" << "12.35" << "" << "";
    QTest::newRow("flash") << "m_QGroupBox_ExternalFlash_Used" << QVariant(false) << "FlashUsed" << "false" << ""
                           << "";
    QTest::newRow("flash delay") << "m_QDoubleSpinBox_ExternalFlash_StrobeDelay" << QVariant(250.5) << "StrobeDelay"
                                 << "250.5" << "" << "";
    QTest::newRow("flash duration") << "m_QDoubleSpinBox_ExternalFlash_StrobeDuration" << QVariant(100.25)
                                    << "StrobeDuration" << "100.25" << "" << "";
    // allEnabled does not set this flag, so the row relies on the default record having it on;
    // otherwise unticking would change nothing.
    QTest::newRow("inverse signal") << "m_QCheckBox_ExternalFlash_StrobeInvert" << QVariant(false) << "StrobeInvert"
                                    << "false" << "" << "";
    QTest::newRow("interface") << "m_QComboBox_CameraInterface" << QVariant(1) << "CameraInterface" << "2" << "" << "";
    QTest::newRow("ini file used") << "m_QGroupBox_Device_UseCameraIniFile" << QVariant(false) << "UseCameraIniFile"
                                   << "false" << "" << "";
    QTest::newRow("ini file") << "m_QLineEdit_Device_CameraIniFile" << QVariant("settings/camera/uEye.ini")
                              << "CameraIniFile" << "settings/camera/uEye.ini" << "" << "";
}

void tst_Camera_Settings_GuiFields::editReachesItsField()
{
    QFETCH(QString, widget);
    QFETCH(QVariant, input);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(QString, labelText);
    Editor fixture(allEnabled);
    // A copy taken once the editor is built, so that anything the editor does to the record while
    // loading does not count as part of the edit.
    const Camera_Settings_Data before = fixture.settings().data();
    QWidget* control = fixture.editor->findChild<QWidget*>(widget);
    // A disabled control is one the operator could not use. If this fails, allEnabled no longer
    // switches on what the control depends on, and the message names the widget.
    QVERIFY2(control && control->isEnabled(), qPrintable(widget));

    QVERIFY(drive(control, input));

    // Comparing the whole list checks two things at once: the expected field did change, and no
    // other field listed in fields() did.
    QCOMPARE(changedFields(before, fixture.settings().data()), QStringList{field});
    QCOMPARE(fields(fixture.settings().data()).at(field), value);
    if (!label.isEmpty())
        QCOMPARE(fixture.widget<QLabel>(qPrintable(label))->text(), labelText);
    QVERIFY(fixture.editor->isModified());
    QVERIFY(fixture.title().startsWith(QLatin1Char('*')));
    // One debounced notice for the camera.
    QVERIFY(fixture.changeNotices->wait(5000));
    QCOMPARE(fixture.changeNotices->size(), 1);
}

// The write column is the text of one parameter write as the simulation logs it, name and value
// joined by an equals sign. These rows start from the default record and not from allEnabled,
// which is why the flash and trigger rows tick their groups where the table above unticks them.
void tst_Camera_Settings_GuiFields::editReachesTheOpenCamera_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("write");
    // The default record runs at the top frame rate, 36 per second at 18 MHz, so exposures
    // up to 27.7 ms.
    QTest::newRow("exposure") << "m_QSlider_ExposureTime" << QVariant(150) << "exposure=15.0";
    QTest::newRow("pixel clock") << "m_QSlider_PixelClock" << QVariant(20) << "pixel_clock=20";
    // Ticking the group leaves the top frame rate mode, so a definite rate has to be written, here
    // the 4.0 that the record holds.
    QTest::newRow("frame rate used") << "m_QGroupBox_FrameRate" << QVariant(true) << "frame_rate=4.0";
    QTest::newRow("gain") << "m_QSlider_GainMaster" << QVariant(9) << "gain_master=9";
    QTest::newRow("gamma") << "m_QSlider_GammaCorrection" << QVariant(20) << "gamma=2.0";
    QTest::newRow("mirror") << "m_QCheckBox_Picture_MirrorUpDown" << QVariant(true) << "flip_vertical=true";
    QTest::newRow("edge enhancement") << "m_QRadioButton_EdgeEnhancement_Strong" << QVariant(true)
                                      << "edge_enhancement=strong";
    QTest::newRow("flash") << "m_QGroupBox_ExternalFlash_Used" << QVariant(true) << "strobe_mode=enable";
    QTest::newRow("trigger") << "m_QGroupBox_ExternalTrigger_Used" << QVariant(true) << "external_trigger=true";
}

void tst_Camera_Settings_GuiFields::editReachesTheOpenCamera()
{
    QFETCH(QString, widget);
    QFETCH(QVariant, input);
    QFETCH(QString, write);
    Editor fixture;
    QVERIFY(fixture.open());
    // Opening the camera writes parameters and logs an open of its own. Clearing both after that
    // makes the write below the work of the edit, and makes an entry in the open log mean a
    // reopening.
    Sim::clearLogs();
    // The counter may already have moved during the opening, so the wait below looks for an
    // increase over this value and not for a fixed number.
    const int pushes = fixture.camera.relay.settingsChanged;
    QVERIFY(drive(fixture.editor->findChild<QWidget*>(widget), input));
    // The change notice is debounced, so the write comes some time after drive() returns. Waiting
    // for the push first also gives the check for an empty open log its meaning: made at once, it
    // would pass before the camera had heard of the edit.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.settingsChanged > pushes, 10000);
    // Looks for the expected write among the others, since one push may write further parameters.
    // On failure the message lists what was written.
    QVERIFY2(parameterWrites().contains(write), qPrintable(parameterWrites().join(QLatin1Char(' '))));
    // A value change keeps the camera open.
    QVERIFY(Sim::openLog().empty());
}

// The colour space column is the one the reopened camera has to be opened with. It is empty for
// the ini file path, where no reopening is expected and the column is not read.
void tst_Camera_Settings_GuiFields::deviceFieldsReopenTheCamera_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<bool>("reopens");
    QTest::addColumn<QString>("colorSpace");
    QTest::newRow("colour") << "m_QRadioButton_ColorMode_Color" << QVariant(true) << true << "rgb";
    // The reopening has to keep what was not edited, so the colour space stays grey here, while
    // the colour row expects it to change with the edit.
    QTest::newRow("connection mode") << "m_QComboBox_Device_ConnectionMode" << QVariant(1) << true << "gray";
    QTest::newRow("ini file path") << "m_QLineEdit_Device_CameraIniFile" << QVariant("other.ini") << false << "";
}

void tst_Camera_Settings_GuiFields::deviceFieldsReopenTheCamera()
{
    QFETCH(QString, widget);
    QFETCH(QVariant, input);
    QFETCH(bool, reopens);
    QFETCH(QString, colorSpace);
    // Opened by serial number, so that the connection mode counts.
    Editor fixture([](Camera_Settings& s) {
        s.Device.CameraType = QStringLiteral("SIM-U5M-C");
        s.Device.CameraDevice = QStringLiteral("1");
        s.Device.CameraSerialNumber = QStringLiteral("4102012345");
    });
    QVERIFY(fixture.open());
    Sim::clearLogs();
    // Removes the events of the first opening; an "open" left over from it would end the wait
    // below at once.
    fixture.camera.relay.events.clear();
    const int pushes = fixture.camera.relay.settingsChanged;
    QVERIFY(drive(fixture.editor->findChild<QWidget*>(widget), input));
    if (reopens) {
        QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.events.contains(QStringLiteral("open")), 10000);
        // Exactly one entry: a single edit must not open the camera twice.
        QCOMPARE(Sim::openLog().size(), size_t(1));
        QCOMPARE(QString::fromStdString(Sim::openLog().front().colorSpace), colorSpace);
        // The first event since the edit is the close, so the old connection was given up before
        // the new one was made.
        QVERIFY(fixture.camera.relay.events.startsWith(QStringLiteral("close")));
    } else {
        // The new path still reaches the camera as a change of settings. Waiting for that push
        // shows that the edit was handled, and only then does an empty open log prove that the
        // camera stayed open.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.settingsChanged > pushes, 10000);
        QVERIFY(Sim::openLog().empty());
    }
    QVERIFY(fixture.camera.camera.IsOpen());
}

void tst_Camera_Settings_GuiFields::triggerOffEndsAWaitingGrab()
{
    Editor fixture([](Camera_Settings& s) {
        s.ExternalTrigger.Used = true;
        // With a time-out of 0 the test counts on the grab still waiting when the group is
        // unticked, so that the end of the grab comes from the untick and not from a time-out.
        s.ExternalTrigger.TriggerTimeout = 0;
    });
    QVERIFY(fixture.open());
    PictureAsked grab(fixture.camera.camera, true);
    // The untick must meet a grab that is already waiting for its trigger. Without this wait it
    // could come before the grab got that far, and the forced trigger would not be put to the
    // test.
    QVERIFY(QTest::qWaitFor([] { return Sim::state("uEye", 0).waitingForTrigger; }, 10000));
    Sim::clearLogs();
    drive(fixture.widget<QGroupBox>("m_QGroupBox_ExternalTrigger_Used"), false);
    // The edit itself forced the edge, before its change notice reached the camera.
    QVERIFY(fixture.changePending());
    // The log was cleared just before the untick, so its first entry is what the untick itself
    // did. value(0) gives an empty string for an empty list, which fails the comparison instead of
    // stopping the program.
    QCOMPARE(parameterNames().value(0), QStringLiteral("do_force_trigger"));
    QVERIFY(QTest::qWaitFor([&] { return grab.done(); }, 10000));
    // A grab ended by the untick reports 17, here and in the next test, where a picture that runs
    // to its end reports 0.
    QCOMPARE(grab.result(), 17);
    QVERIFY(!fixture.settings().ExternalTrigger.Used);
}

// A picture that holds the camera until its next frame: the untick asks the grab to end and
// leaves the wait for that to the event loop.
void tst_Camera_Settings_GuiFields::triggerOffLeavesTheEditorLiveWhileTheGrabEnds()
{
    // Frames come only when the test lets the camera's time pass.
    const auto frames = std::make_shared<Sim::ManualClock>();
    // Set before the editor and its camera exist, so that the camera runs on the manual clock from
    // its opening on.
    Sim::setFrameClock(frames);
    Editor fixture([](Camera_Settings& s) {
        s.ExternalTrigger.Used = true;
        s.Picture.Multiples = 3;
    });
    // Declared after the fixture and therefore run before the fixture is destroyed, also when a
    // check fails and returns early. The camera is then back on real time and its teardown need
    // not wait for frames that nobody brings.
    const auto realTime = qScopeGuard([] { Sim::setFrameClock(nullptr); });
    QCOMPARE(int(openNow(fixture.camera.camera)), 0);
    // The comma expression moves the clock on at each poll and then looks at the state, so frames
    // keep coming until the camera runs. The inner parentheses belong to the macro call: without
    // them the comma would split the expression into two arguments.
    QTRY_VERIFY_WITH_TIMEOUT((frames->advance(1000), fixture.camera.camera.GetState() == Camera::State_Running), 10000);
    const qint64 before = Sim::state("uEye", 0).grabAttempts;
    PictureAsked grab(fixture.camera.camera, false);
    // The clock stands still during this wait, so the picture has been started but cannot finish.
    // The attempts are counted from the value taken before it was asked for.
    QTRY_VERIFY_WITH_TIMEOUT(Sim::state("uEye", 0).grabAttempts - before >= 2, 10000);
    // An untick that waited in place would never see the frame come: the guard brings it.
    std::atomic<bool> unticked{false};
    // Both flags are atomic because the test's thread and the guard thread share them.
    std::atomic<bool> guardMoved{false};
    // The guard gives the untick 30 seconds. If it has not returned by then, the guard notes this
    // and moves the clock, so that a blocked untick comes free and the test fails with a message
    // instead of hanging.
    std::thread guard([&] {
        const QDeadlineTimer deadline(30000);
        while (!unticked && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!unticked) {
            guardMoved = true;
            frames->advance(1000);
        }
    });
    // The result is not checked here on purpose of order: a failed check returns at once, and
    // leaving the function with the guard thread not yet joined would end the whole program.
    // Checks have to wait until after join().
    drive(fixture.widget<QGroupBox>("m_QGroupBox_ExternalTrigger_Used"), false);
    unticked = true;
    guard.join();
    QVERIFY2(!guardMoved, "the untick waited for the grab's end");
    // No frame has come since the untick, so the grab must still be open. The override cursor
    // shows the operator that its end is awaited; overrideCursor() gives null when none is set.
    QVERIFY(!grab.done());
    QVERIFY(QGuiApplication::overrideCursor());

    QTRY_VERIFY_WITH_TIMEOUT((frames->advance(1000), grab.done()), 10000);
    QCOMPARE(grab.result(), 17);
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 10000);
    // The abort does not linger.
    PictureAsked next(fixture.camera.camera, false);
    QTRY_VERIFY_WITH_TIMEOUT((frames->advance(1000), next.done()), 10000);
    // The next picture has to finish normally although the one before it was aborted.
    QCOMPARE(next.result(), 0);
}

// A click moves the exposure by one tenth. The modified column is false where the value has
// nowhere to go, and such a click must leave the record untouched.
void tst_Camera_Settings_GuiFields::exposureSteps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("modified");
    QTest::newRow("down") << 100.0 << "m_QPushButton_ExposureTime_Minus" << 99.9 << true;
    QTest::newRow("up") << 100.0 << "m_QPushButton_ExposureTime_Plus" << 100.1 << true;
    // The step goes from tenth to tenth and not from the exact value: 100.04 counts as 100.0 and
    // becomes 99.9, where plain subtraction would give 99.94.
    QTest::newRow("between tenths, down") << 100.04 << "m_QPushButton_ExposureTime_Minus" << 99.9 << true;
    QTest::newRow("down at the minimum") << 0.0 << "m_QPushButton_ExposureTime_Minus" << 0.0 << false;
    QTest::newRow("up at the maximum") << 5000.0 << "m_QPushButton_ExposureTime_Plus" << 5000.0 << false;
    // A record may hold more than the slider can show. Plus must not pull 9000 back to the end of
    // the range at 5000, while Minus in the next row goes to exactly that end and not to 4999.9.
    QTest::newRow("beyond the range, up") << 9000.0 << "m_QPushButton_ExposureTime_Plus" << 9000.0 << false;
    QTest::newRow("beyond the range, down to its end")
        << 9000.0 << "m_QPushButton_ExposureTime_Minus" << 5000.0 << true;
}

void tst_Camera_Settings_GuiFields::exposureSteps()
{
    QFETCH(double, start);
    QFETCH(QString, button);
    QFETCH(double, expected);
    QFETCH(bool, modified);
    Editor fixture([start](Camera_Settings& s) { s.Settings.ExposureTime = start; });
    QTest::mouseClick(fixture.widget<QPushButton>(qPrintable(button)), Qt::LeftButton);
    // QCOMPARE allows doubles a tiny relative difference, so 99.9 worked out from a slider
    // position still matches. Where 0 is expected the value has to be exactly 0.
    QCOMPARE(fixture.settings().Settings.ExposureTime, expected);
    QCOMPARE(fixture.editor->isModified(), modified);
    QCOMPARE(fixture.changePending(), modified);
    // The label follows the record and not the slider: for the row that stays beyond the range it
    // has to read 9000.0.
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_ExposureTime")->text(), QString::asprintf("%.1f", expected));
}

// The minimum column picks the end of the slider to go to: true for the left end, false for the
// right one. The open column tells whether the camera is open during the edit or is opened after
// it.
void tst_Camera_Settings_GuiFields::sliderEndsAreValuesTheCameraTakes_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<bool>("minimum");
    QTest::newRow("closed, exposure's left end") << false << "m_QSlider_ExposureTime" << true;
    QTest::newRow("open, exposure's left end") << true << "m_QSlider_ExposureTime" << true;
    QTest::newRow("open, exposure's right end") << true << "m_QSlider_ExposureTime" << false;
    QTest::newRow("open, frame rate's left end") << true << "m_QSlider_FrameRate" << true;
    QTest::newRow("open, frame rate's right end") << true << "m_QSlider_FrameRate" << false;
}

void tst_Camera_Settings_GuiFields::sliderEndsAreValuesTheCameraTakes()
{
    QFETCH(bool, open);
    QFETCH(QString, slider);
    QFETCH(bool, minimum);
    const bool exposure = slider == QLatin1String("m_QSlider_ExposureTime");
    // With the top frame rate mode off, the frame rate is a value of its own that the slider can
    // set.
    Editor fixture([](Camera_Settings& s) { s.Settings.FrameRateMaxMode = false; });
    Camera& camera = fixture.camera.camera;
    if (open)
        QVERIFY(fixture.open());
    const int pushes = fixture.camera.relay.settingsChanged;
    auto* control = fixture.widget<QSlider>(qPrintable(slider));
    // The ends are read after the camera was opened, so they are the ones an operator would meet
    // in that state.
    QVERIFY(drive(control, minimum ? control->minimum() : control->maximum()));
    // Taken from the record and so in the camera's own units, not in the slider's tenths; it can
    // be compared directly with the range and the state below.
    const double stored = exposure ? fixture.settings().Settings.ExposureTime : fixture.settings().Settings.FrameRate;
    double low = 0.0, high = 0.0;
    if (!open) {
        // Closed, the camera takes the value at its next open.
        QCOMPARE(int(openNow(camera)), 0);
        QVERIFY(fixture.camera.relay.refusals.isEmpty());
    }
    // The range is asked for after the edit, and in the closed case after the opening, because a
    // closed camera is not yet there to answer with its limits.
    QCOMPARE(int(exposure ? camera.GetExposureRange(low, high) : camera.GetFrameRateRange(low, high)), 0);
    QVERIFY2(stored >= low && stored <= high, qPrintable(QStringLiteral("%1 in %2 to %3").arg(stored).arg(low).arg(high)));
    if (open) {
        // The open camera gets the value with the delayed change notice. Reading its state before
        // that push would still show the old value.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.settingsChanged > pushes, 10000);
        QVERIFY(fixture.camera.relay.errors.isEmpty());
    }
    const Sim::CameraState state = Sim::state("uEye", 0);
    // Lying within the range is not enough: the camera has to run at the very value in the record,
    // so an adjustment made silently on the way would show here.
    QCOMPARE((exposure ? state.exposure : state.frameRate).D(), stored);
}

// The class is declared in a source file, so the moc output for its Q_OBJECT has to be included
// below; without it the meta-object that Qt Test searches for slots would be undefined at link
// time.
QTEST_MAIN(tst_Camera_Settings_GuiFields)
#include "tst_Camera_Settings_GuiFields.moc"
