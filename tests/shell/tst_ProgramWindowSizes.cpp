// The program started as a process under a window manager on window layout files it saved itself,
// where the sizes the operator left come back: docked panels at their size, the size a window had
// before it was maximised, docks from a larger screen fitted to a smaller one and whole again on
// the larger one.

#include "DockAnswers.h"
#include "SettledPlace.h"

#include <algorithm>
#include <optional>

namespace {

// A docked panel's size across its dock: its width, its height at the top or bottom.
std::optional<int> dockedSize(const QByteArray& docks, const QByteArray& panel)
{
    QByteArray area;
    const std::optional<QRect> rect = rectOf(docks, panel, &area);
    if (!rect)
        return std::nullopt;
    return area == "top" || area == "bottom" ? rect->height() : rect->width();
}

// Where the window manager shows the program's main window once it and the program are done
// with it.
QRect settledPlace(ProgramRun& program, ServerPointer& server, quint32 window)
{
    return settledPlace(program, server, [window] { return window; });
}

bool near(const QRect& one, const QRect& other)
{
    return (one.topLeft() - other.topLeft()).manhattanLength() <= 4
        && std::abs(one.width() - other.width()) + std::abs(one.height() - other.height()) <= 4;
}

QString described(const QRect& rect)
{
    return QStringLiteral("%1 x %2 + %3 + %4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// A geometry record (Qt's third version) as the program saves it with its window maximised on a
// desk screen (1920 x 1080), over that normal place and size.
QByteArray maximisedOnDesk(QByteArray record, const QRect& normal)
{
    const QRect desk(0, 0, 1920, 1080);
    QDataStream stream(&record, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_4_0);
    // After the magic number and the versions: the frame, the normal geometry, the screen's
    // number, maximised, full screen, the screen's width and the window's geometry.
    stream.device()->seek(8);
    stream << desk << normal << qint32(0) << quint8(1) << quint8(0) << qint32(desk.width()) << desk;
    return record;
}

// Whether a "client" answer tells a maximised window within that screen.
bool maximisedWithin(const QByteArray& client, const QSize& screen)
{
    const QList<QByteArray> words = client.simplified().split(' ');
    if (words.value(1) != "1" || words.size() < 5)
        return false;
    const QList<QByteArray> corner = words[3].split(',');
    const QList<QByteArray> size = words[4].split('x');
    const QRect window(corner.value(0).toInt(), corner.value(1).toInt(), size.value(0).toInt(), size.value(1).toInt());
    return QRect(QPoint(0, 0), screen).contains(window);
}

// Whether the colony panel is docked on the right and another panel on the left.
bool onBothSides(const QByteArray& docks)
{
    QByteArray colony, camera, stitcher;
    return rectOf(docks, "colony", &colony) && colony == "right"
        && ((rectOf(docks, "camera", &camera) && camera == "left")
            || (rectOf(docks, "stitcher", &stitcher) && stitcher == "left"));
}

// Whether a "tables" answer tells that each table shows what the operator needs at a glance.
bool readableTables(const QByteArray& tables)
{
    return tables == "tables good ok rejected ok positions ok metrics ok ";
}

// The normal geometry a geometry record holds.
QRect normalGeometryOf(const QByteArray& record)
{
    QDataStream stream(record);
    stream.setVersion(QDataStream::Qt_4_0);
    stream.device()->seek(8 + 16);
    QRect normal;
    stream >> normal;
    return normal;
}

} // namespace

Q_DECLARE_METATYPE(ScreenOfSize::Manager)

class tst_ProgramWindowSizes : public QObject, LaptopLayouts {
    Q_OBJECT
private slots:
    void initTestCase() { startLaptops(); }
    void dockedPanelsKeepTheirSize_data();
    void dockedPanelsKeepTheirSize();
    void sizeBeforeMaximisingComesBack_data();
    void sizeBeforeMaximisingComesBack();
    void firstStartsHaveOneNormalSize_data();
    void firstStartsHaveOneNormalSize();
    void panelDraggedToTheOtherSideOfTheDesk();
    void restoredDeskKeepsBothSides_data();
    void restoredDeskKeepsBothSides();
    void dockEdgeStopsWhereThePageKeepsItsLeast_data();
    void dockEdgeStopsWhereThePageKeepsItsLeast();
    void frameDraggedSmallerKeepsThePageItsLeast_data();
    void frameDraggedSmallerKeepsThePageItsLeast();
    void liveViewDocksByItsTitle();
    void tabbedPanelsKeepTheirWidthThroughADeskStart_data();
    void tabbedPanelsKeepTheirWidthThroughADeskStart();
    void dockFromALargerScreenLeavesThePageItsRoom();
    void panelsOnBothSidesKeepTheWindowOnTheScreen_data();
    void panelsOnBothSidesKeepTheWindowOnTheScreen();
    void deskLayoutLookedAtOnTheLaptop_data();
    void deskLayoutLookedAtOnTheLaptop();
    void maximisedLayoutKeepsItsNormalSize_data();
    void maximisedLayoutKeepsItsNormalSize();
    void movedDividerKeepsItsPlaceThroughAPageTurn();

private:
    // A start of the program on the folder's layout under that server, shown and painted.
    bool start(ProgramRun& program, const LayoutFolder& folder, const ScreenOfSize::XServer& server,
               ScreenOfSize::Windows windows = ScreenOfSize::Windows::Framed)
    {
        return program.start(folder, folder.environment(m_bus[int(windows)], server))
            && !program.waitFor("painted").isNull();
    }

    // Where a first start on the laptop docks the settings panels, tabbed, once the operator opened
    // all three: the "docks" answer, empty where the program did not get there.
    QByteArray firstStartPanels()
    {
        LayoutFolder folder;
        ProgramRun program;
        if (!start(program, folder, laptop(ScreenOfSize::Windows::Framed)))
            return QByteArray();
        for (const QByteArray& panel : kPanels) {
            if (!program.act("open " + panel))
                return QByteArray();
        }
        const auto shown = [](const QByteArray& docks) { return rectOf(docks, "page") && inOnePlace(docks); };
        const QByteArray docks = program.stateWhere(shown, "docks");
        return shown(docks) ? docks : QByteArray();
    }

    // The operator's step, or his drag of a panel by its title onto the main window's left or right
    // edge ("drag stitcher left"), where the window offers to dock it.
    bool operatorStep(ProgramRun& program, ServerPointer& pointer, const QByteArray& step)
    {
        if (!step.startsWith("drag "))
            return program.act(step);
        const QByteArray panel = step.split(' ').value(1);
        if (!dragPanel(program, pointer, panel, step.endsWith(" right")))
            return false;
        const auto docked = [&panel](const QByteArray& docks) {
            return !arrangementOf(docks).contains(panel + " floating");
        };
        return docked(program.stateWhere(docked, "docks"));
    }
};

void tst_ProgramWindowSizes::dockedPanelsKeepTheirSize_data()
{
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<QByteArray>("panel");
    QTest::newRow("left") << QByteArrayList{"open colony"} << QByteArray("colony");
    QTest::newRow("right") << QByteArrayList{"open colony", "dock colony right"} << QByteArray("colony");
    QTest::newRow("three tabbed") << QByteArrayList{"open colony", "open camera", "open stitcher"}
                                  << QByteArray("stitcher");
    QTest::newRow("bottom") << QByteArrayList{"open colony", "dock colony bottom"} << QByteArray("colony");
}

// On the laptop under a window manager, the window maximised as a first start leaves it, a panel
// the operator docked comes back after Exit at the size he left it (its height at the bottom),
// start after start.
void tst_ProgramWindowSizes::dockedPanelsKeepTheirSize()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArray, panel);
    const ScreenOfSize::XServer& server = laptop(ScreenOfSize::Windows::Framed);
    LayoutFolder folder;
    std::optional<int> left;
    for (int run = 0; run < 3; ++run) {
        ProgramRun program;
        QVERIFY2(start(program, folder, server), program.log().constData());
        for (const QByteArray& step : run == 0 ? steps : QByteArrayList())
            QVERIFY(program.act(step));
        QVERIFY(!program.ask("sync", "synced").isNull());
        const auto asLeft = [&](const QByteArray& docks) {
            const std::optional<int> size = dockedSize(docks, panel);
            return size && (!left || std::abs(*size - *left) <= 2);
        };
        const QByteArray docks = program.stateWhere(asLeft, "docks");
        QVERIFY2(asLeft(docks), qPrintable(QStringLiteral("start %1 of the panel left %2 px: %3")
                                                 .arg(run)
                                                 .arg(left.value_or(0))
                                                 .arg(QString::fromLatin1(docks))));
        left = left.value_or(*dockedSize(docks, panel));
        QVERIFY(program.exit());
    }
}

