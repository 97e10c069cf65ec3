/*
 * Shows the camera's live picture and runs three set-up aids on it: focus, aperture and
 * homogeneity. While the widget is visible, pictures arrive in slot_camera_picture, go to the
 * viewer and then to the evaluation of the aids that are shown, whose panels keep the last result
 * for the automation getters. m_settings is the one record behind the spin boxes, the mouse tools
 * and the Show calls: the controls write to it and fillControls() copies it back to them. On the
 * automation server the aid buttons are hidden and the settings file is not written.
 */
#include "Camera_LiveView_Gui.h"

#include "ErrorCodes.h"
#include "ui_Camera_LiveView_Gui.h"

#include "Automation_Call.h"
#include "Camera.h"
#include "Camera_LiveView_AidArea.h"
#include "Camera_LiveView_Draw.h"
#include "Camera_LiveView_Gui_EventFilter.h"
#include "Camera_LiveView_Gui_MouseDraw_CameraAdjustArea.h"
#include "Camera_LiveView_Settings.h"
#include "Camera_LiveView_Timing.h"
#include "Gui_Helper.h"
#include "Gui_Helper_SignalBlocker.h"
#include "HalconFunctions.h"
#include "Halcon_Helper.h"
#include "QuendralLibrary.h"
#include "WindowLayout.h"

#include <Hobject_View_Gui.h>

#include <HalconTransformOps.h>

#include <QDockWidget>
#include <QGridLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

constexpr Errors::Type_Error kInvalidValue = 3;

QString livePicture(const char* name)
{
    return QStringLiteral("pictures:/CameraLiveView/") + QLatin1String(name);
}

// Asked before a Show call touches the record. With a sensibility of 0 or below the result
// functions of Camera_LiveView_Aids answer 3, and the panel would get no new values.
bool validSensibility(double sensibility)
{
    return std::isfinite(sensibility) && sensibility > 0.0;
}

} // namespace

