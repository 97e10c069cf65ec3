// What the results browsers share, on a browser whose results are scripted: a failed search
// lists nothing and offers no "Show all entries", unreadable results are left out, the
// export goes over exactly the selected results, and a busy browser neither closes nor hands
// a result back.

#include "ApplicationDatabase.h"
#include "DialogScript.h"
#include "StoredResultListItem.h"
#include "StoredResultsBrowser.h"
#include "ZipArchiveEntries.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Answers the browser's questions from public fields that a test fills before it calls search() or
// exportSelected(), so nothing is read from a database. The overrides write what they were asked
// for into shown and exported, and the tests compare those two lists with the selection.
class ScriptedBrowser : public StoredResultsBrowser {
public:
    explicit ScriptedBrowser(ApplicationDatabase* database)
        : StoredResultsBrowser("ScriptedBrowser", database, nullptr)
    {
        // The browser is the parent of the layout and the widgets and deletes them with itself, so
        // the raw pointers below are valid exactly as long as the browser.
        auto* layout = new QVBoxLayout(this);
        list = new QTreeWidget(this);
        list->setColumnCount(6);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        showAll = new QWidget(this);
        filter = new QLineEdit(this);
        layout->addWidget(list);
        layout->addWidget(showAll);
        layout->addWidget(filter);
        // Comes last because it hands the three pointers over, which are null until the lines
        // above have run.
        setResultList(list, showAll, filter);
    }

    // These call the base's slots directly, so no button has to be built or clicked.
    void search() { slot_QPushButton_Filter_Search_clicked(); }
    void exportSelected() { slot_QPushButton_DataExport_clicked(); }
    void cancel() { slot_QPushButton_Cancel_clicked(); }
    void reevaluateWithCurrentSettings() { slot_QPushButton_Reevaluate_CurrentSettings_clicked(); }

    QTreeWidget* list = nullptr;
    QWidget* showAll = nullptr;
    QLineEdit* filter = nullptr;
    // Newest first; failing: the search's code.
    QList<Database::ID> stored;
    // For an id listed here readResult returns false, so the search counts the result but the list
    // gets no row for it.
    QList<Database::ID> unreadable;
    // Results the export cannot read, and those whose file is not there.
    QList<Database::ID> unreadableForExport;
    // Such a result still has its text entry; the failure lies in its second entry, which names a
    // file that does not exist.
    QList<Database::ID> fileGone;
    // 0 lets the search succeed; any other value is returned before ids and more are touched.
    Errors::Type_Error failing = 0;
    QList<Database::ID> shown;
    // Shared because the export's function keeps its own reference to the list, so the list
    // outlives whichever of the two goes first. The pointer is const but the list behind it is
    // not, which lets the const archiveSource pass it on for writing.
    const std::shared_ptr<QList<Database::ID>> exported = std::make_shared<QList<Database::ID>>();
    bool isBusy = false;

protected:
    // A negative limit means no limit. Otherwise the first limit ids are given, and more says that
    // some were cut off: with 3 stored and a limit of 2 it is true, with a limit of 3 it is false.
    Errors::Type_Error selectResults(const QString&, int limit, QList<Database::ID>& ids, bool& more) override
    {
        if (failing != 0)
            return failing;
        ids = limit < 0 ? stored : stored.mid(0, limit);
        more = ids.size() < stored.size();
        return 0;
    }
    bool readResult(Database::ID id, StoredResultListItem& row) override
    {
        if (unreadable.contains(id))
            return false;
        row.id = id;
        row.barcode = QStringLiteral("B%1").arg(id);
        return true;
    }
    // The id is read from the user role of column 0, the same place listed() and exportAs() read
    // it from. A null current is not expected here.
    void showResult(QTreeWidgetItem* current) override { shown.append(current->data(0, Qt::UserRole).toInt()); }
    bool takeResult(QTreeWidgetItem*, int) override { return true; }
    bool busy() const override { return isBusy; }
    // Each result is one small entry; what is read is counted apart from the browser.
    ArchiveExport::Source archiveSource(const QList<Database::ID>& ids) const override
    {
        // Everything but exported is captured as a copy, so the failure lists must be filled
        // before the export starts; a later change in the browser does not reach it.
        return {ids.size(), [ids, read = exported, unreadable = unreadableForExport, gone = fileGone](qsizetype index) {
                    const Database::ID id = ids.at(index);
                    // Noted before the failure checks, so exported holds every result that was
                    // asked for, the unreadable ones too.
                    read->append(id);
                    ArchiveExport::Item item;
                    if (unreadable.contains(id)) {
                        item.readFailure = "Cannot read from the database!";
                        return item;
                    }
                    const QString name = QStringLiteral("result %1.txt").arg(id);
                    // The text entry carries its bytes and no path; the picture entry below
                    // carries a path and no bytes.
                    item.entries.append({name, name, QString(), name.toUtf8(), false});
                    if (gone.contains(id)) {
                        const QString picture = QStringLiteral("result %1.png").arg(id);
                        item.entries.append({picture, picture, QStringLiteral("/nonexistent/%1").arg(picture), {}, true});
                    }
                    return item;
                }};
    }
    // The name depends on the number of ids alone, so a test can see from the file dialog how many
    // results the browser handed over.
    QString archiveFileName(const QList<Database::ID>& ids) const override
    {
        return QStringLiteral("results of %1.zip").arg(ids.size());
    }
};

