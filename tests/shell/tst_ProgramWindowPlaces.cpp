// The program started as a process on window layout files it saved itself, where the window and
// its panels come back: a layout from another screen is kept, and floating panels come back above
// the window, where the operator left them.

#include "DockAnswers.h"
#include "SettledPlace.h"

Q_DECLARE_METATYPE(ScreenOfSize::Manager)

class tst_ProgramWindowPlaces : public QObject, LaptopLayouts {
    Q_OBJECT
private slots:
    void initTestCase() { startLaptops(); }
    void layoutFromAnotherScreenIsKept();
    void floatingPanelsStandAboveTheWindow_data();
    void floatingPanelsStandAboveTheWindow();
    void draggedOutPanelComesBackWhereLeft_data();
    void draggedOutPanelComesBackWhereLeft();
    void floatingLiveViewFromTheDesk_data();
    void floatingLiveViewFromTheDesk();
    void startElsewhereChangesNothing_data();
    void startElsewhereChangesNothing();
    void floatingPanelKeepsItsDeskPlace_data();
    void floatingPanelKeepsItsDeskPlace();
};

// An operator's layout saved on a laptop is kept at a start on a desk screen, fitted to it, and
// applied once more back on the laptop.
void tst_ProgramWindowPlaces::layoutFromAnotherScreenIsKept()
{
    // The operator places his window on the laptop and leaves, as wide as the page and the docked
    // panel need at their least.
    ScreenOfSize::XServer& laptopScreen = laptop(ScreenOfSize::Windows::Unmanaged);
    LayoutFolder folder;
    QByteArray placed;
    {
        ProgramRun maker;
        QVERIFY(maker.start(folder, folder.environment(m_bus[0], laptopScreen)));
        QVERIFY(!maker.waitFor("painted").isNull());
        for (const QByteArray step : {"dock colony", "float camera", "place 60 50 1240 650"})
            QVERIFY(maker.act(step));
        placed = maker.stateWhere([](const QByteArray& state) { return state.contains(" window 60,50 "); });
        QVERIFY2(placed.startsWith("maximised 0 window 60,50 "), placed.constData());
        QVERIFY(maker.exit());
    }
    const LayoutFiles made = folder.layoutFiles();
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Unmanaged);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    for (const ScreenOfSize::XServer* server :
         std::initializer_list<const ScreenOfSize::XServer*>{&desk, &laptopScreen}) {
        ProgramRun program;
        QVERIFY(program.start(folder, folder.environment(m_bus[0], *server)));
        QVERIFY2(!program.waitFor("painted").isNull(), program.log().constData());
        const QByteArray state = program.stateWhere([&placed](const QByteArray& state) { return state == placed; });
        QCOMPARE(state, placed);
        program.kill();
        QCOMPARE(droppedFiles(program.log()), QStringList());
        QCOMPARE(folder.layoutFiles(), made);
    }
}

void tst_ProgramWindowPlaces::floatingPanelsStandAboveTheWindow_data()
{
    QTest::addColumn<QByteArrayList>("floating");
    QTest::newRow("colony") << QByteArrayList{"colony"};
    QTest::newRow("camera") << QByteArrayList{"camera"};
    QTest::newRow("stitcher") << QByteArrayList{"stitcher"};
    QTest::newRow("all three") << QByteArrayList{"colony", "camera", "stitcher"};
}

// Settings panels the operator left floating come back where he left them after a restart
// under a window manager: above the maximised main window and within the screen.
void tst_ProgramWindowPlaces::floatingPanelsStandAboveTheWindow()
{
    QFETCH(QByteArrayList, floating);
    QList<QByteArray> steps;
    for (const QByteArray& panel : floating)
        steps << "float " + panel;
    QString failure;
    const LayoutFiles made = madeLayout(ScreenOfSize::Windows::Framed, steps, failure);
    QVERIFY2(made.contains(QStringLiteral("MainWindowGui.windowstate")), qPrintable(failure));
    LayoutFolder folder;
    QVERIFY(folder.putLayoutFiles(made));
    ProgramRun program;
    QVERIFY(program.start(folder, folder.environment(m_bus[0], laptop(ScreenOfSize::Windows::Framed))));
    QVERIFY2(!program.waitFor("painted").isNull(), program.log().constData());
    const auto standing = [&floating](const QByteArray& state) {
        for (const QByteArray& panel : floating) {
            if (!state.contains(' ' + panel + " floating above within "))
                return false;
        }
        return state.startsWith("maximised 1 ");
    };
    const QByteArray state = program.stateWhere(standing);
    QVERIFY2(standing(state), state.constData());
}

