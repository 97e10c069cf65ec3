#include "ResultPictureClaims.h"

#include "AppSettings.h"
#include "FilePlacing.h"
#include "ResultPictureNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".claim");
constexpr qsizetype kMaxNameBytes = 1024;

// Where links cannot be made: a file made only where none is, holding the name, synced before
// it counts.
ResultPictureClaims::Result claimWithFile(const QByteArray& path, const QByteArray& content)
{
    const int descriptor = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return errno == EEXIST ? ResultPictureClaims::Taken : ResultPictureClaims::Failed;
    const bool written = ::write(descriptor, content.constData(), size_t(content.size())) == content.size()
        && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (written)
        return ResultPictureClaims::Claimed;
    ::unlink(path.constData());
    return ResultPictureClaims::Failed;
}

} // namespace

QString ResultPictureClaims::claimFileOf(const QString& pictureFile)
{
    const QFileInfo picture(pictureFile);
    return QDir(ResultPictureNames::workFolder(picture.absolutePath())).filePath(picture.fileName() + kSuffix);
}

bool ResultPictureClaims::isClaimFileName(const QString& name)
{
    return name.endsWith(kSuffix) && name.size() > kSuffix.size();
}

ResultPictureClaims::Result ResultPictureClaims::claim(const QString& pictureFile, const QString& privateFile)
{
    const QString claimFile = claimFileOf(pictureFile);
    const QByteArray path = QFile::encodeName(claimFile);
    const QByteArray content = QFile::encodeName(QFileInfo(privateFile).fileName());
    Result result = Failed;
    // A link holds its text from the moment it exists: nothing to sync for it to say whose it is.
    if (::symlink(content.constData(), path.constData()) == 0)
        result = Claimed;
    else if (errno == EEXIST)
        return Taken;
    else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)
        result = claimWithFile(path, content);
    if (result != Claimed)
        return result;
    // Held through a power cut like the row that will name the picture.
    syncFolder(QFileInfo(claimFile).absolutePath());
    return Claimed;
}

bool ResultPictureClaims::isClaimed(const QString& pictureFile)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(claimFileOf(pictureFile)).constData(), &info) == 0 || errno != ENOENT;
}

void ResultPictureClaims::release(const QString& pictureFile, const QString& privateFile)
{
    const QString claimFile = claimFileOf(pictureFile);
    if (privateFileNameOf(claimFile) == QFileInfo(privateFile).fileName())
        QFile::remove(claimFile);
}

QString ResultPictureClaims::privateFileNameOf(const QString& claimFile)
{
    const QByteArray path = QFile::encodeName(claimFile);
    char target[kMaxNameBytes];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    if (length > 0 && length < qsizetype(sizeof target))
        return QFile::decodeName(QByteArray(target, length));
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
        if (!owner.isEmpty())
            claims[owner].append(claimFile);
    }
    return claims;
}
