#pragma once

#include <QString>

// Who runs a piece of work, in a form another process can judge: the machine, its boot, the
// process-id namespace, the process id and the process's start time. Files that a process
// records as its own work in progress carry this text; a clean-up takes over only the work of
// a process that is surely gone.
//
// The surest sign is the lock a writer holds on its lock file (Process_LifeLock) for as long
// as it has work recorded: the kernel drops it when the process dies, however it dies. Held,
// the writer lives; free, it is gone. Every process of an earlier boot of this machine is
// gone, wherever its lock lies. Otherwise only this kernel's own view can tell: a process of
// this machine, boot and namespace is gone when the kernel knows no process of that number, or
// knows it with another start time. A process hidden from /proc, another machine or namespace
// without a free lock, or a text this program did not make: unknown, and nothing of it is ever
// taken over.
class Process_Identity {
public:
    enum State { Alive, Gone, Unknown };

    // What this process sees of its system; tests replace it to show other views.
    class System {
    public:
        enum Presence { Present, Absent, Unseen };

        virtual ~System() = default;
        virtual QString machineId() const;
        virtual QString bootId() const;
        // "pid:[4026531836]"; empty when it cannot be read.
        virtual QString pidNamespace(qint64 pid) const;
        // Field 22 of /proc/<pid>/stat; false when the process cannot be seen there.
        virtual bool startTime(qint64 pid, quint64& startTime) const;
        // Whether the kernel knows a process of that number in this namespace, seen or not.
        virtual Presence presence(qint64 pid) const;
    };

    // This process; the same text for the whole run (until the system is replaced). Empty
    // when the system cannot tell.
    static QString current();
    // lockFile: where the owner holds its life lock (Process_LifeLock::fileOf), empty if none.
    static State stateOf(const QString& identity, const QString& lockFile = QString());

    // Null: the real system. Not owned; for tests, before any other thread asks.
    static void setSystem(const System* system);
};