// The drawing base starts without a viewer, as that is built further down. m_parentDock stays null
// when the parent is no dock widget, and the docking code has to allow for that.
Camera_LiveView_Gui::Camera_LiveView_Gui(CallbackFunctions* callbacks, Camera* camera, QWidget* parent)
    : QWidget(parent)
    , Camera_LiveView_Draw(nullptr)
    , m_ui(std::make_unique<Ui::Camera_LiveView_Gui>())
    , m_parentDock(qobject_cast<QDockWidget*>(parent))
    , m_callbacks(callbacks)
    , m_camera(camera)
{
    // Has to come first: the lines below reach into the widgets that it creates.
    m_ui->setupUi(this);
    Gui_Helper::setObjectName(this, QString());
    setStatePicture("StateOff.png");
    m_ui->m_QToolButton_AdjustCameraFocus->setIcon(QIcon(livePicture("CameraFocus.png")));
    m_ui->m_QToolButton_AdjustCameraAperture->setIcon(QIcon(livePicture("CameraAperture.png")));
    m_ui->m_QToolButton_AdjustCameraHomogeneous->setIcon(QIcon(livePicture("CameraHomogeneous.png")));
    m_ui->m_QToolButton_Dockable->setIcon(QIcon(livePicture("WindowDockableLocked.png")));
    // A click on the button leaves the keyboard focus where it was, for example in a spin box.
    m_ui->m_QToolButton_Dockable->setFocusPolicy(Qt::NoFocus);

    using Scale = Camera_LiveView_AidPanel::Scale;
    Camera_LiveView_AidPanel::Widgets focus;
    focus.panel = m_ui->m_QGroupBox_CameraFocus;
    focus.settingsGroups = {m_ui->m_QGroupBox_CameraFocus_Labware, m_ui->m_QGroupBox_CameraFocus_GradientValue};
    focus.slider = m_ui->m_QSlider_CameraFocus;
    focus.sliderMaximum = m_ui->m_QSlider_CameraFocusMaximum;
    focus.value = m_ui->m_QLabel_CameraFocus_Value;
    focus.maximum = m_ui->m_QLabel_CameraFocus_ValueMaximum;
    focus.lowerLimit = m_ui->m_QLabel_CameraFocus_LowerLimitValue;
    m_aids[Aid_Focus] = std::make_unique<Camera_LiveView_AidPanel>(Scale::Threshold, focusPrefix(), focus);

    // The aperture has two limits and no running maximum, so the maximum widgets stay unset here
    // and upperLimit is filled in instead.
    Camera_LiveView_AidPanel::Widgets aperture;
    aperture.panel = m_ui->m_QGroupBox_CameraAperture;
    aperture.settingsGroups = {m_ui->m_QGroupBox_CameraAperture_Labware, m_ui->m_QGroupBox_CameraAperture_GrayValue};
    aperture.slider = m_ui->m_QSlider_CameraAperture;
    aperture.value = m_ui->m_QLabel_CameraAperture_Value;
    aperture.lowerLimit = m_ui->m_QLabel_CameraAperture_LowerLimitValue;
    aperture.upperLimit = m_ui->m_QLabel_CameraAperture_UpperLimitValue;
    // A grey value can miss its centre on either side, hence the centred scale; focus and
    // homogeneity are held against a single lower limit.
    m_aids[Aid_Aperture] = std::make_unique<Camera_LiveView_AidPanel>(Scale::Centre, aperturePrefix(), aperture);

    Camera_LiveView_AidPanel::Widgets homogeneous;
    homogeneous.panel = m_ui->m_QGroupBox_CameraHomogeneous;
    homogeneous.settingsGroups = {m_ui->m_QGroupBox_CameraHomogeneous_Labware,
                                  m_ui->m_QGroupBox_CameraHomogeneous_HomogeneousValue};
    homogeneous.slider = m_ui->m_QSlider_CameraHomogeneous;
    homogeneous.sliderMaximum = m_ui->m_QSlider_CameraHomogeneousMaximum;
    homogeneous.value = m_ui->m_QLabel_CameraHomogeneous_Value;
    homogeneous.maximum = m_ui->m_QLabel_CameraHomogeneous_ValueMaximum;
    homogeneous.lowerLimit = m_ui->m_QLabel_CameraHomogeneous_LowerLimitValue;
    m_aids[Aid_Homogeneous] =
        std::make_unique<Camera_LiveView_AidPanel>(Scale::Threshold, homogeneousPrefix(), homogeneous);

    // Runs once the three entries of m_aids exist, as it uses them unchecked. The panels start
    // hidden and appear when an aid is opened.
    for (const auto& aid : m_aids) {
        aid->widgets().panel->layout()->setContentsMargins(0, 0, 0, 0);
        aid->widgets().panel->setVisible(false);
    }
    m_ui->m_QVBoxLayout_Main->addWidget(new Camera_LiveView_AidArea(
        {m_ui->m_QGroupBox_CameraFocus, m_ui->m_QGroupBox_CameraAperture, m_ui->m_QGroupBox_CameraHomogeneous}, this));

    // Made before the mouse tools, which are given this record, and before fillControls(), which
    // reads it.
    m_settings = new Camera_LiveView_Settings(this);
    // A missing or unreadable file leaves the defaults.
    m_settings->LoadFromFile(Camera_LiveView_Settings::defaultFilePath());

    m_view = new Hobject_View_Gui(m_ui->m_QFrame_LiveView, QStringLiteral("Camera live view"));
    Gui_Helper::fillParentWidget(m_view, true, true);
    // Without a connected camera the view stays black: it says why, over the view.
    m_noCameraHint = new QLabel(tr("The camera is not connected.\nConnect it to see its live picture."),
                                m_ui->m_QFrame_LiveView);
    m_noCameraHint->setObjectName(QStringLiteral("m_QLabel_NoCamera"));
    m_noCameraHint->setAlignment(Qt::AlignCenter);
    m_noCameraHint->setWordWrap(true);
    m_noCameraHint->setStyleSheet(QStringLiteral("color: white;"));
    // Mouse events pass through the label to what lies beneath it, so the hint does not block the
    // view.
    m_noCameraHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The cast is unchecked: the frame's layout must be a QGridLayout. If the frame gets another
    // kind of layout, this line has to change with it.
    static_cast<QGridLayout*>(m_ui->m_QFrame_LiveView->layout())->addWidget(m_noCameraHint, 0, 0);
    // No camera object at all counts as not connected too.
    m_noCameraHint->setVisible(!(m_camera && m_camera->IsOpen()));
    m_view->addPictureGroup(QStringLiteral("LiveImage"), QStringLiteral("LiveImage."), true);
    // The marks of the control software and the overlays of the three aids go under the same
    // group, "Draw", told apart by their prefixes.
    for (const QString& prefix : {Camera_LiveView_Draw::prefix(), aperturePrefix(), focusPrefix(), homogeneousPrefix()})
        m_view->addObjectGroup(QStringLiteral("Draw"), prefix, true);
    // From here on the inherited drawing methods have a viewer; before this line they could only
    // answer kNoPicture.
    setView(m_view);

    // Takes the viewer and the record as plain pointers, so both must exist by now and must
    // outlive the tools; the destructor keeps to the reverse order.
    m_adjustArea = new Camera_LiveView_Gui_MouseDraw_CameraAdjustArea(
        m_ui->m_QToolButton_CameraFocus_MouseSelect_Labware_Area,
        m_ui->m_QToolButton_CameraFocus_MouseSelect_Labware_Move,
        m_ui->m_QToolButton_CameraAperture_MouseSelect_Labware_Area,
        m_ui->m_QToolButton_CameraAperture_MouseSelect_Labware_Move,
        m_ui->m_QToolButton_CameraHomogeneous_MouseSelect_Labware_Area,
        m_ui->m_QToolButton_CameraHomogeneous_MouseSelect_Labware_Move, m_view, m_settings, this);

    m_eventFilter = new Camera_LiveView_Gui_EventFilter(m_parentDock, this);
    // isFloatingDock() is false without a dock, which keeps showDockable(true) from using a null
    // m_parentDock.
    showDockable(isFloatingDock() && !QuendralLibrary::IsAutomationServer());
    // The lock button follows the dock from here on, as it is of use just while the dock floats.
    if (m_parentDock)
        connect(m_parentDock, &QDockWidget::topLevelChanged, this,
                &Camera_LiveView_Gui::slot_QDockWidget_Parent_topLevelChanged);

    // The control software opens the aids itself.
    if (QuendralLibrary::IsAutomationServer()) {
        m_ui->m_QToolButton_AdjustCameraFocus->setVisible(false);
        m_ui->m_QToolButton_AdjustCameraAperture->setVisible(false);
        m_ui->m_QToolButton_AdjustCameraHomogeneous->setVisible(false);
    }

    // Brings the loaded or default values into the controls before these are connected.
    fillControls();
    Gui_Helper::applyWidgetStyles(this, true, true, true);
    if (isFloatingDock() && QuendralLibrary::IsAutomationServer())
        WindowLayout::restoreWindowGeometry(m_parentDock);

    // Comes last, so that nothing done to the controls while they are set up can reach the slots
    // and be stored as if the user had edited it.
    connectControls();
}

// Takes the parts down by hand, in a fixed order. Left to the base class they would be deleted
// after the members of this class are gone, while the mouse tools still use the record and the
// viewer.
Camera_LiveView_Gui::~Camera_LiveView_Gui()
{
    if (isFloatingDock() && QuendralLibrary::IsAutomationServer())
        WindowLayout::saveWindowGeometry(m_parentDock);
    // Ends live mode and the picture signal before the viewer goes, as slot_camera_picture uses
    // m_view without a check.
    if (m_connected)
        disconnectCamera();
    delete m_eventFilter;
    m_eventFilter = nullptr;
    // The tools answer from the record and draw on the viewer: they go first.
    delete m_adjustArea;
    m_adjustArea = nullptr;
    delete m_settings;
    m_settings = nullptr;
    // Clears the pointer in the drawing base first, so that it does not outlast the viewer it
    // points to.
    setView(nullptr);
    delete m_view;
    m_view = nullptr;
}

