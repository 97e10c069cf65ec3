#include "WindowDockPlaces.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QtTest>

namespace {

// Content that asks for more width than it can do with.
class Content : public QWidget {
public:
    QSize sizeHint() const override { return {400, 300}; }
};

QDockWidget* addPanel(QMainWindow& window, const QString& name, Qt::DockWidgetArea area, int least)
{
    auto* dock = new QDockWidget(name, &window);
    dock->setObjectName(name);
    auto* content = new Content;
    content->setMinimumWidth(least);
    dock->setWidget(content);
    window.addDockWidget(area, dock);
    // Added to a shown window, as the operator docks it.
    dock->show();
    window.resizeDocks({dock}, {400}, Qt::Horizontal);
    window.layout()->activate();
    return dock;
}

} // namespace

// A panel docked on the other side of a window's central widget, where at their sizes the panels
// would leave it less than its least width: the docks give way toward their least width where they
// can spare that much, and the panel stays where the operator docked it; else it joins the panel
// that stood.
class tst_WindowDockPlaces : public QObject {
    Q_OBJECT
private slots:
    void panelOnTheOtherSide_data();
    void panelOnTheOtherSide();
    void panelsThatStoodLeaveTheCentralWidgetItsWidth_data();
    void panelsThatStoodLeaveTheCentralWidgetItsWidth();
    void windowNarrowerThanItsLeastBesideDocksAtTheirLeast();
    void panelLetGoOverTheWindow_data();
    void panelLetGoOverTheWindow();
};

void tst_WindowDockPlaces::panelOnTheOtherSide_data()
{
    QTest::addColumn<int>("least");
    QTest::addColumn<bool>("stays");
    QTest::newRow("docks that can spare the width") << 150 << true;
    QTest::newRow("docks at about their least width") << 380 << false;
}

void tst_WindowDockPlaces::panelOnTheOtherSide()
{
    QFETCH(int, least);
    QFETCH(bool, stays);
    constexpr int LeastCentral = 500;
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    // As the screen keeper leaves it: the window's least size is the keeper's to give it.
    window.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowDockPlaces::setLeastCentralWidth(&window, [] { return LeastCentral; });
    const QSize room(5000, 5000);
    QDockWidget* left = addPanel(window, QStringLiteral("left"), Qt::LeftDockWidgetArea, least);
    QVERIFY(!WindowDockPlaces::gather(&window, room));
    QDockWidget* right = addPanel(window, QStringLiteral("right"), Qt::RightDockWidgetArea, least);
    // The central widget keeps its least width as the panel comes.
    window.layout()->activate();
    QVERIFY2(window.centralWidget()->width() >= LeastCentral,
             qPrintable(QString::number(window.centralWidget()->width())));

    QCOMPARE(WindowDockPlaces::gather(&window, room), !stays);
    window.layout()->activate();
    QCOMPARE(window.tabifiedDockWidgets(left).contains(right), !stays);
    if (stays) {
        QCOMPARE(window.dockWidgetArea(right), Qt::RightDockWidgetArea);
        QVERIFY2(window.centralWidget()->width() >= LeastCentral, qPrintable(QString::number(window.centralWidget()->width())));
        QVERIFY(left->width() >= least && right->width() >= least);
    }
}

void tst_WindowDockPlaces::panelsThatStoodLeaveTheCentralWidgetItsWidth_data()
{
    QTest::addColumn<int>("least");
    QTest::addColumn<bool>("bothSides");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("shared");
    QTest::newRow("both sides, docks that can spare the width") << 150 << true << 1200 << false;
    QTest::newRow("both sides, docks at about their least width") << 380 << true << 1200 << true;
    QTest::newRow("one place widened") << 150 << false << 1200 << false;
    QTest::newRow("one place in a window too narrow for both") << 380 << false << 800 << false;
}