// The ids of the rows from top to bottom, so a comparison checks the order as well as the content.
QList<Database::ID> listed(const QTreeWidget* list)
{
    QList<Database::ID> ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ids.append(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    return ids;
}

// Exports the results of ids (all listed) into archive as the operator does, with answer to
// the question what to do with an archive that exists; the end's box.
QString exportAs(DialogScript::Script& script, ScriptedBrowser& browser, const QList<Database::ID>& ids,
                 const QString& archive, QMessageBox::StandardButton answer)
{
    // The search leaves a current row behind that may be selected; without clearing it the export
    // could take more than ids.
    browser.list->clearSelection();
    for (int i = 0; i < browser.list->topLevelItemCount(); ++i)
        if (ids.contains(browser.list->topLevelItem(i)->data(0, Qt::UserRole).toInt()))
            browser.list->topLevelItem(i)->setSelected(true);
    script.fileAnswers = {archive};
    // NoButton says that no question is expected, as when the archive does not exist yet.
    if (answer != QMessageBox::NoButton)
        script.answers = {answer};
    browser.exportSelected();
    // The export goes on after exportSelected() has returned, so its end is waited for. After 30
    // seconds, or if no box came up, the empty text makes the caller's comparison fail.
    if (!QTest::qWaitFor([&browser] { return !browser.isExporting(); }, 30000) || script.boxes.isEmpty())
        return QString();
    return script.boxes.constLast().text;
}

// Counts down because stored is newest first: range(3) is 3, 2, 1.
QList<Database::ID> range(int count)
{
    QList<Database::ID> ids;
    for (int id = count; id >= 1; --id)
        ids.append(id);
    return ids;
}

} // namespace

// Each test makes its Script before its browser, so the script is there for every box the browser
// opens and is destroyed after it.
class tst_StoredResultsBrowser : public QObject {
    Q_OBJECT
private slots:
    void unreadableResultsAreLeftOut();
    void failedSearchListsNothing();
    void exportGoesOverTheSelection();
    void failedExportLeavesTheArchiveAsItWas_data();
    void failedExportLeavesTheArchiveAsItWas();
    void busyBrowserStaysOpen_data();
    void busyBrowserStaysOpen();

private:
    // The browsers need a database object to be built, but the tests here do not open it.
    ApplicationDatabase m_database{nullptr, QStringLiteral("unopened")};
};

void tst_StoredResultsBrowser::unreadableResultsAreLeftOut()
{
    DialogScript::Script script;
    ScriptedBrowser browser(&m_database);
    browser.stored = {4, 3, 2, 1};
    browser.unreadable = {4, 2};
    browser.search();
    QCOMPARE(listed(browser.list), (QList<Database::ID>{3, 1}));
    // Result 4 comes first in the search but has no row, so the first row is result 3. It must
    // become the current one and be shown once.
    QCOMPARE(browser.list->currentItem(), browser.list->topLevelItem(0));
    QCOMPARE(browser.shown, QList<Database::ID>{3});
    QVERIFY(script.boxes.isEmpty());
}

