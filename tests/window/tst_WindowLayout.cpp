#include "Gui_Helper.h"
#include "Gui_Helper_ScrollColumn.h"
#include "MutationLoop.h"
#include "PanelsInView.h"
#include "QuendralLibrary.h"
#include "ScreenOfSize.h"
#include "ManagerFrame.h"
#include "SilentWindowManager.h"
#include "WidgetInput.h"
#include "WindowDockPlaces.h"
#include "WindowLayout.h"
#include "WindowLayoutRecords.h"
#include "WindowLayoutStore.h"
#include "WindowManager.h"
#include "WindowScreenKeeper.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QMainWindow>
#include <QSplitter>
#include <QDataStream>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

#include <functional>

namespace {

// A main window W with a central splitter S of two panes, a dock widget and a tool bar.
struct LayoutWindow
{
    QMainWindow window;
    QSplitter* splitter = nullptr;

    LayoutWindow()
    {
        window.setObjectName(QStringLiteral("W"));
        splitter = new QSplitter(Qt::Horizontal, &window);
        splitter->setObjectName(QStringLiteral("S"));
        splitter->addWidget(new QLabel(QStringLiteral("left")));
        splitter->addWidget(new QLabel(QStringLiteral("right")));
        window.setCentralWidget(splitter);
        auto* dock = new QDockWidget(QStringLiteral("Dock"), &window);
        dock->setObjectName(QStringLiteral("D"));
        dock->setWidget(new QLabel(QStringLiteral("dock")));
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        window.resize(600, 400);
    }
};

// A main window W of settings panels as the program's: three tabbed on the left, one on the right.
struct PanelsWindow
{
    QMainWindow window;

    PanelsWindow()
    {
        window.setObjectName(QStringLiteral("W"));
        window.setCentralWidget(new QLabel(QStringLiteral("pages")));
        QList<QDockWidget*> docks;
        for (const char* name : {"A", "B", "C", "R"}) {
            auto* dock = new QDockWidget(QString::fromLatin1(name), &window);
            dock->setObjectName(QString::fromLatin1(name));
            dock->setWidget(new QLabel(QString::fromLatin1(name)));
            window.addDockWidget(Qt::LeftDockWidgetArea, dock);
            docks << dock;
        }
        window.tabifyDockWidget(docks[0], docks[1]);
        window.tabifyDockWidget(docks[0], docks[2]);
        window.addDockWidget(Qt::RightDockWidgetArea, docks[3]);
        window.resize(1000, 700);
    }
};

QString layoutFile(const QString& name)
{
    return QStringLiteral("settings/window/") + name;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What another program saves while this one takes its turn for a file.
QString g_savedMeanwhilePath;
QByteArray g_savedMeanwhileBytes;

void saveMeanwhile(const QString& path)
{
    if (path != g_savedMeanwhilePath)
        return;
    WindowLayoutStore::setBeforeTurnHook(nullptr);
    writeFile(path, g_savedMeanwhileBytes);
}

// The state saved from a window 1200 px wide whose panel was widened to 700 px; empty where the
// window did not show or the panel did not take that width. shown: the window made and shown.
QByteArray savedWithAWidePanel(const std::function<bool(LayoutWindow& window, int width)>& shown)
{
    LayoutWindow wide;
    if (!shown(wide, 1200))
        return {};
    auto* dock = wide.window.findChild<QDockWidget*>();
    wide.window.resizeDocks({dock}, {700}, Qt::Horizontal);
    wide.window.layout()->activate();
    if (dock->width() != 700 || !WindowLayout::saveWindowState(&wide.window))
        return {};
    return wide.window.saveState(0);
}

// Content that asks for more room than a screen has, and can do with little.
class LargerThanScreens : public QWidget
{
public:
    QSize sizeHint() const override { return {5000, 4000}; }
    QSize minimumSizeHint() const override { return {50, 50}; }
};

} // namespace

class tst_WindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layoutRoundTrip();
    void automationServerNames();
    void layoutFileNames_data();
    void layoutFileNames();
    void missingFilesChangeNothing();
    void damagedFilesChangeNothing_data();
    void damagedFilesChangeNothing();
    void refusedFileSavedMeanwhileStays_data();
    void refusedFileSavedMeanwhileStays();
    void missingFolderFailsSave();
    void saveReplacesLongerFile();
    void splitterHandleWidthSurvivesRestore();
    void splitterLeftAsItCameIsSavedAsItCame_data();
    void splitterLeftAsItCameIsSavedAsItCame();
    void splitterWeights_data();
    void splitterWeights();
    void splitterSizesFollowTheRoomUntilMoved();
    void splitterSizesComeBackOnReset_data();
    void splitterSizesComeBackOnReset();
    void turnedSplitterKeepsTheSizesOfEachOrientation_data();
    void turnedSplitterKeepsTheSizesOfEachOrientation();
    void arrangedPanesTellTheirWindowTheirLeastSize();
    void saveBeforeTheManagersAnswerKeepsTheLayout_data();
    void saveBeforeTheManagersAnswerKeepsTheLayout();
    void restoredLayoutStaysOnScreen();
    void docksSqueezedIntoASmallerWindowAreSavedAsTheyCame();
    void leastSizeChangedBeforeTheRestoreIsFittedTo();
    void windowShownBeforeItsLayoutKeepsItsSize();
    void pagesWideBeforeTheRestoreLeaveTheDocksTheirWidth();
    void docksNarrowedWithTheWindowFittedToItsScreenAreSavedAsTheyCame();
    void layoutResizedByItsManagerIsSavedAsItCame_data();
    void layoutResizedByItsManagerIsSavedAsItCame();
    void floatingPanelFittedIsSavedAsItCame_data();
    void floatingPanelFittedIsSavedAsItCame();
    void maximisedLayoutWaitsForTheMaximisedSize_data();
    void maximisedLayoutWaitsForTheMaximisedSize();
    void maximisedLayoutWithoutNormalSize();
    void geometryFromAnotherScreen_data();
    void geometryFromAnotherScreen();
    void damagedCopiesLeaveAWorkingWindow_data();
    void damagedCopiesLeaveAWorkingWindow();
    void damagedStatesLeaveEveryPanelInView();
    void normalGeometryForScreen_data();
    void normalGeometryForScreen();
    void entriesThatAreNoFiles_data();
    void entriesThatAreNoFiles();

private:
    QTemporaryDir m_folder;
    QString m_previousFolder;
};

void tst_WindowLayout::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_previousFolder = QDir::currentPath();
    // The handle pictures come from the source tree; the library's start is not needed.
    QDir::addSearchPath(QStringLiteral("pictures"),
                        qEnvironmentVariable("ZELVORIN_SOURCE_DIR", QStringLiteral(__FILE__ "/../../.."))
                            + QStringLiteral("/resources/pictures"));
}

void tst_WindowLayout::init()
{
    // A fresh program folder per test, with the layout folder present.
    const QString folder = m_folder.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction())
        + QLatin1Char('_') + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/settings/window")));
    QVERIFY(QDir::setCurrent(folder));
}

void tst_WindowLayout::cleanup()
{
    QDir::setCurrent(m_previousFolder);
}

