/*
 * Lets the operator change the pick order of a rack's colonies and add or remove colonies, in a
 * table and a picture that show the same data. The edits go into m_model; the table rows and the
 * picture objects are only its display and are refreshed after a change, mostly by
 * renumberPickOrder(). Each container row and each colony row carries its index in the model under
 * Qt::UserRole, and the move buttons rely on it. A selection made in the table is copied to the
 * picture and the other way round, with signals blocked on the receiving side. The dialog ends
 * with accept() or reject(), which tells the caller whether the edit counts.
 */
#include "ColonyEditorGui.h"

#include "ui_ColonyEditorGui.h"

#include "ColonySettings.h"
#include "DrawSettings.h"
#include "Gui_Helper.h"
#include "HalconFunctions.h"
#include "HalconViewImpl.h"
#include "Hobject_View_Gui.h"
#include "LabwareGrid.h"
#include "MessageBox_Helper.h"
#include "NumericSortTreeWidgetItem.h"
#include "WindowLayout.h"
#include "WindowLayoutStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

// The editor's pictures are the colony analyser's resources; the dialog may open without the
// page. Q_INIT_RESOURCE declares its function in the enclosing namespace, so this stays global.
static void initColonyEditorResources()
{
    Q_INIT_RESOURCE(ColonyAnalyser);
}

namespace {

// editorPicture("MoveUp") gives pictures:/ColonyAnalyser/EditColonies_MoveUp.png.
QString editorPicture(const char* name)
{
    return QStringLiteral("pictures:/ColonyAnalyser/EditColonies_%1.png").arg(QLatin1String(name));
}

const QString SearchAreaName = QStringLiteral("HalconObject_Colonies_SearchArea.");
const QString SearchAreaTextName = QStringLiteral("HalconObject_Colonies_SearchArea.Text");

// The closing dot keeps the names of different containers apart: PickOrder.1. is not the beginning
// of PickOrder.12., while PickOrder.1 would be.
QString pickOrderName(int container)
{
    return QStringLiteral("PickOrder.%1.").arg(container);
}

QString number(double value, const char* format)
{
    return QString::asprintf(format, value);
}

} // namespace

