// The program started as a process under a window manager on window layout files it saved itself,
// where the sizes the operator left come back: docked panels at their size, the size a window had
// before it was maximised, docks from a larger screen fitted to a smaller one and whole again on
// the larger one.

#include "SettledPlace.h"

#include <optional>

namespace {

// The rectangle after a name in a "docks" answer ("colony left 0,76 647x673", "page 653,76
// 713x673"): none where the panel is hidden, floating or behind another's tab.
std::optional<QRect> rectOf(const QByteArray& docks, const QByteArray& name, QByteArray* area = nullptr)
{
    const QList<QByteArray> words = docks.simplified().split(' ');
    const qsizetype at = words.indexOf(name);
    const qsizetype rect = name == "page" ? at + 1 : at + 2;
    if (at < 0 || rect + 1 >= words.size() || !words[rect].contains(',') || !words[rect + 1].contains('x'))
        return std::nullopt;
    if (area)
        *area = words.value(at + 1);
    const QList<QByteArray> corner = words[rect].split(',');
    const QList<QByteArray> size = words[rect + 1].split('x');
    return QRect(corner.value(0).toInt(), corner.value(1).toInt(), size.value(0).toInt(), size.value(1).toInt());
}

// A docked panel's size across its dock: its width, its height at the top or bottom.
std::optional<int> dockedSize(const QByteArray& docks, const QByteArray& panel)
{
    QByteArray area;
    const std::optional<QRect> rect = rectOf(docks, panel, &area);
    if (!rect)
        return std::nullopt;
    return area == "top" || area == "bottom" ? rect->height() : rect->width();
}

// The program's main window, by its answer.
quint32 mainWindowOf(ProgramRun& program)
{
    return program.ask("window", "window").trimmed().toUInt();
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

// Whether the colony and the camera panel are shown in one place, one behind the other's tab.
bool inOnePlace(const QByteArray& docks)
{
    const QList<QByteArray> words = docks.simplified().split(' ');
    const auto behind = [&](const QByteArray& panel) { return words.value(words.indexOf(panel) + 1) == "tab"; };
    int shown = 0;
    for (const QByteArray panel : {"colony", "camera", "stitcher"})
        shown += rectOf(docks, panel).has_value();
    return shown == 1 && (behind("colony") || behind("camera"));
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

class tst_ProgramWindowSizes : public QObject, LaptopLayouts {
    Q_OBJECT
private slots:
    void initTestCase() { startLaptops(); }
    void dockedPanelsKeepTheirSize_data();
    void dockedPanelsKeepTheirSize();
    void sizeBeforeMaximisingComesBack_data();
    void sizeBeforeMaximisingComesBack();
    void firstStartsHaveOneNormalSize();
    void dockFromALargerScreenLeavesThePageItsRoom();
    void panelsOnBothSidesKeepTheWindowOnTheScreen_data();
    void panelsOnBothSidesKeepTheWindowOnTheScreen();
    void maximisedLayoutKeepsItsNormalSize_data();
    void maximisedLayoutKeepsItsNormalSize();

private:
    // A start of the program on the folder's layout under that server, shown and painted.
    bool start(ProgramRun& program, const LayoutFolder& folder, const ScreenOfSize::XServer& server,
               ScreenOfSize::Windows windows = ScreenOfSize::Windows::Framed)
    {
        return program.start(folder, folder.environment(m_bus[int(windows)], server))
            && !program.waitFor("painted").isNull();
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
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("placed");
    // A start between on a screen of this size, that does nothing but Exit; none where invalid.
    QTest::addColumn<QSize>("between");
    QTest::addColumn<int>("rounds");
    // The fault came about two rounds in three: each round tells.
    QTest::newRow("laptop") << kLaptop << QRect(200, 100, 1000, 600) << QSize() << 6;
    QTest::newRow("desk") << kDesk << QRect(300, 100, 1500, 900) << QSize() << 6;
    QTest::newRow("desk, a laptop between") << kDesk << QRect(300, 100, 1500, 900) << kLaptop << 2;
}

// A window the operator put at a size and place and the window manager then maximised comes back
// maximised after Exit, and the manager restores it to that size and place, round after round; it
// keeps them whole through a start on a smaller screen.
void tst_ProgramWindowSizes::sizeBeforeMaximisingComesBack()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, placed);
    QFETCH(QSize, between);
    QFETCH(int, rounds);
    std::unique_ptr<ScreenOfSize::XServer> own;
    if (screen != kLaptop)
        own = std::make_unique<ScreenOfSize::XServer>(screen, ScreenOfSize::Windows::Framed);
    const ScreenOfSize::XServer& server = own ? *own : laptop(ScreenOfSize::Windows::Framed);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    ServerPointer manager(server.display());
    QVERIFY2(manager.isReady(), qPrintable(manager.error()));
    std::unique_ptr<ScreenOfSize::XServer> smaller;
    if (between.isValid())
        smaller = std::make_unique<ScreenOfSize::XServer>(between, ScreenOfSize::Windows::Framed);
    LayoutFolder folder;
    const auto maximised = [](const QByteArray& state) { return state.startsWith("maximised 1 "); };
    for (int round = 0; round < rounds; ++round) {
        QRect left;
        {
            ProgramRun program;
            QVERIFY2(start(program, folder, server), program.log().constData());
            const QByteArray place = "place " + QByteArray::number(placed.x()) + ' ' + QByteArray::number(placed.y())
                + ' ' + QByteArray::number(placed.width()) + ' ' + QByteArray::number(placed.height());
            QVERIFY(program.act(place));
            const quint32 window = mainWindowOf(program);
            left = settledPlace(program, manager, window);
            QVERIFY2(near(left, placed), qPrintable(described(left)));
            manager.askMaximised(window, true);
            QVERIFY(maximised(program.stateWhere(maximised, "client")));
            QVERIFY(program.exit());
        }
        if (smaller) {
            ProgramRun program;
            QVERIFY2(start(program, folder, *smaller), program.log().constData());
            QVERIFY(maximised(program.stateWhere(maximised, "client")));
            QVERIFY(program.exit());
        }
        ProgramRun program;
        QVERIFY2(start(program, folder, server), program.log().constData());
        QVERIFY(maximised(program.stateWhere(maximised, "client")));
        const quint32 window = mainWindowOf(program);
        // The operator restores a window that has come to rest, as the program then waits for
        // what comes: the manager's steps one by one.
        QVERIFY(!settledPlace(program, manager, window).isNull());
        manager.askMaximised(window, false);
        const QRect back = settledPlace(program, manager, window);
        QVERIFY2(near(back, left), qPrintable(QStringLiteral("round %1: left at %2, restored to %3")
                                                  .arg(round)
                                                  .arg(described(left), described(back))));
        QVERIFY(program.exit());
    }
}

// The window a first start shows maximised has the same size and place every time once the window
// manager restores it.
void tst_ProgramWindowSizes::firstStartsHaveOneNormalSize()
{
    const ScreenOfSize::XServer& server = laptop(ScreenOfSize::Windows::Framed);
    ServerPointer manager(server.display());
    QVERIFY2(manager.isReady(), qPrintable(manager.error()));
    QRect first;
    for (int round = 0; round < 6; ++round) {
        LayoutFolder folder;
        ProgramRun program;
        QVERIFY2(start(program, folder, server), program.log().constData());
        const quint32 window = mainWindowOf(program);
        QVERIFY(!settledPlace(program, manager, window).isNull());
        manager.askMaximised(window, false);
        const QRect normal = settledPlace(program, manager, window);
        QVERIFY(!normal.isNull());
        if (round == 0)
            first = normal;
        QVERIFY2(normal == first,
                 qPrintable(QStringLiteral("round %1: %2, first %3").arg(round).arg(described(normal), described(first))));
        program.kill();
    }
}

// A panel widened on a desk screen until its edge stood at x = 1400 leaves the page on the laptop
// at least the room a first start's docked panels leave it there, and each table beside it shows
// what the operator needs at a glance also after the stitcher's demo; back on the desk screen,
// untouched on the laptop, the panel is as wide as it was left.
void tst_ProgramWindowSizes::dockFromALargerScreenLeavesThePageItsRoom()
{
    const ScreenOfSize::XServer& small = laptop(ScreenOfSize::Windows::Framed);
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Framed);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    const auto docked = [](const QByteArray& docks) { return rectOf(docks, "colony").has_value(); };
    int firstStartPage = 0;
    {
        LayoutFolder folder;
        ProgramRun program;
        QVERIFY2(start(program, folder, small), program.log().constData());
        // As on the desk screen, where a first start shows them.
        for (const QByteArray step : {"open colony", "open camera", "open stitcher"})
            QVERIFY(program.act(step));
        const auto shown = [](const QByteArray& docks) { return rectOf(docks, "stitcher").has_value(); };
        const QByteArray docks = program.stateWhere(shown, "docks");
        QVERIFY2(shown(docks) && rectOf(docks, "page"), docks.constData());
        firstStartPage = rectOf(docks, "page")->width();
        program.kill();
    }
    LayoutFolder folder;
    QRect wide;
    {
        ProgramRun program;
        QVERIFY2(start(program, folder, desk), program.log().constData());
        QVERIFY(program.act("open colony"));
        QVERIFY(docked(program.stateWhere(docked, "docks")));
        // The left dock area, its tabs included, from the window's left edge.
        QVERIFY(program.act("size colony 1400"));
        const auto widened = [](const QByteArray& docks) {
            const std::optional<QRect> colony = rectOf(docks, "colony");
            return colony && std::abs(colony->right() + 1 - 1400) <= 2;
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
        const auto readable = [](const QByteArray& tables) {
            return tables == "tables good ok rejected ok positions ok metrics ok ";
        };
        const QByteArray tables = program.stateWhere(readable, "tables");
        QVERIFY2(readable(tables), (tables + program.log()).constData());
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
    const QByteArrayList bothSides{"open colony", "dock colony right", "open camera"};
    QTest::newRow("opened on the other side") << bothSides << false;
    QTest::newRow("docked again on the other side")
        << QByteArrayList{"open colony", "dock colony right", "float colony", "open camera", "dock colony"} << false;
    QTest::newRow("left so on the desk") << bothSides << true;
}

// Panels docked on both sides need more room than a laptop's screen has beside the page (with the
// usual fonts): there they share one place, opened from the View menu or docked again, and the
// window stays maximised on the screen, start after start. Left so on a desk screen, they come
// back there on both sides.
void tst_ProgramWindowSizes::panelsOnBothSidesKeepTheWindowOnTheScreen()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(bool, fromTheDesk);
    const ScreenOfSize::XServer& small = laptop(ScreenOfSize::Windows::Framed);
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
    for (int run = 0; run < 2; ++run) {
        ProgramRun program;
        QVERIFY2(start(program, folder, small), program.log().constData());
        for (const QByteArray& step : run == 0 && !fromTheDesk ? steps : QByteArrayList())
            QVERIFY(program.act(step));
        // Panels whose texts leave the screen room for both sides keep them; the window on the
        // screen is what tells.
        const auto placed = [](const QByteArray& docks) { return inOnePlace(docks) || onBothSides(docks); };
        const QByteArray docks = program.stateWhere(placed, "docks");
        QVERIFY2(placed(docks), qPrintable(QStringLiteral("start %1: %2").arg(run).arg(QString::fromLatin1(docks))));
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

void tst_ProgramWindowSizes::maximisedLayoutKeepsItsNormalSize_data()
{
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    for (const auto windows : kWindows)
        QTest::newRow(qPrintable(windowsName(windows))) << windows;
}

// A window left maximised on a desk screen, over a normal place that reaches beyond a laptop's
// screen, comes back maximised on the laptop; restored by the operator, it keeps its size, moved
// onto the laptop as far as it must (leaving room for a frame), and untouched there it keeps its
// normal size and place for the desk.
void tst_ProgramWindowSizes::maximisedLayoutKeepsItsNormalSize()
{
    QFETCH(ScreenOfSize::Windows, windows);
    const QRect normal(700, 300, 1000, 650);
    LayoutFiles layout = m_layout[int(windows)];
    const QString geometryFile = QStringLiteral("MainWindowGui.windowgeometry");
    QVERIFY(layout.contains(geometryFile));
    layout[geometryFile] = maximisedOnDesk(layout[geometryFile], normal);
    LayoutFolder folder;
    for (const QByteArray end : {"exit", "unmaximise"}) {
        QVERIFY(folder.putLayoutFiles(layout));
        ProgramRun program;
        QVERIFY2(start(program, folder, laptop(windows), windows), program.log().constData());
        const QByteArray maximised =
            program.stateWhere([](const QByteArray& state) { return state.startsWith("maximised 1 "); }, "client");
        QVERIFY2(maximised.startsWith("maximised 1 "), maximised.constData());
        if (end == "exit") {
            QVERIFY(program.exit());
            QCOMPARE(normalGeometryOf(folder.layoutFiles().value(geometryFile)), normal);
            continue;
        }
        QVERIFY(program.act(end));
        const QByteArray wanted = "maximised 0 client 362,114 1000x650 ";
        const QByteArray state =
            program.stateWhere([&](const QByteArray& state) { return state == wanted; }, "client");
        QCOMPARE(state, wanted);
        program.kill();
        QCOMPARE(droppedFiles(program.log()), QStringList());
    }
}

int main(int argc, char** argv)
{
    return LayoutOperator::testMain<tst_ProgramWindowSizes>(argc, argv);
}

#include "tst_ProgramWindowSizes.moc"