void tst_WindowLayout::layoutRoundTrip()
{
    QByteArray geometry, state, splitterState;
    {
        LayoutWindow saved;
        saved.window.resize(640, 420);
        saved.splitter->setSizes({100, 400});
        geometry = saved.window.saveGeometry();
        state = saved.window.saveState(0);
        splitterState = saved.splitter->saveState();
        QVERIFY(WindowLayout::saveWindowLayout(&saved.window));
    }
    // Each file holds exactly Qt's bytes.
    QFile file(layoutFile(QStringLiteral("W.windowgeometry")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), geometry);
    file.close();
    file.setFileName(layoutFile(QStringLiteral("W.windowstate")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), state);
    file.close();
    file.setFileName(layoutFile(QStringLiteral("W_S.splittergeometry")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), splitterState);
    file.close();

    LayoutWindow restored;
    QVERIFY(WindowLayout::restoreWindowLayout(&restored.window));
    QCOMPARE(restored.window.size(), QSize(640, 420));
    QCOMPARE(restored.splitter->saveState(), splitterState);
}

void tst_WindowLayout::automationServerNames()
{
    LayoutWindow window;
    QVERIFY(WindowLayout::saveWindowLayout(&window.window));
    QVERIFY(QuendralLibrary::Start(QStringLiteral("tst_WindowLayout_server"), QStringLiteral("1.0"),
                                   QStringLiteral("2024"), nullptr, true) == 0);
    QVERIFY(QuendralLibrary::IsAutomationServer());
    QCOMPARE(WindowLayout::windowGeometryPath(QStringLiteral("W")), layoutFile(QStringLiteral("W.COM.windowgeometry")));
    QCOMPARE(WindowLayout::splitterStatePath(QStringLiteral("W"), QStringLiteral("S")),
             layoutFile(QStringLiteral("W_S.COM.splittergeometry")));
    // The server set starts empty and never reads the stand-alone files.
    QVERIFY(!WindowLayout::restoreWindowLayout(&window.window));
    window.window.resize(300, 200);
    window.splitter->setSizes({50, 250});
    const QByteArray serverSplitter = window.splitter->saveState();
    QVERIFY(WindowLayout::saveWindowLayout(&window.window));
    QVERIFY(QFile::exists(layoutFile(QStringLiteral("W.COM.windowgeometry"))));
    QVERIFY(QFile::exists(layoutFile(QStringLiteral("W.COM.windowstate"))));
    QVERIFY(QFile::exists(layoutFile(QStringLiteral("W_S.COM.splittergeometry"))));
    QuendralLibrary::Stop();
    QuendralLibrary::Start(QStringLiteral("tst_WindowLayout_server"), QStringLiteral("1.0"), QStringLiteral("2024"),
                           nullptr, false);
    QuendralLibrary::Stop();
    QVERIFY(!QuendralLibrary::IsAutomationServer());

    // Stand-alone again: the stand-alone layout comes back, not the server's.
    LayoutWindow standAlone;
    QVERIFY(WindowLayout::restoreWindowLayout(&standAlone.window));
    QCOMPARE(standAlone.window.size(), QSize(600, 400));
    QVERIFY(standAlone.splitter->saveState() != serverSplitter);
}

void tst_WindowLayout::layoutFileNames_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("splitterName");
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<QString>("splitter");
    QTest::newRow("plain") << "W" << "S" << "settings/window/W.windowgeometry" << "settings/window/W_S.splittergeometry";
    QTest::newRow("no window name") << "" << "S" << "" << "";
    QTest::newRow("no splitter name") << "W" << "" << "settings/window/W.windowgeometry" << "";
    QTest::newRow("path in the name") << "../W" << "S" << "" << "";
    QTest::newRow("dot dot") << ".." << "S" << "" << "";
}

void tst_WindowLayout::layoutFileNames()
{
    QFETCH(QString, windowName);
    QFETCH(QString, splitterName);
    QFETCH(QString, geometry);
    QFETCH(QString, splitter);
    QCOMPARE(WindowLayout::windowGeometryPath(windowName), geometry);
    QCOMPARE(WindowLayout::splitterStatePath(windowName, splitterName), splitter);

    // Unusable names are refused by the save functions too.
    QWidget widget;
    widget.setObjectName(windowName);
    QCOMPARE(WindowLayout::saveWindowGeometry(&widget), !geometry.isEmpty());
}

void tst_WindowLayout::missingFilesChangeNothing()
{
    LayoutWindow window;
    window.splitter->setSizes({120, 380});
    const QByteArray before = window.splitter->saveState();
    QVERIFY(!WindowLayout::restoreWindowLayout(&window.window));
    QCOMPARE(window.window.size(), QSize(600, 400));
    QCOMPARE(window.splitter->saveState(), before);
    QVERIFY(!WindowLayout::restoreWindowLayout(nullptr));
    QVERIFY(!WindowLayout::saveWindowLayout(nullptr));
    QWidget unnamed;
    QVERIFY(!WindowLayout::saveWindowLayout(&unnamed));
}

void tst_WindowLayout::damagedFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is not a layout\n");
    QTest::newRow("cut short") << QByteArray::fromHex("01d9d0cb000300000000");
}

void tst_WindowLayout::damagedFilesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(writeFile(layoutFile(QStringLiteral("W.windowgeometry")), bytes));
    QVERIFY(writeFile(layoutFile(QStringLiteral("W.windowstate")), bytes));
    QVERIFY(writeFile(layoutFile(QStringLiteral("W_S.splittergeometry")), bytes));
    LayoutWindow window;
    window.splitter->setSizes({120, 380});
    const QByteArray splitterBefore = window.splitter->saveState();
    const QByteArray stateBefore = window.window.saveState(0);
    // Readable files count as restored, whatever Qt made of them.
    QVERIFY(WindowLayout::restoreWindowLayout(&window.window));
    QCOMPARE(window.window.size(), QSize(600, 400));
    QCOMPARE(window.splitter->saveState(), splitterBefore);
    QCOMPARE(window.window.saveState(0), stateBefore);
}

void tst_WindowLayout::refusedFileSavedMeanwhileStays_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("part");
    QTest::newRow("geometry") << QStringLiteral("W.windowgeometry") << 0;
    QTest::newRow("state") << QStringLiteral("W.windowstate") << 1;
    QTest::newRow("splitter") << QStringLiteral("W_S.splittergeometry") << 2;
}

// Another program saves a good layout file between this one's reading the old bytes and their
// drop: its file stays.
void tst_WindowLayout::refusedFileSavedMeanwhileStays()
{
    QFETCH(QString, file);
    QFETCH(int, part);
    const QString path = layoutFile(file);
    QVERIFY(writeFile(path, "this is not a layout\n"));
    {
        LayoutWindow other;
        other.splitter->setSizes({100, 400});
        g_savedMeanwhileBytes = QByteArrayList{other.window.saveGeometry(), other.window.saveState(0),
                                               other.splitter->saveState()}.at(part);
    }
    g_savedMeanwhilePath = path;
    WindowLayoutStore::setBeforeTurnHook(&saveMeanwhile);
    LayoutWindow window;
    WindowLayout::restoreWindowLayout(&window.window);
    WindowLayoutStore::setBeforeTurnHook(nullptr);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), g_savedMeanwhileBytes);
}

void tst_WindowLayout::missingFolderFailsSave()
{
    QVERIFY(QDir(QStringLiteral("settings/window")).removeRecursively());
    LayoutWindow window;
    QVERIFY(!WindowLayout::saveWindowLayout(&window.window));
    QVERIFY(!WindowLayout::saveWindowGeometry(&window.window));
    QVERIFY(!WindowLayout::saveSplitterState(window.splitter));
    // The folder is not made by these functions.
    QVERIFY(!QDir(QStringLiteral("settings/window")).exists());
}

