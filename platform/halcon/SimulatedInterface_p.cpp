/*
 * Answers queries about a simulated interface and opens its cameras. The interface object holds
 * only its name; cameras, drivers and faults are looked up under that name at each call. An open
 * reserves a matching free slot, prepares its pictures, gives the slot new parameters and hands it
 * to a new device. From then on the device frees the slot when it closes.
 */
#include "SimulatedInterface_p.h"

#include "HalconErrors.h"
#include "SimulatedCameraDevice_p.h"

#include <cstdlib>
#include <filesystem>

namespace Halcon::Detail {

namespace {

using SimulatedCameras::Camera;
using SimulatedCameras::DriverVersion;
using SimulatedCameras::Fault;

const char *const kRevision = "1.0";

// The error code overload turns an unreadable or malformed path into a plain no instead of an
// exception.
bool isFolder(const std::string &path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool isFile(const std::string &path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Serves both interfaces; the name decides the text format and how a device text is read.
class SimulatedInterface final : public AcquisitionInterface
{
public:
    explicit SimulatedInterface(std::string name) : m_name(std::move(name)) {}

    Herror info(const std::string &query, HTuple *information, HTuple *valueList) override;
    Herror open(const AcquisitionOpenRequest &request, std::shared_ptr<AcquisitionDevice> *device) override;

private:
    bool isLuCam() const { return m_name == "LuCam"; }
    std::string boardText(const Camera &camera, bool open) const;
    // The folder a device text names: the text itself or, for LuCam, what follows the
    // connection kind ("usb:/pictures").
    std::string folderOf(const std::string &device) const;
    bool matches(const Camera &camera, const AcquisitionOpenRequest &request, const std::string &folder) const;

    const std::string m_name;
};

// The default uEye camera gives "device:1 camera_type:SIM-U5M-C sn:4102012345 status:free". The
// caller holds the slot's mutex while the camera and its open flag are read.
std::string SimulatedInterface::boardText(const Camera &camera, bool open) const
{
    const char *status = open ? "busy" : "free";
    if (isLuCam())
        return "device:" + camera.device + " serial:" + camera.serialNumber + " model:" + camera.model
            + " status:" + status;
    return "device:" + camera.device + " camera_type:" + camera.model + " sn:" + camera.serialNumber
        + " status:" + status;
}

// The whole text is tried first, then for LuCam the part after the first colon. "usb:/pictures"
// gives "/pictures" if that folder exists; a text that names no folder gives an empty string.
std::string SimulatedInterface::folderOf(const std::string &device) const
{
    if (isFolder(device))
        return device;
    if (isLuCam()) {
        const size_t colon = device.find(':');
        if (colon != std::string::npos && isFolder(device.substr(colon + 1)))
            return device.substr(colon + 1);
    }
    return std::string();
}

bool SimulatedInterface::matches(const Camera &camera, const AcquisitionOpenRequest &request,
                                 const std::string &folder) const
{
    // A configuration file in place of the camera type chooses no particular camera.
    const bool typeMatches = request.cameraType == "default" || request.cameraType == camera.model
        || isFile(request.cameraType);
    // A device text that names a folder fits every camera, since it chooses pictures and not a
    // device.
    const bool deviceMatches = request.device == "default" || request.device == camera.device
        || request.device == camera.serialNumber || !folder.empty();
    return typeMatches && deviceMatches;
}

Herror SimulatedInterface::info(const std::string &query, HTuple *information, HTuple *valueList)
{
    const DriverVersion driver = simulatedDriverVersion(m_name);
    // Without a driver every query fails, even an unknown one.
    if (!driver.installed)
        return kErrAcqInterface;
    if (query == "info_boards") {
        std::vector<HValue> boards;
        for (const SlotPtr &slot : simulatedSlots(m_name)) {
            // Each slot is locked on its own, so the list is not one common moment: a camera may
            // open or close while the next is read.
            std::lock_guard lock(slot->mutex);
            boards.emplace_back(boardText(slot->camera, slot->open));
        }
        *information = HTuple(m_name + ": " + std::to_string(boards.size()) + " camera(s) connected");
        *valueList = HTuple(std::move(boards));
        return kSuccess;
    }
    if (query == "revision") {
        *information = HTuple(kRevision);
        *valueList = HTuple(kRevision);
        return kSuccess;
    }
    if (query == "driver_version") {
        *information = HTuple(std::to_string(driver.major) + "." + std::to_string(driver.minor) + "."
                              + std::to_string(driver.build) + "." + std::to_string(driver.revision));
        *valueList = HTuple(std::vector<Hlong>{driver.major, driver.minor, driver.build, driver.revision});
        return kSuccess;
    }
    return kErrWrongValue2;
}

// Each way out logs the call exactly once, and only the last one marks it as accepted. The checks
// run in the order driver, injected fault, matching camera, pictures.
Herror SimulatedInterface::open(const AcquisitionOpenRequest &request, std::shared_ptr<AcquisitionDevice> *device)
{
    SimulatedCameras::OpenCall call{m_name, request.cameraType, request.device, request.colorSpace, false};
    if (!simulatedDriverVersion(m_name).installed) {
        logSimulatedOpen(call);
        return kErrAcqInterface;
    }
    if (consumeSimulatedFault(m_name, Fault::OpenFails)) {
        logSimulatedOpen(call);
        return kErrAcqDeviceNotFound;
    }
    const std::string deviceFolder = folderOf(request.device);
    SlotPtr chosen;
    bool busy = false;
    for (const SlotPtr &slot : simulatedSlots(m_name)) {
        std::lock_guard lock(slot->mutex);
        if (!matches(slot->camera, request, deviceFolder))
            continue;
        // A busy match doesn't end the search, because a later camera may fit as well and be free.
        if (slot->open) {
            busy = true;
            continue;
        }
        // Testing and setting the flag under one lock keeps two opens from taking the same camera.
        slot->open = true; // reserved while the pictures are made
        chosen = slot;
        break;
    }
    if (!chosen) {
        logSimulatedOpen(call);
        // Busy is reported only if a camera matched but was open; if none matched, the device
        // counts as not found.
        return busy ? kErrAcqDeviceBusy : kErrAcqDeviceNotFound;
    }

    Camera camera;
    {
        // Works on a copy, so that the pictures can be made without holding the slot's mutex.
        std::lock_guard lock(chosen->mutex);
        camera = chosen->camera;
    }
    // The camera's own folder comes before the one in the device text, and the environment is
    // asked only if both are empty. If no folder is found, the empty name is passed on.
    std::string folder = camera.pictureFolder.empty() ? deviceFolder : camera.pictureFolder;
    if (folder.empty()) {
        const char *environment = std::getenv(SimulatedCameras::kPicturesEnvironment);
        if (environment && isFolder(environment))
            folder = environment;
    }
    std::shared_ptr<SimulatedPictures> pictures;
    const Herror made = SimulatedPictures::make(folder, camera.width, camera.height, request.colorSpace == "rgb",
                                                &pictures);
    std::unique_lock lock(chosen->mutex);
    // A camera that takes its time to open, as real ones do.
    if (camera.openMs > 0)
        waitOnFrameClock(*chosen, lock, camera.openMs, [] { return false; });
    if (made != kSuccess) {
        // Gives the reservation back; no device exists yet that could do so by closing.
        chosen->open = false;
        logSimulatedOpen(call);
        return made;
    }
    // Replaces the parameters of the last open, which could be read until now. Only the user text
    // carries over, through the camera.
    chosen->parameters = std::make_unique<SimulatedParameters>(SimulatedParameters::kindOf(m_name, camera.model),
                                                               camera.model, camera.hasEeprom, camera.eeprom,
                                                               kRevision);
    // Set directly on the parameters, so it doesn't appear in the log of parameter writes.
    chosen->parameters->set("external_trigger", HTuple(request.externalTrigger ? "true" : "false"));
    // The slot has counted as open since its reservation, so a trigger fired meanwhile may have
    // left an edge that must not serve the first grab.
    chosen->edgePending = false;
    chosen->waitingForTrigger = false;
    chosen->grabAttempts = 0;
    chosen->pictures = 0;
    call.accepted = true;
    logSimulatedOpen(call);
    *device = std::make_shared<SimulatedCameraDevice>(chosen, std::move(pictures));
    return kSuccess;
}

} // namespace

// Objects made for the same name share their cameras, since all state lies in the simulation.
std::shared_ptr<AcquisitionInterface> makeSimulatedInterface(const std::string &name)
{
    return std::make_shared<SimulatedInterface>(name);
}

} // namespace Halcon::Detail
