#pragma once

// What a layout test reads in the program's answers about its docks ("docks"), and the operator's
// drag of a panel by its title.

#include "LayoutProgramRun.h"
#include "ServerPointer.h"

#include <algorithm>
#include <functional>
#include <optional>

// The rectangle after a name in an answer, straight after it or after its dock area ("colony left
// 0,76 647x673", "page 653,76 713x673", "client 64,20 1194x756"): none where the panel is hidden,
// floating or behind another's tab.
inline std::optional<QRect> rectOf(const QByteArray& docks, const QByteArray& name, QByteArray* area = nullptr)
{
    const QList<QByteArray> words = docks.simplified().split(' ');
    const qsizetype at = words.indexOf(name);
    const qsizetype rect = words.value(at + 1).contains(',') ? at + 1 : at + 2;
    if (at < 0 || rect + 1 >= words.size() || !words[rect].contains(',') || !words[rect + 1].contains('x'))
        return std::nullopt;
    if (area)
        *area = words.value(at + 1);
    const QList<QByteArray> corner = words[rect].split(',');
    const QList<QByteArray> size = words[rect + 1].split('x');
    return QRect(corner.value(0).toInt(), corner.value(1).toInt(), size.value(0).toInt(), size.value(1).toInt());
}

// The program's main window, by its answer.
inline quint32 mainWindowOf(ProgramRun& program)
{
    return program.ask("window", "window").trimmed().toUInt();
}

inline const QByteArrayList kPanels{"colony", "camera", "stitcher"};

// How each panel stands in a "docks" answer: its dock area, "tab" behind another's tab, "hidden"
// or "floating".
inline QByteArrayList arrangementOf(const QByteArray& docks)
{
    const QList<QByteArray> words = docks.simplified().split(' ');
    QByteArrayList arrangement;
    for (const QByteArray& panel : kPanels)
        arrangement << panel + ' ' + words.value(words.indexOf(panel) + 1);
    return arrangement;
}

// Whether the shown docked panels stand in one place, all but one behind its tab.
inline bool inOnePlace(const QByteArray& docks)
{
    int shown = 0;
    int behind = 0;
    for (const QByteArray& panel : kPanels) {
        shown += rectOf(docks, panel).has_value();
        behind += arrangementOf(docks).contains(panel + " tab");
    }
    return shown == 1 && behind > 0;
}

// The panel of a tab group a "docks" answer tells behind another's tab; empty where none is.
inline QByteArray behindATab(const QByteArray& docks)
{
    for (const QByteArray& panel : kPanels) {
        if (arrangementOf(docks).contains(panel + " tab"))
            return panel;
    }
    return QByteArray();
}

// Whether two "docks" answers show the same layout, each place within a few px.
inline bool sameDocks(const QByteArray& one, const QByteArray& other)
{
    if (arrangementOf(one) != arrangementOf(other))
        return false;
    for (const QByteArray& name : kPanels + QByteArrayList{"page"}) {
        const std::optional<QRect> these = rectOf(one, name);
        const std::optional<QRect> those = rectOf(other, name);
        if (these.has_value() != those.has_value()
            || (these && (std::abs(these->width() - those->width()) > 4 || std::abs(these->x() - those->x()) > 4)))
            return false;
    }
    return true;
}


// The "docks" answer once the window has done with what came before (the same twice, each after
// all it was told) and it holds what wanted wants: the last answer where it never did in time.
inline QByteArray settledDocks(ProgramRun& program, const std::function<bool(const QByteArray&)>& wanted)
{
    QByteArray last;
    const auto settled = [&](const QByteArray& docks) {
        const bool same = docks == last;
        last = docks;
        return same && wanted(docks);
    };
    program.ask("sync", "synced");
    return program.stateWhere(settled, "docks");
}

// Once the window manager and the program have followed the pointer as far as it went: a manager
// that takes a click on a window first (to focus and raise it) holds the pointer's events until it
// has passed the press on.
inline bool followed(ProgramRun& program, ServerPointer& pointer)
{
    return pointer.managerCaughtUp(ProgramUnderTest::TimeoutMs) && !program.ask("sync", "synced").isNull();
}