// The order of the steps matters: the view must exist before its signals are connected and its
// groups added, the columns must be set up before the rows are filled in, and the widths are
// fitted only when the rows are there. colonySettings may be null; then no container labels are
// drawn and colour model 0 decides which columns are shown.
ColonyEditorGui::ColonyEditorGui(ColonySettings* colonySettings, const EditRack& rack, QWidget* parent, bool)
    : QDialog(parent)
    , ui(std::make_unique<Ui_ColonyEditorGui>())
    , m_colonySettings(colonySettings)
    , m_model(rack)
{
    ui->setupUi(this);
    ui->m_QPushButton_Cancel->setEnabled(true);
    // The resources must be registered before the icons below are loaded from them.
    initColonyEditorResources();
    ui->m_QPushButton_MoveUp->setIcon(QIcon(editorPicture("MoveUp")));
    ui->m_QPushButton_MoveDown->setIcon(QIcon(editorPicture("MoveDown")));
    ui->m_QPushButton_MoveTop->setIcon(QIcon(editorPicture("MoveTop")));
    ui->m_QPushButton_MoveBottom->setIcon(QIcon(editorPicture("MoveBottom")));
    ui->m_QPushButton_AddColony->setIcon(QIcon(editorPicture("Add")));
    ui->m_QPushButton_RemoveColony->setIcon(QIcon(editorPicture("Delete")));
    Gui_Helper::setObjectName(this, QString());

    m_view = new Hobject_View_Gui(ui->m_QFrame_Picture, QStringLiteral("Edit Colonies"));
    Gui_Helper::fillParentWidget(m_view, true, false);
    m_halconViewImpl = std::make_unique<HalconViewImpl>(m_view);
    m_halconView = m_halconViewImpl.get();

    ui->m_QPushButton_Ok->setDefault(true);
    Gui_Helper::applyWidgetStyles(this, true, true, true);
    WindowLayout::restoreWindowLayout(this, QString());

    QTreeWidget* table = ui->m_ColoniesTable;
    connect(table, SIGNAL(currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)), this,
            SLOT(slot_QTreeWidget_Colonies_currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)));
    connect(table, SIGNAL(itemDoubleClicked(QTreeWidgetItem*,int)), this,
            SLOT(slot_QTreeWidget_Colonies_itemDoubleClicked(QTreeWidgetItem*,int)));
    connect(table, SIGNAL(itemSelectionChanged()), this, SLOT(slot_QTreeWidget_Colonies_itemSelectionChanged()));
    connect(ui->m_QPushButton_AddColony, SIGNAL(clicked()), this, SLOT(slot_QPushButton_AddColony_clicked()));
    connect(ui->m_QPushButton_RemoveColony, SIGNAL(clicked()), this, SLOT(slot_QPushButton_RemoveColony_clicked()));
    connect(ui->m_QPushButton_Ok, SIGNAL(clicked()), this, SLOT(slot_QPushButton_Ok_clicked()));
    connect(ui->m_QPushButton_Cancel, SIGNAL(clicked()), this, SLOT(slot_QPushButton_Cancel_clicked()));
    connect(ui->m_QPushButton_MoveUp, SIGNAL(clicked()), this, SLOT(slot_QPushButton_MoveUp_clicked()));
    connect(ui->m_QPushButton_MoveTop, SIGNAL(clicked()), this, SLOT(slot_QPushButton_MoveTop_clicked()));
    connect(ui->m_QPushButton_MoveDown, SIGNAL(clicked()), this, SLOT(slot_QPushButton_MoveDown_clicked()));
    connect(ui->m_QPushButton_MoveBottom, SIGNAL(clicked()), this, SLOT(slot_QPushButton_MoveBottom_clicked()));
    connect(m_view, SIGNAL(signal_HalconMousePressEvent(double,double)), this,
            SLOT(slot_HalconMousePressEvent(double,double)));
    connect(m_view, SIGNAL(signal_HalconMouseMoveEvent(double,double)), this,
            SLOT(slot_HalconMouseMoveEvent(double,double)));
    connect(m_view, SIGNAL(signal_HalconMouseReleaseEvent(double,double)), this,
            SLOT(slot_HalconMouseReleaseEvent(double,double)));
    connect(m_view, SIGNAL(signal_HalconObjectSelected(QString)), this, SLOT(slot_HalconObjectSelected(QString)));

    // Each pair is the name shown for a group and the beginning of the object names that belong to
    // it; the names have to match those used when the objects are added.
    const QString groups[3][2] = {{QStringLiteral("PickOrder"), QStringLiteral("PickOrder")},
                                  {QStringLiteral("Labware"), SearchAreaName},
                                  {QStringLiteral("Colonies"), QStringLiteral("HalconObject_Colonies.")}};
    for (const auto& group : groups) {
        m_view->addObjectGroup(group[0], group[1], true);
        m_view->addObjectSelector(group[0], group[1], group[0], true, true);
    }

    // Must run before the headers are set, since both the number of columns and their titles come
    // from m_columns.
    buildColumns();
    QStringList headers;
    for (const ColumnInfo& column : m_columns)
        headers.append(column.header);
    table->setColumnCount(headers.size());
    table->setHeaderLabels(headers);
    for (int i = 0; i < headers.size(); ++i) {
        table->headerItem()->setToolTip(i, headers.at(i));
        // A starting width, replaced below where a stored one exists.
        table->setColumnWidth(i, 50);
    }
    {
        QSettings settings(settingsOrganization(), settingsApplication());
        settings.beginGroup(settingsGroup());
        for (int i = 0; i < table->columnCount(); ++i) {
            // Widths are stored under the column number. A missing entry reads as -1 and, like 0,
            // leaves the starting width in place.
            const int width = settings.value(QStringLiteral("%1").arg(i), -1).toInt();
            if (width > 0) {
                table->setColumnWidth(i, width);
                if (i < m_columns.size())
                    m_columns[i].rememberedWidth = width;
            }
        }
        settings.endGroup();
    }

    auto* resize = new QAction(tr("Size All Columns to Fit"), this);
    connect(resize, SIGNAL(triggered()), this, SLOT(slot_Action_ResizeColumns()));
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->addAction(resize);

    fillFromRack();

    const int colorModel = m_colonySettings ? m_colonySettings->ColorModel : 0;
    for (int i = 0; i < m_columns.size() && i < table->columnCount(); ++i) {
        // Columns are hidden only for the colour models 0 to 2, which have an entry in visible;
        // with another value all columns stay shown. With model 0, for example, Red and Hue are
        // hidden, while model 1 shows Red and hides Hue.
        const bool hide = colorModel >= 0 && colorModel <= 2 && !m_columns.at(i).visible[colorModel];
        if (hide == table->isColumnHidden(i))
            continue;
        if (hide) {
            // The width has to be read before hiding, because a hidden column reports 0. The
            // destructor stores this remembered value.
            m_columns[i].rememberedWidth = table->columnWidth(i);
            table->setColumnHidden(i, true);
        } else {
            table->setColumnHidden(i, false);
            table->setColumnWidth(i, m_columns.at(i).rememberedWidth);
        }
    }

    // Filled: every shown column as wide as its header and its values.
    Gui_Helper::widenColumnsToContents(table);
    // Column 3 holds a pick order in both kinds of row, so this sorts the containers among
    // themselves and the colonies within each container.
    table->sortItems(3, Qt::AscendingOrder);
    table->setSortingEnabled(false);
}

