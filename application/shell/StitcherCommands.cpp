/*
 * Runs the operator's stitcher commands as chains of callbacks on the GUI thread. The demo and the
 * results browser each put their settings in force first and then meet in stitchPictureFiles,
 * which resets the page, has the loader read the pictures, resets the page again and starts it. A
 * step runs only when the one before it succeeded; a failure ends the chain with a message box.
 * Since the steps can run after the command has returned, they capture their data by value, and
 * the StitcherCommands object and the parts it points to must outlive them.
 */
#include "StitcherCommands.h"

#include "ColonyAnalyserGui.h"
#include "CommandFailureBox.h"
#include "ColonySettings.h"
#include "ColonySettingsFiles.h"
#include "ColonySettingsGui.h"
#include "Gui_Helper_OperatorCall.h"
#include "Halcon_Helper.h"
#include "ImageStitcherDatabaseGui.h"
#include "ImageStitcherGui.h"
#include "ImageStitcherSettings.h"
#include "ImageStitcherSettingsFiles.h"
#include "ImageStitcherSettingsGui.h"
#include "MessageBox_Helper.h"
#include "ModelMatching.h"
#include "PageStops.h"
#include "PictureFileLoader.h"

#include <memory>

namespace {
const QString c_demoPrefix = QStringLiteral("Demo_");
}

// The base name "QTray-Plate" gives the file "Demo_QTray-Plate" plus the settings extension in the
// stitcher's demo folder.
QString StitcherCommands::demoSettingsPath(const QString& baseName)
{
    return ImageStitcherSettings::demoFolder() + QStringLiteral("/") + c_demoPrefix + baseName
        + ImageStitcherSettings::fileExtension();
}

// Folder, prefix and extension come from ColonySettings here, so the same base name leads to the
// colony counterpart of the stitcher demo file.
QString StitcherCommands::demoColonySettingsPath(const QString& baseName)
{
    return ColonySettings::demoFolder() + QStringLiteral("/") + ColonySettings::demoPrefix() + baseName
        + ColonySettings::fileExtension();
}

QStringList StitcherCommands::demoPicturePaths(const QString& baseName)
{
    QStringList paths;
    // Positions count from 1 and are padded to two digits: "QTray-Plate" gives
    // "QTray-Plate-01.png", then "-02" and so on. The list order is the position order in which
    // the pictures reach the page.
    for (int n = 1; n <= ImageStitcherGui::PositionsCount; ++n)
        paths << ImageStitcherSettings::demoFolder() + QStringLiteral("/") + baseName
                + QStringLiteral("-%1.png").arg(n, 2, 10, QLatin1Char('0'));
    return paths;
}

StitcherCommands::StitcherCommands(const Parts& parts)
    : m_parts(parts)
{
}

// The settings are replaced only in the step handed to PageStops, so that neither page is still
// working with the old ones.
void StitcherCommands::demo(const QString& baseName)
{
    m_parts.settings->emitCustom(ImageStitcherSettings::CustomSignal_OverviewShown);
    PageStops{m_parts.colonyPage, m_parts.page, m_parts.colonyLoader, m_parts.loader}.then(
        [this, baseName] { demoOnStoppedPages(baseName); });
}

void StitcherCommands::demoOnStoppedPages(const QString& baseName)
{
    m_parts.crossModel->SetModelPictureMode(ModelMatching::Mode_Analyse);
    // The load returns 0 on success, so the branch is entered only with an error code, which is
    // then turned into text for the box.
    if (const Errors::Type_Error code = m_parts.files->load(demoSettingsPath(baseName), true)) {
        QString text = tr("Failed to load the image stitcher settings!\nError: %1").arg(Errors::getErrorText(code));
        if (const QString notice = m_parts.files->notice(); !notice.isEmpty())
            text += QLatin1Char('\n') + notice;
        CommandFailureBox::showText(m_parts.window, tr("Settings error"), text);
        return;
    }
    // Demo settings are bound to no file: a save asks where to.
    m_parts.files->clearFileName();
    m_parts.editor->updateWindowTitle();
    // The stitcher's demo settings are already in force here and stay so when this load fails;
    // only the stitching is left out.
    if (const Errors::Type_Error code = m_parts.colonyFiles->load(demoColonySettingsPath(baseName), false)) {
        CommandFailureBox::showText(
            m_parts.window, tr("Settings error"),
            tr("Failed to load the colony settings!\nError: %1").arg(Errors::getErrorText(code)));
        return;
    }
    m_parts.colonyFiles->clearFileName();
    m_parts.colonyEditor->updateTitle();
    stitchPictureFiles(demoPicturePaths(baseName), {tr("Analyse error"), tr("Cannot stitch images!")});
}

