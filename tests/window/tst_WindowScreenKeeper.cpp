#include "WindowScreenKeeper.h"
#include "WindowFittedLayout.h"
#include "LaggingWindowManager.h"
#include "ManagerFrame.h"
#include "ScreenOfSize.h"
#include "SilentWindowManager.h"

#include <QDialog>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

Q_DECLARE_METATYPE(ScreenOfSize::Windows)

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A row of labels side by side.
QWidget* row(QWidget* parent, int labels)
{
    auto* content = new QWidget(parent);
    auto* layout = new QHBoxLayout(content);
    for (int i = 0; i < labels; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Selector %1").arg(i), content));
    return content;
}

// Counts the moves and sizes the window system tells a window of; a filter on the window sees
// each after the keeper has handled it.
class MovesSeen : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && event->spontaneous())
            ++count;
        return false;
    }
};

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

// Windows are kept within the available area of their screen as they are shown, and editors
// taller than their room scroll downwards.
class tst_WindowScreenKeeper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void shownWindowsFit_data();
    void shownWindowsFit();
    void maximisedWindowsAreThePlatforms();
    void maximisedWindowOffItsScreen_data();
    void maximisedWindowOffItsScreen();
    void screenHighWindowKeepsItsLowestRow_data();
    void screenHighWindowKeepsItsLowestRow();
    void dialogsOpenCentred_data();
    void dialogsOpenCentred();
    void dialogKeepsItsSizeInAFrameBeingBuilt_data();
    void dialogKeepsItsSizeInAFrameBeingBuilt();
    void dialogCentredByTheFrameItGets_data();
    void dialogCentredByTheFrameItGets();
    void frameKeptWhileAMoveIsOnItsWay_data();
    void frameKeptWhileAMoveIsOnItsWay();
    void finishedFrameIsTaken_data();
    void finishedFrameIsTaken();
    void restoringManagersFrameIsLeftToIt();
    void windowRestoredUnderALateManagerKeepsItsNormalPlace();
    void windowPutBelowItsLeastSizeAsksForIt();
    void windowTakenInAtTheCornerStaysAsItCame_data();
    void windowTakenInAtTheCornerStaysAsItCame();
    void windowGrownToItsLeastSizeStaysAsItCame_data();
    void windowGrownToItsLeastSizeStaysAsItCame();
    void windowOverTheMenuBarGoesBelowItOnlyFromAnotherScreen_data();
    void windowOverTheMenuBarGoesBelowItOnlyFromAnotherScreen();
    void editorColumnScrollsOnlyDownwards();
    void downwardsColumnKeepsTheRowBesideIt();
    void panelsWithoutRoomShareOnePlace_data();
    void panelsWithoutRoomShareOnePlace();
};

void tst_WindowScreenKeeper::initTestCase()
{
    QVERIFY(WindowScreenKeeper::install());
}

void tst_WindowScreenKeeper::cleanupTestCase()
{
    WindowScreenKeeper::uninstall();
}

void tst_WindowScreenKeeper::shownWindowsFit_data()
{
    // Geometry in screen sizes relative to the available area: x, y, width, height.
    QTest::addColumn<QRectF>("asked");
    QTest::addColumn<QSizeF>("minimum");
    QTest::addColumn<bool>("fits");
    QTest::newRow("larger than the screen") << QRectF(0, 0, 2.4, 1.6) << QSizeF() << true;
    QTest::newRow("beyond the right edge") << QRectF(0.8, 0.1, 0.5, 0.5) << QSizeF() << true;
    QTest::newRow("above the top") << QRectF(0.1, -0.4, 0.5, 0.5) << QSizeF() << true;
    // Content that cannot be smaller is left as large as it must be: it scrolls elsewhere.
    QTest::newRow("minimum above the screen") << QRectF(0, 0, 2, 2) << QSizeF(1.5, 0.5) << false;
}

void tst_WindowScreenKeeper::shownWindowsFit()
{
    QFETCH(QRectF, asked);
    QFETCH(QSizeF, minimum);
    QFETCH(bool, fits);
    const QRect area = available();
    auto size = [&area](double width, double height) {
        return QSize(int(width * area.width()), int(height * area.height()));
    };
    QWidget window;
    if (minimum.isValid())
        window.setMinimumSize(size(minimum.width(), minimum.height()));
    const QSize offset = size(asked.x(), asked.y());
    window.setGeometry(QRect(area.topLeft() + QPoint(offset.width(), offset.height()),
                             size(asked.width(), asked.height())));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(area.contains(window.frameGeometry()), fits);
    QVERIFY(window.width() >= window.minimumWidth());
    // At the top left; where no frame is known yet, with room for one.
    if (!fits) {
        const QRect frame = window.windowHandle()->frameGeometry();
        const QMargins usual = WindowScreenKeeper::usualFrame();
        QCOMPARE(frame.topLeft(),
                 frame.size() == window.size() ? area.topLeft() + QPoint(usual.left(), usual.top()) : area.topLeft());
    }
}

