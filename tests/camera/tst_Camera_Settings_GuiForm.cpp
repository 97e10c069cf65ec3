// The camera settings editor's form: the widgets the main window and the operator rely on,
// the ranges of a closed camera, the enabling rules by camera kind and colour settings, the
// title, and what showing a record must never do to it.

#include "CameraSettingsGuiFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <map>

using namespace CameraTestSupport;
using CameraSettingsGuiFixture::Editor;
using CameraSettingsGuiFixture::drive;
using CameraSettingsGuiFixture::entries;

// Most tests build an Editor from a function that changes the record first, then compare what the
// widgets show with what the record holds. Showing must not write back, while an operator's edit
// must. Slots with the suffix _data supply the rows for the test of the same name.
class tst_Camera_Settings_GuiForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void namedWidgets();
    void entriesAndSpecialTexts();
    void closedCameraRanges();
    void outOfRangeValuesAreShownUnchanged_data();
    void outOfRangeValuesAreShownUnchanged();
    void spinBoxesShowAFilesValue_data();
    void spinBoxesShowAFilesValue();
    void openCameraRangesFollowItsSettings();
    void rangeLabelsNameTheSliderEnds_data();
    void rangeLabelsNameTheSliderEnds();
    void interfaceControls_data();
    void interfaceControls();
    void driverVersionText_data();
    void driverVersionText();
    void whiteBalanceRules_data();
    void whiteBalanceRules();
    void connectionModeRule_data();
    void connectionModeRule();
    void unknownEdgeModeShowsNoEntry();
    void reportsWithoutAChoiceWriteNothing();
    void title();
    void visibilityReachesTheMainWindow();
    void withoutMainWindowNothingIsReported();
    void withoutCameraTheEditorIsInert();
};

void tst_Camera_Settings_GuiForm::initTestCase()
{
    prepareCameraTests();
}

void tst_Camera_Settings_GuiForm::init()
{
    // Tests here change the simulation, for instance the driver version, so it is put back before
    // each test and each table row.
    resetSimulation();
}

void tst_Camera_Settings_GuiForm::cleanupTestCase()
{
    Sim::reset();
}

void tst_Camera_Settings_GuiForm::namedWidgets()
{
    Editor fixture;
    // The editor and the dock around it have the same object name, so a search by name alone can
    // meet either of them.
    QCOMPARE(fixture.editor->objectName(), QStringLiteral("Camera_Settings_Gui"));
    QCOMPARE(fixture.dock.objectName(), QStringLiteral("Camera_Settings_Gui"));
    // Each entry pairs a Qt class name with the object names that must belong to it. Renaming a
    // widget or changing its class in the form breaks this table.
    const QList<QPair<const char*, QStringList>> kinds = {
        {"QTabWidget", {"m_QTabWidget_Settings"}},
        {"QWidget",
         {"m_QWidget_Tab_Basic", "m_QWidget_Tab_Enhancement", "m_QWidget_Tab_WhiteBalance", "m_QWidget_Tab_Trigger_Flash",
          "m_QWidget_Tab_Device", "m_QWidget_WhiteBalance"}},
        {"QPushButton",
         {"m_QPushButton_Load", "m_QPushButton_Save", "m_QPushButton_SaveAs", "m_QPushButton_Default",
          "m_QPushButton_ExposureTime_Minus", "m_QPushButton_ExposureTime_Plus", "m_QPushButton_CameraTypeUpdate",
          "m_QPushButton_Device_CameraIniFile", "m_QPushButton_EEProm_Clear"}},
        {"QRadioButton",
         {"m_QRadioButton_ColorMode_Gray", "m_QRadioButton_ColorMode_Color", "m_QRadioButton_EdgeEnhancement_Disable",
          "m_QRadioButton_EdgeEnhancement_Weak", "m_QRadioButton_EdgeEnhancement_Strong"}},
        {"QSlider",
         {"m_QSlider_ExposureTime", "m_QSlider_PixelClock", "m_QSlider_FrameRate", "m_QSlider_GainMaster",
          "m_QSlider_GammaCorrection", "m_QSlider_WhiteBalance_R", "m_QSlider_WhiteBalance_G",
          "m_QSlider_WhiteBalance_B"}},
        {"QLabel",
         {"m_QLabel_ExposureTime", "m_QLabel_ExposureTime_Minimum", "m_QLabel_ExposureTime_Maximum",
          "m_QLabel_PixelClock", "m_QLabel_PixelClock_Minimum", "m_QLabel_PixelClock_Maximum", "m_QLabel_FrameRate",
          "m_QLabel_FrameRate_Minimum", "m_QLabel_FrameRate_Maximum", "m_QLabel_GainMaster",
          "m_QLabel_GammaCorrection", "m_QLabel_WhiteBalance_R", "m_QLabel_WhiteBalance_G", "m_QLabel_WhiteBalance_B",
          "m_QLabel_Device_ConnectionMode"}},
        {"QCheckBox",
         {"m_QCheckBox_Picture_MirrorLeftRight", "m_QCheckBox_Picture_MirrorUpDown",
          "m_QCheckBox_ExternalFlash_StrobeInvert", "m_QCheckBox_IO_OutputGPIO1", "m_QCheckBox_IO_OutputGPIO2",
          "m_QCheckBox_IO_OutputFlash"}},
        {"QComboBox",
         {"m_QComboBox_Picture_Rotate", "m_QComboBox_WhiteBalanceMode", "m_QComboBox_ExternalTrigger_TriggerSignal",
          "m_QComboBox_CameraInterface", "m_QComboBox_Camera", "m_QComboBox_Device_ConnectionMode"}},
        {"QSpinBox", {"m_QSpinBox_Picture_Multiples", "m_QSpinBox_ExternalTrigger_TriggerTimeout"}},
        {"QDoubleSpinBox",
         {"m_QDoubleSpinBox_ExternalTrigger_TriggerDelay", "m_QDoubleSpinBox_ExternalFlash_StrobeDelay",
          "m_QDoubleSpinBox_ExternalFlash_StrobeDuration"}},
        {"QGroupBox",
         {"m_QGroupBox_EdgeEnhancement", "m_QGroupBox_PixelClock", "m_QGroupBox_FrameRate",
          "m_QGroupBox_ExternalTrigger_Used", "m_QGroupBox_ExternalFlash_Used", "m_QGroupBox_Device_UseCameraIniFile",
          "m_QGroupBox_Device_EEProm"}},
        {"QLineEdit",
         {"m_QLineEdit_Device_CameraIniFile", "m_QLineEdit_EEProm_Content",
          "m_QLineEdit_Device_Information_CameraDescription", "m_QLineEdit_Device_Information_HalconInterfaceVersion",
          "m_QLineEdit_Device_Information_UEyeDriverVersion"}},
    };
    for (const auto& [kind, names] : kinds) {
        for (const QString& name : names) {
            // The search asks for a plain QWidget, so a missing name fails here and a widget of
            // the wrong class fails in the next check. Both messages give the name.
            QWidget* widget = fixture.editor->findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            // inherits() also accepts classes derived from the one named, so the form may use its
            // own subclass of a Qt widget.
            QVERIFY2(widget->inherits(kind), qPrintable(name));
        }
    }
    for (QGroupBox* group : fixture.editor->findChildren<QGroupBox*>())
        QVERIFY2(group->isFlat(), qPrintable(group->objectName()));
    // These groups have a check box of their own in the title, which switches the group's contents
    // on and off.
    for (const char* name : {"m_QGroupBox_FrameRate", "m_QGroupBox_ExternalTrigger_Used",
                             "m_QGroupBox_ExternalFlash_Used", "m_QGroupBox_Device_UseCameraIniFile"})
        QVERIFY2(fixture.widget<QGroupBox>(name)->isCheckable(), name);
    const auto* tabs = fixture.widget<QTabWidget>("m_QTabWidget_Settings");
    QCOMPARE(tabs->count(), 5);
    // A new editor must open on the first page.
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("m_QWidget_Tab_Basic"));
    QStringList pages;
    for (int i = 0; i < tabs->count(); ++i)
        pages.append(tabs->tabText(i));
    // The texts are compared in order, so moving a page fails as well as renaming it.
    QCOMPARE(pages, (QStringList{"Basic", "Enhancement", "White balance", "Trigger/Flash/IO", "Device"}));
    QVERIFY(fixture.widget<QLineEdit>("m_QLineEdit_EEProm_Content")->isReadOnly());
}

