/*
 * Keeps the one process-wide state of the simulation: camera slots per interface, driver versions,
 * faults, logs and clocks. Tests change it through the public functions, and the devices and
 * interfaces read it through the Detail functions at the end. One mutex guards this state and each
 * slot has its own. Devices call in here while they hold a slot's mutex, so code here must never
 * lock a slot while holding the simulation's mutex; it copies the slot pointers first and lets go.
 */
#include "SimulatedCameras.h"

#include "Simulation_p.h"

#include <atomic>
#include <chrono>
#include <map>

namespace Halcon::SimulatedCameras {

namespace {

// One injected failure, matched on interface, kind and parameter together.
struct FaultEntry
{
    std::string interfaceName;
    Fault fault;
    // Calls still to fail. A negative count never runs out, and zero is never stored.
    int count;
    std::string parameter;
};

struct Simulation
{
    // Guards the fields below, but not what is inside the slots.
    std::mutex mutex;
    // Shared pointers, so that a device keeps its slot alive after the map has dropped it.
    std::map<std::string, std::vector<Detail::SlotPtr>> cameraSlots;
    std::map<std::string, DriverVersion> drivers;
    std::vector<FaultEntry> faults;
    std::vector<ParameterWrite> parameterWrites;
    std::vector<OpenCall> opens;
    // Null stands for the steady clock, here and for the frame clock.
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Clock> frameClock;
    bool pacing = true;
};

// Any name other than "LuCam" gets the uEye camera.
std::vector<Camera> defaultCameras(const std::string &interfaceName)
{
    Camera camera;
    if (interfaceName == "LuCam") {
        camera.model = "SIM-LU5M-C";
        camera.device = "usb:1";
        camera.serialNumber = "30012345";
        camera.hasEeprom = false;
    } else {
        camera.model = "SIM-U5M-C";
        camera.device = "1";
        camera.serialNumber = "4102012345";
    }
    return {camera};
}

DriverVersion defaultDriver(const std::string &interfaceName)
{
    return interfaceName == "LuCam" ? DriverVersion{true, 5, 0, 0, 0} : DriverVersion{true, 4, 20, 0, 0};
}

std::vector<Detail::SlotPtr> makeSlots(const std::string &interfaceName, const std::vector<Camera> &cameras)
{
    std::vector<Detail::SlotPtr> cameraSlots;
    for (const Camera &camera : cameras)
        cameraSlots.push_back(std::make_shared<Detail::CameraSlot>(interfaceName, camera));
    return cameraSlots;
}

// The caller holds the mutex, except at the first creation, when no other thread can reach the
// object yet. Interfaces that a test added under other names disappear.
void resetLocked(Simulation &s)
{
    s.cameraSlots.clear();
    s.drivers.clear();
    for (const char *name : {"uEye", "LuCam"}) {
        s.cameraSlots[name] = makeSlots(name, defaultCameras(name));
        s.drivers[name] = defaultDriver(name);
    }
    s.faults.clear();
    s.parameterWrites.clear();
    s.opens.clear();
    s.clock.reset();
    s.frameClock.reset();
    s.pacing = true;
}

// Built at the first use, which the language makes thread-safe for a local static. The object is
// never deleted, so calls made while static objects are being destroyed still find it.
Simulation &simulation()
{
    static Simulation *s = [] {
        auto *made = new Simulation;
        resetLocked(*made);
        return made;
    }();
    return *s;
}

// Wakes every waiting grab, so that it looks at the clock and its trigger again.
void wakeAll(const std::vector<Detail::SlotPtr> &cameraSlots)
{
    // Taking and releasing the mutex waits out a grab that has checked its condition but isn't
    // asleep yet; otherwise the notification could fall into that gap and be lost.
    for (const Detail::SlotPtr &slot : cameraSlots) {
        { std::lock_guard lock(slot->mutex); }
        slot->changed.notify_all();
    }
}

// Returns a copy, so that the caller can lock slots after the simulation's mutex is released.
std::vector<Detail::SlotPtr> allSlots()
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    std::vector<Detail::SlotPtr> all;
    for (const auto &[name, cameraSlots] : s.cameraSlots)
        all.insert(all.end(), cameraSlots.begin(), cameraSlots.end());
    return all;
}

} // namespace