// Panels that stood where they are (a layout restored, a window made narrower, a dock's edge
// dragged) leave the central widget its least width as panels shown anew do: the docks give way,
// or the panels share one place, which gives what it can.
void tst_WindowDockPlaces::panelsThatStoodLeaveTheCentralWidgetItsWidth()
{
    QFETCH(int, least);
    QFETCH(bool, bothSides);
    QFETCH(int, windowWidth);
    QFETCH(bool, shared);
    constexpr int LeastCentral = 500;
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(windowWidth, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize room(5000, 5000);
    QDockWidget* left = addPanel(window, QStringLiteral("left"), Qt::LeftDockWidgetArea, least);
    QDockWidget* right =
        bothSides ? addPanel(window, QStringLiteral("right"), Qt::RightDockWidgetArea, least) : nullptr;
    if (!bothSides)
        window.resizeDocks({left}, {900}, Qt::Horizontal);
    window.layout()->activate();
    // They stand where they are before the window holds them to a width.
    WindowDockPlaces::gather(&window, room);
    WindowDockPlaces::setLeastCentralWidth(&window, [] { return LeastCentral; });
    QVERIFY(window.centralWidget()->width() < LeastCentral);

    QVERIFY(WindowDockPlaces::gather(&window, room));
    window.layout()->activate();
    const QString sizes = QStringLiteral("left %1, central %2").arg(left->width()).arg(window.centralWidget()->width());
    QCOMPARE(right && window.tabifiedDockWidgets(left).contains(right), shared);
    QVERIFY2(window.centralWidget()->width() >= LeastCentral || left->width() <= least + 4, qPrintable(sizes));
    QVERIFY2(left->width() >= least, qPrintable(sizes));
}

// A window narrower than its least size (a manager's restore), its central widget held at its
// content's least, above the one set, and the docks beside it at their least: the panels share one
// place. Counted from the central widget's width alone, what the docks had to give came out below
// nothing, and shared among docks with nothing to spare it divided by zero.
void tst_WindowDockPlaces::windowNarrowerThanItsLeastBesideDocksAtTheirLeast()
{
    class Pages : public QWidget {
        QSize minimumSizeHint() const override { return {450, 50}; }
    };
    QMainWindow window;
    window.setCentralWidget(new Pages);
    window.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    window.resize(1400, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowDockPlaces::setLeastCentralWidth(&window, [] { return 300; });
    const QSize room(5000, 5000);
    QDockWidget* left = addPanel(window, QStringLiteral("left"), Qt::LeftDockWidgetArea, 380);
    QDockWidget* right = addPanel(window, QStringLiteral("right"), Qt::RightDockWidgetArea, 380);
    WindowDockPlaces::gather(&window, room);
    QCOMPARE(window.centralWidget()->minimumWidth(), 450);
    QVERIFY(!window.tabifiedDockWidgets(left).contains(right));

    window.resize(1000, 800);
    window.layout()->activate();
    QVERIFY(WindowDockPlaces::gather(&window, room));
    window.layout()->activate();
    QVERIFY(window.tabifiedDockWidgets(left).contains(right));
    QVERIFY2(window.minimumSizeHint().width() <= window.width(), qPrintable(QString::number(window.minimumSizeHint().width())));
}

void tst_WindowDockPlaces::panelLetGoOverTheWindow_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("docks");
    // In the window's coordinates; it is 1200 x 800, a panel docked on its left 400 wide.
    QTest::newRow("over the docked panel") << QPoint(100, 400) << true;
    QTest::newRow("at the right edge") << QPoint(1190, 400) << true;
    QTest::newRow("over the page") << QPoint(700, 400) << false;
    QTest::newRow("beside the window") << QPoint(1300, 400) << false;
}

// A floating panel let go over the window after a drag that found no place: over a docked panel or
// near an edge it joins a place, over the page or beside the window it floats.
void tst_WindowDockPlaces::panelLetGoOverTheWindow()
{
    QFETCH(QPoint, at);
    QFETCH(bool, docks);
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDockWidget* docked = addPanel(window, QStringLiteral("docked"), Qt::LeftDockWidgetArea, 150);
    QDockWidget* panel = addPanel(window, QStringLiteral("panel"), Qt::RightDockWidgetArea, 150);
    panel->setFloating(true);
    QVERIFY(panel->isFloating());

    QCOMPARE(WindowDockPlaces::dropped(&window, panel, window.mapToGlobal(at)), docks);
    QCOMPARE(panel->isFloating(), !docks);
    QCOMPARE(window.tabifiedDockWidgets(docked).contains(panel), docks);
}

QTEST_MAIN(tst_WindowDockPlaces)
#include "tst_WindowDockPlaces.moc"
