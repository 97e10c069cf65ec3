/*
 * Shows the stitcher's record in a tabbed form and writes the operator's edits back into it. Edits
 * of distances, cross model and search areas end in markChanged, which announces them through the
 * record's custom signal; that signal comes back to slot_ImageStitcherSettings_custom, where the
 * modified mark and the title are updated. In the other direction
 * slot_CrossModel_NewDialogSettings fills the widgets from the record with signals blocked. The
 * area editors hold pointers into the record, so it must stay in place while they work.
 */
#include "ImageStitcherSettingsGui.h"

#include "IImageStitcherSettingsHost.h"
#include "ImageStitcherSettings.h"
#include "ImageStitcherSettingsFileActions.h"
#include "SearchAreaGui.h"
#include "WindowLayout.h"
#include "ui_ImageStitcherSettingsGui.h"

#include <Gui_Helper.h>
#include <Gui_Helper_SignalBlocker.h>
#include <Hobject_View_MouseDraw_Rectangle_Area.h>
#include <ModelMatching.h>
#include <ModelMatching_AnalyseSettings_Gui.h>
#include <ModelMatching_ModelSettings_Gui.h>
#include <ModelMatching_ModelSettings_ModelPicture_Gui.h>

#include <QCloseEvent>

ImageStitcherSettingsGui::ImageStitcherSettingsGui(IImageStitcherSettingsHost* host, const QList<IHalconView*>& views,
                                                   Hobject_View_Gui* pictureView, ImageStitcherSettings* settings,
                                                   ModelMatching* crossModel, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_settings(settings)
    , m_crossModel(crossModel)
    , m_ui(std::make_unique<Ui::ImageStitcherSettingsGui>())
{
    m_ui->setupUi(this);
    // Must exist before updateWindowTitle, which asks it for the base name, and before
    // connectWidgets, which wires the buttons to it.
    m_fileActions = new ImageStitcherSettingsFileActions(this, m_host, m_settings);
    Gui_Helper::setObjectName(this, QString());
    updateWindowTitle();

    createModelMatchingEditors(pictureView);
    createSearchAreaEditors(views);
    // Comes after both create steps, since it connects to each entry of m_searchAreas without
    // testing for null.
    connectWidgets();

    // The form opens on the cross-model page, so nothing is announced here.
    m_ui->m_SettingsTab->setCurrentIndex(0);
    // The first fill of the widgets. Its signal blocking keeps a freshly opened editor from being
    // marked as modified.
    slot_CrossModel_NewDialogSettings();
    Gui_Helper::applyWidgetStyles(this, true, true, true);
    WindowLayout::restoreWindowLayout(this, QString());
}

ImageStitcherSettingsGui::~ImageStitcherSettingsGui()
{
    // Nothing the teardown of the widgets reports may reach the half-destroyed editor.
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    if (m_crossModel)
        disconnect(m_crossModel, nullptr, this, nullptr);
    // findChildren searches the whole tree of child widgets, so nested editors are silenced too,
    // before the first one is deleted.
    for (QWidget* child : findChildren<QWidget*>())
        child->blockSignals(true);
    // The mouse tools before the buttons and viewers they work on.
    for (SearchAreaGui*& area : m_searchAreas) {
        delete area;
        area = nullptr;
    }
    delete m_modelSettingsGui;
    m_modelSettingsGui = nullptr;
    delete m_searchSettingsGui;
    m_searchSettingsGui = nullptr;
    delete m_modelPictureGui;
    m_modelPictureGui = nullptr;
}

void ImageStitcherSettingsGui::createModelMatchingEditors(Hobject_View_Gui* pictureView)
{
    RectangleDrawStyle pictureStyle;
    pictureStyle.name = QStringLiteral("modelmatching");
    pictureStyle.mode = RectangleDrawStyle::Mode_LoadOnDemand;
    pictureStyle.brush = QBrush(QColor(255, 0, 0, 80));
    m_modelPictureGui = new ModelMatching_ModelSettings_ModelPicture_Gui(m_crossModel, pictureStyle,
                                                                         m_ui->m_ModelMatching_ModelPictureSettings);

    // The crosses are searched in the areas of the picture pages, with the stitcher's own
    // tolerances.
    SearchPositionDrawSettings searchDrawing;
    searchDrawing.colour = QStringLiteral("light blue");
    searchDrawing.showSearchPosition = false;
    searchDrawing.showSearchTolerance = false;
    m_searchSettingsGui = new ModelMatching_AnalyseSettings_Gui(m_crossModel, searchDrawing, pictureView,
                                                                m_ui->m_ModelMatching_CrossModelSearchSettings);

    ModelRoiDrawSettings roiDrawing;
    roiDrawing.prefixes = QStringList{QStringLiteral("HalconObject_Stitcher_Cross.Model.ROI.")};
    roiDrawing.colour = QStringLiteral("yellow");
    roiDrawing.showMedian = true;
    roiDrawing.showShock = true;
    roiDrawing.showEmphasize = false;
    m_modelSettingsGui = new ModelMatching_ModelSettings_Gui(m_crossModel, roiDrawing, pictureView,
                                                             m_ui->m_ModelMatching_CrossModelCreateSettings);
}

void ImageStitcherSettingsGui::createSearchAreaEditors(const QList<IHalconView*>& views)
{
    SearchAreaDrawSettings draw;
    draw.prefixes = QStringList{QStringLiteral("HalconObject_Stitcher_Cross.SearchArea."),
                                QStringLiteral("HalconObject_Stitcher_Cross.Model.")};
    draw.colour = QStringLiteral("light blue");

    for (int picture = 0; picture < ImageStitcherSettingsData::PicturesCount; ++picture) {
        // A list with fewer than six views leaves the remaining editors without a view rather than
        // reading past its end.
        IHalconView* view = picture < views.size() ? views.at(picture) : nullptr;
        // Points into the live record, not at a copy. The pointers survive a load because
        // replaceData assigns into the same m_data, whose fixed-size array does not move.
        ImageStitcherSettingsData::PictureSearchAreas* areas =
            m_settings ? &m_settings->data().ReferencePoints[size_t(picture)] : nullptr;
        for (int point = 0; point < 2; ++point) {
            SearchAreaSettings* area = areas ? (point == 0 ? &areas->Area1 : &areas->Area2) : nullptr;
            // The name is built from one-based numbers: picture 2 and point 1 look for
            // m_ModelMatching_SearchAreaPic3_2. Renaming a placeholder in the form would make
            // findChild return null without any error at build time.
            auto* placeholder = findChild<QWidget*>(
                QStringLiteral("m_ModelMatching_SearchAreaPic%1_%2").arg(picture + 1).arg(point + 1));
            auto* editor = new SearchAreaGui(view, draw, area, placeholder);
            editor->setTitle(tr("Point %1").arg(point + 1));
            // Two entries per picture: picture 2 and point 1 go to index 5.
            m_searchAreas[size_t(picture * 2 + point)] = editor;
        }
    }
}

void ImageStitcherSettingsGui::connectWidgets()
{
    using Gui = ImageStitcherSettingsGui;
    if (m_settings)
        connect(m_settings, &ImageStitcherSettings::signal_custom, this, &Gui::slot_ImageStitcherSettings_custom);
    connect(m_ui->m_SettingsLoad, &QPushButton::clicked, m_fileActions,
            &ImageStitcherSettingsFileActions::slot_SettingsLoad_clicked);
    connect(m_ui->m_SettingsSave, &QPushButton::clicked, m_fileActions,
            &ImageStitcherSettingsFileActions::slot_SettingsSave_clicked);
    connect(m_ui->m_SettingsSaveAs, &QPushButton::clicked, m_fileActions,
            &ImageStitcherSettingsFileActions::slot_SettingsSaveAs_clicked);
    connect(m_ui->m_SettingsSetDefaults, &QPushButton::clicked, m_fileActions,
            &ImageStitcherSettingsFileActions::slot_SettingsSetDefaults_clicked);
    connect(m_ui->m_SettingsTab, &QTabWidget::currentChanged, this, &Gui::slot_SettingsTab_currentChanged);
    const auto valueChanged = qOverload<double>(&QDoubleSpinBox::valueChanged);
    for (QDoubleSpinBox* box : {m_ui->m_ImageStitcherDistanceCameraToCrossPlane,
                                m_ui->m_ImageStitcherDistanceCrossPlaneToPointsPlane,
                                m_ui->m_ImageStitcherDistancePointsPlaneToAgarPlane})
        connect(box, valueChanged, this, &Gui::slot_ImageStitcherDistance_valueChanged);
    if (m_crossModel) {
        connect(m_crossModel, &ModelMatching::signal_SettingChanged, this, &Gui::slot_CrossModel_SettingChanged);
        connect(m_crossModel, &ModelMatching::signal_AnalysingAbort, this, &Gui::slot_CrossModel_AnalysingAbort);
        connect(m_crossModel, &ModelMatching::signal_NewDialogSettings, this,
                &Gui::slot_CrossModel_NewDialogSettings);
    }
    for (SearchAreaGui* area : m_searchAreas) {
        connect(area, &SearchAreaGui::signal_SettingChanged, this, &Gui::slot_CrossModelSearchArea_SettingChanged);
        connect(area, &SearchAreaGui::signal_AnalysingAbort, this, &Gui::slot_CrossModelSearchArea_AnalysingAbort);
    }
}

SearchAreaGui* ImageStitcherSettingsGui::searchAreaGui(int index) const
{
    if (index < 0 || index >= SearchAreaCount)
        return nullptr;
    return m_searchAreas[size_t(index)];
}

void ImageStitcherSettingsGui::updateWindowTitle()
{
    const QString fileName = m_host ? m_host->imageStitcherSettingsFileName() : QString();
    // Settings bound to no file, as the demos' are, go by their own name.
    const QString name = fileName.isEmpty() && m_settings ? m_settings->data().name : m_fileActions->baseName(fileName);
    // Both values go into one arg call, which replaces them in a single pass, so a settings name
    // that itself contains %1 is shown unchanged.
    const QString title =
        QStringLiteral("%1 Image Stitcher Settings \"%2\"").arg(m_modified ? QStringLiteral("*") : QString(), name);
    Gui_Helper::setHolderTitle(this, title);
}

bool ImageStitcherSettingsGui::askSaveModified()
{
    return m_fileActions->askSaveModified();
}

int ImageStitcherSettingsGui::askSaveModified(Automation_Call* call, const std::function<int(bool replace)>& next)
{
    return m_fileActions->askSaveModified(call, next);
}

void ImageStitcherSettingsGui::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_host)
        m_host->setImageStitcherSettingsActionsChecked(true);
}