// The layout and the column widths are saved first, while the table still exists.
ColonyEditorGui::~ColonyEditorGui()
{
    WindowLayout::saveWindowLayout(this, QString());
    QTreeWidget* table = ui->m_ColoniesTable;
    WindowLayoutStore::write(settingsOrganization(), settingsApplication(), [&](QSettings& settings) {
        settings.beginGroup(settingsGroup());
        for (int i = 0; i < table->columnCount(); ++i) {
            int width = table->columnWidth(i);
            // A hidden column has width 0 here, so its remembered width is stored instead. A
            // column hidden at 80 is written as 80 and gets that width back when a later colour
            // model shows it.
            if (width <= 0 && i < m_columns.size() && m_columns.at(i).rememberedWidth != 0)
                width = m_columns.at(i).rememberedWidth;
            if (width > 0)
                settings.setValue(QStringLiteral("%1").arg(i), width);
        }
        settings.endGroup();
    });
    // The interface must not outlive the viewer it forwards to.
    m_halconView = nullptr;
    m_halconViewImpl.reset();
    // Deleting the view by hand also takes it off its parent frame, so the frame does not delete
    // it a second time.
    delete m_view;
    m_view = nullptr;
}

// Fills m_columns from a fixed table with one flag per colour model; the constructor reads the
// flags to hide columns.
void ColonyEditorGui::buildColumns()
{
    struct Row {
        const char* header;
        bool cm0, cm1, cm2;
    };
    // The place in this list is the column number. addColonyRow() writes to the columns by number
    // and the stored widths use the number as key, so a new line in the middle shifts both.
    static const Row rows[ColumnCount] = {
        {QT_TR_NOOP("Container\nNumber"), true, true, true},
        {QT_TR_NOOP("Container\nColonies"), false, false, false},
        {QT_TR_NOOP("Container\nName"), true, true, true},
        {QT_TR_NOOP("Pick\nOrder"), true, true, true},
        {QT_TR_NOOP("Weighted\nTotal [%]"), true, true, false},
        {QT_TR_NOOP("X\n[px]"), true, true, true},
        {QT_TR_NOOP("Y\n[px]"), true, true, true},
        {QT_TR_NOOP("X\n[mm]"), false, false, false},
        {QT_TR_NOOP("Y\n[mm]"), false, false, false},
        {QT_TR_NOOP("Area\n[mm2]"), true, true, true},
        {QT_TR_NOOP("Circulairty"), true, true, true},
        {QT_TR_NOOP("Neighbor\n[mm]"), true, true, true},
        {QT_TR_NOOP("Margin\n[mm]"), true, true, true},
        {QT_TR_NOOP("Red"), false, true, false},
        {QT_TR_NOOP("Green"), false, true, false},
        {QT_TR_NOOP("Blue"), false, true, false},
        {QT_TR_NOOP("Weighted\nArea [%]"), true, true, false},
        {QT_TR_NOOP("Weighted\nCircularity [%]"), true, true, false},
        {QT_TR_NOOP("Weighted\nNeighbor [%]"), true, true, false},
        {QT_TR_NOOP("Weighted\nMargin [%]"), true, true, false},
        {QT_TR_NOOP("Weighted\nRed [%]"), false, false, false},
        {QT_TR_NOOP("Weighted\nGreen [%]"), false, false, false},
        {QT_TR_NOOP("Weighted\nBlue [%]"), false, false, false},
        {QT_TR_NOOP("Hue"), false, false, true},
        {QT_TR_NOOP("Saturation"), false, false, true},
        {QT_TR_NOOP("Intensity"), false, false, true},
        {QT_TR_NOOP("Area\n[%]"), false, false, true},
    };
    m_columns.clear();
    for (int i = 0; i < ColumnCount; ++i) {
        ColumnInfo column;
        column.index = i;
        // QT_TR_NOOP only marks the text for translation; the translation itself happens here, at
        // run time.
        column.header = tr(rows[i].header);
        column.visible[0] = rows[i].cm0;
        column.visible[1] = rows[i].cm1;
        column.visible[2] = rows[i].cm2;
        m_columns.append(column);
    }
    // The list has to run in column order, because widths and visibility are looked up by the
    // table's column number.
    std::stable_sort(m_columns.begin(), m_columns.end(),
                     [](const ColumnInfo& a, const ColumnInfo& b) { return a.index < b.index; });
}

