#include "AnalyserGui.h"
#include "ColonyAnalyserGui.h"
#include "ColonyTablesRoom.h"
#include "DemoTruth.h"
#include "Hobject_View_Gui_Picture.h"
#include "ImageStitcherGui.h"
#include "MainWindowFixture.h"
#include "ScreenChecks.h"
#include "ui_MainWindowGui.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

using namespace MainWindowFixture;
using namespace ScreenChecks;

namespace {

// The share of its page a viewer has, when it is less than half.
QString smallShare(const QWidget& view, const QWidget& page)
{
    const qint64 viewArea = qint64(view.width()) * view.height();
    const qint64 pageArea = qint64(page.width()) * page.height();
    if (2 * viewArea >= pageArea)
        return QString();
    return QStringLiteral("viewer %1 x %2 px on a page of %3 x %4 px")
        .arg(view.width())
        .arg(view.height())
        .arg(page.width())
        .arg(page.height());
}

// How wide a viewer draws its picture, when narrower than width.
QString drawnNarrowerThan(const Hobject_View_Gui& view, int width)
{
    int pictureWidth = 0, pictureHeight = 0, column1 = 0, row1 = 0, column2 = 0, row2 = 0;
    view.getPictureSize(pictureWidth, pictureHeight);
    view.getVisiblePart(column1, row1, column2, row2);
    const auto* area = view.findChild<Hobject_View_Gui_Picture*>();
    if (!area || column2 <= column1)
        return QStringLiteral("no picture");
    // The visible part fills the picture area.
    const int drawn = int(double(std::min(column2, pictureWidth) - std::max(column1, 0)) * area->width()
                          / (column2 - column1));
    if (drawn >= width)
        return QString();
    return QStringLiteral("picture drawn %1 px wide in an area of %2 x %3 px").arg(drawn).arg(area->width()).arg(area->height());
}

// The shown columns of a table narrower than their header or their widest value.
QStringList narrowColumns(QTreeWidget* table)
{
    QStringList narrow;
    QHeaderView* header = table->header();
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        const int needed = std::max(header->sectionSizeHint(column),
                                    static_cast<QAbstractItemView*>(table)->sizeHintForColumn(column));
        if (table->columnWidth(column) < needed)
            narrow << QStringLiteral("\"%1\" %2 px of %3")
                          .arg(table->headerItem()->text(column).replace(QLatin1Char('\n'), QLatin1Char(' ')))
                          .arg(table->columnWidth(column))
                          .arg(needed);
    }
    return narrow;
}

// What of the good colonies the operator does not see at a glance: a column of the
// container, its pick order and the colony's position beyond the table's right edge, fewer
// rows than asked.
QStringList outOfSight(QTreeWidget* table, int rows = ColonyTablesRoom::Rows)
{
    QStringList hidden;
    QHeaderView* header = table->header();
    const int right = table->viewport()->width();
    for (int column = 0; column <= ColonyTablesRoom::GoodLastColumn; ++column) {
        const int end = header->sectionViewportPosition(column) + header->sectionSize(column);
        if (!table->isColumnHidden(column) && end > right)
            hidden << QStringLiteral("\"%1\" ends at %2 px of %3")
                          .arg(table->headerItem()->text(column).replace(QLatin1Char('\n'), QLatin1Char(' ')))
                          .arg(end)
                          .arg(right);
    }
    const int row = table->visualItemRect(table->topLevelItem(0)).height();
    if (row <= 0 || table->viewport()->height() < rows * row)
        hidden << QStringLiteral("%1 px for rows of %2 px").arg(table->viewport()->height()).arg(row);
    return hidden;
}

// Each screen at the first start and after a demo.
void addFirstStartAndDemoRows(const char* demo)
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("demo");
    for (const QSize& size : ScreenOfSize::sizes()) {
        QTest::newRow(qPrintable(ScreenOfSize::name(size) + QStringLiteral(" first start"))) << size << false;
        QTest::newRow(qPrintable(ScreenOfSize::name(size) + QLatin1Char(' ') + QLatin1String(demo))) << size << true;
    }
}