void tst_Camera_Settings_GuiForm::entriesAndSpecialTexts()
{
    Editor fixture;
    // The order of the entries matters as much as their words, because the record stores a number
    // that is derived from the position in the list.
    QCOMPARE(entries(fixture.widget<QComboBox>("m_QComboBox_Picture_Rotate")),
             (QStringList{"none", "+ 90 [degree]", "- 90 [degree]", "+ 180 [degree]"}));
    QCOMPARE(entries(fixture.widget<QComboBox>("m_QComboBox_WhiteBalanceMode")),
             (QStringList{"disable", "auto", "auto once", "user"}));
    QCOMPARE(entries(fixture.widget<QComboBox>("m_QComboBox_ExternalTrigger_TriggerSignal")),
             QStringList{"falling edge"});
    // Index 0 is interface 1 and index 1 is interface 2; swapping the entries would make existing
    // records show the wrong interface.
    QCOMPARE(entries(fixture.widget<QComboBox>("m_QComboBox_CameraInterface")), (QStringList{"uEye", "LuCam"}));
    QCOMPARE(entries(fixture.widget<QComboBox>("m_QComboBox_Device_ConnectionMode")),
             (QStringList{"Camera serial number", "Camra ID", "Camery type"}));

    // The lowest value of these boxes means "not used" and says so.
    auto* multiples = fixture.widget<QSpinBox>("m_QSpinBox_Picture_Multiples");
    // The range starts at 1 and not at 0: a single picture means that nothing is averaged, and
    // this lowest value is the one shown as "off".
    QCOMPARE(multiples->minimum(), 1);
    QCOMPARE(multiples->maximum(), 20);
    // The value is set explicitly, so the check of the text does not depend on the record's
    // default.
    multiples->setValue(1);
    QCOMPARE(multiples->text(), QStringLiteral("off"));
    auto* timeout = fixture.widget<QSpinBox>("m_QSpinBox_ExternalTrigger_TriggerTimeout");
    QCOMPARE(timeout->maximum(), 99999);
    // A time-out of 0 does not mean "at once" but waiting without a limit, which is why the box
    // shows a word in place of the number.
    timeout->setValue(0);
    QCOMPARE(timeout->text(), QStringLiteral("endless"));
    // The flash duration has a text of its own, because 0 there does not switch the flash off but
    // ties it to the exposure time.
    const QList<QPair<const char*, QString>> doubles = {{"m_QDoubleSpinBox_ExternalTrigger_TriggerDelay", "off"},
                                                        {"m_QDoubleSpinBox_ExternalFlash_StrobeDelay", "off"},
                                                        {"m_QDoubleSpinBox_ExternalFlash_StrobeDuration",
                                                         "exposure time"}};
    for (const auto& [name, text] : doubles) {
        auto* box = fixture.widget<QDoubleSpinBox>(name);
        QCOMPARE(box->decimals(), 2);
        QCOMPARE(box->singleStep(), 10.0);
        // Qt shows the special text only while the value equals the box's minimum. The check
        // therefore also proves that the minimum is 0.
        box->setValue(0.0);
        QCOMPARE(box->text(), text);
    }
    // The limits differ: the trigger delay goes up to 5000, the flash duration only up to 4000.
    QCOMPARE(fixture.widget<QDoubleSpinBox>("m_QDoubleSpinBox_ExternalTrigger_TriggerDelay")->maximum(), 5000.0);
    QCOMPARE(fixture.widget<QDoubleSpinBox>("m_QDoubleSpinBox_ExternalFlash_StrobeDuration")->maximum(), 4000.0);
}