void tst_WindowScreenKeeper::maximisedWindowsAreThePlatforms()
{
    QWidget window;
    window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(WindowScreenKeeper::fit(&window));
    QVERIFY(window.isMaximized());
}

void tst_WindowScreenKeeper::maximisedWindowOffItsScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    // Restored into a window already shown, as the main window's layout is at a start.
    QTest::addColumn<bool>("shownFirst");
    for (const QSize& screen : ScreenOfSize::sizes()) {
        const QString name = ScreenOfSize::name(screen);
        QTest::newRow(qPrintable(name)) << screen << ScreenOfSize::Windows::Unmanaged << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" framed"))) << screen << ScreenOfSize::Windows::Framed << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" framed, shown first")))
            << screen << ScreenOfSize::Windows::Framed << true;
    }
}

// A window restored maximised from a geometry saved below the top of the screen. Where no
// window manager carries a maximise out (a real X server without one), it would stay where the
// saved geometry put it: the keeper puts its frame on the available area, still maximised.
// Under a window manager the frame is the manager's, drawn after the window is mapped: the
// window fits the same as soon as the manager has done, also when the keeper was asked to fit
// it before.
void tst_WindowScreenKeeper::maximisedWindowOffItsScreen()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    QFETCH(bool, shownFirst);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    const QRect area = available();
    QWidget window;
    const auto frame = [&window] { return window.windowHandle() ? window.windowHandle()->frameGeometry() : QRect(); };
    if (shownFirst) {
        window.resize(area.size() / 2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(frame().size() != window.size(), 20000);
    }
    // As a restored geometry comes: first where it was saved, then the state.
    window.setGeometry(QRect(area.topLeft() + QPoint(0, 20), area.size()));
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    if (windows == ScreenOfSize::Windows::Framed) {
        // As a restored layout is fitted: at once, before the manager has answered.
        WindowScreenKeeper::fit(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(frame().size() != window.size(), 20000);
    } else {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(WindowScreenKeeper::fit(&window));
    }
    // The whole area, as a window manager gives it.
    QTRY_COMPARE_WITH_TIMEOUT(frame(), area, 20000);
    QVERIFY(window.isMaximized());
    QCOMPARE(window.frameGeometry(), area);
}

void tst_WindowScreenKeeper::screenHighWindowKeepsItsLowestRow_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    // Placed as a dialog places itself (the frame's corner), or by its client area.
    QTest::addColumn<bool>("byFrame");
    for (const QSize& screen : ScreenOfSize::sizes()) {
        const QString name = ScreenOfSize::name(screen);
        QTest::newRow(qPrintable(name)) << screen << ScreenOfSize::Windows::Unmanaged << true;
        QTest::newRow(qPrintable(name + QStringLiteral(" framed"))) << screen << ScreenOfSize::Windows::Framed << true;
        QTest::newRow(qPrintable(name + QStringLiteral(" framed, client area placed")))
            << screen << ScreenOfSize::Windows::Framed << false;
    }
}

