/*
 * Drives a dialog that lists stored results, hands one back or exports several. A search empties
 * the list and refills it through the derived class's selectResults() and readResult(), then shows
 * the first row. Handing back goes through takeResult() and ends in accept(), while an export runs
 * beside the open dialog and is tracked by m_export. setResultList() must come before the first
 * search, since the slots use its widgets without a check.
 */
#include "StoredResultsBrowser.h"

#include "ArchiveExportDialog.h"
#include "MessageBox_Helper.h"
#include "StoredResultListItem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>

StoredResultsBrowser::StoredResultsBrowser(const char* context, ApplicationDatabase* database, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_database(database)
{
}

StoredResultsBrowser::~StoredResultsBrowser()
{
    // An export that outlives its browser is given up.
    if (m_export)
        m_export->cancel();
}

void StoredResultsBrowser::setResultList(QTreeWidget* list, QWidget* showAllEntries, QLineEdit* filter)
{
    m_list = list;
    m_showAllEntries = showAllEntries;
    m_filter = filter;
}

void StoredResultsBrowser::databaseError(const char* text)
{
    MessageBox_Helper::critical(this, QCoreApplication::translate(m_context, "Database error"),
                                QCoreApplication::translate(m_context, text));
}

void StoredResultsBrowser::slot_QPushButton_ShowAllEntries_clicked()
{
    // Stays set for the life of the browser, so later filter searches are unlimited too.
    m_showAll = true;
    slot_QPushButton_Filter_Search_clicked();
}

void StoredResultsBrowser::slot_QPushButton_Filter_Search_clicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->clear();
    QList<Database::ID> ids;
    bool more = false;
    // A failed query leaves the list empty, hides the button and skips listFilled().
    if (selectResults(m_filter->text(), m_showAll ? -1 : UnfilteredLimit, ids, more) != 0) {
        m_showAllEntries->setVisible(false);
        // Restored before the message box, so that the operator does not answer it under the wait
        // cursor; each way out needs its own restore, because override cursors stack.
        QApplication::restoreOverrideCursor();
        databaseError("Cannot get the information from the database!");
        return;
    }
    m_showAllEntries->setVisible(more);

    for (Database::ID id : ids) {
        StoredResultListItem row;
        if (readResult(id, row))
            row.addTo(m_list);
    }
    for (int c = 0; c < m_list->columnCount() - 1; ++c)
        m_list->resizeColumnToContents(c);

    if (m_list->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = m_list->topLevelItem(0);
        {
            // Keeps the list's own signals quiet while the row is made current; showResult() is
            // then called directly, once.
            const QSignalBlocker blocker(m_list);
            m_list->setCurrentItem(first);
        }
        showResult(first);
    }
    listFilled();
    QApplication::restoreOverrideCursor();
}

void StoredResultsBrowser::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window open until the work or the export has ended.
    if (occupied()) {
        event->ignore();
        return;
    }
    event->accept();
    reject();
}

void StoredResultsBrowser::slot_QPushButton_Cancel_clicked()
{
    if (!occupied())
        reject();
}

// Refuses while occupied or with several rows selected, then lets the derived class load the
// current row.
void StoredResultsBrowser::reevaluate(int mode)
{
    if (occupied())
        return;
    if (m_list->selectedItems().size() > 1) {
        databaseError("Please select only one entry!");
        return;
    }
    QTreeWidgetItem* current = m_list->currentItem();
    if (!current || !m_database || !takeResult(current, mode))
        return;
    // Set only after takeResult() succeeded and before accept(), so that whoever reacts to the
    // acceptance can already read the mode, and a failed attempt leaves it unchanged.
    m_mode = mode;
    accept();
}

void StoredResultsBrowser::slot_QPushButton_Reevaluate_DatabaseSettings_clicked()
{
    reevaluate(ReevaluateDatabaseSettings);
}

void StoredResultsBrowser::slot_QPushButton_Reevaluate_CurrentSettings_clicked()
{
    reevaluate(ReevaluateCurrentSettings);
}

void StoredResultsBrowser::slot_QPushButton_DataExport_clicked()
{
    // One export at a time: m_export has room for a single one.
    if (isExporting())
        return;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        databaseError("Please select one or more entries!");
        return;
    }
    QList<Database::ID> ids;
    for (const QTreeWidgetItem* item : selected)
        ids.append(item->data(0, Qt::UserRole).toInt());
    // The callback can run after the browser is gone; the guarded pointer is null by then and the
    // reset is skipped.
    const QPointer<StoredResultsBrowser> browser(this);
    m_export = ArchiveExportDialog::start({this, m_context, archiveFileName(ids), archiveSource(ids)}, m_lastExportFile,
                                          [browser] {
                                              // Ends isExporting(), so that the dialog can close
                                              // or hand back a result again.
                                              if (browser)
                                                  browser->m_export.reset();
                                          });
}

Errors::Type_Error StoredResultsBrowser::exportToZipArchive(const QList<Database::ID>& ids, const QString& archivePath,
                                                            bool append, bool interactive)
{
    // Runs without a progress object and leaves m_export alone, so isExporting() does not report
    // this export.
    return Errors::Type_Error(
        ArchiveExport::write({m_context, this, interactive, archivePath, append, nullptr}, archiveSource(ids), nullptr));
}
