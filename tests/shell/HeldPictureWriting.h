#pragma once

// Holds the first picture writing of a save where its files are written (the step "written"
// of Halcon_PictureSpool's hook; heldStep() "encoded" holds the background writer instead,
// before the picture takes its name), until the test lets it go (or holdMilliseconds()
// passed, a few seconds unless the test sets more): the writing then lasts as long as the test
// wants, on whichever thread it runs. Installed with
// Halcon_PictureSpool::setStepHook(&HeldPictureWriting::hook); armed() before the save.

#include "HeldLatch.h"

#include <QtGlobal>

#include <atomic>

struct HeldPictureWriting : HeldLatch<HeldPictureWriting> {
    static constexpr int DefaultHoldMs = 5000;
    static std::atomic<bool>& armed()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static std::atomic<const char*>& heldStep()
    {
        static std::atomic<const char*> step{"written"};
        return step;
    }
    static std::atomic<int>& holdMilliseconds()
    {
        static std::atomic<int> milliseconds{DefaultHoldMs};
        return milliseconds;
    }
    // A hold ended by its time, not by the test.
    static std::atomic<bool>& ranOut()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static void hook(const char* step)
    {
        if (qstrcmp(step, heldStep()) != 0 || !armed().exchange(false))
            return;
        if (!hold(holdMilliseconds()))
            ranOut() = true;
    }
    // After a test: nothing armed, no hold left, nothing counted.
    static void reset()
    {
        armed() = false;
        HeldLatch::reset();
        heldStep() = "written";
        holdMilliseconds() = DefaultHoldMs;
        ranOut() = false;
    }
};
