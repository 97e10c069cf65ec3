// The camera settings editor and the camera itself: the list of the interface's cameras and
// the choice of one, the information fields on open and close, the output lines, the EEPROM
// text, the camera's error reports, the ini file, and edits while the camera grabs.

#include "CameraSettingsGuiFixture.h"

#include <LibraryFunctions.h>
#include <QuendralLibrary.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <functional>

using namespace CameraTestSupport;
using CameraSettingsGuiFixture::Editor;
using CameraSettingsGuiFixture::drive;
using CameraSettingsGuiFixture::entries;

namespace {

// Type, camera id and serial number have to agree with kSecondText, the line the list shows for
// this camera.
const Sim::Camera kSecondCamera{"SIM-U2M", "2", "4200", 160, 120, true, "", ""};
const QString kFirstText = QStringLiteral("SIM-U5M-C | Cam.ID: 1 | SN: 4102012345 | Connected");
const QString kSecondText = QStringLiteral("SIM-U2M | Cam.ID: 2 | SN: 4200 | Connected");

// Appends, so the first camera stays at index 0 of the simulated driver and this one follows it.
// An editor that already exists does not list it until it scans again.
void addSecondCamera()
{
    std::vector<Sim::Camera> cameras = Sim::cameras("uEye");
    cameras.push_back(kSecondCamera);
    Sim::setCameras("uEye", cameras);
}

} // namespace

// Runs the editor against a simulated driver. The tests set up the driver, operate widgets by
// object name through the fixture, and then compare the widgets, the record and the driver's state
// with each other.
class tst_Camera_Settings_GuiCamera : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void cameraList_data();
    void cameraList();
    void updateListsNewCameras();
    void failedScanKeepsListAndChoiceTogether_data();
    void failedScanKeepsListAndChoiceTogether();
    void cameraChoiceReopensTheCamera();
    void informationOnOpenAndClose();
    void informationQueryFailure();
    void outputs_data();
    void outputs();
    void refusedOutputReturnsToItsState_data();
    void refusedOutputReturnsToItsState();
    void flashTakesTheOutputLine();
    void eepromClear_data();
    void eepromClear();
    void cameraErrorIsShown();
    void refusedOpenMarksTheValue_data();
    void refusedOpenMarksTheValue();
    void refusedPushIsShownOnceAndNamed();
    void outOfRangeExposureNamesTheLabelsEnds();
    void iniFile();
    void editsWhileTheCameraGrabs();
};

void tst_Camera_Settings_GuiCamera::initTestCase()
{
    prepareCameraTests();
}

// Qt Test calls this before each test and also before each data row. The tests rely on it: they
// change camera lists, driver versions and faults and do not put them back.
void tst_Camera_Settings_GuiCamera::init()
{
    resetSimulation();
}

// init clears up only before a test, so what the last one left behind is cleared here.
void tst_Camera_Settings_GuiCamera::cleanupTestCase()
{
    Sim::reset();
}

void tst_Camera_Settings_GuiCamera::cameraList_data()
{
    QTest::addColumn<int>("cameraInterface");
    QTest::addColumn<QStringList>("camera");
    QTest::addColumn<bool>("driverInstalled");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("current");
    const QStringList defaultCamera = {"default", "default", ""};
    QTest::newRow("default camera") << 1 << defaultCamera << true << QStringList{"Default camera", kFirstText} << 0;
    QTest::newRow("the record's camera is found, not listed twice")
        << 1 << QStringList{"SIM-U5M-C", "1", "4102012345"} << true << QStringList{"Default camera", kFirstText} << 1;
    QTest::newRow("the record's camera is not found")
        << 1 << QStringList{"UI-1480", "7", "999"} << true
        << QStringList{"Default camera", "UI-1480 | Cam.ID: 7 | SN: 999 | Not connected", kFirstText} << 1;
    // Type and id agree with the connected camera, but 999 is not 4102012345. That makes it
    // another camera, so both lines appear.
    QTest::newRow("found under another serial number")
        << 1 << QStringList{"SIM-U5M-C", "1", "999"} << true
        << QStringList{"Default camera", "SIM-U5M-C | Cam.ID: 1 | SN: 999 | Not connected", kFirstText} << 1;
    QTest::newRow("LuCam") << 2 << defaultCamera << true
                           << QStringList{"Default camera", "usb | Cam.ID: 1 | SN: 30012345 | Connected"} << 0;
    // Without a driver no connected camera is found. The record's own camera is still listed, so
    // the box can show the current choice.
    QTest::newRow("no uEye driver") << 1 << QStringList{"SIM-U5M-C", "1", "4102012345"} << false
                                    << QStringList{"Default camera", "SIM-U5M-C | Cam.ID: 1 | SN: 4102012345 | "
                                                                     "Not connected"}
                                    << 1;
}

