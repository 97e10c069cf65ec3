#pragma once

// The camera's roads waited for by a test or a benchmark (which may turn the event loop in
// place, as the program never does): their answers, and a picture answered later.

#include "Camera.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <memory>

namespace CameraTestSupport {

// The code a road of the camera gave its done, waited for here as the event loop turns (a
// test may); -1 when none came in time.
inline int answerOf(const std::function<void(Camera::Done)>& road, int timeoutMs = 30000)
{
    const auto answer = std::make_shared<int>(-1);
    road([answer](Errors::Type_Error code) { *answer = code; });
    const QDeadlineTimer deadline(timeoutMs);
    while (*answer == -1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return *answer;
}

inline int openNow(Camera& camera)
{
    return answerOf([&camera](Camera::Done done) { camera.Open(std::move(done)); });
}

inline int closeNow(Camera& camera)
{
    return answerOf([&camera](Camera::Done done) { camera.Close(std::move(done)); });
}

inline int grabNow(Camera& camera, bool byTrigger)
{
    return answerOf([&camera, byTrigger](Camera::Done done) { camera.GrabPicture(byTrigger, std::move(done)); });
}

// A picture asked of the camera, answered later: the test may trigger or abort it meanwhile.
class PictureAsked {
public:
    PictureAsked(Camera& camera, bool byTrigger)
    {
        camera.GrabPicture(byTrigger, [answer = m_answer](Errors::Type_Error code) { *answer = code; });
    }
    bool done() const { return *m_answer != -1; }
    int result() const { return *m_answer; }

private:
    std::shared_ptr<int> m_answer = std::make_shared<int>(-1);
};

} // namespace CameraTestSupport
