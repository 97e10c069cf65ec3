#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QFileDevice;

// The one way this program replaces a file. Written under a private name beside its target,
// synced, and renamed over the target only once it is complete, then the folder synced: a
// reader, a kill or a power cut finds the old file or the whole new one, a failed write leaves
// the old one, and a symbolic link at the target is itself replaced, never written through (it
// may point at anything, the database too; QSaveFile writes through it and syncs no folder).
// Going without commit removes what was written.
//
// The private name is hidden: the target's name, with a leading dot unless it has one, the
// program's mark and six letters or digits after it (PrivateFileRecords::privateStem); the name
// is cut short where the private name would not fit a folder entry, so that every name the
// folder takes can be written. Everything is done in the folder through a descriptor of it, so
// a path as long as the system takes serves too. Its writer holds a lock on the private file
// while it lives, so that removeLeftovers tells the file of a killed write from one being
// written; every open removes those of its target, and only those: private files of this
// account that no writer holds, never a user's file of a like name. A folder is read for them
// once a process, at the first write into it. While a file is written, its private file is
// recorded (PrivateFileRecords), so that a start after a kill removes it also where its target
// is never written again.
//
// A target the user made read-only (no write bit, or none for this process) is refused and
// left as it is, not even replaced by root.
class ReplacingFile {
public:
    // NewOnly: the file takes its name only where none is (a file there stays whole, and commit
    // answers false).
    enum Mode { Replace, NewOnly };

    explicit ReplacingFile(const QString& target, Mode mode = Replace);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The whole file at once; false (and the target untouched) when it cannot be placed.
    static bool write(const QString& target, const QByteArray& bytes, Mode mode = Replace);
    // Removes the private files that killed writes of target left beside it; never one whose
    // writer still lives. Those of writers killed after this process first read the folder go
    // at its next start.
    static void removeLeftovers(const QString& target);
    // As at a new start: every folder is read again at the next write into it. For tests.
    static void forgetReadFolders();

    QString target() const { return m_target; }
    // Makes the private file, open for reading and writing, after removing the leftovers of
    // target; false when it cannot be made or the target is read-only.
    bool open();
    // Between open and commit or discard.
    bool isOpen() const { return m_file != nullptr; }
    // The private file; only after a successful open.
    QFileDevice& file();
    // Puts the written file in place of the target, durably: a replaced file keeps its
    // permissions, its access list and, where this process may give it, its group; a new one
    // gets what open() with 0666 would give it there (the umask, or the folder's default
    // access list, and the folder's group where it passes it on). false when that fails, when
    // the target has become read-only, or when stillWanted (asked once the bytes are synced,
    // just before the rename) says no; the target is then
    // untouched unless named() says that it holds the new file already (only the folder could
    // not be synced).
    bool commit(const std::function<bool()>& stillWanted = {});
    // The target holds the written file.
    bool named() const { return m_named; }
    // Removes what was written; the target stays as it was.
    void discard();

private:
    // Closes the private file and the folder; the private file keeps its name.
    void close();

    QString m_target;
    Mode m_mode;
    int m_folder = -1;
    QByteArray m_name;
    QByteArray m_privateName;
    QByteArray m_record;
    int m_descriptor = -1;
    std::unique_ptr<QFile> m_file;
    bool m_named = false;
    // Made with what a new file gets there: no target was there to replace as it was opened.
    bool m_madeAsNew = false;
};
