/*
 * Binds the widgets of the colony settings form to one shared settings record. A widget change
 * runs a slot that stores the value and then announces the edit through the record; the record's
 * custom signal comes back to the editor, which updates its modified mark and title, or refreshes
 * the form. Refreshing writes the record into the widgets under a signal blocker, so that showing
 * values does not count as editing them. The colony measures are stored through a validated edit
 * that puts the old record back when the check fails. Construction order matters: combo boxes are
 * filled first, then the slots are connected, then the form is refreshed from the record.
 */
#include "ColonySettingsGui.h"

#include "ColonySettingsColorPage.h"
#include "ColonySettingsFileActions.h"
#include "ColonySettingsLabwareEditor.h"
#include "ColonySettingsRefPointSearchAreaEditor.h"
#include "ColonySettingsWidgetValues.h"
#include "IColonySettingsHost.h"
#include "WindowLayout.h"
#include "ui_ColonySettingsGui.h"

#include <Gui_Helper.h>
#include <Gui_Helper_SignalBlocker.h>
#include <Hobject_View_MouseDraw_Rectangle_Area.h>
#include <IHalconView.h>
#include <MessageBox_Helper.h>

#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QMetaMethod>

#include <cmath>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so this stays global.
static void initColonySettingsResources()
{
    // Resources linked in from a static library have to be registered by hand, because the linker
    // may otherwise drop the code that does it.
    Q_INIT_RESOURCE(ColonySettingsGui);
}

using namespace ColonySettingsWidgetValues;