namespace {

// The window of a floating panel by the program; 0 while the panel is docked, or where the
// program did not answer.
quint32 floatingPanel(ProgramRun& program, const QByteArray& name)
{
    return program.ask("panel " + name, "panel").trimmed().toUInt();
}

// Where the window manager shows a floating panel once it and the program are done with it; null
// where it never floated.
QRect settledPlace(ProgramRun& program, ServerPointer& server, const QByteArray& name)
{
    return settledPlace(program, server, [&] { return floatingPanel(program, name); });
}

// The operator drags a floating panel by its title that far and lets go: true once he has.
bool dragFloatingPanel(ProgramRun& program, ServerPointer& pointer, const QByteArray& name, const QPoint& by)
{
    const QList<QByteArray> title = program.ask("title " + name, "title").simplified().split(' ');
    const std::optional<QPoint> grip = title.size() == 3
        ? pointer.onScreen(title[0].toUInt(), QPoint(title[1].toInt(), title[2].toInt()))
        : std::nullopt;
    if (!grip)
        return false;
    pointer.moveTo(*grip);
    pointer.press();
    for (int step = 1; step <= 10; ++step)
        pointer.moveTo(*grip + by * step / 10);
    // Let go where the panel is: the program has followed the pointer that far.
    const bool followed = !program.ask("sync", "synced").isNull();
    pointer.release();
    return followed;
}

} // namespace

void tst_ProgramWindowPlaces::draggedOutPanelComesBackWhereLeft_data()
{
    QTest::addColumn<QPoint>("drop");
    // The panel's window lies partly off the screen where it is dropped and is moved in.
    QTest::newRow("right half") << QPoint(1000, 450);
    QTest::newRow("mid-screen") << QPoint(683, 384);
}

// A settings panel the operator drags out of its dock with the mouse under a window manager
// comes back, after Exit and a new start, where the screen showed it when he left: round after
// round, each from the layout the last one left, with the layout reset and the panel docked
// before it is dragged out again.
void tst_ProgramWindowPlaces::draggedOutPanelComesBackWhereLeft()
{
    QFETCH(QPoint, drop);
    ScreenOfSize::XServer& server = laptop(ScreenOfSize::Windows::Framed);
    ServerPointer pointer(server.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    LayoutFolder folder;
    // The program came back wrong about every second time: each round tells.
    const int rounds = 6;
    QRect left;
    for (int round = 0; round <= rounds; ++round) {
        ProgramRun program;
        QVERIFY(program.start(folder, folder.environment(m_bus[1], server)));
        QVERIFY2(!program.waitFor("painted").isNull(), program.log().constData());
        if (round > 0) {
            const QRect back = settledPlace(program, pointer, "colony");
            QString where;
            QDebug(&where) << "round" << round << "left at" << left << "back at" << back;
            QVERIFY2((back.topLeft() - left.topLeft()).manhattanLength() <= 4 && back.size() == left.size(),
                     qPrintable(where));
        }
        if (round == rounds)
            break;
        QVERIFY(program.act("reset"));
        QVERIFY(program.act("dock colony"));
        QVERIFY(!program.ask("sync", "synced").isNull());
        const QList<QByteArray> title = program.ask("title colony", "title").simplified().split(' ');
        QCOMPARE(title.size(), 3);
        const std::optional<QPoint> grip =
            pointer.onScreen(title[0].toUInt(), QPoint(title[1].toInt(), title[2].toInt()));
        QVERIFY(grip);
        pointer.moveTo(*grip);
        pointer.press();
        // Past the drag distance the panel comes out of its dock and follows the pointer.
        const QPoint out = *grip + QPoint(0, 40);
        pointer.moveTo(out);
        QTRY_VERIFY_WITH_TIMEOUT(floatingPanel(program, "colony") != 0, ProgramUnderTest::TimeoutMs);
        for (int step = 1; step <= 10; ++step)
            pointer.moveTo(out + (drop - out) * step / 10);
        // Let go where the panel is: the program has followed the pointer that far.
        QVERIFY(!program.ask("sync", "synced").isNull());
        pointer.release();
        left = settledPlace(program, pointer, "colony");
        QVERIFY2(!left.isNull(), program.log().constData());
        QVERIFY(program.exit());
    }
}

void tst_ProgramWindowPlaces::floatingLiveViewFromTheDesk_data()
{
    QTest::addColumn<ScreenOfSize::Manager>("manager");
    for (const auto manager : {ScreenOfSize::Manager::Openbox, ScreenOfSize::Manager::Fluxbox,
                               ScreenOfSize::Manager::Icewm, ScreenOfSize::Manager::Xfwm4})
        QTest::newRow(qPrintable(ScreenOfSize::name(manager))) << manager;
}

// The live view the operator left floating on a desk screen, as large as it opens there, comes to
// the laptop within the screen and below the main window's menu bar, where System -> Exit stays
// within reach.
void tst_ProgramWindowPlaces::floatingLiveViewFromTheDesk()
{
    QFETCH(ScreenOfSize::Manager, manager);
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed, manager);
    const ScreenOfSize::XServer small(kLaptop, ScreenOfSize::Windows::Framed, manager);
    QVERIFY2(desk.isRunning() && small.isRunning(), qPrintable(desk.error() + small.error()));
    const auto clear = [](const QByteArray& lies) { return lies == "lies within clear "; };
    LayoutFolder folder;
    for (const ScreenOfSize::XServer* server : {&desk, &small}) {
        ProgramRun program;
        QVERIFY(program.start(folder, folder.environment(m_bus[int(ScreenOfSize::Windows::Framed)], *server)));
        QVERIFY2(!program.waitFor("painted").isNull(), program.log().constData());
        if (server == &desk)
            QVERIFY(program.act("open live"));
        QVERIFY(!program.ask("sync", "synced").isNull());
        const QByteArray lies = program.stateWhere(clear, "lies live");
        QVERIFY2(clear(lies), qPrintable(QString::fromLatin1(lies + program.ask("report", "state"))));
        QVERIFY(program.exit());
    }
}