void tst_ProgramWindowSizes::sizeBeforeMaximisingComesBack_data()
{
    QTest::addColumn<ScreenOfSize::Manager>("manager");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("placed");
    // Maximised by the window manager after it was placed, else left so.
    QTest::addColumn<bool>("maximised");
    // A start between on a screen of this size, that does nothing but Exit; none where invalid.
    QTest::addColumn<QSize>("between");
    // The window manager maximises the window in the start between, before its Exit.
    QTest::addColumn<bool>("maximisedBetween");
    QTest::addColumn<int>("rounds");
    const QRect onLaptop(200, 100, 1000, 600);
    const QRect onDesk(300, 100, 1500, 900);
    const auto openbox = ScreenOfSize::Manager::Openbox;
    // openbox's rows bear no manager's name.
    const auto rowName = [openbox](const char* row, ScreenOfSize::Manager manager) {
        return QByteArray(row) + (manager == openbox ? QByteArray() : ", " + ScreenOfSize::name(manager).toLatin1());
    };
    // The fault came about two rounds in three: each round tells.
    QTest::newRow("laptop") << openbox << kLaptop << onLaptop << true << QSize() << false << 6;
    QTest::newRow("desk") << openbox << kDesk << onDesk << true << QSize() << false << 6;
    QTest::newRow("desk, a laptop between") << openbox << kDesk << onDesk << true << kLaptop << false << 2;
    // icewm restored a window mapped maximised, or told a new least size while maximised, to the
    // maximised size; one left unmaximised keeps its own there too.
    for (const auto manager : {openbox, ScreenOfSize::Manager::Icewm})
        QTest::newRow(rowName("desk unmaximised, a laptop between", manager).constData())
            << manager << kDesk << onDesk << false << kLaptop << false << 2;
    // As wide as the page and the panels a first start shows beside it need at their least.
    QTest::newRow("desk unmaximised, a place beyond the laptop's, a laptop between")
        << openbox << kDesk << QRect(500, 300, 1300, 650) << false << kLaptop << false << 2;
    for (const auto manager : {openbox, ScreenOfSize::Manager::Fluxbox})
        QTest::newRow(rowName("desk unmaximised, maximised on a laptop between", manager).constData())
            << manager << kDesk << onDesk << false << kLaptop << true << 1;
    // A manager that sizes a window it maximises before it tells the state.
    QTest::newRow("laptop, fluxbox") << ScreenOfSize::Manager::Fluxbox << kLaptop << onLaptop << true << QSize()
                                     << false << 2;
    QTest::newRow("desk, icewm") << ScreenOfSize::Manager::Icewm << kDesk << onDesk << true << QSize() << false << 2;
    QTest::newRow("laptop, xfwm4") << ScreenOfSize::Manager::Xfwm4 << kLaptop << onLaptop << true << QSize() << false
                                   << 2;
    // Framed, as wide as the screen's area: no step of a maximise.
    QTest::newRow("laptop, as wide as the screen, fluxbox")
        << ScreenOfSize::Manager::Fluxbox << kLaptop << QRect(1, 100, 1364, 450) << true << QSize() << false << 2;
}