// Ties the controls and the camera to their slots; called once, at the end of the constructor. The
// picture signal is left out here: connectCamera() adds it while the widget is visible.
void Camera_LiveView_Gui::connectControls()
{
    using Self = Camera_LiveView_Gui;
    connect(m_settings, &Camera_LiveView_Settings::signal_custom, this, &Self::slot_camera_liveView_settings_custom);
    connect(m_ui->m_QToolButton_Dockable, &QToolButton::clicked, this, &Self::slot_QToolButton_Dockable_clicked);
    // Without a camera the widget still works as a window for settings; it then gets neither open
    // nor close notices.
    if (m_camera) {
        connect(m_camera, &Camera::signal_open, this, &Self::slot_camera_open);
        connect(m_camera, &Camera::signal_close, this, &Self::slot_camera_close);
    }
    connect(m_ui->m_QToolButton_AdjustCameraFocus, &QToolButton::clicked, this,
            &Self::slot_QToolButton_AdjustCameraFocus_clicked);
    connect(m_ui->m_QToolButton_AdjustCameraAperture, &QToolButton::clicked, this,
            &Self::slot_QToolButton_AdjustCameraAperture_clicked);
    connect(m_ui->m_QToolButton_AdjustCameraHomogeneous, &QToolButton::clicked, this,
            &Self::slot_QToolButton_AdjustCameraHomogeneous_clicked);

    // Pairs a spin box with the slot that stores its value. A new spin box needs a row here and a
    // line in fillControls(), or it would either not store its value or not show the stored one.
    const std::pair<QDoubleSpinBox*, void (Self::*)(double)> spinBoxes[] = {
        {m_ui->m_QDoubleSpinBox_CameraFocus_Labware_PositionX,
         &Self::slot_QDoubleSpinBox_CameraFocus_Labware_PositionX_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraFocus_Labware_PositionY,
         &Self::slot_QDoubleSpinBox_CameraFocus_Labware_PositionY_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraFocus_Labware_SizeX,
         &Self::slot_QDoubleSpinBox_CameraFocus_Labware_SizeX_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraFocus_Labware_SizeY,
         &Self::slot_QDoubleSpinBox_CameraFocus_Labware_SizeY_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraFocus_Labware_Angle,
         &Self::slot_QDoubleSpinBox_CameraFocus_Labware_Angle_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraFocus_GradientValue_Threshold,
         &Self::slot_QDoubleSpinBox_CameraFocus_GradientValue_Threshold_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraFocus_GradientValue_Sensibility,
         &Self::slot_QDoubleSpinBox_CameraFocus_GradientValue_Sensibility_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraAperture_Labware_PositionX,
         &Self::slot_QDoubleSpinBox_CameraAperture_Labware_PositionX_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraAperture_Labware_PositionY,
         &Self::slot_QDoubleSpinBox_CameraAperture_Labware_PositionY_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraAperture_Labware_SizeX,
         &Self::slot_QDoubleSpinBox_CameraAperture_Labware_SizeX_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraAperture_Labware_SizeY,
         &Self::slot_QDoubleSpinBox_CameraAperture_Labware_SizeY_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraAperture_Labware_Angle,
         &Self::slot_QDoubleSpinBox_CameraAperture_Labware_Angle_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraAperture_GrayValue_Center,
         &Self::slot_QDoubleSpinBox_CameraAperture_GrayValue_Center_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraAperture_GrayValue_Sensibility,
         &Self::slot_QDoubleSpinBox_CameraAperture_GrayValue_Sensibility_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_PositionX,
         &Self::slot_QDoubleSpinBox_CameraHomogeneous_Labware_PositionX_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_PositionY,
         &Self::slot_QDoubleSpinBox_CameraHomogeneous_Labware_PositionY_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_SizeX,
         &Self::slot_QDoubleSpinBox_CameraHomogeneous_Labware_SizeX_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_SizeY,
         &Self::slot_QDoubleSpinBox_CameraHomogeneous_Labware_SizeY_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_Angle,
         &Self::slot_QDoubleSpinBox_CameraHomogeneous_Labware_Angle_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraHomogeneous_Homogeneous_Threshold,
         &Self::slot_QDoubleSpinBox_CameraHomogeneous_Homogeneous_Threshold_valueChanged},
        {m_ui->m_QDoubleSpinBox_CameraHomogeneous_Homogeneous_Sensibility,
         &Self::slot_QDoubleSpinBox_CameraHomogeneous_Homogeneous_Sensibility_valueChanged},
    };
    for (const auto& [spinBox, slot] : spinBoxes)
        connect(spinBox, &QDoubleSpinBox::valueChanged, this, slot);
    // Stands outside the table because its signal carries an int index, not a double.
    connect(m_ui->m_QComboBox_CameraHomogeneous_Homogeneous_FilterMeanMode, &QComboBox::currentIndexChanged, this,
            &Self::slot_QComboBox_CameraHomogeneous_Homogeneous_FilterMeanMode_currentIndexChanged);
}

