/*
 * Keeps a table of planned picture work, so that what a process leaves behind can be found by a
 * later one. Prepare creates the plan table and an identity table where they are missing and gives
 * out the key of the database. That key also marks which database an entry in memory belongs to.
 * rememberQueued notes pictures still being written, and DeleteOwn notes rows it failed to delete.
 * DeleteFinished goes through both lists and removes the rows that are due. While an entry is
 * listed, it keeps its holds alive.
 */
#include "DatabaseTableZelvorinPicturePlan.h"

#include "DatabaseTableSupport.h"
#include "Halcon_PictureSpool.h"
#include "Process_Identity.h"
#include "ResultPictureClaims.h"
#include "ResultPictureNames.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

using namespace DatabaseTableSupport;

namespace {

constexpr Errors::Type_Error NoError = 0;

using Row = DatabaseTableZelvorinPicturePlan::Dataset;
using Kind = DatabaseColumnKind;

// Names and number of columns have to match the texts in sqlCreatePlanTable; change both together.
constexpr DatabaseColumn<Row> PlanColumns[] = {
    {Kind::Key, "PlanID", &Row::PlanID},
    {Kind::IndexedText, "Owner", &Row::Owner},
    {Kind::Text, "PrivateFile", &Row::PrivateFile},
    {Kind::Text, "PictureFile", &Row::PictureFile},
};
constexpr DatabaseColumns<Row> Columns(PlanColumns);

} // namespace

void DatabaseTableZelvorinPicturePlan::Dataset::clear()
{
    Columns.clear(*this);
}

// Used for the base class, for the create statements and for the names that Prepare reports as
// missing.
const char* const DatabaseTableZelvorinPicturePlan::PlanTable = "ZelvorinPicturePlan";
const char* const DatabaseTableZelvorinPicturePlan::IdentityTable = "ZelvorinDatabaseIdentity";

DatabaseTableZelvorinPicturePlan::DatabaseTableZelvorinPicturePlan(ApplicationDatabase* owner, QObject* parent)
    : DatabaseTable(owner, PlanTable, parent)
{
}

DatabaseTableZelvorinPicturePlan::~DatabaseTableZelvorinPicturePlan()
{
    // Rows of spools not yet seen finished stay for a later start, and with them this
    // process's claim on their work for as long as it lives.
    for (const Queued& queued : std::as_const(m_queued))
        Process_LifeLock::holdUntilExit(queued.hold);
    // An ended entry can carry several holds where a queued one has a single one. Its afterDeleted
    // is not called here, as its rows are still in the table.
    for (const Ended& ended : std::as_const(m_ended))
        for (const std::shared_ptr<Process_LifeLock::Hold>& hold : ended.holds)
            Process_LifeLock::holdUntilExit(hold);
}

// ---------------------------------------------------------------------------------------------
// Statement texts

QString DatabaseTableZelvorinPicturePlan::sqlCreatePlanTable() const
{
    // The branches differ in types and in the syntax of the automatic key, but must all create the
    // same four columns.
    QString columns;
    switch (databaseType) {
    case Database::KindMSSQLServer:
        // Paths are bounded well below 4000 characters on every system the pictures lie on.
        columns = q("PlanID") + QStringLiteral(" INT IDENTITY(1,1) NOT NULL CONSTRAINT ") + q("PK_ZelvorinPicturePlan")
            + QStringLiteral(" PRIMARY KEY, ") + q("Owner") + QStringLiteral(" NVARCHAR(255) NOT NULL, ")
            + q("PrivateFile") + QStringLiteral(" NVARCHAR(4000) NOT NULL, ") + q("PictureFile")
            + QStringLiteral(" NVARCHAR(4000) NOT NULL");
        break;
    case Database::KindMSAccess:
        // Jet DDL knows no defaults; every insert writes every column.
        columns = q("PlanID") + QStringLiteral(" COUNTER CONSTRAINT ") + q("PK_ZelvorinPicturePlan")
            + QStringLiteral(" PRIMARY KEY, ") + q("Owner") + QStringLiteral(" TEXT(255), ") + q("PrivateFile")
            + QStringLiteral(" MEMO, ") + q("PictureFile") + QStringLiteral(" MEMO");
        break;
    // Every other database type gets the SQLite form. AUTOINCREMENT keeps SQLite from giving the
    // key of a deleted row to a new one, so a key remembered in memory cannot come to mean another
    // row.
    default:
        columns = q("PlanID") + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT, ") + q("Owner")
            + QStringLiteral(" TEXT NOT NULL, ") + q("PrivateFile") + QStringLiteral(" TEXT NOT NULL, ")
            + q("PictureFile") + QStringLiteral(" TEXT NOT NULL");
        break;
    }
    return QStringLiteral("CREATE TABLE ") + tableName() + QStringLiteral(" (") + columns + QLatin1Char(')');
}

