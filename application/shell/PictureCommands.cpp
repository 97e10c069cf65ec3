/*
 * Carries out the operator's commands that bring a picture onto an analyser page: from the camera,
 * a file, the rack database or a demo. They share one path: stop both pages, obtain the picture,
 * reset the target page, place the picture there. The waiting steps run through
 * Gui_Helper_OperatorCall, so a command function can return before its work is done and the rest
 * follows in callbacks. Those callbacks capture this, so the object must outlive any command under
 * way. The choice between colony and stitcher page is made once per command and handed along,
 * because the operator can change the view in between.
 */
#include "PictureCommands.h"

#include "AnalyserGui.h"
#include "Automation_Call.h"
#include "Camera_Settings.h"
#include "CameraOperations.h"
#include "ColonyAnalyserGui.h"
#include "ColonyDatabaseGui.h"
#include "ImageStitcherGui.h"
#include "StitcherCommands.h"
#include "ColonySettings.h"
#include "ColonySettingsFiles.h"
#include "ColonySettingsGui.h"
#include "Gui_Helper_OperatorCall.h"
#include "Halcon_Helper.h"
#include "CommandFailureBox.h"
#include "MessageBox_Helper.h"
#include "PageStops.h"
#include "PictureFileLoader.h"
#include "RackReevaluation.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <memory>

namespace {

// Looks texts up under the MainWindowGui context, so translations have to be filed there; a text
// without one comes back as written.
QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindowGui", text);
}

// The space stands outside the translated text, so a translation cannot lose it. A camera named
// Cam1 becomes "Cam1 (from database)" when untranslated.
QString fromDatabaseSuffix()
{
    return QStringLiteral(" ") + tr("(from database)");
}

// The page's real analysis behind a re-evaluation: the settings it runs with become the
// current colony settings (the rack's own ones under their "(from database)" file name),
// then the stored picture goes on to the page, which is reset for it once its run has stopped.
class PageAnalyser : public RackReevaluation::Analyser {
public:
    PageAnalyser(ColonySettingsFiles& files, bool storedSettings,
                 std::function<void(const Halcon::Hobject& picture)> analyseOnPage)
        : m_files(files)
        , m_storedSettings(storedSettings)
        , m_analyseOnPage(std::move(analyseOnPage))
    {
    }

    Errors::Type_Error analyse(const ColonySettingsData& settings, const Halcon::Hobject& picture) override
    {
        // Set before anything can fail, so that reevaluate can tell an error that came before this
        // point from one that arose here.
        called = true;
        if (m_storedSettings) {
            settingsCode = m_files.takeOver(settings,
                                            ColonySettings::settingsFolder() + QLatin1Char('/') + settings.name
                                                + ColonySettings::fileExtension(),
                                            false);
            // Leaving here keeps the picture off the page, which would otherwise analyse it with
            // the wrong settings.
            if (settingsCode != 0)
                return settingsCode;
        }
        m_analyseOnPage(picture);
        // Means handed over, not analysed: reset and placing may finish later, and resetAndPlace
        // reports their failures itself.
        return 0;
    }

    bool called = false;
    Errors::Type_Error settingsCode = 0;

private:
    // Held by reference, so the files object must outlive the analyser.
    ColonySettingsFiles& m_files;
    bool m_storedSettings;
    std::function<void(const Halcon::Hobject& picture)> m_analyseOnPage;
};

} // namespace

// Picture and settings of a demo differ only in their extension, so one base name finds both.
QString PictureCommands::demoPicturePath(const QString& baseName)
{
    return ColonySettings::demoFolder() + QStringLiteral("/") + ColonySettings::demoPrefix() + baseName
        + QStringLiteral(".tif");
}

QString PictureCommands::demoSettingsPath(const QString& baseName)
{
    return ColonySettings::demoFolder() + QStringLiteral("/") + ColonySettings::demoPrefix() + baseName
        + ColonySettings::fileExtension();
}

PictureCommands::PictureCommands(const Parts& parts)
    : m_parts(parts)
{
}

bool PictureCommands::colonyView() const
{
    return m_parts.analyser->currentView() == 1;
}

PageStops PictureCommands::stops() const
{
    // Filled by position: colony before stitcher, pages before loaders. The two loaders have the
    // same type, so swapping them would compile.
    return {m_parts.page, m_parts.stitcherPage, m_parts.loader, m_parts.stitcherLoader};
}

void PictureCommands::fromCamera()
{
    // The picture goes to the page that is reset for it, whatever view is shown by then.
    const auto colony = std::make_shared<bool>(true);
    Gui_Helper_OperatorCall::run(
        [this, colony](Automation_Call* call) {
            // The view is read only after both stops are through, and shared with the finishing
            // callback, which may run after this function has returned.
            return Automation_Call::then(call, stops().run(call), [this, call, colony](int) {
                *colony = colonyView();
                return resetPage(*colony, call);
            });
        },
        [this, colony](int code) {
            if (code != 0) {
                CommandFailureBox::showCode(m_parts.window, tr("Analyse error"), Errors::Type_Error(code));
                return;
            }
            grabOntoPage(*colony);
        });
}