// Copies the whole record into the controls, for the three aids alike, whichever of them has
// changed.
void Camera_LiveView_Gui::fillControls()
{
    // Held until the method ends. A valueChanged that got through would reach edit(), which would
    // write the spin box's rounded or clipped number back into the record and save it once per
    // control.
    Gui_Helper_SignalBlocker blocker(this);
    const auto fillLabware = [](const Camera_LiveView_Settings_Data::LabwareGroup& labware, QDoubleSpinBox* x,
                                QDoubleSpinBox* y, QDoubleSpinBox* width, QDoubleSpinBox* height,
                                QDoubleSpinBox* angle) {
        x->setValue(labware.PositionX);
        y->setValue(labware.PositionY);
        width->setValue(labware.SizeX);
        height->setValue(labware.SizeY);
        angle->setValue(labware.Angle);
    };
    const Camera_LiveView_Settings& s = *m_settings;
    fillLabware(s.CameraFocus.Labware, m_ui->m_QDoubleSpinBox_CameraFocus_Labware_PositionX,
                m_ui->m_QDoubleSpinBox_CameraFocus_Labware_PositionY, m_ui->m_QDoubleSpinBox_CameraFocus_Labware_SizeX,
                m_ui->m_QDoubleSpinBox_CameraFocus_Labware_SizeY, m_ui->m_QDoubleSpinBox_CameraFocus_Labware_Angle);
    m_ui->m_QDoubleSpinBox_CameraFocus_GradientValue_Threshold->setValue(s.CameraFocus.GradientValue.Threshold);
    m_ui->m_QDoubleSpinBox_CameraFocus_GradientValue_Sensibility->setValue(s.CameraFocus.GradientValue.Sensibility);
    fillLabware(s.CameraAperture.Labware, m_ui->m_QDoubleSpinBox_CameraAperture_Labware_PositionX,
                m_ui->m_QDoubleSpinBox_CameraAperture_Labware_PositionY,
                m_ui->m_QDoubleSpinBox_CameraAperture_Labware_SizeX, m_ui->m_QDoubleSpinBox_CameraAperture_Labware_SizeY,
                m_ui->m_QDoubleSpinBox_CameraAperture_Labware_Angle);
    m_ui->m_QDoubleSpinBox_CameraAperture_GrayValue_Center->setValue(s.CameraAperture.GrayValue.Center);
    m_ui->m_QDoubleSpinBox_CameraAperture_GrayValue_Sensibility->setValue(s.CameraAperture.GrayValue.Sensibility);
    fillLabware(s.CameraHomogeneous.Labware, m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_PositionX,
                m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_PositionY,
                m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_SizeX,
                m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_SizeY,
                m_ui->m_QDoubleSpinBox_CameraHomogeneous_Labware_Angle);
    const int mode = s.CameraHomogeneous.Homogeneous.FilterMeanMode;
    QComboBox* filter = m_ui->m_QComboBox_CameraHomogeneous_Homogeneous_FilterMeanMode;
    // Modes count from 1, list entries from 0: mode 13 selects entry 12. A mode of 0 or beyond the
    // list selects nothing (-1) and stays in the record as it is.
    filter->setCurrentIndex(mode >= 1 && mode <= filter->count() ? mode - 1 : -1);
    m_ui->m_QDoubleSpinBox_CameraHomogeneous_Homogeneous_Threshold->setValue(s.CameraHomogeneous.Homogeneous.Threshold);
    m_ui->m_QDoubleSpinBox_CameraHomogeneous_Homogeneous_Sensibility->setValue(
        s.CameraHomogeneous.Homogeneous.Sensibility);
}

// field has to be part of *m_settings, since saveSettings() stores and announces that record and
// no other.
void Camera_LiveView_Gui::edit(double& field, double value)
{
    field = value;
    saveSettings();
}

void Camera_LiveView_Gui::saveSettings()
{
    // As automation server the change stays in memory, and the file keeps the values it had.
    if (!QuendralLibrary::IsAutomationServer())
        m_settings->SaveToFile(Camera_LiveView_Settings::defaultFilePath());
    // The record counts as unchanged once it is saved; the notice after it tells listeners that
    // new values are in force.
    m_settings->setChanged(0);
    m_settings->SetCustom(Camera_LiveView_Settings::CustomSignal_Changed, QVariant(true));
}

// ---- Camera and visibility ------------------------------------------------------------------

void Camera_LiveView_Gui::connectCamera()
{
    if (m_camera) {
        // Connected before live mode starts, so that the first picture finds its receiver.
        // UniqueConnection keeps a second call from having pictures handled twice.
        connect(m_camera, &Camera::signal_picture, this, &Camera_LiveView_Gui::slot_camera_picture,
                Qt::UniqueConnection);
        m_camera->SetLiveMode(true);
    }
    // Set without a camera too: it says that the view has asked for pictures, so show and hide
    // stay in step with or without one.
    m_connected = true;
}

// Undoes connectCamera(). Pictures already queued can still arrive afterwards; slot_camera_picture
// drops them by looking at m_connected.
void Camera_LiveView_Gui::disconnectCamera()
{
    if (m_camera) {
        disconnect(m_camera, &Camera::signal_picture, this, &Camera_LiveView_Gui::slot_camera_picture);
        m_camera->SetLiveMode(false);
    }
    m_connected = false;
}

void Camera_LiveView_Gui::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (isFloatingDock() && QuendralLibrary::IsAutomationServer())
        WindowLayout::restoreWindowGeometry(m_parentDock);
    // Repeated at each showing, so the settings groups of the panels stay out of sight on the
    // automation server even if something made them visible in between.
    if (QuendralLibrary::IsAutomationServer()) {
        for (const auto& aid : m_aids)
            for (QGroupBox* group : aid->widgets().settingsGroups)
                group->setVisible(false);
    }
    if (m_callbacks)
        m_callbacks->visibilityChanged(true);
    // Qt can send a show event to a window that is already connected, for instance after it was
    // minimised; the flag keeps live mode from being requested twice.
    if (!m_connected)
        connectCamera();
}

// Hiding stops the camera first and then closes the aids, so a view that is out of sight neither
// takes pictures nor measures them.
void Camera_LiveView_Gui::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_connected)
        disconnectCamera();
    for (int aid = 0; aid < Aid_Count; ++aid)
        closeAid(Aid(aid), true);
    // closeAid() leaves the repaint to its caller: one here serves the three aids.
    m_view->updateView(true);
    if (isFloatingDock() && QuendralLibrary::IsAutomationServer())
        WindowLayout::saveWindowGeometry(m_parentDock);
    if (m_callbacks)
        m_callbacks->visibilityChanged(false);
}

void Camera_LiveView_Gui::setStatePicture(const QString& name)
{
    m_ui->m_QLabel_LiveViewState->setPixmap(QPixmap(QStringLiteral("pictures:/CameraLiveView/") + name));
}

// Starts a fresh session with the camera: marks drawn for the earlier picture are removed and
// errors are counted from 0 again.
void Camera_LiveView_Gui::slot_camera_open()
{
    m_noCameraHint->hide();
    m_view->removeObjects(Camera_LiveView_Draw::prefix(), true);
    setStatePicture(QStringLiteral("StateOn.png"));
    m_errorCounter = 0;
    m_ui->m_QLabel_ErrorCounter->setText(tr("none"));
    // A hidden widget leaves the camera alone; showEvent() connects it later.
    if (isVisible() && !m_connected)
        connectCamera();
}

// The connection is given up first, so that a late picture cannot come back onto the view that is
// being emptied.
void Camera_LiveView_Gui::slot_camera_close()
{
    if (m_connected)
        disconnectCamera();
    // The aids are reset, not closed: a panel that was open stays open and takes up measuring
    // again with the next picture.
    for (const auto& aid : m_aids)
        aid->resetDisplay();
    m_view->removeObjects(Camera_LiveView_Draw::prefix(), false);
    m_view->removePictures(QString(), true);
    setStatePicture(QStringLiteral("StateOff.png"));
    m_noCameraHint->show();
}