// A window the operator put at a size and place, and the window manager then maximised, comes back
// maximised after Exit, and the manager restores it to that size and place, round after round; one
// left unmaximised comes back at them. It keeps them whole through a start on a smaller screen,
// also where the manager maximised it there.
void tst_ProgramWindowSizes::sizeBeforeMaximisingComesBack()
{
    QFETCH(ScreenOfSize::Manager, manager);
    QFETCH(QSize, screen);
    QFETCH(QRect, placed);
    QFETCH(bool, maximised);
    QFETCH(QSize, between);
    QFETCH(bool, maximisedBetween);
    QFETCH(int, rounds);
    std::unique_ptr<ScreenOfSize::XServer> own;
    if (screen != kLaptop || manager != ScreenOfSize::Manager::Openbox)
        own = std::make_unique<ScreenOfSize::XServer>(screen, ScreenOfSize::Windows::Framed, manager);
    const ScreenOfSize::XServer& server = own ? *own : laptop(ScreenOfSize::Windows::Framed);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    ServerPointer pointer(server.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    std::unique_ptr<ScreenOfSize::XServer> smaller;
    if (between.isValid())
        smaller = std::make_unique<ScreenOfSize::XServer>(between, ScreenOfSize::Windows::Framed, manager);
    const auto inState = [](bool maximised) {
        const QByteArray state = maximised ? "maximised 1 " : "maximised 0 ";
        return [state](const QByteArray& client) { return client.startsWith(state); };
    };
    const auto asLeft = inState(maximised);
    const auto asLeftLast = inState(maximised || maximisedBetween);
    LayoutFolder folder;
    for (int round = 0; round < rounds; ++round) {
        QRect left;
        {
            ProgramRun program;
            QVERIFY2(start(program, folder, server), program.log().constData());
            const QByteArray place = "place " + QByteArray::number(placed.x()) + ' ' + QByteArray::number(placed.y())
                + ' ' + QByteArray::number(placed.width()) + ' ' + QByteArray::number(placed.height());
            const quint32 window = mainWindowOf(program);
            // Placed by its frame once the manager has framed it, as the operator places it.
            QVERIFY(!settledPlace(program, pointer, window).isNull());
            QVERIFY(program.act(place));
            left = settledPlace(program, pointer, window);
            QVERIFY2(near(left, placed), qPrintable(described(left)));
            if (maximised)
                pointer.askMaximised(window, true);
            QVERIFY(asLeft(program.stateWhere(asLeft, "client")));
            QVERIFY(program.exit());
        }
        if (smaller) {
            ProgramRun program;
            QVERIFY2(start(program, folder, *smaller), program.log().constData());
            QVERIFY(asLeft(program.stateWhere(asLeft, "client")));
            if (maximisedBetween) {
                ServerPointer there(smaller->display());
                QVERIFY2(there.isReady(), qPrintable(there.error()));
                const quint32 window = mainWindowOf(program);
                QVERIFY(!settledPlace(program, there, window).isNull());
                there.askMaximised(window, true);
                QVERIFY(asLeftLast(program.stateWhere(asLeftLast, "client")));
            }
            QVERIFY(program.exit());
        }
        ProgramRun program;
        QVERIFY2(start(program, folder, server), program.log().constData());
        QVERIFY(asLeftLast(program.stateWhere(asLeftLast, "client")));
        const quint32 window = mainWindowOf(program);
        // The operator restores a window that has come to rest, as the program then waits for
        // what comes: the manager's steps one by one.
        QVERIFY(!settledPlace(program, pointer, window).isNull());
        if (maximised || maximisedBetween)
            pointer.askMaximised(window, false);
        const QRect back = settledPlace(program, pointer, window);
        QVERIFY2(near(back, left), qPrintable(QStringLiteral("round %1: left at %2, back at %3")
                                                  .arg(round)
                                                  .arg(described(left), described(back))));
        QVERIFY(program.exit());
    }
}

void tst_ProgramWindowSizes::firstStartsHaveOneNormalSize_data()
{
    QTest::addColumn<ScreenOfSize::Manager>("manager");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("rounds");
    // A server's window a client shows maximised, not a stand-alone one.
    QTest::addColumn<bool>("byClient");
    QTest::newRow("laptop") << ScreenOfSize::Manager::Openbox << kLaptop << 6 << false;
    QTest::newRow("desk") << ScreenOfSize::Manager::Openbox << kDesk << 2 << false;
    QTest::newRow("laptop, fluxbox") << ScreenOfSize::Manager::Fluxbox << kLaptop << 2 << false;
    QTest::newRow("desk, fluxbox") << ScreenOfSize::Manager::Fluxbox << kDesk << 2 << false;
    // icewm restored a window mapped maximised to the maximised size.
    QTest::newRow("laptop, icewm") << ScreenOfSize::Manager::Icewm << kLaptop << 2 << false;
    QTest::newRow("desk, icewm") << ScreenOfSize::Manager::Icewm << kDesk << 2 << false;
    QTest::newRow("laptop, xfwm4") << ScreenOfSize::Manager::Xfwm4 << kLaptop << 2 << false;
    QTest::newRow("desk, xfwm4") << ScreenOfSize::Manager::Xfwm4 << kDesk << 2 << false;
    QTest::newRow("laptop, icewm, shown by a client") << ScreenOfSize::Manager::Icewm << kLaptop << 2 << true;
    QTest::newRow("laptop, shown by a client") << ScreenOfSize::Manager::Openbox << kLaptop << 2 << true;
}

// The window a first start shows maximised has the same size and place every time once the window
// manager restores it: smaller than the screen, in its middle. There the page beside the panels a
// first start shows shows the picture and its tables with their columns.
void tst_ProgramWindowSizes::firstStartsHaveOneNormalSize()
{
    QFETCH(ScreenOfSize::Manager, manager);
    QFETCH(QSize, screen);
    QFETCH(int, rounds);
    QFETCH(bool, byClient);
    std::unique_ptr<ScreenOfSize::XServer> own;
    if (screen != kLaptop || manager != ScreenOfSize::Manager::Openbox)
        own = std::make_unique<ScreenOfSize::XServer>(screen, ScreenOfSize::Windows::Framed, manager);
    const ScreenOfSize::XServer& server = own ? *own : laptop(ScreenOfSize::Windows::Framed);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    ServerPointer pointer(server.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    QRect first;
    for (int round = 0; round < rounds; ++round) {
        LayoutFolder folder;
        ProgramRun program;
        std::unique_ptr<Automation_Client> client;
        if (byClient) {
            PrivateSessionBus& bus = m_bus[int(ScreenOfSize::Windows::Framed)];
            ProgramUnderTest watched(bus, QStringLiteral("watcher"));
            QVERIFY(program.start(folder, folder.environment(bus, server), {QStringLiteral("-activex")}));
            QVERIFY(watched.waitForService());
            client = watched.attach(QStringLiteral("client"));
            QVERIFY(client);
            const QDBusMessage shown = client->call(QStringLiteral("GUI_Show"), {2});
            QCOMPARE(shown.arguments().value(0).toInt(), 0);
            QVERIFY(!program.waitFor("painted").isNull());
        } else {
            QVERIFY2(start(program, folder, server), program.log().constData());
        }
        const quint32 window = mainWindowOf(program);
        QVERIFY(!settledPlace(program, pointer, window).isNull());
        pointer.askMaximised(window, false);
        const QRect normal = settledPlace(program, pointer, window);
        QVERIFY(!normal.isNull());
        // Within a title bar's or a taskbar's height of the middle.
        const QPoint offCentre = normal.center() - QRect(QPoint(), screen).center();
        QVERIFY2(normal.width() < screen.width() && normal.height() < screen.height()
                     && std::abs(offCentre.x()) <= 40 && std::abs(offCentre.y()) <= 40,
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(described(normal))));
        if (round == 0)
            first = normal;
        if (round == 0 && !byClient) {
            QVERIFY(program.act("demo stitcher"));
            const QByteArray tables = program.stateWhere(readableTables, "tables");
            QVERIFY2(readableTables(tables), qPrintable(QStringLiteral("%1: %2 %3")
                                                            .arg(described(normal), QString::fromLatin1(tables),
                                                                 QString::fromLatin1(program.ask("docks", "state")))));
        }
        QVERIFY2(normal == first,
                 qPrintable(QStringLiteral("round %1: %2, first %3").arg(round).arg(described(normal), described(first))));
        program.kill();
    }
}

// At a desk screen the operator drags the Colony panel by its title from the group a first start
// tabs the panels in to the window's right edge: it docks there, the docks giving way so that the
// page shows the picture and its tables with their columns, and the next start brings it so.
void tst_ProgramWindowSizes::panelDraggedToTheOtherSideOfTheDesk()
{
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    ServerPointer pointer(desk.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    LayoutFolder folder;
    QByteArray left;
    for (int run = 0; run < 2; ++run) {
        ProgramRun program;
        QVERIFY2(start(program, folder, desk), program.log().constData());
        if (run == 0) {
            QVERIFY(program.act("show colony"));
            QVERIFY(operatorStep(program, pointer, "drag colony right"));
        }
        const auto asLeft = [&](const QByteArray& docks) {
            if (!onBothSides(docks) || left.isEmpty())
                return onBothSides(docks);
            return std::abs(rectOf(docks, "colony")->width() - rectOf(left, "colony")->width()) <= 2
                && std::abs(rectOf(docks, "page")->width() - rectOf(left, "page")->width()) <= 2;
        };
        const QByteArray docks = program.stateWhere(asLeft, "docks");
        QVERIFY2(asLeft(docks), qPrintable(QStringLiteral("start %1, left %2: %3")
                                               .arg(run)
                                               .arg(QString::fromLatin1(left), QString::fromLatin1(docks))));
        left = docks;
        QVERIFY(program.act("demo stitcher"));
        const QByteArray tables = program.stateWhere(readableTables, "tables");
        QVERIFY2(readableTables(tables), (tables + ' ' + docks).constData());
        QVERIFY(program.exit());
    }
}

void tst_ProgramWindowSizes::restoredDeskKeepsBothSides_data()
{
    QTest::addColumn<ScreenOfSize::Manager>("manager");
    // openbox restores a first start's window 1827 px wide, room for both sides at their least;
    // metacity 1728 px, too little: the panels share a place there.
    QTest::newRow("openbox") << ScreenOfSize::Manager::Openbox;
    QTest::newRow("metacity") << ScreenOfSize::Manager::Metacity;
}

// At the desk the operator drags a panel to the other side; the manager restores the maximised
// window: where it has room for both sides at their least they stay apart, else they share one
// place, as a fit. Maximised again, both sides stand as he left them; restored and ended there, the
// next start brings his two sides back once maximised, as he left them where they had shared a place.
void tst_ProgramWindowSizes::restoredDeskKeepsBothSides()
{
    QFETCH(ScreenOfSize::Manager, manager);
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed, manager);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    ServerPointer pointer(desk.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    LayoutFolder folder;
    const auto maximised = [&](ProgramRun& program, bool maximise) {
        const quint32 window = mainWindowOf(program);
        pointer.askMaximised(window, maximise);
        const QByteArray state = maximise ? "maximised 1 " : "maximised 0 ";
        const auto come = [&state](const QByteArray& client) { return client.startsWith(state); };
        return come(program.stateWhere(come, "client")) && !settledPlace(program, pointer, window).isNull();
    };
    const auto settled = [&](ProgramRun& program) {
        return settledDocks(program, [](const QByteArray&) { return true; });
    };
    QByteArray left;
    bool room = false;
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, desk), program.log().constData());
        QVERIFY(program.act("show colony"));
        QVERIFY(operatorStep(program, pointer, "drag colony right"));
        left = program.stateWhere(onBothSides, "docks");
        QVERIFY2(onBothSides(left), left.constData());
        QVERIFY(maximised(program, false));
        const QByteArray restored = settled(program);
        const QList<QByteArray> least = program.ask("least", "least").simplified().split(' ');
        const auto leastOf = [&least](const QByteArray& name) { return least.value(least.indexOf(name) + 1).toInt(); };
        const int client = rectOf(program.ask("client", "state"), "client")->width();
        room = client >= least.value(0).toInt() + leastOf("colony") + std::max(leastOf("camera"), leastOf("stitcher")) + 16;
        QVERIFY2(room ? onBothSides(restored) : inOnePlace(restored),
                 qPrintable(QStringLiteral("restored %1 px wide, least %2: %3")
                                .arg(client)
                                .arg(QString::fromLatin1(least.join(' ')), QString::fromLatin1(restored))));
        QVERIFY(maximised(program, true));
        const QByteArray again = settled(program);
        QVERIFY2(sameDocks(again, left), qPrintable(QStringLiteral("left %1\nmaximised again %2")
                                                        .arg(QString::fromLatin1(left), QString::fromLatin1(again))));
        QVERIFY(maximised(program, false));
        QVERIFY(program.exit());
    }
    ProgramRun program;
    QVERIFY2(start(program, folder, desk), program.log().constData());
    QVERIFY(maximised(program, true));
    // Where both sides had room they gave way as a window made smaller gives way, and were saved so.
    const QByteArray back = settled(program);
    QVERIFY2(room ? onBothSides(back) : sameDocks(back, left),
             qPrintable(QStringLiteral("left %1\nback %2").arg(QString::fromLatin1(left), QString::fromLatin1(back))));
    program.kill();
}