// The controls of a viewer's tool row that the operator does not see whole: cut by the row's
// edge or by the page, or missing.
QStringList toolRowOutOfView(const Hobject_View_Gui& view)
{
    QStringList out;
    const auto* row = view.findChild<QWidget*>(QStringLiteral("m_QWidget_ControlPanel"));
    if (!row || !row->isVisible())
        return {QStringLiteral("no tool row")};
    const QRect seen = row->visibleRegion().boundingRect();
    if (seen != row->rect())
        out << QStringLiteral("row %1 px wide, %2 px of it in view").arg(row->width()).arg(seen.width());
    for (const QWidget* control : row->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(row) || !(qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QLabel*>(control)))
            continue;
        const QRect inRow(control->mapTo(row, QPoint(0, 0)), control->size());
        if (!seen.contains(inRow) || control->visibleRegion() != QRegion(control->rect()))
            out << QStringLiteral("\"%1\" at %2,%3 %4 x %5 in a row of %6 x %7 px")
                       .arg(control->objectName())
                       .arg(inRow.x())
                       .arg(inRow.y())
                       .arg(inRow.width())
                       .arg(inRow.height())
                       .arg(seen.width())
                       .arg(seen.height());
    }
    for (const char* name : {"m_QToolButton_Save", "m_QToolButton_ZoomRange"}) {
        const auto* button = row->findChild<QWidget*>(QLatin1String(name));
        if (!button || !button->isVisible())
            out << QLatin1String(name) + QStringLiteral(" not shown");
    }
    return out;
}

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

} // namespace

// What the pages show after their demos, on the screens operators have: the picture on the
// most of its page and fitted to its viewer, every column of the colony tables as wide as its
// header and its values. Each row runs on a screen of its size (ScreenChecks).
class tst_PicturesAndTablesOnScreen : public QObject {
    Q_OBJECT
private slots:
    void pictureHasMostOfItsPage_data();
    void pictureHasMostOfItsPage();
    void colonyTablesShowTheirText_data();
    void colonyTablesShowTheirText();
    void goodColoniesAtAGlance_data();
    void goodColoniesAtAGlance();
    void referencePointsWithoutScrolling_data();
    void referencePointsWithoutScrolling();
    void stitcherCrossTableShowsItsHeaders_data();
    void stitcherCrossTableShowsItsHeaders();
    void pictureToolRowInView_data();
    void pictureToolRowInView();
    void panelTabsNameTheirPanels_data();
    void panelTabsNameTheirPanels();
    void pictureAndPositionsBesidePanels_data();
    void pictureAndPositionsBesidePanels();
};

void tst_PicturesAndTablesOnScreen::pictureHasMostOfItsPage_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("page");
    for (const QSize& size : ScreenOfSize::sizes()) {
        for (const char* page : {"Colony Analyser", "Image Stitcher", "Image Stitcher Result"})
            QTest::newRow(qPrintable(ScreenOfSize::name(size) + QLatin1Char(' ') + QLatin1String(page)))
                << size << QString::fromLatin1(page);
    }
}