namespace {

// Builds the icon path from an order of 0 to 7: the pair number order / 2 picks the corner, even
// orders run horizontally and odd ones vertically. Order 5 gives 5 / 2 = 2, BottomLeft, and is
// odd, so the file is PickOrder_5_BottomLeft_Vertical.png. An order outside 0 to 7 must not be
// passed in, as corners has four entries.
QString pickOrderIcon(int order)
{
    static const char* const corners[] = {"TopLeft", "TopRight", "BottomLeft", "BottomRight"};
    return QStringLiteral("pictures:/ColonySettings/PickOrder_%1_%2_%3.png")
        .arg(order)
        .arg(QLatin1String(corners[order / 2]))
        .arg(order % 2 == 0 ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"));
}

} // namespace

// ---- Snapshot -----------------------------------------------------------------------------------

ColonySettingsGui::SettingsSnapshot::SettingsSnapshot(ColonySettingsGui* editor)
    : m_data(&editor->settings()->data())
    , m_copy(editor->settings()->data())
    , m_editor(editor)
{
}

// Checks the live record, not the copy; the copy taken at construction serves for going back. The
// snapshot therefore has to be created before the first value of an edit is stored.
bool ColonySettingsGui::SettingsSnapshot::validate(bool restore)
{
    QString message;
    if (ColonySettings::validate(*m_data, message))
        return true;
    // The message comes before the restore, so up to this point the record still holds the
    // rejected values.
    MessageBox_Helper::warning(m_editor, ColonySettingsGui::tr("Validation"), message, QMessageBox::Ok,
                               QMessageBox::NoButton);
    // Without restore the rejected values stay in the record and the caller has to deal with them.
    if (restore) {
        *m_data = m_copy;
        // The widgets still show the rejected input, so they are set back along with the record.
        m_editor->refreshFromSettings();
    }
    // Also false after a successful restore: the caller must not announce an edit that was taken
    // back.
    return false;
}

// ---- Construction -------------------------------------------------------------------------------

ColonySettingsGui::ColonySettingsGui(IColonySettingsHost* host, IHalconView* analyserView,
                                     ColonySettings* settings, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_settings(settings)
    , m_ui(std::make_unique<Ui::ColonySettingsGui>())
{
    // Comes before setupUi, so that pictures the form refers to can already be found.
    initColonySettingsResources();
    m_ui->setupUi(this);
    // Created ahead of the connections below, which need it as their receiver.
    m_fileActions = new ColonySettingsFileActions(this, m_host, m_settings);

    // The editor is the parent because setMenu does not take ownership of a menu. The menu in turn
    // owns the actions it creates.
    auto* defaultsMenu = new QMenu(this);
    connect(defaultsMenu->addAction(tr("Defaults for Lighttable")), &QAction::triggered, m_fileActions,
            &ColonySettingsFileActions::slot_Action_SettingsSetDefaultsForLightTable_triggered);
    connect(defaultsMenu->addAction(tr("Defaults for Lighttable XL")), &QAction::triggered, m_fileActions,
            &ColonySettingsFileActions::slot_Action_SettingsSetDefaultsForLightTableXL_triggered);
    // The menu offers the two light table variants; a plain click on the same button is connected
    // separately below and sets the ordinary defaults.
    m_ui->m_SettingsSetDefaults->setMenu(defaultsMenu);

    m_colorPage = new ColonySettingsColorPage(this, m_ui.get(), m_settings);

    // The analyser view is optional; without one the drawing tools are built with a null viewer.
    Hobject_View_Gui* viewer = analyserView ? analyserView->getView() : nullptr;
    m_labwareEditor = new ColonySettingsLabwareEditor(m_ui->m_LabwareCreate, m_ui->m_LabwareEdit, viewer,
                                                      m_settings, this);
    // Entry n of both button lists belongs to reference point n, and the same n goes to the editor
    // built from them. Changing the order in one list alone would pair the buttons of different
    // points.
    QToolButton* createButtons[4] = {m_ui->m_RefPoint0SearchAreaCreate, m_ui->m_RefPoint1SearchAreaCreate,
                                     m_ui->m_RefPoint2SearchAreaCreate, m_ui->m_RefPoint3SearchAreaCreate};
    QToolButton* editButtons[4] = {m_ui->m_RefPoint0SearchAreaEdit, m_ui->m_RefPoint1SearchAreaEdit,
                                   m_ui->m_RefPoint2SearchAreaEdit, m_ui->m_RefPoint3SearchAreaEdit};
    for (int n = 0; n < 4; ++n)
        m_refPointEditors[n] = new ColonySettingsRefPointSearchAreaEditor(createButtons[n], editButtons[n], viewer,
                                                                          m_settings, n, this);

    // Must run before the field slots are connected. The first item added to an empty combo box
    // becomes current and is reported, which would store pick order 0 over the record's value and
    // mark the settings modified.
    buildForm();
    Gui_Helper::setObjectName(this, QString());
    updateTitle();
    m_ui->m_QPushButton_Color_MouseSelect_ColorRange_Ok->hide();

    // The editor also hears what it sends itself: notifySettingsEdited emits through the record,
    // and the modified mark and the title change when that signal arrives here.
    connect(m_settings, &ColonySettings::signal_custom, this, &ColonySettingsGui::slot_ColonySettings_custom);
    connect(m_ui->m_SettingsLoad, &QPushButton::clicked, m_fileActions,
            &ColonySettingsFileActions::slot_SettingsLoad_clicked);
    connect(m_ui->m_SettingsSetDefaults, &QToolButton::clicked, m_fileActions,
            &ColonySettingsFileActions::slot_SettingsSetDefaults_clicked);
    connect(m_ui->m_SettingsSave, &QPushButton::clicked, m_fileActions,
            &ColonySettingsFileActions::slot_SettingsSave_clicked);
    connect(m_ui->m_SettingsSaveAs, &QPushButton::clicked, m_fileActions,
            &ColonySettingsFileActions::slot_SettingsSaveAs_clicked);
    // Connected before the setCurrentIndex further down, so that a page change made there is
    // already announced to the record's listeners.
    connect(m_ui->m_SettingsTab, &QTabWidget::currentChanged, this,
            &ColonySettingsGui::slot_SettingsTab_currentChanged);
    connect(m_ui->m_RefPointsGetFromAnalyser, &QPushButton::clicked, this,
            &ColonySettingsGui::slot_RefPointsGetFromAnalyser_clicked);
    // From here on a changed field widget writes to the record. Code that merely shows values has
    // to block the signals first.
    connectFieldWidgets();
    m_colorPage->connectWidgets();

    // The form leaves page 1 current, so this already announces page 1.
    m_ui->m_SettingsTab->setCurrentIndex(0);
    // Fills the form although the slots are already connected; the blocker inside keeps this from
    // marking the settings modified.
    refreshFromSettings();
    Gui_Helper::applyWidgetStyles(this, true, true, true);
    // Comes last, when the form is complete and styled. The destructor saves the layout that is
    // restored here.
    WindowLayout::restoreWindowLayout(this, QString());
}

// Teardown goes from the outside in: first the record can no longer reach the editor, then the
// widgets fall silent, then the layout is saved while the widgets still exist, and last the
// drawing tools go.
ColonySettingsGui::~ColonySettingsGui()
{
    // Nothing the teardown of the widgets reports may reach the half-destroyed editor.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    // The search is recursive, so widgets nested in the tab pages are silenced too. Nothing
    // unblocks them again, as they are about to be destroyed.
    for (QWidget* child : findChildren<QWidget*>())
        child->blockSignals(true);
    WindowLayout::saveWindowLayout(this, QString());
    // The tools before the buttons and the viewer they work on.
    delete m_labwareEditor;
    // The loop variable is a reference to the array slot, so that clearing it below clears the
    // member itself and refPointEditor returns null instead of a dangling pointer.
    for (ColonySettingsRefPointSearchAreaEditor*& editor : m_refPointEditors) {
        delete editor;
        editor = nullptr;
    }
}

// The positions of the analysis modes and pick orders are the numbers kept in the record, so these
// entries must not be reordered or have new ones put between them: stored settings would then mean
// something else.
void ColonySettingsGui::buildForm()
{
    m_ui->m_AnalyseModeSelection->addItem(tr("Standard"));
    m_ui->m_AnalyseModeSelection->addItem(tr("Dynamic threshold"));
    // The texts have to stay in step with pickOrderIcon. Entry 3 reads "Vertical from right to
    // bottom", and the icon for 3 is 3 / 2 = 1, TopRight, and odd, so Vertical.
    static const char* const pickOrders[] = {"Horizontal from left to bottom", "Vertical from left to bottom",
                                             "Horizontal from right to bottom", "Vertical from right to bottom",
                                             "Horizontal from left to top", "Vertical from left to top",
                                             "Horizontal from right to top", "Vertical from right to top"};
    for (int k = 0; k < 8; ++k)
        m_ui->m_QComboBox_Labware_PickOrder->addItem(QIcon(pickOrderIcon(k)), QLatin1String(pickOrders[k]));
    // Unlike the boxes above, these two carry the stored value as item data. refreshMargins
    // selects by that data and the mode slots read it back, so the position of an entry does not
    // matter here.
    fillStrengthComboBox(m_ui->m_QComboBox_PreprocessingMeanMode);
    fillStrengthComboBox(m_ui->m_QComboBox_PreprocessingMedianMode);
}

// Meant to run once, from the constructor. A second run would connect the slots twice, and one
// change would then be stored and announced two times.
void ColonySettingsGui::connectFieldWidgets()
{
    using Gui = ColonySettingsGui;
    Ui::ColonySettingsGui* ui = m_ui.get();
    // These signals have overloads in Qt 5, so the wanted one has to be named by its argument
    // type.
    const auto valueChanged = qOverload<double>(&QDoubleSpinBox::valueChanged);
    const auto intValueChanged = qOverload<int>(&QSpinBox::valueChanged);
    const auto indexChanged = qOverload<int>(&QComboBox::currentIndexChanged);

    connect(ui->m_RefPointFixedPosition, &QCheckBox::toggled, this, &Gui::slot_RefPointFixedPosition_toggled);
    // The eight boxes share a slot that reads all of them again, so it does not need to know which
    // one changed.
    for (QDoubleSpinBox* box : {ui->m_RefPointSearchPos1X, ui->m_RefPointSearchPos2X, ui->m_RefPointSearchPos3X,
                                ui->m_RefPointSearchPos4X, ui->m_RefPointSearchPos1Y, ui->m_RefPointSearchPos2Y,
                                ui->m_RefPointSearchPos3Y, ui->m_RefPointSearchPos4Y})
        connect(box, valueChanged, this, &Gui::slot_RefPointSearchPos_valueChanged);
    connect(ui->m_RefPointSearchWidth, valueChanged, this, &Gui::slot_RefPointSearchWidth_valueChanged);
    connect(ui->m_RefPointSearchHeight, valueChanged, this, &Gui::slot_RefPointSearchHeight_valueChanged);
    connect(ui->m_RefPointDistanceX, valueChanged, this, &Gui::slot_RefPointDistanceX_valueChanged);
    connect(ui->m_RefPointDistanceY, valueChanged, this, &Gui::slot_RefPointDistanceY_valueChanged);
    connect(ui->m_RefPointDistanceCameraToRefPointPlane, valueChanged, this,
            &Gui::slot_RefPointDistanceCameraToRefPointPlate_valueChanged);
    connect(ui->m_RefPointDistanceRefPointPlaneToAgarPlane, valueChanged, this,
            &Gui::slot_RefPointDistanceRefPointPlaneToAgarPlane_valueChanged);
    // The slot takes no argument, which Qt allows for a signal that carries one; it reads the six
    // boxes itself.
    for (QDoubleSpinBox* box : {ui->m_RefPointTopLeftX, ui->m_RefPointTopLeftY, ui->m_RefPointTopRightX,
                                ui->m_RefPointTopRightY, ui->m_RefPointBottomLeftX, ui->m_RefPointBottomLeftY})
        connect(box, valueChanged, this, &Gui::slot_RefPointTopLeft_valueChanged);
    connect(ui->m_RefPointMinimumContrast, intValueChanged, this, &Gui::slot_RefPointMinimumContrast_valueChanged);
    connect(ui->m_RefPointMinimumScore, valueChanged, this, &Gui::slot_RefPointMinimumScore_valueChanged);
    connect(ui->m_RefPointScaleRange, valueChanged, this, &Gui::slot_RefPointScaleRange_valueChanged);
    connect(ui->m_RefPointRadius, valueChanged, this, &Gui::slot_RefPointRadius_valueChanged);

    connect(ui->m_LabwareRoundArea, &QCheckBox::toggled, this, &Gui::slot_LabwareRoundArea_toggled);
    connect(ui->m_LabwareLeftToRight, &QRadioButton::toggled, this, &Gui::slot_LabwareLeftToRight_toggled);
    connect(ui->m_LabwareRightToLeft, &QRadioButton::toggled, this, &Gui::slot_LabwareRightToLeft_toggled);
    connect(ui->m_LabwareSectionsX, intValueChanged, this, &Gui::slot_LabwareSectionsX_valueChanged);
    connect(ui->m_LabwareSectionsY, intValueChanged, this, &Gui::slot_LabwareSectionsY_valueChanged);
    connect(ui->m_QComboBox_Labware_PickOrder, indexChanged, this, &Gui::slot_QComboBox_PickOrder_currentIndexChanged);
    connect(ui->m_LabwarePositionX, valueChanged, this, &Gui::slot_LabwarePositionX_valueChanged);
    connect(ui->m_LabwarePositionY, valueChanged, this, &Gui::slot_LabwarePositionY_valueChanged);
    connect(ui->m_LabwareSizeX, valueChanged, this, &Gui::slot_LabwareSizeX_valueChanged);
    connect(ui->m_LabwareSizeY, valueChanged, this, &Gui::slot_LabwareSizeY_valueChanged);
    connect(ui->m_LabwareGapX, valueChanged, this, &Gui::slot_LabwareGapX_valueChanged);
    connect(ui->m_LabwareGapY, valueChanged, this, &Gui::slot_LabwareGapY_valueChanged);
    connect(ui->m_LabwareAngle, valueChanged, this, &Gui::slot_LabwareAngle_valueChanged);

    connect(ui->m_QGroupBox_PreprocessingMedian, &QGroupBox::toggled, this, &Gui::slot_PreprocessingMedian_toggled);
    connect(ui->m_QComboBox_PreprocessingMedianMode, indexChanged, this,
            &Gui::slot_PreprocessingMedianMode_currentIndexChanged);
    connect(ui->m_QGroupBox_PreprocessingMean, &QGroupBox::toggled, this, &Gui::slot_PreprocessingMean_toggled);
    connect(ui->m_QComboBox_PreprocessingMeanMode, indexChanged, this,
            &Gui::slot_PreprocessingMeanMode_currentIndexChanged);
    // The page follows the choice before the slot stores it.
    connect(ui->m_AnalyseModeSelection, qOverload<int>(&QComboBox::activated), ui->m_AnalyseModePages,
            &QStackedWidget::setCurrentIndex);
    // The activated signal reports a choice by the operator, not a setCurrentIndex from code. That
    // is why refreshMargins has to switch the page itself.
    connect(ui->m_AnalyseModeSelection, qOverload<int>(&QComboBox::activated), this,
            &Gui::slot_AnalyseModeSelection_activated);
    connect(ui->m_AnalyseModeStandardGrayMargin, valueChanged, this,
            &Gui::slot_AnalyseModeStandardGrayMargin_valueChanged);
    connect(ui->m_AnalyseModeStandardBrightTone, intValueChanged, this,
            &Gui::slot_AnalyseModeStandardBrightTone_valueChanged);
    connect(ui->m_AnalyseModeStandardDarkTone, intValueChanged, this,
            &Gui::slot_AnalyseModeStandardDarkTone_valueChanged);
    connect(ui->m_AnalyseModeStandardThreshold, &QSlider::valueChanged, this,
            &Gui::slot_AnalyseModeStandardThreshold_valueChanged);
    connect(ui->m_AnalyseModeDynThresholdOffset, intValueChanged, this,
            &Gui::slot_AnalyseModeDynThresholdOffset_valueChaned);
    connect(ui->m_AnalyseModeDynThresholdMaxColonyDiameter, valueChanged, this,
            &Gui::slot_AnalyseModeDynThresholdMaxColonyDiameter_valueChanged);
    connect(ui->m_ColonyWhiteOnBlack, &QCheckBox::toggled, this, &Gui::slot_ColonyWhiteOnBlack_toggled);

    connect(ui->m_ColonyFastCalculation, &QCheckBox::toggled, this, &Gui::slot_ColonyFastCalculation_toggled);
    // The position in both tables is the index that measure() understands: 0 area, 1 circularity,
    // 2 neighbor distance, 3 margin distance. A slot in the wrong place would store one measure's
    // input by reading another measure's boxes.
    void (Gui::*valueSlots[4])(double) = {&Gui::slot_ColonyArea_valueChanged, &Gui::slot_ColonyCircularity_valueChanged,
                                          &Gui::slot_ColonyNeighborDistance_valueChanged,
                                          &Gui::slot_ColonyMarginDistance_valueChanged};
    void (Gui::*sliderSlots[4])(int) = {&Gui::slot_ColonyAreaWeightSlider_valueChanged,
                                        &Gui::slot_ColonyCircularityWeightSlider_valueChanged,
                                        &Gui::slot_ColonyNeighborDistanceWeightSlider_valueChanged,
                                        &Gui::slot_ColonyMarginDistanceWeightSlider_valueChanged};
    for (int i = 0; i < 4; ++i) {
        const Measure m = measure(i);
        // Minimum, maximum and weight share one slot because they are stored and validated
        // together. The slider has its own, since it changes nothing but the weight.
        connect(m.minBox, valueChanged, this, valueSlots[i]);
        connect(m.maxBox, valueChanged, this, valueSlots[i]);
        connect(m.weightBox, valueChanged, this, valueSlots[i]);
        connect(m.slider, &QSlider::valueChanged, this, sliderSlots[i]);
    }
}

// Null for an index outside 0 to 3, so a caller has to check the result before using it.
ColonySettingsRefPointSearchAreaEditor* ColonySettingsGui::refPointEditor(int index) const
{
    return index >= 0 && index < 4 ? m_refPointEditors[index] : nullptr;
}

// ---- Edit cycles --------------------------------------------------------------------------------

void ColonySettingsGui::notifySettingsEdited()
{
    m_settings->setChanged(0);
    // The modified mark is not set directly. The signal reaches this editor as well as other
    // listeners of the record, so they agree on the state.
    m_settings->emitCustom(ColonySettings::CustomSignal_ModifiedChanged, QVariant(true));
}

// Runs store as one transaction: either the changed record passes validation and the edit is
// announced, or the record and the form go back to what they were and the result is false.
bool ColonySettingsGui::runValidatedEdit(const std::function<void()>& store)
{
    // Held until the function returns, so that it covers both the widgets store moves and the
    // refresh after a failed check. Without it, moving the slider from a weight box would start a
    // second edit inside the first.
    Gui_Helper_SignalBlocker blocker(this);
    // Has to stand before store(), or the copy would already contain the new values and there
    // would be nothing to go back to.
    SettingsSnapshot snapshot(this);
    store();
    if (!snapshot.validate(true))
        return false;
    notifySettingsEdited();
    return true;
}

// The short way for a field that needs no validation and has no other widget depending on it. The
// value is converted to the field's type by the assignment, and the edit is announced without
// comparing old and new.
template <typename Field, typename Value>
void ColonySettingsGui::plainEdit(Field& field, Value value)
{
    field = value;
    notifySettingsEdited();
}

// ---- Refresh ------------------------------------------------------------------------------------

void ColonySettingsGui::refreshFromSettings()
{
    // Without the blocker the first setValue would damage the record: slots such as
    // slot_RefPointSearchPos_valueChanged read all their boxes, so boxes not yet refreshed would
    // be stored over values still waiting to be shown.
    Gui_Helper_SignalBlocker blocker(this);
    const ColonySettingsData::LabwareData& labware = m_settings->Labware;
    m_ui->m_LabwareRoundArea->setChecked(labware.RoundArea);
    // A direction other than RightToLeft is shown as left to right. The wanted button is switched
    // on rather than the other one off, because an exclusive group does not let its checked button
    // be unchecked.
    if (labware.PositionDirection == ColonySettingsData::RightToLeft)
        m_ui->m_LabwareRightToLeft->setChecked(true);
    else
        m_ui->m_LabwareLeftToRight->setChecked(true);
    // The refresh helpers of this class have no blocker of their own and rely on the one above.
    // Calling one of them directly would turn its values into edits.
    refreshReferencePoints();
    refreshLabware();
    refreshMargins();
    refreshProperties();
    m_colorPage->refresh();
}

void ColonySettingsGui::refreshReferencePoints()
{
    const ColonySettingsData::ReferencePointsData& r = m_settings->ReferencePoints;
    m_ui->m_RefPointFixedPosition->setChecked(r.FixedPosition);
    // Done by hand because the slot that normally does it is blocked during a refresh.
    m_ui->m_RefPointSearchAreaGroup->setEnabled(!r.FixedPosition);
    // The widget names count from 1, the record's array from 0: Pos1 shows SearchPosition[0].
    QDoubleSpinBox* xs[4] = {m_ui->m_RefPointSearchPos1X, m_ui->m_RefPointSearchPos2X, m_ui->m_RefPointSearchPos3X,
                             m_ui->m_RefPointSearchPos4X};
    QDoubleSpinBox* ys[4] = {m_ui->m_RefPointSearchPos1Y, m_ui->m_RefPointSearchPos2Y, m_ui->m_RefPointSearchPos3Y,
                             m_ui->m_RefPointSearchPos4Y};
    for (int i = 0; i < 4; ++i)
        xs[i]->setValue(r.SearchPosition[i].X);
    for (int i = 0; i < 4; ++i)
        ys[i]->setValue(r.SearchPosition[i].Y);
    // A spin box limits and rounds what it is given to its own range and decimals. The record
    // keeps its exact value until a slot stores the box's value back.
    m_ui->m_RefPointSearchWidth->setValue(r.SearchPositionWidth);
    m_ui->m_RefPointSearchHeight->setValue(r.SearchPositionHeight);
    m_ui->m_RefPointDistanceX->setValue(r.DistanceX);
    m_ui->m_RefPointDistanceY->setValue(r.DistanceY);
    m_ui->m_RefPointTopLeftX->setValue(r.RefPointTopLeftX);
    m_ui->m_RefPointTopLeftY->setValue(r.RefPointTopLeftY);
    m_ui->m_RefPointTopRightX->setValue(r.RefPointTopRightX);
    m_ui->m_RefPointTopRightY->setValue(r.RefPointTopRightY);
    m_ui->m_RefPointBottomLeftX->setValue(r.RefPointBottomLeftX);
    m_ui->m_RefPointBottomLeftY->setValue(r.RefPointBottomLeftY);
    m_ui->m_RefPointRadius->setValue(r.RefPointRadius);
    m_ui->m_RefPointMinimumScore->setValue(r.RefPointPointMinimumScore);
    m_ui->m_RefPointMinimumContrast->setValue(r.RefPointPointMinimumContrast);
    m_ui->m_RefPointScaleRange->setValue(r.RefPointPointScaleRange);
    m_ui->m_RefPointDistanceCameraToRefPointPlane->setValue(r.DistanceCameraToRefPointPlane);
    m_ui->m_RefPointDistanceRefPointPlaneToAgarPlane->setValue(r.DistanceRefPointPlaneToAgarPlane);
}

void ColonySettingsGui::refreshLabware()
{
    const ColonySettingsData::LabwareData& labware = m_settings->Labware;
    m_ui->m_LabwareSectionsX->setValue(labware.SectionsX);
    m_ui->m_LabwareSectionsY->setValue(labware.SectionsY);
    m_ui->m_LabwarePositionX->setValue(labware.PositionX);
    m_ui->m_LabwarePositionY->setValue(labware.PositionY);
    m_ui->m_LabwareSizeX->setValue(labware.SizeX);
    m_ui->m_LabwareSizeY->setValue(labware.SizeY);
    m_ui->m_LabwareGapX->setValue(labware.GapX);
    m_ui->m_LabwareGapY->setValue(labware.GapY);
    m_ui->m_LabwareAngle->setValue(labware.Angle);
    // An order the combo box does not have leaves it without a current entry.
    const int order = labware.PickingOrder;
    // With -1 the stored order stays as it is: the signal is blocked here, and the slot ignores
    // negative indexes as well.
    m_ui->m_QComboBox_Labware_PickOrder->setCurrentIndex(
        order >= 0 && order < m_ui->m_QComboBox_Labware_PickOrder->count() ? order : -1);
    // The text depends on the section counts, the direction and the order. Their slots are blocked
    // now, so it has to be rebuilt here, after the record has changed.
    updatePickOrderText();
}

void ColonySettingsGui::refreshMargins()
{
    const ColonySettingsData::ColonyData& colony = m_settings->Colony;
    m_ui->m_QGroupBox_PreprocessingMedian->setChecked(colony.PreprocessingMedianEnabled);
    setCurrentByData(m_ui->m_QComboBox_PreprocessingMedianMode, colony.PreprocessingMedianMode);
    m_ui->m_QGroupBox_PreprocessingMean->setChecked(colony.PreprocessingMeanEnabled);
    setCurrentByData(m_ui->m_QComboBox_PreprocessingMeanMode, colony.PreprocessingMeanMode);
    m_ui->m_ColonyWhiteOnBlack->setChecked(colony.WhiteOnBlack);
    m_ui->m_ColonyFastCalculation->setChecked(colony.FastCalculation);
    // A stored mode other than 1 is shown as the standard mode. The record itself is not corrected
    // until the operator chooses a mode.
    const int mode = colony.AnalysisMode == 1 ? 1 : 0;
    m_ui->m_AnalyseModeSelection->setCurrentIndex(mode);
    // setCurrentIndex on the combo box does not emit activated, so the page would otherwise stay
    // on the previous mode.
    m_ui->m_AnalyseModePages->setCurrentIndex(mode);
    m_ui->m_AnalyseModeStandardGrayMargin->setValue(colony.GrayMargin);
    m_ui->m_AnalyseModeStandardBrightTone->setValue(colony.GrayPercentOver);
    m_ui->m_AnalyseModeStandardDarkTone->setValue(colony.GrayPercentUnder);
    // The slider counts in hundredths: a gray center of 0.5 puts it at 50.
    m_ui->m_AnalyseModeStandardThreshold->setValue(truncatedInt(colony.GrayCenter * 100.0));
    // The label is written by the slider's slot during editing; that slot is blocked here. It
    // shows the record's value, not the slider's position.
    m_ui->m_AnalyseModeStandardThresholdValue->setText(QString::asprintf("%0.2f", colony.GrayCenter));
    m_ui->m_AnalyseModeDynThresholdMaxColonyDiameter->setValue(colony.MaxColonyDiameter);
    // The box takes whole numbers while the record holds a floating-point offset. A fraction is
    // not shown, but it stays in the record until the box is edited.
    m_ui->m_AnalyseModeDynThresholdOffset->setValue(truncatedInt(colony.Offset));
}

void ColonySettingsGui::refreshProperties()
{
    for (int i = 0; i < 4; ++i) {
        const Measure m = measure(i);
        m.minBox->setValue(*m.min);
        m.maxBox->setValue(*m.max);
        m.weightBox->setValue(*m.weight);
        // The weight has two widgets, box and slider, and both are set from the record so that
        // they agree.
        m.slider->setValue(weightToSlider(*m.weight));
    }
}

// Recomputes the sequence from the record, not from the widgets. A slot must therefore store its
// new value before calling this.
void ColonySettingsGui::updatePickOrderText()
{
    const ColonySettingsData::LabwareData& labware = m_settings->Labware;
    QList<int> order;
    // SectionsY goes in before SectionsX; swapped counts would compile just as well and give a
    // wrong sequence for a labware that is not square. The last output is not needed here, hence
    // the null pointer.
    ColonySettings::computePickOrder(labware.SectionsY, labware.SectionsX,
                                     labware.PositionDirection == ColonySettingsData::RightToLeft,
                                     labware.PickingOrder, &order, nullptr);
    QStringList numbers;
    numbers.reserve(order.size());
    // Containers are numbered from 0 internally and from 1 for the operator, so the sequence 0, 2,
    // 1 is shown as "1, 3, 2".
    for (int container : order)
        numbers.append(QString::number(container + 1));
    m_ui->m_QLabel_Labware_PickOrder->setText(numbers.join(QStringLiteral(", ")));
}

// ---- Record, tab, title, events -----------------------------------------------------------------

void ColonySettingsGui::slot_ColonySettings_custom(ColonySettings::Enum_CustomSignal number, const QVariant& data)
{
    switch (number) {
    // Ends a running color selection and nothing else. The new values reach the form with the
    // values-changed signal.
    case ColonySettings::CustomSignal_Replaced:
        endColorRangeSelection();
        break;
    case ColonySettings::CustomSignal_ValuesChanged:
        refreshFromSettings();
        // True means the change counts as an edit. False, or no data at all, refreshes the form
        // and leaves the modified mark alone. The announcement enters this slot again with the
        // modified signal, which sends nothing further, so the nesting ends there.
        if (data.toBool())
            notifySettingsEdited();
        break;
    case ColonySettings::CustomSignal_ModifiedChanged:
        m_modified = data.toBool();
        updateTitle();
        break;
    case ColonySettings::CustomSignal_ColorSelectionEnabled: {
        // Data that does not convert to a number, or is neither 0 nor 1, is ignored, and a running
        // selection then goes on undisturbed.
        bool isNumber = false;
        const int on = data.toInt(&isNumber);
        if (!isNumber || (on != 0 && on != 1))
            break;
        // Runs for switching on too, so that a new selection starts with the previous one ended
        // and its rectangle drawing cancelled.
        endColorRangeSelection();
        if (on == 1) {
            Gui_Helper_SignalBlocker blocker(this);
            m_colorPage->showRangeSelection(true);
        }
        break;
    }
    // The page signals this editor emits itself also come back here and need no answer.
    default:
        break;
    }
}

void ColonySettingsGui::endColorRangeSelection()
{
    {
        // The inner braces end the blocker before the drawing is cancelled, so widgets that change
        // in response to the cancel report as usual.
        Gui_Helper_SignalBlocker blocker(this);
        m_colorPage->showRangeSelection(false);
    }
    Hobject_View_MouseDraw_Rectangle_cancelAll();
}

void ColonySettingsGui::slot_SettingsTab_currentChanged(int index)
{
    // Sent first and without a page number. Listeners hear that the old page is gone before they
    // hear of a new one, even if the new tab is none of the five below.
    m_settings->emitCustom(ColonySettings::CustomSignal_PageLeft);
    QWidget* page = m_ui->m_SettingsTab->widget(index);
    // Pages are recognised by their widget and not by the tab index, so moving a tab does not
    // change the number announced. The position here does set it: the labware page is entry 1 and
    // is announced as 2.
    const QWidget* pages[5] = {m_ui->m_ReferencePointsPage, m_ui->m_LabwarePage, m_ui->m_ColonyMarginsPage,
                               m_ui->m_ColonyPropertiesPage, m_ui->m_ColonyColorPage};
    for (int i = 0; i < 5; ++i) {
        // The page is null when the tab widget has no current tab, index -1. Then only the leaving
        // was announced.
        if (page && page == pages[i]) {
            m_settings->emitCustom(ColonySettings::CustomSignal_PageEntered, QVariant(i + 1));
            return;
        }
    }
}

void ColonySettingsGui::slot_RefPointsGetFromAnalyser_clicked()
{
    // Without a receiver nothing would fill the positions in.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ColonySettingsGui::signal_GetRefPointOffset)))
        return;
    const ColonySettingsData::ReferencePointsData& r = m_settings->ReferencePoints;
    // Working copies for the receiver to fill in. The record stays untouched until a value has
    // been accepted below.
    double values[6] = {r.RefPointTopLeftX,  r.RefPointTopLeftY,    r.RefPointTopRightX,
                        r.RefPointTopRightY, r.RefPointBottomLeftX, r.RefPointBottomLeftY};
    emit signal_GetRefPointOffset(values[0], values[1], values[2], values[3], values[4], values[5]);
    QDoubleSpinBox* boxes[6] = {m_ui->m_RefPointTopLeftX,  m_ui->m_RefPointTopLeftY,    m_ui->m_RefPointTopRightX,
                                m_ui->m_RefPointTopRightY, m_ui->m_RefPointBottomLeftX, m_ui->m_RefPointBottomLeftY};
    for (int i = 0; i < 6; ++i) {
        // A position that comes back as NaN or infinite is skipped, and its box keeps the value it
        // had. The signals are not blocked here, so a box that does change runs
        // slot_RefPointTopLeft_valueChanged, and that is what stores the positions.
        if (std::isfinite(values[i]))
            boxes[i]->setValue(values[i]);
    }
    // A box that already shows the value reports nothing, so without this line fetching unchanged
    // positions would not count as an edit.
    notifySettingsEdited();
}

void ColonySettingsGui::updateTitle()
{
    // The editor can run without a host; the title then uses the settings' own name.
    const QString fileName = m_host ? m_host->colonySettingsFileName() : QString();
    // Settings bound to no file, as the demos' are, go by their own name.
    const QString name = fileName.isEmpty() ? m_settings->name : ColonySettingsFileActions::baseName(fileName);
    // Both arguments go in with a single call, so a percent sign followed by a digit in a name is
    // not taken for a placeholder. Modified settings named Plate give: * Colony Settings "Plate".
    const QString title = tr("%1 Colony Settings \"%2\"").arg(m_modified ? QStringLiteral("*") : QString(), name);
    Gui_Helper::setHolderTitle(this, title);
}

bool ColonySettingsGui::askSaveModified()
{
    return m_fileActions->askSaveModified();
}

int ColonySettingsGui::askSaveModified(Automation_Call* call, const std::function<int(bool replace)>& next)
{
    return m_fileActions->askSaveModified(call, next);
}

bool ColonySettingsGui::askSaveModifiedBeforeClose()
{
    return m_fileActions->askSaveModifiedBeforeClose();
}

void ColonySettingsGui::closeEvent(QCloseEvent* event)
{
    askSaveModified();
    QWidget::closeEvent(event);
}

void ColonySettingsGui::showEvent(QShowEvent* event)
{
    // The host's actions follow the show and hide events rather than the code that opened the
    // window, so they stay right however it was opened.
    if (m_host)
        m_host->setColonySettingsActionsChecked(true);
    QWidget::showEvent(event);
}

void ColonySettingsGui::hideEvent(QHideEvent* event)
{
    // Closing the window hides it, so this also unchecks the actions after a close.
    if (m_host)
        m_host->setColonySettingsActionsChecked(false);
    QWidget::hideEvent(event);
}

// ---- Reference points page ----------------------------------------------------------------------

void ColonySettingsGui::slot_RefPointFixedPosition_toggled(bool checked)
{
    // The search area has no use while the position is fixed, so its group is disabled;
    // refreshReferencePoints applies the same rule when settings are loaded.
    m_ui->m_RefPointSearchAreaGroup->setEnabled(!checked);
    plainEdit(m_settings->ReferencePoints.FixedPosition, checked);
}

// Stores all eight coordinates whichever box changed. This is correct as long as the boxes match
// the record, which the blocked refresh ensures; values the boxes had rounded are stored rounded.
void ColonySettingsGui::slot_RefPointSearchPos_valueChanged(double)
{
    ColonySettingsData::SearchPositionPoint* points = m_settings->ReferencePoints.SearchPosition;
    points[0].X = m_ui->m_RefPointSearchPos1X->value();
    points[1].X = m_ui->m_RefPointSearchPos2X->value();
    points[2].X = m_ui->m_RefPointSearchPos3X->value();
    points[3].X = m_ui->m_RefPointSearchPos4X->value();
    points[0].Y = m_ui->m_RefPointSearchPos1Y->value();
    points[1].Y = m_ui->m_RefPointSearchPos2Y->value();
    points[2].Y = m_ui->m_RefPointSearchPos3Y->value();
    points[3].Y = m_ui->m_RefPointSearchPos4Y->value();
    notifySettingsEdited();
}

void ColonySettingsGui::slot_RefPointSearchWidth_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.SearchPositionWidth, value);
}