// Both modes end in the same stitching; they differ only in whether the stored settings replace
// the current ones first. Cancelling the browser changes nothing.
void StitcherCommands::fromDatabase(ApplicationDatabase* database, const QString& suffix)
{
    ImageStitcherDatabaseGui browser(database, m_parts.window);
    if (MessageBox_Helper::exec(&browser) != QDialog::Accepted)
        return;
    const int mode = browser.getReevaluateMode();
    if (mode != ImageStitcherDatabaseGui::ReevaluateDatabaseSettings
        && mode != ImageStitcherDatabaseGui::ReevaluateCurrentSettings)
        return;
    if (mode == ImageStitcherDatabaseGui::ReevaluateDatabaseSettings) {
        ImageStitcherSettings stored;
        // The XML is parsed into a local record first, so text that does not parse never reaches
        // takeOver. A stored name "Plate" with the suffix "_db" would be taken over as "Plate_db"
        // plus the extension, in the settings folder.
        if (!stored.fromXmlString(browser.getSettingsXml())
            || m_parts.files->takeOver(stored,
                                       ImageStitcherSettings::settingsFolder() + QStringLiteral("/")
                                           + stored.data().name + suffix + ImageStitcherSettings::fileExtension(),
                                       false)
                != 0) {
            CommandFailureBox::showText(m_parts.window, tr("Settings error"), tr("Cannot set the stitcher settings!"));
            return;
        }
    }
    stitchPictureFiles(browser.getPictureList(), {tr("Settings error"), tr("Cannot stitch the images!")});
}

bool StitcherCommands::stitchPictureFiles(const QStringList& paths, const CommandFailureBox::Followup& followup)
{
    const auto fail = [this, followup](const QString& title, Errors::Type_Error code) {
        CommandFailureBox::showCode(m_parts.window, title, code);
        CommandFailureBox::showFollowup(m_parts.window, followup);
    };
    // Shared with the callback, which may run after this function has returned. A reset that fails
    // at once has written its code by the return below; one that is still waiting leaves the 0,
    // and the result is true.
    const auto reset = std::make_shared<int>(0);
    resetPageThen([this, paths, fail, reset](Errors::Type_Error code) {
        *reset = code;
        if (code != 0) {
            fail(tr("Analsye error"), code);
            return;
        }
        m_parts.loader->load(paths, [this, fail](const PictureFileLoader::Result& read) {
            if (read.code != 0) {
                fail(tr("Read image error"), read.code);
                return;
            }
            // While the pictures were read, the change notice of settings loaded before may have
            // restarted the page on its old pictures: the new ones replace that run.
            // The page counts as running until the start: a client asking meanwhile is not
            // told that the stitch is over.
            const QList<Halcon::Hobject> pictures = read.pictures;
            // The object from keepLoading lives in this callback, so the page goes on counting as
            // running until the callback is done. Start is tried only after a successful reset,
            // and the failure of either goes through the same box.
            resetPageThen([this, fail, pictures, underWay = m_parts.loader->keepLoading()](Errors::Type_Error code) {
                if (code == 0)
                    code = m_parts.page->Start(pictures);
                if (code != 0)
                    fail(tr("Analsye error"), code);
            });
        });
    });
    return *reset == 0;
}

// The operator call hands the reset its call object and works with plain int codes, hence the
// casts to int and back to Type_Error.
void StitcherCommands::resetPageThen(const std::function<void(Errors::Type_Error code)>& next)
{
    Gui_Helper_OperatorCall::run([this](Automation_Call* call) { return int(m_parts.page->Reset(call)); },
                                 [next](int code) { next(Errors::Type_Error(code)); });
}