// A dialog as high as the screen, its buttons in its lowest row: a window manager puts its
// title bar above the window once it is mapped, and moves the window down by it. The window
// leaves room for a frame until it knows its own, so the buttons stay on the screen.
void tst_WindowScreenKeeper::screenHighWindowKeepsItsLowestRow()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    QFETCH(bool, byFrame);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    const QRect area = available();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("picture")), 1);
    auto* button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(button);
    const QRect asked(area.topLeft(), QSize(area.width() / 2, area.height()));
    if (byFrame) {
        window.resize(asked.size());
        window.move(asked.topLeft());
    } else {
        window.setGeometry(asked);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (windows == ScreenOfSize::Windows::Framed)
        QTRY_VERIFY_WITH_TIMEOUT(window.windowHandle()->frameGeometry().size() != window.size(), 20000);
    const auto place = [button] { return QRect(button->mapToGlobal(QPoint(0, 0)), button->size()); };
    QTRY_VERIFY2(area.contains(place()), qPrintable(QStringLiteral("button at %1,%2 on %3x%4")
                                                        .arg(place().x())
                                                        .arg(place().y())
                                                        .arg(area.width())
                                                        .arg(area.height())));
    const auto frame = [&window] {
        const QRect rect = window.windowHandle()->frameGeometry();
        return QStringLiteral("frame at %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    };
    QTRY_VERIFY2(area.contains(window.windowHandle()->frameGeometry()), qPrintable(frame()));
}

void tst_WindowScreenKeeper::dialogsOpenCentred_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    // The frame of the window the dialog belongs to, in shares of the available area; an empty
    // one: the dialog belongs to no window.
    QTest::addColumn<QRectF>("owner");
    QTest::addColumn<bool>("ownerShown");
    // The dialog has a place of its own before it is shown, as a restored layout gives it.
    QTest::addColumn<bool>("placedBefore");
    // The dialog's handle is made before it is sized, as a message box makes its own: the
    // handle keeps its first geometry until it is shown.
    QTest::addColumn<bool>("handleBefore");
    const QList<std::tuple<const char*, QRectF, bool, bool, bool>> cases{
        {"over its window", QRectF(0.05, 0.1, 0.45, 0.6), true, false, false},
        {"over its window, layout restored", QRectF(0.05, 0.1, 0.45, 0.6), true, true, false},
        {"over its window, handle made before", QRectF(0.05, 0.1, 0.45, 0.6), true, false, true},
        {"its window hidden", QRectF(0.05, 0.1, 0.45, 0.6), false, false, false},
        {"its window hidden, handle made before", QRectF(0.05, 0.1, 0.45, 0.6), false, false, true},
        {"its window at the corner", QRectF(0.75, 0.7, 0.25, 0.3), true, false, false},
        {"no window", QRectF(), false, false, false},
    };
    for (const QSize& screen : ScreenOfSize::sizes()) {
        for (const auto windows : {ScreenOfSize::Windows::Unmanaged, ScreenOfSize::Windows::Framed}) {
            const QString rowName = ScreenOfSize::name(screen)
                + (windows == ScreenOfSize::Windows::Framed ? QStringLiteral(" framed ") : QStringLiteral(" "));
            for (const auto& [name, owner, shown, placed, handle] : cases)
                QTest::newRow(qPrintable(rowName + QLatin1String(name)))
                    << screen << windows << owner << shown << placed << handle;
        }
    }
}

// A dialog opens centred over the window it belongs to, or on the middle of the screen where
// that window is hidden, and is moved only as far as it must to lie on the screen, also once a
// window manager has given it its frame.
void tst_WindowScreenKeeper::dialogsOpenCentred()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    QFETCH(QRectF, owner);
    QFETCH(bool, ownerShown);
    QFETCH(bool, placedBefore);
    QFETCH(bool, handleBefore);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    const QRect area = available();
    const bool framed = windows == ScreenOfSize::Windows::Framed;
    const auto frameOf = [](const QWidget& window) { return window.windowHandle()->frameGeometry(); };
    const auto share = [&area](const QRectF& part) {
        return QRect(area.x() + int(part.x() * area.width()), area.y() + int(part.y() * area.height()),
                     int(part.width() * area.width()), int(part.height() * area.height()));
    };
    QWidget window;
    if (!owner.isEmpty()) {
        window.setGeometry(share(owner).marginsRemoved(WindowScreenKeeper::usualFrame()));
        if (ownerShown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            if (framed)
                QTRY_VERIFY_WITH_TIMEOUT(frameOf(window).size() != window.size(), 20000);
        }
    }
    QDialog dialog(owner.isEmpty() ? nullptr : &window);
    if (handleBefore)
        dialog.winId();
    dialog.resize(area.width() / 3, area.height() / 3);
    if (placedBefore)
        dialog.move(area.topLeft());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (framed)
        QTRY_VERIFY_WITH_TIMEOUT(frameOf(dialog).size() != dialog.size(), 20000);
    const auto expected = [&] {
        QRect centred(QPoint(), frameOf(dialog).size());
        centred.moveCenter(ownerShown ? frameOf(window).center() : area.center());
        // Where no window manager frames it, room for a frame of the usual size is left.
        const QRect room = frameOf(dialog).size() == dialog.size()
            ? area.marginsRemoved(WindowScreenKeeper::usualFrame())
            : area;
        centred.moveRight(std::min(centred.right(), room.right()));
        centred.moveBottom(std::min(centred.bottom(), room.bottom()));
        return centred;
    };
    const auto offBy = [&] { return (frameOf(dialog).topLeft() - expected().topLeft()).manhattanLength(); };
    const auto where = [&] {
        const QRect frame = frameOf(dialog);
        return QStringLiteral("dialog at %1,%2 %3x%4, expected at %5,%6")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(expected().x())
            .arg(expected().y());
    };
    // Centres of odd sizes differ by a pixel.
    QTRY_VERIFY2_WITH_TIMEOUT(offBy() <= 2, qPrintable(where()), 20000);
    QVERIFY2(area.contains(frameOf(dialog)), qPrintable(where()));
}

void tst_WindowScreenKeeper::dialogKeepsItsSizeInAFrameBeingBuilt_data()
{
    QTest::addColumn<QSize>("screen");
    // The frame is already built for the size the dialog was shown at, while the window is told
    // the size its handle was made with (a dialog whose handle was made before it was sized).
    QTest::addColumn<bool>("staleSize");
    for (const QSize& screen : ScreenOfSize::sizes()) {
        QTest::newRow(qPrintable(ScreenOfSize::name(screen))) << screen << false;
        QTest::newRow(qPrintable(ScreenOfSize::name(screen) + QStringLiteral(", the handle's first size told")))
            << screen << true;
    }
}

