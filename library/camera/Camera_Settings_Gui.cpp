/*
 * Shows a camera's settings record in a form and writes the user's edits back. An edit runs from a
 * widget's signal through its slot into edit, which stores the value in the record, refreshes the
 * marks and sends the change notice. The other way, updateForm fills the widgets from the record
 * with signals blocked, so that filling does not count as editing. Camera signals renew the slider
 * ranges, the information fields and the marks of refused values. File commands go to
 * m_fileActions, whose results come back through the record's custom signal.
 */
#include "Camera_Settings_Gui.h"

#include "Camera.h"
#include "Camera_Settings.h"
#include "Camera_Settings_FileActions.h"
#include "WindowLayout.h"
#include "ui_Camera_Settings_Gui.h"

#include <Gui_Helper.h>
#include <Gui_Helper_OperatorCall.h>
#include <Gui_Helper_SignalBlocker.h>
#include <LibraryFunctions.h>
#include <MessageBox_Helper.h>
#include <QuendralLibrary.h>

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Slider position of a value counted in tenths: the integer part of x × 10 + 0.5, held to
// what a slider can take (a file may hold any number).
int tenths(double x)
{
    // Adding 0.5 before the cut rounds values from zero up to the nearest tenth: 200.0 gives
    // 2000.5 and so 2000, 1.64 gives 16.9 and so 16.
    const double scaled = x * 10.0 + 0.5;
    // Both tests are written as negations so that NaN fails the first one and ends at INT_MIN.
    // Converting NaN or a number outside the range of int would be undefined behaviour.
    if (!(scaled > double(INT_MIN)))
        return INT_MIN;
    if (!(scaled < double(INT_MAX)))
        return INT_MAX;
    return int(scaled);
}

