/*
 * Shows the stored stitcher results, with the pictures of the current one below and the selected
 * picture in a viewer. Selecting a result fills the picture list and makes its first entry
 * current, which in turn starts the load of that picture. Loads end through a queued signal; until
 * the last has ended, Cancel and the two re-evaluate buttons stay disabled. Searching, filling the
 * list and the final choice are driven by StoredResultsBrowser, which calls the overrides here for
 * what is specific to stitcher results. After an accepted choice the dialog holds the picture
 * files and settings that StitcherCommands::fromDatabase picks up.
 */
#include "ImageStitcherDatabaseGui.h"

#include "ui_ImageStitcherDatabaseGui.h"

#include "StitcherPictureLoader.h"
#include "StitcherZipExport.h"
#include "WindowLayout.h"

#include <ApplicationDatabase.h>
#include <DatabaseTableZelvorinImageStitcher.h>
#include <DatabaseTableZelvorinImageStitcherPicture.h>
#include <Gui_Helper.h>
#include <Hobject_View_Gui.h>
#include <MessageBox_Helper.h>
#include <NumericSortTreeWidgetItem.h>
#include <StoredResultListItem.h>

#include <QHeaderView>

namespace {

// Repeats each heading as its tooltip, so it stays readable in a narrow column. It copies the
// texts as they are now and therefore has to run after setHeaderLabels.
void setHeaderToolTips(QTreeWidget* tree)
{
    QTreeWidgetItem* header = tree->headerItem();
    for (int c = 0; c < header->columnCount(); ++c)
        header->setToolTip(c, header->text(c));
}

} // namespace

// The order matters: the viewer exists before the loader that fills it, and both exist before the
// signals are connected, because the slots use them without a check. The first search comes last,
// so that the selection changes it causes already reach the slots.
ImageStitcherDatabaseGui::ImageStitcherDatabaseGui(ApplicationDatabase* database, QWidget* parent)
    : StoredResultsBrowser("ImageStitcherDatabaseGui", database, parent)
    , m_ui(std::make_unique<Ui::ImageStitcherDatabaseGui>())
{
    m_ui->setupUi(this);
    setResultList(m_ui->m_QTreeWidget_RackList, m_ui->m_QWidget_ShowAllEntries, m_ui->m_QLineEdit_Filter_Barcode);
    m_ui->m_QTreeWidget_RackList->setHeaderLabels(
        {tr("ID"), tr("Date Created"), tr("Barcode"), tr("Description"), tr("Picture File"), tr("Error")});
    m_ui->m_QTreeWidget_PictureList->setHeaderLabels({tr("ID"), tr("Picture\nIndex"), tr("Picture File")});
    setHeaderToolTips(m_ui->m_QTreeWidget_RackList);
    setHeaderToolTips(m_ui->m_QTreeWidget_PictureList);
    Gui_Helper::setObjectName(this, QString());
    // Columns count from 0: 1 is the creation date, sorted from the newest down, and in the
    // picture list 2 is the picture file.
    m_ui->m_QTreeWidget_RackList->sortItems(1, Qt::DescendingOrder);
    m_ui->m_QTreeWidget_PictureList->sortItems(2, Qt::AscendingOrder);
    m_view = new Hobject_View_Gui(m_ui->m_QFrame_Picture, QStringLiteral("Read from database"));
    Gui_Helper::fillParentWidget(m_view, true, false);
    m_loader = new StitcherPictureLoader(m_view, this);
    m_ui->m_QPushButton_Cancel->setDefault(true);
    Gui_Helper::applyWidgetStyles(this, true, true, true);
    WindowLayout::restoreWindowLayout(this, QString());

    connect(m_ui->m_QTreeWidget_RackList, &QTreeWidget::currentItemChanged, this,
            &ImageStitcherDatabaseGui::slot_QTreeWidget_RackList_currentItemChanged);
    connect(m_ui->m_QTreeWidget_RackList, &QTreeWidget::itemSelectionChanged, this,
            &ImageStitcherDatabaseGui::slot_QTreeWidget_RackList_itemSelectionChanged);
    connect(m_ui->m_QTreeWidget_PictureList, &QTreeWidget::currentItemChanged, this,
            &ImageStitcherDatabaseGui::slot_QTreeWidget_PictureList_currentItemChanged);
    connect(m_ui->m_QPushButton_ShowAllEntries, &QPushButton::clicked, this,
            &ImageStitcherDatabaseGui::slot_QPushButton_ShowAllEntries_clicked);
    connect(m_ui->m_QPushButton_Filter_Search, &QPushButton::clicked, this,
            &ImageStitcherDatabaseGui::slot_QPushButton_Filter_Search_clicked);
    connect(m_ui->m_QPushButton_Reevaluate_DatabaseSettings, &QPushButton::clicked, this,
            &ImageStitcherDatabaseGui::slot_QPushButton_Reevaluate_DatabaseSettings_clicked);
    connect(m_ui->m_QPushButton_Reevaluate_CurrentSettings, &QPushButton::clicked, this,
            &ImageStitcherDatabaseGui::slot_QPushButton_Reevaluate_CurrentSettings_clicked);
    connect(m_ui->m_QPushButton_DataExport, &QPushButton::clicked, this,
            &ImageStitcherDatabaseGui::slot_QPushButton_DataExport_clicked);
    connect(m_ui->m_QPushButton_Cancel, &QPushButton::clicked, this,
            &ImageStitcherDatabaseGui::slot_QPushButton_Cancel_clicked);
    // Queued, so the end of a load is handled from the event loop and not inside the loader's
    // emit. It passes through the dialog's own signal, which calls the slot directly.
    connect(m_loader, &StitcherPictureLoader::signal_LoadPictureFinished, this,
            &ImageStitcherDatabaseGui::signal_LoadPictureFinished, Qt::QueuedConnection);
    connect(this, &ImageStitcherDatabaseGui::signal_LoadPictureFinished, this,
            &ImageStitcherDatabaseGui::slot_LoadPictureFinished);

    slot_QPushButton_Filter_Search_clicked();
}