// A window manager takes a window in by putting it into a frame window of its own, which it
// sizes afterwards: on a busy machine the program sees the window in a frame of 1 x 1 meanwhile.
// Here the test is that manager, and the frame stays 1 x 1 until the dialog has had its events.
void tst_WindowScreenKeeper::dialogKeepsItsSizeInAFrameBeingBuilt()
{
    QFETCH(QSize, screen);
    QFETCH(bool, staleSize);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        QSKIP("needs an X server");
    const QRect area = available();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Read from colony analyser database"));
    dialog.resize(area.width() * 2 / 3, area.height() * 2 / 3);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize size = dialog.size();
    MovesSeen moves;
    dialog.installEventFilter(&moves);

    // A border of 1 and a title bar of 25 where the frame is built.
    const QMargins border = staleSize ? QMargins(1, 25, 1, 1) : QMargins();
    QSize kept;
    {
        const ManagerFrame frame(connection, &dialog, QRect(QPoint(), staleSize ? size.grownBy(border) : QSize(1, 1)),
                                 QPoint(border.left(), border.top()), border, staleSize ? QSize(100, 30) : size);
        // The program has handled the move, with the frame as it is meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(moves.count > 0, 20000);
        // What the window is on the server: a size told for a moment is not asked for.
        kept = frame.clientSize();
    }
    QCOMPARE(kept, size);
}

void tst_WindowScreenKeeper::dialogCentredByTheFrameItGets_data()
{
    QTest::addColumn<QSize>("screen");
    // The dialog's handle is made before it is sized, as a message box makes its own.
    QTest::addColumn<bool>("handleBefore");
    for (const QSize& screen : ScreenOfSize::sizes()) {
        QTest::newRow(qPrintable(ScreenOfSize::name(screen))) << screen << false;
        QTest::newRow(qPrintable(ScreenOfSize::name(screen) + QStringLiteral(", handle made before"))) << screen << true;
    }
}

// A window manager frames a dialog after it has carried out what the program asked, and on a busy
// machine it runs ahead of what the program has heard: the dialog is centred again by the frame it
// gets, at the size it was shown at. A handle made before kept the size it was made with (100 x 30)
// until the show, and the dialog's first move went out with it: told that size back while the
// server had already sized the window, the program took the difference for a frame, and the
// dialog stayed where it was when the real frame came (low by half a title bar), or at 100 x 30.
void tst_WindowScreenKeeper::dialogCentredByTheFrameItGets()
{
    QFETCH(QSize, screen);
    QFETCH(bool, handleBefore);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    if (!x11Connection())
        QSKIP("needs an X server");
    const QRect area = available();
    // Its window is hidden: the dialog is centred on the screen.
    QWidget window;
    QDialog dialog(&window);
    if (handleBefore)
        dialog.winId();
    const QSize size = area.size() / 3;
    dialog.resize(size);
    const QMargins border(1, 20, 1, 5);
    LaggingWindowManager manager(border);
    QVERIFY(manager.redirects());
    dialog.show();
    QVERIFY(manager.takeIn(&dialog));
    QVERIFY(dialog.isActiveWindow());
    QRect centred(QPoint(), size.grownBy(border));
    centred.moveCenter(area.center());
    QCOMPARE(manager.client(), centred.marginsRemoved(border));
    QCOMPARE(manager.clientSize(), size);
    QCOMPARE(WindowScreenKeeper::frame(&dialog), centred);
}

void tst_WindowScreenKeeper::frameKeptWhileAMoveIsOnItsWay_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize& screen : ScreenOfSize::sizes())
        QTest::newRow(qPrintable(ScreenOfSize::name(screen))) << screen;
}

// A framed window moved beyond the screen's right edge (as a restored geometry puts it) is fitted
// while its handle has been told a place its widget has not heard of yet, as between the toolkit
// taking news of a move from the window system and handing it on (the handle's own move stands in
// for that news here), or while a fit of the keeper's own is on its way. The window is moved in by
// its frame, to the edge. Judged by the widget's place, the frame passed for unknown: the window
// was moved in by the usual frame, 3 px short of the edge, and the news that came after told it
// the place it had asked for, so it stayed there.
void tst_WindowScreenKeeper::frameKeptWhileAMoveIsOnItsWay()
{
    QFETCH(QSize, screen);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    if (!x11Connection())
        QSKIP("needs an X server");
    const QRect area = available();
    QWidget window;
    const QSize size = area.size() / 3;
    window.setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    const QMargins border(1, 20, 1, 5);
    LaggingWindowManager manager(border);
    QVERIFY(manager.redirects());
    window.show();
    QVERIFY(manager.takeIn(&window));

    window.move(area.right() - size.width() / 2, window.y());
    QWindow* handle = window.windowHandle();
    handle->setPosition(handle->position() - QPoint(0, area.height() / 10));
    WindowScreenKeeper::fit(&window);
    QTRY_VERIFY_WITH_TIMEOUT(manager.settled(), 20000);
    QCOMPARE(manager.client().right(), area.right() - border.right());
    QCOMPARE(manager.clientSize(), size);
}

