#include "PageStops.h"

#include "Automation_Call.h"
#include "ColonyAnalyserGui.h"
#include "CorrectionInfo.h"
#include "Gui_Helper_OperatorCall.h"
#include "ImageStitcherGui.h"
#include "PictureFileLoader.h"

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
    Gui_Helper_OperatorCall::run([stops](Automation_Call* call) { return stops.run(call); },
                                 [next = std::move(next)](int) { next(); });
}