void tst_ProgramWindowSizes::dockEdgeStopsWhereThePageKeepsItsLeast_data()
{
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("toward");
    // Colony on the right, the camera and the stitcher tabbed on the left.
    const QByteArrayList bothSides{"show colony", "drag colony right"};
    for (const int toward : {20, 150, 300})
        QTest::newRow(qPrintable(QStringLiteral("left edge, panels on both sides, %1 px").arg(toward)))
            << bothSides << false << toward;
    QTest::newRow("right edge, panels on both sides") << bothSides << true << 300;
    QTest::newRow("left edge, panels on one side") << QByteArrayList() << false << 1400;
    QTest::newRow("right edge, panels on one side")
        << QByteArrayList{"close camera", "close stitcher", "dock colony right"} << true << 1400;
    QTest::newRow("left edge away from the page") << bothSides << false << -100;
}

// At a desk screen the operator drags a dock's edge toward the page (or away from it) and lets go:
// the edge stops where the page keeps its least width, every panel he did not close is in view,
// and while he holds the edge no panel changes its place.
void tst_ProgramWindowSizes::dockEdgeStopsWhereThePageKeepsItsLeast()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(bool, right);
    QFETCH(int, toward);
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    ServerPointer pointer(desk.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    LayoutFolder folder;
    ProgramRun program;
    QVERIFY2(start(program, folder, desk), program.log().constData());
    for (const QByteArray& step : steps)
        QVERIFY2(operatorStep(program, pointer, step), step.constData());
    const QByteArray dragged = right ? "right" : "left";
    const auto ready = [&](const QByteArray& docks) { return docks.contains(' ' + dragged + ' '); };
    // Where the window stands once the manager is done with it, as the operator sees it.
    QVERIFY(!settledPlace(program, pointer, mainWindowOf(program)).isNull());
    const QByteArray before = settledDocks(program, ready);
    QVERIFY2(ready(before), before.constData());
    QByteArray held;
    QVERIFY(dragEdge(program, pointer, right, toward, &held));
    QVERIFY2(arrangementOf(held) == arrangementOf(before), (before + "\nheld " + held).constData());
    const int least = program.ask("least", "least").simplified().split(' ').value(0).toInt();
    QVERIFY(least > 0);
    const QByteArray docks = settledDocks(program, [](const QByteArray&) { return true; });
    const std::optional<QRect> page = rectOf(docks, "page");
    QVERIFY2(page && page->width() >= least - 4,
             qPrintable(QStringLiteral("least %1, before %2\nafter %3")
                            .arg(least)
                            .arg(QString::fromLatin1(before), QString::fromLatin1(docks))));
    QVERIFY2(arrangementOf(docks) == arrangementOf(before), (before + "\nafter " + docks).constData());
    // The edge followed the pointer as far as the page had room.
    const auto widthThere = [&](const QByteArray& answer) {
        int width = 0;
        for (const QByteArray& panel : kPanels) {
            QByteArray area;
            if (const std::optional<QRect> shown = rectOf(answer, panel, &area); shown && area == dragged)
                width = std::max(width, shown->width());
        }
        return width;
    };
    const int room = std::max(0, rectOf(before, "page")->width() - least);
    const int moved = widthThere(docks) - widthThere(before);
    QVERIFY2(toward > 0 ? moved >= std::min(toward, room) - 8 : moved <= 0,
             qPrintable(QStringLiteral("moved %1 px, least %2: before %3\nafter %4")
                            .arg(moved)
                            .arg(least)
                            .arg(QString::fromLatin1(before), QString::fromLatin1(docks))));
    // Every panel the operator did not close is in view: docked where he sees it.
    const QByteArray report = program.ask("report", "state");
    for (const QByteArray& panel : kPanels) {
        if (steps.contains("close " + panel))
            continue;
        QVERIFY2(report.contains(' ' + panel + " docked ") && !report.contains(' ' + panel + " docked outside"),
                 (panel + ": " + report).constData());
    }
    program.kill();
}