void tst_WindowLayout::saveReplacesLongerFile()
{
    const QString path = layoutFile(QStringLiteral("W.windowgeometry"));
    QVERIFY(writeFile(path, QByteArray(20000, 'x')));
    LayoutWindow window;
    QVERIFY(WindowLayout::saveWindowGeometry(&window.window));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), window.window.saveGeometry());
    // No temporary file is left beside it.
    QCOMPARE(QDir(QStringLiteral("settings/window")).entryList(QDir::Files), QStringList{QStringLiteral("W.windowgeometry")});
}

void tst_WindowLayout::splitterHandleWidthSurvivesRestore()
{
    LayoutWindow window;
    window.splitter->setHandleWidth(5);
    QVERIFY(WindowLayout::saveSplitterState(window.splitter));
    QVERIFY(Gui_Helper::setSplitterHandleStyle(window.splitter));
    QCOMPARE(window.splitter->handleWidth(), 20);
    QVERIFY(window.splitter->styleSheet().contains(QStringLiteral("pictures:/Symbols/QSplitter_horizontal.png")));
    QVERIFY(WindowLayout::restoreSplitterState(window.splitter));
    QCOMPARE(window.splitter->handleWidth(), 20);

    QSplitter vertical(Qt::Vertical);
    QVERIFY(Gui_Helper::setSplitterHandleStyle(&vertical));
    QVERIFY(vertical.styleSheet().contains(QStringLiteral("QSplitter_vertical.png")));
}

void tst_WindowLayout::splitterLeftAsItCameIsSavedAsItCame_data()
{
    // What becomes of the restored splitter: turned as a page arranges its panes on a smaller
    // screen, or a handle moved.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept");
    QTest::newRow("turned for a smaller screen") << QStringLiteral("turned") << true;
    QTest::newRow("a handle moved") << QStringLiteral("moved") << false;
}

// A splitter's state restored from its file is saved as the file held it while the operator moves
// no handle: the panes' sizes that followed the window (on a smaller screen, say) are no choice of
// his. A handle he moves is saved.
void tst_WindowLayout::splitterLeftAsItCameIsSavedAsItCame()
{
    QFETCH(QString, change);
    QFETCH(bool, kept);
    {
        LayoutWindow saved;
        saved.window.resize(900, 400);
        saved.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&saved.window));
        saved.splitter->setSizes({500, 300});
        QVERIFY(WindowLayout::saveSplitterState(saved.splitter));
    }
    QFile file(WindowLayout::splitterStatePath(QStringLiteral("W"), QStringLiteral("S")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray held = file.readAll();
    file.close();
    LayoutWindow window;
    window.window.resize(900, 400);
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QVERIFY(WindowLayout::restoreSplitterState(window.splitter));
    if (change == QLatin1String("turned")) {
        WindowLayout::turnSplitter(window.splitter, Qt::Vertical);
        QVERIFY(window.splitter->saveState() != held);
    } else {
        WidgetInput::dragSplitterHandle(window.splitter, -100);
    }
    QVERIFY(WindowLayout::saveSplitterState(window.splitter));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll() == held, kept);
}

void tst_WindowLayout::splitterWeights_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("no stored layout: the weights") << false;
    QTest::newRow("a stored layout wins") << true;
}

// Weights set while the splitter is still unlaid-out (as a page's constructor sets them) give
// the shares once it is shown; a layout restored before then is kept.
void tst_WindowLayout::splitterWeights()
{
    QFETCH(bool, stored);
    if (stored) {
        LayoutWindow saved;
        saved.window.resize(900, 400);
        saved.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&saved.window));
        saved.splitter->setSizes({500, 100});
        QVERIFY(WindowLayout::saveWindowLayout(&saved.window));
    }
    LayoutWindow window;
    window.window.resize(900, 400);
    WindowLayout::setSplitterWeights(window.splitter, {1, 2});
    QCOMPARE(WindowLayout::restoreWindowLayout(&window.window), stored);
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    const QList<int> sizes = window.splitter->sizes();
    QCOMPARE(sizes.size(), 2);
    if (stored)
        QVERIFY2(sizes[0] > 2 * sizes[1], qPrintable(QStringLiteral("%1 : %2").arg(sizes[0]).arg(sizes[1])));
    else
        QVERIFY2(qAbs(2 * sizes[0] - sizes[1]) <= 2 + window.splitter->handleWidth(),
                 qPrintable(QStringLiteral("%1 : %2").arg(sizes[0]).arg(sizes[1])));
}

// Sizes worked out from the length (a pane of a fixed size, the other the rest) follow the
// window as it settles and is resized, until the operator drags the handle: his sizes stay.
void tst_WindowLayout::splitterSizesFollowTheRoomUntilMoved()
{
    LayoutWindow window;
    constexpr int Fixed = 150;
    WindowLayout::setSplitterSizes(window.splitter, [](int length) { return QList<int>{length - Fixed, Fixed}; });
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QTRY_COMPARE(window.splitter->sizes().value(1), Fixed);
    window.window.resize(window.window.width() + 200, window.window.height());
    QTRY_COMPARE(window.splitter->sizes().value(1), Fixed);
    QVERIFY(window.splitter->sizes().value(0) > Fixed);

    // What the sizes depend on changed: they are worked out again.
    WindowLayout::resizeSplitterPanes(window.splitter);
    QCOMPARE(window.splitter->sizes().value(1), Fixed);

    // The operator's drag of the handle.
    WidgetInput::dragSplitterHandle(window.splitter, -100);
    const int dragged = window.splitter->sizes().value(1);
    QVERIFY2(dragged > Fixed + 50, qPrintable(QString::number(dragged)));
    window.window.resize(window.window.width() - 100, window.window.height());
    WindowLayout::resizeSplitterPanes(window.splitter);
    QTRY_VERIFY(window.splitter->sizes().value(1) != Fixed);
}

namespace {

// The sizes a divider has from the operator: a handle he moved, or a layout he left saved.
void addOperatorsSizes()
{
    QTest::addColumn<bool>("restored");
    QTest::newRow("handle moved by the operator") << false;
    QTest::newRow("state restored") << true;
}

bool saveOperatorsSizes(bool restored)
{
    if (!restored)
        return true;
    LayoutWindow saved;
    saved.window.show();
    if (!QTest::qWaitForWindowExposed(&saved.window))
        return false;
    saved.splitter->setSizes({100, 400});
    return WindowLayout::saveWindowLayout(&saved.window);
}

bool giveOperatorsSizes(LayoutWindow& window, bool restored)
{
    if (restored)
        return WindowLayout::restoreWindowLayout(&window.window);
    WidgetInput::dragSplitterHandle(window.splitter, -100);
    return true;
}

} // namespace

void tst_WindowLayout::splitterSizesComeBackOnReset_data()
{
    addOperatorsSizes();
}

// Where the operator moved the handle or a saved state replaced the sizes worked out from the
// length, a reset gives them back, arranged first, and they follow the window again. Held, the
// arrangement goes on over them (a state left on another screen, a move before a panel opened).
void tst_WindowLayout::splitterSizesComeBackOnReset()
{
    QFETCH(bool, restored);
    constexpr int Fixed = 150;
    QVERIFY(saveOperatorsSizes(restored));
    LayoutWindow window;
    int arranged = 0;
    WindowLayout::setSplitterSizes(
        window.splitter, [](int length) { return QList<int>{length - Fixed, Fixed}; }, [&arranged] { ++arranged; });
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QTRY_COMPARE(window.splitter->sizes().value(1), Fixed);
    QVERIFY(arranged > 0);
    QVERIFY(giveOperatorsSizes(window, restored));
    const int held = window.splitter->sizes().value(1);
    QVERIFY2(held > Fixed + 50, qPrintable(QString::number(held)));

    const auto widen = [&window] {
        const int width = window.splitter->width();
        window.window.resize(window.window.width() + 100, window.window.height());
        return QTest::qWaitFor([&] { return window.splitter->width() > width; });
    };
    arranged = 0;
    QVERIFY(widen());
    WindowLayout::resizeSplitterPanes(window.splitter);
    QVERIFY2(window.splitter->sizes().value(1) > Fixed + 50, qPrintable(QString::number(window.splitter->sizes().value(1))));
    QVERIFY(arranged > 0);

    arranged = 0;
    WindowLayout::resetSplitterPanes(window.splitter);
    QCOMPARE(window.splitter->sizes().value(1), Fixed);
    QVERIFY(arranged > 0);
    QVERIFY(widen());
    QCOMPARE(window.splitter->sizes().value(1), Fixed);
}

