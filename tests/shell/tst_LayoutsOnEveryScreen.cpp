// What operators do with the panels, drawn from a seed, on the screens operators have and under
// each window manager (some steps with the X server's pointer: a dock's edge, the window's frame
// by its corner): after every step the page keeps its least width or the panels beside it share
// one place, no panel floats that the operator did not float, every panel he did not close is in
// view, and nothing lies off the screen; a restore by the manager, maximised again, leaves the
// panels as they stood before it; after Exit the next start on the same screen brings the layout as
// it was left once the window settled, its panels with the window's first showing, and a start on
// another screen between, or on a smaller one, changes nothing of it, but for a panel closed there,
// which opens again at home where it was left. A failing row's name is its seed: run the row alone to
// see it again. ZELVORIN_LAYOUT_SEEDS sets how many seeds each manager runs.

#include "DockAnswers.h"
#include "SettledPlace.h"

#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QList<QSize> kScreens{{1024, 768},  {1280, 800},  {1366, 768},  {1440, 900},
                            {1600, 900},  {1680, 1050}, {1920, 1080}, {2560, 1440}};
const ScreenOfSize::Manager kManagers[] = {ScreenOfSize::Manager::Openbox, ScreenOfSize::Manager::Fluxbox,
                                           ScreenOfSize::Manager::Icewm, ScreenOfSize::Manager::Xfwm4,
                                           ScreenOfSize::Manager::Metacity};
const int kSteps = 8;
// The panels come with the window: a manager's answer that never comes kept them 5 s behind it. A
// guard well beyond what a start takes here, under the sanitizers too.
const qint64 kPanelsAfterShowingMs = 2500;

// An operator's session: the screen he works at, another he starts the program on once, a smaller
// one (a laptop's) he starts it on once more where his own is not the smallest, where he may close
// a panel, and what he does at his own.
struct Sequence {
    QSize home;
    QSize away;
    std::optional<QSize> smaller;
    QByteArray closedSmaller;
    QByteArrayList steps;

    QString described() const
    {
        return QStringLiteral("at %1, once at %2%3: %4")
            .arg(ScreenOfSize::name(home), ScreenOfSize::name(away),
                 smaller ? QStringLiteral(" and at ") + ScreenOfSize::name(*smaller)
                         + (closedSmaller.isEmpty() ? QString() : QStringLiteral(" closing ") + QString::fromLatin1(closedSmaller))
                         : QString(),
                 QString::fromLatin1(steps.join("; ")));
    }
};

QByteArray number(int value)
{
    return QByteArray::number(value);
}

// A step the operator takes with the X server's pointer: a dock's edge dragged toward the page or
// away from it ("edge left 150", "edge right -80"), or the window's frame by its corner ("corner
// -300 -100").
QByteArray pointerStep(QRandomGenerator& random, const QByteArray& side)
{
    if (random.bounded(2))
        return "edge" + side + ' ' + number(random.bounded(-150, 400));
    return "corner " + number(-random.bounded(800)) + ' ' + number(random.bounded(-300, 100));
}

