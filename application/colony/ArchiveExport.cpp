#include "ArchiveExport.h"

#include "AppSettings.h"
#include "Automation_Call.h"
#include "DatabaseLockWait.h"
#include "ExportTarget_Guard.h"
#include "Halcon_AsynchronImageSave.h"
#include "MessageBox_Helper.h"
#include "Zip_Helper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Results read in one step between other work, at most; with a call a step also ends when its
// time is up.
constexpr qsizetype kResultsPerStep = 500;
constexpr qint64 kStepNanoseconds = 10'000'000;

std::atomic<ArchiveExport::WriteHook> g_writeHook{nullptr};

// One export on its way. The archive goes from one piece of work to the next and is never used
// by two threads at once; the results are read on the thread the export began on.
struct Job {
    Job(const ArchiveExport::Target& exportTarget, const ArchiveExport::Source& results,
        std::shared_ptr<ArchiveExport::Progress> exportProgress)
        : target(exportTarget)
        , source(results)
        , progress(exportProgress ? std::move(exportProgress) : std::make_shared<ArchiveExport::Progress>())
    {
    }
    // An export ended before its archive was closed (given up, or the program ends) leaves the
    // archive path as it was, never a part of an archive.
    ~Job()
    {
        if (!closed)
            progress->setDiscarded();
        zip.Discard();
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    QString tr(const char* text) const { return QCoreApplication::translate(target.context, text); }
    MessageBox_Helper::Request box(QMessageBox::Icon icon, const QString& text) const
    {
        return MessageBox_Helper::request(icon, target.messageParent, tr("Export"), text, QMessageBox::Ok);
    }
    MessageBox_Helper::Request cannotGenerate() const
    {
        return box(QMessageBox::Critical, tr("Cannot generate export archive \"%1\"!").arg(target.archivePath));
    }
    // The entries that failed since the last time, one box each.
    QList<MessageBox_Helper::Request> addFailures()
    {
        QList<MessageBox_Helper::Request> boxes;
        for (; told < failedEntries.size(); ++told)
            boxes.append(box(QMessageBox::Critical, tr("Cannot add file \"%1\" to export archive \"%2\"!")
                                                        .arg(failedEntries.at(told), target.archivePath)));
        return boxes;
    }

    const ArchiveExport::Target target;
    const ArchiveExport::Source source;
    const std::shared_ptr<ArchiveExport::Progress> progress;
    Zip_Helper zip;
    // Read so far (the reading thread), written so far (the writing one).
    qsizetype next = 0;
    qsizetype written = 0;
    bool readFailed = false;
    bool addFailed = false;
    QStringList failedEntries;
    qsizetype told = 0;
    bool closed = false;
};

qint64 entrySize(const ArchiveExport::Entry& entry)
{
    return entry.fromFile ? QFileInfo(entry.file).size() : entry.data.size();
}

// Any thread: nothing of the database is used.
void writeItem(Job& job, const ArchiveExport::Item& item)
{
    if (const ArchiveExport::WriteHook hook = g_writeHook)
        hook(job.written);
    ArchiveExport::Progress& progress = *job.progress;
    const qint64 base = job.written * ArchiveExport::Progress::UnitsPerResult;
    qint64 total = 0;
    for (const ArchiveExport::Entry& entry : item.entries)
        total += entrySize(entry);
    qint64 before = 0;
    for (const ArchiveExport::Entry& entry : item.entries) {
        if (progress.isCancelled())
            return;
        job.zip.SetProgress([&](qint64 bytes) {
            progress.setDone(base + ArchiveExport::Progress::UnitsPerResult * (before + bytes) / std::max<qint64>(total, 1));
            return !progress.isCancelled();
        });
        const Errors::Type_Error code =
            entry.fromFile ? job.zip.AddFile(entry.name, entry.file) : job.zip.AddData(entry.name, entry.data);
        job.zip.SetProgress(nullptr);
        // An entry stopped by the cancel is no failure to tell: the archive is given up.
        if (progress.isCancelled())
            return;
        if (code != 0) {
            job.addFailed = true;
            job.failedEntries.append(entry.label);
        }
        before += entrySize(entry);
    }
    ++job.written;
    progress.setDone(job.written * ArchiveExport::Progress::UnitsPerResult);
}

QStringList filesOf(const QList<ArchiveExport::Item>& items)
{
    QStringList files;
    for (const ArchiveExport::Item& item : items)
        for (const ArchiveExport::Entry& entry : item.entries)
            if (entry.fromFile)
                files.append(entry.file);
    return files;
}

int step(const std::shared_ptr<Job>& job, Automation_Call* call);

// The boxes of an interactive export one after the other, then next(code). With a call each is
// opened without a loop of its own and the export goes on once it is closed.
int tellThen(const std::shared_ptr<Job>& job, Automation_Call* call, QList<MessageBox_Helper::Request> boxes,
             int code, const Automation_Call::Next& next)
{
    if (!job->target.interactive || boxes.isEmpty())
        return next(code);
    if (job->target.toldAtEnd) {
        for (const MessageBox_Helper::Request& box : std::as_const(boxes))
            job->target.toldAtEnd->append(box.text);
        return next(code);
    }
    const MessageBox_Helper::Request first = boxes.takeFirst();
    return MessageBox_Helper::askThen(call, first, [job, call, boxes, code, next](QMessageBox::StandardButton) {
        return tellThen(job, call, boxes, code, next);
    });
}

int same(int code)
{
    return code;
}

// Ends without an archive, answered code: the archive path keeps what it held. Only a cancel
// counts as given up; a failure is the export's answer.
int giveUp(const std::shared_ptr<Job>& job, Automation_Call* call, int code)
{
    return Automation_Call::then(call, Automation_Call::runForCall(call, [job] {
                                     job->zip.Discard();
                                     return 0;
                                 }),
                                 [job, code](int) {
                                     if (job->progress->isCancelled())
                                         job->progress->setDiscarded();
                                     else
                                         job->closed = true;
                                     return code;
                                 });
}

int close(const std::shared_ptr<Job>& job, Automation_Call* call)
{
    // A cancel counts until the archive's bytes are synced and it is about to take its name.
    const int closed = Automation_Call::runForCall(
        call, [job] {
            return int(job->zip.Close([job] {
                if (const ArchiveExport::WriteHook hook = g_writeHook)
                    hook(ArchiveExport::Placing);
                return job->progress->place();
            }));
        });
    return Automation_Call::then(call, closed, [job, call](int code) -> int {
        job->closed = true;
        if (job->progress->isCancelled()) {
            job->progress->setDiscarded();
            return code;
        }
        if (code != 0)
            return tellThen(job, call, {job->cannotGenerate()}, code, same);
        return 0;
    });
}

// What one step read, to be written.
struct Batch {
    QList<ArchiveExport::Item> items;
    QList<MessageBox_Helper::Request> readFailures;
    QElapsedTimer timer;
};

void take(Job& job, Batch& batch, ArchiveExport::Item item)
{
    ++job.next;
    if (item.readFailure) {
        job.readFailed = true;
        batch.readFailures.append(job.box(QMessageBox::Warning, job.tr(item.readFailure)));
    }
    batch.items.append(std::move(item));
}

int writeBatch(const std::shared_ptr<Job>& job, Automation_Call* call, const std::shared_ptr<Batch>& batch)
{
    return tellThen(job, call, batch->readFailures, 0, [job, call, items = batch->items](int) {
        // A picture this program still writes from its queue goes in once it is written.
        return Halcon_AsynchronImageSave::whenWritten(call, filesOf(items), [job, call, items](int) {
            const int written = Automation_Call::runForCall(call, [job, items] {
                for (const ArchiveExport::Item& item : items) {
                    // A cancel ends the step: the results after it are not begun.
                    if (job->progress->isCancelled())
                        break;
                    writeItem(*job, item);
                }
                return 0;
            });
            return Automation_Call::then(call, written, [job, call](int) {
                if (job->progress->isCancelled())
                    return step(job, call);
                return tellThen(job, call, job->addFailures(), 0, [job, call](int) { return step(job, call); });
            });
        });
    });
}

// Reads on until the step's share is read; a result that waits for another program's write
// goes on the step once it is read.
int readBatch(const std::shared_ptr<Job>& job, Automation_Call* call, const std::shared_ptr<Batch>& batch)
{
    while (job->next < job->source.count && batch->items.size() < kResultsPerStep
           && (!call || batch->timer.nsecsElapsed() < kStepNanoseconds)) {
        const auto item = std::make_shared<ArchiveExport::Item>();
        const int read = DatabaseLockWait::run(job->source.database, call, [job, item] {
            *item = job->source.read(job->next);
            return item->readFailure ? ArchiveExport::ErrorPrepareData : Errors::Type_Error(0);
        });
        // Past the wait for the other program's write nothing more is read: each result would
        // wait as long again.
        if (read == DatabaseLockWait::KeptOut)
            return giveUp(job, call, read);
        if (read == Automation_Call::Pending)
            return Automation_Call::then(call, read, [job, call, batch, item](int code) {
                if (code == DatabaseLockWait::KeptOut)
                    return giveUp(job, call, code);
                take(*job, *batch, std::move(*item));
                batch->timer.restart();
                return readBatch(job, call, batch);
            });
        take(*job, *batch, std::move(*item));
    }
    return writeBatch(job, call, batch);
}

int step(const std::shared_ptr<Job>& job, Automation_Call* call)
{
    if (job->progress->isCancelled())
        return giveUp(job, call, 0);
    // An archive short of a result or an entry would pass for the whole export: the archive
    // path keeps what it held, an archive appended to as well.
    if (job->next == job->source.count && job->readFailed)
        return giveUp(job, call, ArchiveExport::ErrorPrepareData);
    if (job->next == job->source.count && job->addFailed)
        return giveUp(job, call, ArchiveExport::ErrorAddFile);
    if (job->next == job->source.count)
        return close(job, call);
    const auto batch = std::make_shared<Batch>();
    batch->timer.start();
    return readBatch(job, call, batch);
}

} // namespace