void tst_Camera_Settings_GuiCamera::cameraList()
{
    QFETCH(int, cameraInterface);
    QFETCH(QStringList, camera);
    QFETCH(bool, driverInstalled);
    QFETCH(QStringList, texts);
    QFETCH(int, current);
    if (!driverInstalled)
        Sim::setDriverVersion("uEye", {false, 0, 0, 0, 0});
    // The function fills in the record's camera for the editor to start with. The driver version
    // is set even earlier, because the list is checked right after construction with no further
    // scan.
    Editor fixture([&](Camera_Settings& s) {
        s.Device.CameraInterface = cameraInterface;
        s.Device.CameraType = camera[0];
        s.Device.CameraDevice = camera[1];
        s.Device.CameraSerialNumber = camera[2];
    });
    const auto* combo = fixture.widget<QComboBox>("m_QComboBox_Camera");
    QCOMPARE(entries(combo), texts);
    QCOMPARE(combo->currentIndex(), current);
    // Not even the row without a driver may bring up a message here.
    QVERIFY(fixture.script.boxes.isEmpty());
    // Listing is no edit.
    QVERIFY(!fixture.editor->isModified());
    QVERIFY(!fixture.changePending());
}

void tst_Camera_Settings_GuiCamera::updateListsNewCameras()
{
    Editor fixture;
    addSecondCamera();
    // The second camera was added after the editor had made its list, so it can only appear
    // through this scan.
    QTest::mouseClick(fixture.widget<QPushButton>("m_QPushButton_CameraTypeUpdate"), Qt::LeftButton);
    QCOMPARE(entries(fixture.widget<QComboBox>("m_QComboBox_Camera")),
             (QStringList{"Default camera", kFirstText, kSecondText}));
    QVERIFY(!fixture.editor->isModified());
}

void tst_Camera_Settings_GuiCamera::failedScanKeepsListAndChoiceTogether_data()
{
    QTest::addColumn<bool>("automationServer");
    QTest::newRow("stand-alone") << false;
    QTest::newRow("automation server") << true;
}