// The column has no unique rule, so more than one key can end up in the table; readOrMakeKey copes
// with that by its sort order.
QString DatabaseTableZelvorinPicturePlan::sqlCreateIdentityTable() const
{
    // 64 characters are ample: the key written by readOrMakeKey has 32 hex digits.
    const char* type = databaseType == Database::KindMSSQLServer ? " NVARCHAR(64) NOT NULL"
        : databaseType == Database::KindMSAccess                 ? " TEXT(64)"
                                                                 : " TEXT NOT NULL";
    return QStringLiteral("CREATE TABLE ") + q(IdentityTable) + QStringLiteral(" (") + q("DatabaseKey")
        + QLatin1String(type) + QLatin1Char(')');
}

// ---------------------------------------------------------------------------------------------
// Operations

bool DatabaseTableZelvorinPicturePlan::exists(const char* table) const
{
    // Ignores case, as a database may report a name in another case than the one it was created
    // with.
    return database->getDatabase()->tables(QSql::Tables).contains(QLatin1String(table), Qt::CaseInsensitive);
}

Errors::Type_Error DatabaseTableZelvorinPicturePlan::createWhenMissing(const char* table, const QString& text)
{
    if (exists(table))
        return NoError;
    QSqlQuery query(*database->getDatabase());
    if (query.exec(text))
        return NoError;
    // Another process may have made it a moment ago.
    if (exists(table))
        return NoError;
    // Reached only when the table is still missing after the second look, so losing the race to
    // another process shows no message.
    database->showQueryError(query, message(QT_TR_NOOP("SQL Statement error in table %1"), q(table)));
    return ErrorStatement;
}

// Hands out a key only after reading it from the table, not the one it has just inserted. If the
// table holds keys starting with 7f and a3, the sort puts 7f first and that one is taken. On
// failure databaseKey is left as it was, which after Prepare means empty.
Errors::Type_Error DatabaseTableZelvorinPicturePlan::readOrMakeKey(QString& databaseKey)
{
    const QString select = QStringLiteral("SELECT ") + q("DatabaseKey") + QStringLiteral(" FROM ") + q(IdentityTable)
        + QStringLiteral(" ORDER BY ") + q("DatabaseKey");
    const QString identityError = message(QT_TR_NOOP("SQL Statement error in table %1"), q(IdentityTable));
    // The first round may find the table empty and insert a key; the second then reads it. If
    // there is still no row after that, the result is ErrorStatement.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlQuery query(*database->getDatabase());
        query.setForwardOnly(true);
        Errors::Type_Error result = exec(*database, query, select, identityError);
        if (result != NoError)
            return result;
        // Two processes making the first key at once each add one; all take the least.
        if (query.next()) {
            const QString key = query.value(0).toString();
            // Private file names are made of it: nothing but the digits we write.
            if (!ResultPictureNames::isDatabaseKey(key))
                return ErrorStatement;
            databaseKey = key;
            return NoError;
        }
        // Ends the select before the insert runs on the same connection, so that no open read
        // stands in its way.
        query.finish();
        result = runStatement(*database,
                              QStringLiteral("INSERT INTO ") + q(IdentityTable) + QStringLiteral(" (") + q("DatabaseKey")
                                  + QStringLiteral(") VALUES (")
                                  + database->sqlQuoteString(QUuid::createUuid().toString(QUuid::Id128)) + QLatin1Char(')'),
                              identityError);
        if (result != NoError)
            return result;
    }
    return ErrorStatement;
}