void tst_StoredResultsBrowser::failedSearchListsNothing()
{
    DialogScript::Script script;
    ScriptedBrowser browser(&m_database);
    // One result beyond the limit makes selectResults report that there are more, which brings up
    // showAll for the second search to hide again.
    browser.stored = range(StoredResultsBrowser::UnfilteredLimit + 1);
    browser.search();
    QVERIFY(!browser.showAll->isHidden());

    browser.failing = 85;
    browser.search();
    QCOMPARE(browser.list->topLevelItemCount(), 0);
    QVERIFY(browser.showAll->isHidden());
    QCOMPARE(script.titles(), QStringList{"Database error"});
    QCOMPARE(script.boxes.constFirst().text, QStringLiteral("Cannot get the information from the database!"));
    // A wait cursor set for the search must be taken back on the failing way out too.
    QVERIFY(!QApplication::overrideCursor());
}

void tst_StoredResultsBrowser::exportGoesOverTheSelection()
{
    DialogScript::Script script;
    ScriptedBrowser browser(&m_database);
    browser.stored = range(3);
    browser.search();
    browser.list->clearSelection();
    browser.exportSelected();
    QCOMPARE(script.boxes.size(), 1);
    QCOMPARE(script.boxes.constFirst().text, QStringLiteral("Please select one or more entries!"));
    // Without a selection the operator is stopped before being asked for a file name.
    QVERIFY(script.files.isEmpty());

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString archive = folder.filePath(QStringLiteral("results.zip"));
    script.fileAnswers = {archive};
    // Rows 0 and 2 hold results 3 and 1, so an export that ignored the selection would also bring
    // result 2.
    browser.list->topLevelItem(0)->setSelected(true);
    browser.list->topLevelItem(2)->setSelected(true);
    browser.exportSelected();
    QCOMPARE(script.files.size(), 1);
    QCOMPARE(script.files.constFirst().directory, QStringLiteral("results of 2.zip"));
    QTRY_VERIFY_WITH_TIMEOUT(!browser.isExporting(), 30000);
    // Sorted because the order in which the export reads the results is not what is checked here.
    std::sort(browser.exported->begin(), browser.exported->end());
    QCOMPARE(*browser.exported, (QList<Database::ID>{1, 3}));
    bool read = false;
    QCOMPARE(ZipArchiveEntries::readArchive(archive, &read).keys(), (QStringList{"result 1.txt", "result 3.txt"}));
    QVERIFY(read);
    QCOMPARE(script.boxes.constLast().text, QStringLiteral("Export to archive \"%1\" done!").arg(archive));
}

void tst_StoredResultsBrowser::failedExportLeavesTheArchiveAsItWas_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<Database::ID>>("exported");
    QTest::addColumn<int>("code");
    // Result 2 fails; 1 and 3 are whole. Appended with result 2 alone, an unreadable result
    // would add nothing to tell by: a whole one goes with it.
    const QList<Database::ID> bad{2};
    const QList<Database::ID> mixed{1, 2, 3};
    const QList<Database::ID> goodAndBad{3, 2};
    // The question about an existing archive is answered with Yes to append and with No to replace
    // it.
    const int append = QMessageBox::Yes;
    const int overwrite = QMessageBox::No;
    // Each of the four cases runs with both failures: 73 for a result that cannot be read, 74 for
    // an entry whose file is missing. An answer of 0 is NoButton, for archives that do not exist.
    for (const int code : {73, 74}) {
        const QByteArray failure = code == 73 ? ", unreadable" : ", without its file";
        QTest::newRow("new archive, one result" + failure) << false << 0 << bad << code;
        QTest::newRow("new archive, good, bad, good" + failure) << false << 0 << mixed << code;
        QTest::newRow("appended to" + failure) << true << append << goodAndBad << code;
        QTest::newRow("overwritten" + failure) << true << overwrite << bad << code;
    }
}

