/*
 * Reads a list of picture files on a private thread pool and hands the collected result to a
 * callback. load starts the reads and a watcher, whose finished signal leads to deliver. cancel
 * forgets callback and future but keeps unfinished reads in m_dropped, which the destructor waits
 * for.
 */
#include "PictureFileLoader.h"

#include "Halcon_Helper.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

PictureFileLoader::PictureFileLoader(int threads, QObject* parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(std::max(1, threads));
}

PictureFileLoader::~PictureFileLoader()
{
    cancel();
    for (QFuture<Read>& reading : m_dropped)
        reading.waitForFinished();
}

void PictureFileLoader::load(const QStringList& paths, Done done)
{
    cancel();
    // Each load has its own number, so a late finished signal from a dropped load does not deliver
    // the pictures of the current one.
    const quint64 load = ++m_load;
    m_done = std::move(done);
    m_reading = QtConcurrent::mapped(&m_pool, paths, [](const QString& path) {
        Read read;
        read.code = Halcon_Helper::LoadImageFile(path, read.picture);
        return read;
    });
    auto* watcher = new QFutureWatcher<Read>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, load] {
        watcher->deleteLater();
        deliver(load);
    });
    watcher->setFuture(m_reading);
}

std::shared_ptr<void> PictureFileLoader::keepLoading()
{
    auto token = std::make_shared<int>(0);
    // Only a weak reference is kept, so the load stops counting as under way when the caller
    // releases the token.
    m_goingOn = token;
    return token;
}

void PictureFileLoader::cancel()
{
    m_done = nullptr;
    m_goingOn.reset();
    if (m_reading.isStarted() && !m_reading.isFinished()) {
        // Files not begun are skipped; one being read ends on its own.
        m_reading.cancel();
        m_dropped.append(m_reading);
    }
    m_reading = QFuture<Read>();
    m_dropped.erase(std::remove_if(m_dropped.begin(), m_dropped.end(),
                                   [](const QFuture<Read>& reading) { return reading.isFinished(); }),
                    m_dropped.end());
}

void PictureFileLoader::deliver(quint64 load)
{
    if (load != m_load || !m_done)
        return;
    Result result;
    for (const Read& read : m_reading.results()) {
        if (read.code != 0) {
            result.code = read.code;
            result.pictures.clear();
            break;
        }
        result.pictures.append(read.picture);
    }
    // Callback and future are cleared before the call, so done can itself start a new load or call
    // keepLoading.
    const Done done = std::move(m_done);
    m_done = nullptr;
    m_reading = QFuture<Read>();
    done(result);
}
