#pragma once

#include <QString>

class QFileDevice;

// The steps of putting a file under its name so that a kill or a power cut at any instant
// leaves the old file or the whole new one: its bytes written and synced, the rename, the
// folder synced. The one place that asks the kernel to make a file or a name durable.
//
// Each step also takes a folder by its descriptor (one opened with O_PATH will do) and names in
// it: a name of any length the folder takes, however long the folder's path.

// Makes the entries of a folder (files created, renamed or removed in it) durable: after a
// power loss they are as they were at the call. false when the folder cannot be synced.
bool syncFolder(const QString& folder);
bool syncFolder(int folder);
// Makes the bytes of the file at path durable, whoever wrote them; false when they cannot be
// (a link at path is not followed).
bool syncFile(const QString& path);
// Makes what was written through file durable (its buffer flushed first); false when it cannot be.
bool syncWritten(QFileDevice& file);

// What became of a rename into place.
enum class Placing {
    NotRenamed,     // from keeps its name; to is as it was
    Placed,         // to holds the file, and its folder is synced: also after a power cut
    FolderUnsynced, // to holds the file, but its folder could not be synced: a power cut may
                    // still bring back what the name held before
};
// Renames from onto to, replacing a file of that name (a symbolic link there is itself
// replaced), and syncs to's folder. The caller has synced from's bytes; both lie on one file
// system.
Placing renameIntoPlace(const QString& from, const QString& to);
Placing renameIntoPlace(int folder, const char* from, const char* to);

enum class NewName { Renamed, NameTaken, Failed };
// Renames from to to without ever replacing a file that already has that name, atomically:
// another program's file of that name, written a moment before, stays whole. NameTaken: to
// exists (also as a link); from is unchanged then, as on Failed. The caller syncs the folder.
NewName renameWithoutReplacing(const QString& from, const QString& to);
NewName renameWithoutReplacing(int folder, const char* from, const char* to);
