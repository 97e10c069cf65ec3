/*
 * Turns a save's change list into checksummed text and back, and carries the list out or reverses
 * it on disk. Neither place nor undo keeps a progress mark: both tell from the files still present
 * which changes are done, which is what lets them be run again. The private names carry the save's
 * key, and one shared pattern recognises them for parsing, clean-up and finding targets. Clean-up
 * has to come after placing or undoing, because it deletes the very files those two work from.
 */
#include "ModelMatchingSaveChanges.h"

#include <FilePlacing.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One hook for the whole process; atomic, so it can be set while another thread is saving.
std::atomic<ModelMatchingSaveChanges::StepHook> g_stepHook{nullptr};

const QByteArray c_header = QByteArrayLiteral("save-record 1\n");
const QByteArray c_end = QByteArrayLiteral("end ");

// Hex digits contain no tab or newline, so the sum fits on the record's last line.
QByteArray checksum(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// Keeps a name read from a record from leading out of the folder.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// ".<stem>.<purpose>-<key>" and then what suffix matches; the third group holds that part.
QRegularExpression ownFiles(const QString& purposes, const QString& key, const QString& suffix)
{
    // The purposes go in as a pattern, so "saving|keeping" matches either; the key is escaped and
    // matches literally. ".part.saving-<key>.shm" gives "part" and ".shm" as first and third
    // group.
    return QRegularExpression(
        QStringLiteral("^\\.(.+)\\.(%1)-%2(%3)$").arg(purposes, QRegularExpression::escape(key), suffix));
}

// The ending a private file repeats from its target.
const QString c_targetEnding = QStringLiteral("(?:\\.[^.]*)?");

// The names start with a dot, so without QDir::Hidden none would be listed.
QStringList hiddenEntries(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// A file already gone counts as removed, so a repeated run does not stop at work done earlier.
bool removed(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

} // namespace

namespace ModelMatchingSaveChanges {

void setStepHook(StepHook hook)
{
    g_stepHook.store(hook);
}

void step()
{
    if (const StepHook hook = g_stepHook.load())
        hook();
}

bool present(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Percent-encoding keeps a tab or newline in a file name from being read as a separator. The
// checksum covers the header and all change lines.
QByteArray format(const ModelMatchingSaveChangeList& changes)
{
    QByteArray text = c_header;
    for (const ModelMatchingSaveChange& change : changes) {
        text += QUrl::toPercentEncoding(change.target) + '\t' + QUrl::toPercentEncoding(change.written) + '\t'
            + QUrl::toPercentEncoding(change.backup) + '\n';
    }
    return text + c_end + checksum(text) + '\n';
}

// On false, changes may already hold the lines accepted before the bad one.
bool parse(const QByteArray& text, const QString& key, ModelMatchingSaveChangeList& changes)
{
    changes.clear();
    // The newline found here still belongs to the checksummed text, hence endAt + 1 below. For an
    // empty list it is the header's own newline, and the text parses to no changes.
    const qsizetype endAt = text.lastIndexOf('\n' + c_end);
    if (!text.startsWith(c_header) || endAt < 0 || text.mid(endAt + 1) != c_end + checksum(text.left(endAt + 1)) + '\n')
        return false;
    const QRegularExpression written = ownFiles(QStringLiteral("saving"), key, c_targetEnding);
    const QRegularExpression backup = ownFiles(QStringLiteral("keeping"), key, QString());
    const QList<QByteArray> lines = text.mid(c_header.size(), endAt + 1 - c_header.size()).split('\n');
    // The text ends in a newline, so split leaves an empty last piece: two changes give three
    // pieces, and the last is skipped.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        if (fields.size() != 3)
            return false;
        ModelMatchingSaveChange change{QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(0))),
                                       QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(1))),
                                       QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(2)))};
        if (!isPlainName(change.target) || change.target.startsWith(QLatin1String(".pending-"))
            || (!change.written.isEmpty() && !(isPlainName(change.written) && written.match(change.written).hasMatch()))
            || (!change.backup.isEmpty() && !(isPlainName(change.backup) && backup.match(change.backup).hasMatch())))
            return false;
        changes.append(change);
    }
    return true;
}

// A private file that is missing was placed by an earlier run and is passed over. On false, the
// changes before the failing one stay placed.
bool place(const QString& folder, const ModelMatchingSaveChangeList& changes)
{
    const QDir dir(folder);
    for (const ModelMatchingSaveChange& change : changes) {
        const QString target = dir.filePath(change.target);
        if (change.written.isEmpty()) {
            if (!removed(target))
                return false;
        } else if (const QString written = dir.filePath(change.written); present(written)) {
            // Replaces the target in one step: no moment without either file.
            if (renameIntoPlace(written, target) == Placing::NotRenamed)
                return false;
        }
        step();
    }
    return syncFolder(folder);
}

// Needs the second names still in the folder; without them a replaced target cannot be brought
// back.
bool undo(const QString& folder, const ModelMatchingSaveChangeList& changes)
{
    const QDir dir(folder);
    for (const ModelMatchingSaveChange& change : changes) {
        const QString target = dir.filePath(change.target);
        if (!change.written.isEmpty()) {
            const QString written = dir.filePath(change.written);
            // Not placed yet, or placed where no file was.
            if (present(written) ? !removed(written) : change.backup.isEmpty() && !removed(target))
                return false;
        }
        // An empty backup has to be ruled out first, since filePath of an empty name leads to the
        // folder itself, which is present. A listed second name that is missing has nothing left
        // to restore.
        if (const QString backup = dir.filePath(change.backup); !change.backup.isEmpty() && present(backup)
            && renameIntoPlace(backup, target) == Placing::NotRenamed)
            return false;
        step();
    }
    return syncFolder(folder);
}

// The pattern takes any further endings after the key, such as ".part.saving-<key>.shm.tmp". A
// file that cannot be removed is skipped without a report.
void removeOwnFiles(const QString& folder, const QString& key)
{
    const QRegularExpression own = ownFiles(QStringLiteral("saving|keeping"), key, QStringLiteral("(?:\\..*)?"));
    for (const QString& entry : hiddenEntries(folder)) {
        if (own.match(entry).hasMatch())
            removed(QDir(folder).filePath(entry));
    }
}

QStringList targetsOfOwnFiles(const QString& folder, const QString& key)
{
    // Names of the writers' own temporary files carry a second ending and stand for nothing.
    const QRegularExpression own = ownFiles(QStringLiteral("saving|keeping"), key, c_targetEnding);
    QStringList targets;
    for (const QString& entry : hiddenEntries(folder)) {
        const QRegularExpressionMatch match = own.match(entry);
        // ".part.saving-<key>.shm" and ".part.shm.keeping-<key>" both yield "part.shm", so
        // duplicates are dropped below.
        const QString target = match.captured(1) + match.captured(3);
        if (match.hasMatch() && !targets.contains(target))
            targets.append(target);
    }
    return targets;
}

} // namespace ModelMatchingSaveChanges
