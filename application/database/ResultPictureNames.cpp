/*
 * Builds and recognises the file names that tie pictures to database rows, and makes the work
 * folder inside the picture folder. fileName() is the one source of a picture's name: path() puts
 * it into a folder, and classify() builds it again to confirm what its pattern matched. All names
 * carry the application name from the settings, so the patterns are compiled for that name and
 * shared behind a mutex.
 */
#include "ResultPictureNames.h"

#include "AppSettings.h"
#include "PrivateFileRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kindName(ResultPictureNames::Kind kind)
{
    switch (kind) {
    case ResultPictureNames::Stitcher:
        return "Stitcher";
    case ResultPictureNames::StitcherPicture:
        return "StitcherPicture";
    default:
        return "Rack";
    }
}

// Picture names; private files, also cut off while written.
struct Patterns {
    QString applicationName;
    QRegularExpression picture;
    QRegularExpression privateFile;

    explicit Patterns(const QString& name)
        : applicationName(name)
    {
        const QString application = QRegularExpression::escape(name);
        // Eight digits are the least that fileName() pads to, and longer keys widen the number;
        // one of more than ten digits is not recognised. The application name is escaped because
        // it may hold characters with a meaning in a pattern.
        picture.setPattern(QStringLiteral("^%1_(\\d{8,10})_(Rack|Stitcher|StitcherPicture)\\.png$").arg(application));
        // StitcherPicture is absent because privatePrefix() writes Stitcher for it. The optional
        // tail matches a write that was cut off.
        privateFile.setPattern(QStringLiteral("^\\.%1_(Rack|Stitcher)_([0-9a-f]{32})_[0-9a-f]{32}\\.(png|spool)"
                                              "(%2[A-Za-z0-9]{6})?$")
                                   .arg(application, QRegularExpression::escape(QLatin1String(PrivateFileRecords::kMark))));
    }
};

// Made once per application name: a folder of many pictures is classified file by file. The
// copy shares the compiled patterns.
Patterns patternsOf(const QString& application)
{
    static QMutex lock;
    static Patterns cached{QString()};
    QMutexLocker locker(&lock);
    // One entry is kept, so another application name replaces it. Returning by value lets a caller
    // go on with its patterns after the lock is gone, even if another thread replaces the entry.
    if (cached.applicationName != application)
        cached = Patterns(application);
    return cached;
}

} // namespace

QString ResultPictureNames::fileName(Kind kind, Database::ID id)
{
    return QStringLiteral("%1_%2_%3.png")
        .arg(AppSettings::applicationName(), QString::asprintf("%08ld", long(id)), QLatin1String(kindName(kind)));
}

QString ResultPictureNames::path(const QString& folder, Kind kind, Database::ID id)
{
    return QDir(folder).filePath(fileName(kind, id));
}

QString ResultPictureNames::workFolder(const QString& pictureFolder)
{
    return QDir(pictureFolder).filePath(QStringLiteral(".%1_Work").arg(AppSettings::applicationName()));
}

bool ResultPictureNames::makeWorkFolder(const QString& pictureFolder)
{
    struct stat pictures {};
    if (::stat(QFile::encodeName(pictureFolder).constData(), &pictures) != 0)
        return false;
    const QByteArray work = QFile::encodeName(workFolder(pictureFolder));
    // A folder that already exists is accepted with its mode and group untouched; a plain file
    // under that name is a failure.
    if (::mkdir(work.constData(), pictures.st_mode & 0777) != 0)
        return errno == EEXIST && QFileInfo(QFile::decodeName(work)).isDir();
    // Every account that saves into the picture folder saves here too, whatever this one's
    // umask: the picture folder's mode and group, its group's rights only where it has that
    // group.
    mode_t mode = pictures.st_mode & 07777;
    struct stat made {};
    // The chown comes before the chmod because its outcome decides the mode. For a picture folder
    // of mode 02770 whose group cannot be given, 02770 becomes 0700, so the group the folder was
    // made with gets no rights meant for another.
    if (::stat(work.constData(), &made) == 0 && made.st_gid != pictures.st_gid
        && ::chown(work.constData(), uid_t(-1), pictures.st_gid) != 0)
        mode &= ~mode_t(S_ISGID | S_IRWXG);
    ::chmod(work.constData(), mode);
    return true;
}

namespace {

// The rows that name pictures of each kind: table and key column.
struct RowsOfKind {
    const char* table;
    const char* key;
};

RowsOfKind rowsOf(ResultPictureNames::Kind kind)
{
    switch (kind) {
    case ResultPictureNames::Stitcher:
        return {"ZelvorinImageStitcher", "ImageStitcherID"};
    case ResultPictureNames::StitcherPicture:
        return {"ZelvorinImageStitcherPicture", "ImageStitcherPictureID"};
    default:
        return {"ZelvorinRack", "RackID"};
    }
}

} // namespace

const char* ResultPictureNames::tableOf(Kind kind)
{
    // The struct is a temporary, but its members point to string literals, so the returned pointer
    // stays valid.
    return rowsOf(kind).table;
}

const char* ResultPictureNames::keyColumnOf(Kind kind)
{
    return rowsOf(kind).key;
}

QString ResultPictureNames::privatePrefix(Kind kind, const QString& databaseKey)
{
    // The stitched picture and the position pictures share theirs.
    return QStringLiteral(".%1_%2_%3_").arg(AppSettings::applicationName(),
                                            QLatin1String(kind == Rack ? "Rack" : "Stitcher"), databaseKey);
}

QString ResultPictureNames::pictureSuffix()
{
    return QStringLiteral(".png");
}

bool ResultPictureNames::isDatabaseKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(key).hasMatch();
}

ResultPictureNames::Entry ResultPictureNames::classify(const QString& name)
{
    const Patterns patterns = patternsOf(AppSettings::applicationName());
    Entry entry;
    if (const QRegularExpressionMatch match = patterns.privateFile.match(name); match.hasMatch()) {
        entry.type = Entry::PrivateFile;
        // Stitcher here may also mean a position picture, as both share one private prefix.
        entry.kind = match.captured(1) == QLatin1String("Rack") ? Rack : Stitcher;
        entry.databaseKey = match.captured(2);
        return entry;
    }
    const QRegularExpressionMatch match = patterns.picture.match(name);
    if (!match.hasMatch())
        return entry;
    bool ok = false;
    const qlonglong id = match.captured(1).toLongLong(&ok);
    // Ten digits can exceed the key type, so the range is checked on the 64-bit number before it
    // is narrowed.
    if (!ok || id < 0 || id > std::numeric_limits<Database::ID>::max())
        return entry;
    const QString kind = match.captured(2);
    entry.kind = kind == QLatin1String("Rack") ? Rack : kind == QLatin1String("Stitcher") ? Stitcher : StitcherPicture;
    // "0000000042" passes the pattern and gives 42, whose own name has "00000042", so it ends as
    // Other. A fresh Entry is returned then, because kind and id are already set here.
    entry.id = Database::ID(id);
    // "%08ld" of the key: the name of another key is no name of ours.
    if (name != fileName(entry.kind, entry.id))
        return Entry();
    entry.type = Entry::Picture;
    return entry;
}