// A table that cannot be created is reported through missingTables and not through the result, so
// the caller has to look at both.
Errors::Type_Error DatabaseTableZelvorinPicturePlan::Prepare(QString& databaseKey, QStringList& missingTables)
{
    databaseKey.clear();
    missingTables.clear();
    if (!isUsable())
        return ErrorNotOpen;
    // Goes on after a failure here, since the database key is needed even without a plan table.
    if (createWhenMissing(PlanTable, sqlCreatePlanTable()) != NoError)
        missingTables.append(QLatin1String(PlanTable));
    if (createWhenMissing(IdentityTable, sqlCreateIdentityTable()) != NoError) {
        // The key made in this case is random and stored nowhere, so each call gives another one.
        missingTables.append(QLatin1String(IdentityTable));
        // Private files still need a key no other database gives them.
        databaseKey = QUuid::createUuid().toString(QUuid::Id128);
        return NoError;
    }
    return readOrMakeKey(databaseKey);
}

Errors::Type_Error DatabaseTableZelvorinPicturePlan::Insert(Dataset& row)
{
    return insertRecord(Columns, row, [&] { return insertText(Columns, Columns.literals(*database, row)); });
}

// Stops at the first failure. The rows inserted up to then stay in the table and their keys in
// ids: with three files and a failure at the second, ids holds one key, which the caller can pass
// to Delete.
Errors::Type_Error DatabaseTableZelvorinPicturePlan::InsertRemovals(const QStringList& pictureFiles,
                                                                   QList<Database::ID>& ids)
{
    ids.clear();
    for (const QString& pictureFile : pictureFiles) {
        // A new row each round, so the key of the previous one is not carried over and PrivateFile
        // stays empty.
        Dataset row;
        row.Owner = Process_Identity::current();
        // Stored as an absolute path, because the row may be read by a process with another
        // working directory.
        row.PictureFile = QFileInfo(pictureFile).absoluteFilePath();
        if (const Errors::Type_Error result = Insert(row); result != NoError)
            return result;
        ids.append(row.PlanID);
    }
    return NoError;
}

Errors::Type_Error DatabaseTableZelvorinPicturePlan::Update(const Dataset& row)
{
    return updateRecord(Columns, row,
                        [&] { return updateText(Columns, Columns.literals(*database, row), row.PlanID); });
}

