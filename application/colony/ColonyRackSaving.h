#pragma once

#include "Errors.h"

#include <DatabaseTableZelvorinRack.h>

#include <QString>

#include <functional>

class ApplicationDatabase;
class Automation_Call;
class Halcon_AsynchronImageSave;
struct ColonyRackRecord;

// A save of the Colony Analyser page's rack, ColonyResultSave's steps each in its turn: what
// goes into the database waits for another program's write to end (DatabaseLockWait), and for
// a client's call the picture is encoded on another thread, the page taking other work
// meanwhile. Once the rack is stored, old racks are pruned, which never fails the save.
// GUI thread.
namespace ColonyRackSaving {

// Stores rack (taken at once, with row as its rack row) and answers the save's code, or
// Automation_Call::Pending while the call waits. stored gets the rack's key once it is stored,
// pruned then what prune answered; neither runs on a failure. rack gets its stored rows, if it
// is still that rack, and must outlive the call; saver (borrowed, may be null) writes the
// picture in the background.
int run(Automation_Call* call, ApplicationDatabase* database, Halcon_AsynchronImageSave* saver,
        const QString& pictureFolder, ColonyRackRecord& rack, const DatabaseTableZelvorinRack::Dataset& row,
        std::function<Errors::Type_Error()> prune, std::function<void(Database::ID stored)> stored,
        std::function<void(Errors::Type_Error pruned)> pruned);

} // namespace ColonyRackSaving
