#include "PageStops.h"

#include "Automation_Call.h"
#include "ColonyAnalyserGui.h"
#include "CorrectionInfo.h"
#include "Gui_Helper_OperatorCall.h"
#include "ImageStitcherGui.h"
#include "PictureFileLoader.h"

#include <memory>
#include <utility>

int PageStops::run(Automation_Call* call) const
{
    colonyLoader->cancel();
    stitcherLoader->cancel();
    ColonyAnalyserGui* colony = colonyPage;
    return Automation_Call::then(call, stitcherPage->Stop(call), [colony, call](int) {
        return Automation_Call::then(call, colony->Stop(call), [](int) {
            CorrectionInfo::resetCurrent();
            return 0;
        });
    });
}

void PageStops::then(std::function<void()> next) const
{
    const PageStops stops = *this;
    // Until the command goes on, a client asking whether a page runs is told so: the page the
    // command is for may be idle while the other one's run stops.
    auto underWay = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>();
    Gui_Helper_OperatorCall::run(
        [stops, underWay](Automation_Call* call) {
            const int code = stops.run(call);
            *underWay = {stops.colonyLoader->keepLoading(), stops.stitcherLoader->keepLoading()};
            return code;
        },
        [next = std::move(next), underWay](int) {
            *underWay = {};
            next();
        });
}