void ImageStitcherSettingsGui::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_host)
        m_host->setImageStitcherSettingsActionsChecked(false);
}

void ImageStitcherSettingsGui::closeEvent(QCloseEvent* event)
{
    askSaveModified();
    event->accept();
}

// Receives the signals this editor sends as well as those of others, and is where m_modified is
// set. Numbers with no case here, such as the abort request, are ignored.
void ImageStitcherSettingsGui::slot_ImageStitcherSettings_custom(int number, const QVariant& data)
{
    switch (number) {
    case ImageStitcherSettings::CustomSignal_Replaced:
        Hobject_View_MouseDraw_Rectangle_cancelAll();
        break;
    case ImageStitcherSettings::CustomSignal_ValuesChanged:
        // The widgets are filled first, with signals blocked. markChanged then sends
        // ModifiedChanged, which enters this slot again and updates the title.
        slot_CrossModel_NewDialogSettings();
        if (data.toBool())
            markChanged();
        break;
    case ImageStitcherSettings::CustomSignal_ModifiedChanged:
        m_modified = data.toBool();
        updateWindowTitle();
        break;
    case ImageStitcherSettings::CustomSignal_PositionSelected: {
        bool ok = false;
        const int position = data.toInt(&ok);
        // Tabs 1 to 6 belong to the picture positions, so position 2 opens tab 3. Values outside 0
        // to 5, or not convertible to a number, leave the tab as it is.
        if (ok && position >= 0 && position < ImageStitcherSettingsData::PicturesCount)
            m_ui->m_SettingsTab->setCurrentIndex(position + 1);
        break;
    }
    default:
        break;
    }
}

