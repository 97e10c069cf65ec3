#include "AnalyserGui.h"
#include "Camera_LiveView_Gui.h"
#include "ColonyAnalyserGui.h"
#include "DemoTruth.h"
#include "MainWindowFixture.h"
#include "ScreenChecks.h"
#include "WidgetInput.h"
#include "WindowLayout.h"
#include "ui_MainWindowGui.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

using namespace MainWindowFixture;
using namespace ScreenChecks;

namespace {

// What of a settings dock the operator cannot see without scrolling sideways: the editor
// wider than the dock's view, a tab behind the tab bar's scroll buttons.
// The column of an editor's pages that scrolls downwards: the nearest scroll area in the dock.
QScrollArea* scrolledPages(QDockWidget* dock)
{
    return dock->findChild<QScrollArea*>();
}

QStringList cutOff(QDockWidget* dock)
{
    QStringList cut;
    QScrollArea* area = scrolledPages(dock);
    if (!area || !area->widget())
        return {dock->windowTitle() + QStringLiteral(": no editor")};
    if (area->horizontalScrollBar()->maximum() > 0)
        cut << QStringLiteral("%1: editor %2 px wide in a view of %3 px")
                   .arg(dock->windowTitle())
                   .arg(area->widget()->width())
                   .arg(area->viewport()->width());
    for (const QTabBar* bar : area->widget()->findChildren<QTabBar*>()) {
        if (bar->isVisible() && bar->width() < bar->sizeHint().width())
            cut << QStringLiteral("%1: tabs %2 px wide on a bar of %3 px")
                       .arg(dock->windowTitle())
                       .arg(bar->sizeHint().width())
                       .arg(bar->width());
    }
    return cut;
}

QList<QDockWidget*> settingsDocks(MainWindowGui& window)
{
    return {window.colonySettingsDock(), window.cameraSettingsDock(), window.imageStitcherSettingsDock()};
}

// The file buttons of a settings panel's editor: Load, Save, Save As and the defaults.
QList<QAbstractButton*> fileButtons(MainWindowGui& window, QDockWidget* dock)
{
    const QStringList names = dock == window.cameraSettingsDock()
        ? QStringList{QStringLiteral("m_QPushButton_Load"), QStringLiteral("m_QPushButton_Save"),
                      QStringLiteral("m_QPushButton_SaveAs"), QStringLiteral("m_QPushButton_Default")}
        : QStringList{QStringLiteral("m_SettingsLoad"), QStringLiteral("m_SettingsSave"),
                      QStringLiteral("m_SettingsSaveAs"), QStringLiteral("m_SettingsSetDefaults")};
    QList<QAbstractButton*> buttons;
    for (const QString& name : names)
        buttons << dock->findChild<QAbstractButton*>(name);
    return buttons;
}

// The file buttons the operator does not see whole on the screen.
QStringList buttonsOutOfView(MainWindowGui& window, QDockWidget* dock)
{
    QStringList out;
    const QRect available = window.screen()->availableGeometry();
    for (QAbstractButton* button : fileButtons(window, dock)) {
        if (!button) {
            out << QStringLiteral("a button missing");
            continue;
        }
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!button->isVisible() || button->visibleRegion().boundingRect() != button->rect() || !available.contains(place))
            out << QStringLiteral("%1: \"%2\" at %3,%4 shown %5 of %6 px")
                       .arg(dock->objectName(), button->text())
                       .arg(place.x())
                       .arg(place.y())
                       .arg(button->visibleRegion().boundingRect().height())
                       .arg(button->height());
    }
    return out;
}

// The View menu's command that opens and closes the dock.
QAction* viewCommand(MainWindowGui& window, const QDockWidget* dock)
{
    Ui::MainWindowGui& ui = *window.form();
    if (dock == window.colonySettingsDock())
        return ui.m_QAction_Menubar_View_ColonySettings;
    if (dock == window.cameraSettingsDock())
        return ui.m_QAction_Menubar_View_CameraSettings;
    return ui.m_QAction_Menubar_View_ImageStitcherSettings;
}

} // namespace