// The entry point for camera pictures. A good one goes to the viewer and from there to the open
// aids; a failed one is counted and shown in the state picture.
void Camera_LiveView_Gui::slot_camera_picture(Errors::Type_Error error, Halcon::Hobject hobjectPicture)
{
    // A picture queued before the view let go of the camera.
    if (!m_connected)
        return;
    if (error != kNoError) {
        ++m_errorCounter;
        m_ui->m_QLabel_ErrorCounter->setText(QString::number(m_errorCounter));
        setStatePicture(QStringLiteral("StateError.png"));
        // Leaves the last good picture on the view and the last values in the panels.
        return;
    }
    setStatePicture(QStringLiteral("StateGrabbed.png"));
    // Shows the "grabbed" state for a short while. With this widget as context the timer's call is
    // dropped if the widget is deleted first.
    QTimer::singleShot(Camera_LiveView_Timing::current().grabbedIndicator, this,
                       &Camera_LiveView_Gui::slot_update_grabbedFinish);
    // Set before the aids run, so that the outlines they add belong to the picture on the view.
    m_view->setPicture(hobjectPicture, pictureName(), true);
    // An aid whose mouse tool is in use is passed over: its overlay is not removed and redrawn
    // during the drag, and its panel keeps the last values until the tool is done.
    if (m_aids[Aid_Focus]->isShown() && !aidToolsActive(Aid_Focus))
        CameraFocus_Evaluate(hobjectPicture);
    if (m_aids[Aid_Aperture]->isShown() && !aidToolsActive(Aid_Aperture))
        CameraAperture_Evaluate(hobjectPicture);
    if (m_aids[Aid_Homogeneous]->isShown() && !aidToolsActive(Aid_Homogeneous))
        CameraHomogeneous_Evaluate(hobjectPicture);
}

void Camera_LiveView_Gui::slot_update_grabbedFinish()
{
    // The camera may have been closed since the timer started; without this check "StateOff" would
    // turn into "StateOn".
    if (m_connected)
        setStatePicture(QStringLiteral("StateOn.png"));
}

// ---- Docking --------------------------------------------------------------------------------

bool Camera_LiveView_Gui::isFloatingDock() const
{
    // Asked while the dock deletes its children too, when only its QWidget part is left.
    return m_parentDock && static_cast<const QWidget*>(m_parentDock)->isWindow();
}

// Hiding works without a dock. Showing uses m_parentDock unchecked, so callers may pass true just
// when there is one, as both of them make sure.
void Camera_LiveView_Gui::showDockable(bool shown)
{
    QToolButton* button = m_ui->m_QToolButton_Dockable;
    if (!shown) {
        button->setVisible(false);
        return;
    }
    // The dock is locked anew each time it starts to float: until the button is clicked, no dock
    // area accepts it, so moving the window about cannot dock it by accident.
    button->setIcon(QIcon(livePicture("WindowDockableLocked.png")));
    button->setChecked(false);
    button->setVisible(true);
    m_parentDock->setAllowedAreas(Qt::NoDockWidgetArea);
}

void Camera_LiveView_Gui::slot_QToolButton_Dockable_clicked(bool checked)
{
    if (!m_parentDock || QuendralLibrary::IsAutomationServer())
        return;
    m_ui->m_QToolButton_Dockable->setIcon(
        QIcon(livePicture(checked ? "WindowDockable.png" : "WindowDockableLocked.png")));
    // Checked means unlocked: the dock may go back to all areas. Unchecked keeps it floating.
    m_parentDock->setAllowedAreas(checked ? Qt::AllDockWidgetAreas : Qt::NoDockWidgetArea);
}

void Camera_LiveView_Gui::slot_QDockWidget_Parent_topLevelChanged(bool topLevel)
{
    // A dock that has just been docked gives false and hides the button, without touching the
    // allowed areas.
    showDockable(m_parentDock && topLevel && !QuendralLibrary::IsAutomationServer());
}

// ---- Aids -----------------------------------------------------------------------------------

bool Camera_LiveView_Gui::cancelAidTools(Aid aid)
{
    // The default branch stands for homogeneity. A further aid needs its own case here and in
    // aidToolsActive(), or it would act on the homogeneity tools.
    switch (aid) {
    case Aid_Focus:
        return m_adjustArea->CameraFocus_Cancel();
    case Aid_Aperture:
        return m_adjustArea->CameraAperture_Cancel();
    default:
        return m_adjustArea->CameraHomogeneous_Cancel();
    }
}

// Tells slot_camera_picture whether the user is working on this aid's area with the mouse.
bool Camera_LiveView_Gui::aidToolsActive(Aid aid) const
{
    switch (aid) {
    case Aid_Focus:
        return m_adjustArea->CameraFocus_IsActive();
    case Aid_Aperture:
        return m_adjustArea->CameraAperture_IsActive();
    default:
        return m_adjustArea->CameraHomogeneous_IsActive();
    }
}

// Ends the aid's mouse tool before its panel and overlay go, so that no tool stays active for an
// aid that is closed. The view is not repainted here: the caller does that, once for as many aids
// as it closes.
void Camera_LiveView_Gui::closeAid(Aid aid, bool hidePanel)
{
    cancelAidTools(aid);
    m_aids[aid]->close(hidePanel);
    m_view->removeObjects(m_aids[aid]->overlayPrefix(), false);
}

// Opens the panel without measuring; the numbers come with the next camera picture. The answer is
// kNoError in each case, which lets the Show methods return it as their own.
Errors::Type_Error Camera_LiveView_Gui::openAid(Aid aid)
{
    m_aids[aid]->open(!QuendralLibrary::IsAutomationServer());
    return kNoError;
}

void Camera_LiveView_Gui::toggleAid(Aid aid)
{
    // Goes by what the user sees, the panel's visibility, and not by the state of the tool button.
    if (m_aids[aid]->widgets().panel->isVisible()) {
        closeAid(aid, true);
        m_view->updateView(true);
        return;
    }
    openAid(aid);
}

