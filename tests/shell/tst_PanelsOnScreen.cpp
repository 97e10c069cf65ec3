#include "AnalyserGui.h"
#include "AutomationState.h"
#include "ColonyAnalyserGui.h"
#include "ColonySettingsGui.h"
#include "ColonyTablesRoom.h"
#include "DemoTruth.h"
#include "Gui_Helper_ScrollColumn.h"
#include "MainWindowFixture.h"
#include "PageChecks.h"
#include "ScreenChecks.h"
#include "ServerPointer.h"
#include "WidgetInput.h"
#include "ui_MainWindowGui.h"

#include <QDockWidget>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <utility>

using namespace MainWindowFixture;
using namespace PageChecks;
using namespace ScreenChecks;

namespace {

// The tab bars of the main window's stacked panels that cut their titles short, or whose
// tabs do not say which panel they show.
QStringList unreadableTabs(const QMainWindow& window, const QStringList& kinds)
{
    QStringList unreadable;
    for (const QTabBar* bar : window.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        QStringList titles;
        for (int tab = 0; tab < bar->count(); ++tab) {
            titles << bar->tabText(tab);
            const auto named = [&](const QString& kind) { return titles.last().contains(kind, Qt::CaseInsensitive); };
            if (std::count_if(kinds.begin(), kinds.end(), named) != 1)
                unreadable << QStringLiteral("\"%1\" names no one panel").arg(titles.last());
        }
        // A bar narrower than its tabs elides their titles or scrolls them.
        const QSize whole = bar->sizeHint();
        if (bar->width() < whole.width() || bar->height() < whole.height())
            unreadable << QStringLiteral("\"%1\" on %2 x %3 px of %4 x %5")
                              .arg(titles.join(QStringLiteral("\", \"")))
                              .arg(bar->width())
                              .arg(bar->height())
                              .arg(whole.width())
                              .arg(whole.height());
    }
    return unreadable;
}

// Each screen with one panel, two and three stacked.
void addPanelRows(bool single)
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    QTest::addColumn<QStringList>("panels");
    const QStringList all{QStringLiteral("Colony"), QStringLiteral("Camera"), QStringLiteral("Stitcher")};
    for (const QSize& size : ScreenOfSize::sizes()) {
        const QString screen = ScreenOfSize::name(size) + QLatin1Char(' ');
        for (const QString& panel : all) {
            if (single)
                QTest::newRow(qPrintable(screen + panel)) << size << ScreenOfSize::Windows::Unmanaged << QStringList{panel};
        }
        QTest::newRow(qPrintable(screen + QStringLiteral("Colony and Camera")))
            << size << ScreenOfSize::Windows::Unmanaged << all.mid(0, 2);
        QTest::newRow(qPrintable(screen + QStringLiteral("all three"))) << size << ScreenOfSize::Windows::Unmanaged << all;
    }
}

// After the stitcher demo (its settings' long name in the panels' titles, its tray's square
// picture) or the demo plate, the operator opens the row's settings panels, the others closed,
// and looks at the good colonies beside them.
void openPanelsAfterDemo(ShownProgram& program, bool stitcher)
{
    QFETCH(QStringList, panels);
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    if (stitcher) {
        window.form()->m_QAction_Toolbar_Stitcher_Demo_QTrayPlate->trigger();
        QCOMPARE(DemoTruth::waitForStitching(window), Errors::Type_Error(0));
    } else {
        window.form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
    }
    QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    window.analyserGui()->findChild<QTabWidget*>()->setCurrentWidget(window.analyserGui()->colonyAnalyserPage());
    const std::pair<QString, QAction*> commands[] = {
        {QStringLiteral("Colony"), window.form()->m_QAction_Menubar_View_ColonySettings},
        {QStringLiteral("Camera"), window.form()->m_QAction_Menubar_View_CameraSettings},
        {QStringLiteral("Stitcher"), window.form()->m_QAction_Menubar_View_ImageStitcherSettings}};
    for (const auto& [panel, command] : commands) {
        if (command->isChecked() != panels.contains(panel))
            command->trigger();
    }
    ColonyAnalyserGui* page = window.colonyAnalyserGui();
    auto* report = page->findChild<QTabWidget*>(QStringLiteral("m_AnalysisReportTab"));
    report->setCurrentWidget(page->findChild<QWidget*>(QStringLiteral("m_ColoniesPage")));
    QTRY_VERIFY(page->goodColoniesTable()->isVisible());
    settle();
    saveScreenshot(window, QStringLiteral("window"));
    QVERIFY(program.answers.boxes.isEmpty());
}