void tst_WindowLayout::turnedSplitterKeepsTheSizesOfEachOrientation_data()
{
    addOperatorsSizes();
}

// A divider turned to the other orientation (its page grown too narrow for its panes side by
// side) gets its first sizes there: the shares left in the other mean nothing in this one.
// Turned back (the page wide again), it has the sizes the operator left it with.
void tst_WindowLayout::turnedSplitterKeepsTheSizesOfEachOrientation()
{
    QFETCH(bool, restored);
    constexpr int Fixed = 150;
    QVERIFY(saveOperatorsSizes(restored));
    LayoutWindow window;
    // Styled, as the program's are: the handle's width goes with its picture.
    QVERIFY(Gui_Helper::setSplitterHandleStyle(window.splitter));
    WindowLayout::setSplitterSizes(window.splitter, [](int length) { return QList<int>{length - Fixed, Fixed}; });
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QTRY_COMPARE(window.splitter->sizes().value(1), Fixed);
    QVERIFY(giveOperatorsSizes(window, restored));
    const QList<int> left = window.splitter->sizes();
    QVERIFY2(left.value(1) > Fixed + 50, qPrintable(QString::number(left.value(1))));

    WindowLayout::turnSplitter(window.splitter, Qt::Vertical);
    QCOMPARE(window.splitter->orientation(), Qt::Vertical);
    QVERIFY(window.splitter->styleSheet().contains(QStringLiteral("QSplitter_vertical.png")));
    QCOMPARE(window.splitter->sizes().value(1), Fixed);
    WindowLayout::turnSplitter(window.splitter, Qt::Horizontal);
    QCOMPARE(window.splitter->sizes(), left);
    // Held until a reset, as the operator's sizes are.
    window.window.resize(window.window.width() + 100, window.window.height());
    WindowLayout::resizeSplitterPanes(window.splitter);
    QTRY_VERIFY(window.splitter->sizes().value(1) > Fixed + 50);
}

// Panes arranged anew as their splitter is resized (turned, a table given more rows) need another
// least size: the window deep above them has it at once. Passed up a level per pass of the event
// loop, a window that read its least size meanwhile took the one of before and grew to it.
void tst_WindowLayout::arrangedPanesTellTheirWindowTheirLeastSize()
{
    QMainWindow window;
    auto* page = new QWidget;
    auto* middle = new QWidget(page);
    (new QVBoxLayout(page))->addWidget(middle);
    auto* splitter = new QSplitter(Qt::Horizontal, middle);
    (new QVBoxLayout(middle))->addWidget(splitter);
    auto* picture = new QLabel(QStringLiteral("picture"));
    picture->setMinimumSize(200, 50);
    auto* table = new QLabel(QStringLiteral("table"));
    table->setMinimumSize(150, 50);
    splitter->addWidget(picture);
    splitter->addWidget(table);
    window.setCentralWidget(page);
    // Side by side where the splitter is wide, a table on top of each other where it is narrow.
    WindowLayout::setSplitterSizes(splitter, [](int) { return QList<int>(); }, [splitter, table] {
        const bool wide = splitter->width() >= 500;
        WindowLayout::turnSplitter(splitter, wide ? Qt::Horizontal : Qt::Vertical);
        table->setMinimumHeight(wide ? 50 : 120);
    });
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(splitter->orientation(), Qt::Horizontal);
    QVERIFY(window.minimumSizeHint().width() >= 350);
    // Made narrower and laid out: nothing else handled before the look.
    window.resize(420, 400);
    window.layout()->activate();
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    const QSize least = window.minimumSizeHint();
    QVERIFY2(least.width() < 350 && least.height() >= 50 + 120,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
}

// Saves a window's layout in the handling of the window's first sight (its first exposure), after
// the layout's own handling of it and before anything else the event loop holds, the window
// manager's answer or its bound among it.
class SaveAtFirstSight : public QObject {
public:
    // Before the layout's show: a filter installed later runs first.
    explicit SaveAtFirstSight(QMainWindow& window)
        : m_window(window)
    {
        window.winId();
        window.windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!saved && event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            saved = true;
            result = WindowLayout::saveWindowLayout(&m_window);
        }
        return false;
    }

    bool saved = false;
    bool result = false;

private:
    QMainWindow& m_window;
};

void tst_WindowLayout::saveBeforeTheManagersAnswerKeepsTheLayout_data()
{
    QTest::addColumn<bool>("seen");
    QTest::newRow("window never shown") << false;
    QTest::newRow("window shown, manager silent") << true;
}

// Saved while a window manager has not answered (one that answers late, or never), the layout is
// the one the operator left: a window the manager never showed leaves its files as they were; one
// it showed without telling where it stands gets the docks and dividers that waited for it, which
// its own default layout does not go over.
void tst_WindowLayout::saveBeforeTheManagersAnswerKeepsTheLayout()
{
    QFETCH(bool, seen);
    ZELVORIN_ON_SCREEN_OF_SIZE(QSize(1366, 768));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("a window manager of the test's needs an X server");
    QByteArray splitterState;
    {
        LayoutWindow saved;
        saved.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&saved.window));
        saved.window.addDockWidget(Qt::RightDockWidgetArea, saved.window.findChild<QDockWidget*>());
        saved.splitter->setSizes({100, 400});
        QVERIFY(WindowLayout::saveWindowLayout(&saved.window));
        splitterState = saved.splitter->saveState();
    }
    const QStringList names{QStringLiteral("W.windowgeometry"), QStringLiteral("W.windowstate"),
                            QStringLiteral("W_S.splittergeometry")};
    QList<QByteArray> left;
    for (const QString& name : names) {
        QFile file(layoutFile(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        left << file.readAll();
    }
    const SilentWindowManager manager;
    QVERIFY(manager.isRunning());
    LayoutWindow window;
    SaveAtFirstSight save(window.window);
    WindowLayout::showWithWindowLayout(&window.window);
    if (seen) {
        // The manager maps it and says nothing more.
        xcb_map_window(manager.connection(), xcb_window_t(window.window.winId()));
        xcb_flush(manager.connection());
        QTRY_VERIFY(save.saved);
        QVERIFY(save.result);
    } else {
        QCoreApplication::processEvents();
        QVERIFY(WindowLayout::saveWindowLayout(&window.window));
    }
    QList<QByteArray> now;
    for (const QString& name : names) {
        QFile file(layoutFile(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        now << file.readAll();
    }
    if (!seen)
        QCOMPARE(now, left);
    LayoutWindow next;
    QVERIFY(next.window.restoreState(now[1], 0));
    QCOMPARE(next.window.dockWidgetArea(next.window.findChild<QDockWidget*>()), Qt::RightDockWidgetArea);
    QCOMPARE(now[2], splitterState);
}

// A layout saved with the window beyond the screen's edge (a larger screen, a window
// manager's title bar added on the way) is restored onto the screen, floating docks too.
void tst_WindowLayout::restoredLayoutStaysOnScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        LayoutWindow saved;
        saved.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&saved.window));
        auto* dock = saved.window.findChild<QDockWidget*>();
        dock->setFloating(true);
        dock->setGeometry(QRect(available.bottomRight() - QPoint(50, 50), QSize(300, 200)));
        saved.window.setGeometry(QRect(available.topLeft() + QPoint(0, 20), available.size() - QSize(100, 0)));
        QVERIFY(WindowLayout::saveWindowLayout(&saved.window));
    }
    LayoutWindow restored;
    restored.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restored.window));
    QVERIFY(WindowLayout::restoreWindowLayout(&restored.window));
    auto* dock = restored.window.findChild<QDockWidget*>();
    QVERIFY(dock->isFloating());
    for (QWidget* window : {static_cast<QWidget*>(&restored.window), static_cast<QWidget*>(dock)})
        QTRY_VERIFY2(available.contains(window->frameGeometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                    .arg(QString::fromLatin1(window->metaObject()->className()))
                                    .arg(window->frameGeometry().x())
                                    .arg(window->frameGeometry().y())
                                    .arg(window->frameGeometry().width())
                                    .arg(window->frameGeometry().height())));
}