void ColonySettingsGui::slot_RefPointSearchHeight_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.SearchPositionHeight, value);
}

void ColonySettingsGui::slot_RefPointDistanceX_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.DistanceX, value);
}

void ColonySettingsGui::slot_RefPointDistanceY_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.DistanceY, value);
}

void ColonySettingsGui::slot_RefPointDistanceCameraToRefPointPlate_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.DistanceCameraToRefPointPlane, value);
}

void ColonySettingsGui::slot_RefPointDistanceRefPointPlaneToAgarPlane_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.DistanceRefPointPlaneToAgarPlane, value);
}

// Serves the six boxes of the three reference points, both when the operator types and when
// slot_RefPointsGetFromAnalyser_clicked fills them in.
void ColonySettingsGui::slot_RefPointTopLeft_valueChanged()
{
    ColonySettingsData::ReferencePointsData& r = m_settings->ReferencePoints;
    r.RefPointTopLeftX = m_ui->m_RefPointTopLeftX->value();
    r.RefPointTopLeftY = m_ui->m_RefPointTopLeftY->value();
    r.RefPointTopRightX = m_ui->m_RefPointTopRightX->value();
    r.RefPointTopRightY = m_ui->m_RefPointTopRightY->value();
    r.RefPointBottomLeftX = m_ui->m_RefPointBottomLeftX->value();
    r.RefPointBottomLeftY = m_ui->m_RefPointBottomLeftY->value();
    notifySettingsEdited();
}