// The button's checked state is ignored here and in the two slots below; toggleAid() decides from
// the panel.
void Camera_LiveView_Gui::slot_QToolButton_AdjustCameraFocus_clicked(bool)
{
    toggleAid(Aid_Focus);
}

void Camera_LiveView_Gui::slot_QToolButton_AdjustCameraAperture_clicked(bool)
{
    toggleAid(Aid_Aperture);
}

void Camera_LiveView_Gui::slot_QToolButton_AdjustCameraHomogeneous_clicked(bool)
{
    toggleAid(Aid_Homogeneous);
}

// Replaces the outline of the last picture and, if measuring and scaling both succeed, the panel's
// numbers. After a failure the panel keeps what it showed before.
void Camera_LiveView_Gui::CameraFocus_Evaluate(const Halcon::Hobject& picture)
{
    m_view->removeObjects(focusPrefix(), false);
    double focus = 0.0;
    Halcon::Hobject contour;
    const Errors::Type_Error error =
        Camera_LiveView_Aids::MeasureFocus(picture, m_settings->CameraFocus.Labware, focus, contour);
    // Looked at apart from the error: the outline is drawn when there is one, and a contour left
    // empty by a failed measurement is not handed to the viewer.
    if (Halcon_Helper::CheckNotEmpty(contour) == kNoError)
        m_view->addObject(contour, QStringLiteral("green"), QStringLiteral("margin"), 1, focusPrefix() + "Area.", false,
                          false);
    Camera_LiveView_Aids::Result result;
    // The maximum runs in a circle: the panel's last one goes in, the higher of it and the new
    // value comes back and is stored by showResult(). With 40 in the panel, a focus of 35 leaves
    // 40 and one of 52 makes it 52.
    if (!error
        && Camera_LiveView_Aids::FocusResult(focus, m_aids[Aid_Focus]->result().maximum,
                                             m_settings->CameraFocus.GradientValue, result)
            == kNoError)
        m_aids[Aid_Focus]->showResult(result);
    m_view->updateView(true);
}

// Works as the focus evaluation does, but carries no maximum from picture to picture: the result
// depends on this picture and the settings alone.
void Camera_LiveView_Gui::CameraAperture_Evaluate(const Halcon::Hobject& picture)
{
    m_view->removeObjects(aperturePrefix(), false);
    double grayValue = 0.0;
    Halcon::Hobject contour;
    const Errors::Type_Error error =
        Camera_LiveView_Aids::MeasureAperture(picture, m_settings->CameraAperture.Labware, grayValue, contour);
    if (Halcon_Helper::CheckNotEmpty(contour) == kNoError)
        m_view->addObject(contour, QStringLiteral("green"), QStringLiteral("margin"), 1, aperturePrefix() + "Area.",
                          false, false);
    Camera_LiveView_Aids::Result result;
    if (!error
        && Camera_LiveView_Aids::ApertureResult(grayValue, m_settings->CameraAperture.GrayValue, result) == kNoError)
        m_aids[Aid_Aperture]->showResult(result);
    m_view->updateView(true);
}

// Draws everything or nothing, unlike the other two: if the measurement or its scaling fails, no
// outline is drawn either.
void Camera_LiveView_Gui::CameraHomogeneous_Evaluate(const Halcon::Hobject& picture)
{
    m_view->removeObjects(homogeneousPrefix(), false);
    Camera_LiveView_Aids::Homogeneity measured;
    const Camera_LiveView_Settings_Data::CameraHomogeneousGroup& settings = m_settings->CameraHomogeneous;
    Camera_LiveView_Aids::Result result;
    // The order matters: the second call uses measured.value, which the first one fills, and is
    // skipped when the first fails.
    if (Camera_LiveView_Aids::MeasureHomogeneity(picture, settings.Labware, settings.Homogeneous.FilterMeanMode,
                                                 measured)
            != kNoError
        || Camera_LiveView_Aids::HomogeneityResult(measured.value, m_aids[Aid_Homogeneous]->result().maximum,
                                                   settings.Homogeneous, result)
            != kNoError) {
        // The old overlay was removed above without a repaint; this one makes it vanish from the
        // screen too.
        m_view->updateView(true);
        return;
    }
    // The fills are drawn first, so that the outline stays on top.
    m_view->addObject(measured.dark, QStringLiteral("black"), QStringLiteral("fill"), 1,
                      homogeneousPrefix() + "Threshold.Lower.", false, false);
    m_view->addObject(measured.bright, QStringLiteral("white"), QStringLiteral("fill"), 1,
                      homogeneousPrefix() + "Threshold.Upper.", false, false);
    m_view->addObject(measured.contour, QStringLiteral("green"), QStringLiteral("margin"), 1,
                      homogeneousPrefix() + "Area.", false, false);
    m_aids[Aid_Homogeneous]->showResult(result);
    m_view->updateView(true);
}

void Camera_LiveView_Gui::SetCameraFocusIndicatorColor(const QString& color)
{
    m_aids[Aid_Focus]->setIndicatorColor(color);
}

void Camera_LiveView_Gui::SetCameraApertureIndicatorColor(const QString& color)
{
    m_aids[Aid_Aperture]->setIndicatorColor(color);
}

void Camera_LiveView_Gui::SetCameraHomogeneousIndicatorColor(const QString& color)
{
    m_aids[Aid_Homogeneous]->setIndicatorColor(color);
}

// ---- Automation: aids ----------------------------------------------------------------------

Errors::Type_Error Camera_LiveView_Gui::CameraFocus_Show(double positionX, double positionY, double sizeX,
                                                         double sizeY, double angle, double gradientValueThreshold,
                                                         double gradientValueSensibility)
{
    // Stands before the checks, so a refused call also ends the measurement that was running with
    // the earlier values.
    m_aids[Aid_Focus]->close(false);
    const auto labware = Camera_LiveView_Settings_Data::LabwareGroup::of(positionX, positionY, sizeX, sizeY, angle);
    // The checks come before the first assignment: a refused call leaves the record as it was,
    // with no mix of old and new values.
    if (!Camera_LiveView_Aids::IsValidArea(labware) || !std::isfinite(gradientValueThreshold)
        || !validSensibility(gradientValueSensibility))
        return kInvalidValue;
    // Written directly and not through edit(): values from the control software are neither saved
    // to the file nor announced as a change.
    m_settings->CameraFocus.Labware = labware;
    m_settings->CameraFocus.GradientValue.Threshold = gradientValueThreshold;
    m_settings->CameraFocus.GradientValue.Sensibility = gradientValueSensibility;
    // Brings the new values into the controls before the panel opens.
    fillControls();
    return openAid(Aid_Focus);
}