// If a failed scan changed the lines but not the cameras behind them, or the other way round, a
// line would choose a different camera than it shows. The test lets a scan fail and then chooses
// from the old lines.
void tst_Camera_Settings_GuiCamera::failedScanKeepsListAndChoiceTogether()
{
    QFETCH(bool, automationServer);
    addSecondCamera();
    Editor fixture;
    auto* combo = fixture.widget<QComboBox>("m_QComboBox_Camera");
    QCOMPARE(combo->count(), 3);
    // The record names a camera of its own now; then the driver turns out too old to scan.
    fixture.settings().Device.CameraSerialNumber = QStringLiteral("777");
    // Installed, unlike the missing driver in cameraList, but too old for a scan.
    Sim::setDriverVersion("uEye", {true, 4, 0, 0, 0});
    if (automationServer)
        QuendralLibrary::Start(QStringLiteral("tst_Camera_Settings_GuiCamera%1").arg(QCoreApplication::applicationPid()),
                               QStringLiteral("1.0"), QStringLiteral("2024"), nullptr, true);
    QTest::mouseClick(fixture.widget<QPushButton>("m_QPushButton_CameraTypeUpdate"), Qt::LeftButton);
    // Stopped before the checks, because a failed one returns from the function and would leave
    // the server running for the tests after it.
    if (automationServer)
        QuendralLibrary::Stop();

    // As an automation server the program stays silent about the failed scan; stand-alone it shows
    // one critical message.
    if (automationServer) {
        QVERIFY(fixture.script.boxes.isEmpty());
    } else {
        QCOMPARE(fixture.script.titles(), QStringList{"Error"});
        QCOMPARE(fixture.script.boxes.first().text, QStringLiteral("Cannot update the camera list!"));
        QCOMPARE(fixture.script.boxes.first().icon, QMessageBox::Critical);
    }
    // The record's camera with serial number 777 gets no line either: the list is exactly the one
    // from before the failed scan.
    QCOMPARE(entries(combo), (QStringList{"Default camera", kFirstText, kSecondText}));
    // Each line still chooses the camera it shows.
    drive(combo, 2);
    QCOMPARE(fixture.settings().Device.CameraType, QStringLiteral("SIM-U2M"));
    QCOMPARE(fixture.settings().Device.CameraDevice, QStringLiteral("2"));
    QCOMPARE(fixture.settings().Device.CameraSerialNumber, QStringLiteral("4200"));
    drive(combo, 0);
    QCOMPARE(fixture.settings().Device.CameraType, QStringLiteral("default"));
    QCOMPARE(fixture.settings().Device.CameraSerialNumber, QString());
}

void tst_Camera_Settings_GuiCamera::cameraChoiceReopensTheCamera()
{
    addSecondCamera();
    Editor fixture;
    QVERIFY(fixture.open());
    QVERIFY(!fixture.widget<QComboBox>("m_QComboBox_Device_ConnectionMode")->isEnabled());
    // Drops the first opening from the logs and events, so that the counts below belong to the new
    // choice alone.
    Sim::clearLogs();
    fixture.camera.relay.events.clear();

    drive(fixture.widget<QComboBox>("m_QComboBox_Camera"), 2);

    QCOMPARE(fixture.settings().Device.CameraType, QStringLiteral("SIM-U2M"));
    QCOMPARE(fixture.settings().Device.CameraDevice, QStringLiteral("2"));
    QCOMPARE(fixture.settings().Device.CameraSerialNumber, QStringLiteral("4200"));
    QVERIFY(fixture.editor->isModified());
    // This check has to come before the wait. The box is disabled while a camera is open, so
    // enabled here means that the old camera is closed and the new one is not open yet.
    QVERIFY(fixture.widget<QComboBox>("m_QComboBox_Device_ConnectionMode")->isEnabled());
    // Opened again, by serial number.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.events.contains(QStringLiteral("open")), 10000);
    // The choice changes three fields of the record but leads to a single opening.
    QCOMPARE(Sim::openLog().size(), size_t(1));
    QCOMPARE(QString::fromStdString(Sim::openLog().front().device), QStringLiteral("4200"));
    QVERIFY(Sim::state("uEye", 1).open);
    QCOMPARE(fixture.widget<QLineEdit>("m_QLineEdit_Device_Information_CameraDescription")->text(),
             QStringLiteral("SIM-U2M"));
}

