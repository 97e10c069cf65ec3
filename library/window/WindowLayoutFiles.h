#pragma once

#include <QByteArray>
#include <QString>

// The entries of the folder "settings/window" that hold windows' layouts, as this program reads,
// writes and drops them. Only a regular file is read: a folder, a pipe or a device in a layout
// file's place is never opened (a pipe would hold the start up), nor is a link followed, wherever
// it leads. Such an entry goes with a line in the log where it is this program's to remove: an
// empty folder, or a name the next save replaces anyway (a link itself, never what it leads to).
// Anything else (a folder that holds something) stays, with a line in the log at every start: that
// part of the layout is not saved while it stands there. A folder that cannot be written is said
// once a process: the operator's layouts are not kept.
namespace WindowLayoutFiles {

// "settings/window", relative to the current folder.
QString folder();
// The file of a layout part in the folder: base name, ".COM" as automation server, extension.
QString path(const QString& baseName, const char* extension);

// The bytes of a layout file; false where none can be read (missing, or not a file: a link too).
bool read(const QString& path, QByteArray* bytes);
// Replaces the file whole, in its writers' turn; false when it cannot.
bool write(const QString& path, const QByteArray& bytes);
// Removes the file with a line in the log, saying why, while it holds the bytes judged: another
// program may have saved a good one since it was read. True when it went.
bool drop(const QString& path, const QByteArray& judged, const QString& why);

// Why the layout folder cannot be written, in the system's words; empty where it can be, or is
// missing (a missing folder is how layouts are not kept).
QString whyUnwritable();
// Says once a process that layouts are not saved, in the usual words or those given; a later
// call says nothing.
void tellUnsaved(const QString& line = QString());

} // namespace WindowLayoutFiles
