#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What saves killed in a folder left there (ModelMatchingSaveRecord), set right by the next
// load: a save killed before its record counted is undone, one killed after is carried
// through, one killed while undoing is undone; the private files and the record then go.
namespace ModelMatchingSaveRecovery {

// A save that is not over: another process is still changing its files, or it cannot be
// finished here (a step failed, or its record cannot be read).
struct Unfinished {
    QString record;    // its record file
    QStringList files; // the files it changes, in the record's folder
};

// Sets right every save in folder that a killed process left; returns the saves that stay
// unfinished. Saves that change no target yet are passed over while their process lives.
QList<Unfinished> sweep(const QString& folder);

// The unfinished saves that change any of files (paths in their folder).
QList<Unfinished> touching(const QList<Unfinished>& unfinished, const QStringList& files);

} // namespace ModelMatchingSaveRecovery