void tst_WindowScreenKeeper::finishedFrameIsTaken_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QMargins>("border");
    // The frame is as large as the window and the border; else 1 x 1.
    QTest::addColumn<bool>("built");
    // The window is where the border puts it in the frame; else still at the frame's corner.
    QTest::addColumn<bool>("movedIn");
    for (const QSize& screen : ScreenOfSize::sizes()) {
        const QString name = ScreenOfSize::name(screen);
        QTest::newRow(qPrintable(name + QStringLiteral(", borders 4 and 1")))
            << screen << QMargins(4, 25, 1, 1) << true << true;
        QTest::newRow(qPrintable(name + QStringLiteral(", borders 0 and 2")))
            << screen << QMargins(0, 20, 2, 3) << true << true;
        QTest::newRow(qPrintable(name + QStringLiteral(", borders 4 and 1, frame of 1 x 1")))
            << screen << QMargins(4, 25, 1, 1) << false << true;
        // As a manager on a busy machine may show it: the frame sized, the window not yet below
        // the title bar. Centred by it, a dialog stood a title bar's height too high.
        QTest::newRow(qPrintable(name + QStringLiteral(", borders 1 and 1, window at the frame's corner")))
            << screen << QMargins(1, 20, 1, 5) << true << false;
    }
}

// No window manager promises the same border on either side: a frame as large as the window and
// the borders the manager told, with the window inside those borders, is the window's, whatever
// they are; one of another size, or with the window elsewhere in it, is still being built.
void tst_WindowScreenKeeper::finishedFrameIsTaken()
{
    QFETCH(QSize, screen);
    QFETCH(QMargins, border);
    QFETCH(bool, built);
    QFETCH(bool, movedIn);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        QSKIP("needs an X server");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Colony settings"));
    window.resize(available().size() / 2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize size = window.size();
    MovesSeen moves;
    window.installEventFilter(&moves);

    const QSize frameSize = built ? size.grownBy(border) : QSize(1, 1);
    const ManagerFrame frame(connection, &window, QRect(QPoint(), frameSize), movedIn ? QPoint(border.left(), border.top()) : QPoint(),
                             border, size);
    QTRY_VERIFY_WITH_TIMEOUT(moves.count > 0, 20000);
    const QRect expected = built && movedIn ? QRect(QPoint(0, 0), frameSize) : window.geometry();
    QCOMPARE(WindowScreenKeeper::frame(&window), expected);
}

// A window manager restoring a window it maximised puts the frame of a normal window around it
// while the window still has the maximised size, and sizes the window after. That frame is the
// manager's: the keeper fits no window to it, also one it fitted maximised before its frame was
// known (as it shows). Fitted to it, the window asked to be smaller than the screen's area, and the
// size the manager restored it to next was lost.
void tst_WindowScreenKeeper::restoringManagersFrameIsLeftToIt()
{
    ZELVORIN_ON_SCREEN_OF_SIZE(QSize(1366, 768));
    if (!x11Connection())
        QSKIP("needs an X server");
    const QRect area = available();
    SilentWindowManager manager;
    QVERIFY(manager.isRunning());
    QWidget window;
    window.setGeometry(QRect(area.topLeft() + QPoint(200, 150), QSize(600, 400)));
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    const auto client = xcb_window_t(window.winId());
    MovesSeen moves;
    window.installEventFilter(&moves);
    manager.sizeRequests(client);

    // No longer maximised, in a normal frame around the maximised size.
    const QMargins border(1, 20, 1, 5);
    const QRect maximised = area.marginsRemoved(QMargins(0, border.top(), 0, 0));
    xcb_connection_t* connection = manager.connection();
    xcb_intern_atom_reply_t* state = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 13, "_NET_WM_STATE"), nullptr);
    QVERIFY(state);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, client, state->atom, XCB_ATOM_ATOM, 32, 0, nullptr);
    std::free(state);
    const ManagerFrame frame(connection, &window, maximised.marginsAdded(border), QPoint(border.left(), border.top()),
                             border, maximised.size());
    xcb_map_window(connection, client);
    xcb_flush(connection);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isMaximized() && moves.count > 0, 20000);
    QCoreApplication::processEvents();
    // What the program asked meanwhile has reached the server.
    std::free(xcb_get_input_focus_reply(x11Connection(), xcb_get_input_focus(x11Connection()), nullptr));
    QCOMPARE(manager.sizeRequests(client), 0);
    QCOMPARE(window.size(), maximised.size());
}

