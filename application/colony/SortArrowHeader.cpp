/*
 * Replaces a tree view's header by one that reserves arrow space in the sorted column alone.
 * install() copies the old header's settings and then ties each change of the sort column or
 * direction to a new fitting of the column widths.
 */
#include "SortArrowHeader.h"

#include "Gui_Helper.h"

#include <QStyle>
#include <QTreeView>

SortArrowHeader::SortArrowHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

void SortArrowHeader::install(QTreeView* table)
{
    // Its settings must be read before setHeader(), which deletes the view's old header.
    const QHeaderView* own = table->header();
    auto* header = new SortArrowHeader(table);
    header->setDefaultSectionSize(own->defaultSectionSize());
    header->setStretchLastSection(own->stretchLastSection());
    header->setSectionsMovable(own->sectionsMovable());
    header->setDefaultAlignment(own->defaultAlignment());
    const bool sorted = table->isSortingEnabled();
    table->setHeader(header);
    // Sorting follows the new header's clicks.
    table->setSortingEnabled(false);
    table->setSortingEnabled(sorted);
    connect(header, &QHeaderView::sortIndicatorChanged, table, [table] { Gui_Helper::widenColumnsToContents(table); });
}

QSize SortArrowHeader::sectionSizeFromContents(int logicalIndex) const
{
    // With a header 36 px high and a margin of 4 px, each column without the arrow becomes 40 px
    // narrower.
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // What the toolkit adds for the arrow: the section's height and a margin.
    if (isSortIndicatorShown() && logicalIndex != sortIndicatorSection())
        size.rwidth() -= size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return size;
}