Sequence drawn(quint32 seed)
{
    QRandomGenerator random(seed);
    Sequence sequence;
    sequence.home = kScreens[random.bounded(int(kScreens.size()))];
    do
        sequence.away = kScreens[random.bounded(int(kScreens.size()))];
    while (sequence.away == sequence.home);
    for (int step = 0; step < kSteps; ++step) {
        const QByteArray panel = kPanels[random.bounded(int(kPanels.size()))];
        const QByteArray side = random.bounded(2) ? " right" : " left";
        switch (random.bounded(12)) {
        case 0:
        case 1:
            sequence.steps << "open " + panel;
            break;
        case 2:
            sequence.steps << "close " + panel;
            break;
        case 3:
            sequence.steps << "dock " + panel + side;
            break;
        case 4:
            // By its title, shown on top of its group.
            sequence.steps << "open " + panel << "show " + panel << "drag " + panel + side;
            break;
        case 5:
            // A dock's edge dragged.
            sequence.steps << "size " + panel + ' ' + number(200 + random.bounded(700));
            break;
        case 6: {
            // Framed, and beside a manager's task bar, on the screen.
            const QRect room = QRect(QPoint(), sequence.home).adjusted(8, 40, -8, -40);
            const QSize size(room.width() * (50 + random.bounded(51)) / 100,
                             room.height() * (50 + random.bounded(51)) / 100);
            sequence.steps << "place " + number(room.x() + random.bounded(room.width() - size.width() + 1)) + ' '
                    + number(room.y() + random.bounded(room.height() - size.height() + 1)) + ' '
                    + number(size.width()) + ' ' + number(size.height());
            break;
        }
        case 7:
            sequence.steps << "maximise";
            break;
        case 8:
            sequence.steps << "unmaximise";
            break;
        case 10:
        case 11:
            sequence.steps << pointerStep(random, side);
            break;
        default:
            sequence.steps << "float " + panel;
            break;
        }
    }
    QList<QSize> smaller;
    for (const QSize& screen : kScreens) {
        if (screen != sequence.home && screen.width() <= sequence.home.width()
            && screen.height() <= sequence.home.height())
            smaller << screen;
    }
    if (!smaller.isEmpty())
        sequence.smaller = smaller[random.bounded(int(smaller.size()))];
    // Drawn last, so a seed's earlier draws stay what they were.
    if (sequence.smaller && random.bounded(2))
        sequence.closedSmaller = kPanels[random.bounded(int(kPanels.size()))];
    return sequence;
}

// The panels a "docks" answer shows docked beside the page, each a place of its own.
int placesBeside(const QByteArray& docks)
{
    int places = 0;
    for (const QByteArray& panel : kPanels) {
        QByteArray area;
        places += rectOf(docks, panel, &area) && (area == "left" || area == "right");
    }
    return places;
}

// Whether a "client" answer shows the window in the state it was left in and, within a few px,
// where it was left: a window left reaching past the work area (its foot under a task bar) comes
// back whole within it, as small as it must and no smaller.
bool cameBack(const QByteArray& now, const QByteArray& left, const QMargins& borders, const QRect& area)
{
    const std::optional<QRect> back = rectOf(now, "client");
    const std::optional<QRect> then = rectOf(left, "client");
    const QByteArray state = left.simplified().split(' ').value(1);
    if (!back || !then || now.simplified().split(' ').value(1) != state)
        return false;
    QRect frame = then->marginsAdded(borders);
    if (state == "0") {
        frame.setSize(frame.size().boundedTo(area.size()));
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveLeft(std::max(frame.left(), area.left()));
        frame.moveTop(std::max(frame.top(), area.top()));
    }
    const QRect expected = frame.marginsRemoved(borders);
    const auto near = [](int one, int other) { return std::abs(one - other) <= 4; };
    return near(back->x(), expected.x()) && near(back->y(), expected.y()) && near(back->width(), expected.width())
        && near(back->height(), expected.height());
}

// Carries out a step of the operator's: with the X server's pointer where he drags, else told to
// the program.
bool takeStep(ProgramRun& program, ServerPointer& pointer, const QByteArray& step)
{
    const QList<QByteArray> words = step.split(' ');
    if (words[0] == "drag")
        return dragPanel(program, pointer, words.value(1), words.value(2) == "right");
    if (words[0] == "edge")
        return dragEdge(program, pointer, words.value(1) == "right", words.value(2).toInt());
    if (words[0] != "corner")
        return program.act(step);
    // A maximised window has no corner to take.
    if (program.ask("client", "state").startsWith("maximised 1 "))
        return true;
    const quint32 window = mainWindowOf(program);
    return dragFrameCorner(program, pointer, QPoint(words.value(1).toInt(), words.value(2).toInt()))
        && !settledPlace(program, pointer, [window] { return window; }).isNull();
}

