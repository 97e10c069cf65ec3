/*
 * Fills the page's result trees and count labels from the rack record. addContainerRows() makes a
 * container's two top-level rows and stores them in the container, addColonyRow() hangs a colony
 * row under one of them, and writeColonyRow() writes into the row that colony.item points at.
 * Columns are addressed by fixed numbers, which have to agree between the methods here and with
 * the form's headers. The trees own their rows, so clearing a tree ends the rows the record points
 * at.
 */
#include "ColonyResultTables.h"
#include "ui_ColonyAnalyserGui.h"

#include "Gui_Helper.h"
#include "IHalconView.h"
#include "ImageRefPoint.h"
#include "ImageRefPointsMetrics.h"
#include "NumericSortTreeWidgetItem.h"
#include "ReferencePointSearch.h"
#include "SortArrowHeader.h"

#include <QCoreApplication>
#include <QFont>
#include <QTreeWidget>

namespace {

QString format(const char* pattern, double value)
{
    // QString::asprintf writes a point as the decimal separator whatever the locale. The pattern
    // must take exactly one double.
    return QString::asprintf(pattern, value);
}

QColor markColor()
{
    // Pure red is already at full brightness, so lighter(150) lowers its saturation instead and
    // gives a light red, about (255, 127, 127).
    return QColor(Qt::red).lighter(150);
}

void markCell(QTreeWidgetItem* item, int column)
{
    QFont font = item->font(column);
    font.setBold(true);
    item->setFont(column, font);
    item->setBackground(column, markColor());
}

// Undoes both changes of markCell(), so that a row can be written again under other limits without
// keeping old marks.
void unmarkCell(QTreeWidgetItem* item, int column)
{
    item->setFont(column, QFont());
    item->setBackground(column, QBrush());
}

void alignRight(QTreeWidgetItem* item, int firstColumn, int columnCount)
{
    for (int c = firstColumn; c < columnCount; ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

// The failed limits of a rejected colony.
void markFailedLimits(QTreeWidgetItem* item, const ColonyRackRecord::Colony& colony, int colorModel,
                      const ColonySettingsData::ColonyData& limits)
{
    // A value equal to a limit is not marked: with AreaMin 0.5 and AreaMax 2.0, an area of 2.0
    // stays plain and 2.001 is marked. Several cells can be marked at once, as each limit is
    // tested on its own.
    const DatabaseTableZelvorinColony::Dataset& r = colony.row;
    if (r.Circularity < limits.CircularityMin)
        markCell(item, 9);
    if (r.ClearanceNeighbor_mm < limits.NeighborDistanceMin)
        markCell(item, 10);
    if (r.ClearanceMargin_mm < limits.MarginDistanceMin)
        markCell(item, 11);
    if (r.Area_mm2 < limits.AreaMin || r.Area_mm2 > limits.AreaMax)
        markCell(item, 8);
    if (colorModel == 1) {
        if (r.ColorRed < limits.ThresholdColorRedMin || r.ColorRed > limits.ThresholdColorRedMax)
            markCell(item, 12);
        if (r.ColorGreen < limits.ThresholdColorGreenMin || r.ColorGreen > limits.ThresholdColorGreenMax)
            markCell(item, 13);
        if (r.ColorBlue < limits.ThresholdColorBlueMin || r.ColorBlue > limits.ThresholdColorBlueMax)
            markCell(item, 14);
    }
    // For model 2 the verdict is taken from colorPassed, not worked out here, and is shown on the
    // area percentage alone; the hue, saturation and intensity cells stay unmarked.
    if (colorModel == 2 && !colony.colorPassed)
        markCell(item, 26);
}

} // namespace

ColonyResultTables::ColonyResultTables(Ui::ColonyAnalyserGui& form) : m_form(form)
{
    // Columns no wider than their texts, so that the good colonies' positions fit beside a
    // settings panel on a small screen.
    for (QTreeWidget* table : {m_form.m_ColoniesTable, m_form.m_RejectedColoniesTable})
        SortArrowHeader::install(table);
    // The rejected colonies' title goes on in a second line where the good colonies' columns
    // leave it little room.
    m_form.label_3->setWordWrap(true);
    // Good colonies in the order they are picked: containers by their rank, colonies by their
    // pick order (the engine reports them from left to right). Rejected ones have no order.
    m_form.m_ColoniesTable->sortByColumn(3, Qt::AscendingOrder);
    m_form.m_RejectedColoniesTable->sortByColumn(0, Qt::AscendingOrder);
    // The metric labels begin with "1." to "4.", so ascending order of the label column keeps them
    // in sequence.
    m_form.m_ReferencePointsMetrics->sortByColumn(0, Qt::AscendingOrder);
    m_form.m_ReferencePointsPositions->sortByColumn(0, Qt::AscendingOrder);
}

void ColonyResultTables::addContextActions(QAction* resizeColumns, QAction* showInImage)
{
    for (QTreeWidget* table : {m_form.m_ReferencePointsPositions, m_form.m_ReferencePointsMetrics}) {
        table->addAction(resizeColumns);
        table->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // Qt shows the actions in the order they were added, so showing the colony comes first in
    // these menus. The tables share the QAction objects and do not own them.
    for (QTreeWidget* table : {m_form.m_ColoniesTable, m_form.m_RejectedColoniesTable}) {
        table->addAction(showInImage);
        table->addAction(resizeColumns);
        table->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}

void ColonyResultTables::clearAll()
{
    clearColonyTables();
    m_form.m_ReferencePointsMetrics->clear();
    m_form.m_ReferencePointsPositions->clear();
}

// QTreeWidget::clear() deletes the items, so the goodItem, rejectedItem and colony item pointers
// of a record must not be used after this until they are set again.
void ColonyResultTables::clearColonyTables()
{
    m_form.m_ColoniesTable->clear();
    m_form.m_RejectedColoniesTable->clear();
}

// Switching sorting on makes Qt sort the table at once by its current sort column, so rows that
// arrived unsorted need no further call.
void ColonyResultTables::setColonySortingEnabled(bool enabled)
{
    m_form.m_ColoniesTable->setSortingEnabled(enabled);
    m_form.m_RejectedColoniesTable->setSortingEnabled(enabled);
}

void ColonyResultTables::clearColonyCounts()
{
    m_form.m_QLabel_RejectedColoniesCount->clear();
    m_form.m_QLabel_GoodColoniesCount->clear();
}

// Passing the table as parent makes each item a top-level row that the table owns. Column 1 stays
// empty until showColonyCounts(), and column 3 takes the rank only in the good table, which the
// constructor sorts by it.
void ColonyResultTables::addContainerRows(ColonyRackRecord::Container& container, int positionNumber,
                                          const QString& positionText, int rank)
{
    auto* good = new NumericSortTreeWidgetItem(m_form.m_ColoniesTable);
    good->setText(0, QStringLiteral("%1").arg(positionNumber));
    good->setText(2, positionText);
    good->setText(3, QStringLiteral("%1").arg(rank));
    good->setExpanded(true);
    auto* rejected = new NumericSortTreeWidgetItem(m_form.m_RejectedColoniesTable);
    rejected->setText(0, QStringLiteral("%1").arg(positionNumber));
    rejected->setText(2, positionText);
    rejected->setExpanded(true);
    container.goodItem = good;
    container.rejectedItem = rejected;
}

// Needs addContainerRows() first, as the new row hangs under the container's item. The row is only
// returned: the caller has to put it into colony.item, where writeColonyRow() looks for it.
NumericSortTreeWidgetItem* ColonyResultTables::addColonyRow(const ColonyRackRecord::Container& container, bool good)
{
    auto* row = new NumericSortTreeWidgetItem(good ? container.goodItem : container.rejectedItem);
    row->setExpanded(true);
    return row;
}

void ColonyResultTables::writeColonyRow(const ColonyRackRecord::Colony& colony, int colorModel,
                                        const ColonySettingsData::ColonyData& limits)
{
    QTreeWidgetItem* item = colony.item;
    if (!item)
        return;
    const DatabaseTableZelvorinColony::Dataset& r = colony.row;
    // A tree item counts only the columns it has data for, so this loop covers whatever an earlier
    // write has marked.
    for (int c = 0; c < item->columnCount(); ++c)
        unmarkCell(item, c);
    item->setText(0, QString::asprintf("%d", colony.containerNumber));
    item->setText(3, QString::asprintf("%d", int(r.PickingOrder)));
    item->setText(4, format("%.1f", r.PosX_px));
    item->setText(5, format("%.1f", r.PosY_px));
    writeColonyPosition(colony);
    item->setText(8, format("%.3f", r.Area_mm2));
    item->setText(9, format("%.3f", r.Circularity));
    item->setText(10, format("%.3f", r.ClearanceNeighbor_mm));
    item->setText(11, format("%.3f", r.ClearanceMargin_mm));
    if (colorModel == 1) {
        item->setText(12, format("%0.1f", r.ColorRed));
        item->setText(13, format("%0.1f", r.ColorGreen));
        item->setText(14, format("%0.1f", r.ColorBlue));
    }
    if (colorModel == 2) {
        item->setText(23, format("%.1f", r.ColorHue));
        item->setText(24, format("%.1f", r.ColorSaturation));
        item->setText(25, format("%.1f", r.ColorIntensity));
        item->setText(26, format("%.1f", r.ColorArea_pct));
    }
    if (r.IsGoodColony) {
        item->setText(15, format("%.1f", r.LoadingArea_pct));
        item->setText(16, format("%.1f", r.LoadingCircularity_pct));
        item->setText(17, format("%.1f", r.LoadingClearanceNeighbor_pct));
        item->setText(18, format("%.1f", r.LoadingClearanceMargin_pct));
        item->setText(19, format("%.1f", r.LoadingTotal_pct));
        if (colorModel == 1) {
            item->setText(20, format("%.3f", colony.weightedRed));
            item->setText(21, format("%.3f", colony.weightedGreen));
            item->setText(22, format("%.3f", colony.weightedBlue));
        }
    } else {
        // A colony that was good in an earlier write may be rejected now, so its weighted values
        // are emptied.
        for (int c = 15; c <= 22; ++c)
            item->setText(c, QString());
        markFailedLimits(item, colony, colorModel, limits);
    }
    // Comes last because columnCount() grows with the cells written above. A new row of a good
    // colony under model 1 has text up to column 22, so columns 1 to 22 are aligned.
    alignRight(item, 1, item->columnCount());
}

// Separate from writeColonyRow(), which calls it, so that the millimetre values can be rewritten
// alone without touching the marks and the other cells.
void ColonyResultTables::writeColonyPosition(const ColonyRackRecord::Colony& colony)
{
    if (!colony.item)
        return;
    colony.item->setText(6, format("%.3f", colony.row.PosX_mm));
    colony.item->setText(7, format("%.3f", colony.row.PosY_mm));
}

void ColonyResultTables::addReferencePoint(const QString& text, const ImageRefPoint& point, IHalconView& view)
{
    auto* row = new NumericSortTreeWidgetItem(m_form.m_ReferencePointsPositions);
    row->setFlags(Qt::ItemIsEnabled);
    row->setText(0, text.isEmpty() ? ReferenceCornerNames(point.Index) : text);
    if (point.Found) {
        row->setText(1, QStringLiteral("-"));
    } else {
        // A point that was not found and has no error text leaves the cell empty and uncoloured.
        row->setText(1, point.ErrorText);
        if (!point.ErrorText.isEmpty())
            row->setBackground(1, markColor());
    }
    row->setText(2, format("%.1f", point.PosX_px));
    row->setText(3, format("%.1f", point.PosY_px));
    row->setText(4, format("%.4f", point.Scale));
    row->setText(5, format("%.2f", point.Score));
    row->setText(6, format("%.4f", view.pixelsToPercentX(point.PosX_px)));
    row->setText(7, format("%.4f", view.pixelsToPercentY(point.PosY_px)));
    alignRight(row, 2, m_form.m_ReferencePointsPositions->columnCount());
}

void ColonyResultTables::showMetrics(const ImageRefPointsMetrics& metrics)
{
    QTreeWidget* table = m_form.m_ReferencePointsMetrics;
    table->clear();
    // Without a usable resolution all four values show "-", the two angles included.
    const bool usable = metrics.hasResolution();
    // QT_TRANSLATE_NOOP only marks the labels for the translation tools; the loop below translates
    // them. The angles are held in radians and shown in degrees, so 1.5708 appears as 90.000.
    const struct {
        const char* label;
        double value;
    } rows[] = {
        {QT_TRANSLATE_NOOP("ColonyAnalyserGui", "1. Horizontal Resolution [px/mm]:"), metrics.HorizontalResolution},
        {QT_TRANSLATE_NOOP("ColonyAnalyserGui", "2. Vertical Resolution [px/mm]:"), metrics.VerticalResolution},
        {QT_TRANSLATE_NOOP("ColonyAnalyserGui", "3. Rotation of horizontal axis to image axis [deg ccw]:"),
         metrics.AxisRotation * ImageRefPointsMetrics::DegreesPerRadian},
        {QT_TRANSLATE_NOOP("ColonyAnalyserGui", "4. Top left corner angle between vertical and horizontal axis [deg]:"),
         metrics.CornerAngle * ImageRefPointsMetrics::DegreesPerRadian},
    };
    for (int i = 0; i < 4; ++i) {
        auto* row = new QTreeWidgetItem(table);
        row->setText(0, QCoreApplication::translate("ColonyAnalyserGui", rows[i].label));
        row->setText(1, usable ? format("%.3f", rows[i].value) : QStringLiteral("-"));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (i == 3 && !metrics.Message.isEmpty()) {
            row->setText(2, metrics.Message);
            row->setBackground(2, markColor());
        }
    }
}

void ColonyResultTables::showColonyCounts()
{
    // Index 0 is the good table and 1 the rejected one. Two containers with 3 and 5 good colonies
    // show 3 and 5 in column 1, and the good label shows 8.
    int sums[2] = {0, 0};
    QTreeWidget* tables[2] = {m_form.m_ColoniesTable, m_form.m_RejectedColoniesTable};
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < tables[t]->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tables[t]->topLevelItem(i);
            item->setText(1, QStringLiteral("%1").arg(item->childCount()));
            sums[t] += item->childCount();
        }
    }
    m_form.m_QLabel_RejectedColoniesCount->setText(QStringLiteral("%1").arg(sums[1]));
    m_form.m_QLabel_GoodColoniesCount->setText(QStringLiteral("%1").arg(sums[0]));
}

void ColonyResultTables::fitColumns()
{
    for (QTreeWidget* table : {m_form.m_ColoniesTable, m_form.m_RejectedColoniesTable})
        Gui_Helper::widenColumnsToContents(table);
    // The reference points' short values leave their columns far narrower than the default
    // width: fitted to what they show, both tables fit side by side.
    for (QTreeWidget* table : {m_form.m_ReferencePointsPositions, m_form.m_ReferencePointsMetrics}) {
        for (int column = 0; column < table->columnCount(); ++column)
            table->resizeColumnToContents(column);
    }
}
