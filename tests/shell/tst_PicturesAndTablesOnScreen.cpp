#include "AnalyserGui.h"
#include "ColonyAnalyserGui.h"
#include "ColonyTablesRoom.h"
#include "DemoTruth.h"
#include "ImageStitcherGui.h"
#include "MainWindowFixture.h"
#include "PageChecks.h"
#include "ScreenChecks.h"
#include "ui_MainWindowGui.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>

using namespace MainWindowFixture;
using namespace PageChecks;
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

// Each screen at the first start and after a demo.
void addFirstStartAndDemoRows(const char* demo)
{
    addScreenRowsWithFlag("demo", "first start", demo);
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
    // The stitched tray's millimetres of 100 and more.
    addScreenRowsWithFlag("stitchedTray", "plate", "stitched tray");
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

QTEST_MAIN(tst_PicturesAndTablesOnScreen)
#include "tst_PicturesAndTablesOnScreen.moc"
