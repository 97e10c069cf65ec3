#include "ColonyTablesRoom.h"
#include "WindowLayout.h"
#include "ui_ColonyAnalyserGui.h"


#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

ColonyTablesRoom::ColonyTablesRoom(const Ui::ColonyAnalyserGui& form,
                                   std::function<int(int pictureWidth, int width)> heightToDraw)
    : m_form(form)
    , m_heightToDraw(std::move(heightToDraw))
{
}

int ColonyTablesRoom::widthFor(const QTreeWidget* table, int lastColumn)
{
    const QHeaderView* header = table->header();
    // Measured with the fonts and margins the style gives them.
    header->ensurePolished();
    // Columns only widen to their header and values, never narrow below it.
    int width = 0;
    for (int column = 0; column <= lastColumn && column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            width += std::max(header->sectionSize(column), header->sectionSizeHint(column));
    }
    return width + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
}

int ColonyTablesRoom::heightFor(const QTreeWidget* table, int rows)
{
    // A row of text, as the style draws the tables' rows, also while they have none.
    QStyleOptionViewItem row;
    row.initFrom(table);
    row.features = QStyleOptionViewItem::HasDisplay;
    row.text = QStringLiteral("0");
    const int rowHeight = table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), table).height();
    return table->header()->sizeHint().height() + rows * rowHeight + 2 * table->frameWidth()
        + table->horizontalScrollBar()->sizeHint().height();
}

namespace {

// The pictures of the cameras.
constexpr double PictureAspect = 4.0 / 3.0;

// What a pane holds besides its table, in height: labels, tab bars, rows of buttons.
int heightAround(const QWidget* pane, const QTreeWidget* table)
{
    const int least = std::max(table->minimumSizeHint().height(), table->minimumHeight());
    return std::max(0, pane->minimumSizeHint().height() - least);
}

// The width a picture is drawn at in a pane of that size.
int drawnWidth(int width, int height)
{
    return std::min(width, int(height * PictureAspect));
}

} // namespace

int ColonyTablesRoom::tablesLength(bool beside, int length) const
{
    // Beside the picture their columns; below it their rows with what the tables' pane holds
    // besides them: the tab bar, the counts, the state row.
    const int tables = beside ? leastPaneWidth()
                              : heightAround(m_form.m_QWidget_Info, m_form.m_ColoniesTable)
            + heightFor(m_form.m_ColoniesTable, Rows);
    // Beside the picture they may take what leaves it LeastPictureWidth inside the viewer's
    // own margins.
    constexpr int ViewerMargins = 16;
    return std::clamp(tables, length / 3,
                      beside ? std::max(length / 2, length - LeastPictureWidth - ViewerMargins) : length / 2);
}

QList<int> ColonyTablesRoom::pictureAndTables(int length) const
{
    const bool beside = m_form.m_QSplitter_Info->orientation() == Qt::Horizontal;
    int tables = tablesLength(beside, length);
    // Below the picture on a low page (settings panels open beside it on a small screen) they
    // give rows up until the picture is drawn LeastPictureWidthBesidePanels wide.
    if (!beside)
        tables = std::max(0, std::min(tables, length - m_heightToDraw(LeastPictureWidthBesidePanels,
                                                                      m_form.m_QSplitter_Info->width())));
    return {length - tables, tables};
}

QList<int> ColonyTablesRoom::goodAndRejected(int length) const
{
    if (m_form.m_QSplitter_Colonies->orientation() == Qt::Vertical) {
        const int good = std::clamp(heightAround(m_form.layoutWidget, m_form.m_ColoniesTable)
                                        + heightFor(m_form.m_ColoniesTable, Rows),
                                    length / 2, 3 * length / 4);
        return {good, length - good};
    }
    // On a narrow page the good colonies' columns go first, the rejected ones keep the rest,
    // at least their least width.
    const int good = std::max(length / 2, widthFor(m_form.m_ColoniesTable, GoodLastColumn));
    return {good, length - good};
}

QList<int> ColonyTablesRoom::positionsAndMetrics(int length) const
{
    const QTreeWidget* positions = m_form.m_ReferencePointsPositions;
    const QTreeWidget* metrics = m_form.m_ReferencePointsMetrics;
    if (m_form.m_QSplitter_ReferencePoints->orientation() == Qt::Vertical) {
        const int metricsHeight = std::min(heightFor(metrics, std::max(1, metrics->topLevelItemCount())), length / 2);
        return {length - metricsHeight, metricsHeight};
    }
    const int positionsWidth = widthFor(positions, positions->columnCount() - 1);
    const int metricsWidth = widthFor(metrics, metrics->columnCount() - 1);
    if (positionsWidth + metricsWidth > length) {
        const int shared = int(qint64(length) * positionsWidth / (positionsWidth + metricsWidth));
        return {shared, length - shared};
    }
    return {length - metricsWidth, metricsWidth};
}