int toInt(long value)
{
    // Where long is wider than int, a plain cast would cut off the upper bits and could turn a
    // large limit into a small or negative one.
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

QString oneDecimal(double value)
{
    return QString::asprintf("%.1f", value);
}

QString errorText(Errors::Type_Error error)
{
    return Camera_Settings_Gui::tr("Error: %1").arg(Errors::getErrorText(error));
}

// The ends of a slider that counts tenths: the tenths inside minimum to maximum.
std::pair<int, int> tenthsInside(double minimum, double maximum)
{
    int low = tenths(minimum);
    // Rounding may have put the end just outside the range, so it moves one step inwards: a
    // minimum of 0.01 gives 0, and as 0.0 is below 0.01 the slider starts at 1, which is 0.1. The
    // test against INT_MAX keeps the increment from overflowing.
    if (low < INT_MAX && low / 10.0 < minimum)
        ++low;
    int high = tenths(maximum);
    // The same at the upper end: 66.66 rounds to 667, and as 66.7 is above 66.66 the slider ends
    // at 666.
    if (high > INT_MIN && high / 10.0 > maximum)
        --high;
    // A range narrower than a tenth may hold no tenth at all. From 0.01 to 0.04 low becomes 1 and
    // high 0; the result is then 1 to 1 instead of a reversed range.
    return {low, std::max(low, high)};
}

bool inside(double value, double minimum, double maximum)
{
    // Both ends belong to the range. NaN fails the comparison and so counts as outside.
    return value >= minimum && value <= maximum;
}

// A camera query shown in a read-only field: its text, or why there is none.
template <typename Query>
void showQuery(QLineEdit* field, Query query, const QString& format = QStringLiteral("%1"))
{
    field->clear();
    QString text;
    const Errors::Type_Error error = query(text);
    // A code other than zero means the query failed. The format wraps only a successful answer, so
    // an error text never gets a prefix such as the V of a version.
    field->setText(error ? errorText(error) : format.arg(text));
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------

Camera_Settings_Gui::Camera_Settings_Gui(CallbackFunctions* callbacks, Camera* camera, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::Camera_Settings_Gui>())
    , m_callbacks(callbacks)
    , m_camera(camera)
    , m_settings(camera ? camera->GetSettings() : nullptr)
{
    m_ui->setupUi(this);
    // The boxes are made known to m_marks before updateForm runs, since that shows their values
    // through m_marks.
    m_marks.addBox(m_ui->m_QSpinBox_Picture_Multiples);
    m_marks.addBox(m_ui->m_QSpinBox_ExternalTrigger_TriggerTimeout);
    m_marks.addBox(m_ui->m_QDoubleSpinBox_ExternalTrigger_TriggerDelay);
    m_marks.addBox(m_ui->m_QDoubleSpinBox_ExternalFlash_StrobeDelay);
    m_marks.addBox(m_ui->m_QDoubleSpinBox_ExternalFlash_StrobeDuration);
    // Created before updateWindowTitle below, which asks it for the file name. As a QObject child
    // of the editor it is deleted together with it.
    m_fileActions = new Camera_Settings_FileActions(this, m_settings);
    Gui_Helper::setObjectName(this, QString());
    // Exposure and frame rate sliders count tenths, so 50000 stands for 5000.0 ms and 1000 for
    // 100.0; the pixel clock slider counts whole MHz. The upper ends agree with the ranges used
    // later when the camera gives none.
    m_ui->m_QSlider_ExposureTime->setRange(0, 50000);
    m_ui->m_QSlider_FrameRate->setRange(0, 1000);
    m_ui->m_QSlider_PixelClock->setRange(5, 100);
    updateWindowTitle();
    m_ui->m_QTabWidget_Settings->setCurrentWidget(m_ui->m_QWidget_Tab_Basic);
    // m_settings comes from the camera, so a record that is set also means a camera that is set.
    // updateForm and the slots connected below rely on this when they use m_camera without a
    // check.
    if (m_settings)
        updateForm();
    else
        setEnabled(false); // nothing to edit without a camera and its record
    // These have to be hidden after updateForm, because updateInterfaceControls makes them visible
    // for a record with the uEye interface.
    m_ui->m_QGroupBox_Device_EEProm->hide();
    m_ui->m_QLabel_Device_Information_UEyeDriverVersion->hide();
    m_ui->m_QLineEdit_Device_Information_UEyeDriverVersion->hide();
    Gui_Helper::applyWidgetStyles(this, true, true, true);
    WindowLayout::restoreWindowLayout(this, QString());
    // Connected last, so that filling the form and restoring the layout cannot reach the slots as
    // edits by the user.
    if (m_settings)
        connectSlots();
}

Camera_Settings_Gui::~Camera_Settings_Gui()
{
    // Nothing the camera, the record or the teardown of the widgets reports may reach the
    // half-destroyed editor.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    if (m_camera)
        disconnect(m_camera, nullptr, this, nullptr);
    for (QWidget* child : findChildren<QWidget*>())
        child->blockSignals(true);
    // The layout is saved in the destructor's body, while the child widgets still exist; they go
    // only after it.
    WindowLayout::saveWindowLayout(this, QString());
}

// Runs once, at the end of the constructor, and only with a record. That is why the slots
// connected here use m_settings and m_camera without a null check. The slots named on_m_... are
// missing from this list: setupUi connects them by their names, and connecting them here as well
// would make them run twice.
void Camera_Settings_Gui::connectSlots()
{
    using Gui = Camera_Settings_Gui;
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    const auto indexChanged = qOverload<int>(&QComboBox::currentIndexChanged);

    connect(ui->m_QPushButton_Load, &QPushButton::clicked, this, &Gui::slot_QPushButton_Load_clicked);
    connect(ui->m_QPushButton_Save, &QPushButton::clicked, this, &Gui::slot_QPushButton_Save_clicked);
    connect(ui->m_QPushButton_SaveAs, &QPushButton::clicked, this, &Gui::slot_QPushButton_SaveAs_clicked);
    connect(ui->m_QPushButton_Default, &QPushButton::clicked, this, &Gui::slot_QPushButton_Default_clicked);
    connect(ui->m_QPushButton_ExposureTime_Minus, &QPushButton::clicked, this,
            &Gui::slot_QPushButton_ExposureTime_Minus_clicked);
    connect(ui->m_QPushButton_ExposureTime_Plus, &QPushButton::clicked, this,
            &Gui::slot_QPushButton_ExposureTime_Plus_clicked);
    connect(m_camera, &Camera::signal_open, this, &Gui::slot_camera_open);
    connect(m_camera, &Camera::signal_close, this, &Gui::slot_camera_close);
    connect(m_camera, &Camera::signal_error, this, &Gui::slot_camera_error);
    connect(m_camera, &Camera::signal_settingsChanged, this, &Gui::slot_camera_settingsChanged);
    connect(m_camera, &Camera::signal_eepromChanged, this, &Gui::slot_camera_eepromChanged);
    connect(m_camera, &Camera::signal_refused, this, &Gui::slot_camera_refused);
    connect(m_settings, &Camera_Settings::signal_custom, this, &Gui::slot_camera_settings_custom);
    connect(ui->m_QPushButton_CameraTypeUpdate, &QPushButton::clicked, this,
            &Gui::slot_QPushButton_CameraTypeUpdate_clicked);
    connect(ui->m_QPushButton_EEProm_Clear, &QPushButton::clicked, this, &Gui::slot_QPushButton_EEProm_Clear_clicked);
    connect(ui->m_QRadioButton_ColorMode_Gray, &QRadioButton::toggled, this,
            &Gui::slot_QRadioButton_ColorMode_Gray_toggled);
    connect(ui->m_QRadioButton_ColorMode_Color, &QRadioButton::toggled, this,
            &Gui::slot_QRadioButton_ColorMode_Color_toggled);
    connect(ui->m_QSlider_ExposureTime, &QSlider::valueChanged, this, &Gui::slot_QSlider_ExposureTime_valueChanged);
    connect(ui->m_QSlider_FrameRate, &QSlider::valueChanged, this, &Gui::slot_QSlider_FrameRate_valueChanged);
    connect(ui->m_QGroupBox_FrameRate, &QGroupBox::toggled, this, &Gui::slot_QGroupBox_FrameRate_toggled);
    connect(ui->m_QSlider_PixelClock, &QSlider::valueChanged, this, &Gui::slot_QSlider_PixelClock_valueChanged);
    connect(ui->m_QRadioButton_EdgeEnhancement_Disable, &QRadioButton::toggled, this,
            &Gui::slot_QRadioButton_EdgeEnhancement_Disable_toggled);
    connect(ui->m_QRadioButton_EdgeEnhancement_Strong, &QRadioButton::toggled, this,
            &Gui::slot_QRadioButton_EdgeEnhancement_Strong_toggled);
    connect(ui->m_QRadioButton_EdgeEnhancement_Weak, &QRadioButton::toggled, this,
            &Gui::slot_QRadioButton_EdgeEnhancement_Weak_toggled);
    connect(ui->m_QComboBox_WhiteBalanceMode, indexChanged, this,
            &Gui::slot_QComboBox_WhiteBalanceMode_currentIndexChanged);
    connect(ui->m_QSlider_WhiteBalance_R, &QSlider::valueChanged, this, &Gui::slot_QSlider_WhiteBalance_R_valueChanged);
    connect(ui->m_QSlider_WhiteBalance_G, &QSlider::valueChanged, this, &Gui::slot_QSlider_WhiteBalance_G_valueChanged);
    connect(ui->m_QSlider_WhiteBalance_B, &QSlider::valueChanged, this, &Gui::slot_QSlider_WhiteBalance_B_valueChanged);
    connect(ui->m_QCheckBox_Picture_MirrorLeftRight, &QCheckBox::toggled, this,
            &Gui::slot_QCheckBox_Picture_MirrorLeftRight_toggled);
    connect(ui->m_QCheckBox_Picture_MirrorUpDown, &QCheckBox::toggled, this,
            &Gui::slot_QCheckBox_Picture_MirrorUpDown_toggled);
    connect(ui->m_QComboBox_Picture_Rotate, indexChanged, this, &Gui::slot_QComboBox_Picture_Rotate_currentIndexChanged);
    connect(ui->m_QSpinBox_Picture_Multiples, &QSpinBox::valueChanged, this,
            &Gui::slot_QSpinBox_Picture_Multiples_valueChanged);
    connect(ui->m_QSlider_GainMaster, &QSlider::valueChanged, this, &Gui::slot_QSlider_GainMaster_valueChanged);
    connect(ui->m_QSlider_GammaCorrection, &QSlider::valueChanged, this,
            &Gui::slot_QSlider_GammaCorrection_valueChanged);
    connect(ui->m_QComboBox_Camera, indexChanged, this, &Gui::slot_QComboBox_Camera_currentIndexChanged);
    connect(ui->m_QComboBox_Device_ConnectionMode, indexChanged, this,
            &Gui::slot_QComboBox_Device_ConnectionMode_currentIndexChanged);
    connect(ui->m_QGroupBox_ExternalTrigger_Used, &QGroupBox::toggled, this,
            &Gui::slot_QGroupBox_ExternalTrigger_Used_toggled);
    connect(ui->m_QComboBox_ExternalTrigger_TriggerSignal, indexChanged, this,
            &Gui::slot_QComboBox_ExternalTrigger_TriggerSignal_currentIndexChanged);
    connect(ui->m_QSpinBox_ExternalTrigger_TriggerTimeout, &QSpinBox::valueChanged, this,
            &Gui::slot_QSpinBox_ExternalTrigger_TriggerTimeout_valueChanged);
    connect(ui->m_QDoubleSpinBox_ExternalTrigger_TriggerDelay, &QDoubleSpinBox::valueChanged, this,
            &Gui::slot_QDoubleSpinBox_ExternalTrigger_TriggerDelay_valueChanged);
    connect(ui->m_QGroupBox_ExternalFlash_Used, &QGroupBox::toggled, this,
            &Gui::slot_QGroupBox_ExternalFlash_Used_toggled);
    connect(ui->m_QDoubleSpinBox_ExternalFlash_StrobeDelay, &QDoubleSpinBox::valueChanged, this,
            &Gui::slot_QDoubleSpinBox_ExternalFlash_StrobeDelay_valueChanged);
    connect(ui->m_QDoubleSpinBox_ExternalFlash_StrobeDuration, &QDoubleSpinBox::valueChanged, this,
            &Gui::slot_QDoubleSpinBox_ExternalFlash_StrobeDuration_valueChanged);
    connect(ui->m_QCheckBox_ExternalFlash_StrobeInvert, &QCheckBox::toggled, this,
            &Gui::slot_QCheckBox_ExternalFlash_StrobeInvert_toggled);
    connect(ui->m_QCheckBox_IO_OutputGPIO1, &QCheckBox::toggled, this, &Gui::slot_QCheckBox_IO_OutputGPIO1);
    connect(ui->m_QCheckBox_IO_OutputGPIO2, &QCheckBox::toggled, this, &Gui::slot_QCheckBox_IO_OutputGPIO2);
    connect(ui->m_QCheckBox_IO_OutputFlash, &QCheckBox::toggled, this, &Gui::slot_QCheckBox_IO_OutputFlash);
    connect(ui->m_QComboBox_CameraInterface, indexChanged, this,
            &Gui::slot_QComboBox_CameraInterface_currentIndexChanged);
}

// ---- Events and file operations -----------------------------------------------------------------

void Camera_Settings_Gui::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_callbacks)
        m_callbacks->visibilityChanged(true);
}

