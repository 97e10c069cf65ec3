/*
 * Merges bursts of setChanged calls into one signal_changed through a single-shot timer. The
 * running timer is itself the record of a pending notice, so stopping it drops that notice, and a
 * nested block count keeps new ones from starting.
 */
#include "Settings_Change_Helper.h"

#include <QTimer>

Settings_Change_Helper::Settings_Change_Helper(bool keepPendingTimer, int defaultDelayMs, QObject* parent)
    : QObject(parent)
    , m_keepPendingTimer(keepPendingTimer)
    , m_defaultDelay(defaultDelayMs)
    , m_QTimer_sendSignalChanged(new QTimer(this))
{
    m_QTimer_sendSignalChanged->setSingleShot(true);
    // Coarse timers may fire up to 5 % early, which would cut the quiet interval short.
    m_QTimer_sendSignalChanged->setTimerType(Qt::PreciseTimer);
    connect(m_QTimer_sendSignalChanged, &QTimer::timeout,
            this, &Settings_Change_Helper::slot_QTimer_sendSignalChanged_timeout);
}

Settings_Change_Helper::~Settings_Change_Helper()
{
    delete m_QTimer_sendSignalChanged;
}

void Settings_Change_Helper::setChanged(int delayMs)
{
    if (m_blockCount > 0)
        return;

    if (m_QTimer_sendSignalChanged->isActive()) {
        // In this mode a pending notice absorbs every further change, even one with a negative
        // delay.
        if (m_keepPendingTimer)
            return;
        m_QTimer_sendSignalChanged->stop();
    }

    if (m_defaultDelay < 0 && delayMs == 0) {
        emit signal_changed();
        return;
    }

    if (delayMs >= 0) {
        // With a default of 200, delay 0 waits 200 ms and delay 50 waits 50 ms.
        m_QTimer_sendSignalChanged->start(delayMs == 0 ? m_defaultDelay : delayMs);
        return;
    }

    emit signal_changed();
}

void Settings_Change_Helper::setChangedBlocked(bool block)
{
    if (block) {
        ++m_blockCount;
        m_QTimer_sendSignalChanged->stop();
    } else if (m_blockCount > 0) {
        // The test for a positive count keeps an unmatched false from driving it below zero.
        --m_blockCount;
    }
}

bool Settings_Change_Helper::isChangePending() const
{
    return m_QTimer_sendSignalChanged->isActive();
}

bool Settings_Change_Helper::takePendingChange()
{
    const bool pending = isChangePending();
    m_QTimer_sendSignalChanged->stop();
    return pending;
}

void Settings_Change_Helper::slot_QTimer_sendSignalChanged_timeout()
{
    // Blocking already stops the timer; this test also covers direct calls of the public slot.
    if (m_blockCount > 0)
        return;
    emit signal_changed();
}
