#pragma once

#include <QByteArray>
#include <QString>

// Where the replacing writes of this process record their private files while they are
// written: a symbolic link to each in a folder of the program's own. A write killed before it
// ended leaves its private file wherever its target lay, often a folder no write goes to
// again (an export); the next start removes the files of the records whose writer is gone, and
// never a file it holds no record of.
//
// Only what is provably this program's is removed: a private name (which no user's file and no
// other tool's temporary takes), a regular file of this account, no living writer, named by a
// record this account made in a record folder of its own. A record folder that is a link, no
// folder or another account's is not used: nothing is recorded, read or removed through it.
namespace PrivateFileRecords {

// From now on writes are recorded in folder, made (for this account alone) at the first
// record. First removes the private files of recorded writes whose writer is gone, and their
// records; a write that still holds its lock (another program's) is left. Empty: nothing is
// recorded from now on, and the folder recorded in before goes when no record is left in it.
// Thread-safe.
void recordIn(const QString& folder);
// The folder recordIn set, as given.
QString folder();

// The record of the private file at privatePath (absolute), which its writer has locked;
// empty when none was made (no folder, or none this account may use: the write goes on
// unrecorded).
QByteArray add(const QByteArray& privatePath);
// Once the private file has been renamed or removed.
void remove(const QByteArray& record);

// The private names of a replacing write of a file named name start with this: name, hidden
// (a leading dot unless it has one), cut at the start of a character where the private name
// would be longer than a folder entry may be, and the program's mark.
QByteArray privateStem(const QByteArray& name);
// Letters and digits drawn from the system each time: a process forked from this one draws
// others.
QByteArray lettersOrDigits(qsizetype count);
// A private name: hidden, the program's mark and six letters or digits at its end.
bool isPrivateName(const QByteArray& name);
// Between a target's name and the six letters or digits of its private names: no user's file
// and no other tool's temporary (rsync's ".name.Ab12Cd", an editor's ".name.swp") is named so.
inline constexpr char kMark[] = ".zelvorin-";
constexpr qsizetype kUniqueLength = 6;

// What became of a private file found in a folder.
enum class Leftover {
    Gone,    // nothing of this account has that private name
    Removed, // a private file of this account whose writer is gone: removed now
    Kept,    // its writer lives, it cannot be judged, or the name is no private name
};
// Removes the private file name in folder (a descriptor; O_PATH will do) when it is a leftover:
// a private name, a regular file of this account, and no writer holds its lock.
Leftover removeIfLeft(int folder, const QByteArray& name);

} // namespace PrivateFileRecords