void tst_Camera_Settings_GuiForm::closedCameraRanges()
{
    // No camera is opened in this test, so the ranges are the editor's own and not those of a
    // device.
    Editor fixture;
    // The slider's ends are the tenths inside the range: none stands for a value below it.
    const auto* exposure = fixture.widget<QSlider>("m_QSlider_ExposureTime");
    // Positions are tenths of the value: 1 stands for 0.1 and 50000 for 5000.0, which the two
    // labels below repeat as text.
    QCOMPARE(exposure->minimum(), 1);
    QCOMPARE(exposure->maximum(), 50000);
    QCOMPARE(exposure->tickInterval(), 500);
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_ExposureTime_Minimum")->text(), QStringLiteral("0.1"));
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_ExposureTime_Maximum")->text(), QStringLiteral("5000.0"));
    // The default exposure time of 200.0 stands at position 2000.
    QCOMPARE(exposure->value(), 2000);
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_ExposureTime")->text(), QStringLiteral("200.0"));

    const auto* frameRate = fixture.widget<QSlider>("m_QSlider_FrameRate");
    // The frame rate is counted in tenths as well: position 1000 is 100.0, and the default
    // position of 40 is 4.0 frames per second.
    QCOMPARE(frameRate->minimum(), 1);
    QCOMPARE(frameRate->maximum(), 1000);
    QCOMPARE(frameRate->tickInterval(), 5);
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_FrameRate_Minimum")->text(), QStringLiteral("0.1"));
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_FrameRate_Maximum")->text(), QStringLiteral("100.0"));
    QCOMPARE(frameRate->value(), 40);

    const auto* pixelClock = fixture.widget<QSlider>("m_QSlider_PixelClock");
    // The pixel clock is a whole number, so the position is the value itself and the labels have
    // no decimal place.
    QCOMPARE(pixelClock->minimum(), 5);
    QCOMPARE(pixelClock->maximum(), 100);
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_PixelClock_Minimum")->text(), QStringLiteral("5"));
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_PixelClock_Maximum")->text(), QStringLiteral("100"));
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_PixelClock")->text(), QStringLiteral("18"));
    QVERIFY(!fixture.widget<QGroupBox>("m_QGroupBox_FrameRate")->isChecked());
    // The defaults lie inside every range.
    for (QWidget* widget : fixture.editor->findChildren<QWidget*>())
        QVERIFY2(!Camera_Settings_Marks::isMarked(widget), qPrintable(widget->objectName()));
}

void tst_Camera_Settings_GuiForm::outOfRangeValuesAreShownUnchanged_data()
{
    QTest::addColumn<QString>("field");
    // One column of type double serves all fields; the test converts the value to the type of the
    // field.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    // The mark's tool tip, with the ends the slider's labels name; empty: not marked.
    QTest::addColumn<QString>("range");
    // A pixel clock of 200 puts the slider at its end, 100, while the label still says 200.
    QTest::newRow("pixel clock above") << "PixelClock" << 200.0 << "m_QSlider_PixelClock" << 100
                                       << "m_QLabel_PixelClock" << "200" << "Outside the range 5 to 100";
    QTest::newRow("exposure above") << "ExposureTime" << 9000.0 << "m_QSlider_ExposureTime" << 50000
                                    << "m_QLabel_ExposureTime" << "9000.0" << "Outside the range 0.1 to 5000.0";
    QTest::newRow("exposure negative") << "ExposureTime" << -3.0 << "m_QSlider_ExposureTime" << 1
                                       << "m_QLabel_ExposureTime" << "-3.0" << "Outside the range 0.1 to 5000.0";
    // Zero is outside too, because the range starts at 0.1. The slider stands at position 1, which
    // alone would look like 0.1, so the mark has to tell the difference.
    QTest::newRow("exposure 0") << "ExposureTime" << 0.0 << "m_QSlider_ExposureTime" << 1 << "m_QLabel_ExposureTime"
                                << "0.0" << "Outside the range 0.1 to 5000.0";
    // Ten times this value does not fit into an int, so it must be limited to the range before it
    // becomes a position. The expected text is formatted here in the same way, as it has about 300
    // digits.
    QTest::newRow("exposure beyond any slider") << "ExposureTime" << 1e300 << "m_QSlider_ExposureTime" << 50000
                                                << "m_QLabel_ExposureTime" << QString::asprintf("%.1f", 1e300)
                                                << "Outside the range 0.1 to 5000.0";
    // The end itself belongs to the range: the position is the same as for 9000.0, but without the
    // mark.
    QTest::newRow("exposure at the range's end") << "ExposureTime" << 5000.0 << "m_QSlider_ExposureTime" << 50000
                                                 << "m_QLabel_ExposureTime" << "5000.0" << "";
    QTest::newRow("frame rate above") << "FrameRate" << 250.0 << "m_QSlider_FrameRate" << 1000 << "m_QLabel_FrameRate"
                                      << "250.0" << "Outside the range 0.1 to 100.0";
    // Gamma is counted in tenths from 0.5 to 5.0, so 7.5 stops at position 50 and 2.5 in the next
    // row stands at 25.
    QTest::newRow("gamma above") << "GammaCorrection" << 7.5 << "m_QSlider_GammaCorrection" << 50
                                 << "m_QLabel_GammaCorrection" << "7.5" << "Outside the range 0.5 to 5.0";
    QTest::newRow("gamma inside") << "GammaCorrection" << 2.5 << "m_QSlider_GammaCorrection" << 25
                                  << "m_QLabel_GammaCorrection" << "2.5" << "";
    // The gain is a whole number: 300 stops at position 100, and the label shows no decimals.
    QTest::newRow("gain above") << "GainMaster" << 300.0 << "m_QSlider_GainMaster" << 100 << "m_QLabel_GainMaster"
                                << "300" << "Outside the range 0 to 100";
}

