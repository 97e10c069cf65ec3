#pragma once

#include "Database.h"
#include "Errors.h"
#include "Process_LifeLock.h"
#include "ResultPictureNames.h"

#include <Hobject.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ApplicationDatabase;
class Halcon_AsynchronImageSave;
class Halcon_PictureStaging;

// The picture files of one result a save stores. Before any file is made, the database's
// picture plan records the private files about to be written, in a transaction of its own,
// while this process holds its life lock in the work folder (Process_LifeLock); inside the
// rows' transaction each picture's name is claimed (ResultPictureClaims) and its plan row gets
// the name its result row takes; only after the rows' commit does a picture get that name (at
// once, or by the background writer), and then its claim goes. A process killed at any instant
// leaves nothing that the plan does not lead to, a name never holds a picture whose row may
// still be undone, and no other database sharing the folder gives a row a name claimed here
// (ResultPictureRecovery finishes or removes what is left). A save that fails removes its
// private files, its claims and then its plan rows; a row whose files or claim could not be
// removed (a folder turned read-only) stays and leads the next open to them. A database without the plan's tables saves the
// same way without the record. GUI thread, but for fileWriter()'s writer.
class ResultPictureFiles {
public:
    // kind: Rack, or Stitcher for the stitched and position pictures. saver null: the
    // pictures are written at once.
    ResultPictureFiles(ApplicationDatabase* database, const QString& folder, ResultPictureNames::Kind kind,
                       Halcon_AsynchronImageSave* saver);
    ~ResultPictureFiles();
    ResultPictureFiles(const ResultPictureFiles&) = delete;
    ResultPictureFiles& operator=(const ResultPictureFiles&) = delete;

    // Checks the picture and the folder (41 or a layer code, 50, 52, 53), or the database's
    // key (84, 85); writes nothing but the work folder. Pictures are numbered in the order
    // added.
    Errors::Type_Error add(const Halcon::Hobject& picture);
    // Records the plan and commits it, then writes the private files. Not inside a
    // transaction (85 there): the plan must be on disk before the first file. A plan refused
    // for another program's write recorded nothing and may be tried again (DatabaseLockWait).
    Errors::Type_Error write();
    // write() in two steps, for a caller that writes the files on another thread: plan() on
    // the GUI thread, then the writer, once, on any thread; nothing else of this object is
    // used until it returned. It holds the files on its own: when this object goes first,
    // what it wrote is removed once it is done, and the plan rows stay for a later open.
    Errors::Type_Error plan();
    std::function<Errors::Type_Error()> fileWriter() const;
    // The database open now is the one the plan went into (no other was opened since).
    bool isPlannedDatabase() const;

    // Inside the rows' transaction, for the row of picture index: insert() stores the row and
    // gives its key; while the name that key gives (nameOf) is taken in the folder, or claimed
    // by another save, the row is taken away again by remove() and stored anew, so that key
    // stays unused (past many taken names in one step where the database allows,
    // ResultPictureKeys). Then the name is claimed and the plan row records it; pictureFile
    // receives it. 55 when no claim can be made in the folder.
    using Insert = std::function<Errors::Type_Error(Database::ID& key)>;
    using Remove = std::function<Errors::Type_Error(Database::ID key)>;
    using NameOf = std::function<QString(Database::ID key)>;
    Errors::Type_Error insertNamed(int index, const Insert& insert, const Remove& remove, const NameOf& nameOf,
                                   QString& pictureFile);
    // The rows' transaction was undone (another program's write kept its commit out): the names
    // its rows took are given up, so that the rows can be tried again.
    void undoNames();

    // The rows are committed. At once: every picture takes its name now, and its claim and
    // plan row go; on failure (55) nothing keeps its name and the caller undoes its rows. With
    // the writer: the spools are queued.
    Errors::Type_Error commit();

private:
    bool isNameFree(const QString& pictureFile) const;
    // A free, claimed name for the row insert() made, which may take another key for it.
    Errors::Type_Error claimName(const QString& privateFile, const Insert& insert, const Remove& remove,
                                 const NameOf& nameOf, Database::ID& key, QString& name);
    void releaseClaims();
    QList<int> indices() const;
    // Deletes the plan rows of those pictures that left nothing on disk (a private file, a
    // claim); the others stay for the recovery once this process is gone, which holds its life
    // lock until then.
    void deleteRowsOfGone(const QStringList& privateFiles, const QList<int>& pictures);

    ApplicationDatabase* m_database;
    QString m_folder;
    QString m_workFolder;
    ResultPictureNames::Kind m_kind;
    Halcon_AsynchronImageSave* m_saver;
    QString m_key;
    bool m_recorded;
    std::shared_ptr<Halcon_PictureStaging> m_staging;
    std::shared_ptr<Process_LifeLock::Hold> m_hold;
    QList<Database::ID> m_planIds;
    QStringList m_pictureFiles; // absolute, once claimed
    bool m_committed;
};
