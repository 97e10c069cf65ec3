/*
 * Takes a snapshot of a result, writes its pictures, stores its rows in one transaction and then
 * gives the pictures their final names. save() runs the steps in a row; a caller using them singly
 * must keep the order begin(), plan(), the writer, finish(), applyTo(). The steps share the
 * picture set and the row copies made by begin(), and the result itself is not touched before
 * applyTo(). The order in which begin() adds pictures is the order in which finish() names them.
 */
#include "StitcherResultSave.h"

#include "StitcherResult.h"

#include <ApplicationDatabase.h>
#include <DatabaseLockWait.h>
#include <DatabaseTransaction.h>
#include <Halcon_Helper.h>
#include <ResultPictureFiles.h>
#include <ResultPictureNames.h>

#include <QDir>

StitcherResultSave::StitcherResultSave(ApplicationDatabase* database, Halcon_AsynchronImageSave* saver,
                                       const QString& pictureFolder)
    : m_database(database)
    , m_saver(saver)
    , m_folder(pictureFolder)
{
}

StitcherResultSave::~StitcherResultSave() = default;

QString StitcherResultSave::stitchedPictureFileName(Database::ID stitcherId)
{
    return ResultPictureNames::fileName(ResultPictureNames::Stitcher, stitcherId);
}

QString StitcherResultSave::positionPictureFileName(Database::ID stitcherPictureId)
{
    return ResultPictureNames::fileName(ResultPictureNames::StitcherPicture, stitcherPictureId);
}

QString StitcherResultSave::picturePath(const QString& pictureFolder, const QString& fileName)
{
    // QDir::filePath() returns an absolute fileName unchanged, without the folder.
    return QDir(pictureFolder).filePath(fileName);
}

Errors::Type_Error StitcherResultSave::save(StitcherResult& result, Errors::Type_Error runError, const Options& options,
                                            Database::ID& o_stitcherID)
{
    // Set here as well as in finish(), because a failure in an earlier step returns before
    // finish() runs.
    o_stitcherID = -1;
    if (const Errors::Type_Error code = begin(result, runError, options); code != 0)
        return code;
    // The two database steps go through DatabaseLockWait, which may repeat them. The picture
    // writer runs between them, outside that wait, so a busy database does not cause the pictures
    // to be encoded again.
    if (const int code = DatabaseLockWait::run(m_database, nullptr, [this] { return plan(); }); code != 0)
        return Errors::Type_Error(code);
    if (const Errors::Type_Error code = pictureWriter()(); code != 0)
        return code;
    if (const int code = DatabaseLockWait::run(m_database, nullptr, [this, &o_stitcherID] { return finish(o_stitcherID); });
        code != 0)
        return Errors::Type_Error(code);
    applyTo(result);
    return 0;
}

Errors::Type_Error StitcherResultSave::begin(const StitcherResult& result, Errors::Type_Error runError,
                                             const Options& options)
{
    // Dropped first, so that after a refused begin() a call of plan() answers ErrorNoDatabase
    // instead of working on the pictures of an earlier save.
    m_pictures.reset();
    if (!m_database || !m_database->tableImageStitcher() || !m_database->tableImageStitcherPicture())
        return ErrorNoDatabase;
    // Without a saver a request for background saving falls back to writing at once: the picture
    // set then gets a null saver.
    const bool background = options.asynchronPictureSave && m_saver;

    // Every picture is on disk before the rows are written: a stitched picture that is not
    // there (a run that found no cross) is skipped, a position picture that cannot be written
    // fails the save. They take their rows' names once the rows are committed.
    auto pictures = std::make_unique<ResultPictureFiles>(m_database, m_folder, ResultPictureNames::Stitcher,
                                                         background ? m_saver : nullptr);
    m_withStitched = options.saveOutputPicture && Halcon_Helper::CheckImage(result.stitchedPicture()) == 0;
    if (m_withStitched) {
        if (const Errors::Type_Error code = pictures->add(result.stitchedPicture()); code != 0)
            return code;
    }
    // The stitched picture, if there is one, has index 0 and the positions follow in slot order.
    // With it position 2 has index 3, without it index 2; finish() counts in the same way, so a
    // change of order here must be made there too.
    m_withPositions = options.saveInputPictures;
    if (m_withPositions) {
        for (const StitcherPictureSlot& slot : result.pictureSlots())
            if (const Errors::Type_Error code = pictures->add(slot.picture); code != 0)
                return code;
    }
    m_row = result.row();
    m_row.Description = options.description;
    m_row.RackBarcode = options.rackBarcode;
    // A result that was saved before still carries its old path; the row gets a path again in
    // finish(), if its picture is saved.
    m_row.PictureFilePath.clear();
    m_row.ErrorCode = runError;
    m_positionRows.clear();
    for (const StitcherPictureSlot& slot : result.pictureSlots())
        m_positionRows.append(slot.row);
    // Handed over when every picture was added. On an earlier return the local set goes with its
    // pictures and m_pictures stays null.
    m_pictures = std::move(pictures);
    return 0;
}

Errors::Type_Error StitcherResultSave::plan()
{
    return m_pictures ? m_pictures->plan() : ErrorNoDatabase;
}

