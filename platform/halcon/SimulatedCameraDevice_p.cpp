/*
 * Delivers simulated frames from one camera slot: a grab waits for a trigger edge or for the next
 * frame time, then takes a picture from the shared source and mirrors it if asked. The slot's
 * mutex guards both the slot and this object's own fields, and the slot's condition variable ends
 * waits when an edge, a parameter write, a clock change or a close arrives. Closing marks the
 * device and frees the slot but leaves the slot's parameters in place.
 */
#include "SimulatedCameraDevice_p.h"

#include "HalconErrors.h"
#include "HalconTransformOps.h"

#include <algorithm>
#include <cmath>

namespace Halcon::Detail {

namespace {

using Fault = SimulatedCameras::Fault;

// A wait re-reads the clock at least this often, so that a clock replaced during a wait
// is noticed; advancing the manual clock wakes waiters at once anyway.
constexpr std::chrono::milliseconds kClockSlice(50);

} // namespace

// The slot must already hold its parameters, because the other methods use them without a check.
// The first frame falls due at construction, so a first grab on the steady clock need not wait a
// period.
SimulatedCameraDevice::SimulatedCameraDevice(SlotPtr slot, std::shared_ptr<SimulatedPictures> pictures)
    : m_slot(std::move(slot))
    , m_pictures(std::move(pictures))
    , m_nextFrame(std::chrono::steady_clock::now())
{
}

SimulatedCameraDevice::~SimulatedCameraDevice()
{
    close();
}

// Called with the slot's mutex held; the waits release it, so that a trigger, a parameter write or
// a close can get in. An edge that is already pending ends the call without any wait.
Herror SimulatedCameraDevice::waitForEdge(std::unique_lock<std::mutex> &lock)
{
    CameraSlot &slot = *m_slot;
    const std::int64_t start = simulatedNowMs();
    const Hlong timeout = slot.parameters->grabTimeoutMs();
    slot.waitingForTrigger = true;
    while (!slot.edgePending && !m_closed) {
        // A negative time-out waits without limit, so only a notification can end this wait.
        if (timeout < 0) {
            slot.changed.wait(lock);
            continue;
        }
        // The remaining time is worked out anew each round from the simulation clock. With a
        // time-out of 200 and 150 passed, 50 are left; on a clock that stands still the loop keeps
        // waking and finds the same 50.
        const std::int64_t left = timeout - (simulatedNowMs() - start);
        if (left <= 0) {
            slot.waitingForTrigger = false;
            return kErrAcqTimeout;
        }
        slot.changed.wait_for(lock, std::min(std::chrono::milliseconds(left), kClockSlice));
    }
    slot.waitingForTrigger = false;
    // A close wins over an edge that arrived together with it.
    if (m_closed)
        return kErrInvalidHandle;
    // One edge pays for one picture, so it is used up here.
    slot.edgePending = false;
    return kSuccess;
}

// Paces free-running grabs. At 25 frames per second the period is 40 ms: if a frame falls due at
// 1040, a grab at 1010 waits 30 ms, while a grab at 1100 goes at once and makes the next one due
// at 1140. The caller must look at m_closed afterwards, since a close also ends the wait.
void SimulatedCameraDevice::waitForFrame(std::unique_lock<std::mutex> &lock)
{
    using namespace std::chrono;
    const double periodMs = 1000.0 / m_slot->parameters->frameRate();
    if (simulatedFramePacing()) {
        if (const std::shared_ptr<SimulatedCameras::Clock> clock = simulatedFrameClock()) {
            // Times of different clocks can't be compared, so a new clock starts its schedule at
            // its own present time.
            if (clock != m_frameClock) {
                m_frameClock = clock;
                m_nextFrameMs = double(clock->nowMs());
            }
            // Rounding up keeps a frame from coming early: one due at 1033.33 is delivered at
            // 1034.
            const std::int64_t wait = std::int64_t(std::ceil(m_nextFrameMs)) - clock->nowMs();
            if (wait > 0)
                waitOnFrameClock(*m_slot, lock, wait, [this] { return m_closed || !simulatedFramePacing(); });
            m_nextFrameMs = std::max(m_nextFrameMs, double(clock->nowMs())) + periodMs;
            return;
        }
        m_slot->changed.wait_until(lock, m_nextFrame, [this] { return m_closed; });
    }
    // Forgetting the frame clock makes a later return to it start a new schedule instead of using
    // a stale due time.
    m_frameClock.reset();
    const auto period = duration_cast<steady_clock::duration>(duration<double, std::milli>(periodMs));
    // A late grab starts the next period from now, as a free-running sensor would.
    m_nextFrame = std::max(m_nextFrame, steady_clock::now()) + period;
}

Herror SimulatedCameraDevice::grab(Hobject *image)
{
    std::unique_lock lock(m_slot->mutex);
    CameraSlot &slot = *m_slot;
    if (m_closed)
        return kErrInvalidHandle;
    // Counted before the faults are looked at, so that injected failures count as attempts too.
    ++slot.grabAttempts;
    if (consumeSimulatedFault(slot.interfaceName, Fault::GrabFails))
        return kErrAcqGrabFailed;
    if (consumeSimulatedFault(slot.interfaceName, Fault::GrabTimesOut))
        return kErrAcqTimeout;
    if (slot.parameters->waitsForEdge()) {
        if (Herror e = waitForEdge(lock); e != kSuccess)
            return e;
    } else {
        waitForFrame(lock);
        if (m_closed)
            return kErrInvalidHandle;
    }
    // Read while the mutex is still held; a flip that is set during the file access acts from the
    // next grab on.
    const bool flipColumns = slot.parameters->isOn("flip_horizontal");
    const bool flipRows = slot.parameters->isOn("flip_vertical");
    // Reading a picture file may take a while; parameters stay settable meanwhile.
    lock.unlock();
    Hobject picture;
    Herror e = m_pictures->next(&picture);
    if (e == kSuccess && flipColumns)
        e = mirror_image(picture, &picture, "column");
    if (e == kSuccess && flipRows)
        e = mirror_image(picture, &picture, "row");
    // The counter belongs to the slot and needs the mutex again. A failed picture leaves both the
    // counter and the caller's image untouched.
    lock.lock();
    if (e != kSuccess)
        return e;
    ++slot.pictures;
    *image = picture;
    return kSuccess;
}

Herror SimulatedCameraDevice::setParameter(const std::string &name, const HTuple &value)
{
    std::unique_lock lock(m_slot->mutex);
    CameraSlot &slot = *m_slot;
    if (m_closed)
        return kErrInvalidHandle;
    Herror e = kSuccess;
    // An injected failure skips the set altogether, so the parameter keeps its old value.
    if (consumeSimulatedFault(slot.interfaceName, Fault::SetParameterFails, name)) {
        e = kErrWrongValue3;
    } else if (name == "do_force_trigger") {
        // Without an external trigger the command still succeeds but leaves no edge behind.
        if (slot.parameters->externalTrigger())
            slot.edgePending = true;
    } else {
        e = slot.parameters->set(name, value);
        // A new trigger mode forgets an edge that came before it.
        if (e == kSuccess && (name == "external_trigger" || name == "trigger_signal"))
            slot.edgePending = false;
        // The parameters are built anew at each open from the slot's camera, so the text must be
        // copied there to outlast this open.
        if (e == kSuccess && name == "eeprom_content")
            slot.camera.eeprom = slot.parameters->eeprom();
    }
    // Refused writes are logged as well; only a write to a closed device leaves no entry.
    logSimulatedParameterWrite(slot.interfaceName, name, value, e == kSuccess);
    lock.unlock();
    slot.changed.notify_all();
    return e;
}

Herror SimulatedCameraDevice::getParameter(const std::string &name, HTuple *value)
{
    std::lock_guard lock(m_slot->mutex);
    if (m_closed)
        return kErrInvalidHandle;
    return m_slot->parameters->get(name, value);
}

void SimulatedCameraDevice::close()
{
    {
        std::lock_guard lock(m_slot->mutex);
        // The destructor closes again after an explicit close. By then another device may hold the
        // slot, and without this return its open mark would be cleared.
        if (m_closed)
            return;
        m_closed = true;
        m_slot->open = false;
        m_slot->waitingForTrigger = false;
    }
    m_slot->changed.notify_all();
}

} // namespace Halcon::Detail
