#pragma once

#include <QString>

#include <functional>

class QSettings;

// The user's settings file of the program (QSettings' file for organization and application),
// where window layouts and editor column widths live between runs. Read it with QSettings; it is
// written only here, through the one replacing writer, so that a kill or a power cut leaves the
// old file or the whole new one. Writers in several processes take turns and keep each other's
// values. The window layout files take the same turns.
class WindowLayoutStore {
public:
    // Applies edit to the values of the file and puts the result in its place; false (the file
    // as it was) when it cannot.
    static bool write(const QString& organization, const QString& application,
                      const std::function<void(QSettings&)>& edit);
    // Where that file lies.
    static QString filePath(const QString& organization, const QString& application);
    // Runs work on the file at path (this one or a window's layout file) in its writers' turn,
    // under the lock QSettings' own sync takes, and answers what work answers; false without
    // running it when the turn does not come.
    static bool inTurn(const QString& path, const std::function<bool()>& work);
    // For tests: runs before each turn is asked for, as another program's turn that comes first.
    static void setBeforeTurnHook(void (*hook)(const QString& path));
};
