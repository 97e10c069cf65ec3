#pragma once

// Where a window of the program stands once the window manager and the program are done with it,
// by the X server: what the operator sees, whatever either believes.

#include "LayoutProgramRun.h"
#include "ServerPointer.h"

#include <functional>

// The place on the screen of the window window() names, the same two rounds in a row, each round
// one in which the manager did what it had been asked and the program then handled all the
// server had for it. Null where the window never stood managed on the screen in time.
inline QRect settledPlace(ProgramRun& program, ServerPointer& server, const std::function<quint32()>& window)
{
    const QDeadlineTimer deadline(ProgramUnderTest::TimeoutMs);
    QRect last;
    do {
        const quint32 id = window();
        const bool managed = id && server.isManaged(id)
            && server.managerCaughtUp(int(std::max<qint64>(1, deadline.remainingTime())));
        if (program.ask("sync", "synced").isNull())
            return QRect();
        const QRect place = managed ? server.place(id) : QRect();
        if (!place.isNull() && place == last)
            return place;
        last = place;
    } while (!deadline.hasExpired());
    return QRect();
}
