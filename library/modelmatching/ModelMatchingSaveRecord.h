#pragma once

#include "ModelMatchingSaveChanges.h"

#include <QString>

// The record that one save keeps in the folder of the files it changes. The save's private
// files carry its key in their names, hidden and without the ending of the file they stand
// for, so that no list of settings files shows them. While they are written the record is
// empty and named "writing": no target has changed. Once they are on disk the record lists
// every change, is synced and takes the name "placing": from that instant the save counts as
// made, and whoever finds it unfinished carries it through. A save that fails after that
// undoes its changes under the name "undoing". The saving process holds a lock on the record
// while it lives, so that another never takes a running save for a killed one.
class ModelMatchingSaveRecord {
public:
    enum Stage { Stage_Writing, Stage_Placing, Stage_Undoing };

    // The record of key in folder, "writing" and locked; isValid() is false when it cannot be
    // made.
    ModelMatchingSaveRecord(const QString& folder, const QString& key);
    // Still "writing", the record goes (nothing was changed); any later one stays for the next
    // load to finish. The lock ends.
    ~ModelMatchingSaveRecord();
    ModelMatchingSaveRecord(const ModelMatchingSaveRecord&) = delete;
    ModelMatchingSaveRecord& operator=(const ModelMatchingSaveRecord&) = delete;

    bool isValid() const { return m_descriptor >= 0; }
    Stage stage() const { return m_stage; }
    // Lists the changes, syncs them and names the record "placing", then syncs the folder.
    // false when it did not get that far; stage() tells whether the name changed.
    bool commit(const ModelMatchingSaveChangeList& changes);
    // The committed changes are being undone.
    bool startUndo();
    // The save is over, whichever way: the record goes.
    bool finish();

    static QString newKey();
    // The name the save of key gives its private file for target, beside it: hidden, with
    // purpose and key after the target's name; the target's last suffix is repeated at the
    // end when keepSuffix (for writers that append their format's ending to a name without it).
    static QString privateName(const QString& target, const QString& purpose, const QString& key, bool keepSuffix);
    // The record file at path, opened and locked, when no living process holds it: -1 when one
    // does, or when the name no longer leads to the file that was locked.
    static int lockUnheld(const QString& path);

private:
    QString recordPath(Stage stage) const;
    bool setStage(Stage stage);

    QString m_folder;
    QString m_key;
    Stage m_stage = Stage_Writing;
    int m_descriptor = -1;
};
