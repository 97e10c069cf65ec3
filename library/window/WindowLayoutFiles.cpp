#include "WindowLayoutFiles.h"

#include "QuendralLibrary.h"
#include "ReplacingFile.h"
#include "WindowLayoutStore.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kFolder = "settings/window";

std::atomic<bool> g_unsavedTold{false};

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The bytes of the regular file at path; notAFile where something else stands, a link too: a link
// may lead anywhere, and is never followed.
bool readFile(const QString& path, QByteArray* bytes, bool* notAFile)
{
    *notAFile = false;
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    if (path.isEmpty() || ::lstat(name.constData(), &entry) != 0)
        return false;
    *notAFile = !S_ISREG(entry.st_mode);
    // Neither following nor waiting: a link or a pipe may have taken the file's place meanwhile.
    const int descriptor =
        *notAFile ? -1 : ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (descriptor < 0) {
        *notAFile = *notAFile || errno == ELOOP;
        return false;
    }
    QFile file;
    if (::fstat(descriptor, &entry) != 0 || !S_ISREG(entry.st_mode)
        || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *notAFile = !S_ISREG(entry.st_mode);
        ::close(descriptor);
        return false;
    }
    *bytes = file.readAll();
    return true;
}

QString kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("a file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("something that is no file");
}

// What lstat found at name; for a link, also the kind of what it leads to, which is not opened.
QString kindAt(const QByteArray& name, const struct stat& entry)
{
    if (!S_ISLNK(entry.st_mode))
        return kindOf(entry.st_mode);
    struct stat target {};
    return ::stat(name.constData(), &target) == 0 ? QStringLiteral("a link to ") + kindOf(target.st_mode)
                                                  : QStringLiteral("a link to nothing");
}

// What stands in a layout file's place and is not a file: removed where it is this program's to
// remove. An empty folder goes (rmdir takes no other); any other entry that is not a folder is a
// name, which the next save would replace anyway: a link goes itself, never what it leads to. A
// regular file saved there meanwhile stays.
void dropNotAFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QString what;
    int error = 0;
    const bool removed = WindowLayoutStore::inTurn(path, [&] {
        struct stat now {};
        if (::lstat(name.constData(), &now) != 0 || S_ISREG(now.st_mode))
            return false;
        what = kindAt(name, now);
        const int result = S_ISDIR(now.st_mode) ? ::rmdir(name.constData()) : ::unlink(name.constData());
        error = result == 0 ? 0 : errno;
        return result == 0;
    });
    if (removed) {
        qWarning().noquote()
            << QStringLiteral("Window layout file \"%1\" dropped: %2 in place of the file").arg(path, what);
        return;
    }
    // Gone meanwhile, or saved as a file.
    struct stat entry {};
    if (::lstat(name.constData(), &entry) != 0 || S_ISREG(entry.st_mode))
        return;
    const QString unwritable = WindowLayoutFiles::whyUnwritable();
    if (!unwritable.isEmpty()) {
        WindowLayoutFiles::tellUnsaved();
        return;
    }
    qWarning().noquote() << QStringLiteral("Window layout file \"%1\" not read: %2 in place of the file is left there "
                                           "(%3); this part of the layout is not saved until it is moved away")
                                .arg(path, kindAt(name, entry),
                                     error ? systemWords(error) : QStringLiteral("its turn did not come"));
}

} // namespace

namespace WindowLayoutFiles {

QString folder()
{
    return QLatin1String(kFolder);
}

QString path(const QString& baseName, const char* extension)
{
    const QString server = QuendralLibrary::IsAutomationServer() ? QStringLiteral(".COM") : QString();
    return folder() + QLatin1Char('/') + baseName + server + QLatin1String(extension);
}

bool read(const QString& path, QByteArray* bytes)
{
    bool notAFile = false;
    if (readFile(path, bytes, &notAFile))
        return true;
    if (notAFile)
        dropNotAFile(path);
    return false;
}

bool write(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    if (WindowLayoutStore::inTurn(path, [&] { return ReplacingFile::write(path, bytes); }))
        return true;
    if (!whyUnwritable().isEmpty())
        tellUnsaved();
    return false;
}

bool drop(const QString& path, const QByteArray& judged, const QString& why)
{
    const bool dropped = WindowLayoutStore::inTurn(path, [&] {
        QByteArray bytes;
        bool notAFile = false;
        return readFile(path, &bytes, &notAFile) && bytes == judged && QFile::remove(path);
    });
    if (dropped)
        qWarning().noquote() << QStringLiteral("Window layout file \"%1\" dropped: %2").arg(path, why);
    return dropped;
}

QString whyUnwritable()
{
    if (::access(kFolder, W_OK) == 0)
        return QString();
    const int error = errno;
    return error == ENOENT ? QString() : systemWords(error);
}

void tellUnsaved(const QString& line)
{
    if (g_unsavedTold.exchange(true))
        return;
    qWarning().noquote() << (line.isEmpty() ? QStringLiteral("Window layouts are not saved: the folder \"%1\" cannot "
                                                             "be written (%2)")
                                                  .arg(folder(), whyUnwritable())
                                            : line);
}

} // namespace WindowLayoutFiles