void tst_Camera_Settings_GuiCamera::informationOnOpenAndClose()
{
    std::vector<Sim::Camera> cameras = Sim::cameras("uEye");
    // The list is copied, changed and handed back to the simulation. This comes before the
    // opening, after which the form shows the EEPROM text.
    cameras.front().eeprom = "Picker 7, left";
    Sim::setCameras("uEye", cameras);
    Editor fixture;
    auto* gpio = fixture.widget<QCheckBox>("m_QCheckBox_IO_OutputGPIO1");
    auto* eeprom = fixture.widget<QLineEdit>("m_QLineEdit_EEProm_Content");
    auto* description = fixture.widget<QLineEdit>("m_QLineEdit_Device_Information_CameraDescription");
    auto* version = fixture.widget<QLineEdit>("m_QLineEdit_Device_Information_HalconInterfaceVersion");
    QVERIFY(fixture.open());
    QCOMPARE(eeprom->text(), QStringLiteral("Picker 7, left"));
    QCOMPARE(description->text(), QStringLiteral("SIM-U5M-C"));
    QCOMPARE(version->text(), QStringLiteral("V1.0"));

    // Switched on so that closing has a box to clear; with the box off from the start, the check
    // after closing would prove nothing.
    drive(gpio, true);
    QCOMPARE(Sim::state("uEye", 0).ioPort, 1);
    // Empties the log so that parameterNames shows only what comes from the closing. Clearing the
    // box from code must not act like a click, or a parameter would be sent.
    Sim::clearLogs();
    QCOMPARE(int(closeNow(fixture.camera.camera)), 0);
    // The boxes follow the camera without sending it anything.
    QVERIFY(!gpio->isChecked());
    QVERIFY(parameterNames().isEmpty());
    QVERIFY(eeprom->text().isEmpty());
    QVERIFY(description->text().isEmpty());
    QVERIFY(version->text().isEmpty());
    QVERIFY(fixture.script.boxes.isEmpty());
}

void tst_Camera_Settings_GuiCamera::informationQueryFailure()
{
    std::vector<Sim::Camera> cameras = Sim::cameras("uEye");
    cameras.front().hasEeprom = false;
    Sim::setCameras("uEye", cameras);
    Editor fixture;
    QVERIFY(fixture.open());
    // The error text of the failed query is shown in its own field, and the other information is
    // still filled in.
    QCOMPARE(fixture.widget<QLineEdit>("m_QLineEdit_EEProm_Content")->text(),
             QStringLiteral("Error: Cannot set/get the camera 'eeprom_content'"));
    QCOMPARE(fixture.widget<QLineEdit>("m_QLineEdit_Device_Information_CameraDescription")->text(),
             QStringLiteral("SIM-U5M-C"));
}

// The two numbers are the driver's values once the box is on. GPIO 1 and 2 appear as 1 and 2 in
// the I/O port, the flash line as 1 in the digital output. The 0 in each row checks that the other
// value is left alone.
void tst_Camera_Settings_GuiCamera::outputs_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("output");
    QTest::newRow("GPIO 1") << "m_QCheckBox_IO_OutputGPIO1" << 1 << 0;
    QTest::newRow("GPIO 2") << "m_QCheckBox_IO_OutputGPIO2" << 2 << 0;
    QTest::newRow("flash") << "m_QCheckBox_IO_OutputFlash" << 0 << 1;
}

void tst_Camera_Settings_GuiCamera::outputs()
{
    QFETCH(QString, box);
    QFETCH(int, port);
    QFETCH(int, output);
    Editor fixture;
    QVERIFY(fixture.open());
    auto* check = fixture.widget<QCheckBox>(qPrintable(box));
    drive(check, true);
    QCOMPARE(Sim::state("uEye", 0).ioPort, port);
    QCOMPARE(Sim::state("uEye", 0).digitalOutput, output);
    drive(check, false);
    QCOMPARE(Sim::state("uEye", 0).ioPort, 0);
    QCOMPARE(Sim::state("uEye", 0).digitalOutput, 0);
    QVERIFY(fixture.script.boxes.isEmpty());
    // The lines are no settings.
    QVERIFY(!fixture.editor->isModified());
}

// The parameter column names what the driver is made to refuse. It is empty for the closed camera,
// where the refusal needs no injected fault.
void tst_Camera_Settings_GuiCamera::refusedOutputReturnsToItsState_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("text");
    QTest::newRow("camera closed") << false << "m_QCheckBox_IO_OutputGPIO2" << "" << "Camera isn't open!";
    QTest::newRow("port refused") << true << "m_QCheckBox_IO_OutputGPIO1" << "digital_io_port"
                                  << "Cannot set/get the camera I/O ports!";
    QTest::newRow("flash line refused") << true << "m_QCheckBox_IO_OutputFlash" << "digital_output"
                                        << "Cannot set/get the camera I/O ports!";
}

