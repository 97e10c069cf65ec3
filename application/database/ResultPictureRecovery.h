#pragma once

#include "Errors.h"

#include <QString>

class ApplicationDatabase;

// Puts right, when a database opens, what its killed saves and prunings left: it looks only at
// the rows of the database's picture plan (DatabaseTableZelvorinPicturePlan) whose process is
// surely gone (Process_Identity, by the life lock it held in its work folder). A private file
// whose picture name a committed result row holds becomes that picture (never over a file that
// already has the name); one that no row names is removed, with the pieces of its writes that
// were cut off and its claims on names; then the plan row goes. A picture that a pruning
// recorded goes unless a row names it again or another save holds its name; the name stays
// held until the record has ended. A file the plan does not name, a private file of
// another database's key, and the work of a process that lives (this one included) or cannot
// be judged are never touched. It reads the list of a folder only where the private files of
// the rows it finishes lie (the work folder; the picture folder only for rows of programs that
// wrote their private files there), once per run. GUI thread.
class ResultPictureRecovery {
public:
    struct Report {
        int named = 0;   // pictures that got their names
        int removed = 0; // plans whose files were removed, pictures of prunings included
        int kept = 0;    // plans left for later: their process lives, or the work failed
        int unjudged = 0; // of those, plans of a process that cannot be judged (another machine)
    };

    // pictureFolder: where the database's saves go now, whose work folder may hold the lock of
    // a writer killed before it recorded anything; empty: none is looked for. 0, or the code
    // of the plan that could not be read (nothing is touched then).
    static Errors::Type_Error run(ApplicationDatabase& database, const QString& pictureFolder = QString(),
                                  Report* report = nullptr);
};