// A dock restored into a window smaller than the one it was left in, which the window squeezes to
// leave its central widget its least width, is saved as it came where the operator changed
// nothing: whole again on the larger screen.
void tst_WindowLayout::docksSqueezedIntoASmallerWindowAreSavedAsTheyCame()
{
    // A panel that asks for its width and can do with less, beside a central widget that cannot.
    class Panel : public QWidget {
        QSize sizeHint() const override { return {700, 100}; }
    };
    const auto shown = [](LayoutWindow& window, int width) {
        window.splitter->setMinimumWidth(300);
        window.window.findChild<QDockWidget*>()->setWidget(new Panel);
        window.window.resize(width, 600);
        window.window.show();
        return QTest::qWaitForWindowExposed(&window.window);
    };
    const QByteArray left = savedWithAWidePanel(shown);
    QVERIFY(!left.isEmpty());
    LayoutWindow narrow;
    QVERIFY(shown(narrow, 800));
    auto* dock = narrow.window.findChild<QDockWidget*>();
    QVERIFY(WindowLayout::restoreWindowState(&narrow.window));
    QVERIFY(dock->width() < 700);
    QVERIFY(WindowLayout::saveWindowState(&narrow.window));
    QFile file(layoutFile(QStringLiteral("W.windowstate")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), left);
}

// A panel whose content needs more room than it did at its last layout pass (a value's range set as
// the program starts), and the window not told yet, is fitted to what it needs now: fitted to what
// it needed, the window widened it as it heard and saved a layout the operator never made.
void tst_WindowLayout::leastSizeChangedBeforeTheRestoreIsFittedTo()
{
    const auto panelled = [](LayoutWindow& window, int width) {
        window.splitter->setMinimumWidth(300);
        // As a settings panel: its fields in a column that scrolls.
        auto* fields = new QWidget;
        auto* field = new QWidget;
        field->setMinimumWidth(150);
        (new QVBoxLayout(fields))->addWidget(field);
        auto* column = new Gui_Helper_ScrollColumn;
        column->setWidget(fields);
        auto* content = new QWidget;
        (new QVBoxLayout(content))->addWidget(column);
        window.window.findChild<QDockWidget*>()->setWidget(content);
        window.window.resize(width, 600);
        window.window.show();
        return QTest::qWaitForWindowExposed(&window.window) ? field : nullptr;
    };
    const QByteArray left =
        savedWithAWidePanel([&panelled](LayoutWindow& window, int width) { return panelled(window, width) != nullptr; });
    QVERIFY(!left.isEmpty());
    LayoutWindow narrow;
    QWidget* field = panelled(narrow, 800);
    QVERIFY(field);
    QCoreApplication::processEvents();
    field->setMinimumWidth(350);
    QVERIFY(WindowLayout::restoreWindowState(&narrow.window));
    auto* dock = narrow.window.findChild<QDockWidget*>();
    const int fitted = dock->width();
    QVERIFY2(fitted >= 350 && fitted < 700, qPrintable(QString::number(fitted)));
    // What the window still had to hear comes, a pass for each widget from the field to the window.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    narrow.window.layout()->activate();
    QCOMPARE(dock->width(), fitted);
    QVERIFY(WindowLayout::saveWindowState(&narrow.window));
    QFile file(layoutFile(QStringLiteral("W.windowstate")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), left);
}

// A window shown before its layout comes (as the program starts) takes the least size of the panels
// its layout shows, not the one of those it shows meanwhile: grown to that, it stood wider than the
// operator left it at every start.
void tst_WindowLayout::windowShownBeforeItsLayoutKeepsItsSize()
{
    QVERIFY(WindowScreenKeeper::install());
    const auto keeper = qScopeGuard([] { WindowScreenKeeper::uninstall(); });
    const auto panelled = [](LayoutWindow& window) {
        auto* content = new QWidget;
        content->setMinimumWidth(500);
        auto* dock = window.window.findChild<QDockWidget*>();
        dock->setWidget(content);
        return dock;
    };
    const QRect left(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(60, 60), QSize(450, 350));
    {
        LayoutWindow closed;
        panelled(closed)->close();
        closed.window.setGeometry(left);
        closed.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&closed.window));
        QCOMPARE(closed.window.size(), left.size());
        QVERIFY(WindowLayout::saveWindowLayout(&closed.window));
    }
    LayoutWindow window;
    QDockWidget* dock = panelled(window);
    WindowLayout::showWithWindowLayout(&window.window);
    QTRY_VERIFY(!WindowLayout::layoutOnItsWay(&window.window));
    QVERIFY(dock->isHidden());
    QCOMPARE(window.window.size(), left.size());
}