// Rebuilds table and picture from the model. The old rows and objects are cleared first, as
// everything is added anew below.
void ColonyEditorGui::fillFromRack()
{
    QTreeWidget* table = ui->m_ColoniesTable;
    table->clear();
    m_view->removeObjects(QString(), true);
    m_view->removePictures(QString(), true);
    EditRack& rack = m_model.rack();
    m_view->setPicture(rack.picture, QString(), true);

    const DrawSettings& styles = DrawSettings::instance();
    const DrawStyle& labelStyle = styles.at(DrawSettings::Colonies_SearchArea_Label);
    for (int i = 0; i < rack.containers.size(); ++i) {
        EditContainer& container = rack.containers[i];
        // Sorted in the model itself and before the rows are made, so that the index j of a row is
        // also the colony's index in the container.
        ColonyEditorModel::sortColonies(container.colonies);
        auto* item = new NumericSortTreeWidgetItem(table);
        // Needed before the colonies are added, since addColonyRow() hangs its rows under this
        // item.
        container.rowItem = item;
        item->setText(0, QStringLiteral("%1").arg(container.containerRow.ContainerNumber));
        item->setText(2, container.containerRow.ContainerName);
        item->setText(3, QStringLiteral("%1").arg(container.containerRow.PickingOrder));
        item->setExpanded(true);
        item->setSelected(false);
        // moveOneStep() and moveToEnd() read the container index from here, so it holds however
        // the table is sorted.
        item->setData(0, Qt::UserRole, i);

        m_halconView->addObject(container.searchArea, styles.at(DrawSettings::Colonies_SearchArea), SearchAreaName,
                                false);
        // The label position is worked out from the labware grid, which only the settings hold.
        if (m_colonySettings) {
            const ColonySettingsData::LabwareData& labware = m_colonySettings->Labware;
            DrawContainerLabel(m_view, container.containerIndex, labware.SectionsX, labware.SectionsY,
                               labware.PositionX, labware.PositionY, labware.SizeX, labware.SizeY, labware.GapX,
                               labware.GapY, labware.Angle, labware.PositionDirection, SearchAreaTextName,
                               labelStyle.color.c_str(), labelStyle.mode.c_str(), labelStyle.width);
        }
        for (int j = 0; j < container.colonies.size(); ++j)
            addColonyRow(i, j);
        renumberPickOrder(i);
    }
}