void Camera_Settings_Gui::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_callbacks)
        m_callbacks->visibilityChanged(false);
}

void Camera_Settings_Gui::closeEvent(QCloseEvent* event)
{
    // The question comes while the window is still open, but its answer cannot keep it open: after
    // Yes and after No the event goes on to QWidget.
    askSaveChangedSettings();
    QWidget::closeEvent(event);
}

bool Camera_Settings_Gui::saveSettingsFile(const QString& fileName)
{
    return m_fileActions->saveSettingsFile(fileName);
}

bool Camera_Settings_Gui::setDefaultSettings(const QString& fileName, bool notify)
{
    return m_fileActions->setDefaultSettings(fileName, notify);
}

QString Camera_Settings_Gui::settingsFileName() const
{
    return m_fileActions->fileName();
}

void Camera_Settings_Gui::askSaveChangedSettings()
{
    m_fileActions->askSaveChangedSettings();
}

bool Camera_Settings_Gui::loadSettingsFile(const QString& fileName, bool notify)
{
    return m_fileActions->loadSettingsFile(fileName, notify);
}

int Camera_Settings_Gui::loadSettingsFile(const QString& fileName, bool notify, Automation_Call* call,
                                          const std::function<int(bool loaded)>& next)
{
    return m_fileActions->loadSettingsFile(fileName, notify, call, next);
}

bool Camera_Settings_Gui::setSettings(Camera_Settings* source, const QString& fileName, bool notify)
{
    // A null source is turned away before its data is read, and the result is then false as for an
    // editor without a record.
    return source && m_fileActions->setSettings(source->data(), fileName, notify);
}

void Camera_Settings_Gui::slot_QPushButton_Load_clicked()
{
    m_fileActions->load();
}

void Camera_Settings_Gui::slot_QPushButton_Save_clicked()
{
    m_fileActions->save();
}

void Camera_Settings_Gui::slot_QPushButton_SaveAs_clicked()
{
    m_fileActions->saveAs();
}

void Camera_Settings_Gui::slot_QPushButton_Default_clicked()
{
    m_fileActions->setDefaults();
}

// ---- Title and modified mark --------------------------------------------------------------------

void Camera_Settings_Gui::updateWindowTitle()
{
    if (!m_callbacks)
        return;
    // Both texts go into one arg call, which fills the places in a single pass; a file name that
    // itself contains %1 or %2 is therefore shown as it is.
    m_callbacks->titleChanged(tr("%1 Camera settings \"%2\"")
                                  .arg(m_modified ? QStringLiteral("*") : QString(),
                                       Camera_Settings_FileActions::baseName(settingsFileName())));
}

void Camera_Settings_Gui::markModified()
{
    // m_modified is not set here. It changes when the custom signal comes back to
    // slot_camera_settings_custom, the same way the file actions take, so the flag and the title
    // stay in step.
    m_settings->setChanged(0);
    m_settings->SetCustom(Camera_Settings::CustomSignal_Modified, QVariant(true));
}

void Camera_Settings_Gui::slot_camera_settings_custom(int number, QVariant data)
{
    switch (number) {
    case Camera_Settings::CustomSignal_Modified:
        m_modified = data.toBool();
        updateWindowTitle();
        break;
    // The data tells whether the refill counts as an edit. A replaced record sends false, as its
    // values come from a known source and the mark is set separately; true also sends the change
    // notice and turns the mark on.
    case Camera_Settings::CustomSignal_Refresh:
        updateForm();
        if (data.toBool())
            markModified();
        break;
    default:
        break;
    }
}

// ---- Value edits --------------------------------------------------------------------------------

template <typename Store>
void Camera_Settings_Gui::edit(Store store)
{
    // The value is stored first because updateSliderMarks compares the record with the sliders,
    // and because the receivers of the notice should find the new value. store runs at once and is
    // not kept, so the slots may capture locals and arguments by reference. A record is required.
    store(m_settings->data());
    // What the camera refused last is told again should it still refuse.
    m_marks.clearRefused();
    updateSliderMarks();
    markModified();
}

void Camera_Settings_Gui::slot_QRadioButton_ColorMode_Gray_toggled(bool checked)
{
    // Choosing one button of the pair also emits toggled(false) from the other. Ignoring that one
    // makes a click a single edit.
    if (!checked)
        return;
    edit([this](Camera_Settings_Data& s) {
        s.Settings.ColorSpace = 1;
        // Has to follow the assignment, since it reads the colour space from the record and not
        // from the button.
        updateWhiteBalancePage();
    });
}

void Camera_Settings_Gui::slot_QRadioButton_ColorMode_Color_toggled(bool checked)
{
    if (!checked)
        return;
    edit([this](Camera_Settings_Data& s) {
        s.Settings.ColorSpace = 2;
        updateWhiteBalancePage();
    });
}

void Camera_Settings_Gui::slot_QSlider_ExposureTime_valueChanged(int value)
{
    edit([this, value](Camera_Settings_Data& s) {
        // The slider counts tenths: position 2000 stores 200.0 ms. A record value between two
        // tenths, such as 12.34, keeps its precision until the slider is moved, because updateForm
        // sets the slider without passing through here.
        s.Settings.ExposureTime = value / 10.0;
        m_ui->m_QLabel_ExposureTime->setText(oneDecimal(s.Settings.ExposureTime));
    });
}

void Camera_Settings_Gui::slot_QSlider_FrameRate_valueChanged(int value)
{
    edit([this, value](Camera_Settings_Data& s) {
        s.Settings.FrameRate = value / 10.0;
        m_ui->m_QLabel_FrameRate->setText(oneDecimal(s.Settings.FrameRate));
    });
}

void Camera_Settings_Gui::slot_QGroupBox_FrameRate_toggled(bool on)
{
    // A checked group box means a fixed frame rate, which is the opposite of the record's maximum
    // mode; updateForm turns the value round in the same way.
    edit([on](Camera_Settings_Data& s) { s.Settings.FrameRateMaxMode = !on; });
}

void Camera_Settings_Gui::slot_QSlider_PixelClock_valueChanged(int value)
{
    edit([this, value](Camera_Settings_Data& s) {
        s.Settings.PixelClock = value;
        m_ui->m_QLabel_PixelClock->setText(QString::number(value));
    });
}

void Camera_Settings_Gui::slot_QRadioButton_EdgeEnhancement_Disable_toggled(bool checked)
{
    // The record's numbers are 1 for off, 2 for weak and 3 for strong, the ones updateForm reads
    // back. Only the button that becomes checked stores its number.
    if (checked)
        edit([](Camera_Settings_Data& s) { s.Settings.EdgeEnhancement = 1; });
}