// The main window and the windows it opens on the screens operators have: within the screen
// at the first start, after restarts and after View -> Reset Window Layout; the settings docks
// as wide as what they show; the live view with its aids keeping the picture; System
// Information from its beginning. Each row runs on a screen of its size (ScreenChecks).
class tst_MainWindowScreens : public QObject {
    Q_OBJECT
private slots:
    void mainWindowStaysOnScreen_data();
    void mainWindowStaysOnScreen();
    void settingsDocksShowTheirWholeWidth_data();
    void settingsDocksShowTheirWholeWidth();
    void resetDocksEveryPanel_data();
    void resetDocksEveryPanel();
    void fileButtonsStayInView_data();
    void fileButtonsStayInView();
    void liveViewKeepsThePicture_data();
    void liveViewKeepsThePicture();
    void systemInformationOpensAtItsTop_data();
    void systemInformationOpensAtItsTop();
    void startsWithAPanelLeftOpen_data();
    void startsWithAPanelLeftOpen();
    void resetGivesThePagesDividersBack_data();
    void resetGivesThePagesDividersBack();
    void restoreMarkGoesOnceShown_data();
    void restoreMarkGoesOnceShown();
};

void tst_MainWindowScreens::mainWindowStaysOnScreen_data()
{
    addScreenAndWindowsRows();
}

// The first start, two restarts on the layout the last close kept, then View -> Reset Window
// Layout: each time every shown window lies within the screen, also where a frame is drawn
// around the window or nobody carries its maximise out.
void tst_MainWindowScreens::mainWindowStaysOnScreen()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    for (int start = 1; start <= 3; ++start) {
        Answers answers;
        WindowUnderTest test(false, answers);
        MainWindowGui& window = test.make();
        window.startShow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY2(outsideTheScreen().isEmpty(), qPrintable(QStringLiteral("start %1: ").arg(start)
                                                                + outsideTheScreen().join(QStringLiteral("; "))));
        if (start == 3) {
            window.form()->m_QAction_Menubar_View_ResetWindowLayout->trigger();
            QTRY_VERIFY2(outsideTheScreen().isEmpty(),
                         qPrintable(QStringLiteral("reset: ") + outsideTheScreen().join(QStringLiteral("; "))));
        }
        // The window's layout goes to its files as the operator closes it.
        QVERIFY(window.close());
    }
}

void tst_MainWindowScreens::settingsDocksShowTheirWholeWidth_data()
{
    addScreenRowsWithFlag("reset", "first start", "reset layout");
}

void tst_MainWindowScreens::settingsDocksShowTheirWholeWidth()
{
    QFETCH(QSize, screen);
    QFETCH(bool, reset);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    if (reset) {
        // Away from the default first, as an operator's work leaves it.
        window.colonySettingsDock()->setFloating(true);
        window.cameraSettingsDock()->hide();
        window.form()->m_QAction_Menubar_View_ResetWindowLayout->trigger();
    }
    for (QDockWidget* dock : settingsDocks(window)) {
        // On a small screen the panels wait closed; the operator opens each from the View menu.
        if (dock->isHidden())
            viewCommand(window, dock)->trigger();
        dock->raise();
        // Of tabbed docks only the one in front shows its editor.
        QTRY_VERIFY(dock->widget()->isVisible());
        QTRY_VERIFY2(cutOff(dock).isEmpty(), qPrintable(cutOff(dock).join(QStringLiteral("; "))));
        saveScreenshot(window, dock->objectName());
    }
    QVERIFY2(outsideTheScreen().isEmpty(), qPrintable(outsideTheScreen().join(QStringLiteral("; "))));
}

void tst_MainWindowScreens::resetDocksEveryPanel_data()
{
    mainWindowStaysOnScreen_data();
}