// The fields of a panel, which a wheel could change: spin boxes, combo boxes, sliders.
QList<QWidget*> fieldsOf(const QWidget& panel)
{
    QList<QWidget*> fields;
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QSlider*>(widget))
            fields << widget;
    }
    return fields;
}

QVariantList valuesOf(const QList<QWidget*>& fields)
{
    QVariantList values;
    for (QWidget* field : fields)
        values << WidgetInput::shown(field);
    return values;
}

// The manual's figure of the window on a 1366 x 768 screen with a panel open: the picture drawn
// about 380 px wide above the tables.
constexpr int PictureWidthBesideAPanel = 380;

// Where the colony page beside an open panel does not show its picture above the tables at the
// manual's width.
QString pictureBesideAPanel(MainWindowGui& window)
{
    settle();
    if (!window.colonySettingsDock()->isVisible())
        return QStringLiteral("no panel open");
    ColonyAnalyserGui& page = *window.colonyAnalyserGui();
    const Hobject_View_Gui& view = *page.view();
    const auto* tables = page.findChild<QWidget*>(QStringLiteral("m_AnalysisReportTab"));
    const int pictureBottom = view.mapTo(&page, QPoint(0, view.height())).y();
    if (tables->mapTo(&page, QPoint(0, 0)).y() < pictureBottom)
        return QStringLiteral("tables beside the picture, %1").arg(drawnNarrowerThan(view, PictureWidthBesideAPanel));
    return drawnNarrowerThan(view, PictureWidthBesideAPanel);
}

// The first field of that kind ("spin box", "combo box", "slider") that the operator sees whole in
// the panel's view, where it takes input.
QWidget* fieldInView(const QList<QWidget*>& fields, const QWidget& view, const QString& kind)
{
    for (QWidget* field : fields) {
        const auto* box = qobject_cast<QAbstractSpinBox*>(field);
        const bool ofKind = kind == QLatin1String("spin box") ? box && !box->isReadOnly()
            : kind == QLatin1String("combo box")              ? qobject_cast<QComboBox*>(field) != nullptr
                                                              : qobject_cast<QSlider*>(field) != nullptr;
        if (ofKind && field->isVisible() && field->isEnabled()
            && view.rect().contains(QRect(field->mapTo(&view, QPoint(0, 0)), field->size())))
            return field;
    }
    return nullptr;
}

// Whether a wheel turned away from the operator (up) leaves the field's value as it is: at the
// top of its range, or a combo box's first item.
bool atUpperEnd(const QWidget* field)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentIndex() <= 0;
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(field))
        return slider->value() >= slider->maximum();
    if (const auto* box = qobject_cast<const QDoubleSpinBox*>(field))
        return box->value() >= box->maximum();
    const auto* box = qobject_cast<const QSpinBox*>(field);
    return box && box->value() >= box->maximum();
}

// Counts the wheel's steps a window has had from the window system.
struct WheelsSeen : QObject {
    int count = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The settings panels the operator opens beside the colony page, one or several stacked, on
// the screens operators have. Each row runs on a screen of its size (ScreenChecks).
class tst_PanelsOnScreen : public QObject {
    Q_OBJECT
private slots:
    void panelTabsNameTheirPanels_data();
    void panelTabsNameTheirPanels();
    void pictureAndTablesBesidePanels_data();
    void pictureAndTablesBesidePanels();
    void movedDividerLeavesThePictureItsRoom_data();
    void movedDividerLeavesThePictureItsRoom();
    void wheelScrollsThePanelNotItsFields_data();
    void wheelScrollsThePanelNotItsFields();
};

void tst_PanelsOnScreen::panelTabsNameTheirPanels_data()
{
    addPanelRows(false);
}

// The tabs of settings panels stacked together each say whole which panel they show, also
// when the settings have a long name.
void tst_PanelsOnScreen::panelTabsNameTheirPanels()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    ShownProgram program;
    openPanelsAfterDemo(program, true);
    if (QTest::currentTestFailed())
        return;
    MainWindowGui& window = *program.test.window();
    const QStringList kinds{QStringLiteral("Colony"), QStringLiteral("Camera"), QStringLiteral("stitcher")};
    QVERIFY2(unreadableTabs(window, kinds).isEmpty(), qPrintable(unreadableTabs(window, kinds).join(QStringLiteral("; "))));
    // The title keeps naming the settings.
    QCOMPARE(window.imageStitcherSettingsDock()->windowTitle(), QStringLiteral(" Image Stitcher Settings \"Demo_QTray-Plate\""));
}

void tst_PanelsOnScreen::pictureAndTablesBesidePanels_data()
{
    addPanelRows(true);
}