void tst_ProgramWindowSizes::frameDraggedSmallerKeepsThePageItsLeast_data()
{
    QTest::addColumn<ScreenOfSize::Manager>("manager");
    QTest::addColumn<QSize>("screen");
    // The drags, one after the other.
    QTest::addColumn<QList<QPoint>>("drags");
    // The live view tabbed with the settings panels, its group widened toward the page.
    for (const auto manager : {ScreenOfSize::Manager::Openbox, ScreenOfSize::Manager::Icewm,
                               ScreenOfSize::Manager::Fluxbox})
        QTest::newRow(qPrintable(QStringLiteral("desk, %1").arg(ScreenOfSize::name(manager))))
            << manager << kDesk << QList<QPoint>{{-1400, -120}};
    QTest::newRow("laptop") << ScreenOfSize::Manager::Openbox << kLaptop << QList<QPoint>{{-900, -120}};
    // fluxbox sizes the window once, as the drag ends, to what the least size told before allows.
    QTest::newRow("desk, fluxbox, smaller and back, then as far as it goes")
        << ScreenOfSize::Manager::Fluxbox << kDesk
        << QList<QPoint>{{-250, -120}, {250, 120}, {-600, -300}, {600, 300}, {-2000, -2000}};
}

// The operator drags the window's frame by its corner under a window manager as far toward its
// top left as it goes: the window stops where the page and the panels beside it are at their
// least, the panels having given way as far as they can, both within the window. Dragged as far
// up as it goes, it stands at its least height, the same under every manager.
void tst_ProgramWindowSizes::frameDraggedSmallerKeepsThePageItsLeast()
{
    QFETCH(ScreenOfSize::Manager, manager);
    QFETCH(QSize, screen);
    QFETCH(QList<QPoint>, drags);
    const ScreenOfSize::XServer server(screen, ScreenOfSize::Windows::Framed, manager);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    ServerPointer pointer(server.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    LayoutFolder folder;
    ProgramRun program;
    QVERIFY2(start(program, folder, server), program.log().constData());
    for (const QByteArray& panel : kPanels)
        QVERIFY(program.act("open " + panel));
    QVERIFY(program.act("tab live colony"));
    QVERIFY(program.act("show colony"));
    const quint32 window = mainWindowOf(program);
    QVERIFY(!settledPlace(program, pointer, window).isNull());
    QVERIFY(dragEdge(program, pointer, false, 250));
    pointer.askMaximised(window, false);
    const auto normal = [](const QByteArray& client) { return client.startsWith("maximised 0 "); };
    QVERIFY(normal(program.stateWhere(normal, "client")));
    QVERIFY(!settledPlace(program, pointer, window).isNull());
    QRect shrunk;
    for (const QPoint& by : drags) {
        QVERIFY(dragFrameCorner(program, pointer, by));
        shrunk = settledPlace(program, pointer, window);
        QVERIFY(!shrunk.isNull());
    }
    const QList<QByteArray> least = program.ask("least", "least").simplified().split(' ');
    const auto leastOf = [&least](const QByteArray& name) { return least.value(least.indexOf(name) + 1).toInt(); };
    int groupLeast = 0;
    for (const QByteArray& panel : kPanels + QByteArrayList{"live"})
        groupLeast = std::max(groupLeast, leastOf(panel));
    const auto shown = [](const QByteArray& docks) { return rectOf(docks, "page") && rectOf(docks, "colony"); };
    const QByteArray docks = settledDocks(program, shown);
    QVERIFY2(shown(docks), docks.constData());
    const int page = rectOf(docks, "page")->width();
    const int group = rectOf(docks, "colony")->width();
    const QString told = QStringLiteral("least %1, window %2: %3")
                             .arg(QString::fromLatin1(least.join(' ')), described(shrunk), QString::fromLatin1(docks));
    QVERIFY2(page >= least.value(0).toInt() - 4, qPrintable(told));
    QVERIFY2(page <= least.value(0).toInt() + 12 && group <= groupLeast + 12, qPrintable(told));
    // Both within the window, whose least size, which the manager held the frame to, covers them.
    const int client = rectOf(program.ask("client", "state"), "client")->width();
    QVERIFY2(rectOf(docks, "page")->right() < client && rectOf(docks, "colony")->right() < client,
             qPrintable(QStringLiteral("window %1 px wide: ").arg(client) + told));
    const std::optional<QSize> hinted = pointer.leastSize(window);
    QVERIFY2(hinted && hinted->width() >= least.value(0).toInt() + groupLeast,
             qPrintable(QStringLiteral("least size told %1 px wide: ").arg(hinted ? hinted->width() : 0) + told));
    // The tables below the picture hold it there (the least height openbox stops at).
    if (drags.last().y() <= -screen.height()) {
        const int high = rectOf(program.ask("client", "state"), "client")->height();
        QVERIFY2(std::abs(high - hinted->height()) <= 2,
                 qPrintable(QStringLiteral("%1 px high, least %2: ").arg(high).arg(hinted->height()) + told));
    }
    program.kill();
}

// On the laptop the operator drags the floating live view by its title onto the settings panel
// docked on the left: it docks there, as the settings panels do, where the window had no room to
// offer it a place of its own.
void tst_ProgramWindowSizes::liveViewDocksByItsTitle()
{
    const ScreenOfSize::XServer& small = laptop(ScreenOfSize::Windows::Framed);
    ServerPointer pointer(small.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    LayoutFolder folder;
    ProgramRun program;
    QVERIFY2(start(program, folder, small), program.log().constData());
    QVERIFY(program.act("open colony"));
    QVERIFY(program.act("open live"));
    const QByteArray floating = program.ask("panel live", "panel");
    QVERIFY2(floating.trimmed() != "0", floating.constData());
    QVERIFY(dragPanel(program, pointer, "live", false));
    const auto docked = [&program] {
        program.ask("sync", "synced");
        return program.ask("panel live", "panel").trimmed() == "0";
    };
    QTRY_VERIFY_WITH_TIMEOUT(docked(), ProgramUnderTest::TimeoutMs);
    program.kill();
}

void tst_ProgramWindowSizes::tabbedPanelsKeepTheirWidthThroughADeskStart_data()
{
    QTest::addColumn<QByteArrayList>("steps");
    const QByteArrayList three{"open colony", "open camera", "open stitcher"};
    QTest::newRow("three panels") << three;
    QTest::newRow("with the live view") << three + QByteArrayList{"tab live colony", "show colony"};
    QTest::newRow("the live view docked below them") << three + QByteArrayList{"dock live"};
}

// Panels the operator tabbed together on the laptop come back as wide after a start on a desk
// screen that changed nothing.
void tst_ProgramWindowSizes::tabbedPanelsKeepTheirWidthThroughADeskStart()
{
    QFETCH(QByteArrayList, steps);
    const ScreenOfSize::XServer& small = laptop(ScreenOfSize::Windows::Framed);
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    const auto tabbed = [](const QByteArray& docks) { return rectOf(docks, "page") && inOnePlace(docks); };
    LayoutFolder folder;
    QRect page;
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, small), program.log().constData());
        for (const QByteArray& step : steps)
            QVERIFY(program.act(step));
        QVERIFY(!program.ask("sync", "synced").isNull());
        const QByteArray docks = program.stateWhere(tabbed, "docks");
        QVERIFY2(tabbed(docks), docks.constData());
        page = *rectOf(docks, "page");
        QVERIFY(program.exit());
    }
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, desk), program.log().constData());
        QVERIFY(program.exit());
    }
    ProgramRun program;
    QVERIFY2(start(program, folder, small), program.log().constData());
    const auto asLeft = [&](const QByteArray& docks) {
        return tabbed(docks) && std::abs(rectOf(docks, "page")->x() - page.x()) <= 2;
    };
    const QByteArray docks = program.stateWhere(asLeft, "docks");
    QVERIFY2(asLeft(docks), qPrintable(QStringLiteral("page left at %1: %2").arg(page.x()).arg(QString::fromLatin1(docks))));
    program.kill();
}

