#include "CameraOperations.h"

#include "Automation_Call.h"
#include "Camera.h"
#include "Camera_Settings.h"
#include "Camera_Settings_Gui.h"
#include "Camera_Timing.h"
#include "CorrectionInfo.h"
#include "ExportTarget_Guard.h"
#include "Halcon_Helper.h"
#include "PictureScaling.h"
#include "SettingsName.h"

#include <QFileInfo>

#include <memory>
#include <utility>

namespace {
constexpr Errors::Type_Error ErrorGeneral = 3;
constexpr Errors::Type_Error ErrorCameraNotOpen = 13;
constexpr Errors::Type_Error ErrorTooLarge = 104;

// An open camera that did not take a client's settings within its bound (Camera_Timing).
constexpr Errors::Type_Error ErrorSettleTimeout = 18;

// The call waits until the camera's road that start begins gives its code.
int waitForCamera(Automation_Call* call, const std::function<void(const Camera::Done& done)>& start,
                  Automation_Call::Next next)
{
    return call->suspend(std::move(next), [start](const Automation_Call::Resume& resume) {
        start([resume](Errors::Type_Error code) { resume(code); });
    });
}

} // namespace

CameraOperations::CameraOperations(Camera* camera, Camera_Settings_Gui* editor)
    : m_camera(camera)
    , m_editor(editor)
{
}

QString CameraOperations::settingsFileName() const
{
    return m_editor->settingsFileName();
}

bool CameraOperations::loadAtStart(const QString& file)
{
    if (m_editor->loadSettingsFile(file, false))
        return true;
    // A damaged file is the operator's to mend: it is not overwritten.
    if (QFileInfo::exists(file)) {
        m_editor->setDefaultSettings(QString(), false);
        return false;
    }
    m_editor->setDefaultSettings(file, false);
    m_editor->saveSettingsFile(file);
    return true;
}

bool CameraOperations::takeOverSettingsText(const QString& text, const QString& fileName)
{
    Camera_Settings stored;
    if (!stored.ReadXml(text))
        return false;
    return m_editor->setSettings(&stored, fileName, true);
}

Errors::Type_Error CameraOperations::open(const QString& name, Automation_Call* call)
{
    QString path;
    if (!name.isEmpty()) {
        if (const Errors::Type_Error code = SettingsName::resolve(name, Camera_Settings::settingsFolder(), QString(),
                                                                  Camera_Settings::fileExtension(), path))
            return code;
    }
    if (!call)
        return ErrorGeneral;
    const auto openCamera = [this, call]() -> int {
        const auto opened = [this](int code) {
            if (code == 0) {
                m_connectedByOperator = false;
                m_openForOperatorPicture = false;
            }
            return code;
        };
        return waitForCamera(call, [this](const Camera::Done& done) { m_camera->Open(done); }, opened);
    };
    if (m_camera->IsOpen()) {
        // The client's from now on: an operator's picture under way leaves it open.
        m_openForOperatorPicture = false;
        if (path.isEmpty())
            return 0;
        // A picture under way is not finished with values of two files.
        m_camera->EndPicture();
        return Errors::Type_Error(m_editor->loadSettingsFile(path, true, call, [this, call, openCamera](bool loaded) -> int {
            if (!loaded)
                return ErrorCannotLoadSettings;
            // No open camera takes a configuration file that is not there: opened anew, it
            // answers as a closed one does and is left closed, as a failed open leaves it.
            if (Camera_Control::CheckCameraIniFile(m_editor->settings()->data().Device))
                return openCamera();
            // The open camera takes the new values through the record's change notice: the
            // client is answered once it has them.
            const auto taken = [this] {
                return !m_editor->settings()->isChangePending() && !m_camera->IsTakingSettings();
            };
            const Camera_Timing timing = Camera_Timing::current();
            return call->waitUntil(taken, timing.settleBound, timing.waitStep, [this](int met) -> int {
                if (!met)
                    return ErrorSettleTimeout;
                if (m_camera->IsOpen())
                    return 0;
                // Another camera named: its open failed and left the camera closed.
                const Errors::Type_Error reopened = m_camera->GetSettingsReopenResult();
                return reopened ? reopened : ErrorCameraNotOpen;
            });
        }));
    }
    // Without notice: the closed camera reads the record when it opens.
    if (path.isEmpty())
        return Errors::Type_Error(openCamera());
    return Errors::Type_Error(m_editor->loadSettingsFile(path, false, call, [openCamera](bool loaded) -> int {
        return loaded ? openCamera() : ErrorCannotLoadSettings;
    }));
}