void tst_ProgramWindowPlaces::startElsewhereChangesNothing_data()
{
    floatingLiveViewFromTheDesk_data();
}

// A start on the laptop where the operator changes nothing leaves the layout he left at his desk
// screen in its files byte for byte, and the desk screen shows it as left at the next start.
void tst_ProgramWindowPlaces::startElsewhereChangesNothing()
{
    QFETCH(ScreenOfSize::Manager, manager);
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed, manager);
    const ScreenOfSize::XServer small(kLaptop, ScreenOfSize::Windows::Framed, manager);
    QVERIFY2(desk.isRunning() && small.isRunning(), qPrintable(desk.error() + small.error()));
    const PrivateSessionBus& bus = m_bus[int(ScreenOfSize::Windows::Framed)];
    const auto maximised = [](const QByteArray& client) { return client.startsWith("maximised 1 "); };
    const auto any = [](const QByteArray&) { return true; };
    LayoutFolder folder;
    QByteArray left;
    {
        // The four panels in one group, the window maximised.
        ProgramRun program;
        QVERIFY2(program.startPainted(folder, folder.environment(bus, desk)), program.log().constData());
        for (const QByteArray step : {"tab live colony", "maximise"})
            QVERIFY(program.act(step));
        QVERIFY(maximised(program.stateWhere(maximised, "client")));
        left = settledDocks(program, any);
        QVERIFY(program.exit());
    }
    const LayoutFiles made = folder.layoutFiles();
    QVERIFY2(made.contains(QStringLiteral("MainWindowGui.windowstate")), qPrintable(made.keys().join(u' ')));
    {
        ProgramRun program;
        QVERIFY2(program.startPainted(folder, folder.environment(bus, small)), program.log().constData());
        settledDocks(program, any);
        QVERIFY(program.exit());
    }
    const LayoutFiles now = folder.layoutFiles();
    const QStringList changed = rewrittenFiles(made, now);
    QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("rewritten: ") + changed.join(u' ')));
    QCOMPARE(now.keys(), made.keys());
    ProgramRun program;
    QVERIFY2(program.startPainted(folder, folder.environment(bus, desk)), program.log().constData());
    const auto asLeft = [&left](const QByteArray& docks) { return sameDocks(docks, left); };
    const QByteArray back = settledDocks(program, asLeft);
    QVERIFY2(asLeft(back), qPrintable(QString::fromLatin1("left " + left + "\nback " + back)));
}