void Camera_Settings_Gui::slot_QRadioButton_EdgeEnhancement_Strong_toggled(bool checked)
{
    if (checked)
        edit([](Camera_Settings_Data& s) { s.Settings.EdgeEnhancement = 3; });
}

void Camera_Settings_Gui::slot_QRadioButton_EdgeEnhancement_Weak_toggled(bool checked)
{
    if (checked)
        edit([](Camera_Settings_Data& s) { s.Settings.EdgeEnhancement = 2; });
}

void Camera_Settings_Gui::slot_QComboBox_WhiteBalanceMode_currentIndexChanged(int index)
{
    // A combo box reports -1 when it has no current row, for instance after it was cleared.
    // Without this test the record would get mode 0, which no row stands for.
    if (index < 0)
        return;
    edit([this, index](Camera_Settings_Data& s) {
        // Rows count from 0 and the record's modes from 1. The fourth row, index 3, thus stores
        // mode 4, the one for which updateWhiteBalanceValues enables the gain controls.
        s.Settings.WhiteBalanceMode = index + 1;
        updateWhiteBalanceValues();
    });
}

void Camera_Settings_Gui::slot_QSlider_WhiteBalance_R_valueChanged(int value)
{
    edit([this, value](Camera_Settings_Data& s) {
        // The cast keeps the low 16 bits, so the slider's range has to stay within 0 to 65535; a
        // position of -1 would be stored as 65535.
        s.Settings.WhiteBalanceR = quint16(value);
        m_ui->m_QLabel_WhiteBalance_R->setText(QString::number(value));
    });
}

void Camera_Settings_Gui::slot_QSlider_WhiteBalance_G_valueChanged(int value)
{
    edit([this, value](Camera_Settings_Data& s) {
        s.Settings.WhiteBalanceG = quint16(value);
        m_ui->m_QLabel_WhiteBalance_G->setText(QString::number(value));
    });
}

void Camera_Settings_Gui::slot_QSlider_WhiteBalance_B_valueChanged(int value)
{
    edit([this, value](Camera_Settings_Data& s) {
        s.Settings.WhiteBalanceB = quint16(value);
        m_ui->m_QLabel_WhiteBalance_B->setText(QString::number(value));
    });
}

void Camera_Settings_Gui::slot_QCheckBox_Picture_MirrorLeftRight_toggled(bool checked)
{
    edit([checked](Camera_Settings_Data& s) { s.Picture.MirrorLeftRight = checked; });
}

void Camera_Settings_Gui::slot_QCheckBox_Picture_MirrorUpDown_toggled(bool checked)
{
    edit([checked](Camera_Settings_Data& s) { s.Picture.MirrorUpDown = checked; });
}

void Camera_Settings_Gui::slot_QComboBox_Picture_Rotate_currentIndexChanged(int index)
{
    if (index >= 0)
        edit([index](Camera_Settings_Data& s) { s.Picture.Rotate = index + 1; });
}

void Camera_Settings_Gui::slot_QSpinBox_Picture_Multiples_valueChanged(int value)
{
    // The record gets what takeValue returns, not the number the signal brought. updateForm fills
    // the same box through showValue, so both directions pass through m_marks and have to be
    // changed together.
    const int taken = m_marks.takeValue(m_ui->m_QSpinBox_Picture_Multiples, value);
    edit([taken](Camera_Settings_Data& s) { s.Picture.Multiples = quint16(taken); });
}

void Camera_Settings_Gui::slot_QSlider_GainMaster_valueChanged(int value)
{
    edit([this, value](Camera_Settings_Data& s) {
        s.Settings.GainMaster = quint16(value);
        m_ui->m_QLabel_GainMaster->setText(QString::number(value));
    });
}

void Camera_Settings_Gui::slot_QSlider_GammaCorrection_valueChanged(int value)
{
    edit([this, value](Camera_Settings_Data& s) {
        // Counts tenths like the exposure slider: position 16 is stored as 1.6.
        s.Settings.GammaCorrection = value / 10.0;
        m_ui->m_QLabel_GammaCorrection->setText(oneDecimal(s.Settings.GammaCorrection));
    });
}

void Camera_Settings_Gui::slot_QComboBox_Camera_currentIndexChanged(int index)
{
    // The row number is used as an index into m_cameraList, which works because updateCameraList
    // fills the combo box from this very list in the same order.
    if (index < 0 || index >= m_cameraList.size())
        return;
    // A reference into the list, valid only until the next rebuild. The store copies the three
    // texts into the record right away and starts no rebuild itself.
    const CameraListEntry& entry = m_cameraList.at(index);
    edit([this, &entry](Camera_Settings_Data& s) {
        s.Device.CameraType = entry.cameraType;
        s.Device.CameraDevice = entry.device;
        s.Device.CameraSerialNumber = entry.serialNumber;
        updateConnectionModeEnabled();
    });
}

void Camera_Settings_Gui::slot_QComboBox_Device_ConnectionMode_currentIndexChanged(int index)
{
    if (index >= 0)
        edit([index](Camera_Settings_Data& s) { s.Device.ConnectionMode = index + 1; });
}

void Camera_Settings_Gui::slot_QGroupBox_ExternalTrigger_Used_toggled(bool on)
{
    // Switching the trigger off also ends a running grab, because with a timeout of 0 it could
    // wait for a trigger without limit. The record is changed before the abort is started, and the
    // result of the abort is not used.
    edit([this, on](Camera_Settings_Data& s) {
        s.ExternalTrigger.Used = on;
        // The grab's end is waited for from the event loop: the editor stays live meanwhile.
        if (!on)
            Gui_Helper_OperatorCall::run([this](Automation_Call* call) { return int(m_camera->AbortGrab(call)); },
                                         [](int) {});
    });
}

void Camera_Settings_Gui::slot_QComboBox_ExternalTrigger_TriggerSignal_currentIndexChanged(int index)
{
    if (index >= 0)
        edit([index](Camera_Settings_Data& s) { s.ExternalTrigger.TriggerSignal = index + 1; });
}

void Camera_Settings_Gui::slot_QSpinBox_ExternalTrigger_TriggerTimeout_valueChanged(int value)
{
    const int taken = m_marks.takeValue(m_ui->m_QSpinBox_ExternalTrigger_TriggerTimeout, value);
    // A negative number would wrap round in the unsigned field: -1 would become 4294967295
    // seconds. It is stored as 0 instead, which waits without limit.
    edit([taken](Camera_Settings_Data& s) { s.ExternalTrigger.TriggerTimeout = quint32(std::max(taken, 0)); });
}

void Camera_Settings_Gui::slot_QDoubleSpinBox_ExternalTrigger_TriggerDelay_valueChanged(double d)
{
    const double taken = m_marks.takeValue(m_ui->m_QDoubleSpinBox_ExternalTrigger_TriggerDelay, d);
    edit([taken](Camera_Settings_Data& s) { s.ExternalTrigger.TriggerDelay = taken; });
}

void Camera_Settings_Gui::slot_QGroupBox_ExternalFlash_Used_toggled(bool on)
{
    // The flash output goes off while it is still the editor's to switch: once the record
    // gives the line to the flash, the camera refuses the command.
    applyFlashOutputRule(on);
    // Follows the output rule above, so the command that switches the output off is sent before
    // this edit gives out its change notice.
    edit([on](Camera_Settings_Data& s) { s.ExternalFlash.Used = on; });
}