// Selecting a picture's tab announces its position, and that signal returns to
// slot_ImageStitcherSettings_custom, which selects the same tab. The exchange ends there, because
// QTabWidget emits currentChanged only when the index really changes.
void ImageStitcherSettingsGui::slot_SettingsTab_currentChanged(int index)
{
    if (!m_settings)
        return;
    if (m_ui->m_SettingsTab->widget(index) == m_ui->m_ImageStitcherPage)
        m_settings->emitCustom(ImageStitcherSettings::CustomSignal_OverviewShown);
    else
        m_settings->emitCustom(ImageStitcherSettings::CustomSignal_PositionSelected, QVariant(index - 1));
}

// One slot serves three boxes, so it ignores its argument and copies all three values. This relies
// on the two untouched boxes already showing what the record holds.
void ImageStitcherSettingsGui::slot_ImageStitcherDistance_valueChanged(double)
{
    if (!m_settings)
        return;
    ImageStitcherSettingsData& data = m_settings->data();
    data.DistanceCameraToCrossPlane = m_ui->m_ImageStitcherDistanceCameraToCrossPlane->value();
    data.DistancePointsPlaneToAgarPlane = m_ui->m_ImageStitcherDistancePointsPlaneToAgarPlane->value();
    data.DistanceCrossPlaneToPointsPlane = m_ui->m_ImageStitcherDistanceCrossPlaneToPointsPlane->value();
    markChanged();
}

