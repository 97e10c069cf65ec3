#include "ResultPictureRecovery.h"

#include "ApplicationDatabase.h"
#include "DatabaseTableZelvorinPicturePlan.h"
#include "ErrorCodes.h"
#include "Halcon_PictureSpool.h"
#include "PrivateFileRecords.h"
#include "Process_Identity.h"
#include "Process_LifeLock.h"
#include "ResultPictureClaims.h"
#include "ResultPictureNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Row = DatabaseTableZelvorinPicturePlan::Dataset;

enum class Named { Yes, No, Unknown };

// The file name of a stored path, whichever separator it was written with.
QString fileNameOf(const QString& path)
{
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// Whether the result row of the picture's key names it. Asked without a report: a row that
// is gone is an answer, not an error.
Named namedByRow(ApplicationDatabase& database, const QString& pictureFile)
{
    const ResultPictureNames::Entry entry = ResultPictureNames::classify(QFileInfo(pictureFile).fileName());
    if (entry.type != ResultPictureNames::Entry::Picture)
        return Named::No;
    Database* connection = database.database();
    const auto quoted = [connection](const char* name) {
        return connection->sqlQuoteBegin() + QLatin1String(name) + connection->sqlQuoteEnd();
    };
    QSqlQuery query(*connection->getDatabase());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ") + quoted("PictureFilePath") + QStringLiteral(" FROM ")
                    + quoted(ResultPictureNames::tableOf(entry.kind)) + QStringLiteral(" WHERE ")
                    + quoted(ResultPictureNames::keyColumnOf(entry.kind)) + QLatin1Char('=')
                    + connection->sqlID(entry.id)))
        return Named::Unknown;
    if (!query.next())
        return Named::No;
    return fileNameOf(query.value(0).toString()) == QFileInfo(pictureFile).fileName() ? Named::Yes : Named::No;
}

// The folders of private files, each read at most once in a run: what lies beside a private
// file is found there, never by reading through the picture folder once per row.
class Folders {
public:
    const QStringList& namesIn(const QString& folder)
    {
        auto names = m_names.constFind(folder);
        if (names == m_names.cend())
            names = m_names.insert(folder, QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System));
        return names.value();
    }

    // The claims made for a private file.
    QStringList claimsOf(const QString& privateFile)
    {
        const QFileInfo file(privateFile);
        const QString folder = file.absolutePath();
        auto claims = m_claims.constFind(folder);
        if (claims == m_claims.cend())
            claims = m_claims.insert(folder, ResultPictureClaims::claimsByPrivateFile(folder, namesIn(folder)));
        return claims.value().value(file.fileName());
    }

    // Writes of file that were cut off: its private names, where nothing holds them.
    void removeCutOffWrites(const QString& file)
    {
        const QFileInfo info(file);
        const QString stem = QFile::decodeName(PrivateFileRecords::privateStem(QFile::encodeName(info.fileName())));
        const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return;
        for (const QString& name : namesIn(info.absolutePath()))
            if (name.startsWith(stem) && name.size() == stem.size() + PrivateFileRecords::kUniqueLength)
                PrivateFileRecords::removeIfLeft(folder, QFile::encodeName(name));
        ::close(folder);
    }

private:
    QHash<QString, QStringList> m_names;
    QHash<QString, QHash<QString, QStringList>> m_claims;
};

bool isSpool(const QString& privateFile)
{
    return privateFile.endsWith(QLatin1String(".spool"));
}

// The encoded picture of a private file: itself when the picture was written at once.
QString encodedOf(const QString& privateFile, const QString& pictureFile)
{
    return isSpool(privateFile) ? Halcon_PictureSpool::encodedFileFor(privateFile, pictureFile) : privateFile;
}

void removePrivateFiles(const QString& privateFile, Folders& folders)
{
    // The encoded file of a spool is named after the picture's suffix; the pictures are PNG.
    const QString encoded = encodedOf(privateFile, QStringLiteral("picture") + ResultPictureNames::pictureSuffix());
    for (const QString& file : {privateFile, encoded}) {
        QFile::remove(file);
        folders.removeCutOffWrites(file);
    }
}