// Panels floated and the live view docked, as an operator's work leaves them; View -> Reset
// Window Layout puts every panel where a first start puts it, and a restart keeps that.
void tst_MainWindowScreens::resetDocksEveryPanel()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    // Where a first start puts the panels: docked on the left, open or closed by the room the
    // screen leaves; the live view floating and closed.
    const auto firstStartPlaces = [](MainWindowGui& window, const QList<bool>& open) {
        QStringList misplaced;
        const QList<QDockWidget*> docks = settingsDocks(window);
        for (int i = 0; i < docks.size(); ++i) {
            QDockWidget* dock = docks.at(i);
            if (dock->isFloating() || window.dockWidgetArea(dock) != Qt::LeftDockWidgetArea)
                misplaced << dock->objectName() + QStringLiteral(" not docked on the left");
            if (dock->isVisible() != open.at(i))
                misplaced << dock->objectName() + (open.at(i) ? QStringLiteral(" closed") : QStringLiteral(" open"));
        }
        if (!window.liveViewDock()->isFloating() || window.liveViewDock()->isVisible())
            misplaced << QStringLiteral("live view docked or open");
        return misplaced;
    };
    // Open, the panels share one tabbed area.
    const auto untabbed = [](MainWindowGui& window) {
        QStringList apart;
        const QList<QDockWidget*> tabbed = window.tabifiedDockWidgets(window.cameraSettingsDock());
        for (QDockWidget* dock : {window.colonySettingsDock(), window.imageStitcherSettingsDock()}) {
            if (!tabbed.contains(dock))
                apart << dock->objectName();
        }
        return apart;
    };
    QList<bool> open;
    for (int start = 1; start <= 2; ++start) {
        Answers answers;
        WindowUnderTest test(false, answers);
        MainWindowGui& window = test.make();
        window.startShow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (start == 1) {
            for (QDockWidget* dock : settingsDocks(window))
                open << dock->isVisible();
            for (QDockWidget* dock : settingsDocks(window)) {
                dock->setFloating(true);
                dock->show();
            }
            window.liveViewDock()->setFloating(false);
            window.liveViewDock()->show();
            window.form()->m_QAction_Menubar_View_ResetWindowLayout->trigger();
        }
        QTRY_VERIFY2(firstStartPlaces(window, open).isEmpty(),
                     qPrintable(QStringLiteral("start %1: ").arg(start) + firstStartPlaces(window, open).join(QStringLiteral("; "))));
        // The operator opens the closed ones, looks, and closes them again.
        QList<QAction*> opened;
        for (QDockWidget* dock : settingsDocks(window)) {
            if (dock->isHidden())
                opened << viewCommand(window, dock);
        }
        for (QAction* command : std::as_const(opened))
            command->trigger();
        QTRY_VERIFY2(untabbed(window).isEmpty(), qPrintable(QStringLiteral("start %1: not tabbed: ").arg(start)
                                                            + untabbed(window).join(QStringLiteral(", "))));
        for (QAction* command : std::as_const(opened))
            command->trigger();
        QVERIFY(window.close());
    }
}

void tst_MainWindowScreens::fileButtonsStayInView_data()
{
    mainWindowStaysOnScreen_data();
}

// Each settings panel opened as the operator opens it: its file buttons lie whole on the
// screen, and stay so while its pages are scrolled to their end and back.
void tst_MainWindowScreens::fileButtonsStayInView()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    for (QDockWidget* dock : settingsDocks(window)) {
        if (dock->isHidden())
            viewCommand(window, dock)->trigger();
        dock->raise();
        QTRY_VERIFY(dock->widget()->isVisible());
        settle();
        QTRY_VERIFY2(buttonsOutOfView(window, dock).isEmpty(), qPrintable(buttonsOutOfView(window, dock).join(QStringLiteral("; "))));
        QScrollArea* pages = scrolledPages(dock);
        QVERIFY(pages);
        for (const bool end : {true, false}) {
            QScrollBar* bar = pages->verticalScrollBar();
            bar->setValue(end ? bar->maximum() : bar->minimum());
            settle();
            QVERIFY2(buttonsOutOfView(window, dock).isEmpty(), qPrintable(buttonsOutOfView(window, dock).join(QStringLiteral("; "))));
        }
    }
}

void tst_MainWindowScreens::liveViewKeepsThePicture_data()
{
    addScreenRows();
}

