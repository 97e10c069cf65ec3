#include "ResultPictureFiles.h"

#include "ApplicationDatabase.h"
#include "DatabaseTableZelvorinPicturePlan.h"
#include "DatabaseTransaction.h"
#include "ErrorCodes.h"
#include "Halcon_PictureSpool.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureStaging.h"
#include "Process_Identity.h"
#include "ResultPictureClaims.h"
#include "ResultPictureKeys.h"

#include <QFileInfo>

#include <utility>

namespace {

const QString kPictureFormat = QStringLiteral("png fastest");
constexpr unsigned int kPictureDelayMs = 1000;

} // namespace

ResultPictureFiles::ResultPictureFiles(ApplicationDatabase* database, const QString& folder,
                                       ResultPictureNames::Kind kind, Halcon_AsynchronImageSave* saver)
    : m_database(database)
    , m_folder(folder)
    , m_workFolder(ResultPictureNames::workFolder(folder))
    , m_kind(kind)
    , m_saver(saver)
    , m_recorded(false)
    , m_committed(false)
{
}

ResultPictureFiles::~ResultPictureFiles()
{
    if (m_committed || !m_staging)
        return;
    // A writer still at work removes its files itself, and only after this: the plan rows stay,
    // for the recovery once this process is gone.
    if (m_staging.use_count() > 1) {
        Process_LifeLock::holdUntilExit(m_hold);
        return;
    }
    // In another database the same ids are other saves' rows.
    const bool planned = m_database && isPlannedDatabase();
    const QStringList privateFiles = m_staging->privateFiles();
    // Claims and files before the rows: a plan row without them is harmless, they without it
    // are not.
    releaseClaims();
    m_staging.reset();
    if (planned)
        deleteRowsOfGone(privateFiles, indices());
}

QList<int> ResultPictureFiles::indices() const
{
    QList<int> all;
    for (int i = 0; i < m_pictureFiles.size(); ++i)
        all.append(i);
    return all;
}

void ResultPictureFiles::deleteRowsOfGone(const QStringList& privateFiles, const QList<int>& pictures)
{
    if (!m_recorded)
        return;
    QList<Database::ID> gone;
    bool kept = false;
    for (const int i : pictures) {
        if (i >= m_planIds.size())
            continue;
        if (QFileInfo::exists(privateFiles.at(i)) || ResultPictureClaims::isLeftFor(m_pictureFiles.at(i), privateFiles.at(i)))
            kept = true;
        else
            gone.append(m_planIds.at(i));
    }
    // Rows another program's write keeps from going now go later, before this process ends.
    m_database->tablePicturePlan()->DeleteOwn(m_key, gone, {m_hold});
    if (kept)
        Process_LifeLock::holdUntilExit(m_hold);
}

Errors::Type_Error ResultPictureFiles::add(const Halcon::Hobject& picture)
{
    if (!m_staging) {
        if (!m_database)
            return DatabaseTableSupport::ErrorNotOpen;
        if (const Errors::Type_Error code = m_database->pictureKey(m_key); code != kNoError)
            return code;
        m_recorded = m_database->isPicturePlanRecorded();
        // The picture folder's own answers come first; the work folder is made inside it.
        if (const Errors::Type_Error code = Halcon_Helper::CheckImage(picture); code != kNoError)
            return code;
        if (const Errors::Type_Error code = Halcon_Helper::CheckPictureFolder(ResultPictureNames::path(m_folder, m_kind, 0));
            code != kNoError)
            return code;
        if (!ResultPictureNames::makeWorkFolder(m_folder))
            return kPathNotWritable;
        m_staging = std::make_shared<Halcon_PictureStaging>(m_workFolder, ResultPictureNames::privatePrefix(m_kind, m_key),
                                                            ResultPictureNames::pictureSuffix(), kPictureFormat,
                                                            m_saver, kPictureDelayMs);
    }
    if (const Errors::Type_Error code = m_staging->add(picture); code != kNoError)
        return code;
    m_pictureFiles.append(QString());
    return kNoError;
}

