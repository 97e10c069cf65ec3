/*
 * Reserves picture names through small marker entries on disk, so the file system itself decides
 * between rival processes. claim first tries a symbolic link, whose creation fails when the name
 * exists, and falls back to a file renamed into place. privateFileNameOf reads either form back,
 * and release, isLeftFor and claimsByPrivateFile rest on it. Owners are compared by bare file
 * name, without the folder.
 */
#include "ResultPictureClaims.h"

#include "AppSettings.h"
#include "FilePlacing.h"
#include "Halcon_PictureSpool.h"
#include "ResultPictureNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".claim");
const QString kUnfinishedSuffix = QStringLiteral(".claiming");
constexpr qsizetype kMaxNameBytes = 1024;

std::atomic<bool> g_linksAllowed{true};

// Where links cannot be made: the name written and synced under a file named after its owner,
// which then takes the claim's name only where none is. A claim always says whose it is; a
// kill before leaves that file, which the recovery of the owner's save removes.
ResultPictureClaims::Result claimWithFile(const QString& claimFile, const QString& ownerName)
{
    // Named after the owner, so rivals for one picture write to different files, and a leftover of
    // the same owner is simply overwritten.
    const QString unfinished = ResultPictureClaims::unfinishedClaimOf(QFileInfo(claimFile).absolutePath(), ownerName);
    QFile file(unfinished);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ResultPictureClaims::Failed;
    Halcon_PictureSpool::step("claiming");
    const QByteArray content = QFile::encodeName(ownerName);
    // Synced before the rename, so that a claim under its final name already has its content on
    // disk.
    const bool written = file.write(content) == content.size() && syncWritten(file);
    file.close();
    const NewName placed = written ? renameWithoutReplacing(unfinished, claimFile) : NewName::Failed;
    if (placed == NewName::Renamed)
        return ResultPictureClaims::Claimed;
    // Also reached when writing failed. If the file stayed, isLeftFor would go on reporting a
    // half-made claim.
    QFile::remove(unfinished);
    return placed == NewName::NameTaken ? ResultPictureClaims::Taken : ResultPictureClaims::Failed;
}

} // namespace

QString ResultPictureClaims::claimFileOf(const QString& pictureFile)
{
    const QFileInfo picture(pictureFile);
    // A picture plate.tif gives plate.tif.claim; the extension stays, so plate.tif and plate.png
    // have separate claims.
    return QDir(ResultPictureNames::workFolder(picture.absolutePath())).filePath(picture.fileName() + kSuffix);
}

bool ResultPictureClaims::isClaimFileName(const QString& name)
{
    // The bare suffix is no claim, and a name ending in .claiming does not match either, so
    // half-made claims are left out.
    return name.endsWith(kSuffix) && name.size() > kSuffix.size();
}

ResultPictureClaims::Result ResultPictureClaims::claim(const QString& pictureFile, const QString& privateFile)
{
    const QString claimFile = claimFileOf(pictureFile);
    const QString ownerName = QFileInfo(privateFile).fileName();
    const QByteArray path = QFile::encodeName(claimFile);
    // Stays Failed for errors not handled below: a missing work folder gives ENOENT, and the file
    // fallback is not tried.
    Result result = Failed;
    // A link holds its text from the moment it exists: nothing to sync for it to say whose it is.
    if (g_linksAllowed.load() && ::symlink(QFile::encodeName(ownerName).constData(), path.constData()) == 0)
        result = Claimed;
    else if (g_linksAllowed.load() && errno == EEXIST)
        return Taken;
    else if (!g_linksAllowed.load() || errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)
        result = claimWithFile(claimFile, ownerName);
    if (result != Claimed)
        return result;
    // Held through a power cut like the row that will name the picture.
    syncFolder(QFileInfo(claimFile).absolutePath());
    return Claimed;
}

QString ResultPictureClaims::unfinishedClaimOf(const QString& workFolder, const QString& ownerName)
{
    return QDir(workFolder).filePath(ownerName + kUnfinishedSuffix);
}

void ResultPictureClaims::setLinksAllowed(bool allowed)
{
    // Affects new claims only; existing ones of both forms remain readable.
    g_linksAllowed.store(allowed);
}

bool ResultPictureClaims::isClaimed(const QString& pictureFile)
{
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and take a claim whose private file is
    // gone for a free name. Errors other than ENOENT count as claimed, so a doubtful name is not
    // used.
    return ::lstat(QFile::encodeName(claimFileOf(pictureFile)).constData(), &info) == 0 || errno != ENOENT;
}

bool ResultPictureClaims::release(const QString& pictureFile, const QString& privateFile)
{
    const QString claimFile = claimFileOf(pictureFile);
    // True also when no claim exists or it names another file, which is then left alone.
    return privateFileNameOf(claimFile) != QFileInfo(privateFile).fileName() || QFile::remove(claimFile);
}

bool ResultPictureClaims::isLeftFor(const QString& pictureFile, const QString& privateFile)
{
    const QFileInfo file(privateFile);
    // The half-made file is sought beside the private file, so that file must lie in the work
    // folder where claimWithFile writes.
    return (!pictureFile.isEmpty() && privateFileNameOf(claimFileOf(pictureFile)) == file.fileName())
        || QFileInfo::exists(unfinishedClaimOf(file.absolutePath(), file.fileName()));
}

QString ResultPictureClaims::privateFileNameOf(const QString& claimFile)
{
    const QByteArray path = QFile::encodeName(claimFile);
    char target[kMaxNameBytes];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    // readlink adds no terminating zero, hence the explicit length. A completely filled buffer may
    // hold a cut name and is refused.
    if (length > 0 && length < qsizetype(sizeof target))
        return QFile::decodeName(QByteArray(target, length));
    // EINVAL means the entry is no link, so it is read as a file; a missing claim ends here with
    // an empty name.
    if (length >= 0 || errno != EINVAL)
        return QString();
    QFile file(claimFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QFile::decodeName(file.read(kMaxNameBytes));
}

namespace {

QString removalPrefix(const QString& databaseKey)
{
    // Both values go in with one arg call, so a percent sign in the first is not taken for a
    // marker.
    return QStringLiteral(".%1_Removal_%2_").arg(AppSettings::applicationName(), databaseKey);
}

} // namespace

QString ResultPictureClaims::removalOwner(const QString& databaseKey, Database::ID planId)
{
    return removalPrefix(databaseKey) + QString::number(planId);
}

Database::ID ResultPictureClaims::removalPlanOf(const QString& owner, const QString& databaseKey)
{
    const QString prefix = removalPrefix(databaseKey);
    if (!owner.startsWith(prefix))
        return -1;
    bool ok = false;
    // The whole rest must be a number: for key a, an owner made with key a_5 and plan 7 leaves 5_7
    // and gives -1.
    const Database::ID planId = owner.mid(prefix.size()).toInt(&ok);
    return ok && planId >= 0 ? planId : -1;
}

QHash<QString, QStringList> ResultPictureClaims::claimsByPrivateFile(const QString& folder, const QStringList& names)
{
    QHash<QString, QStringList> claims;
    const QDir dir(folder);
    for (const QString& name : names) {
        if (!isClaimFileName(name))
            continue;
        const QString claimFile = dir.filePath(name);
        const QString owner = privateFileNameOf(claimFile);
        // One private file can own several claims, hence a list; unreadable claims are left out.
        if (!owner.isEmpty())
            claims[owner].append(claimFile);
    }
    return claims;
}