void tst_Camera_Settings_GuiCamera::refusedOutputReturnsToItsState()
{
    QFETCH(bool, open);
    QFETCH(QString, box);
    QFETCH(QString, parameter);
    QFETCH(QString, text);
    Editor fixture;
    if (open)
        QVERIFY(fixture.open());
    // Injected after the opening, so it meets the click and not the parameters sent while the
    // camera opens.
    if (!parameter.isEmpty())
        Sim::injectFault("uEye", Sim::Fault::SetParameterFails, 1, parameter.toStdString());
    auto* check = fixture.widget<QCheckBox>(qPrintable(box));
    drive(check, true);
    QCOMPARE(fixture.script.titles(), QStringList{"Camera error"});
    QCOMPARE(fixture.script.boxes.first().text, text);
    // The box shows the line as it is: off.
    QVERIFY(!check->isChecked());
    QCOMPARE(Sim::state("uEye", 0).ioPort, 0);
    QCOMPARE(Sim::state("uEye", 0).digitalOutput, 0);
}

void tst_Camera_Settings_GuiCamera::flashTakesTheOutputLine()
{
    Editor fixture;
    QVERIFY(fixture.open());
    auto* flashLine = fixture.widget<QCheckBox>("m_QCheckBox_IO_OutputFlash");
    // Turned on by hand first, so that the flash has to take over a line that is in use.
    drive(flashLine, true);
    QCOMPARE(Sim::state("uEye", 0).digitalOutput, 1);

    drive(fixture.widget<QGroupBox>("m_QGroupBox_ExternalFlash_Used"), true);
    QVERIFY(!flashLine->isEnabled());
    QVERIFY(!flashLine->isChecked());
    // The line was switched off before the flash took it, without complaint.
    QCOMPARE(Sim::state("uEye", 0).digitalOutput, 0);
    QVERIFY(fixture.script.boxes.isEmpty());
    QVERIFY(fixture.settings().ExternalFlash.Used);

    // Giving up the flash enables the box again but does not bring back the earlier "on".
    drive(fixture.widget<QGroupBox>("m_QGroupBox_ExternalFlash_Used"), false);
    QVERIFY(flashLine->isEnabled());
    QVERIFY(!flashLine->isChecked());
    // A record with the flash on shows the line taken.
    fixture.settings().ExternalFlash.Used = true;
    // The field was written straight into the record; the refresh makes the form take it over.
    fixture.settings().SetCustom(Camera_Settings::CustomSignal_Refresh, QVariant(false));
    QVERIFY(!flashLine->isEnabled());
}

// The last two columns are what the camera holds afterwards and what the field shows. They differ
// only for the refused clearing, where the text stays in the camera and the field shows the error.
void tst_Camera_Settings_GuiCamera::eepromClear_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("hasEeprom");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true << "" << "";
    QTest::newRow("no") << int(QMessageBox::No) << true << "Picker 7" << "Picker 7";
    QTest::newRow("refused") << int(QMessageBox::Yes) << false << "Picker 7"
                             << "Error: Cannot set/get the camera 'eeprom_content'";
}

