#pragma once

#include "Errors.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class ApplicationDatabase;
class Automation_Call;
class QWidget;

// One export of stored results into a ZIP archive, reported the way the results browsers do:
// message boxes when interactive (texts translated in the browser's context), failures of
// single entries remembered so that the others still go in, and one result code at the end.
// The results are read on the database's thread, the archive is written by Zip_Helper.
class ArchiveExport {
public:
    static constexpr Errors::Type_Error ErrorPrepareData = 73;
    static constexpr Errors::Type_Error ErrorAddFile = 74;

    // One entry of a result: the bytes of a file, or data. A failure names it by label.
    struct Entry {
        QString name;
        QString label;
        QString file;
        QByteArray data;
        bool fromFile = false;
    };
    // One stored result as the archive takes it: its entries, or why it could not be read (a
    // text of the context, untranslated).
    struct Item {
        const char* readFailure = nullptr;
        QList<Entry> entries;
    };
    // The results of one export, read one after the other on the database's thread; read must
    // not use what may go while the export runs (a dialog). A result that another program's
    // write to database keeps from being read is read again once it has written
    // (DatabaseLockWait).
    struct Source {
        qsizetype count = 0;
        std::function<Item(qsizetype index)> read;
        ApplicationDatabase* database = nullptr;
    };

    // How far an export is, for the GUI thread to show while the archive is written, and the
    // wish to stop it. Units: a thousand per result, the one being written counted by its bytes.
    class Progress {
    public:
        static constexpr qint64 UnitsPerResult = 1000;
        qint64 done() const { return m_done; }
        void setDone(qint64 units) { m_done = units; }
        // Taken until the archive takes its name; after that there is nothing left to stop.
        void cancel();
        bool isCancelled() const { return m_state == Cancelled; }
        // The archive is about to take its name: false after a cancel, else no cancel is taken
        // from now on.
        bool place();
        // The export was given up before its archive was closed: the archive path keeps what
        // it held.
        bool isDiscarded() const { return m_discarded; }
        void setDiscarded() { m_discarded = true; }

    private:
        enum State { Running, Cancelled, Placed };
        std::atomic<qint64> m_done{0};
        std::atomic<int> m_state{Running};
        std::atomic<bool> m_discarded{false};
    };

    struct Target {
        // The translation context of the texts; messageParent parents the boxes.
        const char* context = "";
        QPointer<QWidget> messageParent;
        bool interactive = false;
        QString archivePath;
        // Only when asked and the archive exists.
        bool append = false;
        // Where given, an interactive export puts the texts of its boxes here instead, for its
        // caller to tell in one message at the end: a box opened while a progress dialog is up
        // would open under it.
        std::shared_ptr<QStringList> toldAtEnd;
    };

    // Writes the source's results into the target: 0; 104 for a target that is the program's
    // own data or no regular file (ExportTarget_Guard); the code of Zip_Helper::Open or Close;
    // 85 when another program's write kept a result from being read past the wait
    // (DatabaseLockWait); else 73 after a result that could not be read, 74 after an entry that
    // could not be added. Failures of single results do not stop the others, so that each is
    // told, but the archive takes its name only when nothing failed: otherwise the target keeps
    // what it held, byte for byte (nothing, for a new one). Without a call all of it runs
    // here. With one, the results are read here in short steps between other work and written
    // on the calls' pool, the boxes of an interactive export are shown without a loop of their
    // own (the export goes on once each is closed), the answer is Automation_Call::Pending
    // until the archive is closed, and a cancel of progress (when given) gives the archive up,
    // until it takes its name.
    static int write(const Target& target, const Source& source, Automation_Call* call,
                     std::shared_ptr<Progress> progress = nullptr);

    // Tests: called on the writing thread before each result is written, with its number, and
    // with Placing once the archive's bytes are synced, before it takes its name.
    static constexpr qsizetype Placing = -1;
    using WriteHook = void (*)(qsizetype result);
    static void setWriteHook(WriteHook hook);

    // The archive's name proposed for results ids: "<prefix>_%08ld.zip" for one,
    // "<prefix>_%08ld-%08ld.zip" with the lowest and the highest for several.
    static QString fileNameFor(const QString& prefix, const QList<int>& ids);
    // "<application>_<kind>": what begins the archive's name and the folder of each result.
    static QString namePrefix(const QString& kind);
    // "<prefix>_%08ld": the folder of one result.
    static QString folderName(const QString& prefix, int id);
    // The last path part of name (either separator), with characters that could make it a
    // path or a control sequence replaced by "_"; fallback when nothing usable remains.
    static QString safeFileName(const QString& name, const QString& fallback);
};