void ColonySettingsGui::slot_RefPointMinimumContrast_valueChanged(int value)
{
    plainEdit(m_settings->ReferencePoints.RefPointPointMinimumContrast, value);
}

void ColonySettingsGui::slot_RefPointMinimumScore_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.RefPointPointMinimumScore, value);
}

void ColonySettingsGui::slot_RefPointScaleRange_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.RefPointPointScaleRange, value);
}

void ColonySettingsGui::slot_RefPointRadius_valueChanged(double value)
{
    plainEdit(m_settings->ReferencePoints.RefPointRadius, value);
}

// ---- Labware page -------------------------------------------------------------------------------

void ColonySettingsGui::slot_LabwareRoundArea_toggled(bool checked)
{
    plainEdit(m_settings->Labware.RoundArea, checked);
}

void ColonySettingsGui::slot_LabwareLeftToRight_toggled(bool checked)
{
    // The button that goes off reports too; only the one that comes on counts.
    if (!checked)
        return;
    // Stored first, because the text is computed from the record. Direction, section counts and
    // pick order share this sequence of store, text, announcement and so do not use plainEdit.
    m_settings->Labware.PositionDirection = ColonySettingsData::LeftToRight;
    updatePickOrderText();
    notifySettingsEdited();
}

void ColonySettingsGui::slot_LabwareRightToLeft_toggled(bool checked)
{
    // Switching direction makes both buttons report. Without this check the button going off would
    // store its own direction as well, and the result would depend on which report came last.
    if (!checked)
        return;
    m_settings->Labware.PositionDirection = ColonySettingsData::RightToLeft;
    updatePickOrderText();
    notifySettingsEdited();
}

