#include "Halcon_AsynchronImageSave.h"

#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"

#include <HalconObjectOps.h>
#include <HalconTypes.h>

#include <QCoreApplication>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The savers of the process and what waits for all of them to be written.
struct Savers {
    std::mutex mutex;
    std::vector<Halcon_AsynchronImageSave*> all;
    std::vector<std::function<void()>> whenWritten;

    // Never destroyed: a saver may go as the process's other statics go.
    static Savers& instance()
    {
        static Savers* const savers = new Savers;
        return *savers;
    }
};

} // namespace

Halcon_AsynchronImageSave::Halcon_AsynchronImageSave(QThread::Priority priority, QObject* parent)
    : QThread(parent)
{
    {
        Savers& savers = Savers::instance();
        const std::lock_guard locker(savers.mutex);
        savers.all.push_back(this);
    }
    start(priority);
}

Halcon_AsynchronImageSave::~Halcon_AsynchronImageSave()
{
    {
        Savers& savers = Savers::instance();
        const std::lock_guard locker(savers.mutex);
        savers.all.erase(std::remove(savers.all.begin(), savers.all.end(), this), savers.all.end());
    }
    {
        const std::lock_guard locker(m_lock);
        m_stop = true;
    }
    // Every queued item released a unit before this one, so the worker writes them all first.
    m_wakeUp.release();

    // Keep the owner's thread answering (queued signals, repaints) while the queue drains.
    while (!wait(100))
        QCoreApplication::processEvents();
    while (!m_ended.load(std::memory_order_acquire))
        QThread::yieldCurrentThread();
}

Errors::Type_Error Halcon_AsynchronImageSave::saveImage(const QString& fileName, const Halcon::Hobject& picture,
                                                        const QString& format, unsigned int delayMs,
                                                        bool throughQImage)
{
    Errors::Type_Error error = Halcon_Helper::CheckImage(picture);
    if (error != 0)
        return error;
    error = Halcon_Helper::CheckPictureFolder(fileName);
    if (error != 0)
        return error;

    // A copy of its own, outside the lock, so the caller may drop its picture at once.
    QueueItem item;
    item.fileName = fileName;
    item.format = format;
    item.delayMs = delayMs;
    item.throughQImage = throughQImage;
    if (Halcon::copy_image(picture, &item.picture) != Halcon::kSuccess)
        return 40;

    {
        const std::lock_guard locker(m_lock);
        m_queue.push_back(std::move(item));
    }
    m_wakeUp.release();
    return 0;
}

void Halcon_AsynchronImageSave::queueSpooled(const QString& spoolFile, const QString& fileName, unsigned int delayMs)
{
    Halcon_PictureSpool::setPending(fileName, true);
    QueueItem item;
    item.fileName = fileName;
    item.delayMs = delayMs;
    item.spoolFile = spoolFile;
    {
        const std::lock_guard locker(m_lock);
        m_queue.push_back(std::move(item));
    }
    m_wakeUp.release();
}

Errors::Type_Error Halcon_AsynchronImageSave::isIdle(bool& idle)
{
    const std::lock_guard locker(m_lock);
    idle = m_queue.empty() && !m_busy;
    if (!idle)
        return 0;
    const Errors::Type_Error error = m_lastError;
    m_lastError = 0;
    return error;
}

Errors::Type_Error Halcon_AsynchronImageSave::getPendingCount(int& count)
{
    const std::lock_guard locker(m_lock);
    count = int(m_queue.size()) + (m_busy ? 1 : 0);
    return 0;
}

void Halcon_AsynchronImageSave::waitUntilWritten()
{
    setHurried(true);
    std::unique_lock locker(m_lock);
    m_written.wait(locker, [this] { return m_queue.empty() && !m_busy; });
}

bool Halcon_AsynchronImageSave::isWritten()
{
    const std::lock_guard locker(m_lock);
    return m_queue.empty() && !m_busy;
}