void tst_Camera_Settings_GuiForm::outOfRangeValuesAreShownUnchanged()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, slider);
    QFETCH(int, position);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QString, range);
    // The row's field name selects the member to set. Gamma is the last branch, so a new field in
    // the table needs a branch of its own before it.
    const auto set = [&](Camera_Settings& s) {
        if (field == QLatin1String("PixelClock"))
            s.Settings.PixelClock = qint32(value);
        else if (field == QLatin1String("ExposureTime"))
            s.Settings.ExposureTime = value;
        else if (field == QLatin1String("FrameRate"))
            s.Settings.FrameRate = value;
        else if (field == QLatin1String("GainMaster"))
            s.Settings.GainMaster = quint16(value);
        else
            s.Settings.GammaCorrection = value;
    };
    // The function changes the record for the editor to show; the value does not pass through a
    // widget and so is not limited by one.
    Editor fixture(set);
    Camera_Settings_Data expected = fixture.settings().data();
    // Showing the record leaves it as it is, unmarked and without a change notice.
    QVERIFY(fixture.settings().data() == expected);
    // Moving the slider to its nearest end makes it report a value. If that report were taken for
    // an edit, 9000.0 would become 5000.0 and the record would count as modified just by being
    // shown.
    QVERIFY(!fixture.editor->isModified());
    QVERIFY(!fixture.changePending());
    QCOMPARE(fixture.widget<QSlider>(qPrintable(slider))->value(), position);
    auto* shown = fixture.widget<QLabel>(qPrintable(label));
    QCOMPARE(shown->text(), text);
    QCOMPARE(Camera_Settings_Marks::isMarked(shown), !range.isEmpty());
    // An unmarked label has no tool tip, so the empty text of a row inside the range is compared
    // here too.
    QCOMPARE(shown->toolTip(), range);
    // So does a refill.
    fixture.settings().SetCustom(Camera_Settings::CustomSignal_Refresh, QVariant(false));
    // The refill sets all widgets again while they already show the record. It must not write the
    // limited slider position back either.
    QVERIFY(fixture.settings().data() == expected);
    QVERIFY(!fixture.editor->isModified());
    QVERIFY(!fixture.changePending());
    QCOMPARE(Camera_Settings_Marks::isMarked(shown), !range.isEmpty());
    // The slider's own edit stores a value of the range and takes the mark away.
    QVERIFY(drive(fixture.widget<QSlider>(qPrintable(slider)), position == 1 ? 2 : position - 1));
    // The slider was moved one step inwards, for example from 100 to 99, or from 1 to 2 at the
    // lower end. Moving it to where it already stands would report no change.
    QVERIFY(!Camera_Settings_Marks::isMarked(shown));
}

void tst_Camera_Settings_GuiForm::spinBoxesShowAFilesValue_data()
{
    // Unlike a slider, a spin box shows the number itself, so there is no separate position
    // column. The box must be able to hold a value outside its normal range until the operator
    // edits it.
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("box");
    // The mark's tool tip, with the ends the slider's labels name; empty: not marked.
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("steps");     // the operator's steps, then
    QTest::addColumn<double>("stored"); // the value stored
    // One step down from 25 would be 24, which is still above the range, so the edit must end at
    // 20.
    QTest::newRow("pictures averaged above") << "Multiples" << 25.0 << "m_QSpinBox_Picture_Multiples"
                                             << "Outside the range 1 to 20" << -1 << 20.0;
    // A value inside the range changes by one ordinary step, from 5 to 6, and never has a mark.
    QTest::newRow("pictures averaged inside") << "Multiples" << 5.0 << "m_QSpinBox_Picture_Multiples" << "" << 1
                                              << 6.0;
    // These boxes step by 10. From 6000 a step down gives 5990, and the limit turns this into
    // 5000.
    QTest::newRow("trigger delay above") << "TriggerDelay" << 6000.0 << "m_QDoubleSpinBox_ExternalTrigger_TriggerDelay"
                                         << "Outside the range 0 to 5000" << -1 << 5000.0;
    // One step of 10 up from -5 gives 5, which is inside the range and is stored without being
    // limited.
    QTest::newRow("flash delay negative") << "StrobeDelay" << -5.0 << "m_QDoubleSpinBox_ExternalFlash_StrobeDelay"
                                          << "Outside the range 0 to 4000" << 1 << 5.0;
    // The step from 200000 to 199999 is still too high, so 99999 is stored.
    QTest::newRow("trigger time-out above") << "TriggerTimeout" << 200000.0
                                            << "m_QSpinBox_ExternalTrigger_TriggerTimeout"
                                            << "Outside the range 0 to 99999" << -1 << 99999.0;
}