// Pages that need more room while wide than narrow (the program's tables side by side, then on top
// of each other) and a layout restored while they are still wide: the docks come back as the file
// holds them. Bounded by the wide pages' need, the docks gave way and the next Exit saved that.
void tst_WindowLayout::pagesWideBeforeTheRestoreLeaveTheDocksTheirWidth()
{
    class Pages : public QWidget {
        QSize sizeHint() const override { return {600, 300}; }
        QSize minimumSizeHint() const override { return {width() > 500 ? 450 : 100, 50}; }
        void resizeEvent(QResizeEvent*) override { updateGeometry(); }
    };
    const auto shown = [](LayoutWindow& window) {
        window.window.setCentralWidget(new Pages);
        WindowDockPlaces::setLeastCentralWidth(&window.window, [] { return 300; });
        window.window.resize(1000, 600);
        window.window.show();
        return QTest::qWaitForWindowExposed(&window.window);
    };
    LayoutWindow left;
    QVERIFY(shown(left));
    // Held at its least beside the dock, as the program holds its pages.
    left.window.centralWidget()->setMinimumWidth(300);
    left.window.resizeDocks({left.window.findChild<QDockWidget*>()}, {680}, Qt::Horizontal);
    left.window.layout()->activate();
    const int page = left.window.centralWidget()->width();
    QVERIFY2(page >= 300 && page < 450, qPrintable(QString::number(page)));
    QVERIFY(WindowLayout::saveWindowState(&left.window));
    const QByteArray saved = left.window.saveState(0);

    LayoutWindow window;
    QVERIFY(shown(window));
    QVERIFY(window.window.centralWidget()->width() > 500);
    QVERIFY(WindowLayout::restoreWindowState(&window.window));
    QCoreApplication::processEvents();
    window.window.layout()->activate();
    QCOMPARE(window.window.centralWidget()->width(), page);
    QVERIFY(WindowLayout::saveWindowState(&window.window));
    QFile file(layoutFile(QStringLiteral("W.windowstate")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
}

// Docks restored into a window wider than its screen, which the program then fits to the screen,
// are saved as they came: narrowed with the window, they are the program's fitting, not the
// operator's (xfwm4: fitted 2 px narrower, the state was rewritten at a start that changed nothing).
void tst_WindowLayout::docksNarrowedWithTheWindowFittedToItsScreenAreSavedAsTheyCame()
{
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    const auto shown = [](LayoutWindow& window, int width) {
        window.window.resize(width, 500);
        window.window.show();
        return QTest::qWaitForWindowExposed(&window.window);
    };
    QByteArray left;
    {
        LayoutWindow wide;
        QVERIFY(shown(wide, screenWidth + 300));
        auto* dock = wide.window.findChild<QDockWidget*>();
        wide.window.resizeDocks({dock}, {600}, Qt::Horizontal);
        wide.window.layout()->activate();
        QVERIFY(WindowLayout::saveWindowState(&wide.window));
        left = wide.window.saveState(0);
    }
    LayoutWindow window;
    QVERIFY(shown(window, screenWidth + 100));
    // No geometry file: the window stays as wide as it was shown until it is fitted.
    WindowLayout::restoreWindowLayout(&window.window);
    QVERIFY2(window.window.width() < screenWidth, qPrintable(QString::number(window.window.width())));
    QVERIFY(window.window.saveState(0) != left);
    QVERIFY(WindowLayout::saveWindowState(&window.window));
    QFile file(layoutFile(QStringLiteral("W.windowstate")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), left);
}

void tst_WindowLayout::layoutResizedByItsManagerIsSavedAsItCame_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<bool>("stateKept");
    QTest::addColumn<bool>("splitterKept");
    // A late step of its maximise, say.
    QTest::newRow("the manager's resize") << QByteArray("resize") << true << true;
    QTest::newRow("the operator's handle") << QByteArray("handle") << true << false;
    QTest::newRow("the operator's dock edge") << QByteArray("edge") << false << true;
}

// A layout restored into a window of another size, which its manager then resizes, is saved as its
// files held it where the operator changed nothing: the panes and docks follow the window, not
// him. A handle he moves is saved.
void tst_WindowLayout::layoutResizedByItsManagerIsSavedAsItCame()
{
    QFETCH(QByteArray, step);
    QFETCH(bool, stateKept);
    QFETCH(bool, splitterKept);
    const QString stateFile = layoutFile(QStringLiteral("W.windowstate"));
    const QString splitterFile = layoutFile(QStringLiteral("W_S.splittergeometry"));
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        LayoutWindow wide;
        wide.window.resize(1200, 700);
        wide.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wide.window));
        wide.splitter->setSizes({150, 600});
        QVERIFY(WindowLayout::saveWindowLayout(&wide.window));
    }
    const QByteArray state = bytes(stateFile);
    const QByteArray splitter = bytes(splitterFile);
    QVERIFY(!state.isEmpty() && !splitter.isEmpty());
    LayoutWindow window;
    window.window.resize(800, 500);
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QVERIFY(WindowLayout::restoreWindowState(&window.window));
    QVERIFY(WindowLayout::restoreSplitterState(window.splitter));
    if (step == "resize") {
        const QSize larger(1000, 650);
        window.window.windowHandle()->resize(larger);
        QTRY_COMPARE(window.window.size(), larger);
    } else if (step == "handle") {
        WidgetInput::dragSplitterHandle(window.splitter, 60);
    } else {
        auto* dock = window.window.findChild<QDockWidget*>();
        window.window.resizeDocks({dock}, {dock->width() + 80}, Qt::Horizontal);
        window.window.layout()->activate();
    }
    QVERIFY(WindowLayout::saveWindowState(&window.window));
    QVERIFY(WindowLayout::saveSplitterState(window.splitter));
    QCOMPARE(bytes(stateFile) == state, stateKept);
    QCOMPARE(bytes(splitterFile) == splitter, splitterKept);
}

void tst_WindowLayout::floatingPanelFittedIsSavedAsItCame_data()
{
    QTest::addColumn<QPoint>("operatorsMove");
    QTest::addColumn<bool>("stateKept");
    QTest::newRow("untouched") << QPoint() << true;
    QTest::newRow("the operator's move") << QPoint(-120, -60) << false;
}

// A floating panel left where this screen does not reach all of it is fitted to the screen as its
// layout is restored; saved where the operator did not move it, the window's state is as its file
// held it. One he moves is saved where he put it.
void tst_WindowLayout::floatingPanelFittedIsSavedAsItCame()
{
    const QSize screen(1366, 768);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    QFETCH(QPoint, operatorsMove);
    QFETCH(bool, stateKept);
    const QString stateFile = layoutFile(QStringLiteral("W.windowstate"));
    const auto bytes = [&stateFile] {
        QFile file(stateFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QRect beyond(QPoint(screen.width() - 150, screen.height() - 120), QSize(300, 250));
    {
        LayoutWindow left;
        left.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&left.window));
        auto* dock = left.window.findChild<QDockWidget*>();
        dock->setFloating(true);
        dock->setGeometry(beyond);
        QTRY_COMPARE(dock->geometry(), beyond);
        QVERIFY(WindowLayout::saveWindowLayout(&left.window));
    }
    const QByteArray state = bytes();
    QVERIFY(!state.isEmpty());
    LayoutWindow window;
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    QVERIFY(WindowLayout::restoreWindowLayout(&window.window));
    auto* dock = window.window.findChild<QDockWidget*>();
    QVERIFY(dock->isFloating());
    QVERIFY(QRect(QPoint(), screen).contains(dock->frameGeometry()));
    if (!operatorsMove.isNull()) {
        const QPoint to = dock->pos() + operatorsMove;
        dock->move(to);
        QTRY_COMPARE(dock->pos(), to);
    }
    QVERIFY(WindowLayout::saveWindowState(&window.window));
    QCOMPARE(bytes() == state, stateKept);
}

void tst_WindowLayout::maximisedLayoutWaitsForTheMaximisedSize_data()
{
    const QSize screen(1366, 768);
    // The frame's border the manager tells, and where the window rests in it before the maximise.
    QTest::addColumn<QMargins>("border");
    QTest::addColumn<QRect>("rested");
    // The sizes the manager gives the window as it maximises it, answering the program in between.
    QTest::addColumn<QList<QRect>>("steps");
    QTest::newRow("across, then down")
        << QMargins() << QRect() << QList<QRect>{QRect(1, 100, screen.width() - 2, 400), QRect(QPoint(), screen)};
    // metacity: a window as high as its 37 px title leaves it grows across only (its first step
    // leaves it where it rests).
    const QRect rested(0, 37, screen.width() - 8, screen.height() - 37);
    QTest::newRow("a title taller than the usual, across only")
        << QMargins(0, 37, 0, 0) << rested << QList<QRect>{rested, QRect(0, 37, screen.width(), rested.height())};
}

