/*
 * Flow layout in which one routine, layOut, both measures and places. Qt asks heightForWidth for
 * the height at a given width, which runs layOut without placing, and setGeometry runs the same
 * arithmetic with placing, so reserved and used height agree. wrap() fills such a row from an
 * existing line layout. The order of m_items is the order on screen, and the row owns the items
 * from addItem on.
 */
#include "Gui_Helper_WrappingRow.h"

#include <QWidget>

#include <algorithm>

Gui_Helper_WrappingRow::Gui_Helper_WrappingRow(QWidget* parent)
    : QLayout(parent)
{
}

Gui_Helper_WrappingRow::~Gui_Helper_WrappingRow()
{
    // QLayout's destructor does not delete the items, so the row does it here. The controls
    // themselves survive, because they belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

bool Gui_Helper_WrappingRow::wrap(QWidget* widget)
{
    QLayout* line = widget ? widget->layout() : nullptr;
    if (!line)
        return false;
    // The controls go into a widget of their own in the line, which keeps its name and kind
    // (forms find their layouts by both).
    auto* content = new QWidget(widget);
    // Given content as its parent, the row installs itself as that widget's layout.
    auto* row = new Gui_Helper_WrappingRow(content);
    row->setContentsMargins(line->contentsMargins());
    // layOut adds the spacing between neighbours, so a negative value would make them overlap.
    row->setSpacing(std::max(line->spacing(), 0));
    while (QLayoutItem* item = line->takeAt(0)) {
        // addItem only stores the item, so the control has to be moved to its new parent here.
        if (QWidget* control = item->widget())
            control->setParent(content);
        if (item->spacerItem())
            delete item;
        else
            row->addItem(item);
    }
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(content);
    // A row kept to the height of one line would cut off the lines below it.
    QSizePolicy policy = widget->sizePolicy();
    if (policy.verticalPolicy() != QSizePolicy::Fixed)
        policy.setVerticalPolicy(QSizePolicy::Preferred);
    widget->setSizePolicy(policy);
    return true;
}

void Gui_Helper_WrappingRow::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int Gui_Helper_WrappingRow::count() const
{
    return int(m_items.size());
}

QLayoutItem* Gui_Helper_WrappingRow::itemAt(int index) const
{
    // value() gives null for an index out of range, as Qt expects from itemAt.
    return m_items.value(index);
}

QLayoutItem* Gui_Helper_WrappingRow::takeAt(int index)
{
    // The null for an empty list is what ends the loops that take index 0 until nothing is left.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations Gui_Helper_WrappingRow::expandingDirections() const
{
    return {};
}

bool Gui_Helper_WrappingRow::hasHeightForWidth() const
{
    return true;
}

int Gui_Helper_WrappingRow::heightForWidth(int width) const
{
    return layOut(QRect(0, 0, width, 0), false);
}

QSize Gui_Helper_WrappingRow::sizeHint() const
{
    // All in one line.
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    // Three shown controls have two gaps; the max keeps an empty row from subtracting one.
    width += std::max(shown - 1, 0) * spacing();
    return QSize(width, height).grownBy(margins);
}

QSize Gui_Helper_WrappingRow::minimumSize() const
{
    // The widest control alone in its line.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    return size.grownBy(contentsMargins());
}

void Gui_Helper_WrappingRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    layOut(rect, true);
}

int Gui_Helper_WrappingRow::layOut(const QRect& rect, bool place) const
{
    const QRect room = rect.marginsRemoved(contentsMargins());
    int y = room.y();
    QList<std::pair<QLayoutItem*, QSize>> line;
    int lineWidth = 0;
    int lineHeight = 0;
    // Each line's controls side by side, centred in its height as in a one-line row.
    const auto endLine = [&] {
        int x = room.x();
        for (const auto& [item, size] : std::as_const(line)) {
            if (place)
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - size.height()) / 2), size));
            x += size.width() + spacing();
        }
        if (!line.isEmpty())
            y += lineHeight + spacing();
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // A control wider than the room is cut to its width; its height stays as hinted.
        const QSize size = item->sizeHint().boundedTo(QSize(room.width(), QLAYOUTSIZE_MAX));
        const int width = line.isEmpty() ? size.width() : lineWidth + spacing() + size.width();
        // With room 100, spacing 5 and widths 40, 40 and 30, the second control reaches 85 and
        // stays, while the third would reach 120 and starts a new line. The first control of a
        // line is accepted at any width, so no line is empty.
        if (!line.isEmpty() && width > room.width()) {
            endLine();
            lineWidth = size.width();
        } else {
            lineWidth = width;
        }
        line.append({item, size});
        lineHeight = std::max(lineHeight, size.height());
    }
    endLine();
    // endLine adds a spacing after each line, also the last, which is taken off again: two lines
    // of 20 with spacing 5 move y by 50 and use 45.
    const int used = y > room.y() ? y - spacing() - room.y() : 0;
    return used + contentsMargins().top() + contentsMargins().bottom();
}