Errors::Type_Error Camera_LiveView_Gui::CameraAperture_Show(double positionX, double positionY, double sizeX,
                                                            double sizeY, double angle, double grayValueCenter,
                                                            double grayValueSensibility)
{
    m_aids[Aid_Aperture]->close(false);
    const auto labware = Camera_LiveView_Settings_Data::LabwareGroup::of(positionX, positionY, sizeX, sizeY, angle);
    if (!Camera_LiveView_Aids::IsValidArea(labware) || !std::isfinite(grayValueCenter)
        || !validSensibility(grayValueSensibility))
        return kInvalidValue;
    // Reached after the checks have passed, so area, centre and sensibility change together. The
    // areas of focus and homogeneity are separate and stay as they are.
    m_settings->CameraAperture.Labware = labware;
    m_settings->CameraAperture.GrayValue.Center = grayValueCenter;
    m_settings->CameraAperture.GrayValue.Sensibility = grayValueSensibility;
    fillControls();
    return openAid(Aid_Aperture);
}

Errors::Type_Error Camera_LiveView_Gui::CameraHomogeneous_Show(double positionX, double positionY, double sizeX,
                                                               double sizeY, double angle, int filterMode,
                                                               double homogeneousValueThreshold,
                                                               double homogeneousValueSensibility)
{
    m_aids[Aid_Homogeneous]->close(false);
    const auto labware = Camera_LiveView_Settings_Data::LabwareGroup::of(positionX, positionY, sizeX, sizeY, angle);
    double tolerance = 0.0;
    int maskSize = 0;
    // Called just to learn whether the mode exists: 1 to 13 pass, 0 and 14 are refused. The
    // tolerance and mask it gives are not used here; MeasureHomogeneity is handed the mode itself.
    if (!Camera_LiveView_Aids::HomogeneityFilter(filterMode, tolerance, maskSize)
        || !Camera_LiveView_Aids::IsValidArea(labware) || !std::isfinite(homogeneousValueThreshold)
        || !validSensibility(homogeneousValueSensibility))
        return kInvalidValue;
    m_settings->CameraHomogeneous.Labware = labware;
    m_settings->CameraHomogeneous.Homogeneous.FilterMeanMode = filterMode;
    m_settings->CameraHomogeneous.Homogeneous.Threshold = homogeneousValueThreshold;
    m_settings->CameraHomogeneous.Homogeneous.Sensibility = homogeneousValueSensibility;
    fillControls();
    return openAid(Aid_Homogeneous);
}

// Serves the three getters: waits until the aid's panel has a fresh result and then copies it out.
// The outputs are written by the continuation, so with an automation call that is still pending
// the caller's variables must live until it has finished.
Errors::Type_Error Camera_LiveView_Gui::resultThen(Aid aid, double& first, double& second, double& third,
                                                  bool& inTolerance, Automation_Call* call)
{
    // Cleared before the wait, so a call that ends without a result leaves zeros and false, not
    // leftovers.
    first = second = third = 0.0;
    inTolerance = false;
    // Points to a panel owned by m_aids, which therefore has to outlast the wait.
    const Camera_LiveView_AidPanel* panel = m_aids[aid].get();
    return Errors::Type_Error(Camera_LiveView_Timing::waitThen(
        call, [panel] { return panel->isFresh(); },
        [panel, aid, &first, &second, &third, &inTolerance](bool fresh) -> int {
            // No fresh result within the wait time is reported in the same way as a missing
            // picture.
            if (!fresh)
                return kNoPicture;
            const Camera_LiveView_Aids::Result& result = panel->result();
            first = result.current;
            // The aperture hands out its two limits, the others their maximum and lower limit.
            second = aid == Aid_Aperture ? result.lowerLimit : result.maximum;
            third = aid == Aid_Aperture ? result.upperLimit : result.lowerLimit;
            inTolerance = result.inTolerance;
            return kNoError;
        }));
}

Errors::Type_Error Camera_LiveView_Gui::CameraFocus_GetCurrentValue(double& current, double& maximum,
                                                                    double& lowerLimit, bool& inTolerance,
                                                                    Automation_Call* call)
{
    return resultThen(Aid_Focus, current, maximum, lowerLimit, inTolerance, call);
}

// The order differs from the other two getters: second and third are the lower and the upper limit
// here, as resultThen() fills them for the aperture.
Errors::Type_Error Camera_LiveView_Gui::CameraAperture_GetCurrentValue(double& current, double& lowerLimit,
                                                                       double& upperLimit, bool& inTolerance,
                                                                       Automation_Call* call)
{
    return resultThen(Aid_Aperture, current, lowerLimit, upperLimit, inTolerance, call);
}

Errors::Type_Error Camera_LiveView_Gui::CameraHomogeneous_GetCurrentValue(double& current, double& maximum,
                                                                          double& lowerLimit, bool& inTolerance,
                                                                          Automation_Call* call)
{
    return resultThen(Aid_Homogeneous, current, maximum, lowerLimit, inTolerance, call);
}

// ---- Automation: picture and marks -----------------------------------------------------------