void Camera_Settings_Gui::slot_QDoubleSpinBox_ExternalFlash_StrobeDelay_valueChanged(double d)
{
    const double taken = m_marks.takeValue(m_ui->m_QDoubleSpinBox_ExternalFlash_StrobeDelay, d);
    edit([taken](Camera_Settings_Data& s) { s.ExternalFlash.StrobeDelay = taken; });
}

void Camera_Settings_Gui::slot_QDoubleSpinBox_ExternalFlash_StrobeDuration_valueChanged(double d)
{
    const double taken = m_marks.takeValue(m_ui->m_QDoubleSpinBox_ExternalFlash_StrobeDuration, d);
    edit([taken](Camera_Settings_Data& s) { s.ExternalFlash.StrobeDuration = taken; });
}

void Camera_Settings_Gui::slot_QCheckBox_ExternalFlash_StrobeInvert_toggled(bool checked)
{
    edit([checked](Camera_Settings_Data& s) { s.ExternalFlash.StrobeInvert = checked; });
}

void Camera_Settings_Gui::slot_QComboBox_CameraInterface_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    // The interface is stored first, as the three updates read it from the record. The record
    // keeps its camera when the interface changes: the new list still holds it as the record's own
    // entry, shown as not connected unless the new interface reports it too.
    edit([this, index](Camera_Settings_Data& s) {
        s.Device.CameraInterface = index + 1;
        updateInterfaceControls();
        updateConnectionModeEnabled();
        updateCameraList();
    });
}

void Camera_Settings_Gui::on_m_QGroupBox_Device_UseCameraIniFile_toggled(bool checked)
{
    // Connected by name in setupUi, so this slot exists for the signal even when the editor has no
    // record; the slots of connectSlots do not need this test.
    if (m_settings)
        edit([checked](Camera_Settings_Data& s) { s.Device.UseCameraIniFile = checked; });
}

void Camera_Settings_Gui::on_m_QLineEdit_Device_CameraIniFile_textChanged(QString arg1)
{
    // Typing a path stores each intermediate text, and the file dialog's choice comes through here
    // as well when it sets the field.
    if (m_settings)
        edit([&arg1](Camera_Settings_Data& s) { s.Device.CameraIniFile = arg1; });
}

void Camera_Settings_Gui::slot_QPushButton_ExposureTime_Minus_clicked()
{
    stepExposureTime(-1);
}

void Camera_Settings_Gui::slot_QPushButton_ExposureTime_Plus_clicked()
{
    stepExposureTime(1);
}

void Camera_Settings_Gui::stepExposureTime(int direction)
{
    QSlider* slider = m_ui->m_QSlider_ExposureTime;
    // The step starts from the record and not from the slider, whose position is rounded to tenths
    // and held inside its range.
    const double current = m_settings->Settings.ExposureTime;
    // The comparison is made in the slider's unit. At or beyond the end in the wanted direction
    // nothing happens; from beyond an end, a step back towards the range is allowed.
    const bool room = direction < 0 ? slider->minimum() < current * 10.0 : slider->maximum() > current * 10.0;
    if (!room)
        return;
    // With 200.0 ms a step down gives 199.9 and position 1999. With 6000.0 ms and a slider ending
    // at 50000, a step down gives 59999, which the clamp brings to 50000.
    const int position = std::clamp(tenths(current + direction * 0.1), slider->minimum(), slider->maximum());
    // A slider emits valueChanged only when its position really changes. In the example of 6000.0
    // ms it already stands at 50000, so setValue would do nothing and the record would keep
    // 6000.0; calling the slot directly stores 5000.0.
    if (position != slider->value())
        slider->setValue(position); // its own edit stores the value
    else
        slot_QSlider_ExposureTime_valueChanged(position); // a value beyond the range comes back to its end
}

// ---- Ranges -------------------------------------------------------------------------------------

namespace {

struct RangeWidgets {
    QSlider* slider;
    QLabel* minimum;
    QLabel* maximum;
    QLabel* value;
};

// The slider spans the range; the labels tell the range and the record's own value, which
// the slider shows at the range's end when it lies beyond.
void showRange(const RangeWidgets& w, int minimum, int maximum, int position, const QString& minimumText,
               const QString& maximumText, const QString& valueText)
{
    // The range has to be set before the position, because a slider cuts a position to the range
    // it has at that moment. Either call may emit valueChanged, so the callers block signals;
    // otherwise a value cut to the range would overwrite the record's own.
    w.slider->setRange(minimum, maximum);
    w.slider->setValue(position);
    w.value->setText(valueText);
    w.minimum->setText(minimumText);
    w.maximum->setText(maximumText);
}

// The labels name the ends the slider reaches: a camera's 0.01 is no 0.0 the slider could take.
void showTenthsRange(const RangeWidgets& w, double minimum, double maximum, double value)
{
    // The slider ends are tightened to whole tenths, while the value label is made from the
    // unrounded record value. With 12.34 the slider stands at 123 and the label says 12.3.
    const auto [low, high] = tenthsInside(minimum, maximum);
    showRange(w, low, high, tenths(value), oneDecimal(low / 10.0), oneDecimal(high / 10.0), oneDecimal(value));
}

} // namespace

void Camera_Settings_Gui::updateExposureTimeRange()
{
    double minimum = 0.0, maximum = 0.0;
    // A code other than zero means that the camera gave no range. Both ends are then replaced
    // together, so half an answer is not mixed with a default.
    if (!m_camera || m_camera->GetExposureRange(minimum, maximum)) {
        minimum = 0.01;
        maximum = 5000.0;
    }
    const double span = maximum - minimum;
    // Needed because a narrower range moves the slider, and the slot would store that moved
    // position as the user's exposure time.
    Gui_Helper_SignalBlocker blocker(this);
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    // span is in ms but the interval is in slider steps of a tenth: 50 steps are 5 ms. The
    // fallback range spans 4999.99 ms and gets 500 steps, a tick every 50 ms. The steps grow with
    // the span so that the ticks do not run together.
    ui->m_QSlider_ExposureTime->setTickInterval(span < 500 ? 50 : span < 1000 ? 100 : span < 2000 ? 200 : 500);
    showTenthsRange({ui->m_QSlider_ExposureTime, ui->m_QLabel_ExposureTime_Minimum, ui->m_QLabel_ExposureTime_Maximum,
                     ui->m_QLabel_ExposureTime},
                    minimum, maximum, m_settings->Settings.ExposureTime);
    // Comes after the range is set, since the marks are worked out from the ends of the slider.
    updateSliderMarks();
}

void Camera_Settings_Gui::updateFrameRateRange()
{
    double minimum = 0.0, maximum = 0.0;
    if (!m_camera || m_camera->GetFrameRateRange(minimum, maximum)) {
        minimum = 0.01;
        maximum = 100.0;
    }
    const double span = maximum - minimum;
    Gui_Helper_SignalBlocker blocker(this);
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    // Again in tenths: a span below 20 gets a tick every 0.2, the fallback span of 99.99 one every
    // 0.5.
    ui->m_QSlider_FrameRate->setTickInterval(span < 20 ? 2 : span < 40 ? 4 : 5);
    showTenthsRange({ui->m_QSlider_FrameRate, ui->m_QLabel_FrameRate_Minimum, ui->m_QLabel_FrameRate_Maximum,
                     ui->m_QLabel_FrameRate},
                    minimum, maximum, m_settings->Settings.FrameRate);
    updateSliderMarks();
}