// Each page that shows a picture after its demo, at the default layout: the viewer has the
// most of the page, and the picture fills the viewer's width or height.
void tst_PicturesAndTablesOnScreen::pictureHasMostOfItsPage()
{
    QFETCH(QSize, screen);
    QFETCH(QString, page);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    Answers& answers = program.answers;
    AnalyserGui* pages = window.analyserGui();
    QWidget* shown = nullptr;
    Hobject_View_Gui* view = nullptr;
    if (page == QLatin1String("Colony Analyser")) {
        window.form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
        QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
        shown = pages->colonyAnalyserPage();
        view = window.colonyAnalyserGui()->view();
    } else {
        window.form()->m_QAction_Toolbar_Stitcher_Demo_QTrayPlate->trigger();
        QCOMPARE(DemoTruth::waitForStitching(window), Errors::Type_Error(0));
        // The stitched tray goes on to the colony analysis; the stitcher's pages stay.
        QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
        pages->showImageStitcher();
        if (page == QLatin1String("Image Stitcher")) {
            shown = pages->imageStitcherPage();
            QList<Hobject_View_Gui*> views = window.imageStitcherGui()->getPictureViews();
            views << window.imageStitcherGui()->getHobjectView();
            for (Hobject_View_Gui* candidate : views)
                view = candidate->isVisible() ? candidate : view;
        } else {
            shown = pages->imageStitcherResultPage();
            pages->findChild<QTabWidget*>()->setCurrentWidget(shown);
            view = window.imageStitcherGui()->getResultView();
        }
    }
    QVERIFY(answers.boxes.isEmpty());
    QTRY_VERIFY(shown->isVisible());
    QVERIFY(view && view->isVisible());
    settle();
    QTRY_VERIFY2(unfitted(*view).isEmpty(), qPrintable(unfitted(*view)));
    // The colony tables keep their columns beside the picture where the page is low: there the
    // picture is drawn LeastPictureWidth wide, not on half of the page.
    if (page == QLatin1String("Colony Analyser")) {
        const QString narrow = drawnNarrowerThan(*view, ColonyTablesRoom::LeastPictureWidth);
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow));
    } else {
        QTRY_VERIFY2(smallShare(*view, *shown).isEmpty(), qPrintable(smallShare(*view, *shown)));
    }
    saveScreenshot(window, QStringLiteral("window"));
}

void tst_PicturesAndTablesOnScreen::colonyTablesShowTheirText_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("stitchedTray");
    for (const QSize& size : ScreenOfSize::sizes()) {
        QTest::newRow(qPrintable(ScreenOfSize::name(size) + QStringLiteral(" plate"))) << size << false;
        // Millimetres of 100 and more.
        QTest::newRow(qPrintable(ScreenOfSize::name(size) + QStringLiteral(" stitched tray"))) << size << true;
    }
}

// After an analysis every shown column of the colony tables, and of the colony editor's
// table, is as wide as its header and its widest value.
void tst_PicturesAndTablesOnScreen::colonyTablesShowTheirText()
{
    QFETCH(QSize, screen);
    QFETCH(bool, stitchedTray);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    Answers& answers = program.answers;
    if (stitchedTray) {
        window.form()->m_QAction_Toolbar_Stitcher_Demo_QTrayPlate->trigger();
        QCOMPARE(DemoTruth::waitForStitching(window), Errors::Type_Error(0));
    } else {
        window.form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
    }
    QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    ColonyAnalyserGui* page = window.colonyAnalyserGui();
    window.colonySettings()->emitCustom(ColonySettings::CustomSignal_PageLeft);
    QTRY_VERIFY(page->isVisible());
    page->findChild<QTabWidget*>(QStringLiteral("m_AnalysisReportTab"))->setCurrentIndex(1);
    QVERIFY(page->goodColoniesTable()->topLevelItemCount() > 0);
    QVERIFY(page->goodColoniesTable()->topLevelItem(0)->childCount() > 0);
    for (QTreeWidget* table : {page->goodColoniesTable(), page->rejectedColoniesTable()})
        QVERIFY2(narrowColumns(table).isEmpty(),
                 qPrintable(table->objectName() + QStringLiteral(": ") + narrowColumns(table).join(QStringLiteral("; "))));
    saveScreenshot(window, QStringLiteral("window"));

    QStringList narrowInEditor;
    answers.dialog = [&narrowInEditor](QDialog* dialog) {
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            narrowInEditor << QStringLiteral("not shown");
        auto* table = dialog->findChild<QTreeWidget*>(QStringLiteral("m_ColoniesTable"));
        if (!table || table->topLevelItemCount() == 0)
            narrowInEditor << QStringLiteral("no colonies");
        else
            narrowInEditor << narrowColumns(table);
        saveScreenshot(*dialog, QStringLiteral("editor"));
        return int(QDialog::Rejected);
    };
    window.form()->m_QAction_Menubar_Analyse_EditColonies->trigger();
    QCOMPARE(answers.dialogs, 1);
    QVERIFY2(narrowInEditor.isEmpty(), qPrintable(narrowInEditor.join(QStringLiteral("; "))));
}