void ColonySettingsGui::slot_LabwareSectionsX_valueChanged(int value)
{
    m_settings->Labware.SectionsX = value;
    updatePickOrderText();
    notifySettingsEdited();
}

void ColonySettingsGui::slot_LabwareSectionsY_valueChanged(int value)
{
    m_settings->Labware.SectionsY = value;
    updatePickOrderText();
    notifySettingsEdited();
}

void ColonySettingsGui::slot_QComboBox_PickOrder_currentIndexChanged(int index)
{
    // No current entry, which happens when the record holds an order the box does not offer. The
    // stored order is kept.
    if (index < 0)
        return;
    // The index is stored as it is, so it has to match the entry order set up in buildForm.
    m_settings->Labware.PickingOrder = index;
    updatePickOrderText();
    notifySettingsEdited();
}

// Position, size, gap and angle do not enter the pick order computation, so for these slots a
// plain store is enough.
void ColonySettingsGui::slot_LabwarePositionX_valueChanged(double value)
{
    plainEdit(m_settings->Labware.PositionX, value);
}

void ColonySettingsGui::slot_LabwarePositionY_valueChanged(double value)
{
    plainEdit(m_settings->Labware.PositionY, value);
}

void ColonySettingsGui::slot_LabwareSizeX_valueChanged(double value)
{
    plainEdit(m_settings->Labware.SizeX, value);
}