// A panel widened on a desk screen toward x = 1400, as far as the page lets it, leaves the page on the laptop
// at least the room a first start's docked panels leave it there, and each table beside it shows
// what the operator needs at a glance also after the stitcher's demo; back on the desk screen,
// untouched on the laptop, the panel is as wide as it was left.
void tst_ProgramWindowSizes::dockFromALargerScreenLeavesThePageItsRoom()
{
    const ScreenOfSize::XServer& small = laptop(ScreenOfSize::Windows::Framed);
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    const auto docked = [](const QByteArray& docks) { return rectOf(docks, "colony").has_value(); };
    // As on the desk screen, where a first start shows them.
    const QByteArray firstStart = firstStartPanels();
    QVERIFY(!firstStart.isEmpty());
    const int firstStartPage = rectOf(firstStart, "page")->width();
    LayoutFolder folder;
    QRect wide;
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, desk), program.log().constData());
        QVERIFY(program.act("open colony"));
        QVERIFY(docked(program.stateWhere(docked, "docks")));
        // The left dock area, its tabs included, from the window's left edge.
        QVERIFY(program.act("size colony 1400"));
        // As far as the page's least width lets it.
        const auto widened = [](const QByteArray& docks) {
            const std::optional<QRect> colony = rectOf(docks, "colony");
            const std::optional<QRect> page = rectOf(docks, "page");
            return colony && page && colony->right() > 1000 && colony->right() < 1400;
        };
        const QByteArray docks = program.stateWhere(widened, "docks");
        QVERIFY2(widened(docks), docks.constData());
        wide = *rectOf(docks, "colony");
        QVERIFY(program.exit());
    }
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, small), program.log().constData());
        const auto roomy = [&](const QByteArray& docks) {
            const std::optional<QRect> page = rectOf(docks, "page");
            return docked(docks) && page && page->width() >= firstStartPage - 4;
        };
        const QByteArray docks = program.stateWhere(roomy, "docks");
        QVERIFY2(roomy(docks), qPrintable(QStringLiteral("a first start's panels leave the page %1 px: %2")
                                              .arg(firstStartPage)
                                              .arg(QString::fromLatin1(docks))));
        QVERIFY(program.act("demo stitcher"));
        const QByteArray tables = program.stateWhere(readableTables, "tables");
        QVERIFY2(readableTables(tables), (tables + program.log()).constData());
        QVERIFY(program.exit());
    }
    ProgramRun program;
    QVERIFY2(start(program, folder, desk), program.log().constData());
    const auto asLeft = [&](const QByteArray& docks) {
        const std::optional<QRect> colony = rectOf(docks, "colony");
        return colony && std::abs(colony->width() - wide.width()) <= 2;
    };
    const QByteArray docks = program.stateWhere(asLeft, "docks");
    QVERIFY2(asLeft(docks), qPrintable(QStringLiteral("left %1 px wide: %2").arg(wide.width()).arg(QString::fromLatin1(docks))));
    program.kill();
}