// The picture takes its name from what the killed save left: 0 also when it had it already.
Errors::Type_Error finish(const QString& privateFile, const QString& pictureFile, bool& named)
{
    named = false;
    const Errors::Type_Error result = isSpool(privateFile) ? Halcon_PictureSpool::promote(privateFile, pictureFile)
                                                           : Halcon_PictureSpool::placeEncoded(privateFile, pictureFile);
    if (result == kFileMissing)
        return kNoError;
    named = result == kNoError;
    return result;
}

// A save of the database of that key that a gone process left; false to keep its row.
bool recoverSave(ApplicationDatabase& database, const Row& row, const QString& key, Folders& folders,
                 ResultPictureRecovery::Report& counts)
{
    const ResultPictureNames::Entry entry = ResultPictureNames::classify(QFileInfo(row.PrivateFile).fileName());
    if (entry.type != ResultPictureNames::Entry::PrivateFile || entry.databaseKey != key)
        return false;
    const Named named = row.PictureFile.isEmpty() ? Named::No : namedByRow(database, row.PictureFile);
    if (named == Named::Unknown)
        return false;
    if (named == Named::Yes) {
        bool given = false;
        const Errors::Type_Error code = finish(row.PrivateFile, row.PictureFile, given);
        // A damaged spool never becomes a picture; any other failure is tried again later.
        if (code != kNoError && code != kCannotLoad)
            return false;
        if (given)
            ++counts.named;
    }
    if (named == Named::No || QFile::exists(row.PrivateFile)) {
        removePrivateFiles(row.PrivateFile, folders);
        ++counts.removed;
    } else {
        folders.removeCutOffWrites(row.PrivateFile);
        folders.removeCutOffWrites(encodedOf(row.PrivateFile, row.PictureFile));
    }
    // The name is the picture's now, or nobody's. A save undone before its commit recorded no
    // name: its claims are those that say they are for its private file.
    if (!row.PictureFile.isEmpty())
        ResultPictureClaims::release(row.PictureFile, row.PrivateFile);
    if (named == Named::No)
        for (const QString& claim : folders.claimsOf(row.PrivateFile))
            QFile::remove(claim);
    QFile::remove(ResultPictureClaims::unfinishedClaimOf(QFileInfo(row.PrivateFile).absolutePath(),
                                                         QFileInfo(row.PrivateFile).fileName()));
    return true;
}

// Where the writer of a row held its life lock: beside its private file, or for a picture
// the pruning removes, in the work folder of the picture's folder.
QString lockFolderOf(const Row& row)
{
    if (!row.PrivateFile.isEmpty())
        return QFileInfo(row.PrivateFile).absolutePath();
    return ResultPictureNames::workFolder(QFileInfo(row.PictureFile).absolutePath());
}

// A name the pruning holds, to be given up once its record has ended.
struct RemovalClaim {
    QString pictureFile;
    QString owner;
};

// A picture the pruning of a gone process was to remove once its row was deleted; false to
// keep the record.
bool finishRemoval(ApplicationDatabase& database, const Row& row, const QString& key,
                   QList<RemovalClaim>& claims, ResultPictureRecovery::Report& counts)
{
    QFile::remove(
        ResultPictureClaims::unfinishedClaimOf(lockFolderOf(row), ResultPictureClaims::removalOwner(key, row.PlanID)));
    // Nothing but a picture of ours is ever removed on a record's word.
    if (ResultPictureNames::classify(QFileInfo(row.PictureFile).fileName()).type != ResultPictureNames::Entry::Picture)
        return true;
    const Named named = namedByRow(database, row.PictureFile);
    if (named == Named::Unknown)
        return false;
    if (named == Named::Yes)
        return true;
    // Held by the pruning since before its removal began, or taken now: the file under the name
    // is still the pruned picture. Held by another save: the name is that save's now.
    const QString owner = ResultPictureClaims::removalOwner(key, row.PlanID);
    const ResultPictureClaims::Result claim = ResultPictureClaims::claim(row.PictureFile, owner);
    if (claim == ResultPictureClaims::Taken
        && ResultPictureClaims::privateFileNameOf(ResultPictureClaims::claimFileOf(row.PictureFile)) != owner)
        return true;
    if (claim != ResultPictureClaims::Failed)
        claims.append({row.PictureFile, owner});
    if (QFile::remove(row.PictureFile))
        ++counts.removed;
    return true;
}