void ColonySettingsGui::slot_LabwareSizeY_valueChanged(double value)
{
    plainEdit(m_settings->Labware.SizeY, value);
}

void ColonySettingsGui::slot_LabwareGapX_valueChanged(double value)
{
    plainEdit(m_settings->Labware.GapX, value);
}

void ColonySettingsGui::slot_LabwareGapY_valueChanged(double value)
{
    plainEdit(m_settings->Labware.GapY, value);
}

void ColonySettingsGui::slot_LabwareAngle_valueChanged(double value)
{
    plainEdit(m_settings->Labware.Angle, value);
}

// ---- Colony margins page ------------------------------------------------------------------------

void ColonySettingsGui::slot_PreprocessingMedian_toggled(bool checked)
{
    plainEdit(m_settings->Colony.PreprocessingMedianEnabled, checked);
}

void ColonySettingsGui::slot_PreprocessingMedianMode_currentIndexChanged(int index)
{
    // Without a current entry the item data would be empty and convert to 0, overwriting the
    // stored mode. The value stored is the item's data, not its index.
    if (index >= 0)
        plainEdit(m_settings->Colony.PreprocessingMedianMode,
                  m_ui->m_QComboBox_PreprocessingMedianMode->itemData(index).toInt());
}

void ColonySettingsGui::slot_PreprocessingMean_toggled(bool checked)
{
    plainEdit(m_settings->Colony.PreprocessingMeanEnabled, checked);
}

