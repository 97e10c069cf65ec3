#pragma once

#include "Database.h"
#include "DatabaseTable.h"
#include "Errors.h"
#include "Process_LifeLock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ApplicationDatabase;

// What the database's saves are doing with picture files, recorded before any file is made:
// one row per private file, with the process that writes it (Process_Identity) and, set in
// the same transaction as the result's rows, the picture name it takes once they are
// committed. A row without a private file records a picture that the pruning of old results
// removes: written in the transaction that deletes its result's rows. Rows of a process that
// is gone tell the next open what to finish or remove (ResultPictureRecovery); a file without a
// row is never removed. Also the database's key, which the private file names carry, so that
// databases sharing a picture folder never take each other's files.
//
// Both tables come with a new database, and are made when an older one lacks them:
// ZelvorinPicturePlan (PlanID, Owner, PrivateFile, PictureFile) and ZelvorinDatabaseIdentity
// (DatabaseKey), in the dialect of the connection. A database that cannot take them (a login
// without the right to make tables) still stores results, without the record. The schema
// version stays 4: older programs read and write the other tables as before.
class DatabaseTableZelvorinPicturePlan : public DatabaseTable {
    Q_OBJECT
public:
    struct Dataset {
        Dataset() { clear(); }
        void clear();

        Database::ID PlanID;
        QString Owner;
        QString PrivateFile; // absolute path
        QString PictureFile; // absolute path; empty until the result's rows name it
    };

    DatabaseTableZelvorinPicturePlan(ApplicationDatabase* owner, QObject* parent = nullptr);
    ~DatabaseTableZelvorinPicturePlan() override;

    static const char* const PlanTable;
    static const char* const IdentityTable;

    // Makes both tables when missing, then reads the key (made at the first call). Tables
    // that are missing and cannot be made are named in missingTables; without the identity
    // table the key is one for this open only. 84, 85; key empty unless 0.
    Errors::Type_Error Prepare(QString& databaseKey, QStringList& missingTables);

    Errors::Type_Error Insert(Dataset& row);
    // Rows of this process for pictures the pruning removes once their rows are deleted.
    Errors::Type_Error InsertRemovals(const QStringList& pictureFiles, QList<Database::ID>& ids);
    Errors::Type_Error Update(const Dataset& row);
    // Deletes the rows of these keys; 0 for an empty list.
    Errors::Type_Error Delete(const QList<Database::ID>& keys);
    // Every row, oldest first.
    Errors::Type_Error SelectAll(QList<Dataset>& rows);

    // Spools of this process that went to the background writer, each with its plan row (-1:
    // none recorded) and what holds its name: once its promotion has ended and left no private
    // file (a failed one keeps its row for a later start), its claim is given up, its row
    // deleted and its hold on the life lock ended, by DeleteFinished, which every save and
    // open calls. Kept per database key across closes.
    void rememberQueued(const QString& databaseKey, Database::ID planId, const QString& spoolFile,
                        const QString& pictureFile, const std::shared_ptr<Process_LifeLock::Hold>& hold);
    void DeleteFinished(const QString& databaseKey);

    // Rows of this process whose work has ended: deleted now, or, when that fails (another
    // program's write keeps the database), kept with the holds on the life lock and deleted by
    // a later DeleteFinished; afterDeleted runs once they are gone. Rows of another process
    // are never among them. The code of the delete now.
    using Holds = std::vector<std::shared_ptr<Process_LifeLock::Hold>>;
    Errors::Type_Error DeleteOwn(const QString& databaseKey, const QList<Database::ID>& keys, const Holds& holds,
                                 std::function<void()> afterDeleted = {});

    QString sqlCreatePlanTable() const;
    QString sqlCreateIdentityTable() const;

private:
    bool exists(const char* table) const;
    Errors::Type_Error createWhenMissing(const char* table, const QString& text);
    Errors::Type_Error readOrMakeKey(QString& databaseKey);

    struct Queued {
        QString databaseKey;
        Database::ID planId;
        QString spoolFile;
        QString pictureFile;
        std::shared_ptr<Process_LifeLock::Hold> hold;
    };
    QList<Queued> m_queued;
    struct Ended {
        QString databaseKey;
        QList<Database::ID> planIds;
        Holds holds;
        std::function<void()> afterDeleted;
    };
    QList<Ended> m_ended;
};