void tst_Camera_Settings_GuiForm::spinBoxesShowAFilesValue()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, box);
    QFETCH(QString, range);
    QFETCH(int, steps);
    QFETCH(double, stored);
    // Trigger and flash are switched on in every row, so their values are tested while they are in
    // use.
    Editor fixture([&](Camera_Settings& s) {
        s.ExternalTrigger.Used = true;
        s.ExternalFlash.Used = true;
        if (field == QLatin1String("Multiples"))
            s.Picture.Multiples = quint16(value);
        else if (field == QLatin1String("TriggerDelay"))
            s.ExternalTrigger.TriggerDelay = value;
        else if (field == QLatin1String("StrobeDelay"))
            s.ExternalFlash.StrobeDelay = value;
        else
            s.ExternalTrigger.TriggerTimeout = quint32(value);
    });
    // The common base class lets one test cover whole-number and decimal boxes. It offers stepBy()
    // but no value(), so the number is read through WidgetInput::shown().
    auto* spinBox = fixture.widget<QAbstractSpinBox>(qPrintable(box));
    // Shown as it is, marked when outside the box's range, and not stored back.
    QCOMPARE(WidgetInput::shown(spinBox).toDouble(), value);
    QCOMPARE(Camera_Settings_Marks::isMarked(spinBox), !range.isEmpty());
    // The tool tip must give the normal range, not the widened one that lets the box show the
    // file's value.
    QCOMPARE(spinBox->toolTip(), range);
    QVERIFY(!fixture.editor->isModified());
    QVERIFY(!fixture.changePending());
    // An edit stores a value of the box's range only, and the box is back to that range.
    spinBox->stepBy(steps);
    // The step goes through the box as an operator's arrow click would, and what the box shows
    // must agree with what is stored.
    QCOMPARE(WidgetInput::shown(spinBox).toDouble(), stored);
    // The map is built after the step, so it holds the record's values from after the edit. It
    // lists the four field names of the table, and at() throws for a name it does not know.
    const std::map<QString, double> now = {
        {QStringLiteral("Multiples"), fixture.settings().Picture.Multiples},
        {QStringLiteral("TriggerDelay"), fixture.settings().ExternalTrigger.TriggerDelay},
        {QStringLiteral("StrobeDelay"), fixture.settings().ExternalFlash.StrobeDelay},
        {QStringLiteral("TriggerTimeout"), double(fixture.settings().ExternalTrigger.TriggerTimeout)}};
    QCOMPARE(now.at(field), stored);
    QVERIFY(!Camera_Settings_Marks::isMarked(spinBox));
    // The mark for unsaved changes comes with the edit; showing the same value before did not set
    // it.
    QVERIFY(fixture.editor->isModified());
}

void tst_Camera_Settings_GuiForm::openCameraRangesFollowItsSettings()
{
    // A uEye camera of the simulation: pixel clock 5 to 43 MHz, two frames per second and MHz.
    Editor fixture([](Camera_Settings& s) {
        // At 10 MHz the simulated camera reaches 2 x 10 = 20 frames per second, which gives the
        // frame rate slider its maximum of 200 tenths.
        s.Settings.PixelClock = 10;
        // With the highest frame rate switched off, the camera runs at the 8.0 set below. One
        // frame then lasts 1000 / 8 = 125 ms, and this is the longest exposure time.
        s.Settings.FrameRateMaxMode = false;
        s.Settings.FrameRate = 8.0;
        s.Settings.ExposureTime = 100.0;
    });
    // The expected ranges exist only with an open camera; until then the editor shows the wider
    // ranges of a closed one.
    QVERIFY(fixture.open());
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_PixelClock_Minimum")->text(), QStringLiteral("5"));
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_PixelClock_Maximum")->text(), QStringLiteral("43"));
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_PixelClock")->maximum(), 43);
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_FrameRate_Minimum")->text(), QStringLiteral("0.5"));
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_FrameRate_Maximum")->text(), QStringLiteral("20.0"));
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_FrameRate")->maximum(), 200);
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_FrameRate")->tickInterval(), 2);
    // The limit follows from the frame rate of 8.0 and not from the highest possible rate; at 20
    // frames per second it would be 50 ms.
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_ExposureTime_Maximum")->text(), QStringLiteral("125.0"));
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_ExposureTime")->maximum(), 1250);
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_ExposureTime")->tickInterval(), 50);
    // The exposure time of 100.0 lies below the limit of 125.0, so the slider can stand at its
    // true position.
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_ExposureTime")->value(), 1000);

    // A faster pixel clock allows a faster frame rate; the camera's ranges follow once it
    // has taken the new value.
    fixture.changeNotices->clear();
    // The count before the edit. An increase shows that the camera has taken new settings,
    // whatever opening it has already added.
    const int pushes = fixture.camera.relay.settingsChanged;
    drive(fixture.widget<QSlider>("m_QSlider_PixelClock"), 20);
    // The camera takes the value while the event loop runs, so the test first waits for its report
    // and then for the label.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.camera.relay.settingsChanged > pushes, 10000);
    // 20 MHz at two frames per second and MHz gives 40.0, twice the limit from before.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.widget<QLabel>("m_QLabel_FrameRate_Maximum")->text(), QStringLiteral("40.0"),
                              10000);
    // Read without another wait: the slider's range must already be in place once its label has
    // changed.
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_FrameRate")->maximum(), 400);
    QCOMPARE(fixture.widget<QSlider>("m_QSlider_FrameRate")->tickInterval(), 4);
    QCOMPARE(fixture.settings().Settings.PixelClock, 20);
}

void tst_Camera_Settings_GuiForm::rangeLabelsNameTheSliderEnds_data()
{
    QTest::addColumn<bool>("open");
    // True where the exposure time of 200.0 is longer than the camera allows, so that the label
    // must be marked.
    QTest::addColumn<bool>("exposureBeyond");
    QTest::newRow("closed camera") << false << false;
    // The defaults' 200 ms against a camera that runs at its highest frame rate.
    QTest::newRow("simulated camera with the defaults") << true << true;
}