void tst_Camera_Settings_GuiCamera::eepromClear()
{
    QFETCH(int, answer);
    QFETCH(bool, hasEeprom);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    std::vector<Sim::Camera> cameras = Sim::cameras("uEye");
    cameras.front().eeprom = "Picker 7";
    cameras.front().hasEeprom = hasEeprom;
    Sim::setCameras("uEye", cameras);
    Editor fixture;
    QVERIFY(fixture.open());
    // The EEPROM group shows once the form is refilled for a uEye camera.
    fixture.settings().SetCustom(Camera_Settings::CustomSignal_Refresh, QVariant(false));
    QVERIFY(!fixture.widget<QGroupBox>("m_QGroupBox_Device_EEProm")->isHidden());
    QVERIFY(fixture.showPage("m_QWidget_Tab_Device"));
    // Set before the click, because the question is answered from this list while the click is
    // still being handled.
    fixture.script.answers = {QMessageBox::StandardButton(answer)};
    QTest::mouseClick(fixture.widget<QPushButton>("m_QPushButton_EEProm_Clear"), Qt::LeftButton);
    QCOMPARE(fixture.script.titles(), QStringList{"Camera EEProm content"});
    QCOMPARE(fixture.script.boxes.first().text, QStringLiteral("Do you want clear the camera EEProm content?"));
    // With No as the default button, a hasty Enter does not erase the content.
    QCOMPARE(fixture.script.boxes.first().defaultButton, QMessageBox::No);
    // Trimmed, so an EEPROM filled with blanks counts as cleared too.
    QCOMPARE(QString::fromStdString(Sim::state("uEye", 0).eeprom).trimmed(), stored);
    QCOMPARE(fixture.widget<QLineEdit>("m_QLineEdit_EEProm_Content")->text(), shown);
}

void tst_Camera_Settings_GuiCamera::cameraErrorIsShown()
{
    Editor fixture;
    // Sent without opening a camera, since the editor only has to turn the code into its text. The
    // box may come after the signal has returned, so the next line retries.
    emit fixture.camera.camera.signal_error(18);
    QTRY_COMPARE(fixture.script.titles(), QStringList{"Camera error"});
    QCOMPARE(fixture.script.boxes.first().text, QStringLiteral("Error: Grab of image timeout occurred!"));
    QCOMPARE(fixture.script.boxes.first().icon, QMessageBox::Critical);
}

void tst_Camera_Settings_GuiCamera::refusedOpenMarksTheValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("why");
    // Inside the range a closed camera's editor knows, outside the camera's.
    QTest::newRow("pixel clock") << "PixelClock" << 90.0 << "m_QLabel_PixelClock"
                                 << "The camera refused pixel_clock = 90: Cannot set the general camera configuration";
    // The record's 4000 reaches the driver as 4000000, so it is multiplied by 1000 on the way, and
    // the message quotes the driver's number.
    QTest::newRow("flash delay") << "StrobeDelay" << 4000.0 << "m_QDoubleSpinBox_ExternalFlash_StrobeDelay"
                                 << "The camera refused strobe_delay = 4000000: Cannot set the camera strobe "
                                    "configuration";
}

void tst_Camera_Settings_GuiCamera::refusedOpenMarksTheValue()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, display);
    QFETCH(QString, why);
    // This camera refuses the flash delay it is given.
    if (field == QLatin1String("StrobeDelay"))
        Sim::injectFault("uEye", Sim::Fault::SetParameterFails, 1, "strobe_delay");
    // Only the value under test is moved to one the camera will refuse. For the flash it is the
    // third member, and the first switches the flash on.
    Editor fixture([&](Camera_Settings& s) {
        if (field == QLatin1String("PixelClock"))
            s.Settings.PixelClock = qint32(value);
        else
            s.ExternalFlash = {true, true, value, 0.0};
    });
    auto* shown = fixture.widget<QWidget>(qPrintable(display));
    QVERIFY(!Camera_Settings_Marks::isMarked(shown));
    QVERIFY(openNow(fixture.camera.camera) != 0);
    // The editor names what the camera would not take, where the value is shown.
    QVERIFY(Camera_Settings_Marks::isMarked(shown));
    QCOMPARE(shown->toolTip(), why);
    QVERIFY(fixture.script.boxes.isEmpty());
    // Once the camera takes the record, the mark goes.
    fixture.settings().Settings.PixelClock = 18;
    // Both values are put right whichever row runs, so one ending serves both.
    fixture.settings().ExternalFlash.StrobeDelay = 0.0;
    QCOMPARE(int(openNow(fixture.camera.camera)), 0);
    QVERIFY(!Camera_Settings_Marks::isMarked(shown));
}