namespace {

int sideMargins(const QWidget* widget)
{
    const QLayout* layout = widget ? widget->layout() : nullptr;
    return layout ? layout->contentsMargins().left() + layout->contentsMargins().right() : 0;
}

// The width a tab widget's frame takes beside its pages, as its style draws it (more than the
// frame's line).
int frameBesidePages(const QTabWidget* tabs)
{
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(tabs);
    frame.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    frame.shape = tabs->tabBar()->shape();
    frame.tabBarSize = tabs->tabBar()->sizeHint();
    frame.rect = QRect(QPoint(0, 0), frame.tabBarSize + QSize(1000, 1000));
    return frame.rect.width() - tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame, tabs).width();
}

} // namespace

int ColonyTablesRoom::leastPaneWidth() const
{
    // The good colonies' columns, or every column of the reference points, whichever is wider.
    const QTreeWidget* positions = m_form.m_ReferencePointsPositions;
    const int tables = std::max(widthFor(m_form.m_ColoniesTable, GoodLastColumn),
                                widthFor(positions, positions->columnCount() - 1));
    return sideMargins(m_form.m_ColoniesPage) + frameBesidePages(m_form.m_AnalysisReportTab) + tables;
}

bool ColonyTablesRoom::besidePicture(const QSize& page) const
{
    const int width = page.width() - m_form.m_QSplitter_Info->handleWidth();
    const int height = page.height() - m_form.m_QSplitter_Info->handleWidth();
    const int below = drawnWidth(page.width(), height - tablesLength(false, height));
    const int beside = drawnWidth(width - tablesLength(true, width), page.height());
    return below < LeastPictureWidth && beside > below;
}

void ColonyTablesRoom::arrange() const
{
    // Too low for the picture above the tables where the screen is: a window made lower than the
    // tables below it need (by a manager that sizes it once at the end of a frame's drag, fluxbox)
    // grows back to their least height, as one sized step by step stops there.
    QSize page = m_form.m_QSplitter_Info->size();
    const QWidget* window = m_form.m_QSplitter_Info->window();
    if (const QScreen* screen = window->screen())
        page.rheight() += std::max(0, screen->availableGeometry().height() - window->frameGeometry().height());
    const bool beside = besidePicture(page);
    // Side by side where each shows its columns.
    const int pageWidth = m_form.m_QSplitter_Info->parentWidget()->width();
    const bool sideBySide = !beside && pageWidth >= leastPageWidth();
    const bool pointsSideBySide = !beside && pageWidth >= pointsSideBySideWidth();
    // On top of each other below the picture each keeps its least rows, which the splitters
    // hold to before the picture's width.
    for (QTreeWidget* table : {m_form.m_ColoniesTable, m_form.m_RejectedColoniesTable})
        table->setMinimumHeight(beside || sideBySide ? 0 : heightFor(table, LeastRows));
    const QList<std::pair<QSplitter*, Qt::Orientation>> splitters{
        {m_form.m_QSplitter_Info, beside ? Qt::Horizontal : Qt::Vertical},
        {m_form.m_QSplitter_Colonies, sideBySide ? Qt::Horizontal : Qt::Vertical},
        {m_form.m_QSplitter_ReferencePoints, pointsSideBySide ? Qt::Horizontal : Qt::Vertical},
    };
    // Each takes the sizes the operator left it in that orientation, else its first ones.
    for (const auto& [splitter, orientation] : splitters)
        WindowLayout::turnSplitter(splitter, orientation);
}

int ColonyTablesRoom::aroundTables(const QWidget* tabPage) const
{
    // The page's and the tab page's layouts, the tab widget's frame.
    return sideMargins(m_form.m_QSplitter_Info->parentWidget()) + sideMargins(tabPage)
        + frameBesidePages(m_form.m_AnalysisReportTab);
}

int ColonyTablesRoom::leastPageWidth() const
{
    return aroundTables(m_form.m_ColoniesPage) + widthFor(m_form.m_ColoniesTable, GoodLastColumn)
        + widthFor(m_form.m_RejectedColoniesTable, RejectedLastColumn) + m_form.m_QSplitter_Colonies->handleWidth();
}

int ColonyTablesRoom::leastStackedWidth() const
{
    // The good colonies' columns are the wider; the reference points' columns size to their values
    // only once there are any.
    return std::max(aroundTables(m_form.m_ColoniesPage) + widthFor(m_form.m_ColoniesTable, GoodLastColumn),
                    sideMargins(m_form.m_QSplitter_Info->parentWidget()) + LeastPictureWidthBesidePanels);
}

int ColonyTablesRoom::pointsSideBySideWidth() const
{
    const QTreeWidget* positions = m_form.m_ReferencePointsPositions;
    const QTreeWidget* metrics = m_form.m_ReferencePointsMetrics;
    return aroundTables(m_form.m_ReferencePointsPage) + widthFor(positions, positions->columnCount() - 1)
        + widthFor(metrics, metrics->columnCount() - 1) + m_form.m_QSplitter_ReferencePoints->handleWidth();
}