void tst_ProgramWindowSizes::panelsOnBothSidesKeepTheWindowOnTheScreen_data()
{
    QTest::addColumn<QByteArrayList>("steps");
    // The steps taken on the desk screen, else on the laptop.
    QTest::addColumn<bool>("fromTheDesk");
    // Panels that stand where the operator put them, in each start on the laptop.
    QTest::addColumn<QByteArrayList>("staying");
    const QByteArrayList bothSides{"open colony", "dock colony right", "open camera"};
    QTest::newRow("camera opened on the other side") << bothSides << false << QByteArrayList();
    QTest::newRow("camera docked again on the other side")
        << QByteArrayList{"open colony", "dock colony right", "float colony", "open camera", "dock colony"} << false
        << QByteArrayList();
    QTest::newRow("stitcher opened on the other side")
        << QByteArrayList{"open colony", "dock colony right", "open stitcher"} << false << QByteArrayList();
    QTest::newRow("stitcher docked again on the other side")
        << QByteArrayList{"open stitcher", "float stitcher", "open colony", "dock colony right", "dock stitcher"}
        << false << QByteArrayList();
    QTest::newRow("stitcher dragged to the other side")
        << QByteArrayList{"open stitcher", "float stitcher", "open colony", "dock colony right", "drag stitcher left"}
        << false << QByteArrayList();
    QTest::newRow("panels that fit and one opened, then closed")
        << QByteArrayList{"open colony", "dock colony bottom", "open camera",
                          "dock camera right", "open stitcher", "close stitcher"}
        << false << QByteArrayList{"colony bottom", "camera right"};
    QTest::newRow("left so on the desk") << bothSides << true << QByteArrayList();
}

// On the laptop, the window maximised, a panel docked on one side and another opened, docked again
// or dragged on the other: the page keeps at least the room a first start's panels leave it, or
// the panels share one place, and panels that fit stay where the operator put them. The window
// stays maximised on the screen, and the next start brings what was shown. Left so on a desk
// screen, the panels come back there on both sides.
void tst_ProgramWindowSizes::panelsOnBothSidesKeepTheWindowOnTheScreen()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(bool, fromTheDesk);
    QFETCH(QByteArrayList, staying);
    const QByteArray firstStart = firstStartPanels();
    QVERIFY(!firstStart.isEmpty());
    const int firstStartPage = rectOf(firstStart, "page")->width();
    const ScreenOfSize::XServer& small = laptop(ScreenOfSize::Windows::Framed);
    ServerPointer pointer(small.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    LayoutFolder folder;
    if (fromTheDesk) {
        ProgramRun program;
        QVERIFY2(start(program, folder, desk), program.log().constData());
        for (const QByteArray& step : steps)
            QVERIFY(program.act(step));
        const QByteArray docks = program.stateWhere(onBothSides, "docks");
        QVERIFY2(onBothSides(docks), docks.constData());
        QVERIFY(program.exit());
    }
    QByteArrayList shown;
    for (int run = 0; run < 2; ++run) {
        ProgramRun program;
        QVERIFY2(start(program, folder, small), program.log().constData());
        for (const QByteArray& step : run == 0 && !fromTheDesk ? steps : QByteArrayList())
            QVERIFY2(operatorStep(program, pointer, step), step.constData());
        const auto placed = [&](const QByteArray& docks) {
            const std::optional<QRect> page = rectOf(docks, "page");
            const QByteArrayList arrangement = arrangementOf(docks);
            return page && (inOnePlace(docks) || page->width() >= firstStartPage - 4)
                && std::all_of(staying.cbegin(), staying.cend(),
                               [&](const QByteArray& panel) { return arrangement.contains(panel); })
                && (run == 0 || arrangement == shown);
        };
        const QByteArray docks = program.stateWhere(placed, "docks");
        QVERIFY2(placed(docks), qPrintable(QStringLiteral("start %1, a first start's panels leave the page %2 px, "
                                                          "shown before %3: %4")
                                               .arg(run)
                                               .arg(firstStartPage)
                                               .arg(QString::fromLatin1(shown.join(", ")), QString::fromLatin1(docks))));
        shown = arrangementOf(docks);
        const auto onScreen = [&](const QByteArray& client) { return maximisedWithin(client, kLaptop); };
        const QByteArray client = program.stateWhere(onScreen, "client");
        QVERIFY2(onScreen(client), qPrintable(QStringLiteral("start %1: %2").arg(run).arg(QString::fromLatin1(client))));
        QVERIFY(program.exit());
    }
    if (!fromTheDesk)
        return;
    ProgramRun program;
    QVERIFY2(start(program, folder, desk), program.log().constData());
    const QByteArray docks = program.stateWhere(onBothSides, "docks");
    QVERIFY2(onBothSides(docks), docks.constData());
    program.kill();
}

void tst_ProgramWindowSizes::deskLayoutLookedAtOnTheLaptop_data()
{
    QTest::addColumn<QByteArrayList>("steps");
    // How the desk screen shows the panels after that start on the laptop; none: as they were left.
    QTest::addColumn<QByteArrayList>("back");
    // A panel the operator opens again at the desk before he looks.
    QTest::addColumn<QByteArray>("reopened");
    QTest::newRow("left as it came") << QByteArrayList() << QByteArrayList() << QByteArray();
    // Whichever tab the gathered panels show, the test shows another.
    QTest::newRow("another tab shown") << QByteArrayList{"show another"} << QByteArrayList() << QByteArray();
    QTest::newRow("a panel closed and opened again")
        << QByteArrayList{"close camera", "open camera"} << QByteArrayList() << QByteArray();
    QTest::newRow("a panel closed") << QByteArrayList{"close camera"} << QByteArrayList{"camera hidden"} << QByteArray();
    // The one the desk has on the other side from the laptop's group.
    QTest::newRow("a panel closed, opened again at the desk")
        << QByteArrayList{"close colony"} << QByteArrayList() << QByteArray("colony");
}

// A desk layout (the colony panel docked on the right, the camera's and the stitcher's on the left)
// comes to the laptop gathered in one place, at least as wide as a first start's
// panels there. Looked at there (another tab shown, a panel closed and opened again into its
// group), it is whole again on the desk; what the operator changed on the laptop he finds there. A
// panel he closed there opens again at the desk where the desk had it.
void tst_ProgramWindowSizes::deskLayoutLookedAtOnTheLaptop()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArrayList, back);
    QFETCH(QByteArray, reopened);
    const QByteArray firstStart = firstStartPanels();
    QVERIFY(!firstStart.isEmpty());
    const int firstStartWidth = rectOf(firstStart, "stitcher")->width();
    const ScreenOfSize::XServer& small = laptop(ScreenOfSize::Windows::Framed);
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    LayoutFolder folder;
    QByteArray left;
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, desk), program.log().constData());
        for (const QByteArray step : {"open colony", "dock colony right", "open stitcher", "open camera"})
            QVERIFY(program.act(step));
        const auto made = [](const QByteArray& docks) { return onBothSides(docks); };
        left = program.stateWhere(made, "docks");
        QVERIFY2(made(left), left.constData());
        QVERIFY(program.exit());
    }
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, small), program.log().constData());
        const auto gathered = [&](const QByteArray& docks) {
            for (const QByteArray& panel : kPanels) {
                if (const std::optional<QRect> shown = rectOf(docks, panel))
                    return inOnePlace(docks) && shown->width() >= firstStartWidth - 2;
            }
            return false;
        };
        const QByteArray docks = program.stateWhere(gathered, "docks");
        QVERIFY2(gathered(docks), qPrintable(QStringLiteral("a first start's panels are %1 px wide: %2")
                                                 .arg(firstStartWidth)
                                                 .arg(QString::fromLatin1(docks))));
        for (const QByteArray& step : steps)
            QVERIFY(program.act(step == "show another" ? "show " + behindATab(docks) : step));
        QVERIFY(program.exit());
    }
    ProgramRun program;
    QVERIFY2(start(program, folder, desk), program.log().constData());
    if (!reopened.isEmpty())
        QVERIFY(program.act("open " + reopened));
    const auto asLeft = [&](const QByteArray& docks) {
        const QByteArrayList arrangement = arrangementOf(docks);
        if (!back.isEmpty())
            return std::all_of(back.cbegin(), back.cend(),
                               [&](const QByteArray& panel) { return arrangement.contains(panel); });
        for (const QByteArray& panel : kPanels) {
            const std::optional<QRect> now = rectOf(docks, panel);
            const std::optional<QRect> before = rectOf(left, panel);
            if (now.has_value() != before.has_value() || (now && std::abs(now->width() - before->width()) > 2))
                return false;
        }
        return arrangement == arrangementOf(left);
    };
    const QByteArray docks = program.stateWhere(asLeft, "docks");
    QVERIFY2(asLeft(docks), qPrintable(QStringLiteral("left %1, back %2").arg(QString::fromLatin1(left), QString::fromLatin1(docks))));
    program.kill();
}

