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
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowDockPlaces::setLeastCentralWidth(&window, [] { return LeastCentral; });
    const QSize room(5000, 5000);
    QDockWidget* left = addPanel(window, QStringLiteral("left"), Qt::LeftDockWidgetArea, least);
    QVERIFY(!WindowDockPlaces::gather(&window, room));
    QDockWidget* right = addPanel(window, QStringLiteral("right"), Qt::RightDockWidgetArea, least);
    QVERIFY2(window.centralWidget()->width() < LeastCentral, qPrintable(QStringLiteral("%1 %2 %3").arg(left->width()).arg(right->width()).arg(window.centralWidget()->width())));

    QVERIFY(WindowDockPlaces::gather(&window, room));
    window.layout()->activate();
    QCOMPARE(window.tabifiedDockWidgets(left).contains(right), !stays);
    if (stays) {
        QCOMPARE(window.dockWidgetArea(right), Qt::RightDockWidgetArea);
        QVERIFY2(window.centralWidget()->width() >= LeastCentral, qPrintable(QString::number(window.centralWidget()->width())));
        QVERIFY(left->width() >= least && right->width() >= least);
    }
}

QTEST_MAIN(tst_WindowDockPlaces)
#include "tst_WindowDockPlaces.moc"
