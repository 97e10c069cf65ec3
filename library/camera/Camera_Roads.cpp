// The roads of Camera: open, close and a picture. Each step runs from the event loop of the
// camera object's thread once the camera thread has done its part, and the caller hears the
// outcome through its done; nothing waits in place.

#include "Camera.h"

#include "Camera_Timing.h"

#include <QTimer>

namespace {

// The library's code of a camera that stays busy.
constexpr Errors::Type_Error kBusy = 20;
constexpr Errors::Type_Error kCameraNotOpen = 13;
constexpr Errors::Type_Error kTriggerNotUsed = 19;
constexpr Errors::Type_Error kCannotReopen = 16;

} // namespace

void Camera::post(const Done& done, Errors::Type_Error code)
{
    QMetaObject::invokeMethod(this, [done, code] { done(code); }, Qt::QueuedConnection);
}

void Camera::whenReady(std::function<bool()> ready, std::function<void()> then)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer, ready = std::move(ready), then = std::move(then)] {
        // The camera is going: nothing of it may start any more.
        if (m_terminate || !ready())
            return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start(Camera_Timing::current().waitStep);
}

void Camera::closeThen(std::function<void()> then)
{
    beginClose();
    whenReady([this] { return closeCanFinish(); },
              [this, then = std::move(then)] {
                  finishClose();
                  then();
              });
}

void Camera::openThen(Done done)
{
    closeThen([this, done = std::move(done)] {
        beginOpen();
        whenReady([this] { return m_state != State_Start; }, [this, done] { done(openOutcome()); });
    });
}

void Camera::Open(Done done)
{
    if (!m_settings)
        return post(done, 3);
    if (!beginExclusive())
        return post(done, kBusy);
    openThen([this, done = std::move(done)](Errors::Type_Error code) {
        endExclusive();
        done(code);
    });
}

void Camera::Close(Done done)
{
    if (!beginExclusive())
        return post(done, kBusy);
    closeThen([this, done = std::move(done)] {
        endExclusive();
        done(0);
    });
}

void Camera::requestGrab(bool byTrigger, GrabDone done)
{
    m_grabRequestDone = std::move(done);
    // No close is under way (the exclusive turn is free or this road's own): an abort left
    // from before must not end this picture.
    m_abort = false;
    {
        std::lock_guard lock(m_grabRequestMutex);
        m_grabRequested = true;
        m_grabRequestByTrigger = byTrigger;
    }
    wakeThread();
}

void Camera::grabRequestFinished(Errors::Type_Error error, bool hardFailure)
{
    if (m_terminate)
        return;
    if (const GrabDone done = std::exchange(m_grabRequestDone, nullptr))
        done(error, hardFailure);
}

void Camera::GrabPicture(bool byTrigger, Done done)
{
    if (!IsOpen())
        return post(done, kCameraNotOpen);
    if (byTrigger && !GetSettingsCopy().ExternalTrigger.Used)
        return post(done, kTriggerNotUsed);
    if (m_exclusive || m_takeUnderWay)
        return post(done, kBusy);
    m_takeUnderWay = true;
    const auto finish = [this, done = std::move(done)](Errors::Type_Error code) {
        m_takeUnderWay = false;
        done(code);
    };
    requestGrab(byTrigger, [this, byTrigger, finish](Errors::Type_Error code, bool hardFailure) {
        if (!hardFailure)
            return finish(code);
        // A camera that failed hard often works again after a fresh open; the camera stays
        // this road's until the picture is asked for once more.
        if (!beginExclusive())
            return finish(kCannotReopen);
        closeThen([this, byTrigger, finish] {
            QTimer::singleShot(Camera_Timing::current().reopenPause, this, [this, byTrigger, finish] {
                if (m_terminate)
                    return;
                openThen([this, byTrigger, finish](Errors::Type_Error opened) {
                    endExclusive();
                    if (opened)
                        return finish(kCannotReopen);
                    requestGrab(byTrigger, [finish](Errors::Type_Error again, bool) { finish(again); });
                });
            });
        });
    });
}