// Shows one colony of the model in the picture and as a row under its container. The container's
// row must already exist. The pick order label is not drawn here; renumberPickOrder() has to
// follow.
void ColonyEditorGui::addColonyRow(int container, int colony)
{
    EditRack& rack = m_model.rack();
    if (!m_model.isValid(container, colony))
        return;
    EditContainer& owner = rack.containers[container];
    EditColony& entry = owner.colonies[colony];
    const DatabaseTableZelvorinColony::Dataset& row = entry.colonyRow;
    const DrawStyle& style = DrawSettings::instance().at(DrawSettings::Colonies_Properties2);

    m_halconView->addObject(entry.contour, style, entry.objectName, true);
    // The cross marks the centre and shares the contour's name, so both are addressed as one
    // object. Y comes before X because Halcon takes the row before the column.
    m_halconView->addObject(HalconGenCross(row.PosY_px, row.PosX_px, 10.0, 0.0), style, entry.objectName, false);

    auto* item = new NumericSortTreeWidgetItem(owner.rowItem);
    item->setExpanded(true);
    // Right only until colonies are inserted, moved or removed; renumberPickOrder() writes it
    // afresh.
    item->setData(0, Qt::UserRole, colony);
    // The handlers use this pointer to select, renumber or delete the row.
    entry.rowItem = item;

    item->setText(0, QString::asprintf("%d", int(owner.containerRow.ContainerNumber)));
    item->setText(3, QString::asprintf("%d", int(row.PickingOrder)));
    item->setText(5, number(row.PosX_px, "%.1f"));
    item->setText(6, number(row.PosY_px, "%.1f"));
    item->setText(7, number(row.PosX_mm, "%.3f"));
    item->setText(8, number(row.PosY_mm, "%.3f"));
    item->setText(9, number(row.Area_mm2, "%.3f"));
    item->setText(10, number(row.Circularity, "%.3f"));
    item->setText(11, number(row.ClearanceNeighbor_mm, "%.3f"));
    item->setText(12, number(row.ClearanceMargin_mm, "%.3f"));
    // The rack's own colour model decides which colour cells are filled, whereas the constructor
    // shows or hides the columns by the settings' colour model. Cells of the other model stay
    // empty.
    if (rack.rackRow.ColorModel == ColonySettingsData::ColorModelRgb) {
        item->setText(13, number(row.ColorRed, "%0.1f"));
        item->setText(14, number(row.ColorGreen, "%0.1f"));
        item->setText(15, number(row.ColorBlue, "%0.1f"));
    }
    if (rack.rackRow.ColorModel == ColonySettingsData::ColorModelHsi) {
        item->setText(23, number(row.ColorHue, "%.1f"));
        item->setText(24, number(row.ColorSaturation, "%.1f"));
        item->setText(25, number(row.ColorIntensity, "%.1f"));
        item->setText(26, number(row.ColorArea_pct, "%.1f"));
    }
    // The weighted values are written only for colonies marked good; for others these cells stay
    // empty.
    if (row.IsGoodColony) {
        item->setText(4, number(row.LoadingTotal_pct, "%.1f"));
        item->setText(16, number(row.LoadingArea_pct, "%.1f"));
        item->setText(17, number(row.LoadingCircularity_pct, "%.1f"));
        item->setText(18, number(row.LoadingClearanceNeighbor_pct, "%.1f"));
        item->setText(19, number(row.LoadingClearanceMargin_pct, "%.1f"));
    }
    // Starts at 1, so the container number keeps its default alignment.
    for (int c = 1; c < ui->m_ColoniesTable->columnCount(); ++c)
        item->setTextAlignment(c, Qt::AlignRight);
}

