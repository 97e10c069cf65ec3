#include "ResultPictureKeys.h"

#include "ApplicationDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <limits>

Database::ID ResultPictureKeys::freeAhead(Database::ID key, const IsFree& isFree)
{
    constexpr qint64 kLargest = std::numeric_limits<Database::ID>::max();
    for (qint64 step = 1; qint64(key) + step <= kLargest; step *= 2) {
        const Database::ID candidate = Database::ID(qint64(key) + step);
        if (isFree(candidate))
            return candidate;
    }
    return -1;
}

bool ResultPictureKeys::raise(ApplicationDatabase& database, ResultPictureNames::Kind kind, Database::ID last)
{
    Database* connection = database.database();
    if (!connection || !connection->isOpen() || connection->databaseType() != Database::KindSQLite3)
        return false;
    // AUTOINCREMENT takes the next key above both this and the largest key in the table.
    QSqlQuery query(*connection->getDatabase());
    return query.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = %2 AND seq < %1")
                          .arg(connection->sqlID(last), connection->sqlQuoteString(QLatin1String(ResultPictureNames::tableOf(kind)))))
        && query.numRowsAffected() == 1;
}