// A range label tells a value the slider takes, not the camera's own limit rounded to a
// tenth it cannot reach.
void tst_Camera_Settings_GuiForm::rangeLabelsNameTheSliderEnds()
{
    QFETCH(bool, open);
    QFETCH(bool, exposureBeyond);
    // The record is left at its defaults in both rows, so the exposure time is 200.0 each time and
    // only the range differs.
    Editor fixture;
    if (open)
        QVERIFY(fixture.open());
    // Turns a slider position into the text its label should have: position 1 gives "0.1" and 1250
    // gives "125.0".
    const auto tenth = [](int position) { return QString::asprintf("%.1f", position / 10.0); };
    // Both widgets are found by building their object names from this part, so the names of slider
    // and labels must keep the same pattern.
    for (const char* name : {"ExposureTime", "FrameRate"}) {
        const QString prefix = QStringLiteral("m_QLabel_") + QLatin1String(name);
        const auto* slider = fixture.widget<QSlider>(qPrintable(QStringLiteral("m_QSlider_") + QLatin1String(name)));
        // After opening, the camera's ranges can arrive later. The macro evaluates both sides
        // again on each try, so label and slider are compared in their present state.
        QTRY_COMPARE(fixture.widget<QLabel>(qPrintable(prefix + QStringLiteral("_Minimum")))->text(),
                     tenth(slider->minimum()));
        QTRY_COMPARE(fixture.widget<QLabel>(qPrintable(prefix + QStringLiteral("_Maximum")))->text(),
                     tenth(slider->maximum()));
    }
    const auto* exposure = fixture.widget<QSlider>("m_QSlider_ExposureTime");
    const auto* value = fixture.widget<QLabel>("m_QLabel_ExposureTime");
    // The label keeps the record's 200.0 in both rows, even where the slider cannot reach it.
    QCOMPARE(value->text(), QStringLiteral("200.0"));
    QCOMPARE(Camera_Settings_Marks::isMarked(value), exposureBeyond);
    // A value above the range leaves the slider at its upper end; for the closed camera 200.0 is
    // an ordinary position.
    if (exposureBeyond)
        QCOMPARE(exposure->value(), exposure->maximum());
}

void tst_Camera_Settings_GuiForm::interfaceControls_data()
{
    QTest::addColumn<int>("cameraInterface");
    // True when the controls that exist for uEye alone are expected to be shown at first; choosing
    // the other interface later reverses it.
    QTest::addColumn<bool>("uEyeControls");
    QTest::newRow("uEye") << 1 << true;
    QTest::newRow("LuCam") << 2 << false;
}

void tst_Camera_Settings_GuiForm::interfaceControls()
{
    QFETCH(int, cameraInterface);
    QFETCH(bool, uEyeControls);
    // These widgets follow the interface as soon as the record is shown. Those in the next list
    // follow it only after a refill or a choice, so the two groups are checked separately.
    const QStringList uEyeOnly = {"m_QGroupBox_EdgeEnhancement", "m_QGroupBox_PixelClock",
                                  "m_QLabel_Device_ConnectionMode", "m_QComboBox_Device_ConnectionMode"};
    const QStringList shownLater = {"m_QGroupBox_Device_EEProm", "m_QLabel_Device_Information_UEyeDriverVersion",
                                    "m_QLineEdit_Device_Information_UEyeDriverVersion"};
    Editor fixture([cameraInterface](Camera_Settings& s) { s.Device.CameraInterface = cameraInterface; });
    QCOMPARE(fixture.widget<QComboBox>("m_QComboBox_CameraInterface")->currentIndex(), cameraInterface - 1);
    // isHidden() tells whether the widget itself was hidden. isVisible() would not do, because it
    // is also false for a widget on a page that is not in front.
    for (const QString& name : uEyeOnly)
        QVERIFY2(fixture.editor->findChild<QWidget*>(name)->isHidden() == !uEyeControls, qPrintable(name));
    // The EEPROM and the driver version wait for an interface choice or a refill.
    for (const QString& name : shownLater)
        QVERIFY2(fixture.editor->findChild<QWidget*>(name)->isHidden(), qPrintable(name));
    // The refill brings the second group into line with the interface, so from here on both lists
    // obey one rule.
    fixture.settings().SetCustom(Camera_Settings::CustomSignal_Refresh, QVariant(false));
    for (const QString& name : uEyeOnly + shownLater)
        QVERIFY2(fixture.editor->findChild<QWidget*>(name)->isHidden() == !uEyeControls, qPrintable(name));

    // Choosing the other interface turns the rule round and lists that interface's cameras.
    Sim::clearLogs();
    // The index of the other interface: 2 - 1 = 1 is LuCam, 2 - 2 = 0 is uEye.
    drive(fixture.widget<QComboBox>("m_QComboBox_CameraInterface"), 2 - cameraInterface);
    // The stored number counts from 1, so the other interface is 3 - 1 = 2 or 3 - 2 = 1.
    QCOMPARE(fixture.settings().Device.CameraInterface, 3 - cameraInterface);
    // The comparison is without the negation used before, because the chosen interface is now the
    // opposite one.
    for (const QString& name : uEyeOnly + shownLater)
        QVERIFY2(fixture.editor->findChild<QWidget*>(name)->isHidden() == uEyeControls, qPrintable(name));
    const auto* cameras = fixture.widget<QComboBox>("m_QComboBox_Camera");
    // The simulation is asked for the cameras of the newly chosen interface, not of the one in the
    // row.
    const std::vector<Sim::Camera> simulated = Sim::cameras(cameraInterface == 1 ? "LuCam" : "uEye");
    // The list has one entry ahead of the cameras found, so the first camera stands at index 1.
    QCOMPARE(cameras->count(), 1 + int(simulated.size()));
    QVERIFY(cameras->itemText(1).contains(QString::fromStdString(simulated.front().serialNumber)));
    // Choosing an interface is an operator's edit and sets the mark, unlike the refill before it.
    QVERIFY(fixture.editor->isModified());
}

void tst_Camera_Settings_GuiForm::driverVersionText_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("text");
    QTest::newRow("installed") << true << "V4.21.7.3";
    QTest::newRow("not installed") << false << "Error: UEye camera driver not installed";
}

void tst_Camera_Settings_GuiForm::driverVersionText()
{
    QFETCH(bool, installed);
    QFETCH(QString, text);
    Sim::setDriverVersion("uEye", {installed, 4, 21, 7, 3});
    Editor fixture;
    // The version text is filled in by a refill and not when the record is first shown.
    fixture.settings().SetCustom(Camera_Settings::CustomSignal_Refresh, QVariant(false));
    QCOMPARE(fixture.widget<QLineEdit>("m_QLineEdit_Device_Information_UEyeDriverVersion")->text(), text);
}

