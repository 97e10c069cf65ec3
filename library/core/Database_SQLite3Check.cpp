/*
 * Chooses how deeply an SQLite3 file is to be checked, then runs that check over an open
 * connection. Problem lines from the first pass decide what follows: none means sound, and lines
 * that only tell of lacking index entries lead to a rebuild when row counts bear them out. The
 * rebuild is kept only if a second full pass, inside the same transaction, finds nothing. The
 * observer pointer is the one piece of changeable state shared between calls.
 */
#include "Database_SQLite3Check.h"

#include "Database_SQLite3Watch.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace {

// integrity_check stops after this many problems; more than that is damage anyway.
constexpr int kMaxProblems = 1000;
constexpr int kReportedProblems = 5;

QString quoted(const QString& identifier)
{
    QString text = identifier;
    // Names cannot be bound as values, so they go into the statement text with inner quotes
    // doubled: a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The problems integrity_check names; false when it cannot run (the text of why in problems).
bool integrityProblems(QSqlDatabase& connection, QStringList& problems, bool quick = false)
{
    problems.clear();
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA %1(%2)")
                        .arg(QLatin1String(quick ? "quick_check" : "integrity_check"))
                        .arg(kMaxProblems))) {
        problems.append(query.lastError().databaseText());
        return false;
    }
    while (query.next())
        problems.append(query.value(0).toString());
    // A sound file yields the single row "ok"; clearing it lets callers take an empty list as
    // sound.
    if (problems == QStringList{QStringLiteral("ok")})
        problems.clear();
    return true;
}

bool singleNumber(QSqlDatabase& connection, const QString& text, const QStringList& values, qint64& number)
{
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.prepare(text))
        return false;
    for (const QString& value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return false;
    bool ok = false;
    number = query.value(0).toLongLong(&ok);
    return ok;
}

// The indexes to rebuild: each lacks exactly the rows the problems name, and has no entry its
// table does not hold. Empty when any problem is of another kind.
QStringList indexesMissingRows(QSqlDatabase& connection, const QStringList& problems)
{
    static const QRegularExpression missingRow(QStringLiteral("^row \\d+ missing from index (.+)$"));
    static const QRegularExpression wrongCount(QStringLiteral("^wrong # of entries in index (.+)$"));
    QHash<QString, qint64> missing;
    for (const QString& problem : problems) {
        // Each missing-row line adds one to its index. A wrong-count line adds zero, which still
        // enters the index so that its entries get counted below.
        if (const QRegularExpressionMatch match = missingRow.match(problem); match.hasMatch())
            ++missing[match.captured(1)];
        else if (const QRegularExpressionMatch match = wrongCount.match(problem); match.hasMatch())
            missing[match.captured(1)] += 0;
        else
            return {};
    }
    QStringList indexes;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it) {
        QSqlQuery query(connection);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"));
        query.addBindValue(it.key());
        if (!query.exec() || !query.next())
            return {};
        const QString table = query.value(0).toString();
        qint64 rows = 0;
        qint64 entries = 0;
        // NOT INDEXED makes the count come from the table itself, INDEXED BY from the index. With
        // 10 rows and 2 missing lines, 8 entries pass (8 + 2 = 10), while 9 would mean a stray
        // entry. A list cut off at kMaxProblems fails the sum too. One index that fails empties
        // the whole result.
        if (!singleNumber(connection, QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED").arg(quoted(table)), {}, rows)
            || !singleNumber(connection,
                             QStringLiteral("SELECT count(*) FROM %1 INDEXED BY %2").arg(quoted(table), quoted(it.key())),
                             {}, entries)
            || entries + it.value() != rows)
            return {};
        indexes.append(it.key());
    }
    return indexes;
}

bool rebuild(QSqlDatabase& connection, const QStringList& indexes)
{
    if (!connection.transaction())
        return false;
    QSqlQuery query(connection);
    bool rebuilt = true;
    for (const QString& index : indexes)
        rebuilt = rebuilt && query.exec(QStringLiteral("REINDEX %1").arg(quoted(index)));
    // Run before the commit, this pass sees the rebuilt indexes while a rollback can still undo
    // them.
    QStringList problems;
    if (rebuilt && integrityProblems(connection, problems) && problems.isEmpty())
        return connection.commit();
    connection.rollback();
    return false;
}

// A missing file has size 0 here, so an absent and an empty journal count alike as nothing left
// over.
bool cutOffWriteBeside(const QString& filePath)
{
    return QFileInfo(filePath + QStringLiteral("-journal")).size() > 0
        || QFileInfo(filePath + QStringLiteral("-wal")).size() > 0;
}

std::atomic<Database_SQLite3Check::Observer> g_observer{nullptr};

} // namespace

Database_SQLite3Check::Depth Database_SQLite3Check::depthFor(const QString& filePath)
{
    // Leftover journals are looked at first; when one has content, the watch is not asked.
    const Depth depth = cutOffWriteBeside(filePath) || !Database_SQLite3Watch::untouched(filePath) ? Full : None;
    if (const Observer observer = g_observer.load())
        observer(depth);
    return depth;
}

bool Database_SQLite3Check::check(QSqlDatabase& connection, Depth depth, QStringList& problems)
{
    problems.clear();
    if (depth == None)
        return true;
    if (!integrityProblems(connection, problems, depth == Quick))
        return false;
    if (problems.isEmpty())
        return true;
    if (depth == Quick) {
        problems = problems.mid(0, kReportedProblems);
        return false;
    }
    const QStringList indexes = indexesMissingRows(connection, problems);
    if (!indexes.isEmpty() && rebuild(connection, indexes)) {
        problems.clear();
        return true;
    }
    // The rebuild collects into its own list, so these are still the first pass's lines, cut to
    // five.
    problems = problems.mid(0, kReportedProblems);
    return false;
}

void Database_SQLite3Check::setObserver(Observer observer)
{
    g_observer.store(observer);
}
