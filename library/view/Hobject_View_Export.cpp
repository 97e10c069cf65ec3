#include "Hobject_View_Export.h"

#include "Automation_Call.h"
#include "Errors.h"
#include "ExportTarget_Dialog.h"
#include "ExportTarget_Guard.h"
#include "Gui_Helper_OperatorCall.h"
#include "Halcon_Helper.h"
#include "Hobject_View_Gui.h"
#include "Hobject_View_Layers.h"
#include "Hobject_View_Painter.h"
#include "Hobject_View_Windows.h"
#include "LibraryFunctions.h"
#include "MessageBox_Helper.h"

#include <HalconDisplay.h>

#include <QDir>
#include <QPointer>

#include <vector>

using Halcon::Hlong;
using Halcon::Hobject;

namespace {

// A picture that could not be drawn: no result code has this value.
constexpr int kNotDrawn = -1;

// Opens a window of width × height pixels that shows the whole picture and dumps it after each
// of the draws; false, and no images, when the vision layer fails.
bool dumpEach(int width, int height, const std::vector<bool>& withOverlays, const Hobject_View_Export::Draw& draw,
              std::vector<Hobject>& images)
{
    images.clear();
    if (width < 1 || height < 1)
        return false;
    Hlong window = -1;
    if (Hobject_View_Windows::openOffscreen(width, height, window) != Halcon::kSuccess)
        return false;
    Halcon::set_part(window, 0, 0, height - 1, width - 1);
    std::vector<Hobject> dumped;
    for (const bool overlays : withOverlays) {
        Hobject image;
        draw(window, overlays);
        if (Halcon::dump_window_image(&image, window) != Halcon::kSuccess) {
            Halcon::close_window(window);
            return false;
        }
        dumped.push_back(image);
    }
    Halcon::close_window(window);
    images = std::move(dumped);
    return true;
}

} // namespace

bool Hobject_View_Export::dump(int width, int height, const Draw& draw, Hobject& plainImage, Hobject& overlayImage)
{
    plainImage = Hobject();
    overlayImage = Hobject();
    std::vector<Hobject> images;
    if (!dumpEach(width, height, {false, true}, draw, images))
        return false;
    plainImage = images.at(0);
    overlayImage = images.at(1);
    return true;
}

Hobject Hobject_View_Export::dumpLayers(const Hobject_View_Layers& layers, int width, int height, bool withOverlays)
{
    // As the viewer dumps itself: with overlays, texts at the size asked for in picture pixels.
    const auto draw = [&layers](Hlong window, bool overlays) {
        Hobject_View_Painter painter(window);
        painter.draw(layers, true, overlays, overlays ? 2.0 : 1.0, 1.0);
    };
    std::vector<Hobject> images;
    return dumpEach(width, height, {withOverlays}, draw, images) ? images.front() : Hobject();
}

void Hobject_View_Export::saveAsked(Hobject_View_Gui* view)
{
    int width = 0;
    int height = 0;
    view->getPictureSize(width, height);
    if (width == 0 || height == 0) {
        MessageBox_Helper::information(view, Hobject_View_Gui::tr("Export picture error"),
                                       Hobject_View_Gui::tr("No picture information available!"));
        return;
    }
    const QMessageBox::StandardButton answer = MessageBox_Helper::question(
        view, Hobject_View_Gui::tr("Export picture ..."),
        Hobject_View_Gui::tr(
            "Do you want export the picture with the additional informations, \nlike borders, lines and so on?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return;
    const bool withOverlays = answer == QMessageBox::Yes;

    ExportTarget_Dialog::Request request;
    request.parent = view;
    request.caption = Hobject_View_Gui::tr("Save the picture to ...");
    request.filter = QStringLiteral("*.png");
    request.title = Hobject_View_Gui::tr("Export picture ...");
    request.pictureFormat = QStringLiteral("png");
    const QString fileName = ExportTarget_Dialog::ask(request);
    if (fileName.isEmpty())
        return;
    // The dialog may have moved the current folder; relative names are based on the program's,
    // and checked again for the write.
    setCurrentDirToApplicationDir();
    const QString target = QDir::current().absoluteFilePath(fileName);
    const QPointer<Hobject_View_Gui> parent(view);
    // Drawing and encoding a large picture take a second: the layers as they are now are drawn
    // and written on another thread while the window and the automation clients go on.
    Gui_Helper_OperatorCall::run(
        [drawer = view->viewImageDrawer(), withOverlays, target](Automation_Call* call) {
            return Automation_Call::runForCall(call, [drawer, withOverlays, target]() -> int {
                const Hobject image = drawer(withOverlays);
                if (Halcon_Helper::CheckImage(image) != 0)
                    return kNotDrawn;
                const Errors::Type_Error error = ExportTarget_Guard::checkPicture(target, QStringLiteral("png"));
                return error != 0 ? error
                                  : Halcon_Helper::SaveImageFile(target, image, QStringLiteral("png"), false, false);
            });
        },
        [parent, fileName](int error) {
            if (error == kNotDrawn)
                MessageBox_Helper::critical(parent, Hobject_View_Gui::tr("Export picture error"),
                                            Hobject_View_Gui::tr("Cannot export the picture!"));
            else if (error != 0)
                MessageBox_Helper::critical(parent, Hobject_View_Gui::tr("Export error"),
                                            Hobject_View_Gui::tr("Cannot export the picture to \"%1\"!\n%2!")
                                                .arg(fileName, Errors::getErrorText(Errors::Type_Error(error))));
        });
}