void tst_Camera_Settings_GuiForm::whiteBalanceRules_data()
{
    // Colour space 1 is grey and 2 is colour. The modes 1 to 4 follow the entries of the combo
    // box, from "disable" to "user".
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pageEnabled");
    QTest::addColumn<bool>("valuesEnabled");
    // Two rules work independently: the colour space decides about the page and the mode about the
    // three values. In this row the values would be enabled, but the page around them is not.
    QTest::newRow("grey, user") << 1 << 4 << false << true;
    QTest::newRow("colour, disabled") << 2 << 1 << true << false;
    QTest::newRow("colour, auto") << 2 << 2 << true << false;
    QTest::newRow("colour, auto once") << 2 << 3 << true << false;
    QTest::newRow("colour, user") << 2 << 4 << true << true;
}

void tst_Camera_Settings_GuiForm::whiteBalanceRules()
{
    QFETCH(int, colorSpace);
    QFETCH(int, mode);
    QFETCH(bool, pageEnabled);
    QFETCH(bool, valuesEnabled);
    // Shown from the record ...
    Editor fixture([&](Camera_Settings& s) {
        s.Settings.ColorSpace = colorSpace;
        s.Settings.WhiteBalanceMode = mode;
    });
    const QWidget* page = fixture.widget<QWidget>("m_QWidget_Tab_WhiteBalance");
    const QWidget* values = fixture.widget<QWidget>("m_QWidget_WhiteBalance");
    QCOMPARE(page->isEnabled(), pageEnabled);
    // isEnabledTo() ignores the state of the page itself. Plain isEnabled() would be false in the
    // grey row and hide the result of the second rule.
    QCOMPARE(values->isEnabledTo(page), valuesEnabled);

    // ... and after the operator's choices, which leave the page's values in the record.
    Editor edited([](Camera_Settings& s) {
        // This editor starts in colour, so its page is enabled at the beginning in every row.
        s.Settings.ColorSpace = 2;
        // A value that the choices below must not touch, not even when the page is disabled.
        s.Settings.WhiteBalanceR = 40;
    });
    // The mode is chosen first, while the page is still enabled; in the grey row the next choice
    // disables it. The index is one less than the stored mode.
    drive(edited.widget<QComboBox>("m_QComboBox_WhiteBalanceMode"), mode - 1);
    drive(edited.widget<QRadioButton>(colorSpace == 2 ? "m_QRadioButton_ColorMode_Color" : "m_QRadioButton_ColorMode_Gray"),
          true);
    QCOMPARE(edited.settings().Settings.ColorSpace, colorSpace);
    QCOMPARE(edited.settings().Settings.WhiteBalanceMode, mode);
    // Switching to grey disables the page but does not reset it, so the operator finds the value
    // again after going back to colour.
    QCOMPARE(edited.settings().Settings.WhiteBalanceR, quint16(40));
    // The operator's choices must lead to the same enabling as a record loaded with these values.
    QCOMPARE(edited.widget<QWidget>("m_QWidget_Tab_WhiteBalance")->isEnabled(), pageEnabled);
    QCOMPARE(edited.widget<QWidget>("m_QWidget_WhiteBalance")->isEnabledTo(
                 edited.widget<QWidget>("m_QWidget_Tab_WhiteBalance")),
             valuesEnabled);
}

// The connection mode matters once the record names a particular camera. Each row after the first
// changes one of the three fields, which shows that any one of them is enough.
void tst_Camera_Settings_GuiForm::connectionModeRule_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("enabled");
    // Type and device say "default" and the serial number is empty: no camera is singled out, so
    // there is nothing to choose.
    QTest::newRow("default camera") << "default" << "default" << "" << false;
    QTest::newRow("serial number given") << "default" << "default" << "4002" << true;
    QTest::newRow("other type") << "UI-1480" << "default" << "" << true;
    QTest::newRow("other device") << "default" << "3" << "" << true;
}

void tst_Camera_Settings_GuiForm::connectionModeRule()
{
    QFETCH(QString, type);
    QFETCH(QString, device);
    QFETCH(QString, serial);
    QFETCH(bool, enabled);
    Editor fixture([&](Camera_Settings& s) {
        s.Device.CameraType = type;
        s.Device.CameraDevice = device;
        s.Device.CameraSerialNumber = serial;
    });
    // The label is checked along with its box, so that the two cannot end up in different states.
    QCOMPARE(fixture.widget<QLabel>("m_QLabel_Device_ConnectionMode")->isEnabled(), enabled);
    QCOMPARE(fixture.widget<QComboBox>("m_QComboBox_Device_ConnectionMode")->isEnabled(), enabled);
}

void tst_Camera_Settings_GuiForm::unknownEdgeModeShowsNoEntry()
{
    // The list has a single entry, which stands for 1, so the value 3 from a file has nothing to
    // select.
    Editor fixture([](Camera_Settings& s) { s.ExternalTrigger.TriggerSignal = 3; });
    auto* combo = fixture.widget<QComboBox>("m_QComboBox_ExternalTrigger_TriggerSignal");
    QCOMPARE(combo->currentIndex(), -1);
    // The record must keep the 3. Clearing the selection reports index -1, and storing that report
    // would lose the file's value.
    QCOMPARE(fixture.settings().ExternalTrigger.TriggerSignal, 3);
    QVERIFY(!fixture.editor->isModified());
    // Now an entry is really chosen: index 0 is stored as 1 and counts as an edit.
    combo->setCurrentIndex(0);
    QCOMPARE(fixture.settings().ExternalTrigger.TriggerSignal, 1);
    QVERIFY(fixture.editor->isModified());
}

