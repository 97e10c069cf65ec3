#include "ModelMatchingPendingFiles.h"

#include "ModelMatchingSaveRecord.h"

#include <FilePlacing.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Nothing but a file (or nothing) may stand where a file is put or removed.
bool replaceable(const QString& target)
{
    const QFileInfo info(target);
    return !info.exists() || info.isFile();
}

void unlinkFile(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace

void ModelMatchingPendingFiles::setStepHook(StepHook hook)
{
    ModelMatchingSaveChanges::setStepHook(hook);
}

QList<ModelMatchingSaveRecovery::Unfinished> ModelMatchingPendingFiles::sweep(const QString& folder)
{
    return ModelMatchingSaveRecovery::sweep(folder);
}

ModelMatchingPendingFiles::ModelMatchingPendingFiles()
    : m_key(ModelMatchingSaveRecord::newKey())
{
}

ModelMatchingPendingFiles::~ModelMatchingPendingFiles()
{
    discard();
}

QString ModelMatchingPendingFiles::path(const QString& name) const
{
    return QDir(m_folder).filePath(name);
}

bool ModelMatchingPendingFiles::accept(const QString& target)
{
    const QFileInfo info(target);
    if (!m_record) {
        // A committed save left unfinished would otherwise be carried through later, over the
        // files of this one.
        for (const ModelMatchingSaveRecovery::Unfinished& save : sweep(info.path())) {
            for (const QString& file : save.files)
                m_blocked.append(QFileInfo(file).fileName());
        }
        auto record = std::make_unique<ModelMatchingSaveRecord>(info.path(), m_key);
        if (!record->isValid())
            return false;
        m_record = std::move(record);
        m_folder = info.path();
        ModelMatchingSaveChanges::step();
    } else if (QFileInfo(m_folder).absoluteFilePath() != info.absolutePath()) {
        // One record makes the save one step in one folder only.
        return false;
    }
    if (!replaceable(target) || m_blocked.contains(info.fileName()))
        return false;
    for (const ModelMatchingSaveChange& change : std::as_const(m_changes)) {
        if (change.target == info.fileName())
            return false;
    }
    return true;
}

QString ModelMatchingPendingFiles::replacement(const QString& target, bool keepSuffix)
{
    if (!accept(target))
        return QString();
    const QString written = ModelMatchingSaveRecord::privateName(target, QStringLiteral("saving"), m_key, keepSuffix);
    if (ModelMatchingSaveChanges::present(written))
        return QString();
    m_changes.append({QFileInfo(target).fileName(), QFileInfo(written).fileName(), QString()});
    return written;
}

bool ModelMatchingPendingFiles::removal(const QString& target)
{
    if (!accept(target))
        return false;
    m_changes.append({QFileInfo(target).fileName(), QString(), QString()});
    return true;
}

void ModelMatchingPendingFiles::onCommit(std::function<void()> action)
{
    m_actions.push_back(std::move(action));
}

bool ModelMatchingPendingFiles::prepare()
{
    for (ModelMatchingSaveChange& change : m_changes) {
        if (!change.written.isEmpty() && !syncFile(path(change.written)))
            return false;
        const QString target = path(change.target);
        if (!replaceable(target))
            return false;
        if (!ModelMatchingSaveChanges::present(target))
            continue;
        // Should the save fail half-way, a second name of the old file puts it back; a folder
        // without hard links gets a copy.
        const QString backup = ModelMatchingSaveRecord::privateName(target, QStringLiteral("keeping"), m_key, false);
        if (ModelMatchingSaveChanges::present(backup))
            return false;
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(backup).constData()) != 0
            && !(QFile::copy(target, backup) && syncFile(backup)))
            return false;
        change.backup = QFileInfo(backup).fileName();
        ModelMatchingSaveChanges::step();
    }
    return syncFolder(m_folder);
}

bool ModelMatchingPendingFiles::commit()
{
    if (m_record) {
        if (!prepare() || !m_record->commit(m_changes)) {
            if (m_record->stage() == ModelMatchingSaveRecord::Stage_Writing)
                discard();
            else
                undoCommitted();
            return false;
        }
        ModelMatchingSaveChanges::step();
        if (!ModelMatchingSaveChanges::place(m_folder, m_changes)) {
            undoCommitted();
            return false;
        }
        // Every target is in place: the second names serve nothing more.
        for (const ModelMatchingSaveChange& change : std::as_const(m_changes)) {
            if (!change.backup.isEmpty()) {
                unlinkFile(path(change.backup));
                ModelMatchingSaveChanges::step();
            }
        }
        // A record left here is carried through by the next load, which then changes nothing.
        m_record->finish();
        ModelMatchingSaveChanges::step();
        m_record.reset();
        m_changes.clear();
    }
    std::vector<std::function<void()>> actions;
    actions.swap(m_actions);
    for (const std::function<void()>& action : actions)
        action();
    return true;
}

void ModelMatchingPendingFiles::undoCommitted()
{
    m_record->startUndo();
    // Only a record that says so may be undone here: one that still says "placing" is carried
    // through by the next load.
    if (m_record->stage() == ModelMatchingSaveRecord::Stage_Undoing
        && ModelMatchingSaveChanges::undo(m_folder, m_changes)) {
        ModelMatchingSaveChanges::removeOwnFiles(m_folder, m_key);
        m_record->finish();
    }
    m_record.reset();
    m_changes.clear();
    m_actions.clear();
}

void ModelMatchingPendingFiles::discard()
{
    if (m_record && m_record->stage() == ModelMatchingSaveRecord::Stage_Writing) {
        for (const ModelMatchingSaveChange& change : std::as_const(m_changes)) {
            if (!change.written.isEmpty())
                unlinkFile(path(change.written));
            if (!change.backup.isEmpty())
                unlinkFile(path(change.backup));
        }
    }
    m_record.reset();
    m_changes.clear();
    m_actions.clear();
}