std::function<Errors::Type_Error()> StitcherResultSave::pictureWriter() const
{
    // The caller gets something callable in this case too and sees the error when it runs it.
    if (!m_pictures)
        return [] { return ErrorNoDatabase; };
    return m_pictures->fileWriter();
}

Errors::Type_Error StitcherResultSave::finish(Database::ID& o_stitcherID)
{
    o_stitcherID = -1;
    // Stored and taken away again: never a second time.
    if (m_unnamed != 0)
        return m_unnamed;
    // The pictures were planned in the database open then; another one may be open now.
    if (!m_pictures || !m_pictures->isPlannedDatabase())
        return ErrorNoDatabase;
    DatabaseTableZelvorinImageStitcher* stitchers = m_database->tableImageStitcher();
    DatabaseTableZelvorinImageStitcherPicture* pictureRows = m_database->tableImageStitcherPicture();
    ResultPictureFiles& pictures = *m_pictures;
    // Work is done on copies, so a repeated try starts from the rows of begin() and not from keys
    // of inserts that were undone.
    DatabaseTableZelvorinImageStitcher::Dataset row = m_row;
    QList<DatabaseTableZelvorinImageStitcherPicture::Dataset> positionRows = m_positionRows;
    // Names taken by a try whose transaction was undone are free again.
    pictures.undoNames();
    {
        // The inner block ends the transaction before the pictures take their names. A return from
        // inside it comes without a successful commit(), which leaves none of the rows stored.
        DatabaseTransaction transaction(m_database);
        if (transaction.beginResult() != 0)
            return transaction.beginResult();
        // Index of the next picture in the set, in the order of begin(); it advances just for rows
        // that have a picture.
        int next = 0;
        const auto insertStitcher = [&](Database::ID& key) {
            const Errors::Type_Error code = stitchers->Insert(row);
            key = row.ImageStitcherID;
            return code;
        };
        if (m_withStitched) {
            QString path;
            // The file name contains the row's key, which exists only after the insert. So
            // insertNamed() is given the ways to insert the row, delete it and build the path from
            // its key, and the path comes back for the update below.
            const Errors::Type_Error code = pictures.insertNamed(
                next++, insertStitcher, [&](Database::ID key) { return stitchers->Delete(key); },
                [&](Database::ID key) { return picturePath(m_folder, stitchedPictureFileName(key)); }, path);
            if (code != 0)
                return code;
            row.PictureFilePath = path;
            if (const Errors::Type_Error code = stitchers->Update(row); code != 0)
                return code;
        } else {
            // Needed for the call alone; the key is also in row.ImageStitcherID, where the
            // position rows take it from.
            Database::ID key = -1;
            if (const Errors::Type_Error code = insertStitcher(key); code != 0)
                return code;
        }
        for (DatabaseTableZelvorinImageStitcherPicture::Dataset& pictureRow : positionRows) {
            pictureRow.PictureFilePath.clear();
            // Known since the stitcher row went in, which is why that row must be stored before
            // its positions.
            pictureRow.ImageStitcherID = row.ImageStitcherID;
            const auto insertPosition = [&](Database::ID& key) {
                const Errors::Type_Error code = pictureRows->Insert(pictureRow);
                key = pictureRow.ImageStitcherPictureID;
                return code;
            };
            // Position rows are stored even when their pictures are not wanted; their path then
            // stays empty and no picture index is used up.
            if (!m_withPositions) {
                Database::ID key = -1;
                if (const Errors::Type_Error code = insertPosition(key); code != 0)
                    return code;
                continue;
            }
            QString path;
            const Errors::Type_Error code = pictures.insertNamed(
                next++, insertPosition, [&](Database::ID key) { return pictureRows->Delete(key); },
                [&](Database::ID key) { return picturePath(m_folder, positionPictureFileName(key)); }, path);
            if (code != 0)
                return code;
            pictureRow.PictureFilePath = path;
            if (const Errors::Type_Error code = pictureRows->Update(pictureRow); code != 0)
                return code;
        }
        if (const Errors::Type_Error code = transaction.commit(); code != 0)
            return code;
    }
    if (const Errors::Type_Error code = pictures.commit(); code != 0) {
        // No stored result without its pictures, also while another program writes; its
        // position rows go with it.
        m_unnamed = code;
        m_database->waitingLong([stitchers, &row] { stitchers->Delete(row.ImageStitcherID); });
        return code;
    }

    // Taken over after both commits. Until here the members hold what begin() put there, so no
    // failed try leaves its keys or paths for applyTo().
    m_row = row;
    m_positionRows = positionRows;
    o_stitcherID = row.ImageStitcherID;
    return 0;
}

void StitcherResultSave::applyTo(StitcherResult& result) const
{
    // The stitcher row is replaced as a whole, with description, barcode and error code, while a
    // position takes just identifiers and path through setPictureRow(). Row i belongs to slot i,
    // as begin() copied them in slot order; the second bound covers a result whose slot list has
    // become shorter since.
    result.row() = m_row;
    for (int i = 0; i < m_positionRows.size() && i < result.pictureSlots().size(); ++i)
        result.setPictureRow(i, m_positionRows.at(i));
}