// The live view as the operator opens it after a reset of the layout, with all three set-up
// aids open: within the screen, the picture on most of it, every control of the aids within
// reach.
void tst_MainWindowScreens::liveViewKeepsThePicture()
{
    QFETCH(QSize, screen);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    Answers& answers = program.answers;
    window.form()->m_QAction_Menubar_View_ResetWindowLayout->trigger();
    window.form()->m_QAction_Menubar_View_LiveView->trigger();
    QDockWidget* dock = window.liveViewDock();
    QVERIFY(dock->isFloating());
    QVERIFY(QTest::qWaitForWindowExposed(dock));
    Camera_LiveView_Gui* live = window.liveViewGui();
    // The simulated camera streams into the view.
    window.form()->m_QAction_Toolbar_CameraConnect->trigger();
    QVERIFY(answers.boxes.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(live->view()->getPictureCount() > 0, 120000);
    for (const char* aid : {"m_QToolButton_AdjustCameraFocus", "m_QToolButton_AdjustCameraAperture",
                            "m_QToolButton_AdjustCameraHomogeneous"})
        live->findChild<QToolButton*>(QLatin1String(aid))->click();
    const QList<QGroupBox*> panels{live->findChild<QGroupBox*>(QStringLiteral("m_QGroupBox_CameraFocus")),
                                   live->findChild<QGroupBox*>(QStringLiteral("m_QGroupBox_CameraAperture")),
                                   live->findChild<QGroupBox*>(QStringLiteral("m_QGroupBox_CameraHomogeneous"))};
    for (QGroupBox* panel : panels)
        QTRY_VERIFY(panel->isVisible());
    settle();

    QTRY_VERIFY2(outsideTheScreen().isEmpty(), qPrintable(outsideTheScreen().join(QStringLiteral("; "))));
    QTRY_VERIFY2(2 * live->view()->height() >= live->height(),
                 qPrintable(QStringLiteral("picture %1 px high in a live view of %2 px")
                                .arg(live->view()->height())
                                .arg(live->height())));
    QTRY_VERIFY2(unfitted(*live->view()).isEmpty(), qPrintable(unfitted(*live->view())));
    saveScreenshot(*dock, QStringLiteral("aids"));
    // Each control of the aids can be scrolled into view, whole: none is cut by the window.
    auto* area = qobject_cast<QScrollArea*>(panels.first()->parentWidget()->parentWidget()->parentWidget());
    QVERIFY2(area, "the aids do not scroll");
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    for (QGroupBox* panel : panels) {
        for (QAbstractSpinBox* control : panel->findChildren<QAbstractSpinBox*>()) {
            if (control->isHidden())
                continue;
            // The whole box, not only its text cursor as ensureWidgetVisible would.
            const QPoint middle = control->mapTo(area->widget(), control->rect().center());
            QTRY_COMPARE((area->ensureVisible(middle.x(), middle.y(), control->width() / 2 + 1, control->height() / 2 + 1),
                          control->visibleRegion().boundingRect()),
                         control->rect());
        }
    }
}

void tst_MainWindowScreens::systemInformationOpensAtItsTop_data()
{
    addScreenRows();
}

// Help -> System Information after the demo plate: the box opens within the screen at the
// beginning of its text, and every view of the program is listed by its name.
void tst_MainWindowScreens::systemInformationOpensAtItsTop()
{
    QFETCH(QSize, screen);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    Answers& answers = program.answers;
    window.form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
    QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    window.form()->m_QAction_Menubar_Help_SystemInformation->trigger();
    QCOMPARE(answers.titles(), QStringList{QStringLiteral("System information")});

    const QString text = answers.boxes.first().text;
    const QRegularExpression viewName(QStringLiteral("View name: <i>([^<]*)</i>"));
    int views = 0;
    for (const QRegularExpressionMatch& match : viewName.globalMatch(text)) {
        ++views;
        QVERIFY2(!match.captured(1).trimmed().isEmpty(), "a view without its name");
    }
    QCOMPARE(views, Hobject_View_Gui::getInstances().size());

    const std::unique_ptr<QDialog> box = MessageBox_Helper::createBox(answers.boxes.first());
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QVERIFY2(outsideTheScreen().isEmpty(), qPrintable(outsideTheScreen().join(QStringLiteral("; "))));
    if (auto* scrolling = box->findChild<QTextBrowser*>()) {
        settle();
        QCOMPARE(scrolling->verticalScrollBar()->value(), scrolling->verticalScrollBar()->minimum());
        const QString title = QStringLiteral("zelvorin V1.1.0");
        QVERIFY(scrolling->toPlainText().startsWith(title));
        QVERIFY(!scrolling->cursorRect(scrolling->document()->find(title)).intersected(scrolling->viewport()->rect()).isEmpty());
    }
    saveScreenshot(*box, QStringLiteral("box"));
}


namespace {

// One start of the program in the current folder: the window shown, what the operator does
// meanwhile, then the close that keeps its layout.
void startAndClose(const std::function<void(MainWindowGui&)>& meanwhile)
{
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    meanwhile(window);
    if (!QTest::currentTestFailed())
        QVERIFY(window.close());
}

} // namespace

void tst_MainWindowScreens::startsWithAPanelLeftOpen_data()
{
    // Which panels the operator opened before the close (the colony, camera and stitcher
    // settings in that order), and whether he floated them.
    QTest::addColumn<QList<int>>("panels");
    QTest::addColumn<bool>("floating");
    const QList<QPair<QString, QList<int>>> opened{{QStringLiteral("colony"), {0}},
                                                   {QStringLiteral("camera"), {1}},
                                                   {QStringLiteral("stitcher"), {2}},
                                                   {QStringLiteral("colony and camera"), {0, 1}}};
    for (const auto& [name, panels] : opened) {
        QTest::newRow(qPrintable(name + QStringLiteral(" docked"))) << panels << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" floating"))) << panels << true;
    }
}