void PictureCommands::grabOntoPage(bool colony)
{
    // Shared by both callbacks: the grab fills it, possibly after this function has returned, and
    // the second one reads it only on code 0.
    const auto picture = std::make_shared<Halcon::Hobject>();
    Gui_Helper_OperatorCall::run(
        [this, picture](Automation_Call* call) { return int(m_parts.camera->grabForOperator(call, picture)); },
        [this, picture, colony](int code) {
            if (code != 0) {
                CommandFailureBox::showCode(m_parts.window, tr("Camera error"), Errors::Type_Error(code));
                return;
            }
            if (const Errors::Type_Error placed = placeOnPage(colony, *picture))
                CommandFailureBox::showCode(m_parts.window, tr("Analyse error"), placed);
        });
}

int PictureCommands::resetPage(bool colony, Automation_Call* call)
{
    return colony ? m_parts.page->Reset(call) : m_parts.stitcherPage->Reset(call);
}

// Expects a page already reset. On the colony page this starts the analysis; on the stitcher page
// it only sets the picture of the current tab.
Errors::Type_Error PictureCommands::placeOnPage(bool colony, const Halcon::Hobject& picture)
{
    return colony ? m_parts.page->Analyse(picture) : m_parts.stitcherPage->SetCurrentTabPicture(picture);
}

void PictureCommands::fromFile()
{
    stops().then([this] { pictureFromFile(); });
}

void PictureCommands::pictureFromFile()
{
    // Read once, before the dialogs, so that the dialog title, the reset and the placing agree on
    // the page.
    const bool colony = colonyView();
    if (!colony && m_parts.analyser->currentPage() == m_parts.analyser->imageStitcherResultPage()) {
        const QString text = tr("Activate Image Stitcher Pictures Tab?");
        if (MessageBox_Helper::question(m_parts.window, text, text, QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::Yes)
            != QMessageBox::Yes)
            return;
        m_parts.analyser->showImageStitcher();
    }
    const QString file = MessageBox_Helper::getOpenFileName(
        m_parts.window, colony ? tr("Select colony picture") : tr("Select image stitcher picture"), m_lastPictureFile,
        Halcon_Helper::PictureFileFilter());
    if (file.isEmpty())
        return;
    // Remembered before the read, so the next dialog starts at this file even if it proves
    // unreadable; a cancelled dialog leaves the old path.
    m_lastPictureFile = file;
    Halcon::Hobject picture;
    // Read before the reset: with an unreadable file the page keeps what it shows, though its run
    // has been stopped.
    if (!loadPicture(file, picture))
        return;
    resetAndPlace(colony, picture, tr("Analsye error"));
}

void PictureCommands::fromDatabase()
{
    stops().then([this] { rackFromDatabase(); });
}

void PictureCommands::rackFromDatabase()
{
    if (!colonyView()) {
        m_parts.stitcher->fromDatabase(m_parts.database, fromDatabaseSuffix());
        return;
    }
    ColonyDatabaseGui browser(m_parts.database, m_parts.window, false);
    if (MessageBox_Helper::exec(&browser) == QDialog::Accepted)
        reevaluate(RackReevaluation::fromBrowser(browser));
}

void PictureCommands::reevaluate(const RackReevaluation::Request& request)
{
    // Any other mode the browser may return ends here without a message.
    if (request.mode != ColonyDatabaseGui::ReevaluateDatabaseSettings
        && request.mode != ColonyDatabaseGui::ReevaluateCurrentSettings)
        return;
    const bool storedSettings = request.mode == ColonyDatabaseGui::ReevaluateDatabaseSettings;
    if (storedSettings) {
        QString cameraName;
        const bool read = Camera_Settings::ReadName(request.cameraSettingsXml, cameraName);
        // The camera settings go first. An unreadable name skips the takeover, and either failure
        // ends the command before the colony settings are touched.
        if (!read
            || !m_parts.camera->takeOverSettingsText(request.cameraSettingsXml,
                                                     Camera_Settings::settingsFolder() + QLatin1Char('/') + cameraName
                                                         + fromDatabaseSuffix() + Camera_Settings::fileExtension())) {
            CommandFailureBox::showText(m_parts.window, tr("Settings error"), tr("Cannot set the camera settings!"));
            return;
        }
    }

    const CommandFailureBox::Followup followup{tr("Settings error"), tr("Cannot analyse the colony!")};
    PageAnalyser analyser(*m_parts.colonyFiles, storedSettings, [this, followup](const Halcon::Hobject& picture) {
        resetAndPlace(true, picture, tr("Analyse error"), followup);
    });
    const Errors::Type_Error code = RackReevaluation::run(request, m_parts.colonySettings->data(), analyser);
    if (code == 0)
        return;
    // Two ways lead to the settings message: the run reports ErrorSettings before it reaches
    // analyse, or the takeover inside analyse fails. If takeOver returns 5, settingsCode is 5 and
    // this branch is taken. With current settings settingsCode stays 0, so other codes go to the
    // read error below.
    if ((!analyser.called && storedSettings && code == RackReevaluation::ErrorSettings) || analyser.settingsCode != 0) {
        CommandFailureBox::showText(m_parts.window, tr("Settings error"), tr("Cannot set the colony settings!"));
        return;
    }
    CommandFailureBox::showCode(m_parts.window, tr("Read image error"), code);
    CommandFailureBox::showFollowup(m_parts.window, followup);
}