// The layout is saved first, while the widgets still exist. Loader and viewer are deleted by hand
// because parent ownership would not by itself end the loader before the viewer.
ImageStitcherDatabaseGui::~ImageStitcherDatabaseGui()
{
    WindowLayout::saveWindowLayout(this, QString());
    // Loads still running put their picture into the viewer: they end first.
    delete m_loader;
    m_loader = nullptr;
    delete m_view;
    m_view = nullptr;
}

int ImageStitcherDatabaseGui::loadsInProgress() const
{
    return m_loader->loadsInProgress();
}

// Without a database or its table the code is 85. A filter text returns 0 and leaves ids and more
// as the caller passed them, so it counts as a search without hits rather than an error.
Errors::Type_Error ImageStitcherDatabaseGui::selectResults(const QString& filter, int limit,
                                                           QList<Database::ID>& ids, bool& more)
{
    DatabaseTableZelvorinImageStitcher* table = database() ? database()->tableImageStitcher() : nullptr;
    if (!table)
        return 85;
    // A barcode search is not offered: the field is disabled and a text in it lists nothing.
    if (!filter.isEmpty())
        return 0;
    return table->SelectIdsByBarcode(QString(), limit, ids, more);
}

// Uses the database without a check, so it may be called only while one with a stitcher table is
// present, as selectResults establishes. False means that the row could not be read and that the
// output is unchanged.
bool ImageStitcherDatabaseGui::readResult(Database::ID id, StoredResultListItem& row)
{
    DatabaseTableZelvorinImageStitcher::Dataset result;
    if (database()->tableImageStitcher()->Select(id, result) != 0)
        return false;
    // The values follow the order of the column headings set in the constructor: ID, date,
    // barcode, description, picture file, error.
    row = StoredResultListItem{int(result.ImageStitcherID), result.CreatedDate, result.RackBarcode,
                               result.Description, result.PictureFilePath, result.ErrorCode};
    return true;
}

void ImageStitcherDatabaseGui::showResult(QTreeWidgetItem* current)
{
    slot_QTreeWidget_RackList_currentItemChanged(current, nullptr);
}

void ImageStitcherDatabaseGui::listFilled()
{
    enableButtons();
}

void ImageStitcherDatabaseGui::clearViewer()
{
    // The loader first, so that no load that is on its way puts its picture back afterwards.
    m_loader->forget();
    m_view->removePictures(QString(), true);
    m_view->removeObjects(QString(), true);
}

// Builds a two-level list: the stitched picture on top, the single position pictures as its
// children. The row is read from the database again, as the list item carries only the ID.
void ImageStitcherDatabaseGui::slot_QTreeWidget_RackList_currentItemChanged(QTreeWidgetItem* current,
                                                                            QTreeWidgetItem*)
{
    ApplicationDatabase* const results = database();
    if (!current || !results)
        return;
    clearViewer();
    DatabaseTableZelvorinImageStitcher::Dataset row;
    if (results->tableImageStitcher()->Select(current->data(0, Qt::UserRole).toInt(), row) != 0)
        return;

    QTreeWidget* pictures = m_ui->m_QTreeWidget_PictureList;
    pictures->clear();
    QList<Database::ID> ids;
    if (results->tableImageStitcherPicture()->SelectIdsByImageStitcher(row.ImageStitcherID, ids) != 0)
        return;
    auto* top = new NumericSortTreeWidgetItem(pictures);
    // The path is kept as data of column 0, where the picture list's slot looks for it; the text
    // in column 2 is for display only.
    top->setData(0, Qt::UserRole, row.PictureFilePath);
    top->setText(0, QString::asprintf("%ld", long(row.ImageStitcherID)));
    top->setText(2, row.PictureFilePath);
    for (Database::ID id : ids) {
        DatabaseTableZelvorinImageStitcherPicture::Dataset pictureRow;
        // A picture row that cannot be read is left out, and the others are still listed.
        if (results->tableImageStitcherPicture()->Select(id, pictureRow) != 0)
            continue;
        auto* child = new NumericSortTreeWidgetItem(top);
        child->setData(0, Qt::UserRole, pictureRow.PictureFilePath);
        child->setText(0, QString::asprintf("%ld", long(pictureRow.ImageStitcherPictureID)));
        child->setText(1, QString::asprintf("%d", int(pictureRow.PositionIndex)));
        child->setText(2, pictureRow.PictureFilePath);
    }
    top->setExpanded(true);
    // Making the top entry current triggers the picture list's slot, which loads the stitched
    // picture; no separate load call is needed here.
    pictures->setCurrentItem(pictures->topLevelItem(0));
}