// Brings rows and labels of one container into line with the model after its colony list has
// changed. It assigns no pick order itself: the model must already hold the new numbers.
void ColonyEditorGui::renumberPickOrder(int container)
{
    if (!m_model.isValid(container))
        return;
    const QString name = pickOrderName(container);
    // The labels are added from scratch below, so the old ones must go first or both would be
    // seen.
    m_view->removeObjects(name, false);
    const DrawStyle& style = DrawSettings::instance().at(DrawSettings::Colonies_PickOrder_Label);
    QList<EditColony>& colonies = m_model.rack().containers[container].colonies;
    for (int j = 0; j < colonies.size(); ++j) {
        const EditColony& colony = colonies.at(j);
        const QString text = QStringLiteral("%1").arg(colony.colonyRow.PickingOrder);
        if (colony.rowItem) {
            colony.rowItem->setText(3, text);
            // After an insertion at the front the former row 0 is colony 1 of the model. Without
            // this update the move buttons would act on the wrong colony.
            colony.rowItem->setData(0, Qt::UserRole, j);
        }
        // The label stands 2.5 pixels to the right of the colony's centre. The redraw waits for
        // the single updateView() at the end.
        m_halconView->addText(text, colony.colonyRow.PosY_px, colony.colonyRow.PosX_px + 2.5, style, name, false,
                              false);
    }
    ui->m_ColoniesTable->sortItems(3, Qt::AscendingOrder);
    m_view->updateView(true);
}

void ColonyEditorGui::slot_QTreeWidget_Colonies_currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)
{
}

// Centres the picture on the colony of the row. Where the model finds no colony for the item, the
// view stays as it is.
void ColonyEditorGui::slot_QTreeWidget_Colonies_itemDoubleClicked(QTreeWidgetItem* current, int)
{
    int container = -1;
    int colony = -1;
    if (!current || !m_model.findColonyByItem(current, container, colony))
        return;
    const DatabaseTableZelvorinColony::Dataset& row = m_model.rack().containers.at(container).colonies.at(colony).colonyRow;
    double xPercent = 0.0;
    double yPercent = 0.0;
    // The view is centred by percent, while the model stores pixels.
    m_view->convertPixelToPercent(row.PosX_px, row.PosY_px, xPercent, yPercent);
    m_view->centerViewOnPercent(xPercent, yPercent);
}

// One step up or down needs exactly one selected row, a move to the top or bottom at least one:
// with three rows selected, only MoveTop and MoveBottom are enabled.
void ColonyEditorGui::EnableUpDownButtons(int selectedItems)
{
    ui->m_QPushButton_MoveUp->setEnabled(selectedItems == 1);
    ui->m_QPushButton_MoveDown->setEnabled(selectedItems == 1);
    ui->m_QPushButton_MoveTop->setEnabled(selectedItems > 0);
    ui->m_QPushButton_MoveBottom->setEnabled(selectedItems > 0);
}

void ColonyEditorGui::slot_QTreeWidget_Colonies_itemSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = ui->m_ColoniesTable->selectedItems();
    EnableUpDownButtons(int(selected.size()));
    {
        // Without the blocker the view could report these selections to
        // slot_HalconObjectSelected(), which would change the table's selection while it is being
        // copied.
        const QSignalBlocker blocker(m_view);
        m_view->clearSelection(QString(), false);
        for (QTreeWidgetItem* item : selected) {
            // Container rows have no parent and no object to select in the picture.
            if (!item->parent())
                continue;
            int container = -1;
            int colony = -1;
            if (m_model.findColonyByItem(item, container, colony))
                m_view->selectObjects(m_model.rack().containers.at(container).colonies.at(colony).objectName, false);
        }
    }
    m_view->updateView(true);
}