Errors::Type_Error ResultPictureFiles::write()
{
    if (const Errors::Type_Error code = plan(); code != kNoError)
        return code;
    return fileWriter()();
}

bool ResultPictureFiles::isPlannedDatabase() const
{
    if (!m_staging)
        return true;
    QString key;
    return m_database->pictureKey(key) == kNoError && key == m_key;
}

Errors::Type_Error ResultPictureFiles::plan()
{
    if (!m_staging)
        return kNoError;
    if (m_database->inTransaction())
        return DatabaseTableSupport::ErrorStatement;
    DatabaseTableZelvorinPicturePlan* plan = m_database->tablePicturePlan();
    if (m_recorded) {
        // Locked before the first row names this process: a row never stands for a writer
        // that could not be judged surely.
        m_hold = Process_LifeLock::hold(m_workFolder, m_key);
        DatabaseTransaction transaction(m_database);
        if (transaction.beginResult() != kNoError)
            return transaction.beginResult();
        QList<Database::ID> ids;
        for (const QString& file : m_staging->privateFiles()) {
            DatabaseTableZelvorinPicturePlan::Dataset row;
            row.Owner = Process_Identity::current();
            row.PrivateFile = file;
            if (const Errors::Type_Error code = plan->Insert(row); code != kNoError)
                return code;
            ids.append(row.PlanID);
        }
        if (const Errors::Type_Error code = transaction.commit(); code != kNoError)
            return code;
        m_planIds = ids;
    }
    // Rows whose pictures the writer has finished since go now, outside the save's own work:
    // what keeps them changes nothing of this plan.
    plan->DeleteFinished(m_key);
    Halcon_PictureSpool::step("planned");
    return kNoError;
}

std::function<Errors::Type_Error()> ResultPictureFiles::fileWriter() const
{
    return [staging = m_staging, hold = m_hold]() mutable -> Errors::Type_Error {
        // Let go before the caller learns of the end, so that the owner is the last one.
        const std::shared_ptr<Halcon_PictureStaging> files = std::exchange(staging, nullptr);
        const std::shared_ptr<Process_LifeLock::Hold> held = std::exchange(hold, nullptr);
        if (!files)
            return kNoError;
        if (const Errors::Type_Error code = files->write(); code != kNoError)
            return code;
        Halcon_PictureSpool::step("written");
        return kNoError;
    };
}

bool ResultPictureFiles::isNameFree(const QString& pictureFile) const
{
    const QFileInfo info(pictureFile);
    // A dangling link holds the name too.
    return !info.exists() && !info.isSymLink() && !Halcon_PictureSpool::isPending(pictureFile);
}

Errors::Type_Error ResultPictureFiles::claimName(const QString& privateFile, const Insert& insert, const Remove& remove,
                                                 const NameOf& nameOf, Database::ID& key, QString& name)
{
    if (const Errors::Type_Error code = insert(key); code != kNoError)
        return code;
    const auto mayTake = [&](Database::ID candidate) {
        const QString candidateName = nameOf(candidate);
        return isNameFree(candidateName) && !ResultPictureClaims::isClaimed(candidateName);
    };
    for (;;) {
        name = nameOf(key);
        // Claimed only where it looks free, and looked at again once claimed: a picture given
        // the name before the claim shows then.
        if (mayTake(key)) {
            const ResultPictureClaims::Result claimed = ResultPictureClaims::claim(name, privateFile);
            if (claimed == ResultPictureClaims::Failed)
                return kCannotSave;
            if (claimed == ResultPictureClaims::Claimed) {
                if (isNameFree(name))
                    return kNoError;
                ResultPictureClaims::release(name, privateFile);
            }
        }
        // Every key passed is one more taken name. The names ahead are looked at once: where the
        // database allows, it gives its next key past them in one step; elsewhere the keys up to
        // there are passed one by one, none looked at again.
        const ResultPictureNames::Entry entry = ResultPictureNames::classify(QFileInfo(name).fileName());
        const Database::ID ahead = ResultPictureKeys::freeAhead(key, mayTake);
        if (entry.type == ResultPictureNames::Entry::Picture && ahead > key + 1
            && ResultPictureKeys::raise(*m_database, entry.kind, key, ahead - 1) == DatabaseTable::KeyRaise::Broken)
            return DatabaseTableSupport::ErrorStatement;
        Database::ID passed = -1;
        do {
            passed = key;
            if (const Errors::Type_Error code = remove(key); code != kNoError)
                return code;
            if (const Errors::Type_Error code = insert(key); code != kNoError)
                return code;
        } while (key > passed && key < ahead);
    }
}