Errors::Type_Error CameraOperations::close(bool automationServer, Automation_Call* call)
{
    if (!call)
        return ErrorGeneral;
    if (!automationServer && m_connectedByOperator)
        return 0;
    m_openForOperatorPicture = false;
    return Errors::Type_Error(waitForCamera(
        call, [this](const Camera::Done& done) { m_camera->Close(done); }, [](int code) { return code; }));
}

Errors::Type_Error CameraOperations::isOpen(bool& open) const
{
    open = m_camera->IsOpen();
    return 0;
}

Errors::Type_Error CameraOperations::takePicture(Automation_Call* call)
{
    if (!m_camera->IsOpen())
        return ErrorCameraNotOpen;
    if (!call)
        return ErrorGeneral;
    const auto taken = [](int code) {
        if (code == 0)
            CorrectionInfo::resetCurrent();
        return code;
    };
    // The grab, its averaging included, runs on the camera's thread.
    return Errors::Type_Error(waitForCamera(
        call, [this](const Camera::Done& done) { m_camera->GrabPicture(false, done); }, taken));
}

Errors::Type_Error CameraOperations::savePicture(const QString& path, const QString& format, int sizePercent,
                                                Automation_Call* call)
{
    if (const Errors::Type_Error code = ExportTarget_Guard::checkPicture(path, format))
        return code;
    Halcon::Hobject picture;
    if (const Errors::Type_Error code = m_camera->GetPicture(picture))
        return code;
    const bool scaled = sizePercent != 0 && sizePercent != 100;
    const double factor = scaled ? sizePercent / 100.0 : 1.0;
    // A size the scaling refuses keeps the scaling's own code.
    const bool scalable = factor > 0.0 && factor <= PictureScaling::MaximumFactor;
    int width = 0;
    int height = 0;
    if (scalable && Halcon_Helper::GetImageSize(picture, width, height) == 0
        && !PictureScaling::fitsPixelBound(width, height, factor))
        return ErrorTooLarge;
    const auto write = [picture, path, format, factor, scaled]() -> int {
        Halcon::Hobject written = picture;
        if (scaled && PictureScaling::scaleByFactor(picture, factor, written) != 0)
            return ErrorGeneral;
        return Halcon_Helper::SaveImageFile(path, written, format, false, false);
    };
    // Scaling and encoding a camera picture takes a good part of a second: for a client it runs
    // on another thread.
    return Errors::Type_Error(Automation_Call::runForCall(call, write));
}

Errors::Type_Error CameraOperations::loadPicture(const QString& path, Automation_Call* call)
{
    const auto picture = std::make_shared<Halcon::Hobject>();
    // A client's picture is read and decoded on another thread.
    const int read = Automation_Call::runForCall(call, [path, picture] {
        return int(Halcon_Helper::LoadImageFile(path, *picture, PictureScaling::MaximumPixels));
    });
    return Errors::Type_Error(Automation_Call::then(call, read, [this, picture](int code) {
        if (code != 0)
            return code;
        m_camera->SetPicture(*picture);
        CorrectionInfo::resetCurrent();
        return 0;
    }));
}

Errors::Type_Error CameraOperations::toggleByOperator(Automation_Call* call)
{
    if (m_camera->IsOpen())
        return close(true, call);
    // The operator's from the moment he asks: a client's close that comes while the camera
    // opens, before this call is answered, leaves it open too.
    m_connectedByOperator = true;
    return Errors::Type_Error(waitForCamera(call, [this](const Camera::Done& done) { m_camera->Open(done); },
                                            [this](int code) {
                                                if (code != 0)
                                                    m_connectedByOperator = false;
                                                return code;
                                            }));
}

Errors::Type_Error CameraOperations::grabForOperator(Automation_Call* call,
                                                    const std::shared_ptr<Halcon::Hobject>& picture)
{
    const bool openedHere = !m_camera->IsOpen();
    const auto grab = [this, call, picture, openedHere](int opened) -> int {
        if (opened != 0)
            return opened;
        return waitForCamera(
            call, [this](const Camera::Done& done) { m_camera->GrabPicture(false, done); },
            [this, call, picture, openedHere](int code) -> int {
                if (code == 0)
                    code = m_camera->GetPicture(*picture);
                if (!openedHere || !std::exchange(m_openForOperatorPicture, false))
                    return code;
                // Closed again also after a failed grab; the grab's code stands.
                return waitForCamera(
                    call, [this](const Camera::Done& done) { m_camera->Close(done); }, [code](int) { return code; });
            });
    };
    if (!openedHere)
        return Errors::Type_Error(grab(0));
    // From the start: a client's open answered before this road hears of the camera's makes it
    // the client's.
    m_openForOperatorPicture = true;
    return Errors::Type_Error(
        waitForCamera(call, [this](const Camera::Done& done) { m_camera->Open(done); }, grab));
}