void Camera_Settings_Gui::updatePixelClockRange()
{
    long minimum = 0, maximum = 0;
    // The camera gives whole MHz as long. The slider gets the ends cut to int, while the labels
    // show them uncut, so no rounding to tenths is involved here.
    if (!m_camera || m_camera->GetPixelClockRange(minimum, maximum)) {
        minimum = 5;
        maximum = 100;
    }
    const qint32 value = m_settings->Settings.PixelClock;
    Gui_Helper_SignalBlocker blocker(this);
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    showRange({ui->m_QSlider_PixelClock, ui->m_QLabel_PixelClock_Minimum, ui->m_QLabel_PixelClock_Maximum,
               ui->m_QLabel_PixelClock},
              toInt(minimum), toInt(maximum), value, QString::number(minimum), QString::number(maximum),
              QString::number(value));
    updateSliderMarks();
}

void Camera_Settings_Gui::updateSliderMarks()
{
    const Camera_Settings_Data::SettingsGroup& s = m_settings->Settings;
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    // A value is outside the range its slider reaches, said as the slider's labels say it:
    // tenths with one decimal.
    const auto mark = [this](QWidget* label, double value, const QSlider* slider, double unit) {
        // The ends are turned from slider steps into the unit of the record: 50000 steps of 0.1
        // are 5000.0. The record's value is compared, not the slider's position, which would never
        // show a violation because it is held inside the range. A record with 6000.0 ms is
        // therefore marked although its slider stands at the end.
        const double minimum = slider->minimum() * unit;
        const double maximum = slider->maximum() * unit;
        // Sliders that count whole numbers get their ends without a decimal, so an end of 100
        // reads 100 and not 100.0.
        const auto text = [unit](double end) { return unit < 1.0 ? oneDecimal(end) : QString::number(end); };
        m_marks.setOutOfRange(label, !inside(value, minimum, maximum), text(minimum), text(maximum));
    };
    mark(ui->m_QLabel_ExposureTime, s.ExposureTime, ui->m_QSlider_ExposureTime, 0.1);
    mark(ui->m_QLabel_FrameRate, s.FrameRate, ui->m_QSlider_FrameRate, 0.1);
    mark(ui->m_QLabel_PixelClock, s.PixelClock, ui->m_QSlider_PixelClock, 1.0);
    mark(ui->m_QLabel_GainMaster, s.GainMaster, ui->m_QSlider_GainMaster, 1.0);
    mark(ui->m_QLabel_GammaCorrection, s.GammaCorrection, ui->m_QSlider_GammaCorrection, 0.1);
    mark(ui->m_QLabel_WhiteBalance_R, s.WhiteBalanceR, ui->m_QSlider_WhiteBalance_R, 1.0);
    mark(ui->m_QLabel_WhiteBalance_G, s.WhiteBalanceG, ui->m_QSlider_WhiteBalance_G, 1.0);
    mark(ui->m_QLabel_WhiteBalance_B, s.WhiteBalanceB, ui->m_QSlider_WhiteBalance_B, 1.0);
}

// ---- Record to form -----------------------------------------------------------------------------

void Camera_Settings_Gui::updateForm()
{
    // Held until the function ends. Without it the calls below would come back through edit, mark
    // the record as modified and send change notices while the form is only half filled. The
    // updates called from here set blockers of their own, because they also run outside
    // updateForm.
    Gui_Helper_SignalBlocker blocker(this);
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    const Camera_Settings_Data& s = m_settings->data();

    (s.Settings.ColorSpace == 2 ? ui->m_QRadioButton_ColorMode_Color : ui->m_QRadioButton_ColorMode_Gray)
        ->setChecked(true);
    updateWhiteBalancePage();

    // The ranges depend on these three, so an open camera gets them before it is asked.
    m_camera->SetPixelClock(s.Settings.PixelClock);
    // Each range is read directly after its setter, and the order is fixed: the pixel clock bounds
    // the frame rate and the exposure time. Asked earlier, the camera would answer with limits
    // that belong to the previous values. The codes of the setters are not looked at here.
    updatePixelClockRange();
    m_camera->SetFrameRate(s.Settings.FrameRate, s.Settings.FrameRateMaxMode);
    updateFrameRateRange();
    ui->m_QGroupBox_FrameRate->setChecked(!s.Settings.FrameRateMaxMode);
    m_camera->SetExposure(s.Settings.ExposureTime);
    updateExposureTimeRange();

    ui->m_QCheckBox_Picture_MirrorLeftRight->setChecked(s.Picture.MirrorLeftRight);
    ui->m_QCheckBox_Picture_MirrorUpDown->setChecked(s.Picture.MirrorUpDown);
    // The record counts from 1, the rows from 0. A number with no row leaves the combo box without
    // a selection, and the record keeps that number until the user picks a row.
    ui->m_QComboBox_Picture_Rotate->setCurrentIndex(s.Picture.Rotate - 1);
    m_marks.showValue(ui->m_QSpinBox_Picture_Multiples, s.Picture.Multiples);

    // Any number other than 2 or 3 is shown as disabled; the record itself is not corrected by
    // that.
    QRadioButton* edge = ui->m_QRadioButton_EdgeEnhancement_Disable;
    if (s.Settings.EdgeEnhancement == 2)
        edge = ui->m_QRadioButton_EdgeEnhancement_Weak;
    else if (s.Settings.EdgeEnhancement == 3)
        edge = ui->m_QRadioButton_EdgeEnhancement_Strong;
    edge->setChecked(true);

    ui->m_QSlider_GainMaster->setValue(s.Settings.GainMaster);
    // The label takes the record's value, since the slider may have cut it to its range.
    ui->m_QLabel_GainMaster->setText(QString::number(s.Settings.GainMaster));
    ui->m_QSlider_GammaCorrection->setValue(tenths(s.Settings.GammaCorrection));
    ui->m_QLabel_GammaCorrection->setText(oneDecimal(s.Settings.GammaCorrection));

    ui->m_QComboBox_WhiteBalanceMode->setCurrentIndex(s.Settings.WhiteBalanceMode - 1);
    updateWhiteBalanceValues();
    const std::pair<QSlider*, QLabel*> balance[3] = {{ui->m_QSlider_WhiteBalance_R, ui->m_QLabel_WhiteBalance_R},
                                                     {ui->m_QSlider_WhiteBalance_G, ui->m_QLabel_WhiteBalance_G},
                                                     {ui->m_QSlider_WhiteBalance_B, ui->m_QLabel_WhiteBalance_B}};
    // The order has to be that of balance above, because the loop pairs the two arrays by index.
    const quint16 gains[3] = {s.Settings.WhiteBalanceR, s.Settings.WhiteBalanceG, s.Settings.WhiteBalanceB};
    for (int i = 0; i < 3; ++i) {
        balance[i].first->setValue(gains[i]);
        balance[i].second->setText(QString::number(gains[i]));
    }
    updateSliderMarks();

    ui->m_QGroupBox_ExternalTrigger_Used->setChecked(s.ExternalTrigger.Used);
    ui->m_QComboBox_ExternalTrigger_TriggerSignal->setCurrentIndex(s.ExternalTrigger.TriggerSignal - 1);
    m_marks.showValue(ui->m_QSpinBox_ExternalTrigger_TriggerTimeout, s.ExternalTrigger.TriggerTimeout);
    m_marks.showValue(ui->m_QDoubleSpinBox_ExternalTrigger_TriggerDelay, s.ExternalTrigger.TriggerDelay);

    ui->m_QGroupBox_ExternalFlash_Used->setChecked(s.ExternalFlash.Used);
    m_marks.showValue(ui->m_QDoubleSpinBox_ExternalFlash_StrobeDelay, s.ExternalFlash.StrobeDelay);
    m_marks.showValue(ui->m_QDoubleSpinBox_ExternalFlash_StrobeDuration, s.ExternalFlash.StrobeDuration);
    ui->m_QCheckBox_ExternalFlash_StrobeInvert->setChecked(s.ExternalFlash.StrobeInvert);

    ui->m_QComboBox_Device_ConnectionMode->setCurrentIndex(s.Device.ConnectionMode - 1);
    ui->m_QGroupBox_Device_UseCameraIniFile->setChecked(s.Device.UseCameraIniFile);
    ui->m_QLineEdit_Device_CameraIniFile->setText(s.Device.CameraIniFile);

    // These rules read the record or are given its value, not the state of the widgets, so they
    // can follow the filling in one block.
    updateConnectionModeEnabled();
    applyFlashOutputRule(s.ExternalFlash.Used);
    updateInterfaceControls();
    // A refill comes with new values, also a client's while the camera takes a picture: it
    // does not wait for the grab.
    updateCameraList(false);
    // Blocked like the rest, so that its slot does not rebuild the camera list a second time.
    ui->m_QComboBox_CameraInterface->setCurrentIndex(s.Device.CameraInterface - 1);
}