void PictureCommands::colonyDemo(const QString& baseName)
{
    m_parts.colonySettings->emitCustom(ColonySettings::CustomSignal_PageLeft);
    stops().then([this, baseName] {
        if (const Errors::Type_Error code = m_parts.colonyFiles->load(demoSettingsPath(baseName), false)) {
            CommandFailureBox::showText(
                m_parts.window, tr("Settings error"),
                tr("Cannot set the colony settings!\nError: %1").arg(Errors::getErrorText(code)));
            return;
        }
        // Demo settings are bound to no file: a save asks where to.
        m_parts.colonyFiles->clearFileName();
        m_parts.colonyEditor->updateTitle();
        analysePictureFile(demoPicturePath(baseName), {tr("Analyse error"), tr("Cannot analyse the colony!")});
    });
}

// Shows its own message on failure, so a caller only has to stop when it gets false.
bool PictureCommands::loadPicture(const QString& path, Halcon::Hobject& picture)
{
    const Errors::Type_Error code = Halcon_Helper::LoadImageFile(path, picture);
    if (code != 0)
        CommandFailureBox::showCode(m_parts.window, tr("Read image error"), code);
    return code == 0;
}

void PictureCommands::resetAndPlace(bool colony, const Halcon::Hobject& picture, const QString& resetTitle,
                                    const CommandFailureBox::Followup& followup, std::shared_ptr<void> underWay)
{
    // The finishing callback holds copies of the picture and the texts, so the caller's locals may
    // be gone by then. It never reads underWay; owning it is enough to keep the loading state
    // alive until the callback is destroyed.
    Gui_Helper_OperatorCall::run(
        [this, colony](Automation_Call* call) { return resetPage(colony, call); },
        [this, colony, picture, resetTitle, followup, underWay = std::move(underWay)](int code) {
            if (code != 0) {
                CommandFailureBox::showCode(m_parts.window, resetTitle, Errors::Type_Error(code));
            } else if (const Errors::Type_Error placed = placeOnPage(colony, picture)) {
                CommandFailureBox::showCode(m_parts.window, colony ? tr("Analyse error") : resetTitle, placed);
                // Overwriting the code lets the one check below show the followup for a failed
                // placing as well as for a failed reset.
                code = placed;
            }
            if (code != 0)
                CommandFailureBox::showFollowup(m_parts.window, followup);
        });
}

bool PictureCommands::analysePictureFile(const QString& path, const CommandFailureBox::Followup& followup)
{
    // True is returned once the read has been requested and says nothing of its outcome, which
    // arrives here. The code is checked before first(), which needs a list that is not empty.
    m_parts.loader->load({path}, [this, followup](const PictureFileLoader::Result& read) {
        if (read.code != 0) {
            CommandFailureBox::showCode(m_parts.window, tr("Read image error"), read.code);
            CommandFailureBox::showFollowup(m_parts.window, followup);
            return;
        }
        // A client asking meanwhile is told the analysis is under way, not over.
        resetAndPlace(true, read.pictures.first(), tr("Analyse error"), followup, m_parts.loader->keepLoading());
    });
    return true;
}

Errors::Type_Error PictureCommands::selectRack(int& rackId, Automation_Call* call)
{
    // Stays -1 unless a rack is accepted. Cancelling also answers 0, so callers must test the id
    // and not only the code.
    rackId = -1;
    // Made on the heap because the dialog may still be open when this function returns. For the
    // same reason the caller's rackId, captured by reference, must live until the call is over.
    auto* browser = new ColonyDatabaseGui(m_parts.database, m_parts.window, true);
    const QPointer<ColonyDatabaseGui> chosen(browser);
    return Errors::Type_Error(MessageBox_Helper::open(call, browser, [chosen, &rackId](int result) {
        // The guarded pointer turns null if the dialog is destroyed first; the id then stays -1
        // instead of being read from a dead object.
        if (result == QDialog::Accepted && chosen)
            rackId = chosen->selectedRackId();
        return 0;
    }));
}