void tst_ProgramWindowPlaces::floatingPanelKeepsItsDeskPlace_data()
{
    QTest::addColumn<ScreenOfSize::Manager>("manager");
    QTest::addColumn<bool>("movedOnLaptop");
    for (const auto manager : {ScreenOfSize::Manager::Openbox, ScreenOfSize::Manager::Fluxbox,
                               ScreenOfSize::Manager::Icewm, ScreenOfSize::Manager::Xfwm4}) {
        const QString name = ScreenOfSize::name(manager);
        QTest::newRow(qPrintable(name + QStringLiteral(" untouched"))) << manager << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" moved"))) << manager << true;
    }
}

// A panel the operator left floating where only his desk screen reaches is fitted to the laptop at
// a start there; where he changes nothing, the files keep it where he left it, and the desk shows it
// there at the next start. Moved on the laptop, it comes back where he moved it.
void tst_ProgramWindowPlaces::floatingPanelKeepsItsDeskPlace()
{
    QFETCH(ScreenOfSize::Manager, manager);
    QFETCH(bool, movedOnLaptop);
    ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed, manager);
    ScreenOfSize::XServer small(kLaptop, ScreenOfSize::Windows::Framed, manager);
    QVERIFY2(desk.isRunning() && small.isRunning(), qPrintable(desk.error() + small.error()));
    ServerPointer deskPointer(desk.display());
    ServerPointer smallPointer(small.display());
    QVERIFY2(deskPointer.isReady() && smallPointer.isReady(), qPrintable(deskPointer.error() + smallPointer.error()));
    const PrivateSessionBus& bus = m_bus[int(ScreenOfSize::Windows::Framed)];
    const auto near = [](const QRect& one, const QRect& other) {
        return !one.isNull() && (one.topLeft() - other.topLeft()).manhattanLength() <= 4 && one.size() == other.size();
    };
    LayoutFolder folder;
    QRect left;
    {
        ProgramRun program;
        QVERIFY2(program.startPainted(folder, folder.environment(bus, desk)), program.log().constData());
        // The window on the left, where the panel is not let go over it: it would dock there.
        for (const QByteArray step : {"place 10 40 1100 800", "float colony"})
            QVERIFY(program.act(step));
        const QRect floated = settledPlace(program, deskPointer, "colony");
        QVERIFY2(!floated.isNull(), program.log().constData());
        // At the desk screen's right edge, beyond the laptop's.
        const QPoint corner(kDesk.width() - floated.width() - 20, 150);
        QVERIFY(dragFloatingPanel(program, deskPointer, "colony", corner - floated.topLeft()));
        left = settledPlace(program, deskPointer, "colony");
        QVERIFY2(left.right() > kLaptop.width() + 100,
                 qPrintable(QStringLiteral("left at %1,%2").arg(left.left()).arg(left.top())));
        QVERIFY(program.exit());
    }
    const LayoutFiles made = folder.layoutFiles();
    QRect moved;
    {
        ProgramRun program;
        QVERIFY2(program.startPainted(folder, folder.environment(bus, small)), program.log().constData());
        const QRect fitted = settledPlace(program, smallPointer, "colony");
        QVERIFY2(QRect(QPoint(), kLaptop).contains(fitted), program.log().constData());
        if (movedOnLaptop) {
            QVERIFY(dragFloatingPanel(program, smallPointer, "colony", QPoint(-200, 0)));
            moved = settledPlace(program, smallPointer, "colony");
            QVERIFY(!near(moved, fitted));
        }
        QVERIFY(program.exit());
    }
    const QStringList changed = rewrittenFiles(made, folder.layoutFiles());
    QCOMPARE(changed.contains(QStringLiteral("MainWindowGui.windowstate")), movedOnLaptop);
    if (!movedOnLaptop)
        QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("rewritten: ") + changed.join(u' ')));
    ProgramRun program;
    ScreenOfSize::XServer& server = movedOnLaptop ? small : desk;
    QVERIFY2(program.startPainted(folder, folder.environment(bus, server)), program.log().constData());
    const QRect back = settledPlace(program, movedOnLaptop ? smallPointer : deskPointer, "colony");
    const QRect expected = movedOnLaptop ? moved : left;
    QString where;
    QDebug(&where) << "left at" << expected << "back at" << back;
    QVERIFY2(near(back, expected), qPrintable(where));
}

int main(int argc, char** argv)
{
    return LayoutOperator::testMain<tst_ProgramWindowPlaces>(argc, argv);
}

#include "tst_ProgramWindowPlaces.moc"