// One statement removes all the rows, for keys 4, 7 and 9 with IN (4,7,9). Without keys the list
// would be empty, which many databases reject, so that case returns early as a success.
Errors::Type_Error DatabaseTableZelvorinPicturePlan::Delete(const QList<Database::ID>& keys)
{
    if (keys.isEmpty())
        return NoError;
    return deleteRecord([&] {
        QStringList values;
        for (const Database::ID key : keys)
            values.append(database->sqlID(key));
        return QStringLiteral("DELETE FROM ") + tableName() + QStringLiteral(" WHERE ") + q("PlanID")
            + QStringLiteral(" IN (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    });
}

// Gives the rows of every owner in the order of their keys. The list is emptied first, so it holds
// no old rows when the database is not open or the statement fails.
Errors::Type_Error DatabaseTableZelvorinPicturePlan::SelectAll(QList<Dataset>& rows)
{
    rows.clear();
    if (!isUsable())
        return ErrorNotOpen;
    QSqlQuery query(*database->getDatabase());
    query.setForwardOnly(true);
    const Errors::Type_Error result = exec(*database, query,
                                           QStringLiteral("SELECT ") + columnList(Columns) + QStringLiteral(" FROM ")
                                               + tableName() + QStringLiteral(" ORDER BY ") + q("PlanID"),
                                           statementError());
    if (result != NoError)
        return result;
    while (query.next()) {
        Dataset row;
        // Reads through the same Columns that made the select list, which keeps values and members
        // matched.
        Columns.read(query, row, dates);
        rows.append(row);
    }
    return NoError;
}

// A planId below zero stands for a picture without a row: DeleteFinished later drops the entry but
// deletes nothing for it.
void DatabaseTableZelvorinPicturePlan::rememberQueued(const QString& databaseKey, Database::ID planId,
                                                      const QString& spoolFile, const QString& pictureFile,
                                                      const std::shared_ptr<Process_LifeLock::Hold>& hold)
{
    m_queued.append({databaseKey, planId, spoolFile, pictureFile, hold});
}

// First sorts the entries into new lists, then deletes the rows in one go, and only then replaces
// the member lists. If the delete fails, both lists stay as they were and the next call tries
// again, asking release once more for the same pictures.
void DatabaseTableZelvorinPicturePlan::DeleteFinished(const QString& databaseKey)
{
    // Entries cannot be matched to a database without its key; DeleteOwn keeps none for an empty
    // key either.
    if (databaseKey.isEmpty())
        return;
    // Decided once per entry: the writer may finish another one while this runs.
    QList<Queued> waiting;
    QList<Database::ID> rows;
    // The conditions are evaluated from left to right and stop at the first false one. release
    // changes something, so it has to stay last, after the picture is no longer pending and both
    // spool files are gone.
    for (const Queued& queued : std::as_const(m_queued)) {
        // The name is the picture's now, or nobody's: the claim goes first, as the row is what
        // finds it after a kill; a claim that stays keeps the row.
        const bool done = queued.databaseKey == databaseKey && !Halcon_PictureSpool::isPending(queued.pictureFile)
            && !QFileInfo::exists(queued.spoolFile)
            && !QFileInfo::exists(Halcon_PictureSpool::encodedFileFor(queued.spoolFile, queued.pictureFile))
            && ResultPictureClaims::release(queued.pictureFile, queued.spoolFile);
        // Entries of another database end up here as well and wait for a call with their key.
        if (!done)
            waiting.append(queued);
        else if (queued.planId >= 0)
            rows.append(queued.planId);
    }
    QList<Ended> ended;
    QList<Ended> later;
    // No files are tested here: for these entries only the delete of the rows is still open.
    for (const Ended& entry : std::as_const(m_ended)) {
        if (entry.databaseKey == databaseKey) {
            rows += entry.planIds;
            ended.append(entry);
        } else {
            later.append(entry);
        }
    }
    // Equal sizes mean that no queued entry was finished; with no ended one either, the database
    // is left alone.
    if (waiting.size() == m_queued.size() && ended.isEmpty())
        return;
    // Kept out by another program's write, they go the next time.
    const Database::QuietLockRefusals quiet(database);
    // Without rows the database is not needed, so finished entries that never had a row are
    // dropped even when it is not open.
    if (!rows.isEmpty() && (!isUsable() || Delete(rows) != NoError))
        return;
    // Replaced before the callbacks run, so a callback that gets back into this object finds the
    // new lists. The loop below works on a local copy.
    m_queued = waiting;
    m_ended = later;
    for (const Ended& entry : std::as_const(ended))
        if (entry.afterDeleted)
            entry.afterDeleted();
}

// Tries the delete at once and calls afterDeleted on success. After a failure the entry, with its
// holds and callback, waits for DeleteFinished, yet the error is still returned, so a caller must
// not take it to mean that the keys are forgotten. With an empty databaseKey nothing is kept.
Errors::Type_Error DatabaseTableZelvorinPicturePlan::DeleteOwn(const QString& databaseKey,
                                                               const QList<Database::ID>& keys, const Holds& holds,
                                                               std::function<void()> afterDeleted)
{
    const Database::QuietLockRefusals quiet(database);
    // Without keys this is a success even on a closed database, and afterDeleted runs right away.
    const Errors::Type_Error result = keys.isEmpty() ? NoError : isUsable() ? Delete(keys) : ErrorNotOpen;
    if (result == NoError) {
        if (afterDeleted)
            afterDeleted();
        return NoError;
    }
    if (!databaseKey.isEmpty())
        m_ended.append({databaseKey, keys, holds, std::move(afterDeleted)});
    return result;
}
