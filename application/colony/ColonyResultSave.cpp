/*
 * Stores a rack with its containers, colonies and picture, working on copies so that the caller's
 * record gets its new keys only at the end. begin() copies the rows and takes the picture, plan()
 * and the writer from pictureWriter() prepare the picture, finish() inserts the rows and names the
 * picture, and applyTo() carries the keys back. m_picture is the gate between the steps: without
 * it nothing is planned, written or stored. save() runs the whole sequence in one call.
 */
#include "ColonyResultSave.h"

#include "ColonyRackRecord.h"

#include <ApplicationDatabase.h>
#include <DatabaseLockWait.h>
#include <DatabaseTransaction.h>
#include <ResultPictureFiles.h>
#include <ResultPictureNames.h>

Errors::Type_Error ColonyResultSave::save(ColonyRackRecord& rack, ApplicationDatabase* database,
                                          Halcon_AsynchronImageSave* saver, const QString& pictureFolder)
{
    ColonyResultSave saving(database, saver, pictureFolder);
    Errors::Type_Error result = saving.begin(rack, rack.row);
    // Each step runs only while result is still 0, so the first error is the one returned. plan()
    // and finish() go through DatabaseLockWait because they write the database; the picture writer
    // does not.
    if (result == 0)
        result = Errors::Type_Error(DatabaseLockWait::run(database, nullptr, [&saving] { return saving.plan(); }));
    if (result == 0)
        result = saving.pictureWriter()();
    Database::ID rackId = -1;
    if (result == 0)
        result = Errors::Type_Error(
            DatabaseLockWait::run(database, nullptr, [&saving, &rackId] { return saving.finish(rackId); }));
    if (result != 0) {
        rack.row.PictureFilePath.clear();
        return result;
    }
    saving.applyTo(rack);
    return 0;
}

ColonyResultSave::ColonyResultSave(ApplicationDatabase* database, Halcon_AsynchronImageSave* saver,
                                   const QString& pictureFolder)
    : m_database(database)
    , m_saver(saver)
    , m_folder(pictureFolder)
{
}

// Defined here, where ResultPictureFiles is a complete type, as the unique_ptr member needs that
// to delete the object.
ColonyResultSave::~ColonyResultSave() = default;

// The old picture is dropped first and the new one is kept only after add() succeeds, so a begin()
// that fails leaves m_picture null and plan() refuses to run.
Errors::Type_Error ColonyResultSave::begin(const ColonyRackRecord& rack, const DatabaseTableZelvorinRack::Dataset& rackRow)
{
    m_picture.reset();
    if (!m_database)
        return ErrorNoDatabase;
    auto picture = std::make_unique<ResultPictureFiles>(m_database, m_folder, ResultPictureNames::Rack, m_saver);
    if (const Errors::Type_Error code = picture->add(rack.picture); code != 0)
        return code;
    m_picture = std::move(picture);
    m_generation = rack.generation;
    m_row = rackRow;
    m_containers.clear();
    m_containers.reserve(rack.containers.size());
    for (const auto& container : rack.containers) {
        ContainerRows& rows = m_containers.emplace_back();
        rows.row = container->row;
        rows.colonies.reserve(container->colonies.size());
        for (const auto& colony : container->colonies)
            rows.colonies.push_back(colony->row);
    }
    return 0;
}

Errors::Type_Error ColonyResultSave::plan()
{
    return m_picture ? m_picture->plan() : ErrorNoDatabase;
}

std::function<Errors::Type_Error()> ColonyResultSave::pictureWriter() const
{
    if (!m_picture)
        return [] { return ErrorNoDatabase; };
    return m_picture->fileWriter();
}

Errors::Type_Error ColonyResultSave::finish(Database::ID& rackId)
{
    rackId = -1;
    if (const Errors::Type_Error code = store(); code != 0)
        return code;
    rackId = m_row.RackID;
    return 0;
}

