#pragma once

#include "ModelMatchingSaveChanges.h"
#include "ModelMatchingSaveRecovery.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ModelMatchingSaveRecord;

// The files of one save in one folder, put in place together: each is written beside its
// target under a private name and takes the target's name on commit, which also removes the
// targets that are to go. Until then, and when the object goes without a commit, every target
// stays as it was and what was written for it is removed. The save's record
// (ModelMatchingSaveRecord) makes the commit one step also for a kill or a power cut: the
// next load of the folder carries a committed save through and undoes any other
// (ModelMatchingSaveRecovery), so it finds the old files or the new ones, never some of each.
class ModelMatchingPendingFiles {
public:
    // Called after each step that changes a file on disk; lets a test end the process there.
    using StepHook = ModelMatchingSaveChanges::StepHook;
    static void setStepHook(StepHook hook);
    // Sets right what killed saves left in folder; the saves that stay unfinished come back.
    static QList<ModelMatchingSaveRecovery::Unfinished> sweep(const QString& folder);

    ModelMatchingPendingFiles();
    ~ModelMatchingPendingFiles();
    ModelMatchingPendingFiles(const ModelMatchingPendingFiles&) = delete;
    ModelMatchingPendingFiles& operator=(const ModelMatchingPendingFiles&) = delete;

    // A free private name beside target for a writer to fill (target's last suffix repeated at
    // its end when keepSuffix); it takes target's name on commit. Empty when target cannot be
    // replaced: something other than a file stands there, it lies in another folder than the
    // save's first target, or a save that did not end changes it.
    QString replacement(const QString& target, bool keepSuffix = true);
    // target goes on commit; false when it cannot, as for replacement.
    bool removal(const QString& target);
    // Runs after a commit that put every target in place.
    void onCommit(std::function<void()> action);
    // true when every target is in place; the actions have run then. false leaves every target
    // as it was, or, should even undoing fail, leaves the record for the next load to finish.
    bool commit();

private:
    // Makes the record and sets right what killed saves left in the folder of the first
    // target; false for a target that this save cannot change.
    bool accept(const QString& target);
    // Every changed target gets a second name, every written file is synced: false when not.
    bool prepare();
    void undoCommitted();
    void discard();
    QString path(const QString& name) const;

    const QString m_key;
    QString m_folder;
    std::unique_ptr<ModelMatchingSaveRecord> m_record;
    // Names of the folder's files that unfinished saves change.
    QStringList m_blocked;
    ModelMatchingSaveChangeList m_changes;
    std::vector<std::function<void()>> m_actions;
};
