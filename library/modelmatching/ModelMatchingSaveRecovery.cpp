#include "ModelMatchingSaveRecovery.h"

#include "ModelMatchingSaveChanges.h"
#include "ModelMatchingSaveRecord.h"

#include <FilePlacing.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <unistd.h>

namespace {

// A record is a few lines; anything longer is none of this program's.
constexpr qint64 c_maximumRecordSize = 1024 * 1024;

QByteArray readRecord(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(c_maximumRecordSize) : QByteArray();
}

// Restores the old targets from a record of an earlier form: it lists nothing, and the second
// names of the old targets are all that tells them.
bool undoUnlisted(const QDir& folder, const QString& key)
{
    for (const QString& target : ModelMatchingSaveChanges::targetsOfOwnFiles(folder.path(), key)) {
        const QString kept = ModelMatchingSaveRecord::privateName(folder.filePath(target), QStringLiteral("keeping"),
                                                                  key, false);
        if (ModelMatchingSaveChanges::present(kept)
            && renameIntoPlace(kept, folder.filePath(target)) == Placing::NotRenamed)
            return false;
    }
    return syncFolder(folder.path());
}

// What a record says its save changes: its list, or what its files stand for.
QStringList filesOf(const QDir& folder, const QString& key, const QByteArray& text)
{
    ModelMatchingSaveChangeList changes;
    QStringList names;
    if (ModelMatchingSaveChanges::parse(text, key, changes)) {
        for (const ModelMatchingSaveChange& change : std::as_const(changes))
            names.append(change.target);
    } else {
        names = ModelMatchingSaveChanges::targetsOfOwnFiles(folder.path(), key);
    }
    QStringList files;
    for (const QString& name : std::as_const(names))
        files.append(folder.filePath(name));
    return files;
}

// Sets right the save of key whose record (at stage) is locked at descriptor: false when it
// cannot be.
bool setRight(const QDir& folder, const QString& key, const QString& stage, int descriptor)
{
    if (stage == QLatin1String("placing") || stage == QLatin1String("undoing")) {
        QFile file;
        if (!file.open(descriptor, QIODevice::ReadOnly))
            return false;
        const QByteArray text = file.read(c_maximumRecordSize);
        ModelMatchingSaveChangeList changes;
        if (ModelMatchingSaveChanges::parse(text, key, changes)) {
            if (!(stage == QLatin1String("placing") ? ModelMatchingSaveChanges::place(folder.path(), changes)
                                                    : ModelMatchingSaveChanges::undo(folder.path(), changes)))
                return false;
        } else if (!(text.isEmpty() && stage == QLatin1String("placing") && undoUnlisted(folder, key))) {
            return false;
        }
    }
    // "opening" and "writing" changed no target yet; "placed" had put every one in place.
    ModelMatchingSaveChanges::removeOwnFiles(folder.path(), key);
    return true;
}

} // namespace

namespace ModelMatchingSaveRecovery {

QList<Unfinished> sweep(const QString& folder)
{
    const QDir dir(folder);
    static const QRegularExpression recordName(
        QStringLiteral("^\\.pending-([0-9a-f]{16})\\.(opening|writing|placing|undoing|placed)$"));
    QList<Unfinished> unfinished;
    for (const QString& name : dir.entryList({QStringLiteral(".pending-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = recordName.match(name);
        if (!match.hasMatch())
            continue;
        const QString key = match.captured(1), stage = match.captured(2);
        const QString path = dir.filePath(name);
        const bool changing = stage == QLatin1String("placing") || stage == QLatin1String("undoing");
        const int descriptor = ModelMatchingSaveRecord::lockUnheld(path);
        if (descriptor < 0) {
            if (changing)
                unfinished.append({path, filesOf(dir, key, readRecord(path))});
            continue;
        }
        if (setRight(dir, key, stage, descriptor)) {
            ::unlink(QFile::encodeName(path).constData());
            syncFolder(folder);
            ModelMatchingSaveChanges::step();
        } else {
            unfinished.append({path, filesOf(dir, key, readRecord(path))});
        }
        ::close(descriptor);
    }
    return unfinished;
}

QList<Unfinished> touching(const QList<Unfinished>& unfinished, const QStringList& files)
{
    QList<Unfinished> result;
    for (const Unfinished& save : unfinished) {
        const auto changes = [&save](const QString& file) {
            const QString path = QFileInfo(file).absoluteFilePath();
            return std::any_of(save.files.cbegin(), save.files.cend(),
                               [&path](const QString& changed) { return QFileInfo(changed).absoluteFilePath() == path; });
        };
        if (std::any_of(files.cbegin(), files.cend(), changes))
            result.append(save);
    }
    return result;
}

} // namespace ModelMatchingSaveRecovery