// Beside one settings panel or several stacked, after the demo plate, each colony table shows
// its container columns and LeastRows rows, the good colonies their pick order and position
// columns too: on a small screen the rejected colonies below the good ones, where side by
// side they kept a sliver. The picture stays drawn at least LeastPictureWidthBesidePanels
// wide, narrower only where the tables keep no more than those rows.
void tst_PanelsOnScreen::pictureAndTablesBesidePanels()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    ShownProgram program;
    openPanelsAfterDemo(program, false);
    if (QTest::currentTestFailed())
        return;
    MainWindowGui& window = *program.test.window();
    ColonyAnalyserGui* page = window.colonyAnalyserGui();
    QTreeWidget* good = page->goodColoniesTable();
    QTreeWidget* rejected = page->rejectedColoniesTable();
    QVERIFY(rejected->topLevelItemCount() > 0);
    for (const auto& [table, lastColumn] : {std::pair(good, int(ColonyTablesRoom::GoodLastColumn)),
                                            std::pair(rejected, int(ColonyTablesRoom::RejectedLastColumn))}) {
        QCOMPARE(table->horizontalScrollBar()->value(), 0);
        const QStringList hidden = outOfSight(table, ColonyTablesRoom::LeastRows, lastColumn);
        QVERIFY2(hidden.isEmpty(), qPrintable(table->objectName() + QStringLiteral(": ") + hidden.join(QStringLiteral("; "))));
    }
    const bool smallScreen = screen.width() < 1920;
    const int goodBottom = good->mapTo(page, QPoint(0, good->height())).y();
    QCOMPARE(rejected->mapTo(page, QPoint(0, 0)).y() >= goodBottom, smallScreen);
    const QString narrow = drawnNarrowerThan(*page->view(), ColonyTablesRoom::LeastPictureWidthBesidePanels);
    const int row = good->visualItemRect(good->topLevelItem(0)).height();
    QVERIFY2(narrow.isEmpty() || good->viewport()->height() < (ColonyTablesRoom::LeastRows + 1) * row,
             qPrintable(narrow + QStringLiteral(" beside %1 px of good colonies' rows").arg(good->viewport()->height())));
    QVERIFY2(outsideTheScreen().isEmpty(), qPrintable(outsideTheScreen().join(QStringLiteral("; "))));
}

void tst_PanelsOnScreen::movedDividerLeavesThePictureItsRoom_data()
{
    QTest::addColumn<int>("by");
    QTest::newRow("divider as laid out") << 0;
    QTest::newRow("divider dragged 150 px left") << -150;
    QTest::newRow("divider dragged 150 px right") << 150;
}

