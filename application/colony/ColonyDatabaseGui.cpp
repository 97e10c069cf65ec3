/*
 * Lets the operator browse the stored racks, see a rack's picture with its colonies and pick
 * order, and take one for re-evaluation or export. The base class gets the list widgets;
 * selectResults supplies the ids and readResult the row for one id. Each list row carries its rack
 * id in column 0 under Qt::UserRole, and the methods that act on a row read the rack again from
 * the database by that id. A change of the current row reloads the picture, the container tree and
 * the overlays.
 */
#include "ColonyDatabaseGui.h"

#include "ui_ColonyDatabaseGui.h"

#include "ApplicationDatabase.h"
#include "Camera_Settings.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "DatabaseTableZelvorinRack.h"
#include "DrawSettings.h"
#include "Gui_Helper.h"
#include "HalconFunctions.h"
#include "HalconViewImpl.h"
#include "Hobject_View_Gui.h"
#include "NumericSortTreeWidgetItem.h"
#include "PictureFileLoader.h"
#include "StoredResultListItem.h"
#include "WindowLayout.h"

namespace {

const QString DateFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss");

} // namespace

ColonyDatabaseGui::ColonyDatabaseGui(ApplicationDatabase* database, QWidget* parent, bool selectionOnly)
    : StoredResultsBrowser("ColonyDatabaseGui", database, parent)
    , ui(std::make_unique<Ui_ColonyDatabaseGui>())
    , m_cameraReader(&Camera_Settings::ReadName)
{
    ui->setupUi(this);
    // setupUi has to run first, since it creates the widgets handed over here.
    setResultList(ui->m_QTreeWidget_RackList, ui->m_QWidget_ShowAllEntries, ui->m_QLineEdit_Filter_Barcode);
    // When the dialog only serves to choose a rack, export and both re-evaluations are out of
    // reach and Cancel becomes usable.
    if (selectionOnly) {
        ui->m_QPushButton_Cancel->setEnabled(true);
        ui->m_QPushButton_DataExport->hide();
        ui->m_QPushButton_Reevaluate_CurrentSettings->hide();
        ui->m_QPushButton_Reevaluate_DatabaseSettings->hide();
    }
    Gui_Helper::setObjectName(this, QString());
    // Columns count from 0: the containers are ordered by column 2, their name, and not by the
    // number in column 1.
    ui->m_QTreeWidget_RackList->sortItems(1, Qt::DescendingOrder);
    ui->m_QTreeWidget_ContainerList->sortItems(2, Qt::AscendingOrder);
    m_view = new Hobject_View_Gui(ui->m_QFrame_Picture, QStringLiteral("Read from database"));
    m_pictureLoader = new PictureFileLoader(1, this);
    Gui_Helper::fillParentWidget(m_view, true, false);
    ui->m_QPushButton_Ok->setDefault(true);

    // The view and the picture loader have to exist by now, because listFilled and the row slot
    // use both. The signals are connected further down, so row changes during this first fill do
    // not reach the slot through them.
    slot_QPushButton_Filter_Search_clicked();

    Gui_Helper::applyWidgetStyles(this, true, true, true);
    // Until a rack with containers fills it, the container list shows its headers whole.
    Gui_Helper::widenColumnsToContents(ui->m_QTreeWidget_ContainerList);
    // Comes after the styles and the column widths, so neither can override what is restored.
    WindowLayout::restoreWindowLayout(this, QString());

    // These text-based connections are resolved at run time: a renamed slot still compiles and
    // only gives a warning when the dialog opens.
    connect(ui->m_QTreeWidget_RackList, SIGNAL(currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)), this,
            SLOT(slot_QTreeWidget_RackList_currentItemChanged(QTreeWidgetItem*,QTreeWidgetItem*)));
    connect(ui->m_QPushButton_ShowAllEntries, SIGNAL(clicked()), this, SLOT(slot_QPushButton_ShowAllEntries_clicked()));
    connect(ui->m_QPushButton_Filter_Search, SIGNAL(clicked()), this, SLOT(slot_QPushButton_Filter_Search_clicked()));
    connect(ui->m_QPushButton_Reevaluate_DatabaseSettings, SIGNAL(clicked()), this,
            SLOT(slot_QPushButton_Reevaluate_DatabaseSettings_clicked()));
    connect(ui->m_QPushButton_Reevaluate_CurrentSettings, SIGNAL(clicked()), this,
            SLOT(slot_QPushButton_Reevaluate_CurrentSettings_clicked()));
    connect(ui->m_QPushButton_DataExport, SIGNAL(clicked()), this, SLOT(slot_QPushButton_DataExport_clicked()));
    connect(ui->m_QPushButton_Ok, SIGNAL(clicked()), this, SLOT(slot_QPushButton_Ok_clicked()));
    connect(ui->m_QPushButton_Cancel, SIGNAL(clicked()), this, SLOT(slot_QPushButton_Cancel_clicked()));

    // The same two names are used when a rack is drawn, so the operator can switch crosses and
    // pick numbers separately.
    for (const QString& group : {QStringLiteral("Position"), QStringLiteral("PickOrder")}) {
        m_view->addObjectGroup(group, group, true);
        m_view->addObjectSelector(group, group, group, true, true);
    }
}