void tst_ProgramWindowSizes::maximisedLayoutKeepsItsNormalSize_data()
{
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    // A window manager that comes only once the window showed.
    QTest::addColumn<bool>("managerLate");
    for (const auto windows : kWindows)
        QTest::newRow(qPrintable(windowsName(windows))) << windows << false;
    QTest::newRow("framed by a manager that came after the window") << ScreenOfSize::Windows::Unmanaged << true;
}

// A window left maximised on a desk screen, over a normal place that reaches beyond a laptop's
// screen, comes back maximised on the laptop; restored by the operator, it keeps its size, moved
// onto the laptop as far as it must (leaving room for a frame), and untouched there it keeps its
// normal size and place for the desk.
void tst_ProgramWindowSizes::maximisedLayoutKeepsItsNormalSize()
{
    QFETCH(ScreenOfSize::Windows, windows);
    QFETCH(bool, managerLate);
    // At least as wide as the page and the panels beside it need on the laptop.
    const QRect normal(700, 300, 1200, 650);
    LayoutFiles layout = m_layout[int(windows)];
    const QString geometryFile = QStringLiteral("MainWindowGui.windowgeometry");
    QVERIFY(layout.contains(geometryFile));
    layout[geometryFile] = maximisedOnDesk(layout[geometryFile], normal);
    LayoutFolder folder;
    for (const QByteArray end : {"exit", "unmaximise"}) {
        QVERIFY(folder.putLayoutFiles(layout));
        std::unique_ptr<ScreenOfSize::XServer> own;
        if (managerLate)
            own = std::make_unique<ScreenOfSize::XServer>(kLaptop, windows);
        const ScreenOfSize::XServer& server = own ? *own : laptop(windows);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        ProgramRun program;
        QVERIFY2(start(program, folder, server, windows), program.log().constData());
        const auto maximised = [](const QByteArray& state) { return state.startsWith("maximised 1 "); };
        QVERIFY2(maximised(program.stateWhere(maximised, "client")), program.log().constData());
        std::unique_ptr<ServerPointer> manager;
        if (managerLate) {
            QVERIFY2(own->startManager(), qPrintable(own->error()));
            manager = std::make_unique<ServerPointer>(own->display());
            QVERIFY2(!settledPlace(program, *manager, mainWindowOf(program)).isNull(), program.log().constData());
        }
        if (end == "exit") {
            QVERIFY(program.exit());
            QCOMPARE(normalGeometryOf(folder.layoutFiles().value(geometryFile)), normal);
            continue;
        }
        QVERIFY(program.act(end));
        const QByteArray wanted = "maximised 0 client 162,114 1200x650 ";
        const QByteArray state =
            program.stateWhere([&](const QByteArray& state) { return state == wanted; }, "client");
        QCOMPARE(state, wanted);
        // The manager restores the window too, to the place it kept: the normal one stays.
        if (manager) {
            QVERIFY2(!settledPlace(program, *manager, mainWindowOf(program)).isNull(), program.log().constData());
            QCOMPARE(program.ask("client", "state"), wanted);
        }
        program.kill();
        QCOMPARE(droppedFiles(program.log()), QStringList());
    }
}

// At a desk screen the operator moves the divider between the reference points and their metrics,
// makes the window too narrow for them side by side (they stand on top of each other then) and
// maximises it again: the divider is where he left it, and so at the next start.
void tst_ProgramWindowSizes::movedDividerKeepsItsPlaceThroughAPageTurn()
{
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    LayoutFolder folder;
    // Its orientation and sizes, each within a few px.
    const auto same = [](const QByteArray& one, const QByteArray& other) {
        const QList<QByteArray> these = one.simplified().split(' ');
        const QList<QByteArray> those = other.simplified().split(' ');
        if (these.size() != those.size() || these.value(1) != those.value(1))
            return false;
        for (qsizetype i = 2; i < these.size(); ++i) {
            if (std::abs(these[i].toInt() - those[i].toInt()) > 2)
                return false;
        }
        return true;
    };
    QByteArray moved;
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, desk), program.log().constData());
        // A maximised start shows at its normal size until the manager maximised it.
        const auto beside = [](const QByteArray& divider) { return divider.startsWith("divider 1 "); };
        const QByteArray first = program.stateWhere(beside, "divider");
        QVERIFY2(beside(first), first.constData());
        moved = program.ask("divider -300", "state");
        QVERIFY2(moved.startsWith("divider 1 ") && !same(moved, first), (first + moved).constData());
        QVERIFY(program.act("place 100 100 800 700"));
        const auto turned = [](const QByteArray& divider) { return divider.startsWith("divider 2 "); };
        QVERIFY(turned(program.stateWhere(turned, "divider")));
        QVERIFY(program.act("maximise"));
        const auto asLeft = [&](const QByteArray& divider) { return same(divider, moved); };
        const QByteArray back = program.stateWhere(asLeft, "divider");
        QVERIFY2(asLeft(back), (moved + back).constData());
        QVERIFY(program.exit());
    }
    ProgramRun program;
    QVERIFY2(start(program, folder, desk), program.log().constData());
    const auto asLeft = [&](const QByteArray& divider) { return same(divider, moved); };
    const QByteArray back = program.stateWhere(asLeft, "divider");
    QVERIFY2(asLeft(back), (moved + back).constData());
    program.kill();
}

int main(int argc, char** argv)
{
    return LayoutOperator::testMain<tst_ProgramWindowSizes>(argc, argv);
}

#include "tst_ProgramWindowSizes.moc"