void tst_Camera_Settings_GuiForm::reportsWithoutAChoiceWriteNothing()
{
    // Mode 4 is the last entry, so a stray write would show up as a different value.
    Editor fixture([](Camera_Settings& s) { s.Settings.WhiteBalanceMode = 4; });
    // A combo box emptied or set to no entry reports -1.
    fixture.widget<QComboBox>("m_QComboBox_WhiteBalanceMode")->setCurrentIndex(-1);
    // The stored mode is the index plus one, so a report of -1 taken as a choice would store 0,
    // which is no mode.
    QCOMPARE(fixture.settings().Settings.WhiteBalanceMode, 4);
    QVERIFY(!fixture.editor->isModified());
    QVERIFY(!fixture.changePending());
    // The radio button that goes off reports false first; only the one that goes on writes.
    drive(fixture.widget<QRadioButton>("m_QRadioButton_EdgeEnhancement_Strong"), true);
    // The three radio buttons stand for numbers, and "Strong" is 3.
    QCOMPARE(fixture.settings().Settings.EdgeEnhancement, 3);
    // One click makes two buttons report, yet the record sends a single signal: number 3 with
    // true, which sets the modified mark. A second entry would mean that the button going off had
    // written too.
    QCOMPARE(fixture.custom, (QList<QPair<int, QVariant>>{{3, QVariant(true)}}));
}

void tst_Camera_Settings_GuiForm::title()
{
    Editor fixture;
    // Without a file the quotes stay empty, and the space in front shows that nothing is modified.
    QCOMPARE(fixture.title(), QStringLiteral(" Camera settings \"\""));
    // The file goes to the shared temporary folder, so the process number in its name keeps
    // parallel runs apart.
    QVERIFY(fixture.editor->saveSettingsFile(QDir::temp().filePath(
        QStringLiteral("tst_Camera_Settings_GuiForm_%1.camerasettings.xml").arg(QCoreApplication::applicationPid()))));
    // The title shows neither the folder nor the extension, although the name was given with both.
    QCOMPARE(fixture.title(),
             QStringLiteral(" Camera settings \"tst_Camera_Settings_GuiForm_%1\"").arg(QCoreApplication::applicationPid()));
    // The file is no longer needed: the title comes from the name the editor keeps. That name has
    // the extension here, so it is the path of the file itself.
    QFile::remove(fixture.editor->settingsFileName());
    drive(fixture.widget<QCheckBox>("m_QCheckBox_Picture_MirrorUpDown"), true);
    QCOMPARE(fixture.title(),
             QStringLiteral("* Camera settings \"tst_Camera_Settings_GuiForm_%1\"").arg(QCoreApplication::applicationPid()));
    // The name as the shell gives it at start-up: a folder and the extension.
    QVERIFY(fixture.editor->setDefaultSettings(QStringLiteral("settings/camera/default.camerasettings.xml"), false));
    // The star from the edit has gone as well, because the defaults replaced the record.
    QCOMPARE(fixture.title(), QStringLiteral(" Camera settings \"default\""));
}

void tst_Camera_Settings_GuiForm::visibilityReachesTheMainWindow()
{
    Editor fixture;
    // The dock is shown and hidden, not the editor in it, as the main window would do it.
    fixture.dock.show();
    // The report may need the event loop, so the test waits for it. The full list is compared, so
    // showing the dock must report exactly once.
    QTRY_COMPARE(fixture.mainWindow.visibility, QList<bool>{true});
    fixture.dock.hide();
    QCOMPARE(fixture.mainWindow.visibility, (QList<bool>{true, false}));
}

void tst_Camera_Settings_GuiForm::withoutMainWindowNothingIsReported()
{
    // The first argument leaves the record unchanged; the false creates the editor without a main
    // window.
    Editor fixture({}, false);
    fixture.dock.show();
    drive(fixture.widget<QCheckBox>("m_QCheckBox_Picture_MirrorUpDown"), true);
    fixture.dock.hide();
    // Showing, editing and hiding would each have led to a report, so the empty lists cover both
    // the title and the visibility.
    QVERIFY(fixture.mainWindow.titles.isEmpty());
    QVERIFY(fixture.mainWindow.visibility.isEmpty());
    // The edit itself must still work: without a main window only the reports are left out.
    QVERIFY(fixture.settings().Picture.MirrorUpDown);
}

void tst_Camera_Settings_GuiForm::withoutCameraTheEditorIsInert()
{
    // The script is created before the editor and so outlives it; a message box opened at any
    // point of this test would be recorded.
    CameraSettingsGuiFixture::Script script;
    CameraSettingsGuiFixture::RecordingMainWindow mainWindow;
    // This test builds the editor directly, because the fixture always brings a camera with it.
    Camera_Settings_Gui editor(&mainWindow, nullptr);
    QVERIFY(!editor.isEnabled());
    // Without a camera there is no record to save or fill, so all four calls must return false and
    // not reach for one.
    QVERIFY(!editor.saveSettingsFile(QDir::temp().filePath(QStringLiteral("never.camerasettings.xml"))));
    QVERIFY(!editor.loadSettingsFile(QStringLiteral("missing.camerasettings.xml"), true));
    QVERIFY(!editor.setDefaultSettings(QStringLiteral("x"), true));
    QVERIFY(!editor.setSettings(nullptr, QStringLiteral("x"), true));
    // There is nothing that could have unsaved changes, so this must return without a question.
    editor.askSaveChangedSettings();
    QVERIFY(script.boxes.isEmpty());
    // None of the refused calls may leave its file name behind, not even setDefaultSettings() or
    // setSettings(), which were given "x".
    QVERIFY(editor.settingsFileName().isEmpty());
}

// The macro supplies main() with an application object for the widgets. The moc file has to
// follow, since the class is declared in this source file.
QTEST_MAIN(tst_Camera_Settings_GuiForm)
#include "tst_Camera_Settings_GuiForm.moc"
