/*
 * Skips runs of taken picture names in few steps when a row's key gives a name that is not free.
 * The search only asks the caller's predicate and changes nothing; the raise then goes to the
 * table of the picture's kind. Where that is refused, claimName() passes the keys one by one
 * instead. A process-wide switch can refuse every raise.
 */
#include "ResultPictureKeys.h"

#include "ApplicationDatabase.h"
#include "DatabaseTableZelvorinImageStitcher.h"
#include "DatabaseTableZelvorinImageStitcherPicture.h"
#include "DatabaseTableZelvorinRack.h"

#include <atomic>
#include <limits>

namespace {

std::atomic<bool> g_raiseAllowed{true};

} // namespace

void ResultPictureKeys::setRaiseAllowed(bool allowed)
{
    g_raiseAllowed.store(allowed);
}

Database::ID ResultPictureKeys::freeAhead(Database::ID key, const IsFree& isFree)
{
    constexpr qint64 kLargest = std::numeric_limits<Database::ID>::max();
    qint64 taken = key;
    qint64 free = -1;
    for (qint64 step = 1; qint64(key) + step <= kLargest; step *= 2) {
        if (isFree(Database::ID(key + step))) {
            free = key + step;
            break;
        }
        taken = key + step;
    }
    if (free < 0)
        return -1;
    // Where the taken names end between the last taken and the first free step, so that keys
    // are not passed for nothing.
    while (free - taken > 1) {
        // With key 10 and 11 to 15 taken, the doubling finds 11, 12 and 14 taken and 18 free;
        // halving then tries 16 (free) and 15 (taken) and returns 16. Free keys inside a gap the
        // doubling jumped over may be missed.
        const qint64 middle = taken + (free - taken) / 2;
        (isFree(Database::ID(middle)) ? free : taken) = middle;
    }
    return Database::ID(free);
}

DatabaseTable::KeyRaise ResultPictureKeys::raise(ApplicationDatabase& database, ResultPictureNames::Kind kind,
                                                Database::ID row, Database::ID last)
{
    if (!g_raiseAllowed.load() || last <= row)
        return DatabaseTable::KeyRaise::Refused;
    switch (kind) {
    case ResultPictureNames::Rack:
        return database.tableRack()->RaiseKeys(row, last);
    case ResultPictureNames::Stitcher:
        return database.tableImageStitcher()->RaiseKeys(row, last);
    case ResultPictureNames::StitcherPicture:
        return database.tableImageStitcherPicture()->RaiseKeys(row, last);
    }
    return DatabaseTable::KeyRaise::Refused;
}
