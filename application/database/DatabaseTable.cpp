/*
 * Runs the statements of the table objects on their shared connection and turns failures into
 * reported codes. What depends on the connection (kind, quotes, prepared statements, converted
 * dates) is kept here and replaced together by SetDatabase, which has to run first: the
 * constructor leaves the kind at 0 and the quotes empty. The header's templates check isUsable and
 * build the text, then searchIdsWith and prepare use the connection without checking it again.
 * raiseKeys checks for itself and reports nothing.
 */
#include "DatabaseTable.h"

#include "ApplicationDatabase.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

using namespace DatabaseTableSupport;

namespace {

std::atomic<DatabaseTable::CopyRows> g_copyRows{nullptr};

} // namespace

void DatabaseTable::setCopyRowsSeam(CopyRows seam)
{
    g_copyRows.store(seam);
}

DatabaseTable::DatabaseTable(ApplicationDatabase* owner, const char* table, QObject* parent)
    : QObject(parent)
    , applicationDatabase(owner)
    , database(owner ? owner->database() : nullptr)
    , databaseType(0)
    , m_table(table)
{
}

DatabaseTable::~DatabaseTable() = default;

void DatabaseTable::SetDatabase(int type)
{
    // The cached statements were built with the earlier quotes, so each slot is prepared afresh on
    // its next use.
    m_prepared.clear();
    dates.clear();
    databaseType = type;
    quoteBegin = database ? database->sqlQuoteBegin() : QString();
    quoteEnd = database ? database->sqlQuoteEnd() : QString();
}

QString DatabaseTable::q(const char* name) const
{
    return quoteBegin + QLatin1String(name) + quoteEnd;
}

bool DatabaseTable::isUsable() const
{
    return DatabaseTableSupport::isUsable(database, databaseType);
}

DatabaseTable::KeyRaise DatabaseTable::raiseKeys(const QStringList& texts)
{
    if (!isUsable() || texts.size() < 2)
        return KeyRaise::Refused;
    // SQL Server's texts switch the key insert on first and off last, whatever came between.
    const bool switched = databaseType == Database::KindMSSQLServer;
    // Two texts are the insert and its delete; four have the switch around them. The empty list of
    // a sequence kind was refused above.
    if (texts.size() != (switched ? 4 : 2))
        return KeyRaise::Refused;
    QSqlQuery query(*database->getDatabase());
    if (switched && !query.exec(texts.first()))
        return KeyRaise::Refused;
    // Index of the insert: 1 behind the switching text, else 0; its delete follows at 2 or 1.
    const qsizetype insert = switched ? 1 : 0;
    KeyRaise result = KeyRaise::Refused;
    if (query.exec(texts.at(insert))) {
        // An insert that ran may have left its copy, whatever row count it reports: only one row
        // copied and that one taken away again lets the transaction commit.
        const CopyRows seam = g_copyRows.load();
        const int copied = seam ? seam(query.numRowsAffected()) : query.numRowsAffected();
        // The delete is tried even when the copy's count is wrong. A count of 0, or the -1 of a
        // driver that cannot tell, ends as Broken.
        const bool removed = query.exec(texts.at(insert + 1)) && query.numRowsAffected() == 1;
        result = copied == 1 && removed ? KeyRaise::Raised : KeyRaise::Broken;
    }
    // Reached after a failed insert too: a SQL Server session can have this switch on for one
    // table at a time. Its own failure does not change the result.
    if (switched)
        query.exec(texts.last());
    return result;
}

QString DatabaseTable::message(const char* text, const QString& argument) const
{
    // metaObject() is virtual, so the context is the derived table's class.
    return QCoreApplication::translate(metaObject()->className(), text).arg(argument);
}

QString DatabaseTable::statementError() const
{
    return message(QT_TR_NOOP("SQL Statement error in table %1"), tableName());
}

QString DatabaseTable::autoincrementError() const
{
    return message(QT_TR_NOOP("SQL Autoincrement error in table %1"), tableName());
}

QString DatabaseTable::updateError() const
{
    return message(QT_TR_NOOP("SQL Update error in table %1"), tableName());
}

QString DatabaseTable::notFoundError(const char* keyColumn, Database::ID key) const
{
    return QCoreApplication::translate(metaObject()->className(), QT_TR_NOOP("Dataset %1=%2 not found"))
        .arg(q(keyColumn), QString::number(key));
}

QString DatabaseTable::newestByBarcodeText(const char* keyColumn, const QString& barcode, int maxRows) const
{
    QString text = QStringLiteral("SELECT ") + database->limitRowsTop(maxRows) + q(keyColumn) + QStringLiteral(" FROM  ")
        + tableName();
    // Without a barcode the text has no marker, and the caller must bind nothing.
    if (!barcode.isEmpty())
        text += QStringLiteral(" WHERE ") + q("RackBarcode") + likeClause(*database);
    return text + QStringLiteral(" ORDER BY ") + q("CreatedDate") + QStringLiteral(" DESC")
        + database->limitRowsLimit(maxRows);
}

Errors::Type_Error DatabaseTable::refuseIfUnstorable(const QString& reason)
{
    if (reason.isEmpty())
        return 0;
    return refuse(*database, statementError(), reason);
}

Errors::Type_Error DatabaseTable::searchIdsWith(const QString& text, const QStringList& values, int maxRows,
                                                QList<Database::ID>& ids, bool& more)
{
    QSqlQuery query(*database->getDatabase());
    query.setForwardOnly(true);
    // The searched text travels as a bound value, never inside the statement.
    const Errors::Type_Error result = execWithValues(*database, query, text, values, statementError());
    if (result != 0)
        return result;
    int count = 0;
    // The count is tested before next(), so the row beyond the limit is not consumed here. With
    // maxRows 2 and three rows, two ids are taken and the next() below finds the third, setting
    // more; with two rows it finds none. The caller clears ids and more beforehand.
    while ((maxRows < 1 || count < maxRows) && query.next()) {
        ids.append(Database::ID(query.value(0).toInt()));
        ++count;
    }
    if (maxRows >= 1 && query.next())
        more = true;
    return 0;
}

QSqlQuery* DatabaseTable::prepare(std::size_t slot, const QString& text)
{
    auto query = std::make_unique<QSqlQuery>(*database->getDatabase());
    query->setForwardOnly(true);
    // A text that fails to prepare is not stored, so the next call tries again.
    if (!query->prepare(text)) {
        database->showQueryError(*query, statementError());
        return nullptr;
    }
    // Slots skipped over stay null until used: slot 3 in an empty vector makes four entries.
    // Growing moves the owning pointers, not the queries, so pointers handed out earlier stay
    // valid.
    if (m_prepared.size() <= slot)
        m_prepared.resize(slot + 1);
    m_prepared[slot] = std::move(query);
    return m_prepared[slot].get();
}

void DatabaseTable::dropPrepared(std::size_t slot)
{
    if (slot < m_prepared.size())
        m_prepared[slot].reset();
}

Errors::Type_Error DatabaseTable::execWithKey(QSqlQuery& query, Database::ID key)
{
    query.bindValue(0, key);
    return execPrepared(query);
}

// On success the statement stays active; the caller reads its rows and calls finish().
Errors::Type_Error DatabaseTable::execPrepared(QSqlQuery& query)
{
    if (!query.exec()) {
        database->showQueryError(query, statementError());
        return ErrorStatement;
    }
    return 0;
}