// ---- Enabling and visibility rules --------------------------------------------------------------

void Camera_Settings_Gui::updateWhiteBalancePage()
{
    // White balance is open for editing only with the colour space 2, colour; the values of the
    // record stay as they are when the page is disabled.
    m_ui->m_QWidget_Tab_WhiteBalance->setEnabled(m_settings->Settings.ColorSpace == 2);
}

void Camera_Settings_Gui::updateWhiteBalanceValues()
{
    // Only mode 4 opens the gain controls. The stored gains are kept in the other modes and appear
    // again unchanged.
    m_ui->m_QWidget_WhiteBalance->setEnabled(m_settings->Settings.WhiteBalanceMode == 4);
}

void Camera_Settings_Gui::applyFlashOutputRule(bool flashUsed)
{
    QCheckBox* box = m_ui->m_QCheckBox_IO_OutputFlash;
    // Disabled first: the output command an unchecking sends must not put the box back.
    box->setEnabled(!flashUsed);
    // Unchecking emits toggled only if the box was checked, so an output that is already off gets
    // no further command. When the flash gives the line back, the box can be used again but stays
    // unchecked until the user switches it.
    if (flashUsed)
        box->setChecked(false);
}

void Camera_Settings_Gui::updateConnectionModeEnabled()
{
    // isDefault asks for both names to be "default" and for no serial number. A record with type
    // "default" but a device of its own still has a camera to select, so the mode stays enabled.
    const bool enabled = !CameraListEntry::of(m_settings->Device).isDefault();
    m_ui->m_QLabel_Device_ConnectionMode->setEnabled(enabled);
    m_ui->m_QComboBox_Device_ConnectionMode->setEnabled(enabled);
}