// The record's exposure beyond what the connected camera can do at its frame rate (the
// simulated camera reaches 27.78 ms): the mark names the range as the slider's labels do.
void tst_Camera_Settings_GuiCamera::outOfRangeExposureNamesTheLabelsEnds()
{
    Editor fixture;
    QVERIFY(fixture.open());
    auto* exposure = fixture.widget<QLabel>("m_QLabel_ExposureTime");
    // Retried because the mark may appear a moment after the opening, once the editor has the
    // camera's own range.
    QTRY_VERIFY(Camera_Settings_Marks::isMarked(exposure));
    const QString minimum = fixture.widget<QLabel>("m_QLabel_ExposureTime_Minimum")->text();
    const QString maximum = fixture.widget<QLabel>("m_QLabel_ExposureTime_Maximum")->text();
    // 27.78 is cut to 27.7 and not rounded to 27.8, which would name an end that the camera cannot
    // reach.
    QCOMPARE(maximum, QStringLiteral("27.7"));
    // Built from the label texts, so a tooltip that rounds differently from the labels fails.
    QCOMPARE(exposure->toolTip(), QStringLiteral("Outside the range %1 to %2").arg(minimum, maximum));
}

void tst_Camera_Settings_GuiCamera::refusedPushIsShownOnceAndNamed()
{
    Editor fixture;
    QVERIFY(fixture.open());
    // Makes a change and waits up to 10 seconds for the relay to count another settings report.
    // The count is taken before the change, so a report that arrives during it is not missed. The
    // result is false if none comes.
    const auto pushed = [&fixture](const std::function<void()>& change) {
        const int before = fixture.camera.relay.settingsChanged;
        change();
        return QTest::qWaitFor([&] { return fixture.camera.relay.settingsChanged > before; }, 10000);
    };
    // A record taken over from elsewhere holds a gamma the camera does not take.
    QVERIFY(pushed([&fixture] {
        fixture.settings().Settings.GammaCorrection = 20.0;
        // Writing the member alone is silent; this call announces the change so that the record
        // goes to the camera.
        fixture.settings().setChanged(0);
    }));
    QTRY_COMPARE(fixture.script.titles(), QStringList{"Camera error"});
    QCOMPARE(fixture.script.boxes.first().text,
             QStringLiteral("Error: Cannot set the general camera configuration!\nThe camera refused gamma = 20."));
    QVERIFY(Camera_Settings_Marks::isMarked(fixture.widget<QLabel>("m_QLabel_GammaCorrection")));
    // Every later edit tries the gamma again, but the box came once.
    QVERIFY(pushed([&fixture] { drive(fixture.widget<QSlider>("m_QSlider_GainMaster"), 7); }));
    // A value other than 7, since a slider set to the position it already has reports no change.
    QVERIFY(pushed([&fixture] { drive(fixture.widget<QSlider>("m_QSlider_GainMaster"), 8); }));
    QCOMPARE(fixture.script.boxes.size(), 1);
    QVERIFY(Camera_Settings_Marks::isMarked(fixture.widget<QLabel>("m_QLabel_GammaCorrection")));
    // The operator's own gamma is one the camera takes.
    QVERIFY(pushed([&fixture] { drive(fixture.widget<QSlider>("m_QSlider_GammaCorrection"), 20); }));
    QCOMPARE(fixture.script.boxes.size(), 1);
    QVERIFY(!Camera_Settings_Marks::isMarked(fixture.widget<QLabel>("m_QLabel_GammaCorrection")));
}

