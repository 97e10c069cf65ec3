/*
 * Puts a client's analysis commands in front of the analysis page and adds the steps the page does
 * not do itself. A start runs as a chain of settings, reset, camera picture and analysis, in which
 * the first error code ends the chain. Picture reads begun by the operator share the page with the
 * client, so stop and reset cancel them first and the running check counts them. The remaining
 * methods check or convert arguments and pass the work on to the page or to the zip exporter.
 */
#include "ColonyAnalysisOperations.h"

#include "AppErrors.h"
#include "Automation_Call.h"
#include "Camera.h"
#include "Camera_Settings.h"
#include "ClientTextBounds.h"
#include "ColonyAnalyserGui.h"
#include "ColonySettingsFiles.h"
#include "InstrumentSettings.h"
#include "PictureFileLoader.h"
#include "RackZipExport.h"

ColonyAnalysisOperations::ColonyAnalysisOperations(ColonySettingsFiles& settingsFiles, Camera* camera,
                                                   ColonyAnalyserGui* page, const InstrumentSettings* instrument,
                                                   ApplicationDatabase* database, PictureFileLoader* operatorReads)
    : m_settingsFiles(settingsFiles)
    , m_camera(camera)
    , m_page(page)
    , m_instrument(instrument)
    , m_database(database)
    , m_operatorReads(operatorReads)
{
}

Errors::Type_Error ColonyAnalysisOperations::start(const QString& settingsName, Automation_Call* call)
{
    // Settings come first: when they do not load, reset is not reached, and a run or an operator's
    // picture read under way goes on undisturbed.
    const int loaded = m_settingsFiles.loadByName(settingsName, call);
    return Errors::Type_Error(Automation_Call::then(call, loaded, [this, call](int loadCode) -> int {
        if (loadCode != 0)
            return loadCode;
        // A start during a run replaces that run.
        return Automation_Call::then(call, reset(call), [this](int code) -> int {
            if (code != 0)
                return code;
            // Fetched only after the load and the reset are over, so the analysis gets the
            // camera's last picture as of that moment and not as of the client's call.
            Halcon::Hobject picture;
            if (const Errors::Type_Error pictureCode = m_camera->GetPicture(picture))
                return pictureCode;
            return m_page->Analyse(picture);
        });
    }));
}

Errors::Type_Error ColonyAnalysisOperations::stop(Automation_Call* call)
{
    // Cancelled before the page stops, so that a picture still being read cannot start a new
    // analysis after the stop.
    m_operatorReads->cancel();
    return m_page->Stop(call);
}

Errors::Type_Error ColonyAnalysisOperations::reset(Automation_Call* call)
{
    m_operatorReads->cancel();
    return m_page->Reset(call);
}

Errors::Type_Error ColonyAnalysisOperations::checkRunning(bool& running)
{
    // An operator's picture still being read is a start under way.
    if (m_operatorReads->isLoading()) {
        running = true;
        return 0;
    }
    return m_page->CheckRunning(running);
}

Errors::Type_Error ColonyAnalysisOperations::lldPosition(int channel, double& x_mm, double& y_mm)
{
    // The cast folds both bounds into one comparison: -1 becomes 4294967295 and is refused like
    // 17.
    if (unsigned(channel) > unsigned(InstrumentSettings::ChannelCount))
        return AppErrors::ParameterIncorrect;
    // The page is asked for channel 0 whatever the client chose, so the offset below is subtracted
    // just once. With a plain x of 120 mm and a channel offset of 9 mm the client gets 111 mm.
    if (const Errors::Type_Error code = m_page->GetLLDPosition(0, x_mm, y_mm))
        return code;
    if (channel == 0)
        return 0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    m_instrument->channelOffset(channel, offsetX, offsetY);
    x_mm -= offsetX;
    y_mm -= offsetY;
    return 0;
}

Errors::Type_Error ColonyAnalysisOperations::saveResult(bool asynchronPictureSave, const QString& barcode,
                                                        const QString& description, int imageStitcherId, int& rackId,
                                                        Automation_Call* call)
{
    // Set ahead of the checks, so a refused text also leaves -1 and not an identifier from an
    // earlier save.
    rackId = -1;
    // Before the save waits for the analysis.
    if (!ClientTextBounds::fitsBarcode(barcode) || !ClientTextBounds::fitsText(description))
        return AppErrors::ParameterIncorrect;
    // The page writes the identifier only for a stored rack.
    return m_page->SaveResult(asynchronPictureSave, barcode, description, imageStitcherId, rackId, nullptr, call);
}

Errors::Type_Error ColonyAnalysisOperations::checkAsynchronSaveFinish(bool& finished)
{
    // Preset, so that a client polling for the end is not kept waiting where the page leaves the
    // output unwritten.
    finished = true;
    return m_page->SaveResult_CheckAsynchronSaveFinish(finished);
}

Errors::Type_Error ColonyAnalysisOperations::exportToZipArchive(const QVariantList& rackIds, const QString& fileName,
                                                                bool append, Automation_Call* call)
{
    QList<int> ids;
    ids.reserve(rackIds.size());
    for (const QVariant& id : rackIds)
        ids.append(id.toInt());
    RackZipExport exporter(m_database);
    exporter.setCameraSettingsReader(&Camera_Settings::ReadName);
    return exporter.exportToZipArchive(ids, fileName, append, call);
}
