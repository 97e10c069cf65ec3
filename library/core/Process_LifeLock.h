#pragma once

#include <QString>

#include <memory>

// The lock a process holds on a file of its own for as long as it has work recorded in a
// folder, so that another process can tell with certainty whether it still lives: the kernel
// drops the lock when the process dies, however it dies (Process_Identity::stateOf). The file
// is named after the process's identity and a scope (whose work it is), lies in the folder of
// that work, and appears there only once it is locked. It goes when the last hold of the
// process on it ends, unless work of it stays recorded beyond its holds; a process that dies
// leaves it for the clean-up that takes its work over.
class Process_LifeLock {
public:
    enum Probe { Held, Free, Missing };

    // One hold of this process on its lock in folder for scope; the lock is taken with the
    // first hold and given up (its file removed) with the last. Without a lock (a folder that
    // takes none) the work goes on, judged by the kernel's view of processes alone.
    class Hold {
    public:
        Hold(const QString& folder, const QString& scope);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool isLocked() const { return m_locked; }

    private:
        friend class Process_LifeLock;
        QString m_file;
        bool m_locked;
    };

    // The lock file of the process of that identity for scope in folder.
    static QString fileOf(const QString& folder, const QString& identity, const QString& scope);
    // Whether someone holds the lock on that file now; Missing also for a file that is not
    // there any more by the time it could be locked.
    static Probe probe(const QString& lockFile);
    // Removes the lock file of a process that is gone, only while it can be locked.
    static void removeIfFree(const QString& lockFile);
    // A file name that is the lock file of some process for scope.
    static bool isFileOfScope(const QString& fileName, const QString& scope);

    static std::shared_ptr<Hold> hold(const QString& folder, const QString& scope);
    // Work of this hold stays recorded beyond what holds it now (for a later start): the hold
    // lasts as long as the process, and its file stays for the clean-up after it.
    static void holdUntilExit(const std::shared_ptr<Hold>& hold);
};
