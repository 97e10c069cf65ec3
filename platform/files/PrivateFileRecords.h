#pragma once

#include <QByteArray>
#include <QString>

// Where the replacing writes of this process record their private files while they are
// written: a symbolic link to each in a folder of the program's own. A write killed before it
// ended leaves its private file wherever its target lay, often a folder no write goes to
// again (an export); the next start removes the files of the records whose writer is gone, and
// never a file it holds no record of.
namespace PrivateFileRecords {

// From now on writes are recorded in folder, made at the first record. First removes the
// private files of recorded writes whose writer is gone, and their records; a write that still
// holds its lock (another program's) is left. Empty: nothing is recorded from now on, and the
// folder recorded in before goes when no record is left in it. Thread-safe.
void recordIn(const QString& folder);
// The folder recordIn set, as given.
QString folder();

// The record of the private file at privatePath (absolute), which its writer has locked;
// empty when none was made (no folder, or it cannot be written: the write goes on unrecorded).
QByteArray add(const QByteArray& privatePath);
// Once the private file has been renamed or removed.
void remove(const QByteArray& record);

// A private name of a replacing write: hidden, with a dot and six letters or digits at its end.
bool isPrivateName(const QByteArray& name);
constexpr qsizetype kUniqueLength = 6;

} // namespace PrivateFileRecords