// An operator on a laptop opens a settings panel and leaves the program with it open: the next
// start under a window manager shows the window with that panel and keeps running while the
// manager maximises it.
void tst_MainWindowScreens::startsWithAPanelLeftOpen()
{
    QFETCH(QList<int>, panels);
    QFETCH(bool, floating);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(QSize(1366, 768), ScreenOfSize::Windows::Framed);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    startAndClose([&](MainWindowGui& window) {
        for (int panel : panels) {
            QDockWidget* dock = settingsDocks(window).at(panel);
            if (dock->isHidden())
                viewCommand(window, dock)->trigger();
            dock->setFloating(floating);
            QTRY_VERIFY(dock->isVisible());
        }
        settle();
    });
    QVERIFY(!QTest::currentTestFailed());
    startAndClose([&](MainWindowGui& window) {
        // Maximised by the manager, and laid out at that size.
        QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized() && window.width() > 1000, 20000);
        settle();
        QVERIFY(window.isVisible());
        for (int panel : panels) {
            QDockWidget* dock = settingsDocks(window).at(panel);
            QVERIFY2(dock->isVisible() && dock->isFloating() == floating, qPrintable(dock->objectName()));
        }
    });
}

namespace {

// Shows each page with dividers, and each tab of the colony page's report, in turn, and lets
// what does for a splitter shown there: the Image Stitcher page, the Colony Analyser page with
// its reference points, then with its colonies as at a start.
void onEachPage(MainWindowGui& window, const std::function<void(QSplitter*)>& each)
{
    auto* views = window.analyserGui()->findChild<QTabWidget*>(QStringLiteral("m_TabWidgetAnalyserViews"));
    auto* report = window.colonyAnalyserGui()->findChild<QTabWidget*>(QStringLiteral("m_AnalysisReportTab"));
    const QList<std::pair<QWidget*, int>> shown{{window.analyserGui()->imageStitcherPage(), 1},
                                                {window.analyserGui()->colonyAnalyserPage(), 0},
                                                {window.analyserGui()->colonyAnalyserPage(), 1}};
    for (const auto& [page, reportTab] : shown) {
        views->setCurrentWidget(page);
        report->setCurrentIndex(reportTab);
        settle();
        for (QSplitter* splitter : page->findChildren<QSplitter*>()) {
            if (splitter->isVisible() && splitter->count() > 1)
                each(splitter);
        }
    }
}

// Each divider of the pages as the operator sees it: "m_QSplitter_Info: 1 604 760", its
// orientation and its panes' sizes.
QMap<QString, QString> pageDividers(MainWindowGui& window)
{
    QMap<QString, QString> dividers;
    onEachPage(window, [&dividers](QSplitter* splitter) {
        QStringList sizes{QString::number(int(splitter->orientation()))};
        for (int size : splitter->sizes())
            sizes << QString::number(size);
        dividers.insert(splitter->objectName(), sizes.join(QLatin1Char(' ')));
    });
    return dividers;
}

// The dividers of the first, as far as they are the same in the second.
QStringList sameDividers(const QMap<QString, QString>& first, const QMap<QString, QString>& second)
{
    QStringList same;
    for (auto divider = first.begin(); divider != first.end(); ++divider) {
        if (second.value(divider.key()) == divider.value())
            same << divider.key() + QStringLiteral(": ") + divider.value();
    }
    return same;
}

} // namespace