void ColonySettingsGui::slot_PreprocessingMeanMode_currentIndexChanged(int index)
{
    if (index >= 0)
        plainEdit(m_settings->Colony.PreprocessingMeanMode,
                  m_ui->m_QComboBox_PreprocessingMeanMode->itemData(index).toInt());
}

void ColonySettingsGui::slot_AnalyseModeSelection_activated(int index)
{
    // The visible page has already changed, since that connection was made first. What remains is
    // to record the mode, with anything but 1 taken as standard.
    plainEdit(m_settings->Colony.AnalysisMode, index == 1 ? 1 : 0);
}

void ColonySettingsGui::slot_AnalyseModeStandardGrayMargin_valueChanged(double value)
{
    plainEdit(m_settings->Colony.GrayMargin, value);
}

void ColonySettingsGui::slot_AnalyseModeStandardBrightTone_valueChanged(int value)
{
    plainEdit(m_settings->Colony.GrayPercentOver, value);
}

void ColonySettingsGui::slot_AnalyseModeStandardDarkTone_valueChanged(int value)
{
    plainEdit(m_settings->Colony.GrayPercentUnder, value);
}

void ColonySettingsGui::slot_AnalyseModeStandardThreshold_valueChanged(int value)
{
    // Dividing by 100.0 and not by 100 keeps the fraction: slider position 37 becomes 0.37.
    // refreshMargins multiplies by 100 for the way back.
    m_settings->Colony.GrayCenter = value / 100.0;
    m_ui->m_AnalyseModeStandardThresholdValue->setText(QString::asprintf("%0.2f", m_settings->Colony.GrayCenter));
    notifySettingsEdited();
}