Clock::~Clock() = default;

std::int64_t ManualClock::nowMs()
{
    return m_now.load();
}

// The new time must be stored before the wake-up, or a woken grab would read the old one and sleep
// again. The caller must not hold a slot's mutex, since waking locks every slot.
void ManualClock::advance(std::int64_t milliseconds)
{
    m_now.fetch_add(milliseconds);
    wakeAll(allSlots());
}

void reset()
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    resetLocked(s);
}

// The slots are always new, even for the same cameras, so their state starts afresh and a device
// opened earlier no longer shows up in it.
void setCameras(const std::string &interfaceName, std::vector<Camera> cameras)
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    s.cameraSlots[interfaceName] = makeSlots(interfaceName, cameras);
}

std::vector<Camera> cameras(const std::string &interfaceName)
{
    std::vector<Camera> result;
    for (const Detail::SlotPtr &slot : Detail::simulatedSlots(interfaceName)) {
        // A parameter write can change the camera's user text at any moment, so the copy needs the
        // slot's mutex.
        std::lock_guard lock(slot->mutex);
        result.push_back(slot->camera);
    }
    return result;
}

void setDriverVersion(const std::string &interfaceName, DriverVersion version)
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    s.drivers[interfaceName] = version;
}

void injectFault(const std::string &interfaceName, Fault fault, int count, const std::string &parameter)
{
    if (count == 0)
        return;
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    s.faults.push_back({interfaceName, fault, count, parameter});
}

void clearFaults()
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    s.faults.clear();
}

// The edge is a flag and not a counter: two triggers before a grab give one picture. Closed
// cameras ignore it.
void fireTrigger(const std::string &interfaceName)
{
    for (const Detail::SlotPtr &slot : Detail::simulatedSlots(interfaceName)) {
        {
            std::lock_guard lock(slot->mutex);
            if (slot->open)
                slot->edgePending = true;
        }
        slot->changed.notify_all();
    }
}

std::vector<ParameterWrite> parameterLog()
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    return s.parameterWrites;
}

std::vector<OpenCall> openLog()
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    return s.opens;
}

void clearLogs()
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    s.parameterWrites.clear();
    s.opens.clear();
}

CameraState state(const std::string &interfaceName, int index)
{
    const std::vector<Detail::SlotPtr> cameraSlots = Detail::simulatedSlots(interfaceName);
    CameraState result;
    // The sign is tested first, because a negative index would turn into a huge one in the cast.
    if (index < 0 || size_t(index) >= cameraSlots.size())
        return result;
    Detail::CameraSlot &slot = *cameraSlots[size_t(index)];
    std::lock_guard lock(slot.mutex);
    result.open = slot.open;
    result.waitingForTrigger = slot.waitingForTrigger;
    result.grabAttempts = slot.grabAttempts;
    result.pictures = slot.pictures;
    result.eeprom = slot.camera.eeprom;
    // Null until the first open; after a close the last parameters are still there to read.
    if (slot.parameters) {
        const Detail::SimulatedParameters &p = *slot.parameters;
        result.ioDirection = p.integer("digital_io_direction");
        result.ioPort = p.integer("digital_io_port");
        result.digitalOutput = p.integer("digital_output");
        p.get("exposure", &result.exposure);
        p.get("frame_rate", &result.frameRate);
        p.get("pixel_clock", &result.pixelClock);
    }
    return result;
}

void setClock(std::shared_ptr<Clock> clock)
{
    {
        Simulation &s = simulation();
        std::lock_guard lock(s.mutex);
        s.clock = std::move(clock);
    }
    wakeAll(allSlots());
}

