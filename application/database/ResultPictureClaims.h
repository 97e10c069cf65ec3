#pragma once

#include "Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Picture names held for one save from before its rows commit until its picture has the name,
// so that no other process, on another database sharing the folder, gives its own row the same
// name meanwhile. A claim is "<picture file name>.claim" in the work folder
// (ResultPictureNames::workFolder), made only where none is (exclusive on every file system
// the folder may lie on), and says which private file it is for: a symbolic link to that
// file's name, or where links cannot be made a file holding the name, written and synced
// under a name of its owner's (unfinishedClaimOf) before it takes the claim's. Whoever finds a
// claim leaves the name alone; only the save that made it, or the recovery of that save's
// plan, gives it up. The pruning of old results holds the names of the pictures it removes
// the same way, from before the first removal until its record has ended, so that no other
// database's picture can come under a name its recovery may still remove.
class ResultPictureClaims {
public:
    enum Result { Claimed, Taken, Failed };

    static QString claimFileOf(const QString& pictureFile);
    static bool isClaimFileName(const QString& name);

    // Claims pictureFile's name for privateFile: Taken when somebody holds it already, Failed
    // when no claim can be made there at all.
    static Result claim(const QString& pictureFile, const QString& privateFile);
    static bool isClaimed(const QString& pictureFile);
    // Gives the claim on pictureFile up, if it is privateFile's: false when it stays (the folder
    // takes no removal).
    static bool release(const QString& pictureFile, const QString& privateFile);
    // Whether a claim for privateFile is still on disk: on pictureFile's name (when given), or
    // half made (unfinishedClaimOf).
    static bool isLeftFor(const QString& pictureFile, const QString& privateFile);
    // Where a claim of that owner (a private file's name, or removalOwner) is written in a work
    // folder before it takes its name, on a file system without links; a kill may leave it.
    static QString unfinishedClaimOf(const QString& workFolder, const QString& ownerName);
    // Seam for tests: false claims as on a file system without symbolic links.
    static void setLinksAllowed(bool allowed);

    // The private file name a claim file is for; empty when it says nothing readable.
    static QString privateFileNameOf(const QString& claimFile);
    // What a claim of the pruning says instead of a private file: the plan row of the picture
    // it removes, of the database of that key.
    static QString removalOwner(const QString& databaseKey, Database::ID planId);
    // The plan row a claim of the pruning of that database stands for; -1 for any other.
    static Database::ID removalPlanOf(const QString& owner, const QString& databaseKey);

    // Of the names of a work folder, the claim files of each private file name.
    static QHash<QString, QStringList> claimsByPrivateFile(const QString& folder, const QStringList& names);
};
