#pragma once

#include "Database.h"
#include "DatabaseTable.h"
#include "ResultPictureNames.h"

#include <functional>

class ApplicationDatabase;

// Keys of result rows whose picture names lie ahead of names that other databases' pictures
// hold in a shared folder. A save that meets such a name looks ahead for a free one in steps
// that double, and lets the database give its next key there, instead of taking and giving
// back every key in between: the work stays that of a few names, however many pictures of
// another database the folder holds.
class ResultPictureKeys {
public:
    using IsFree = std::function<bool(Database::ID key)>;

    // A key after key that isFree takes: looked for in steps of 1, 2, 4, ... ahead of it, then
    // back to where the keys taken end. -1 when none is left below the largest key.
    static Database::ID freeAhead(Database::ID key, const IsFree& isFree);
    // The table of that kind gives keys above last from its next insert on, by way of a copy of
    // its row with key row (DatabaseTable::raiseKeysTexts); Refused where the database will not
    // (then keys are passed one by one).
    static DatabaseTable::KeyRaise raise(ApplicationDatabase& database, ResultPictureNames::Kind kind, Database::ID row,
                                         Database::ID last);
    // Seam for tests and benchmarks: false makes every database behave as one without the raise.
    static void setRaiseAllowed(bool allowed);
};