void ColonySettingsGui::slot_AnalyseModeDynThresholdOffset_valueChaned(int value)
{
    // The cast matches the record's floating-point offset; an edit through this box therefore
    // leaves a whole number there.
    plainEdit(m_settings->Colony.Offset, double(value));
}

void ColonySettingsGui::slot_AnalyseModeDynThresholdMaxColonyDiameter_valueChanged(double value)
{
    plainEdit(m_settings->Colony.MaxColonyDiameter, value);
}

void ColonySettingsGui::slot_ColonyWhiteOnBlack_toggled(bool checked)
{
    plainEdit(m_settings->Colony.WhiteOnBlack, checked);
}

// ---- Colony properties page ---------------------------------------------------------------------

ColonySettingsGui::Measure ColonySettingsGui::measure(int index) const
{
    // The returned pointers lead into the live record and the form, so writing through them
    // changes the settings at once, even though this method is const. They are fetched anew for
    // each use and not kept.
    ColonySettingsData::ColonyData& c = m_settings->Colony;
    switch (index) {
    case 1:
        // The values must follow the field order of Measure: minimum, maximum, weight, the flag
        // for cutting the maximum, then the boxes for minimum, maximum and weight and the slider.
        return Measure{&c.CircularityMin,
                       &c.CircularityMaxNorm,
                       &c.CircularityWeight,
                       false,
                       m_ui->m_ColonyCircularityMin,
                       m_ui->m_ColonyCircularityMaxNorm,
                       m_ui->m_ColonyCircularityWeight,
                       m_ui->m_ColonyCircularityWeightSlider};
    case 2:
        return Measure{&c.NeighborDistanceMin,
                       &c.NeighborDistanceMaxNorm,
                       &c.NeighborDistanceWeight,
                       false,
                       m_ui->m_ColonyNeighborDistanceMin,
                       m_ui->m_ColonyNeighborDistanceMaxNorm,
                       m_ui->m_ColonyNeighborDistanceWeight,
                       m_ui->m_ColonyNeighborDistanceWeightSlider};
    case 3:
        return Measure{&c.MarginDistanceMin,
                       &c.MarginDistanceMaxNorm,
                       &c.MarginDistanceWeight,
                       false,
                       m_ui->m_ColonyMarginDistanceMin,
                       m_ui->m_ColonyMarginDistanceMaxNorm,
                       m_ui->m_ColonyMarginDistanceWeight,
                       m_ui->m_ColonyMarginDistanceWeightSlider};
    // Index 0 is the area, and an index outside 0 to 3 ends up here as well, so a wrong index
    // would edit the area unnoticed.
    default:
        return Measure{&c.AreaMin,
                       &c.AreaMax,
                       &c.AreaWeight,
                       true,
                       m_ui->m_ColonyAreaMin,
                       m_ui->m_ColonyAreaMax,
                       m_ui->m_ColonyAreaWeight,
                       m_ui->m_ColonyAreaWeightSlider};
    }
}

// Stores minimum, maximum and weight together, whichever box changed, so that validation sees the
// measure as the operator sees it. If the check fails, the whole record goes back and the three
// boxes with it.
void ColonySettingsGui::measureToRecord(int index)
{
    runValidatedEdit([this, index] {
        const Measure m = measure(index);
        // Only the area's maximum is cut; the other maxima normalise and stay as entered.
        *m.max = m.cutMax ? cutToHundredths(m.maxBox->value()) : m.maxBox->value();
        *m.min = cutToHundredths(m.minBox->value());
        *m.weight = m.weightBox->value();
        // Brings the slider along while its signal is blocked. If it reported,
        // measureSliderToRecord would replace the typed weight with one in whole hundredths.
        m.slider->setValue(weightToSlider(*m.weight));
    });
}

// The counterpart for the slider: it changes the weight alone and leaves the limits as stored.
// Position 35 stores 0.35 and shows 0.35 in the box. A rejected weight also sends the slider back,
// through the refresh in validate.
void ColonySettingsGui::measureSliderToRecord(int index, int value)
{
    runValidatedEdit([this, index, value] {
        const Measure m = measure(index);
        *m.weight = value / 100.0;
        // Blocked as well; otherwise the box would call measureToRecord and store the measure a
        // second time.
        m.weightBox->setValue(*m.weight);
    });
}

void ColonySettingsGui::slot_ColonyFastCalculation_toggled(bool checked)
{
    plainEdit(m_settings->Colony.FastCalculation, checked);
}

// The reported value is not used, since it could come from the minimum, maximum or weight box;
// measureToRecord reads the three itself.
void ColonySettingsGui::slot_ColonyArea_valueChanged(double)
{
    measureToRecord(0);
}

void ColonySettingsGui::slot_ColonyAreaWeightSlider_valueChanged(int value)
{
    measureSliderToRecord(0, value);
}

void ColonySettingsGui::slot_ColonyCircularity_valueChanged(double)
{
    measureToRecord(1);
}

void ColonySettingsGui::slot_ColonyCircularityWeightSlider_valueChanged(int value)
{
    measureSliderToRecord(1, value);
}

void ColonySettingsGui::slot_ColonyNeighborDistance_valueChanged(double)
{
    measureToRecord(2);
}

void ColonySettingsGui::slot_ColonyNeighborDistanceWeightSlider_valueChanged(int value)
{
    measureSliderToRecord(2, value);
}

// Index 3 selects the margin distance in measure(). This number and the slot's place in the table
// of connectFieldWidgets have to change together.
void ColonySettingsGui::slot_ColonyMarginDistance_valueChanged(double)
{
    measureToRecord(3);
}

// The slider's value is passed on, unlike in the box slots, because only one widget is connected
// to this slot.
void ColonySettingsGui::slot_ColonyMarginDistanceWeightSlider_valueChanged(int value)
{
    measureSliderToRecord(3, value);
}