// The operator drags a panel by its title onto the main window's left or right edge, where the
// window offers to dock it, and lets go there: true once he has.
inline bool dragPanel(ProgramRun& program, ServerPointer& pointer, const QByteArray& panel, bool right)
{
    if (program.ask("sync", "synced").isNull())
        return false;
    const QList<QByteArray> title = program.ask("title " + panel, "title").simplified().split(' ');
    const quint32 window = mainWindowOf(program);
    const QList<QByteArray> client = program.ask("client", "state").simplified().split(' ');
    const int width = client.value(4).split('x').value(0).toInt();
    const int height = client.value(4).split('x').value(1).toInt();
    const std::optional<QPoint> grip =
        pointer.onScreen(title.value(0).toUInt(), QPoint(title.value(1).toInt(), title.value(2).toInt()));
    const std::optional<QPoint> edge =
        pointer.onScreen(window, QPoint(right ? width - 4 : 4, height / 2));
    if (title.size() != 3 || !grip || !edge || height <= 0)
        return false;
    pointer.moveTo(*grip);
    pointer.press();
    for (int part = 1; part <= 10; ++part)
        pointer.moveTo(*grip + (*edge - *grip) * part / 10);
    // Let go where the panel is.
    if (!followed(program, pointer))
        return false;
    pointer.release();
    return true;
}

// The operator drags the edge of the left or right dock beside the page that far toward the page
// (away from it where negative) and lets go: true once he has, or where no panel is docked on that
// side. held, where given, gets the "docks" answer while he still holds the edge there.
inline bool dragEdge(ProgramRun& program, ServerPointer& pointer, bool right, int toward, QByteArray* held = nullptr)
{
    if (program.ask("sync", "synced").isNull())
        return false;
    const QList<QByteArray> edge = program.ask(right ? "edge right" : "edge left", "edge").simplified().split(' ');
    // No panel docked on that side: no edge to take.
    if (edge.value(0) == "0")
        return true;
    const std::optional<QPoint> grip =
        edge.size() == 3 ? pointer.onScreen(edge[0].toUInt(), QPoint(edge[1].toInt(), edge[2].toInt())) : std::nullopt;
    if (!grip)
        return false;
    const QPoint end = *grip + QPoint(right ? -toward : toward, 0);
    pointer.moveTo(*grip);
    pointer.press();
    for (int part = 1; part <= 10; ++part)
        pointer.moveTo(*grip + (end - *grip) * part / 10);
    if (!followed(program, pointer))
        return false;
    if (held)
        *held = program.ask("docks", "state");
    pointer.release();
    return true;
}

// The operator drags the main window's frame by its bottom-right corner that far and lets go:
// true once he has. The window manager sizes the window as he drags.
inline bool dragFrameCorner(ProgramRun& program, ServerPointer& pointer, const QPoint& by)
{
    const quint32 window = mainWindowOf(program);
    const QRect client = pointer.place(window);
    const std::optional<QMargins> borders = pointer.frameExtents(window);
    if (client.isNull() || !borders)
        return false;
    // Within the frame's border at the corner, where managers put their grips.
    const QPoint grip = client.marginsAdded(*borders).bottomRight() - QPoint(1, 1);
    // A hand stops where the frame's corner meets the screen's edge: the pointer, inside the
    // corner, would take the frame a pixel past it.
    const QPoint reach = pointer.screen().bottomRight() - QPoint(1, 1);
    const QPoint end(std::min(grip.x() + by.x(), std::max(grip.x(), reach.x())),
                     std::min(grip.y() + by.y(), std::max(grip.y(), reach.y())));
    pointer.moveTo(grip);
    // Pressed once the manager has seen the pointer over its grip.
    if (!pointer.managerCaughtUp(ProgramUnderTest::TimeoutMs))
        return false;
    pointer.press();
    // Step by step, as a hand moves: a manager merges the motions it has not handled yet, starts
    // the resize at the first and would have none left to size the window by (openbox, busy).
    for (int part = 1; part <= 10; ++part) {
        pointer.moveTo(grip + (end - grip) * part / 10);
        if (!pointer.managerCaughtUp(ProgramUnderTest::TimeoutMs))
            return false;
    }
    if (!followed(program, pointer))
        return false;
    pointer.release();
    return true;
}