// On a small screen the tables stand beside the picture; the operator drags the divider between
// them and opens a panel: the tables go below the picture, which keeps the width the manual shows
// (it stayed beside the tables, drawn 116 px wide with its buttons in a column), also at the next
// start.
void tst_PanelsOnScreen::movedDividerLeavesThePictureItsRoom()
{
    QFETCH(int, by);
    ZELVORIN_ON_SCREEN_OF_SIZE(QSize(1366, 768));
    setApplicationQuitFunction([] {});
    ShownProgram program;
    for (int start = 0; start < 2; ++start) {
        MainWindowGui* window = start == 0 ? program.start() : &program.test.make();
        QVERIFY(window);
        if (start == 1) {
            window->startShow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        window->form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
        QCOMPARE(DemoTruth::waitForAnalysis(*window), Errors::Type_Error(0));
        ColonyAnalyserGui* page = window->colonyAnalyserGui();
        QTRY_VERIFY(page->isVisible());
        if (start == 0) {
            settle();
            auto* divider = page->findChild<QSplitter*>(QStringLiteral("m_QSplitter_Info"));
            QCOMPARE(divider->orientation(), Qt::Horizontal);
            const QList<int> laidOut = divider->sizes();
            if (by != 0) {
                WidgetInput::dragSplitterHandle(divider, by);
                QVERIFY(divider->sizes() != laidOut);
            }
            window->form()->m_QAction_Menubar_View_ColonySettings->trigger();
        }
        const QString narrow = pictureBesideAPanel(*window);
        QVERIFY2(narrow.isEmpty(), qPrintable(QStringLiteral("start %1: %2").arg(start + 1).arg(narrow)));
        saveScreenshot(*window, QStringLiteral("window %1").arg(start + 1));
        QVERIFY(program.answers.boxes.isEmpty());
        window->form()->m_QAction_Menubar_System_Exit->trigger();
        QVERIFY(window->isHidden());
        program.test.destroy();
    }
    setApplicationQuitFunction({});
}

void tst_PanelsOnScreen::wheelScrollsThePanelNotItsFields_data()
{
    QTest::addColumn<QStringList>("panels");
    // The kind of field the pointer stands on as the wheel turns, on that page of the panel's
    // tabs (none: the page the panel shows first).
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("page");
    // The camera settings fit the panel's least height: it never scrolls.
    for (const char* panel : {"Colony", "Stitcher"})
        QTest::newRow(panel) << QStringList{QString::fromLatin1(panel)} << QStringLiteral("spin box") << QString();
    // Only the colony settings have these.
    QTest::newRow("Colony, combo box") << QStringList{QStringLiteral("Colony")} << QStringLiteral("combo box")
                                       << QStringLiteral("m_ColonyMarginsPage");
    QTest::newRow("Colony, slider") << QStringList{QStringLiteral("Colony")} << QStringLiteral("slider")
                                    << QStringLiteral("m_ColonyPropertiesPage");
}

// A settings panel taller than its room, scrolled with a mouse's wheel while the pointer
// passes over its fields (a spin box, a combo box, a slider): the panel scrolls as far as the steps go, and no field changes (the
// colony settings' fields changed, one step each, and the Exit asked to save them). The field
// the operator gave the keyboard focus takes the wheel.
void tst_PanelsOnScreen::wheelScrollsThePanelNotItsFields()
{
    QFETCH(QStringList, panels);
    QFETCH(QString, kind);
    QFETCH(QString, page);
    ZELVORIN_ON_SCREEN_OF_SIZE(QSize(1366, 768));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("a mouse's wheel needs an X server");
    ServerPointer pointer(qEnvironmentVariable("DISPLAY"));
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    ShownProgram program;
    openPanelsAfterDemo(program, false);
    if (QTest::currentTestFailed())
        return;
    MainWindowGui& window = *program.test.window();
    const QMap<QString, QDockWidget*> docks{{QStringLiteral("Colony"), window.colonySettingsDock()},
                                            {QStringLiteral("Camera"), window.cameraSettingsDock()},
                                            {QStringLiteral("Stitcher"), window.imageStitcherSettingsDock()}};
    // Low enough for each panel to scroll.
    window.showNormal();
    window.setGeometry(QRect(QPoint(0, 0), QSize(1366, 360)));
    settle();
    if (!page.isEmpty()) {
        QWidget* shown = docks.value(panels.first())->findChild<QWidget*>(page);
        auto* tabs = shown ? qobject_cast<QTabWidget*>(shown->parentWidget()->parentWidget()) : nullptr;
        QVERIFY2(tabs, qPrintable(page));
        tabs->setCurrentWidget(shown);
        settle();
    }
    auto* column = docks.value(panels.first())->findChild<Gui_Helper_ScrollColumn*>();
    QVERIFY(column && column->isVisible());
    QScrollBar* bar = column->verticalScrollBar();
    const QList<QWidget*> fields = fieldsOf(*column->widget());
    const QVariantList before = valuesOf(fields);
    QWidget* field = fieldInView(fields, *column->viewport(), kind);
    QVERIFY2(field, qPrintable(QStringLiteral("no %1 in view").arg(kind)));

    constexpr int Steps = 6;
    const int step = std::min(bar->singleStep() * QApplication::wheelScrollLines(), bar->pageStep());
    QVERIFY2(bar->maximum() >= step, qPrintable(QStringLiteral("the panel scrolls by %1 px").arg(bar->maximum())));
    QCOMPARE(bar->value(), 0);
    WheelsSeen wheels;
    window.windowHandle()->installEventFilter(&wheels);
    pointer.moveTo(field->mapToGlobal(field->rect().center()));
    pointer.wheel(Steps);
    // Every step had: one still on its way once the panel reached its end scrolled it later.
    QTRY_COMPARE(wheels.count, Steps);
    QTRY_COMPARE(bar->value(), std::min(Steps * step, bar->maximum()));
    QCOMPARE(valuesOf(fields), before);
    QVERIFY(!window.colonySettingsGui()->isModified());

    bar->setValue(0);
    settle();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::TabFocusReason);
    QVERIFY(field->hasFocus());
    const QVariant was = WidgetInput::shown(field);
    pointer.moveTo(field->mapToGlobal(field->rect().center()));
    // Away from the end the value stands at.
    pointer.wheel(atUpperEnd(field) ? 1 : -1);
    QTRY_VERIFY(WidgetInput::shown(field) != was);
    QCOMPARE(bar->value(), 0);
}

QTEST_MAIN(tst_PanelsOnScreen)
#include "tst_PanelsOnScreen.moc"