// Claims of the pruning of this database whose record had ended before the plan was read: a
// kill came between the two. A copy of the database has the same key and a plan of its own:
// while any program holds work of that key here, a claim whose record this plan lacks may be
// that program's, and stays for a later open.
void releaseEndedRemovals(const QString& workFolder, const QStringList& names, const QList<Row>& rows,
                          const QString& key)
{
    const QDir work(workFolder);
    for (const QString& name : names)
        if (Process_LifeLock::isFileOfScope(name, key)
            && Process_LifeLock::probe(work.filePath(name)) == Process_LifeLock::Held)
            return;
    QSet<Database::ID> recorded;
    for (const Row& row : rows)
        recorded.insert(row.PlanID);
    const QHash<QString, QStringList> claims = ResultPictureClaims::claimsByPrivateFile(workFolder, names);
    for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
        const Database::ID planId = ResultPictureClaims::removalPlanOf(it.key(), key);
        if (planId >= 0 && !recorded.contains(planId))
            for (const QString& claimFile : it.value())
                QFile::remove(claimFile);
    }
}

struct Owner {
    Process_Identity::State state = Process_Identity::Unknown;
    QString lockFile;
    bool kept = false;
};

} // namespace

Errors::Type_Error ResultPictureRecovery::run(ApplicationDatabase& database, const QString& pictureFolder, Report* report)
{
    Report counts;
    if (report)
        *report = counts;
    QString key;
    if (const Errors::Type_Error code = database.pictureKey(key); code != kNoError)
        return code;
    DatabaseTableZelvorinPicturePlan* plan = database.tablePicturePlan();
    plan->DeleteFinished(key);
    Folders folders;
    // Read before the plan: a claim of the pruning seen here whose row the plan no longer has
    // was left by a kill after its record ended (a pruning claims only once its rows are in).
    const QString work = pictureFolder.isEmpty() ? QString() : ResultPictureNames::workFolder(pictureFolder);
    const QStringList workNames = work.isEmpty() ? QStringList() : folders.namesIn(work);
    QList<Row> rows;
    if (const Errors::Type_Error code = plan->SelectAll(rows); code != kNoError)
        return code;

    QHash<QString, Owner> owners;
    QList<RemovalClaim> removalClaims;
    QList<Database::ID> done;
    for (const Row& row : std::as_const(rows)) {
        const QString lockFile = Process_LifeLock::fileOf(lockFolderOf(row), row.Owner, key);
        auto owner = owners.find(row.Owner + QLatin1Char('\n') + lockFile);
        if (owner == owners.end())
            owner = owners.insert(row.Owner + QLatin1Char('\n') + lockFile,
                                  {Process_Identity::stateOf(row.Owner, lockFile), lockFile, false});
        const bool finished = owner->state == Process_Identity::Gone
            && (row.PrivateFile.isEmpty() ? finishRemoval(database, row, key, removalClaims, counts)
                                          : recoverSave(database, row, key, folders, counts));
        if (finished) {
            done.append(row.PlanID);
        } else {
            ++counts.kept;
            if (owner->state == Process_Identity::Unknown)
                ++counts.unjudged;
            owner->kept = true;
        }
    }
    if (plan->Delete(done) != kNoError) {
        if (report)
            *report = counts;
        return kNoError;
    }
    for (const RemovalClaim& claim : std::as_const(removalClaims))
        ResultPictureClaims::release(claim.pictureFile, claim.owner);
    // The lock of a writer whose work is all done here goes with its last row, also the lock
    // of one killed before its first row: of the locks of this database's writers in the work
    // folder, every one left free, unless a row kept for later needs it.
    QSet<QString> needed;
    for (const Owner& owner : std::as_const(owners))
        if (owner.kept)
            needed.insert(owner.lockFile);
    for (const Owner& owner : std::as_const(owners))
        if (owner.state == Process_Identity::Gone && !needed.contains(owner.lockFile))
            Process_LifeLock::removeIfFree(owner.lockFile);
    if (!work.isEmpty()) {
        for (const QString& name : workNames)
            if (Process_LifeLock::isFileOfScope(name, key) && !needed.contains(QDir(work).filePath(name)))
                Process_LifeLock::removeIfFree(QDir(work).filePath(name));
        releaseEndedRemovals(work, workNames, rows, key);
    }
    if (report)
        *report = counts;
    return kNoError;
}