// An export in which a result fails leaves the archive the operator named as it was: absent
// stays absent, an existing one byte for byte, also when the export was to append to it or
// to replace it; nothing of the export is left beside it, and the operator is told why.
void tst_StoredResultsBrowser::failedExportLeavesTheArchiveAsItWas()
{
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(QList<Database::ID>, exported);
    QFETCH(int, code);

    DialogScript::Script script;
    ScriptedBrowser browser(&m_database);
    browser.stored = range(3);
    browser.search();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString archive = folder.filePath(QStringLiteral("results.zip"));
    // The archive to be kept is made by a real export of result 1, while no failure is scripted
    // yet.
    if (existing)
        QCOMPARE(exportAs(script, browser, {1}, archive, QMessageBox::NoButton),
                 QStringLiteral("Export to archive \"%1\" done!").arg(archive));
    const QByteArray before = ZipArchiveEntries::fileBytes(archive);
    QCOMPARE(before.isEmpty(), !existing);
    // Hidden entries are listed too, so a temporary file left by the export would show in the
    // comparison at the end.
    const QStringList beside = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    (code == 73 ? browser.unreadableForExport : browser.fileGone) = {2};
    QCOMPARE(exportAs(script, browser, exported, archive, QMessageBox::StandardButton(answer)),
             QStringLiteral("Export to archive \"%1\" error: %2!")
                 .arg(archive, Errors::getErrorText(Errors::Type_Error(code))));
    QCOMPARE(QFileInfo::exists(archive), existing);
    QCOMPARE(ZipArchiveEntries::fileBytes(archive), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
}

// How the operator tries to leave the browser.
enum class Leave { Close, Cancel, Reevaluate };
// Lets a test data column hold the enum. It must stand before the first addColumn<Leave>, where
// the type is looked up.
Q_DECLARE_METATYPE(Leave)

void tst_StoredResultsBrowser::busyBrowserStaysOpen_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("mode");

    const int rejected = QDialog::Rejected;
    const int accepted = QDialog::Accepted;
    // For a busy browser all three expectations are the values of a dialog that was not left: no
    // finished signal, Rejected, and no reevaluation. Rejected is also the result of a cancel, so
    // only the count of the signal tells the two apart.
    const int none = StoredResultsBrowser::ReevaluateNone;
    QTest::newRow("window closed") << Leave::Close << false << 1 << rejected << none;
    QTest::newRow("window closed while busy") << Leave::Close << true << 0 << rejected << none;
    QTest::newRow("cancel") << Leave::Cancel << false << 1 << rejected << none;
    QTest::newRow("cancel while busy") << Leave::Cancel << true << 0 << rejected << none;
    QTest::newRow("reevaluate") << Leave::Reevaluate << false << 1 << accepted
                                << int(StoredResultsBrowser::ReevaluateCurrentSettings);
    QTest::newRow("reevaluate while busy") << Leave::Reevaluate << true << 0 << rejected << none;
}

void tst_StoredResultsBrowser::busyBrowserStaysOpen()
{
    QFETCH(Leave, leave);
    QFETCH(bool, busy);
    QFETCH(int, finished);
    QFETCH(int, result);
    QFETCH(int, mode);

    DialogScript::Script script;
    ScriptedBrowser browser(&m_database);
    browser.stored = range(2);
    browser.search();
    // Set after the search, so that the list is filled and only the attempt to leave meets the
    // busy state.
    browser.isBusy = busy;
    QSignalSpy finishedSpy(&browser, &QDialog::finished);
    switch (leave) {
    case Leave::Close: {
        QCloseEvent event;
        QCoreApplication::sendEvent(&browser, &event);
        // A close event starts out accepted, so the busy browser must have ignored it for this to
        // hold.
        QCOMPARE(event.isAccepted(), !busy);
        break;
    }
    case Leave::Cancel:
        browser.cancel();
        break;
    case Leave::Reevaluate:
        browser.reevaluateWithCurrentSettings();
        break;
    }
    QCOMPARE(finishedSpy.size(), finished);
    QCOMPARE(browser.result(), result);
    QCOMPARE(browser.reevaluateMode(), mode);
    // Staying open is silent: the operator gets no box about it.
    QVERIFY(script.boxes.isEmpty());
}

// The browser is a widget, so this test needs the full QApplication that QTEST_MAIN makes.
QTEST_MAIN(tst_StoredResultsBrowser)
#include "tst_StoredResultsBrowser.moc"