void setFramePacing(bool on)
{
    {
        Simulation &s = simulation();
        std::lock_guard lock(s.mutex);
        s.pacing = on;
    }
    wakeAll(allSlots());
}

void setFrameClock(std::shared_ptr<Clock> clock)
{
    {
        Simulation &s = simulation();
        std::lock_guard lock(s.mutex);
        s.frameClock = std::move(clock);
    }
    wakeAll(allSlots());
}

} // namespace Halcon::SimulatedCameras

namespace Halcon::Detail {

using namespace SimulatedCameras;

// An unknown interface yields an empty list, and the lookup adds no entry for it.
std::vector<SlotPtr> simulatedSlots(const std::string &interfaceName)
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    const auto it = s.cameraSlots.find(interfaceName);
    return it == s.cameraSlots.end() ? std::vector<SlotPtr>() : it->second;
}

bool consumeSimulatedFault(const std::string &interfaceName, Fault fault, const std::string &parameter)
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    for (auto it = s.faults.begin(); it != s.faults.end(); ++it) {
        if (it->interfaceName != interfaceName || it->fault != fault || it->parameter != parameter)
            continue;
        // With a count of 2 the first call leaves 1 and the second erases the entry; a count of -1
        // is never lowered. Returning right after the erase matters, as the iterator is then
        // invalid.
        if (it->count > 0 && --it->count == 0)
            s.faults.erase(it);
        return true;
    }
    return false;
}

void logSimulatedParameterWrite(const std::string &interfaceName, const std::string &parameter, const HTuple &value,
                                bool accepted)
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    s.parameterWrites.push_back({interfaceName, parameter, value, accepted});
}

void logSimulatedOpen(const OpenCall &call)
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    s.opens.push_back(call);
}

// An unknown interface gets a default version, which counts as installed.
DriverVersion simulatedDriverVersion(const std::string &interfaceName)
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    const auto it = s.drivers.find(interfaceName);
    return it == s.drivers.end() ? DriverVersion{} : it->second;
}

// The clock is copied out and asked without the mutex, so that a test's clock may itself call into
// the simulation. Only differences between two results mean anything.
std::int64_t simulatedNowMs()
{
    std::shared_ptr<Clock> clock;
    {
        Simulation &s = simulation();
        std::lock_guard lock(s.mutex);
        clock = s.clock;
    }
    if (clock)
        return clock->nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<Clock> simulatedFrameClock()
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    return s.frameClock;
}

// The lock must hold the slot's mutex; it is released during each sleep and held again whenever
// stop is called.
void waitOnFrameClock(CameraSlot &slot, std::unique_lock<std::mutex> &lock, std::int64_t durationMs,
                      const std::function<bool()> &stop)
{
    using namespace std::chrono;
    // A clock's waiters are woken by its advance; the slice notices a clock replaced meanwhile.
    constexpr milliseconds slice(50);
    std::shared_ptr<Clock> clock = simulatedFrameClock();
    std::int64_t start = clock ? clock->nowMs() : 0;
    steady_clock::time_point steadyStart = steady_clock::now();
    while (!stop()) {
        // A replaced clock starts the duration over: with 100 of 120 ms passed on the old clock,
        // the new one still has to run the full 120.
        if (const std::shared_ptr<Clock> now = simulatedFrameClock(); now != clock) {
            clock = now;
            start = clock ? clock->nowMs() : 0;
            steadyStart = steady_clock::now();
        }
        const std::int64_t passed
            = clock ? clock->nowMs() - start : duration_cast<milliseconds>(steady_clock::now() - steadyStart).count();
        if (passed >= durationMs)
            return;
        // With 90 of 120 ms passed it sleeps at most 30 ms, and never longer than a slice.
        slot.changed.wait_for(lock, std::min(milliseconds(durationMs - passed), slice));
    }
}

bool simulatedFramePacing()
{
    Simulation &s = simulation();
    std::lock_guard lock(s.mutex);
    return s.pacing;
}

} // namespace Halcon::Detail
