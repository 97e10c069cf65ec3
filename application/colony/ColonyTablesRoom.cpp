#include "ColonyTablesRoom.h"
#include "ui_ColonyAnalyserGui.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

ColonyTablesRoom::ColonyTablesRoom(const Ui::ColonyAnalyserGui& form)
    : m_form(form)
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

QList<int> ColonyTablesRoom::pictureAndTables(int length) const
{
    // What the tables' pane holds besides the tables: the tab bar, the counts, the state row.
    const QWidget* pane = m_form.m_QWidget_Info;
    const int around = std::max(0, pane->minimumSizeHint().height() - m_form.m_ColoniesTable->minimumSizeHint().height());
    const int tables = std::clamp(around + heightFor(m_form.m_ColoniesTable, Rows), length / 3, length / 2);
    return {length - tables, tables};
}

QList<int> ColonyTablesRoom::goodAndRejected(int length) const
{
    const int good = std::clamp(widthFor(m_form.m_ColoniesTable, GoodLastColumn), length / 2, 2 * length / 3);
    return {good, length - good};
}

QList<int> ColonyTablesRoom::positionsAndMetrics(int length) const
{
    const QTreeWidget* positions = m_form.m_ReferencePointsPositions;
    const QTreeWidget* metrics = m_form.m_ReferencePointsMetrics;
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

} // namespace

int ColonyTablesRoom::leastPageWidth() const
{
    // Around the tables: the page's and the tab page's layouts, the tab widget's frame.
    const QTabWidget* tabs = m_form.m_AnalysisReportTab;
    const int around = sideMargins(m_form.m_QSplitter_Info->parentWidget()) + sideMargins(m_form.m_ColoniesPage) + 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    return around + widthFor(m_form.m_ColoniesTable, GoodLastColumn)
        + widthFor(m_form.m_RejectedColoniesTable, RejectedLastColumn) + m_form.m_QSplitter_Colonies->handleWidth();
}
