#pragma once

// What the operator sees of the colony page's picture and good-colony table, for the tests of
// pages on screens of operators' sizes.

#include "ColonyTablesRoom.h"
#include "Hobject_View_Gui.h"
#include "Hobject_View_Gui_Picture.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

#include <algorithm>

namespace PageChecks {

// How wide a viewer draws its picture, when narrower than width.
inline QString drawnNarrowerThan(const Hobject_View_Gui& view, int width)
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


// What of the colonies the operator does not see at a glance: a column up to lastColumn (of
// the good colonies: the container, its pick order and the colony's position) beyond the
// table's right edge, fewer rows than asked.
inline QStringList outOfSight(QTreeWidget* table, int rows = ColonyTablesRoom::Rows,
                              int lastColumn = ColonyTablesRoom::GoodLastColumn)
{
    QStringList hidden;
    QHeaderView* header = table->header();
    const int right = table->viewport()->width();
    for (int column = 0; column <= lastColumn; ++column) {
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


} // namespace PageChecks