// A window maximised by the keeper where no manager ran, taken in maximised by one that came
// later, restored by the program: the keeper asks for the normal place it kept. The manager tells
// the normal border first, then gives the window the place it kept for it (the maximised client
// area, framed beyond the screen) and only then carries out the keeper's request. That frame is
// the manager's: fitted to it, the window asked for a place the manager carried out last.
void tst_WindowScreenKeeper::windowRestoredUnderALateManagerKeepsItsNormalPlace()
{
    ZELVORIN_ON_SCREEN_OF_SIZE(QSize(1366, 768));
    if (!x11Connection())
        QSKIP("needs an X server");
    const QRect area = available();
    const QRect normal(area.topLeft() + QPoint(160, 110), QSize(600, 400));
    QWidget window;
    window.setGeometry(normal);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowScreenKeeper::maximise(&window, normal);
    QVERIFY(WindowScreenKeeper::fit(&window));
    QCOMPARE(window.geometry(), area);

    SilentWindowManager manager;
    QVERIFY(manager.isRunning());
    const auto client = xcb_window_t(window.winId());
    const QMargins maximisedBorder(0, 19, 0, 0);
    const QRect maximised = area.marginsRemoved(maximisedBorder);
    ManagerFrame frame(manager.connection(), &window, area, QPoint(0, maximisedBorder.top()), maximisedBorder,
                       maximised.size());
    QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), maximised, 20000);
    QVERIFY(window.isMaximized());
    manager.sizeRequests(client);

    frame.tellBorder(QMargins(1, 20, 1, 5));
    window.showNormal();
    QCOMPARE(window.geometry(), normal);
    QCOMPARE(manager.sizeRequests(client), 1);
    MovesSeen moves;
    window.installEventFilter(&moves);
    frame.place(area);
    QTRY_VERIFY_WITH_TIMEOUT(moves.count > 0, 20000);
    QCoreApplication::processEvents();
    // What the program asked meanwhile has reached the server.
    std::free(xcb_get_input_focus_reply(x11Connection(), xcb_get_input_focus(x11Connection()), nullptr));
    QCOMPARE(manager.sizeRequests(client), 0);
    QCOMPARE(window.geometry(), area);
}

// A manager may put a window back below the least size it was told (icewm restores a maximised
// window to the size it had before its panels grew): at its next layout pass the window asks for
// its least size again. Told only once, it stood narrower than its least, its panels cut off, and
// came back wider at the next start.
void tst_WindowScreenKeeper::windowPutBelowItsLeastSizeAsksForIt()
{
    QMainWindow window;
    auto* content = new QWidget;
    content->setMinimumSize(500, 300);
    window.setCentralWidget(content);
    window.setGeometry(QRect(available().topLeft() + QPoint(100, 100), QSize(600, 400)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.minimumWidth(), 500);
    // As the manager puts it, past the toolkit's own bounds.
    window.windowHandle()->resize(400, 400);
    QTRY_COMPARE(window.width(), 400);
    content->updateGeometry();
    QTRY_COMPARE(window.width(), 500);
    QCOMPARE(window.height(), 400);
}

// An editor taller and wider than its dock's default room: the dock scrolls it downwards and
// is made as wide as the editor beside the scroll bar, so nothing is cut at its right.
void tst_WindowScreenKeeper::windowTakenInAtTheCornerStaysAsItCame_data()
{
    QTest::addColumn<QSize>("screen");
    // The layout's window is larger than the screen: fitted to it as it shows.
    QTest::addColumn<bool>("larger");
    // Its frame fills the screen: it fits there, but not in the usual frame the keeper assumes
    // before the manager's is known.
    QTest::addColumn<bool>("filling");
    // Fitted again before the manager has framed it, as a layout restored into it is.
    QTest::addColumn<bool>("fittedAgain");
    for (const QSize& screen : ScreenOfSize::sizes()) {
        const QString name = ScreenOfSize::name(screen);
        QTest::newRow(qPrintable(name)) << screen << false << false << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", a layout larger than the screen")))
            << screen << true << false << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", a frame filling the screen")))
            << screen << false << true << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", a frame filling the screen, fitted again")))
            << screen << false << true << true;
    }
}

