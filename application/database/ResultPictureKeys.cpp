#include "ResultPictureKeys.h"

#include "ApplicationDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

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

bool ResultPictureKeys::raise(ApplicationDatabase& database, ResultPictureNames::Kind kind, Database::ID last)
{
    Database* connection = database.database();
    if (!g_raiseAllowed.load() || !connection || !connection->isOpen()
        || connection->databaseType() != Database::KindSQLite3)
        return false;
    // AUTOINCREMENT takes the next key above both this and the largest key in the table.
    QSqlQuery query(*connection->getDatabase());
    return query.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = %2 AND seq < %1")
                          .arg(connection->sqlID(last), connection->sqlQuoteString(QLatin1String(ResultPictureNames::tableOf(kind)))))
        && query.numRowsAffected() == 1;
}
