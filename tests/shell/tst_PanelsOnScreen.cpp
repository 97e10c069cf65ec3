#include "AnalyserGui.h"
#include "ColonyAnalyserGui.h"
#include "ColonyTablesRoom.h"
#include "DemoTruth.h"
#include "MainWindowFixture.h"
#include "PageChecks.h"
#include "ScreenChecks.h"
#include "ui_MainWindowGui.h"

#include <QDockWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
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

QTEST_MAIN(tst_PanelsOnScreen)
#include "tst_PanelsOnScreen.moc"
