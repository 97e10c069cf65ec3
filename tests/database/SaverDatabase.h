#pragma once

// A new database "results.db3" with its picture folder, in a folder of its own, for a child of
// the test program (SaverUnderKill) that saves into it; the test then looks at what the next
// open finds.

#include "DatabaseTestSupport.h"
#include "SaverUnderKill.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

struct SaverDatabase {
    QTemporaryDir dir;
    AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(dir.path());
    QByteArray said; // what the child said before it was killed

    bool make()
    {
        return QDir().mkpath(settings.PicturePath)
            && DatabaseTestSupport::createDatabase(dir, QFileInfo(settings.SQLite3.Filename).fileName())->createResult
            == 0;
    }

    // make(), then the child of that switch, given the folder and arguments, until it is killed.
    bool runUntilKilled(const char* childSwitch, const QStringList& arguments)
    {
        return make() && SaverUnderKill::runUntilKilled(childSwitch, QStringList{dir.path()} + arguments, said);
    }
};