// Compares the number of containers and of colonies in each before the first write, so a record
// that no longer matches is left unchanged rather than half keyed. The rack row is replaced as a
// whole; containers and colonies get only their keys, so other values changed in them since
// begin() stay.
void ColonyResultSave::applyTo(ColonyRackRecord& rack) const
{
    // Another rack, or rows added or removed since: the stored keys are not theirs.
    if (rack.generation != m_generation || rack.containers.size() != m_containers.size())
        return;
    for (size_t c = 0; c < m_containers.size(); ++c) {
        if (rack.containers[c]->colonies.size() != m_containers[c].colonies.size())
            return;
    }
    rack.row = m_row;
    for (size_t c = 0; c < m_containers.size(); ++c) {
        ColonyRackRecord::Container& container = *rack.containers[c];
        container.row.ContainerID = m_containers[c].row.ContainerID;
        container.row.RackID = m_containers[c].row.RackID;
        for (size_t k = 0; k < container.colonies.size(); ++k) {
            container.colonies[k]->row.ColonyID = m_containers[c].colonies[k].ColonyID;
            container.colonies[k]->row.ContainerID = m_containers[c].colonies[k].ContainerID;
        }
    }
}

Errors::Type_Error ColonyResultSave::store()
{
    // Stored and taken away again: never a second time.
    if (m_unnamed != 0)
        return m_unnamed;
    // The picture was planned in the database open then; another one may be open now.
    if (!m_picture || !m_picture->isPlannedDatabase())
        return ErrorNoDatabase;
    // Keys go into copies: a try that is undone leaves the rows as begun, for the next.
    DatabaseTableZelvorinRack::Dataset row = m_row;
    std::vector<ContainerRows> containers = m_containers;
    ApplicationDatabase* const database = m_database;
    const QString& pictureFolder = m_folder;
    ResultPictureFiles& picture = *m_picture;
    DatabaseTableZelvorinRack* racks = database->tableRack();
    // Names taken by a try whose transaction was undone are free again.
    picture.undoNames();
    {
        // A return from inside this block leaves without a successful commit(), so the rows of
        // that try are undone with the transaction.
        DatabaseTransaction transaction(database);
        if (transaction.beginResult() != 0)
            return transaction.beginResult();
        QString path;
        // The picture's path depends on the rack's key, which exists only after the insert. So
        // insertNamed() gets the insert, the delete and the path rule as callbacks, and the path
        // it hands back needs a second write of the row, the Update() below.
        const Errors::Type_Error placed = picture.insertNamed(
            0,
            [&](Database::ID& key) {
                const Errors::Type_Error code = racks->Insert(row);
                key = row.RackID;
                return code;
            },
            [&](Database::ID key) { return racks->Delete(key); },
            [&](Database::ID key) { return ResultPictureNames::path(pictureFolder, ResultPictureNames::Rack, key); }, path);
        if (placed != 0)
            return placed;
        row.PictureFilePath = path;
        if (const Errors::Type_Error code = racks->Update(row); code != 0)
            return code;
        // Parents go in before children: Insert() puts the new key into the row it is given, and
        // that key is copied into the rows below it, from rack to container and from container to
        // colony.
        for (ContainerRows& container : containers) {
            container.row.RackID = row.RackID;
            if (const Errors::Type_Error code = database->tableContainer()->Insert(container.row); code != 0)
                return code;
            for (DatabaseTableZelvorinColony::Dataset& colony : container.colonies) {
                colony.ContainerID = container.row.ContainerID;
                if (const Errors::Type_Error code = database->tableColony()->Insert(colony); code != 0)
                    return code;
            }
        }
        if (const Errors::Type_Error code = transaction.commit(); code != 0)
            return code;
    }
    if (const Errors::Type_Error code = picture.commit(); code != 0) {
        // The picture could not take the rack's name: no rack without its picture, also while
        // another program writes.
        m_unnamed = code;
        database->waitingLong([racks, &row] { racks->Delete(row.RackID); });
        return code;
    }
    // Only now do the members take the new keys, so a failed finish() leaves no keys of undone
    // rows behind for applyTo().
    m_row = row;
    m_containers = std::move(containers);
    return 0;
}