// The layout is saved while the widgets still exist. The loader is cancelled before the view goes,
// because its callback draws into m_view. Deleting the view here also takes it out of its Qt
// parent, which therefore does not delete it again.
ColonyDatabaseGui::~ColonyDatabaseGui()
{
    WindowLayout::saveWindowLayout(this, QString());
    m_pictureLoader->cancel();
    delete m_view;
    m_view = nullptr;
}

// Returns -1 without a current row.
int ColonyDatabaseGui::selectedRackId() const
{
    const QTreeWidgetItem* current = ui->m_QTreeWidget_RackList->currentItem();
    return current ? current->data(0, Qt::UserRole).toInt() : -1;
}

// Returns 85 without a database or rack table. The limit holds for the unfiltered list only; a
// search with a filter does not use it and leaves more at the caller's value.
Errors::Type_Error ColonyDatabaseGui::selectResults(const QString& filter, int limit, QList<Database::ID>& ids,
                                                    bool& more)
{
    DatabaseTableZelvorinRack* table = database() ? database()->tableRack() : nullptr;
    if (!table)
        return 85;
    if (filter.isEmpty())
        return table->SelectIdsByBarcode(QString(), limit, ids, more);
    // The table matches the text literally: a "%" or "_" typed here is no wildcard.
    return table->SelectIdsByBarcodeQualified(filter, ids);
}

// Needs a database, which it does not test for. When the read fails, row keeps its content and the
// result is false.
bool ColonyDatabaseGui::readResult(Database::ID id, StoredResultListItem& row)
{
    DatabaseTableZelvorinRack::Dataset rack;
    if (database()->tableRack()->Select(id, rack) != 0)
        return false;
    row = StoredResultListItem{int(rack.RackID), rack.CreatedDate, rack.RackBarcode, rack.Description,
                               rack.PictureFilePath, rack.ErrorCode};
    return true;
}

// Acts only when the list came out empty, and then removes what the last rack left behind. The
// loader is cancelled first, or a read still under way could put its picture back.
void ColonyDatabaseGui::listFilled()
{
    if (ui->m_QTreeWidget_RackList->topLevelItemCount() > 0)
        return;
    m_pictureLoader->cancel();
    m_view->removePictures(QString(), true);
    m_view->removeObjects(QString(), true);
    ui->m_QTreeWidget_ContainerList->clear();
}

void ColonyDatabaseGui::showResult(QTreeWidgetItem* current)
{
    slot_QTreeWidget_RackList_currentItemChanged(current, nullptr);
}