Errors::Type_Error ResultPictureFiles::insertNamed(int index, const Insert& insert, const Remove& remove,
                                                   const NameOf& nameOf, QString& pictureFile)
{
    pictureFile.clear();
    if (!m_staging || index < 0 || index >= m_pictureFiles.size() || !m_pictureFiles.at(index).isEmpty()
        || (m_recorded && index >= m_planIds.size()))
        return kCannotSave;
    const QString privateFile = m_staging->privateFiles().at(index);
    Database::ID key = -1;
    QString name;
    if (const Errors::Type_Error code = claimName(privateFile, insert, remove, nameOf, key, name); code != kNoError)
        return code;
    m_pictureFiles[index] = QFileInfo(name).absoluteFilePath();
    if (const Errors::Type_Error code = m_staging->place(index, name); code != kNoError)
        return code;
    if (m_recorded) {
        DatabaseTableZelvorinPicturePlan::Dataset row;
        row.PlanID = m_planIds.at(index);
        row.Owner = Process_Identity::current();
        row.PrivateFile = privateFile;
        row.PictureFile = m_pictureFiles.at(index);
        if (const Errors::Type_Error code = m_database->tablePicturePlan()->Update(row); code != kNoError)
            return code;
    }
    pictureFile = name;
    Halcon_PictureSpool::step("placed");
    return kNoError;
}

void ResultPictureFiles::undoNames()
{
    if (!m_staging || m_committed)
        return;
    const QStringList privateFiles = m_staging->privateFiles();
    for (int i = 0; i < m_pictureFiles.size(); ++i) {
        if (m_pictureFiles.at(i).isEmpty())
            continue;
        ResultPictureClaims::release(m_pictureFiles.at(i), privateFiles.at(i));
        m_staging->unplace(i);
        m_pictureFiles[i].clear();
    }
}

void ResultPictureFiles::releaseClaims()
{
    if (!m_staging)
        return;
    const QStringList privateFiles = m_staging->privateFiles();
    for (qsizetype i = 0; i < m_pictureFiles.size(); ++i)
        if (!m_pictureFiles.at(i).isEmpty())
            ResultPictureClaims::release(m_pictureFiles.at(i), privateFiles.at(i));
}

Errors::Type_Error ResultPictureFiles::commit()
{
    if (!m_staging)
        return kNoError;
    Halcon_PictureSpool::step("committed");
    if (const Errors::Type_Error code = m_staging->commit(); code != kNoError)
        return code;
    m_committed = true;
    DatabaseTableZelvorinPicturePlan* plan = m_database->tablePicturePlan();
    const QStringList privateFiles = m_staging->privateFiles();
    if (m_saver) {
        QList<int> unplaced;
        for (int i = 0; i < m_pictureFiles.size(); ++i) {
            if (m_pictureFiles.at(i).isEmpty())
                unplaced.append(i);
            else
                plan->rememberQueued(m_key, m_recorded ? m_planIds.at(i) : -1, privateFiles.at(i),
                                     m_pictureFiles.at(i), m_hold);
        }
        deleteRowsOfGone(privateFiles, unplaced);
        return kNoError;
    }
    Halcon_PictureSpool::step("named");
    releaseClaims();
    // A row left behind by a failure here is cleared by a later start: its file has its name.
    deleteRowsOfGone(privateFiles, indices());
    return kNoError;
}
