#include "ResultPictureKeys.h"

#include "ApplicationDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <atomic>
#include <limits>

namespace {

std::atomic<bool> g_raiseAllowed{true};

} // namespace

void ResultPictureKeys::setRaiseAllowed(bool allowed)
{
    g_raiseAllowed.store(allowed);
}

Database::ID ResultPictureKeys::freeAhead(Database::ID key, const IsFree& isFree)
{
    constexpr qint64 kLargest = std::numeric_limits<Database::ID>::max();
    qint64 taken = key;
    qint64 free = -1;
    for (qint64 step = 1; qint64(key) + step <= kLargest; step *= 2) {
        if (isFree(Database::ID(key + step))) {
            free = key + step;
            break;
        }
        taken = key + step;
    }
    if (free < 0)
        return -1;
    // Where the taken names end between the last taken and the first free step, so that keys
    // are not passed for nothing.
    while (free - taken > 1) {
        const qint64 middle = taken + (free - taken) / 2;
        (isFree(Database::ID(middle)) ? free : taken) = middle;
    }
    return Database::ID(free);
}

bool ResultPictureKeys::raise(ApplicationDatabase& database, ResultPictureNames::Kind kind, Database::ID row,
                              Database::ID last)
{
    Database* connection = database.database();
    if (!g_raiseAllowed.load() || !connection || !connection->isOpen() || last <= row)
        return false;
    QSqlDatabase& sql = *connection->getDatabase();
    const auto quoted = [&](const QString& name) { return connection->sqlQuoteBegin() + name + connection->sqlQuoteEnd(); };
    const QString table = QLatin1String(ResultPictureNames::tableOf(kind));
    const QString key = QLatin1String(ResultPictureNames::keyColumnOf(kind));
    const QSqlRecord columns = sql.record(table);
    QStringList others;
    for (int i = 0; i < columns.count(); ++i)
        if (columns.fieldName(i).compare(key, Qt::CaseInsensitive) != 0)
            others.append(quoted(columns.fieldName(i)));
    if (others.isEmpty())
        return false;
    // A copy of the row given key last and removed again: SQLite's AUTOINCREMENT and Access's
    // AutoNumber give their next key above an inserted one, SQL Server's identity does where
    // the login may insert one. Anything refused leaves the keys to be passed one by one.
    const bool identity = connection->databaseType() == Database::KindMSSQLServer;
    QSqlQuery query(sql);
    if (identity && !query.exec(QStringLiteral("SET IDENTITY_INSERT %1 ON").arg(quoted(table))))
        return false;
    const QString list = others.join(QLatin1Char(','));
    const bool raised = query.exec(QStringLiteral("INSERT INTO %1 (%2,%3) SELECT %4,%3 FROM %1 WHERE %2 = %5")
                                       .arg(quoted(table), quoted(key), list, connection->sqlID(last), connection->sqlID(row)))
        && query.numRowsAffected() == 1
        && query.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoted(table), quoted(key), connection->sqlID(last)))
        && query.numRowsAffected() == 1;
    if (identity)
        query.exec(QStringLiteral("SET IDENTITY_INSERT %1 OFF").arg(quoted(table)));
    return raised;
}