int ArchiveExport::write(const Target& target, const Source& source, Automation_Call* call,
                         std::shared_ptr<Progress> progress)
{
    const auto job = std::make_shared<Job>(target, source, std::move(progress));
    if (const Errors::Type_Error refused = ExportTarget_Guard::check(target.archivePath); refused != 0) {
        job->closed = true;
        return tellThen(job, call, {job->cannotGenerate()}, refused, same);
    }
    const bool append = target.append && QFileInfo::exists(target.archivePath);
    const int opened = Automation_Call::runForCall(
        call, [job, append] { return int(job->zip.Open(job->target.archivePath, append)); });
    return Automation_Call::then(call, opened, [job, call](int code) {
        if (code != 0) {
            job->closed = true;
            return tellThen(job, call, {job->cannotGenerate()}, code, same);
        }
        if (job->target.interactive && !call)
            QCoreApplication::processEvents();
        return step(job, call);
    });
}

void ArchiveExport::Progress::cancel()
{
    int running = Running;
    m_state.compare_exchange_strong(running, Cancelled);
}

bool ArchiveExport::Progress::place()
{
    int running = Running;
    return m_state.compare_exchange_strong(running, Placed) || running == Placed;
}

void ArchiveExport::setWriteHook(WriteHook hook)
{
    g_writeHook = hook;
}

QString ArchiveExport::fileNameFor(const QString& prefix, const QList<int>& ids)
{
    if (ids.isEmpty())
        return prefix + QStringLiteral(".zip");
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    QString name = prefix + QString::asprintf("_%08ld", long(*lowest));
    if (*highest != *lowest)
        name += QString::asprintf("-%08ld", long(*highest));
    return name + QStringLiteral(".zip");
}

QString ArchiveExport::namePrefix(const QString& kind)
{
    return safeFileName(AppSettings::applicationName(), QStringLiteral("zelvorin")) + QLatin1Char('_') + kind;
}

QString ArchiveExport::folderName(const QString& prefix, int id)
{
    return prefix + QString::asprintf("_%08ld", long(id));
}

QString ArchiveExport::safeFileName(const QString& name, const QString& fallback)
{
    QString result = name;
    const qsizetype slash = std::max(result.lastIndexOf(QLatin1Char('/')), result.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        result = result.mid(slash + 1);
    for (QChar& c : result) {
        if (c.unicode() < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
            || c == u'|' || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    result = result.trimmed();
    if (result.isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        return fallback;
    return result;
}
