/*
 * Chains the steps of a save so that each starts only after the one before it answered 0: begin,
 * plan, writing the picture, finish, and last the pruning. Automation_Call::then links a step's
 * answer to the lambda that carries on, and a non-zero code passes through the remaining links
 * without running their work.
 */
#include "ColonyRackSaving.h"

#include "Automation_Call.h"
#include "ColonyResultSave.h"
#include "DatabaseLockWait.h"

#include <memory>

namespace ColonyRackSaving {

int run(Automation_Call* call, ApplicationDatabase* database, Halcon_AsynchronImageSave* saver,
        const QString& pictureFolder, ColonyRackRecord& rack, const DatabaseTableZelvorinRack::Dataset& row,
        std::function<Errors::Type_Error()> prune, std::function<void(Database::ID stored)> stored,
        std::function<void(Errors::Type_Error pruned)> pruned)
{
    // Shared, because the lambdas below can run after this function has returned Pending; each one
    // keeps the save alive through its copy.
    const auto saving = std::make_shared<ColonyResultSave>(database, saver, pictureFolder);
    if (const Errors::Type_Error begun = saving->begin(rack, row); begun != 0)
        return begun;
    const auto planned = DatabaseLockWait::run(database, call, [saving] { return saving->plan(); });
    return Automation_Call::then(call, planned, [=, &rack](int code) -> int {
        if (code != 0)
            return code;
        // Encoding a large rack picture takes a second.
        const int written =
            Automation_Call::runForCall(call, [writer = saving->pictureWriter()] { return int(writer()); });
        return Automation_Call::then(call, written, [=, &rack](int code) -> int {
            if (code != 0)
                return code;
            const auto key = std::make_shared<Database::ID>(-1);
            const int finished =
                DatabaseLockWait::run(database, call, [saving, key] { return saving->finish(*key); });
            return Automation_Call::then(call, finished, [=, &rack](int code) -> int {
                if (code != 0)
                    return code;
                // The record is updated before stored runs, so the callback sees the rack after
                // applyTo.
                saving->applyTo(rack);
                stored(*key);
                return Automation_Call::then(call, DatabaseLockWait::run(database, call, prune), [pruned](int code) {
                    pruned(Errors::Type_Error(code));
                    return 0;
                });
            });
        });
    });
}

} // namespace ColonyRackSaving