void Camera_Settings_Gui::updateInterfaceControls()
{
    const int cameraInterface = m_settings->Device.CameraInterface;
    // An interface number other than these two leaves the controls as they were.
    if (cameraInterface != 1 && cameraInterface != 2)
        return;
    const bool uEye = cameraInterface == 1;
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    const QList<QWidget*> uEyeOnly = {ui->m_QGroupBox_EdgeEnhancement,
                                      ui->m_QGroupBox_PixelClock,
                                      ui->m_QGroupBox_Device_EEProm,
                                      ui->m_QLabel_Device_ConnectionMode,
                                      ui->m_QComboBox_Device_ConnectionMode,
                                      ui->m_QLabel_Device_Information_UEyeDriverVersion,
                                      ui->m_QLineEdit_Device_Information_UEyeDriverVersion};
    for (QWidget* widget : uEyeOnly)
        widget->setVisible(uEye);
    // The driver version belongs to the uEye controls just hidden, so the driver is not asked for
    // it with the other interface.
    if (!uEye)
        return;
    int major = 0, minor = 0, build = 0, revision = 0;
    const Errors::Type_Error error = Camera_Control::GetUeyeDriverVersion(major, minor, build, revision);
    // The four numbers are joined to one text: 4, 90, 0 and 1 give V4.90.0.1. A failed query shows
    // its error in the same field instead of a message box, as this also runs during a refill.
    ui->m_QLineEdit_Device_Information_UEyeDriverVersion->setText(
        error ? errorText(error) : QStringLiteral("V%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision));
}

// ---- Camera list --------------------------------------------------------------------------------

void Camera_Settings_Gui::updateCameraList(bool waitForGrab)
{
    // Clearing and filling the combo box changes its current row: the first item added to an empty
    // box becomes current. Unblocked, that would store the default camera in the record in place
    // of its own.
    Gui_Helper_SignalBlocker blocker(this);
    // On failure the list and the combo box both stay as they were, so row numbers still fit. An
    // automation server gets no message box.
    if (m_cameraList.rebuild(m_settings->Device, *m_camera, waitForGrab)) {
        if (!QuendralLibrary::IsAutomationServer())
            MessageBox_Helper::critical(this, tr("Error"), tr("Cannot update the camera list!"), QMessageBox::Ok);
        return;
    }
    QComboBox* combo = m_ui->m_QComboBox_Camera;
    combo->clear();
    combo->addItems(m_cameraList.texts());
    combo->setCurrentIndex(0);
    const int own = m_cameraList.indexOf(m_settings->Device);
    // The first row, the default camera, is chosen beforehand and stays chosen when the record's
    // camera has no row.
    if (own >= 0)
        combo->setCurrentIndex(own);
}

void Camera_Settings_Gui::slot_QPushButton_CameraTypeUpdate_clicked()
{
    updateCameraList();
}

// ---- Camera events ------------------------------------------------------------------------------

void Camera_Settings_Gui::clearOutputs()
{
    // The boxes are reset as a display only. Unblocked, unchecking them would send output commands
    // to a camera that has just been opened or closed.
    Gui_Helper_SignalBlocker blocker(this);
    m_ui->m_QCheckBox_IO_OutputGPIO1->setChecked(false);
    m_ui->m_QCheckBox_IO_OutputGPIO2->setChecked(false);
    m_ui->m_QCheckBox_IO_OutputFlash->setChecked(false);
}

void Camera_Settings_Gui::slot_camera_open()
{
    // The camera took every value of the open.
    m_marks.clearRefused();
    clearOutputs();
    // With the camera open these read its real limits in place of the fallback ranges. They change
    // the sliders and marks but not the record, so a value outside the new limits is marked and
    // not altered.
    updatePixelClockRange();
    updateFrameRateRange();
    updateExposureTimeRange();
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    // Each field gets its own query and shows its own error, so one that fails does not keep the
    // others from being filled.
    showQuery(ui->m_QLineEdit_EEProm_Content, [this](QString& text) { return m_camera->GetEepromContent(text); });
    showQuery(ui->m_QLineEdit_Device_Information_CameraDescription,
              [this](QString& text) { return m_camera->GetCameraType(text); });
    showQuery(ui->m_QLineEdit_Device_Information_HalconInterfaceVersion,
              [this](QString& text) { return m_camera->GetRevision(text); }, QStringLiteral("V%1"));
}

// Empties what was read from the camera. The slider ranges are left alone by this slot.
void Camera_Settings_Gui::slot_camera_close()
{
    clearOutputs();
    m_ui->m_QLineEdit_EEProm_Content->clear();
    m_ui->m_QLineEdit_Device_Information_CameraDescription->clear();
    m_ui->m_QLineEdit_Device_Information_HalconInterfaceVersion->clear();
}

void Camera_Settings_Gui::slot_camera_error(Errors::Type_Error error)
{
    QString text = tr("Error: %1!").arg(Errors::getErrorText(error));
    // The refusal kept by slot_camera_refused explains this error only if the codes agree and a
    // parameter was named, so the camera has to report the refusal before the error. An error with
    // another code is shown without the second line.
    if (m_lastRefusal.error == error && !m_lastRefusal.parameter.isEmpty())
        text += QLatin1Char('\n') + tr("The camera refused %1 = %2.").arg(m_lastRefusal.parameter, m_lastRefusal.value);
    // Dropped after one error, so that a later one with the same code does not name an old
    // parameter. It is done before the box is shown, as more camera signals may arrive while that
    // is open.
    m_lastRefusal = Refusal();
    showCameraError(text);
}

void Camera_Settings_Gui::slot_camera_refused(Errors::Type_Error error, QString parameter, QString value)
{
    // Kept for each refusal, also for a parameter without a field in the form; the error message
    // can then still name it.
    m_lastRefusal = {error, parameter, value};
    Ui::Camera_Settings_Gui* ui = m_ui.get();
    // Translates the camera's parameter names to the widgets that show the values. Some widgets
    // stand for two names: both timeouts belong to the trigger timeout box, trigger_delay and
    // exposure_delay to the trigger delay box. A new parameter with a field of its own needs an
    // entry here to get a mark.
    const QHash<QString, QWidget*> displays = {
        {QStringLiteral("exposure"), ui->m_QLabel_ExposureTime},
        {QStringLiteral("frame_rate"), ui->m_QLabel_FrameRate},
        {QStringLiteral("pixel_clock"), ui->m_QLabel_PixelClock},
        {QStringLiteral("gain_master"), ui->m_QLabel_GainMaster},
        {QStringLiteral("gamma"), ui->m_QLabel_GammaCorrection},
        {QStringLiteral("gain_r"), ui->m_QLabel_WhiteBalance_R},
        {QStringLiteral("gain_g"), ui->m_QLabel_WhiteBalance_G},
        {QStringLiteral("gain_b"), ui->m_QLabel_WhiteBalance_B},
        {QStringLiteral("grab_timeout"), ui->m_QSpinBox_ExternalTrigger_TriggerTimeout},
        {QStringLiteral("api_timeout"), ui->m_QSpinBox_ExternalTrigger_TriggerTimeout},
        {QStringLiteral("trigger_delay"), ui->m_QDoubleSpinBox_ExternalTrigger_TriggerDelay},
        {QStringLiteral("exposure_delay"), ui->m_QDoubleSpinBox_ExternalTrigger_TriggerDelay},
        {QStringLiteral("strobe_delay"), ui->m_QDoubleSpinBox_ExternalFlash_StrobeDelay},
        {QStringLiteral("strobe_duration"), ui->m_QDoubleSpinBox_ExternalFlash_StrobeDuration}};
    // An unknown name gives a null pointer and leaves the marks alone. A mark set here stays until
    // the next edit or the next opening of the camera clears it.
    if (QWidget* display = displays.value(parameter))
        m_marks.setRefused(display, parameter, value, Errors::getErrorText(error));
}

void Camera_Settings_Gui::showCameraError(const QString& text)
{
    MessageBox_Helper::critical(this, tr("Camera error"), text, QMessageBox::Ok);
}

void Camera_Settings_Gui::slot_camera_settingsChanged()
{
    // The same order as in updateForm, from the pixel clock to the values that depend on it. Only
    // ranges and marks are renewed; the record keeps its values.
    updatePixelClockRange();
    updateFrameRateRange();
    updateExposureTimeRange();
}

void Camera_Settings_Gui::slot_camera_eepromChanged(QString userString)
{
    m_ui->m_QLineEdit_EEProm_Content->setText(userString);
}

void Camera_Settings_Gui::slot_QPushButton_EEProm_Clear_clicked()
{
    if (MessageBox_Helper::question(this, tr("Camera EEProm content"), tr("Do you want clear the camera EEProm content?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Only a failure is written to the field here. New content reaches it through
    // slot_camera_eepromChanged.
    if (const Errors::Type_Error error = m_camera->SetEepromContent(QString()))
        m_ui->m_QLineEdit_EEProm_Content->setText(errorText(error));
}

void Camera_Settings_Gui::switchOutput(QCheckBox* box, bool on, Errors::Type_Error (Camera_Control::*command)(bool))
{
    // command is a member of Camera_Control, so one function serves the three outputs; it is
    // called on m_camera and answers 0 when the line was switched.
    const Errors::Type_Error error = (m_camera->*command)(on);
    if (!error)
        return;
    showCameraError(tr("%1!").arg(Errors::getErrorText(error)));
    // The box tells the line's state; a box disabled by a rule keeps what the rule set.
    if (box->isEnabled()) {
        // The line kept its old state, so the box goes back to it: a refused switching on leaves
        // it unchecked. The blocker keeps this from being sent to the camera as the opposite
        // command.
        const QSignalBlocker blocker(box);
        box->setChecked(!on);
    }
}

void Camera_Settings_Gui::slot_QCheckBox_IO_OutputGPIO1(bool checked)
{
    switchOutput(m_ui->m_QCheckBox_IO_OutputGPIO1, checked, &Camera::SetDigitalIoPort);
}

void Camera_Settings_Gui::slot_QCheckBox_IO_OutputGPIO2(bool checked)
{
    switchOutput(m_ui->m_QCheckBox_IO_OutputGPIO2, checked, &Camera::SetDigitalIoPort2);
}

void Camera_Settings_Gui::slot_QCheckBox_IO_OutputFlash(bool checked)
{
    switchOutput(m_ui->m_QCheckBox_IO_OutputFlash, checked, &Camera::SetDigitalOutput);
}

void Camera_Settings_Gui::on_m_QPushButton_Device_CameraIniFile_clicked()
{
    const QString current = m_ui->m_QLineEdit_Device_CameraIniFile->text();
    // The dialog opens at the file already entered, or in the settings folder when the field is
    // empty.
    const QString file = MessageBox_Helper::getOpenFileName(
        this, tr("Camera ini file ..."), current.isEmpty() ? Camera_Settings::settingsFolder() : current,
        QStringLiteral("*.ini"));
    setCurrentDirToApplicationDir();
    // A cancelled dialog gives an empty name and changes nothing. Otherwise setText emits
    // textChanged, and that slot stores the path in the record; it is kept relative to the
    // application's folder.
    if (!file.isEmpty())
        m_ui->m_QLineEdit_Device_CameraIniFile->setText(toApplicationRelativePath(file));
}