void tst_PicturesAndTablesOnScreen::goodColoniesAtAGlance_data()
{
    addScreenAndWindowsRows();
}

// The default layout after the demo plate, also on a small screen and under a window manager:
// the good colonies' container, pick order and position columns and ten rows without scrolling,
// beside a picture that keeps the most of its page and is drawn at least 600 px wide.
void tst_PicturesAndTablesOnScreen::goodColoniesAtAGlance()
{
    QFETCH(QSize, screen);
    QFETCH(ScreenOfSize::Windows, windows);
    ZELVORIN_ON_SCREEN_OF_SIZE_WITH(screen, windows);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    window.form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
    QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    QVERIFY(program.answers.boxes.isEmpty());
    ColonyAnalyserGui* page = window.colonyAnalyserGui();
    QTreeWidget* good = page->goodColoniesTable();
    // The operator opens the report's Colonies tab.
    auto* report = page->findChild<QTabWidget*>(QStringLiteral("m_AnalysisReportTab"));
    report->setCurrentWidget(page->findChild<QWidget*>(QStringLiteral("m_ColoniesPage")));
    QTRY_VERIFY(good->isVisible());
    settle();
    QCOMPARE(good->horizontalScrollBar()->value(), 0);
    QTRY_VERIFY2(outOfSight(good).isEmpty(), qPrintable(outOfSight(good).join(QStringLiteral("; "))));
    QTRY_VERIFY2(unfitted(*page->view()).isEmpty(), qPrintable(unfitted(*page->view())));
    const QString narrow = drawnNarrowerThan(*page->view(), ColonyTablesRoom::LeastPictureWidth);
    QVERIFY2(narrow.isEmpty(), qPrintable(narrow));
    QVERIFY2(outsideTheScreen().isEmpty(), qPrintable(outsideTheScreen().join(QStringLiteral("; "))));
    saveScreenshot(window, QStringLiteral("window"));
}

void tst_PicturesAndTablesOnScreen::referencePointsWithoutScrolling_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize& size : ScreenOfSize::sizes())
        QTest::newRow(qPrintable(ScreenOfSize::name(size))) << size;
}

// After the demo plate the reference points and their metrics, side by side on their tab,
// show every column without a sideways scroll bar.
void tst_PicturesAndTablesOnScreen::referencePointsWithoutScrolling()
{
    QFETCH(QSize, screen);
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    window.form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
    QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    ColonyAnalyserGui* page = window.colonyAnalyserGui();
    auto* report = page->findChild<QTabWidget*>(QStringLiteral("m_AnalysisReportTab"));
    report->setCurrentWidget(page->findChild<QWidget*>(QStringLiteral("m_ReferencePointsPage")));
    const QList<QTreeWidget*> tables = {page->findChild<QTreeWidget*>(QStringLiteral("m_ReferencePointsPositions")),
                                        page->findChild<QTreeWidget*>(QStringLiteral("m_ReferencePointsMetrics"))};
    for (QTreeWidget* table : tables) {
        QVERIFY(table);
        QTRY_VERIFY(table->isVisible());
        QVERIFY(table->topLevelItemCount() > 0);
    }
    settle();
    for (QTreeWidget* table : tables) {
        QVERIFY2(narrowColumns(table).isEmpty(),
                 qPrintable(table->objectName() + QStringLiteral(": ") + narrowColumns(table).join(QStringLiteral("; "))));
        QVERIFY2(table->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("%1 scrolls sideways by %2 px")
                                .arg(table->objectName())
                                .arg(table->horizontalScrollBar()->maximum())));
    }
}