// A window manager taking a window in may tell it first of a frame built at the screen's corner,
// the window in it, and put the frame where the window was mapped only after the program has
// handled that. Fitted by that frame from the corner, a restored window moved itself there; one
// fitted to a smaller screen passed for moved by the operator, and the layout it came with was
// saved over with the fitted one.
void tst_WindowScreenKeeper::windowTakenInAtTheCornerStaysAsItCame()
{
    QFETCH(QSize, screen);
    QFETCH(bool, larger);
    QFETCH(bool, filling);
    QFETCH(bool, fittedAgain);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    if (!x11Connection())
        QSKIP("needs an X server");
    const QRect area = available();
    const QMargins border(1, 20, 1, 5);
    const QRect left = filling ? area.marginsRemoved(border)
                               : QRect(area.topLeft() + QPoint(area.width() / 5, area.height() / 5),
                                       larger ? area.size() + QSize(200, 150) : area.size() / 2);
    QByteArray file;
    {
        QWidget before;
        before.setGeometry(left);
        file = before.saveGeometry();
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Colony settings"));
    QVERIFY(window.restoreGeometry(file));
    WindowFittedLayout::geometryTaken(&window, file);
    LaggingWindowManager manager(border);
    QVERIFY(manager.redirects());
    window.show();
    if (fittedAgain)
        WindowScreenKeeper::fit(&window);
    QVERIFY(manager.takeIn(&window, true));
    QVERIFY(area.contains(manager.client().marginsAdded(border)));
    if (!larger)
        QCOMPARE(manager.client(), left);
    QVERIFY(WindowFittedLayout::standsAsItCame(&window));
    QCOMPARE(WindowFittedLayout::geometryToSave(&window), file);
}

// A window that stood as its layout came, grown by the program to the least size of what it shows
// (panels as a start on another screen arranged them), is saved as its file held it, its docks as
// they came too: the size is the program's, and not the one the operator left. Also where it grows
// as it first shows.
void tst_WindowScreenKeeper::windowGrownToItsLeastSizeStaysAsItCame_data()
{
    QTest::addColumn<bool>("grownAsShown");
    QTest::newRow("grown once shown") << false;
    QTest::newRow("grown as it shows") << true;
}

void tst_WindowScreenKeeper::windowGrownToItsLeastSizeStaysAsItCame()
{
    QFETCH(bool, grownAsShown);
    const QRect left(available().topLeft() + QPoint(40, 40), QSize(400, 300));
    QByteArray file;
    {
        QMainWindow before;
        before.setGeometry(left);
        file = before.saveGeometry();
    }
    QMainWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    auto* panel = new QDockWidget(QStringLiteral("Panel"));
    panel->setObjectName(QStringLiteral("P"));
    window.addDockWidget(Qt::LeftDockWidgetArea, panel);
    QVERIFY(window.restoreGeometry(file));
    WindowFittedLayout::geometryTaken(&window, file);
    if (grownAsShown)
        content->setMinimumSize(500, 350);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QByteArray state;
    if (!grownAsShown) {
        QVERIFY(WindowFittedLayout::standsAsItCame(&window));
        state = window.saveState(0);
        WindowFittedLayout::stateFitted(&window, state, state);
        content->setMinimumSize(500, 350);
    }
    QTRY_VERIFY(window.width() >= 500 && window.height() >= 350);
    QCOMPARE(WindowFittedLayout::geometryToSave(&window), file);
    if (!grownAsShown) {
        QVERIFY(window.saveState(0) != state);
        QCOMPARE(WindowFittedLayout::stateToSave(&window, window.saveState(0)), state);
    }
}

void tst_WindowScreenKeeper::windowOverTheMenuBarGoesBelowItOnlyFromAnotherScreen_data()
{
    // Client area in screen sizes relative to the available area, with room for the usual frame.
    QTest::addColumn<QRectF>("restored");
    QTest::addColumn<bool>("below");
    QTest::newRow("left over the menu bar on this screen") << QRectF(0.2, 0.01, 0.4, 0.8) << false;
    QTest::newRow("from a larger screen, beyond its corner") << QRectF(0.7, 0.3, 0.5, 1.2) << true;
}

// A floating panel the operator left over his window's menu bar comes back there; one from a
// larger screen that lands over it as it is brought onto this one goes below it, within reach of
// the commands. Before, every restore moved it below: a panel left a few px over the menu bar came
// back lower and shorter.
void tst_WindowScreenKeeper::windowOverTheMenuBarGoesBelowItOnlyFromAnotherScreen()
{
    QFETCH(QRectF, restored);
    QFETCH(bool, below);
    const QRect area = available();
    const QMargins usual = WindowScreenKeeper::usualFrame();
    const QRect menuBar(area.left(), area.top() + usual.top(), area.width(), 25);
    const QRect asked(area.left() + int(restored.x() * area.width()), menuBar.top() + int(restored.y() * area.height()),
                      int(restored.width() * area.width()), int(restored.height() * area.height()));
    QWidget panel(nullptr, Qt::Tool);
    panel.setGeometry(asked);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(WindowScreenKeeper::fit(&panel, menuBar));
    const QRect frame = WindowScreenKeeper::frame(&panel).marginsAdded(
        WindowScreenKeeper::frame(&panel) == panel.geometry() ? usual : QMargins());
    QVERIFY(area.contains(frame));
    if (below) {
        QCOMPARE(frame.top(), menuBar.bottom() + 1);
    } else {
        QVERIFY(frame.intersects(menuBar));
        QCOMPARE(panel.geometry(), asked);
    }
}

void tst_WindowScreenKeeper::editorColumnScrollsOnlyDownwards()
{
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("picture")));
    auto* dock = new QDockWidget(QStringLiteral("Settings"), &window);
    auto* editor = new QWidget;
    auto* rows = new QVBoxLayout(editor);
    for (int i = 0; i < 40; ++i)
        rows->addWidget(row(editor, 10));
    dock->setWidget(WindowScreenKeeper::scrollArea(editor, dock));
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.resize(editor->minimumSizeHint().width() * 2, editor->minimumSizeHint().height() / 3);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* area = qobject_cast<QScrollArea*>(dock->widget());
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    QVERIFY(editor->width() >= editor->minimumSizeHint().width());
}