// The test as a window manager that maximises a window one way, then the other, and answers the
// program's question where the window stands in between (fluxbox on a busy machine). The docks a
// maximised layout left are laid out once the window has its maximised size: laid out at the size
// between, a hair narrower, they were narrowed for a smaller window. A window already as high as
// its frame leaves it grows no higher: they come with the width (they waited for a height that
// never came, 5 s under metacity).
void tst_WindowLayout::maximisedLayoutWaitsForTheMaximisedSize()
{
    QFETCH(QMargins, border);
    QFETCH(QRect, rested);
    QFETCH(QList<QRect>, steps);
    const QSize screen(1366, 768);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("a window manager of the test's needs an X server");
    constexpr int Docked = 600;
    const auto panelled = [](LayoutWindow& window) {
        window.splitter->setMinimumWidth(300);
        return window.window.findChild<QDockWidget*>();
    };
    {
        LayoutWindow left;
        QDockWidget* dock = panelled(left);
        left.window.setGeometry(QRect(QPoint(), screen));
        left.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&left.window));
        left.window.resizeDocks({dock}, {Docked}, Qt::Horizontal);
        left.window.layout()->activate();
        QVERIFY(WindowLayout::saveWindowState(&left.window));
        LayoutWindow normal;
        normal.window.setGeometry(100, 100, 700, 400);
        normal.window.setWindowState(Qt::WindowMaximized);
        QVERIFY(WindowLayout::saveWindowGeometry(&normal.window));
    }
    SilentWindowManager manager;
    QVERIFY(manager.isRunning());
    xcb_connection_t* connection = manager.connection();
    LayoutWindow window;
    QDockWidget* dock = panelled(window);
    WindowLayout::showWithWindowLayout(&window.window);
    const xcb_window_t id = xcb_window_t(window.window.winId());
    // The program's question where the window stands: a move to where it is. Answered as
    // managers answer it.
    const auto answerQuestion = [&] {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const auto* asked = reinterpret_cast<const xcb_configure_request_event_t*>(event);
                const bool question = (event->response_type & 0x7f) == XCB_CONFIGURE_REQUEST && asked->window == id
                    && asked->value_mask == 0;
                std::free(event);
                if (!question)
                    continue;
                xcb_configure_notify_event_t told{};
                told.response_type = XCB_CONFIGURE_NOTIFY;
                told.event = id;
                told.window = id;
                const QRect client = window.window.geometry();
                told.x = int16_t(client.x());
                told.y = int16_t(client.y());
                told.width = uint16_t(client.width());
                told.height = uint16_t(client.height());
                xcb_send_event(connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&told));
                xcb_flush(connection);
                return true;
            }
        }
        return false;
    };
    const auto size = [&](const QRect& client) {
        const uint32_t values[] = {uint32_t(client.x()), uint32_t(client.y()), uint32_t(client.width()),
                                   uint32_t(client.height())};
        xcb_configure_window(connection, id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_flush(connection);
    };
    xcb_map_window(connection, id);
    xcb_flush(connection);
    if (!border.isNull())
        tellFrameExtents(connection, id, border);
    if (!rested.isNull()) {
        size(rested);
        QTRY_COMPARE(window.window.geometry(), rested);
    }
    QVERIFY(answerQuestion());
    // Asked to maximise: each step but the last, and the answer.
    for (const QRect& step : steps.mid(0, steps.size() - 1)) {
        size(step);
        QTRY_COMPARE(window.window.geometry(), step);
        QVERIFY(answerQuestion());
    }
    // The program has taken the answer in: one to a question of the test's, asked after it, came.
    bool handled = false;
    QObject asking;
    WindowManager::askPlace(window.window.windowHandle(), &asking, [&handled] { handled = true; });
    QVERIFY(answerQuestion());
    QTRY_VERIFY(handled);
    size(steps.last());
    // At once, well before the bound for a maximise that never comes.
    QTRY_VERIFY2_WITH_TIMEOUT(std::abs(dock->width() - Docked) <= 4, qPrintable(QString::number(dock->width())), 2500);
}

// A window maximised before it had a size of its own is saved without a normal geometry
// (Qt writes an empty one). Restored, it comes back maximised, and as the operator restores
// it, it lies within the screen, not as large as its content asks.
void tst_WindowLayout::maximisedLayoutWithoutNormalSize()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QByteArray geometry;
    {
        LayoutWindow saved;
        saved.window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&saved.window));
        QVERIFY(WindowLayout::saveWindowLayout(&saved.window));
        geometry = saved.window.saveGeometry();
    }
    QDataStream stream(&geometry, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_4_0);
    // After the magic, the versions and the frame.
    QVERIFY(stream.device()->seek(8 + 16));
    stream << QRect();
    QVERIFY(writeFile(layoutFile(QStringLiteral("W.windowgeometry")), geometry));

    LayoutWindow restored;
    restored.splitter->addWidget(new LargerThanScreens);
    QVERIFY(restored.window.sizeHint().width() > available.width());
    restored.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restored.window));
    QVERIFY(WindowLayout::restoreWindowLayout(&restored.window));
    QTRY_VERIFY_WITH_TIMEOUT(restored.window.isMaximized(), 20000);
    restored.window.showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!restored.window.isMaximized(), 20000);
    QVERIFY2(available.contains(restored.window.geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(restored.window.x())
                            .arg(restored.window.y())
                            .arg(restored.window.width())
                            .arg(restored.window.height())));
}

void tst_WindowLayout::geometryFromAnotherScreen_data()
{
    // The width of the screen the record was saved on, in shares of this one's; the number of
    // that screen.
    QTest::addColumn<double>("screenWidth");
    QTest::addColumn<int>("screenNumber");
    QTest::newRow("this screen") << 1.0 << 0;
    QTest::newRow("a laptop beside a desk screen") << 1366.0 / 1920 << 0;
    QTest::newRow("a desk screen beside a laptop") << 1920.0 / 1366 << 0;
    QTest::newRow("a screen that is not here") << 1.0 << 3;
    QTest::newRow("a screen number below any") << 1.0 << -1;
}

// An operator moving between a laptop and a desk screen keeps his window's place: the record
// is applied on this screen, and its file stays as it was.
void tst_WindowLayout::geometryFromAnotherScreen()
{
    QFETCH(double, screenWidth);
    QFETCH(int, screenNumber);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed(available.topLeft() + QPoint(40, 30), QSize(320, 240));
    QByteArray geometry;
    {
        LayoutWindow saved;
        saved.window.setGeometry(placed);
        geometry = saved.window.saveGeometry();
    }
    // After the magic, the versions, the frame and the normal geometry: the screen's number,
    // two flags and its width.
    QDataStream stream(&geometry, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_4_0);
    QVERIFY(stream.device()->seek(8 + 16 + 16));
    stream << qint32(screenNumber);
    QVERIFY(stream.device()->seek(8 + 16 + 16 + 4 + 1 + 1));
    stream << qint32(qRound(screenWidth * screen.width()));
    const QString path = layoutFile(QStringLiteral("W.windowgeometry"));
    QVERIFY(writeFile(path, geometry));

    LayoutWindow restored;
    QVERIFY(WindowLayout::restoreWindowGeometry(&restored.window));
    QCOMPARE(restored.window.geometry(), placed);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), geometry);
}

void tst_WindowLayout::damagedCopiesLeaveAWorkingWindow_data()
{
    QTest::addColumn<int>("part");
    QTest::newRow("geometry") << 0;
    QTest::newRow("state") << 1;
    QTest::newRow("splitter") << 2;
}

