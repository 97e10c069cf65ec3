/*
 * Collects camera pictures by position, loads stitcher settings by name and drives the Image
 * Stitcher page, whose codes it passes on. Once pictures are placed with assignPicturePosition,
 * start and start2 both end in startPage, which resets the page before starting it. m_started ties
 * the pictures to that run: the stitched picture signal clears them only while it is set. Steps
 * that may have to wait are chained with Automation_Call::then, which hands each the code of the
 * step before.
 */
#include "ImageStitcherOperations.h"

#include "AppErrors.h"
#include "Automation_Call.h"
#include "Camera.h"
#include "ClientTextBounds.h"
#include "ImageStitcherGui.h"
#include "ImageStitcherSettings.h"
#include "ImageStitcherSettingsFiles.h"
#include "PictureFileLoader.h"

#include <cmath>

ImageStitcherOperations::ImageStitcherOperations(ImageStitcherSettingsFiles& settingsFiles,
                                                 ImageStitcherSettings* settings, Camera* camera,
                                                 ImageStitcherGui* page, PictureFileLoader* operatorReads)
    : m_settingsFiles(settingsFiles)
    , m_settings(settings)
    , m_camera(camera)
    , m_page(page)
    , m_operatorReads(operatorReads)
{
    // Without settings m_stitched stays an empty connection, which the destructor's disconnect
    // accepts.
    if (m_settings)
        m_stitched = QObject::connect(m_settings, &ImageStitcherSettings::signal_custom, m_settings,
                                      [this](int number, const QVariant&) {
                                          // A stitched picture from a run not started here leaves
                                          // the placed pictures alone.
                                          if (number != ImageStitcherSettings::CustomSignal_StitchedPicture
                                              || !m_started)
                                              return;
                                          m_started = false;
                                          m_pictures.clear();
                                      });
}

ImageStitcherOperations::~ImageStitcherOperations()
{
    // The handler captures this but hangs on m_settings, so it would otherwise still be called
    // after this object is gone.
    QObject::disconnect(m_stitched);
}

Errors::Type_Error ImageStitcherOperations::assignPicturePosition(int position)
{
    // As unsigned, -1 becomes a huge number, so one comparison refuses both ends.
    if (unsigned(position) >= unsigned(PositionsCount))
        return AppErrors::PicturePositionOutOfRange;
    Halcon::Hobject picture;
    if (const Errors::Type_Error code = m_camera->GetPicture(picture))
        return code;
    // Filled up with empty objects so that positions can come in any order: position 4 placed
    // first gives six entries, five of them empty. The size of the list therefore does not tell
    // whether all pictures are there.
    while (m_pictures.size() < PositionsCount)
        m_pictures.append(Halcon::Hobject());
    m_pictures[position] = picture;
    return 0;
}

Errors::Type_Error ImageStitcherOperations::start(const QString& settingsName, Automation_Call* call)
{
    QString path;
    if (const Errors::Type_Error code = ImageStitcherSettingsFiles::pathOfName(settingsName, path))
        return code;
    // The current file is not read again, so edits made since it was loaded stay in force.
    const bool reload = !path.isEmpty() && path != m_settingsFiles.fileName();
    const int loaded = reload ? m_settingsFiles.load(path, false, call) : 0;
    return Errors::Type_Error(Automation_Call::then(call, loaded, [this, call](int code) -> int {
        return code != 0 ? code : startPage(call);
    }));
}

Errors::Type_Error ImageStitcherOperations::start2(const QString& settingsName, double agarHeight_mm,
                                                   Automation_Call* call)
{
    // Checked before the load, so a refused height leaves the current settings as they are.
    if (!std::isfinite(agarHeight_mm))
        return AppErrors::ParameterIncorrect;
    QString path;
    if (const Errors::Type_Error code = ImageStitcherSettingsFiles::pathOfName(settingsName, path))
        return code;
    const int loaded = path.isEmpty() ? 0 : m_settingsFiles.load(path, false, call);
    return Errors::Type_Error(Automation_Call::then(call, loaded, [this, call, path, agarHeight_mm](int code) -> int {
        if (code != 0)
            return code;
        // In memory only: the next load of the file restores the stored distance.
        if (!path.isEmpty())
            m_settings->data().DistancePointsPlaneToAgarPlane = agarHeight_mm;
        return startPage(call);
    }));
}

Errors::Type_Error ImageStitcherOperations::startPage(Automation_Call* call)
{
    // A start during a run restarts it with the same pictures, also when the reset's wait
    // delivers the running job's stitched picture, which forgets them.
    const auto pictures = m_pictures;
    m_operatorReads->cancel();
    return Errors::Type_Error(Automation_Call::then(call, m_page->Reset(call), [this, pictures](int code) -> int {
        if (code != 0)
            return code;
        m_pictures = pictures;
        const Errors::Type_Error started = m_page->Start(m_pictures);
        // A refused start leaves the pictures placed, so the client can add what is missing and
        // start again.
        m_started = started == 0;
        return started;
    }));
}

Errors::Type_Error ImageStitcherOperations::stop(Automation_Call* call)
{
    // The placed pictures and m_started stay as they are, unlike in reset.
    m_operatorReads->cancel();
    return m_page->Stop(call);
}

Errors::Type_Error ImageStitcherOperations::reset(Automation_Call* call)
{
    // Cleared before the page's reset: a stitched picture delivered during its wait is then
    // ignored and cannot clear pictures placed meanwhile.
    m_started = false;
    m_pictures.clear();
    m_operatorReads->cancel();
    return m_page->Reset(call);
}

Errors::Type_Error ImageStitcherOperations::checkRunning(bool& running)
{
    // An operator's pictures still being read are a start under way.
    if (m_operatorReads->isLoading()) {
        running = true;
        return 0;
    }
    return m_page->CheckRunning(running);
}

Errors::Type_Error ImageStitcherOperations::saveResult(bool asynchronPictureSave, const QString& barcode,
                                                       const QString& description, bool saveInputPictures,
                                                       bool saveOutputPicture, int& stitcherId, Automation_Call* call)
{
    // Set ahead of the checks, so a refused save cannot leave an old identifier with the caller.
    stitcherId = -1;
    // Refused before anything of the result is written.
    if (!ClientTextBounds::fitsBarcode(barcode) || !ClientTextBounds::fitsText(description))
        return AppErrors::ParameterIncorrect;
    // The page writes the identifier only for a stored result.
    return m_page->SaveResult(asynchronPictureSave, barcode, description, saveInputPictures, saveOutputPicture,
                              stitcherId, call);
}

Errors::Type_Error ImageStitcherOperations::checkAsynchronSaveFinish(bool& finished)
{
    return m_page->SaveResult_CheckAsynchronSaveFinish(finished);
}