// An editor's pages taller than their room scroll in a column; the buttons below them in the
// editor's layout stay in view, whole.
void tst_WindowScreenKeeper::downwardsColumnKeepsTheRowBesideIt()
{
    QWidget editor;
    auto* layout = new QVBoxLayout(&editor);
    auto* pages = new QWidget(&editor);
    auto* rows = new QVBoxLayout(pages);
    for (int i = 0; i < 40; ++i)
        rows->addWidget(row(pages, 4));
    layout->addWidget(pages);
    auto* save = new QPushButton(QStringLiteral("Save"), &editor);
    layout->addWidget(save);
    QVERIFY(!WindowScreenKeeper::scrollDownwards(&editor));
    QVERIFY(WindowScreenKeeper::scrollDownwards(pages));
    auto* column = qobject_cast<QScrollArea*>(layout->itemAt(0)->widget());
    QVERIFY(column);
    QCOMPARE(column->widget(), pages);
    QCOMPARE(layout->itemAt(1)->widget(), save);

    editor.resize(pages->minimumSizeHint().width() * 2, pages->minimumSizeHint().height() / 4);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTRY_VERIFY(column->verticalScrollBar()->maximum() > 0);
    QCOMPARE(column->horizontalScrollBar()->maximum(), 0);
    for (const bool end : {true, false}) {
        column->verticalScrollBar()->setValue(end ? column->verticalScrollBar()->maximum() : 0);
        QTRY_COMPARE(save->visibleRegion().boundingRect(), save->rect());
    }
}

void tst_WindowScreenKeeper::panelsWithoutRoomShareOnePlace_data()
{
    // Each panel's least width, of the available width; the pages take 0.3 of it.
    QTest::addColumn<double>("panelWidth");
    // The right panel floats and is docked again, else it is opened.
    QTest::addColumn<bool>("dockedAgain");
    QTest::addColumn<bool>("together");
    QTest::newRow("opened") << 0.4 << false << true;
    QTest::newRow("docked again") << 0.4 << true << true;
    QTest::newRow("room for both") << 0.25 << false << false;
    QTest::newRow("no room beside the pages even together") << 0.8 << false << true;
}

// A panel opened or docked again on the other side of a main window, where both need more room
// than the screen has beside the pages, joins the one docked already; the window stays on the
// screen. Where there is room, each keeps its side. The window's least size, which its manager
// goes by, never asks for more than the screen has: not even where one place beside the pages does.
void tst_WindowScreenKeeper::panelsWithoutRoomShareOnePlace()
{
    QFETCH(double, panelWidth);
    QFETCH(bool, dockedAgain);
    QFETCH(bool, together);
    const QRect area = available();
    QMainWindow window;
    auto* pages = new QLabel(QStringLiteral("pages"));
    pages->setMinimumWidth(int(0.3 * area.width()));
    window.setCentralWidget(pages);
    const auto panel = [&](const QString& name, Qt::DockWidgetArea side) {
        auto* dock = new QDockWidget(name, &window);
        dock->setObjectName(name);
        auto* content = new QLabel(name);
        content->setMinimumWidth(int(panelWidth * area.width()));
        dock->setWidget(content);
        window.addDockWidget(side, dock);
        return dock;
    };
    QDockWidget* left = panel(QStringLiteral("left"), Qt::LeftDockWidgetArea);
    QDockWidget* right = panel(QStringLiteral("right"), Qt::RightDockWidgetArea);
    if (dockedAgain)
        right->setFloating(true);
    else
        right->hide();
    window.setGeometry(QRect(area.topLeft(), QSize(int(0.9 * area.width()), area.height() / 2)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(area.contains(window.frameGeometry()));

    if (dockedAgain)
        right->setFloating(false);
    else
        right->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(window.tabifiedDockWidgets(left).contains(right), together);
    QCOMPARE(window.dockWidgetArea(right), together ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
    QVERIFY2(area.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())
                            .arg(area.width())
                            .arg(area.height())));
    QVERIFY2(window.minimumWidth() <= area.width(), qPrintable(QString::number(window.minimumWidth())));
    // As wide as its layout needs, where the screen has room for that.
    const int room = area.width() - (window.frameGeometry().width() - window.width());
    QVERIFY(window.width() >= std::min(window.minimumSizeHint().width(), room));
}

QTEST_MAIN(tst_WindowScreenKeeper)
#include "tst_WindowScreenKeeper.moc"