// Runs after a click on either mode button and reads the state the click has left. Pressing Remove
// while Add is down releases Add and switches to remove mode; setChecked() emits no clicked(), so
// the handler of the other button does not run as well.
void ColonyEditorGui::setMouseModeButton(bool add)
{
    QPushButton* button = add ? ui->m_QPushButton_AddColony : ui->m_QPushButton_RemoveColony;
    QPushButton* other = add ? ui->m_QPushButton_RemoveColony : ui->m_QPushButton_AddColony;
    if (button->isChecked()) {
        other->setChecked(false);
        m_view->clearSelection(QString(), true);
        ui->m_ColoniesTable->clearSelection();
        m_mouseMode = add ? MouseModeAdd : MouseModeRemove;
    } else {
        m_mouseMode = MouseModeNone;
        // Takes back the cursor that slot_HalconMouseMoveEvent() has set.
        m_view->endMouseMode();
    }
}

void ColonyEditorGui::slot_QPushButton_AddColony_clicked()
{
    setMouseModeButton(true);
}

void ColonyEditorGui::slot_QPushButton_RemoveColony_clicked()
{
    setMouseModeButton(false);
}

void ColonyEditorGui::slot_QPushButton_Ok_clicked()
{
    accept();
}

// Ends without asking about changes; that question belongs to closeEvent().
void ColonyEditorGui::slot_QPushButton_Cancel_clicked()
{
    reject();
}

// Moves the one selected colony by step places, -1 for up and 1 for down. The display is refreshed
// only if the model reports a move.
void ColonyEditorGui::moveOneStep(int step)
{
    const QList<QTreeWidgetItem*> selected = ui->m_ColoniesTable->selectedItems();
    if (selected.size() != 1)
        return;
    m_model.setChanged();
    QTreeWidgetItem* item = selected.first();
    if (!item->parent())
        return;
    const int container = item->parent()->data(0, Qt::UserRole).toInt();
    const int colony = item->data(0, Qt::UserRole).toInt();
    if (m_model.moveColony(container, colony, step))
        renumberPickOrder(container);
}

// Collects every selected position before the model moves anything, because the first move would
// already make the indexes in the rows out of date. Rows 1 and 3 of container 0 are passed on as
// (0, 1) and (0, 3).
void ColonyEditorGui::moveToEnd(bool top)
{
    m_model.setChanged();
    QList<ColonyEditorModel::Position> positions;
    for (QTreeWidgetItem* item : ui->m_ColoniesTable->selectedItems()) {
        if (item->parent())
            positions.append({item->parent()->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole).toInt()});
    }
    // The selection may span several containers, and each one the model returns is refreshed.
    for (int container : m_model.moveColoniesToEnd(positions, top))
        renumberPickOrder(container);
}

void ColonyEditorGui::slot_QPushButton_MoveUp_clicked()
{
    moveOneStep(-1);
}

void ColonyEditorGui::slot_QPushButton_MoveTop_clicked()
{
    moveToEnd(true);
}

void ColonyEditorGui::slot_QPushButton_MoveDown_clicked()
{
    moveOneStep(1);
}

void ColonyEditorGui::slot_QPushButton_MoveBottom_clicked()
{
    moveToEnd(false);
}

