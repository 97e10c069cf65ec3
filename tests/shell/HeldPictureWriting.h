#pragma once

// Holds the first picture writing of a save where its files are written (the step "written"
// of Halcon_PictureSpool's hook), until the test lets it go (or a few seconds passed): the
// writing then lasts as long as the test wants, on whichever thread it runs. Installed with
// Halcon_PictureSpool::setStepHook(&HeldPictureWriting::hook); armed() before the save.

#include <QSemaphore>
#include <QThread>
#include <QtGlobal>

#include <atomic>

struct HeldPictureWriting {
    static std::atomic<bool>& armed()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static std::atomic<QThread*>& thread()
    {
        static std::atomic<QThread*> writer{nullptr};
        return writer;
    }
    static QSemaphore& begun()
    {
        static QSemaphore semaphore;
        return semaphore;
    }
    static QSemaphore& released()
    {
        static QSemaphore semaphore;
        return semaphore;
    }
    static void hook(const char* step)
    {
        if (qstrcmp(step, "written") != 0 || !armed().exchange(false))
            return;
        thread() = QThread::currentThread();
        begun().release();
        released().tryAcquire(1, 5000);
    }
    // After a test: nothing armed, no hold left, nothing counted.
    static void reset()
    {
        armed() = false;
        released().release();
        thread() = nullptr;
        begun().acquire(begun().available());
        released().acquire(released().available());
    }
};