void tst_PicturesAndTablesOnScreen::stitcherCrossTableShowsItsHeaders_data()
{
    addFirstStartAndDemoRows("stitcher demo");
}

// The Image Stitcher page's table of the crosses found shows every header whole, before the
// first run and after the stitcher demo.
void tst_PicturesAndTablesOnScreen::stitcherCrossTableShowsItsHeaders()
{
    QFETCH(QSize, screen);
    QFETCH(bool, demo);
    const bool stitched = demo;
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    if (stitched) {
        window.form()->m_QAction_Toolbar_Stitcher_Demo_QTrayPlate->trigger();
        QCOMPARE(DemoTruth::waitForStitching(window), Errors::Type_Error(0));
        QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    }
    window.analyserGui()->showImageStitcher();
    auto* table = window.imageStitcherGui()->findChild<QTreeWidget*>(QStringLiteral("m_ReferencePointsTable"));
    QVERIFY(table);
    QTRY_VERIFY(table->isVisible());
    // The rows are the stitch's reports, shown from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(table->topLevelItemCount(), stitched ? 12 : 0, 60000);
    settle();
    QVERIFY2(narrowColumns(table).isEmpty(), qPrintable(narrowColumns(table).join(QStringLiteral("; "))));
    saveScreenshot(window, QStringLiteral("window"));
}

void tst_PicturesAndTablesOnScreen::pictureToolRowInView_data()
{
    addFirstStartAndDemoRows("demo plate");
}

// The Colony Analyser picture's tool row, before the first analysis and with every layer of
// one: each of its controls, the layer boxes and the button that saves the view among them,
// lies whole in view, without scrolling.
void tst_PicturesAndTablesOnScreen::pictureToolRowInView()
{
    QFETCH(QSize, screen);
    QFETCH(bool, demo);
    const bool analysed = demo;
    ZELVORIN_ON_SCREEN_OF_SIZE(screen);
    ShownProgram program;
    QVERIFY(program.start());
    MainWindowGui& window = *program.test.window();
    if (analysed) {
        window.form()->m_QAction_Toolbar_Colony_Demo_Plate->trigger();
        QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    }
    Hobject_View_Gui* view = window.colonyAnalyserGui()->view();
    QTRY_VERIFY(view->isVisible());
    settle();
    saveScreenshot(window, QStringLiteral("window"));
    QTRY_VERIFY2(toolRowOutOfView(*view).isEmpty(), qPrintable(toolRowOutOfView(*view).join(QStringLiteral("; "))));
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

void tst_PicturesAndTablesOnScreen::panelTabsNameTheirPanels_data()
{
    addPanelRows(false);
}

// The tabs of settings panels stacked together each say whole which panel they show, also
// when the settings have a long name.
void tst_PicturesAndTablesOnScreen::panelTabsNameTheirPanels()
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

void tst_PicturesAndTablesOnScreen::pictureAndPositionsBesidePanels_data()
{
    addPanelRows(true);
}

// Beside one settings panel or several stacked, after the demo plate, the picture stays drawn
// at least LeastPictureWidthBesidePanels wide and the good colonies' container, pick order and
// position columns in view.
void tst_PicturesAndTablesOnScreen::pictureAndPositionsBesidePanels()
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
    const QString narrow = drawnNarrowerThan(*page->view(), ColonyTablesRoom::LeastPictureWidthBesidePanels);
    QVERIFY2(narrow.isEmpty(), qPrintable(narrow));
    QTreeWidget* good = page->goodColoniesTable();
    QCOMPARE(good->horizontalScrollBar()->value(), 0);
    QVERIFY2(outOfSight(good, 1).isEmpty(), qPrintable(outOfSight(good, 1).join(QStringLiteral("; "))));
    QVERIFY2(outsideTheScreen().isEmpty(), qPrintable(outsideTheScreen().join(QStringLiteral("; "))));
}

QTEST_MAIN(tst_PicturesAndTablesOnScreen)
#include "tst_PicturesAndTablesOnScreen.moc"