// The panels a "report" answer shows closed.
QByteArrayList closedIn(const QByteArray& report)
{
    QByteArrayList closed;
    for (const QByteArray& panel : kPanels) {
        if (report.contains(' ' + panel + " hidden"))
            closed << panel;
    }
    return closed;
}

// Exit from the menu: why the program did not end with 0, or empty.
QString notExited(ProgramRun& program)
{
    if (program.exit())
        return QString();
    return QStringLiteral("Exit: %1, log:\n").arg(program.ending()) + QString::fromLocal8Bit(program.log());
}

// Whether every panel the operator did not close is in view, docked or floating: the failure, or
// empty.
QString outOfView(ProgramRun& program, const QByteArrayList& closed)
{
    program.ask("sync", "synced");
    const QByteArray report = program.ask("report", "state");
    for (const QByteArray& panel : kPanels) {
        if (closed.contains(panel))
            continue;
        if ((!report.contains(' ' + panel + " docked ") && !report.contains(' ' + panel + " floating"))
            || report.contains(' ' + panel + " docked outside"))
            return QStringLiteral("%1 is out of view (closed: %2): %3")
                .arg(QString::fromLatin1(panel), QString::fromLatin1(closed.join(", ")), QString::fromLatin1(report));
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(ScreenOfSize::Manager)

class tst_LayoutsOnEveryScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_bus.start()); }
    void sequences_data();
    void sequences();