void tst_MainWindowScreens::resetGivesThePagesDividersBack_data()
{
    addScreenRowsWithFlag("restart", "moved", "moved, started again");
}

// The operator drags each divider of the pages (the colony page's picture and tables, its
// tables, the stitcher's pictures and table), and goes on or starts again on them; View ->
// Reset Window Layout puts each where a first start puts it.
void tst_MainWindowScreens::resetGivesThePagesDividersBack()
{
    QFETCH(QSize, screen);
    QFETCH(bool, restart);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    QMap<QString, QString> first;
    QMap<QString, QString> moved;
    const auto resetGivesFirstBack = [&first](MainWindowGui& window) {
        window.form()->m_QAction_Menubar_View_ResetWindowLayout->trigger();
        QCOMPARE(pageDividers(window), first);
    };
    startAndClose([&](MainWindowGui& window) {
        first = pageDividers(window);
        QVERIFY(first.contains(QStringLiteral("m_QSplitter_Info")));
        onEachPage(window, [](QSplitter* splitter) { WidgetInput::dragSplitterHandle(splitter, -80); });
        moved = pageDividers(window);
        QVERIFY2(sameDividers(first, moved).isEmpty(), qPrintable(sameDividers(first, moved).join(QStringLiteral("; "))));
        if (!restart)
            resetGivesFirstBack(window);
    });
    if (!restart || QTest::currentTestFailed())
        return;
    startAndClose([&](MainWindowGui& window) {
        QCOMPARE(pageDividers(window), moved);
        resetGivesFirstBack(window);
    });
}

void tst_MainWindowScreens::restoreMarkGoesOnceShown_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("shown");
    QTest::newRow("stand-alone") << false << true;
    QTest::newRow("server shown by a client") << true << true;
    QTest::newRow("server ended unshown") << true << false;
}

// The mark a start keeps while it restores its layout covers the window's first show and its
// first layout at its shown size, and goes then: a start that ends badly later keeps its layout
// for the next. A server's window is laid out once a client shows it; its hidden life holds no
// mark. A normal end leaves none.
void tst_MainWindowScreens::restoreMarkGoesOnceShown()
{
    QFETCH(bool, server);
    QFETCH(bool, shown);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    Answers answers;
    WindowUnderTest test(server, answers);
    const QString name = QStringLiteral("MainWindowGui");
    MainWindowGui& window = test.make();
    QCOMPARE(WindowLayout::layoutRestoringMarks(name), QStringList());
    window.startShow();
    if (server) {
        QCoreApplication::processEvents();
        QCOMPARE(WindowLayout::layoutRestoringMarks(name), QStringList());
        if (shown)
            QCOMPARE(window.GUI_Show(1), 0);
    }
    if (shown) {
        QCOMPARE(WindowLayout::layoutRestoringMarks(name).size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A guard only, well below the ten seconds a timer once kept the mark.
        QTRY_VERIFY_WITH_TIMEOUT(WindowLayout::layoutRestoringMarks(name).isEmpty(), 5000);
    }
    test.destroy();
    QCOMPARE(WindowLayout::layoutRestoringMarks(name), QStringList());
}

QTEST_MAIN(tst_MainWindowScreens)
#include "tst_MainWindowScreens.moc"