void ColonyDatabaseGui::slot_QTreeWidget_RackList_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    ApplicationDatabase* const racks = database();
    if (!current || !racks)
        return;
    // A read still pending for the previous rack would otherwise show its picture under the new
    // rack's colonies.
    m_pictureLoader->cancel();
    m_view->removePictures(QString(), true);
    HalconViewImpl halconView(m_view);
    halconView.removeObjects(QString());

    DatabaseTableZelvorinRack::ShortDataset rack;
    if (racks->tableRack()->SelectShort(current->data(0, Qt::UserRole).toInt(), rack) != 0)
        return;
    if (!rack.PictureFilePath.isEmpty()) {
        // The picture is set when the read reports back. A failed or empty read leaves the view
        // without one, while the containers and colonies below are shown all the same.
        m_pictureLoader->load({rack.PictureFilePath}, [this](const PictureFileLoader::Result& read) {
            if (read.code == 0 && !read.pictures.isEmpty())
                m_view->setPicture(read.pictures.first(), QString(), true);
        });
    }

    QTreeWidget* containers = ui->m_QTreeWidget_ContainerList;
    containers->clear();
    QList<Database::ID> containerIds;
    if (racks->tableContainer()->SelectIdsByRack(rack.RackID, containerIds) != 0)
        return;

    const DrawSettings& styles = DrawSettings::instance();
    const QColor pickedColor = QColor(Qt::green).lighter(150);
    const QColor errorColor = QColor(Qt::red).lighter(150);
    // A container or colony that cannot be read is skipped, and the others still appear.
    for (Database::ID containerId : containerIds) {
        DatabaseTableZelvorinContainer::Dataset container;
        if (racks->tableContainer()->Select(containerId, container) != 0)
            continue;
        // Built with the list as parent, the item is inserted at once and owned by it; the colony
        // items below belong to their container item in the same way.
        auto* containerItem = new NumericSortTreeWidgetItem(containers);
        containerItem->setData(0, Qt::UserRole, int(container.ContainerID));
        containerItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        containerItem->setText(0, QString::asprintf("%ld", long(container.ContainerID)));
        containerItem->setText(1, QString::asprintf("%d", int(container.ContainerNumber)));
        containerItem->setText(2, container.ContainerName);
        containerItem->setText(3, QString::asprintf("%d", int(container.PickingOrder)));
        containerItem->setText(6, container.Description);
        containerItem->setText(7, QString::asprintf("%d", int(container.ErrorCode)));

        QList<Database::ID> colonyIds;
        if (racks->tableColony()->SelectPickIds(container.ContainerID, colonyIds) == 0) {
            for (Database::ID colonyId : colonyIds) {
                DatabaseTableZelvorinColony::Dataset colony;
                if (racks->tableColony()->Select(colonyId, colony) != 0)
                    continue;
                auto* colonyItem = new NumericSortTreeWidgetItem(containerItem);
                colonyItem->setText(0, QString::asprintf("%d", int(colony.ColonyID)));
                colonyItem->setText(3, QString::asprintf("%d", int(colony.PickingOrder)));
                colonyItem->setText(5, colony.PickingDate.toString(DateFormat));
                // The cross tells only whether a pick took place: states 1 and 2 share one style,
                // and the row's text and background tell success from error. State 0 and unknown
                // states keep this default, and an unknown state leaves column 4 empty.
                int crossStyle = DrawSettings::Colonies_Properties2;
                switch (colony.PickingState) {
                case 0:
                    colonyItem->setText(4, tr("Not picked"));
                    break;
                case 1:
                    colonyItem->setText(4, tr("Picked"));
                    colonyItem->setBackground(4, QBrush(pickedColor));
                    crossStyle = DrawSettings::Colonies_Properties1;
                    break;
                case 2:
                    colonyItem->setText(4, tr("Picked with error"));
                    colonyItem->setBackground(4, QBrush(errorColor));
                    crossStyle = DrawSettings::Colonies_Properties1;
                    break;
                default:
                    break;
                }
                // Row comes before column, so Y is passed ahead of X.
                halconView.addObject(HalconGenCross(colony.PosY_px, colony.PosX_px, 10.0, 0.0), styles.at(crossStyle),
                                     QStringLiteral("Position"), false);
                // Colonies with order 0 get a cross but no number. The label starts 2.5 pixels
                // right of the centre: at column 102.5 for a colony at 100.
                if (colony.PickingOrder > 0)
                    halconView.addText(QStringLiteral("%1").arg(colony.PickingOrder), colony.PosY_px,
                                       colony.PosX_px + 2.5, styles.at(DrawSettings::Colonies_PickOrder_Label),
                                       QStringLiteral("PickOrder"), false, false);
            }
        }
        containerItem->setExpanded(true);
    }
    // Both calls wait until the loop is done, so the widths fit all rows and one update covers all
    // crosses and numbers.
    ResizeTreeWidgetColumnsToContents(containers);
    m_view->updateView(true);
}

// Picture path and reference-point correction are taken in either mode, the stored settings only
// for ReevaluateDatabaseSettings. Any other mode empties both XML texts, so that those of an
// earlier choice cannot linger. If the read fails, the operator is told and the members keep their
// values.
bool ColonyDatabaseGui::takeResult(QTreeWidgetItem* current, int mode)
{
    DatabaseTableZelvorinRack::Dataset row;
    if (database()->tableRack()->Select(current->data(0, Qt::UserRole).toInt(), row) != 0) {
        databaseError("Cannot read the rack information from the database!");
        return false;
    }
    m_pictureFilePath = row.PictureFilePath;
    m_correctionText = row.ReferencePointsCorrection;
    if (mode == ReevaluateDatabaseSettings) {
        m_cameraSettingsXml = row.XMLCameraSettings;
        m_colonySettingsXml = row.XMLColonySettings;
    } else {
        m_cameraSettingsXml.clear();
        m_colonySettingsXml.clear();
    }
    return true;
}

ArchiveExport::Source ColonyDatabaseGui::archiveSource(const QList<Database::ID>& ids) const
{
    RackZipExport exporter(database());
    // Set before source is called, so that the source is made with this reader.
    exporter.setCameraSettingsReader(m_cameraReader);
    return exporter.source(ids);
}

QString ColonyDatabaseGui::archiveFileName(const QList<Database::ID>& ids) const
{
    return RackZipExport::archiveFileName(ids);
}

// Closes the dialog as accepted and leaves the list alone, so selectedRackId still gives the
// chosen rack.
void ColonyDatabaseGui::slot_QPushButton_Ok_clicked()
{
    accept();
}