private:
    // Starts the program until its window was painted with its layout: why it did not, or empty.
    QString start(ProgramRun& program, const ScreenOfSize::XServer& server)
    {
        if (!program.start(m_folder, m_folder.environment(m_bus, server)))
            return QStringLiteral("no start");
        const QByteArray painted = program.waitFor("painted");
        if (painted.isNull())
            return QStringLiteral("not painted, log:\n") + QString::fromLocal8Bit(program.log());
        if (const qint64 after = painted.trimmed().toLongLong(); after > kPanelsAfterShowingMs)
            return QStringLiteral("the panels came %1 ms after the window's first showing").arg(after);
        return QString();
    }

    // The manager restores the maximised window and maximises it again, as the operator does from
    // its title: the panels stand as before, whatever the restore gathered. Why not, or empty.
    QString restoredAndMaximised(ProgramRun& program, ServerPointer& pointer)
    {
        const auto settledDocksNow = [&] { return settledDocks(program, [](const QByteArray&) { return true; }); };
        const QByteArray before = settledDocksNow();
        const quint32 window = mainWindowOf(program);
        for (const bool maximised : {false, true}) {
            pointer.askMaximised(window, maximised);
            const QByteArray state = maximised ? "maximised 1 " : "maximised 0 ";
            const auto come = [&state](const QByteArray& client) { return client.startsWith(state); };
            if (!come(program.stateWhere(come, "client")) || settledPlace(program, pointer, [window] { return window; }).isNull())
                return QStringLiteral("the manager did not %1 the window").arg(maximised ? "maximise" : "restore");
        }
        const QByteArray after = settledDocksNow();
        if (!sameDocks(after, before))
            return QStringLiteral("restored and maximised again, before %1\nafter %2")
                .arg(QString::fromLatin1(before), QString::fromLatin1(after));
        return QString();
    }

    // Waits until the window shows what every step must leave: the failure, or empty.
    QString settled(ProgramRun& program, const QSize& screen, const QByteArrayList& floated)
    {
        QList<QByteArray> least;
        const auto leastOf = [&least](const QByteArray& name) { return least.value(least.indexOf(name) + 1).toInt(); };
        // Where the page is narrower, the panels beside it share one place, as narrow as it can be.
        const auto roomy = [&](const QByteArray& docks) {
            // As the panels' content is laid out its least width may change: read with the docks.
            least = program.ask("least", "least").simplified().split(' ');
            const std::optional<QRect> page = rectOf(docks, "page");
            if (!page || least.size() < 2)
                return false;
            if (page->width() >= least.value(0).toInt() - 4)
                return true;
            // A place is as narrow as the widest least of its panels.
            int groupLeast = 0;
            for (const QByteArray& panel : kPanels) {
                if (rectOf(docks, panel) || arrangementOf(docks).contains(panel + " tab"))
                    groupLeast = std::max(groupLeast, leastOf(panel));
            }
            for (const QByteArray& panel : kPanels) {
                if (const std::optional<QRect> shown = rectOf(docks, panel); shown && shown->width() > groupLeast + 8)
                    return false;
            }
            return placesBeside(docks) <= 1;
        };
        // Once the window has done with the step: the same twice, each after all it was told.
        QByteArray last;
        const auto settledRoomy = [&](const QByteArray& docks) {
            const bool same = docks == last;
            last = docks;
            return same && roomy(docks);
        };
        program.ask("sync", "synced");
        const QByteArray docks = program.stateWhere(settledRoomy, "docks");
        if (!roomy(docks))
            return QStringLiteral("the page is narrower than its least (%1) beside panels that could give way or "
                                  "share a place: %2")
                .arg(QString::fromLatin1(least.join(' ')))
                .arg(QString::fromLatin1(docks));
        const auto onScreen = [&](const QByteArray& report) {
            // A manager may hide a maximised window's borders beyond the screen's edges.
            const int hidden = report.startsWith("maximised 1 ") ? 8 : 0;
            const std::optional<QRect> frame = rectOf(report, "window");
            if (!frame || !QRect(QPoint(), screen).contains(frame->marginsRemoved({hidden, hidden, hidden, hidden})))
                return false;
            for (const QByteArray& panel : kPanels) {
                if (report.contains(' ' + panel + " floating")
                    && (!floated.contains(panel) || !report.contains(' ' + panel + " floating above within")))
                    return false;
            }
            return true;
        };
        const QByteArray report = program.stateWhere(onScreen);
        if (!onScreen(report))
            return QStringLiteral("off the screen, or floating unasked (floated: %1): %2")
                .arg(QString::fromLatin1(floated.join(", ")), QString::fromLatin1(report));
        return QString();
    }

    // The layout as the program shows it once it settled: its docks and its window.
    QByteArray shown(ProgramRun& program)
    {
        program.ask("sync", "synced");
        return program.ask("docks", "state") + "| " + program.ask("client", "state");
    }

    PrivateSessionBus m_bus;
    LayoutFolder m_folder;
};

void tst_LayoutsOnEveryScreen::sequences_data()
{
    QTest::addColumn<ScreenOfSize::Manager>("manager");
    QTest::addColumn<quint32>("seed");
    const int seeds = qEnvironmentVariableIsSet("ZELVORIN_LAYOUT_SEEDS")
        ? qEnvironmentVariableIntValue("ZELVORIN_LAYOUT_SEEDS")
        : 1;
    const auto row = [](ScreenOfSize::Manager manager, quint32 seed) {
        QTest::newRow(qPrintable(QStringLiteral("%1, seed %2").arg(ScreenOfSize::name(manager)).arg(seed)))
            << manager << seed;
    };
    for (const ScreenOfSize::Manager manager : kManagers) {
        for (quint32 seed = 1; seed <= quint32(seeds); ++seed)
            row(manager, seed);
    }
    // Seeds that once found a fault, run beside the others: a panel's least width that grew as the
    // program started, a window grown to its least size, one grown to the least size of the panels
    // shown before its layout came, docks restored beside pages still as wide as before them, a
    // window restored below its least size, docks with nothing to spare beside such a window, docks
    // narrowed with their window as it is fitted to its screen, a frame's corner dragged to the
    // screen's edge, a window left reaching under a task bar, a frame filling the work area, a
    // maximised layout as high as metacity's title leaves it on a smaller screen.
    const std::pair<ScreenOfSize::Manager, quint32> found[] = {
        {ScreenOfSize::Manager::Openbox, 6},  {ScreenOfSize::Manager::Xfwm4, 6},    {ScreenOfSize::Manager::Icewm, 8},
        {ScreenOfSize::Manager::Fluxbox, 12}, {ScreenOfSize::Manager::Openbox, 18}, {ScreenOfSize::Manager::Icewm, 17},
        {ScreenOfSize::Manager::Fluxbox, 27}, {ScreenOfSize::Manager::Xfwm4, 30},   {ScreenOfSize::Manager::Xfwm4, 34},
        {ScreenOfSize::Manager::Icewm, 48},   {ScreenOfSize::Manager::Fluxbox, 57}, {ScreenOfSize::Manager::Metacity, 19}};
    for (const auto& [manager, seed] : found) {
        if (seed > quint32(seeds))
            row(manager, seed);
    }
}

