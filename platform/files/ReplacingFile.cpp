#include "ReplacingFile.h"

#include "FilePlacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString privatePrefix(const QString& target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    return QDir(info.path()).filePath(name.startsWith(QLatin1Char('.')) ? name : QLatin1Char('.') + name);
}

// Whether path still names the file open at descriptor.
bool namesOpenFile(int descriptor, const QString& path)
{
    struct stat open {}, named {};
    return ::fstat(descriptor, &open) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target, Mode mode)
    : m_target(target)
    , m_mode(mode)
{
}

ReplacingFile::~ReplacingFile() = default;

bool ReplacingFile::write(const QString& target, const QByteArray& bytes, Mode mode)
{
    ReplacingFile file(target, mode);
    return file.open() && file.file().write(bytes) == bytes.size() && file.commit();
}

void ReplacingFile::removeLeftovers(const QString& target)
{
    const QFileInfo prefix(privatePrefix(target));
    const QRegularExpression privateName(QLatin1Char('^') + QRegularExpression::escape(prefix.fileName())
                                         + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir folder(prefix.path());
    const QStringList names = folder.entryList({prefix.fileName() + QStringLiteral(".??????")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!privateName.match(name).hasMatch())
            continue;
        const QString path = folder.filePath(name);
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        // A living writer holds its lock; the name must still lead to the file locked here.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && namesOpenFile(descriptor, path))
            ::unlink(QFile::encodeName(path).constData());
        ::close(descriptor);
    }
}

bool ReplacingFile::open()
{
    m_named = false;
    if (m_target.isEmpty())
        return false;
    // A cleaner may take a file made a moment ago, before its lock, for a leftover: then its
    // name is gone, and another is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto file = std::make_unique<QTemporaryFile>(privatePrefix(m_target) + QStringLiteral(".XXXXXX"));
        if (!file->open())
            return false;
        if (::flock(file->handle(), LOCK_EX) != 0)
            return false;
        if (namesOpenFile(file->handle(), file->fileName())) {
            m_file = std::move(file);
            return true;
        }
        file->setAutoRemove(false);
    }
    return false;
}

QFileDevice& ReplacingFile::file()
{
    return *m_file;
}

bool ReplacingFile::commit(const std::function<bool()>& stillWanted)
{
    if (!m_file)
        return false;
    const QFileInfo existing(m_target);
    const QFile::Permissions permissions = m_mode == Replace && existing.isFile() && !existing.isSymLink()
        ? existing.permissions()
        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // The bytes are on disk before the name changes: a cut power leaves the old file or the new.
    if (!m_file->setPermissions(permissions) || !syncWritten(*m_file))
        return false;
    if (stillWanted && !stillWanted())
        return false;
    // Still open, and so still locked: no cleaner takes it for a leftover before it is named.
    bool placed = false;
    if (m_mode == NewOnly) {
        m_named = renameWithoutReplacing(m_file->fileName(), m_target) == NewName::Renamed;
        placed = m_named && syncFolder(QFileInfo(m_target).absolutePath());
    } else {
        const Placing placing = renameIntoPlace(m_file->fileName(), m_target);
        m_named = placing != Placing::NotRenamed;
        placed = placing == Placing::Placed;
    }
    if (!m_named)
        return false;
    m_file->setAutoRemove(false);
    m_file->close();
    m_file.reset();
    return placed;
}

void ReplacingFile::discard()
{
    m_file.reset();
}