void tst_Camera_Settings_GuiCamera::iniFile()
{
    Editor fixture([](Camera_Settings& s) { s.Device.UseCameraIniFile = true; });
    QVERIFY(fixture.showPage("m_QWidget_Tab_Device"));
    auto* button = fixture.widget<QPushButton>("m_QPushButton_Device_CameraIniFile");
    const QString inside = QDir(libraryApplicationPath()).filePath(QStringLiteral("settings/camera/uEye.ini"));
    // One answer for each click: a file inside the program's folder, an empty name for a cancelled
    // dialog, and a file elsewhere with a ".." in its path.
    fixture.script.fileAnswers = {inside, QString(), QStringLiteral("/opt/cameras/../cameras/uEye.ini")};

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(fixture.script.files.size(), 1);
    // Refers into the list of requests, which the next click extends and may move in memory, so it
    // is used only up to there.
    const MessageBox_Helper::FileRequest& first = fixture.script.files.at(0);
    QCOMPARE(first.kind, MessageBox_Helper::FileRequest::OpenFile);
    QCOMPARE(first.caption, QStringLiteral("Camera ini file ..."));
    QCOMPARE(first.directory, QStringLiteral("settings/camera"));
    QCOMPARE(first.filter, QStringLiteral("*.ini"));
    // Inside the program's folder the file is kept relative to it.
    QCOMPARE(fixture.settings().Device.CameraIniFile, QStringLiteral("settings/camera/uEye.ini"));
    QVERIFY(fixture.editor->isModified());

    // A cancelled dialog starts where the field points and changes nothing.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(fixture.script.files.size(), 2);
    QCOMPARE(fixture.script.files.at(1).directory, QStringLiteral("settings/camera/uEye.ini"));
    QCOMPARE(fixture.settings().Device.CameraIniFile, QStringLiteral("settings/camera/uEye.ini"));

    // Outside the program's folder the path stays absolute, but it is tidied:
    // "/opt/cameras/../cameras" goes up to /opt and down again, which leaves /opt/cameras.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(fixture.settings().Device.CameraIniFile, QStringLiteral("/opt/cameras/uEye.ini"));
    // The relative paths above hold only while the working directory is the program's folder, so
    // the dialogs have to leave it there.
    QCOMPARE(QDir::currentPath(), libraryApplicationPath());
}

void tst_Camera_Settings_GuiCamera::editsWhileTheCameraGrabs()
{
    Editor fixture;
    QVERIFY(fixture.open());
    fixture.camera.camera.SetLiveMode(true);
    // Two pictures show that live mode is running before the first edit is made.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.pictures.size() >= 2, 10000);
    auto* exposure = fixture.widget<QSlider>("m_QSlider_ExposureTime");
    auto* pixelClock = fixture.widget<QSlider>("m_QSlider_PixelClock");
    // Edits and refills, whose setters reach the camera from this thread, between live grabs.
    for (int i = 0; i < 20; ++i) {
        // Counted before the edits of each round. At least one more picture has to follow, so a
        // stalled grab is noticed in the round that caused it.
        const qsizetype seen = fixture.camera.relay.pictures.size();
        // The positions run from 50 to 69, so each round is a real change. The last one, 69,
        // arrives as 6.9, a tenth for each step.
        drive(exposure, 50 + i);
        drive(pixelClock, 10 + i);
        fixture.settings().SetCustom(Camera_Settings::CustomSignal_Refresh, QVariant(false));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.pictures.size() > seen, 10000);
    }
    fixture.camera.camera.SetLiveMode(false);
    // The edits reach the camera with a delay. The last round sets the pixel clock to 10 + 19 = 29
    // after the exposure, so once 29 has arrived the last exposure is expected with it.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.camera.camera.GetSettingsCopy().Settings.PixelClock, 29, 10000);
    QCOMPARE(fixture.camera.camera.GetSettingsCopy().Settings.ExposureTime, 6.9);
    QVERIFY(!fixture.camera.relay.pictureErrors.contains(14));
    QVERIFY(fixture.camera.relay.errors.isEmpty());
    QVERIFY(fixture.script.boxes.isEmpty());
}

// The editor consists of widgets and needs a full QApplication, which this macro creates.
QTEST_MAIN(tst_Camera_Settings_GuiCamera)
#include "tst_Camera_Settings_GuiCamera.moc"