void Halcon_AsynchronImageSave::setHurried(bool hurry)
{
    const std::lock_guard locker(m_lock);
    m_hurry = hurry;
    m_hurried.notify_all();
}

void Halcon_AsynchronImageSave::whenAllWritten(std::function<void()> then)
{
    {
        Savers& savers = Savers::instance();
        const std::lock_guard locker(savers.mutex);
        savers.whenWritten.push_back(std::move(then));
    }
    runIfAllWritten();
}

int Halcon_AsynchronImageSave::whenWritten(Automation_Call* call, const QStringList& files, Automation_Call::Next next)
{
    QStringList queued;
    for (const QString& file : files)
        if (!file.isEmpty() && Halcon_PictureSpool::isPending(file))
            queued.append(file);
    if (queued.isEmpty())
        return next(0);
    if (!call) {
        for (const QString& file : std::as_const(queued)) {
            const auto written = std::make_shared<std::promise<void>>();
            Halcon_PictureSpool::whenNotPending(file, [written] { written->set_value(); });
            written->get_future().wait();
        }
        return next(0);
    }
    return call->suspend(std::move(next), [queued](const Automation_Call::Resume& resume) {
        const auto left = std::make_shared<std::atomic<qsizetype>>(queued.size());
        for (const QString& file : queued)
            Halcon_PictureSpool::whenNotPending(file, [left, resume] {
                if (--*left == 0)
                    resume(0);
            });
    });
}

void Halcon_AsynchronImageSave::runIfAllWritten()
{
    Savers& savers = Savers::instance();
    std::vector<std::function<void()>> ready;
    {
        const std::lock_guard locker(savers.mutex);
        if (savers.whenWritten.empty())
            return;
        const bool written = std::all_of(savers.all.begin(), savers.all.end(),
                                         [](Halcon_AsynchronImageSave* saver) { return saver->isWritten(); });
        for (Halcon_AsynchronImageSave* saver : savers.all)
            saver->setHurried(!written);
        if (written)
            ready.swap(savers.whenWritten);
    }
    // Outside the lock: what runs may queue pictures or end a saver.
    for (const std::function<void()>& run : ready)
        run();
}

void Halcon_AsynchronImageSave::run()
{
    for (;;) {
        m_wakeUp.acquire();

        std::optional<QueueItem> item;
        bool stop = false;
        {
            // Taking the item and raising the busy flag is one step, so isIdle never sees
            // an empty queue while a picture is on its way to the disk.
            const std::lock_guard locker(m_lock);
            if (!m_queue.empty()) {
                item.emplace(std::move(m_queue.front()));
                m_queue.pop_front();
                m_busy = true;
            }
            stop = m_stop;
        }

        if (!item) {
            if (stop) {
                m_ended.store(true, std::memory_order_release);
                return;
            }
            continue;
        }

        if (item->delayMs > 0) {
            std::unique_lock locker(m_lock);
            m_hurried.wait_for(locker, std::chrono::milliseconds(item->delayMs), [this] { return m_hurry; });
        }

        Errors::Type_Error result = 0;
        if (!item->spoolFile.isEmpty()) {
            // A failed promotion keeps the spool: the next start tries again.
            result = Halcon_PictureSpool::promote(item->spoolFile, item->fileName);
            Halcon_PictureSpool::setPending(item->fileName, false);
        } else {
            result = Halcon_Helper::SaveImageFile(item->fileName, item->picture, item->format, false, item->throughQImage);
        }
        emit signal_saved(item->fileName, result);

        bool written = false;
        {
            const std::lock_guard locker(m_lock);
            m_busy = false;
            // The first failure stays until it is read, so a later success cannot hide it.
            if (result != 0 && m_lastError == 0)
                m_lastError = result;
            written = m_queue.empty();
            if (written)
                m_written.notify_all();
        }
        item.reset();
        // Whoever waits for every picture of the process learns of it in the event loop.
        if (written && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &Halcon_AsynchronImageSave::runIfAllWritten,
                                      Qt::QueuedConnection);
    }
}