void ImageStitcherSettingsGui::slot_CrossModel_SettingChanged()
{
    markChanged();
}

void ImageStitcherSettingsGui::slot_CrossModel_AnalysingAbort()
{
    requestAbort();
}

void ImageStitcherSettingsGui::slot_CrossModel_NewDialogSettings()
{
    if (!m_settings)
        return;
    // Needed because data refers to the live record. Unblocked, the first changed box would run
    // slot_ImageStitcherDistance_valueChanged, which copies all three boxes back: the old
    // distances still shown in the other two would overwrite the new ones before they were
    // displayed, and the record would be marked as modified.
    Gui_Helper_SignalBlocker blocker(this);
    const ImageStitcherSettingsData& data = m_settings->data();
    m_ui->m_ImageStitcherDistanceCameraToCrossPlane->setValue(data.DistanceCameraToCrossPlane);
    m_ui->m_ImageStitcherDistancePointsPlaneToAgarPlane->setValue(data.DistancePointsPlaneToAgarPlane);
    m_ui->m_ImageStitcherDistanceCrossPlaneToPointsPlane->setValue(data.DistanceCrossPlaneToPointsPlane);
    for (SearchAreaGui* area : m_searchAreas)
        area->updateFromSettings();
    if (m_crossModel)
        m_crossModel->UpdateWidgets();
}

// The area editor was given a pointer to its settings in the record, so nothing is copied here;
// the change just has to be announced.
void ImageStitcherSettingsGui::slot_CrossModelSearchArea_SettingChanged()
{
    markChanged();
}

void ImageStitcherSettingsGui::slot_CrossModelSearchArea_AnalysingAbort()
{
    requestAbort();
}

// The common end of all edits. setChanged gives the record's general change notice, and the custom
// signal carries the modified state, also to this editor, whose own m_modified is left to the slot
// that receives it.
void ImageStitcherSettingsGui::markChanged()
{
    if (!m_settings)
        return;
    m_settings->setChanged(0);
    m_settings->emitCustom(ImageStitcherSettings::CustomSignal_ModifiedChanged, QVariant(true));
}

// Just passes the request on: stopping the stitch is left to whoever listens to the record's
// signal, and without a record nothing is sent.
void ImageStitcherSettingsGui::requestAbort()
{
    if (m_settings)
        m_settings->emitCustom(ImageStitcherSettings::CustomSignal_AbortStitching);
}