// What a press does depends on the mode: it adds a colony at the point, removes the colony under
// it or, with no mode active, clears the selection if no colony was hit. A hit without a mode
// changes nothing here; the selection arrives through slot_HalconObjectSelected().
void ColonyEditorGui::slot_HalconMousePressEvent(double x, double y)
{
    int container = -1;
    int colony = -1;
    if (m_mouseMode == MouseModeAdd) {
        if (!m_model.addColony(x, y, container))
            return;
        // Index 0 is where the new colony is expected in the container's list. The rows behind it
        // get their new indexes from the next call.
        addColonyRow(container, 0);
        renumberPickOrder(container);
        return;
    }
    m_model.hitTest(x, y, container, colony);
    if (m_mouseMode == MouseModeRemove) {
        if (container < 0 || colony < 0)
            return;
        EditColony& entry = m_model.rack().containers[container].colonies[colony];
        // Row and picture objects go while the entry still exists, because removeColony() ends the
        // life of entry and with it the pointer and the name.
        delete entry.rowItem;
        entry.rowItem = nullptr;
        m_view->removeObjects(entry.objectName, false);
        m_model.removeColony(container, colony);
        renumberPickOrder(container);
        return;
    }
    if (container < 0 || colony < 0) {
        m_view->clearSelection(QString(), true);
        {
            // With the table's signals blocked, slot_QTreeWidget_Colonies_itemSelectionChanged()
            // does not run, so the move buttons are disabled by hand below.
            const QSignalBlocker blocker(ui->m_ColoniesTable);
            ui->m_ColoniesTable->clearSelection();
        }
        ui->m_QPushButton_MoveUp->setEnabled(false);
        ui->m_QPushButton_MoveDown->setEnabled(false);
        ui->m_QPushButton_MoveTop->setEnabled(false);
        ui->m_QPushButton_MoveBottom->setEnabled(false);
    }
}

// The cursor shows what a press would meet: forbidden outside the containers, a hand over a colony
// in remove mode, and a cross elsewhere inside a container.
void ColonyEditorGui::slot_HalconMouseMoveEvent(double x, double y)
{
    if (m_mouseMode == MouseModeNone)
        return;
    int container = -1;
    int colony = -1;
    m_model.hitTest(x, y, container, colony);
    Qt::CursorShape shape = Qt::ForbiddenCursor;
    if (container >= 0)
        shape = (m_mouseMode == MouseModeRemove && colony >= 0) ? Qt::PointingHandCursor : Qt::CrossCursor;
    m_view->beginMouseMode(QCursor(shape));
}

void ColonyEditorGui::slot_HalconMouseReleaseEvent(double, double)
{
}

void ColonyEditorGui::slot_HalconObjectSelected(QString objectName)
{
    const int selected = int(m_view->getSelectedObjects(QString()).size());
    // The blocker below keeps the table from reporting the change, so the buttons are set from
    // here, by the number of objects selected in the picture.
    EnableUpDownButtons(selected);
    int container = -1;
    int colony = -1;
    const QSignalBlocker blocker(ui->m_ColoniesTable);
    // The row is added to the table's selection. A name that belongs to no colony clears the
    // selection instead.
    if (m_model.findColonyByName(objectName, container, colony)) {
        QTreeWidgetItem* item = m_model.rack().containers.at(container).colonies.at(colony).rowItem;
        if (item)
            item->setSelected(true);
    } else {
        ui->m_ColoniesTable->clearSelection();
    }
}

void ColonyEditorGui::slot_Action_ResizeColumns()
{
    // Acts on the widget with the focus and does nothing if that is not a tree.
    auto* tree = qobject_cast<QTreeWidget*>(focusWidget());
    if (!tree)
        return;
    ResizeTreeWidgetColumnsToContents(tree);
    // The pick order is the only order of this table; the header must not re-sort it.
    if (tree == ui->m_ColoniesTable)
        tree->setSortingEnabled(false);
}

// Closing the window without changes counts as cancelling. Otherwise Yes keeps the edit through
// accept(), No drops it through reject(), and any other answer leaves the dialog open.
void ColonyEditorGui::closeEvent(QCloseEvent* event)
{
    if (!m_model.isChanged()) {
        event->accept();
        reject();
        return;
    }
    const QMessageBox::StandardButton answer =
        MessageBox_Helper::question(this, QStringLiteral("Edit Colonies"), QStringLiteral("Save changes?"),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes) {
        event->accept();
        accept();
    } else if (answer == QMessageBox::No) {
        event->accept();
        reject();
    } else {
        event->ignore();
    }
}