void tst_LayoutsOnEveryScreen::sequences()
{
    QFETCH(ScreenOfSize::Manager, manager);
    QFETCH(quint32, seed);
    const Sequence sequence = drawn(seed * 3 + quint32(manager));
    const QString what = sequence.described();
    const ScreenOfSize::XServer home(sequence.home, ScreenOfSize::Windows::Framed, manager);
    const ScreenOfSize::XServer away(sequence.away, ScreenOfSize::Windows::Framed, manager);
    std::optional<ScreenOfSize::XServer> smaller;
    if (sequence.smaller)
        smaller.emplace(*sequence.smaller, ScreenOfSize::Windows::Framed, manager);
    // A row that cannot run fails: a skip would count as passed.
    const QStringList notRunning{home.error(), away.error(), smaller ? smaller->error() : QString()};
    QVERIFY2(home.isRunning() && away.isRunning() && (!smaller || smaller->isRunning()),
             qPrintable(QStringLiteral("no X server or manager: ") + notRunning.join(u' ')));
    ServerPointer pointer(home.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    QVERIFY(m_folder.putLayoutFiles({}));
    QByteArray left;
    QByteArrayList floated;
    QByteArrayList closed;
    {
        ProgramRun program;
        const QString unstarted = start(program, home);
        QVERIFY2(unstarted.isEmpty(), qPrintable(unstarted));
        QVERIFY(settled(program, sequence.home, floated).isEmpty());
        closed = closedIn(program.ask("report", "state"));
        for (const QByteArray& step : sequence.steps) {
            const QByteArray panel = step.split(' ').value(1);
            if (step.startsWith("float "))
                floated << panel;
            else if (step.startsWith("dock ") || step.startsWith("drag "))
                floated.removeAll(panel);
            if (step.startsWith("close "))
                closed << panel;
            else if (QByteArrayList{"open", "dock", "float", "drag"}.contains(step.split(' ').value(0)))
                closed.removeAll(panel);
            if (step == "unmaximise" && program.ask("client", "state").startsWith("maximised 1 ")) {
                const QString changed = restoredAndMaximised(program, pointer);
                QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral("\nbefore %1: ").arg(QString::fromLatin1(step)) + changed));
            }
            const bool done = takeStep(program, pointer, step);
            QVERIFY2(done, qPrintable(what + QStringLiteral("\nstep %1 not done").arg(QString::fromLatin1(step))));
            QString failure = settled(program, sequence.home, floated);
            if (failure.isEmpty())
                failure = outOfView(program, closed);
            QVERIFY2(failure.isEmpty(),
                     qPrintable(what + QStringLiteral("\nafter %1: ").arg(QString::fromLatin1(step)) + failure));
        }
        left = shown(program);
        const QString unended = notExited(program);
        QVERIFY2(unended.isEmpty(), qPrintable(what + QLatin1Char('\n') + unended));
    }
    // Back at his own screen, straight away, after a start at another and after one at a smaller.
    QList<const ScreenOfSize::XServer*> servers{&home, &away, &home};
    if (smaller)
        servers << &*smaller << &home;
    // A panel he closes on the smaller screen: one the layout left shows docked.
    const QByteArrayList leftArrangement = arrangementOf(left);
    const QByteArray closing = !sequence.closedSmaller.isEmpty()
            && !leftArrangement.contains(sequence.closedSmaller + " floating")
            && !leftArrangement.contains(sequence.closedSmaller + " hidden")
        ? sequence.closedSmaller
        : QByteArray();
    QByteArray reopen;
    int started = 1;
    for (const ScreenOfSize::XServer* server : std::as_const(servers)) {
        ++started;
        const LayoutFiles before = m_folder.layoutFiles();
        ProgramRun program;
        const QString unstarted = start(program, *server);
        QVERIFY2(unstarted.isEmpty(), qPrintable(what + QStringLiteral("\nstart %1: ").arg(started) + unstarted));
        const QSize screen = server == &home ? sequence.home : server == &away ? sequence.away : *sequence.smaller;
        QString failure = settled(program, screen, floated);
        if (failure.isEmpty())
            failure = outOfView(program, reopen.isEmpty() ? closed : closed + QByteArrayList{reopen});
        QVERIFY2(failure.isEmpty(),
                 qPrintable(what + QStringLiteral("\nstarted at %1: ").arg(ScreenOfSize::name(screen)) + failure));
        // Opened again at home, where he closed it on the smaller screen: it shows on top of its
        // group, and he looks at the tabs he left on top again.
        if (server == &home && !reopen.isEmpty()) {
            QVERIFY(program.act("open " + std::exchange(reopen, QByteArray())));
            for (const QByteArray& panel : kPanels) {
                if (rectOf(left, panel))
                    QVERIFY(program.act("show " + panel));
            }
        }
        if (server == &home) {
            const QMargins borders = pointer.frameExtents(mainWindowOf(program)).value_or(QMargins());
            const QRect area = pointer.workArea();
            const auto asLeft = [&](const QByteArray& now) {
                const QList<QByteArray> parts = now.split('|');
                const QList<QByteArray> then = left.split('|');
                return sameDocks(parts.value(0), then.value(0)) && cameBack(parts.value(1), then.value(1), borders, area);
            };
            // Judged once the window settled: the same twice, each after all it was told. A layout that
            // passes through the one left and moves on is not back as left.
            QByteArray now;
            QByteArray last;
            const QDeadlineTimer deadline(ProgramUnderTest::TimeoutMs / 4);
            do
                last = std::exchange(now, shown(program));
            while (now != last && !deadline.hasExpired());
            QVERIFY2(asLeft(now), qPrintable(what + QStringLiteral("\nleft %1\nback %2 (start %3)\n")
                                                        .arg(QString::fromLatin1(left), QString::fromLatin1(now))
                                                        .arg(started)
                                              + layoutLines(program.log()).join(QLatin1Char('\n'))));
        }
        const bool closesHere = smaller && server == &*smaller && !closing.isEmpty();
        if (closesHere) {
            QVERIFY(program.act("close " + closing));
            reopen = closing;
        }
        const QString unended = notExited(program);
        QVERIFY2(unended.isEmpty(), qPrintable(what + QLatin1Char('\n') + unended));
        // Where he changed nothing, on a smaller screen, his files hold what they held.
        if (smaller && server == &*smaller && !closesHere) {
            const QStringList rewritten = rewrittenFiles(before, m_folder.layoutFiles());
            QVERIFY2(rewritten.isEmpty(), qPrintable(what + QStringLiteral("\nrewritten at %1: ")
                                                               .arg(ScreenOfSize::name(screen))
                                                           + rewritten.join(u' ')));
        }
    }
}

int main(int argc, char** argv)
{
    return LayoutOperator::testMain<tst_LayoutsOnEveryScreen>(argc, argv);
}

#include "tst_LayoutsOnEveryScreen.moc"
