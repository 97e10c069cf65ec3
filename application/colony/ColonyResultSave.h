#pragma once

#include "Errors.h"

#include <DatabaseTableZelvorinColony.h>
#include <DatabaseTableZelvorinContainer.h>
#include <DatabaseTableZelvorinRack.h>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ApplicationDatabase;
class Halcon_AsynchronImageSave;
class ResultPictureFiles;
struct ColonyRackRecord;

// Stores the Colony Analyser page's rack record: the rack row as the caller filled it, the
// rack picture in the picture folder (named by ResultPictureNames), one row per container and
// one per colony, good and rejected alike.
//
// The rows go in one transaction. The picture is on disk under a private name before it
// (encoded, or as a spool for the background writer, ResultPictureFiles) and takes the rack's
// name only after the commit: a committed rack always has its picture or what a start needs
// to finish it, a name never holds a picture of an undone rack, and a failure leaves neither
// rows nor file. A key whose picture name another database's file holds is left unused.
class ColonyResultSave {
public:
    static constexpr Errors::Type_Error ErrorNoDatabase = 84;

    // The picture goes to saver (borrowed) in the background, or is written at once without
    // one. On success the record's rows carry their new keys and the picture path; on a
    // failure the record is as it was but for an empty picture path.
    static Errors::Type_Error save(ColonyRackRecord& rack, ApplicationDatabase* database,
                                   Halcon_AsynchronImageSave* saver, const QString& pictureFolder);

    // The same save in steps, for a caller that does not wait for the picture file: begin()
    // takes its own copy of what it stores (rackRow for the rack's row, the picture and every
    // container and colony row of rack), plan() records the picture in the database, the
    // writer from pictureWriter() writes it (once, on any thread), finish() stores the copy
    // and names the picture, and applyTo() gives the stored rows to the record begun with, if
    // it is still that rack. Nothing of the record is read after begin(). plan() and finish()
    // write the database: refused for another program's write, they did nothing and may be
    // tried again (DatabaseLockWait); any other failure ends the save. What a failed save made
    // goes when the object goes, and a writer still at work then removes its file itself.
    // GUI thread, but for the writer.
    ColonyResultSave(ApplicationDatabase* database, Halcon_AsynchronImageSave* saver, const QString& pictureFolder);
    ~ColonyResultSave();
    ColonyResultSave(const ColonyResultSave&) = delete;
    ColonyResultSave& operator=(const ColonyResultSave&) = delete;

    Errors::Type_Error begin(const ColonyRackRecord& rack, const DatabaseTableZelvorinRack::Dataset& rackRow);
    Errors::Type_Error plan();
    std::function<Errors::Type_Error()> pictureWriter() const;
    // rackId := the stored rack, -1 on a failure.
    Errors::Type_Error finish(Database::ID& rackId);
    void applyTo(ColonyRackRecord& rack) const;

private:
    struct ContainerRows {
        DatabaseTableZelvorinContainer::Dataset row;
        std::vector<DatabaseTableZelvorinColony::Dataset> colonies;
    };

    Errors::Type_Error store();

    ApplicationDatabase* m_database;
    Halcon_AsynchronImageSave* m_saver;
    QString m_folder;
    std::unique_ptr<ResultPictureFiles> m_picture;
    quint64 m_generation = 0;
    DatabaseTableZelvorinRack::Dataset m_row;
    std::vector<ContainerRows> m_containers;
    // The rows were stored, and deleted again as the picture could not take its name.
    Errors::Type_Error m_unnamed = 0;
};