// Whatever damage a layout file has, restoring it leaves a window that lays out and paints
// within the screen.
void tst_WindowLayout::damagedCopiesLeaveAWorkingWindow()
{
    QFETCH(int, part);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QByteArray valid;
    {
        LayoutWindow saved;
        saved.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&saved.window));
        saved.window.findChild<QDockWidget*>()->setFloating(true);
        saved.splitter->setSizes({100, 400});
        valid = QByteArrayList{saved.window.saveGeometry(), saved.window.saveState(0), saved.splitter->saveState()}.at(part);
    }
    const QString path = layoutFile(QStringList{QStringLiteral("W.windowgeometry"), QStringLiteral("W.windowstate"),
                                                QStringLiteral("W_S.splittergeometry")}
                                        .at(part));
    MutationLoop::Bounds bounds;
    bounds.cases = 200;
    const QString fault = MutationLoop::run(valid, [&](const QByteArray& damaged) -> QString {
        if (!writeFile(path, damaged))
            return QStringLiteral("cannot write the copy");
        LayoutWindow window;
        window.window.show();
        if (!QTest::qWaitForWindowExposed(&window.window))
            return QStringLiteral("not shown");
        WindowLayout::restoreWindowLayout(&window.window);
        window.window.grab();
        QCoreApplication::processEvents();
        if (!available.contains(window.window.frameGeometry()))
            return QStringLiteral("the window beyond the screen");
        return QString();
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Whatever damage a main window's state has, every panel of the shown window keeps its place in
// the dock areas, and each shown one lies where the operator sees it.
void tst_WindowLayout::damagedStatesLeaveEveryPanelInView()
{
    QByteArray valid;
    {
        PanelsWindow saved;
        saved.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&saved.window));
        valid = saved.window.saveState(0);
    }
    const QString path = layoutFile(QStringLiteral("W.windowstate"));
    PanelsWindow window;
    window.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    const QByteArray shown = window.window.saveState(0);
    MutationLoop::Bounds bounds;
    bounds.cases = 300;
    const QString fault = MutationLoop::run(valid, [&](const QByteArray& damaged) -> QString {
        window.window.restoreState(shown, 0);
        if (!writeFile(path, damaged))
            return QStringLiteral("cannot write the copy");
        WindowLayout::restoreWindowState(&window.window);
        if (const QDockWidget* out = PanelsInView::firstOutOfView(window.window))
            return QStringLiteral("panel %1 at %2,%3 %4x%5 out of view")
                .arg(out->objectName())
                .arg(out->x())
                .arg(out->y())
                .arg(out->width())
                .arg(out->height());
        return QString();
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void tst_WindowLayout::normalGeometryForScreen_data()
{
    // The normal geometry saved, relative to this screen's available area; the one taken.
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("taken");
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect room = available.marginsRemoved(WindowScreenKeeper::usualFrame());
    const QRect placed(available.topLeft() + QPoint(40, 50), QSize(320, 240));
    QTest::newRow("within the screen") << placed << placed;
    QTest::newRow("beyond its right and bottom edges, of a size that fits")
        << placed.translated(available.width(), available.height())
        << QRect(room.bottomRight() - QPoint(319, 239), QSize(320, 240));
    QTest::newRow("above and left of it") << QRect(available.topLeft() - QPoint(500, 400), QSize(320, 240))
                                          << QRect(room.topLeft(), QSize(320, 240));
    QTest::newRow("wider than the screen") << QRect(placed.topLeft(), QSize(available.width() * 2, 240))
                                           << QRect(QPoint(room.left(), placed.top()), QSize(room.width(), 240));
    QTest::newRow("none") << QRect() << room;
    // Corners a damaged file may hold, whose size no int holds.
    QTest::newRow("corners far beyond any screen")
        << QRect(QPoint(-16843010, -16843010), QPoint(2138407166, 2138407166)) << room;
}

// A normal geometry saved on another screen keeps its size where this screen can take it, moved in
// as far as it must; what is larger is made as large as the screen.
void tst_WindowLayout::normalGeometryForScreen()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, taken);
    QByteArray record;
    {
        LayoutWindow window;
        record = window.window.saveGeometry();
    }
    QDataStream stream(&record, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_4_0);
    // After the magic and the versions, the frame: the normal geometry.
    QVERIFY(stream.device()->seek(8 + 16));
    stream << saved;
    const QByteArray fitted = WindowLayoutRecords::geometryForScreen(record);
    QDataStream read(fitted);
    read.setVersion(QDataStream::Qt_4_0);
    QVERIFY(read.device()->seek(8 + 16));
    QRect normal;
    read >> normal;
    QCOMPARE(normal, taken);
    QCOMPARE(fitted.size(), record.size());
}

void tst_WindowLayout::entriesThatAreNoFiles_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("logged");
    QTest::newRow("an empty folder") << "folder" << true << "dropped: a folder in place of the file";
    QTest::newRow("a folder that holds a file")
        << "held folder" << false << "not read: a folder in place of the file is left there (Directory not empty)";
    QTest::newRow("a pipe") << "pipe" << true << "dropped: a pipe in place of the file";
    QTest::newRow("a link to a folder")
        << "link to folder" << true << "dropped: a link to a folder in place of the file";
    QTest::newRow("a link to a layout file")
        << "link to file" << true << "dropped: a link to a file in place of the file";
    QTest::newRow("a link to nothing")
        << "link to nothing" << true << "dropped: a link to nothing in place of the file";
}

// What stands in a layout file's place and is not a file is never read (a pipe would hold the
// window up), nor followed where it is a link, and is told in the log: what is this program's to
// remove goes, and the next save lands; a folder that holds something stays, whole, and that file
// is not saved. Whatever a link leads to, elsewhere, stays as it was.
void tst_WindowLayout::entriesThatAreNoFiles()
{
    QFETCH(QString, entry);
    QFETCH(bool, removed);
    QFETCH(QString, logged);
    const QString path = layoutFile(QStringLiteral("W.windowgeometry"));
    // Elsewhere, a layout this window would take.
    const QString elsewhere = QDir::current().filePath(QStringLiteral("elsewhere"));
    const QString layoutElsewhere = elsewhere + QStringLiteral("/W.windowgeometry");
    QByteArray layout;
    {
        LayoutWindow other;
        other.window.resize(500, 300);
        layout = other.window.saveGeometry();
    }
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(writeFile(layoutElsewhere, layout));
    QVERIFY(QFile::setPermissions(layoutElsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFileInfo before(layoutElsewhere);
    if (entry == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (entry == QLatin1String("link to folder"))
        QVERIFY(QFile::link(elsewhere, path));
    else if (entry == QLatin1String("link to file"))
        QVERIFY(QFile::link(layoutElsewhere, path));
    else if (entry == QLatin1String("link to nothing"))
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/gone"), path));
    else
        QVERIFY(QDir().mkdir(path));
    const QString held = path + QStringLiteral("/notes");
    if (entry == QLatin1String("held folder"))
        QVERIFY(writeFile(held, "the operator's"));

    const QString line = QStringLiteral("Window layout file \"%1\" %2").arg(path, logged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(line)));
    LayoutWindow window;
    QVERIFY(!WindowLayout::restoreWindowGeometry(&window.window));
    QCOMPARE(window.window.size(), QSize(600, 400));
    const QFileInfo info(path);
    QCOMPARE(info.exists() || info.isSymLink(), !removed);
    QCOMPARE(WindowLayout::saveWindowGeometry(&window.window), removed);
    if (removed) {
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    } else {
        QFile notes(held);
        QVERIFY(notes.open(QIODevice::ReadOnly));
        QCOMPARE(notes.readAll(), QByteArray("the operator's"));
    }
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{QStringLiteral("W.windowgeometry")});
    QFile kept(layoutElsewhere);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), layout);
    const QFileInfo after(layoutElsewhere);
    QCOMPARE(after.permissions(), before.permissions());
    QCOMPARE(after.lastModified(), before.lastModified());
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_WindowLayout.moc"
