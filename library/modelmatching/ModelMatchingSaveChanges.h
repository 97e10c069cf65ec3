#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One change of a save in its folder, by file name: a private file that takes a target's name,
// or a target that goes; with the second name that keeps the old target until the save is
// over.
struct ModelMatchingSaveChange {
    QString target;  // file name in the folder
    QString written; // the private file that takes target's name; empty: target goes
    QString backup;  // second name of the old target; empty: there was none
    bool operator==(const ModelMatchingSaveChange& other) const = default;
};
using ModelMatchingSaveChangeList = QList<ModelMatchingSaveChange>;

// What a save and whoever finds it killed do with its changes. Placing and undoing each work
// from any point that a run of either reached before, so a kill during one leaves only more of
// the same work for the next run.
namespace ModelMatchingSaveChanges {

// Called after each step that changes a file on disk; lets a test end the process there.
using StepHook = void (*)();
void setStepHook(StepHook hook);
void step();

// The text of a save's record, and back. parse refuses (false) a text that is not a whole
// list written by format for the save of key: each target a plain name that is no record,
// each private file and second name one of that save.
QByteArray format(const ModelMatchingSaveChangeList& changes);
bool parse(const QByteArray& text, const QString& key, ModelMatchingSaveChangeList& changes);

// Each private file left takes its target's name and each target to go goes; the folder is
// then synced. false at the first step that fails.
bool place(const QString& folder, const ModelMatchingSaveChangeList& changes);
// Each target back as it was: private files and what took the place of a missing target go,
// second names take their targets' names again; the folder is then synced.
bool undo(const QString& folder, const ModelMatchingSaveChangeList& changes);

// Every private file and second name of the save of key in folder (a writer's own temporary
// files of those names too) is removed.
void removeOwnFiles(const QString& folder, const QString& key);
// The targets that the private files and second names of key in folder stand for: what a
// record names when its list cannot be read.
QStringList targetsOfOwnFiles(const QString& folder, const QString& key);

// Whether anything, a dangling link too, has the name.
bool present(const QString& path);

} // namespace ModelMatchingSaveChanges
