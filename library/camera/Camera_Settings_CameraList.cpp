/*
 * Builds the rows of the camera choice and finds the record's camera among them. rebuild asks the
 * camera for the devices of an interface, puts the default entry and the record's own entry in
 * front, and marks or adds what was found. texts and indexOf then work on that same list, so a row
 * number stands for the same camera in both until the next rebuild.
 */
#include "Camera_Settings_CameraList.h"

#include "CameraDeviceInfo.h"
#include "Camera_Control.h"

#include <QCoreApplication>

CameraListEntry CameraListEntry::of(const Camera_Settings_Data::DeviceGroup& device)
{
    return {device.CameraType, device.CameraDevice, device.CameraSerialNumber, false};
}

bool CameraListEntry::isDefault() const
{
    return cameraType == QLatin1String("default") && device == QLatin1String("default") && serialNumber.isEmpty();
}

bool CameraListEntry::sameCamera(const CameraListEntry& other) const
{
    return cameraType == other.cameraType && device == other.device && serialNumber == other.serialNumber;
}

QString CameraListEntry::text() const
{
    if (isDefault())
        return QCoreApplication::translate("Camera_Settings_Gui", "Default camera");
    return QCoreApplication::translate("Camera_Settings_Gui", "%1 | Cam.ID: %2 | SN: %3 | %4")
        .arg(cameraType, device, serialNumber,
             connected ? QCoreApplication::translate("Camera_Settings_Gui", "Connected")
                       : QCoreApplication::translate("Camera_Settings_Gui", "Not connected"));
}

Errors::Type_Error Camera_Settings_CameraList::rebuild(const Camera_Settings_Data::DeviceGroup& device,
                                                       Camera_Control& camera, bool waitForGrab)
{
    QList<CameraDeviceInfo> found;
    const Errors::Type_Error error = camera.ScanDevices(device.CameraInterface, found, waitForGrab);
    // Code 20 counts as busy only without waitForGrab; with it the same code goes back to the
    // caller as a failure.
    const bool busy = error == 20 && !waitForGrab;
    if (error && !busy)
        return error;
    if (busy) {
        // A kept scan is reused only for its own interface, since it says nothing about the
        // cameras of another.
        if (m_scannedInterface == device.CameraInterface)
            found = m_found;
    } else {
        m_scannedInterface = device.CameraInterface;
        m_found = found;
    }
    QList<CameraListEntry> entries;
    entries.append({QStringLiteral("default"), QStringLiteral("default"), QString(), false});
    const CameraListEntry own = CameraListEntry::of(device);
    if (!own.isDefault())
        entries.append(own);
    for (const CameraDeviceInfo& info : found) {
        const CameraListEntry seen{info.CameraType, info.Device, info.SerialNumber, true};
        bool listed = false;
        // Type, device and serial number must all match; a found camera that differs in one of
        // them gets a row of its own.
        for (CameraListEntry& entry : entries) {
            if (entry.sameCamera(seen)) {
                entry.connected = true;
                listed = true;
            }
        }
        if (!listed)
            entries.append(seen);
    }
    m_entries = entries;
    return 0;
}

QStringList Camera_Settings_CameraList::texts() const
{
    QStringList result;
    for (const CameraListEntry& entry : m_entries)
        result.append(entry.text());
    return result;
}

int Camera_Settings_CameraList::indexOf(const Camera_Settings_Data::DeviceGroup& device) const
{
    const CameraListEntry own = CameraListEntry::of(device);
    // A record changed since the last rebuild may have no row here.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (m_entries.at(i).sameCamera(own))
            return i;
    }
    return -1;
}