void ImageStitcherDatabaseGui::slot_QTreeWidget_RackList_itemSelectionChanged()
{
    enableButtons();
}

// Re-evaluation needs exactly one result, an export at least one: with three rows selected only
// the export is enabled. During a load the re-evaluate buttons are left disabled, and
// slot_LoadPictureFinished calls this again to catch up with the selection.
void ImageStitcherDatabaseGui::enableButtons()
{
    const int selected = m_ui->m_QTreeWidget_RackList->selectedItems().size();
    if (m_loader->loadsInProgress() == 0) {
        m_ui->m_QPushButton_Reevaluate_DatabaseSettings->setEnabled(selected == 1);
        m_ui->m_QPushButton_Reevaluate_CurrentSettings->setEnabled(selected == 1);
    }
    m_ui->m_QPushButton_DataExport->setEnabled(selected >= 1);
}

void ImageStitcherDatabaseGui::slot_QTreeWidget_PictureList_currentItemChanged(QTreeWidgetItem* current,
                                                                               QTreeWidgetItem*)
{
    if (!current)
        return;
    const QString file = current->data(0, Qt::UserRole).toString();
    // A file already on its way is left to arrive. The test has to come before clearViewer, which
    // would make the loader forget that load.
    if (!file.isEmpty() && file == m_loader->pendingFile())
        return;
    clearViewer();
    if (file.isEmpty())
        return;
    // Disabled before the load starts, so that the dialog is not left through these buttons
    // meanwhile; slot_LoadPictureFinished brings them back.
    m_ui->m_QPushButton_Cancel->setEnabled(false);
    m_ui->m_QPushButton_Reevaluate_DatabaseSettings->setEnabled(false);
    m_ui->m_QPushButton_Reevaluate_CurrentSettings->setEnabled(false);
    m_loader->load(file);
}

// Clicking quickly through the list can leave several loads running. After the first of two, one
// is still open and the buttons stay disabled; the report of the last one enables them.
void ImageStitcherDatabaseGui::slot_LoadPictureFinished()
{
    if (m_loader->finished() > 0)
        return;
    m_ui->m_QPushButton_Cancel->setEnabled(true);
    enableButtons();
}

// The code is returned whether or not the box is shown; with showErrors false, telling the
// operator is up to the caller.
int ImageStitcherDatabaseGui::ReadImageStitcherPictures(Database::ID stitcherID, QStringList& o_listPictureFiles,
                                                        bool showErrors)
{
    const Errors::Type_Error code = StitcherZipExport::readPictureFiles(database(), stitcherID, o_listPictureFiles);
    if (code != 0 && showErrors)
        MessageBox_Helper::critical(this, tr("Database error"),
                                    tr("Cannot read the rack information from the database!"));
    return code;
}

bool ImageStitcherDatabaseGui::busy() const
{
    return m_loader->loadsInProgress() > 0;
}

// Both reads come before the first assignment, so a failure leaves the members of an earlier
// choice untouched. The stored settings are kept only for ReevaluateDatabaseSettings, the one mode
// in which StitcherCommands::fromDatabase asks for them.
bool ImageStitcherDatabaseGui::takeResult(QTreeWidgetItem* current, int mode)
{
    DatabaseTableZelvorinImageStitcher::Dataset row;
    if (database()->tableImageStitcher()->Select(current->data(0, Qt::UserRole).toInt(), row) != 0) {
        databaseError("Cannot read the rack information from the database!");
        return false;
    }
    QStringList files;
    if (ReadImageStitcherPictures(row.ImageStitcherID, files, true) != 0)
        return false;
    m_pictureFiles = files;
    m_referencePointsCorrection = row.ReferencePointsCorrection;
    m_settingsXml = mode == ReevaluateDatabaseSettings ? row.ImageStitcherSettings : QString();
    return true;
}

// The exporter exists only for this statement, so the Source it returns must not depend on it.
ArchiveExport::Source ImageStitcherDatabaseGui::archiveSource(const QList<Database::ID>& ids) const
{
    return StitcherZipExport(database()).source(ids);
}

QString ImageStitcherDatabaseGui::archiveFileName(const QList<Database::ID>& ids) const
{
    return StitcherZipExport::archiveFileName(ids);
}