Errors::Type_Error Camera_LiveView_Gui::SavePicture(const QString& path, const QString& format, int sizePercent,
                                                   Automation_Call* call)
{
    // Both 0 and 100 mean the original size and skip the scaling.
    const bool scaled = sizePercent != 0 && sizePercent != 100;
    // Refused before the wait for a picture. A percentage of -5 counts as scaled and fails the
    // lower bound; 1 is the smallest that passes.
    if (scaled && (sizePercent < 1 || sizePercent > MaximumSizePercent))
        return kInvalidValue;
    return WaitForPictureThen(call, [this, call, path, format, scaled, sizePercent](Errors::Type_Error error) {
        if (error != kNoError)
            return error;
        Halcon::Hobject plain, shown;
        // The image is taken from the viewer here, before the writing is handed on. Of the two
        // images the second, shown, is the one that is saved.
        if (!m_view->dumpViewImage(plain, shown))
            return kNoPicture;
        // Captures values and not this widget, because it may run on another thread, where the
        // viewer must not be touched.
        const auto write = [shown, path, format, scaled, sizePercent]() -> int {
            // Without scaling the dumped image goes to the file as it is.
            Halcon::Hobject picture = shown;
            if (scaled) {
                // The same factor for both directions keeps the proportions: 50 percent gives 0.5,
                // half the width and half the height.
                const double factor = sizePercent / 100.0;
                const Halcon::Herror result = Halcon::zoom_image_factor(shown, &picture, factor, factor, "constant");
                HalconRecordError(result);
                if (result != Halcon::kSuccess)
                    return kHalconFailed;
            }
            return Halcon_Helper::SaveImageFile(path, picture, format, false, false);
        };
        // Scaling and encoding take a good part of a second: for a client on another thread.
        return Errors::Type_Error(Automation_Call::runForCall(call, write));
    });
}

// ---- Settings controls ----------------------------------------------------------------------

void Camera_LiveView_Gui::slot_camera_liveView_settings_custom(int number, QVariant data)
{
    // Other numbers are passed over, among them CustomSignal_Changed, which saveSettings() sends;
    // reacting to that one by saving again could go round in circles.
    if (number != Camera_LiveView_Settings::CustomSignal_Refresh)
        return;
    // The record already holds the new values when Refresh arrives; the controls catch up with it
    // here.
    fillControls();
    // The sender decides whether the change is also kept: true saves it, false just brings the
    // controls up to date.
    if (data.toBool())
        saveSettings();
}

// Like the spin box slots that follow, it stores the value at each change, without an apply step.
// The picture on the view is not measured again; the next one uses the new value.
void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraFocus_Labware_PositionX_valueChanged(double d)
{
    edit(m_settings->CameraFocus.Labware.PositionX, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraFocus_Labware_PositionY_valueChanged(double d)
{
    edit(m_settings->CameraFocus.Labware.PositionY, d);
}

// A size is not checked here. With one that is not above 0 the measurement fails at the next
// picture: the outline disappears and the panel keeps its last numbers.
void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraFocus_Labware_SizeX_valueChanged(double d)
{
    edit(m_settings->CameraFocus.Labware.SizeX, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraFocus_Labware_SizeY_valueChanged(double d)
{
    edit(m_settings->CameraFocus.Labware.SizeY, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraFocus_Labware_Angle_valueChanged(double d)
{
    edit(m_settings->CameraFocus.Labware.Angle, d);
}

// The maximum in the panel is kept when the threshold changes, since the next evaluation takes it
// over from there.
void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraFocus_GradientValue_Threshold_valueChanged(double d)
{
    edit(m_settings->CameraFocus.GradientValue.Threshold, d);
}

// A sensibility of 0 or below does not stop the measurement but its scaling: the outline is still
// drawn, while the numbers in the panel stand still.
void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraFocus_GradientValue_Sensibility_valueChanged(double d)
{
    edit(m_settings->CameraFocus.GradientValue.Sensibility, d);
}

// Belongs to the aperture's own area; moving it leaves the areas of the other two aids where they
// are.
void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraAperture_Labware_PositionX_valueChanged(double d)
{
    edit(m_settings->CameraAperture.Labware.PositionX, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraAperture_Labware_PositionY_valueChanged(double d)
{
    edit(m_settings->CameraAperture.Labware.PositionY, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraAperture_Labware_SizeX_valueChanged(double d)
{
    edit(m_settings->CameraAperture.Labware.SizeX, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraAperture_Labware_SizeY_valueChanged(double d)
{
    edit(m_settings->CameraAperture.Labware.SizeY, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraAperture_Labware_Angle_valueChanged(double d)
{
    edit(m_settings->CameraAperture.Labware.Angle, d);
}

// The panel's limits do not move at once: ApertureResult gets the new centre with the next
// picture.
void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraAperture_GrayValue_Center_valueChanged(double d)
{
    edit(m_settings->CameraAperture.GrayValue.Center, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraAperture_GrayValue_Sensibility_valueChanged(double d)
{
    edit(m_settings->CameraAperture.GrayValue.Sensibility, d);
}

// From here on the slots feed CameraHomogeneous_Evaluate, where a bad area removes the dark and
// bright fills along with the outline.
void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraHomogeneous_Labware_PositionX_valueChanged(double d)
{
    edit(m_settings->CameraHomogeneous.Labware.PositionX, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraHomogeneous_Labware_PositionY_valueChanged(double d)
{
    edit(m_settings->CameraHomogeneous.Labware.PositionY, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraHomogeneous_Labware_SizeX_valueChanged(double d)
{
    edit(m_settings->CameraHomogeneous.Labware.SizeX, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraHomogeneous_Labware_SizeY_valueChanged(double d)
{
    edit(m_settings->CameraHomogeneous.Labware.SizeY, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraHomogeneous_Labware_Angle_valueChanged(double d)
{
    edit(m_settings->CameraHomogeneous.Labware.Angle, d);
}

void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraHomogeneous_Homogeneous_Threshold_valueChanged(double d)
{
    edit(m_settings->CameraHomogeneous.Homogeneous.Threshold, d);
}

void Camera_LiveView_Gui::slot_QComboBox_CameraHomogeneous_Homogeneous_FilterMeanMode_currentIndexChanged(int index)
{
    // A cleared list is no choice.
    if (index < 0)
        return;
    // The reverse of fillControls(): entry 0 is mode 1, entry 12 is mode 13. The mode is an
    // integer, so it cannot go through edit(), which takes a double; saving is therefore called
    // here.
    m_settings->CameraHomogeneous.Homogeneous.FilterMeanMode = index + 1;
    saveSettings();
}

// A value of 0 or below makes HomogeneityResult fail, and the evaluation then leaves before it
// draws: unlike focus and aperture, this aid loses its outline too.
void Camera_LiveView_Gui::slot_QDoubleSpinBox_CameraHomogeneous_Homogeneous_Sensibility_valueChanged(double d)
{
    edit(m_settings->CameraHomogeneous.Homogeneous.Sensibility, d);
}
