/*
 * Orders tree rows by the number at the start of the sorted column's text, and by text where that
 * fails.
 */
#include "NumericSortTreeWidgetItem.h"

#include "Gui_Helper.h"

#include <QTreeWidget>

NumericSortTreeWidgetItem::NumericSortTreeWidgetItem(QTreeWidget* parent)
    : QTreeWidgetItem(parent, QTreeWidgetItem::Type)
{
}

NumericSortTreeWidgetItem::NumericSortTreeWidgetItem(QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent, QTreeWidgetItem::Type)
{
}

bool NumericSortTreeWidgetItem::operator<(const QTreeWidgetItem& other) const
{
    const QTreeWidget* tree = treeWidget();
    // An item outside a tree has no sort column, so column 0 is compared.
    const int column = tree ? tree->sortColumn() : 0;
    const QString a = text(column);
    const QString b = other.text(column);
    double numberA = 0.0;
    double numberB = 0.0;
    // One text without a number is enough to have both compared as text.
    if (toNumber(a, numberA) && toNumber(b, numberB))
        return numberA < numberB;
    return QString::localeAwareCompare(a, b) < 0;
}

bool NumericSortTreeWidgetItem::toNumber(const QString& text, double& value)
{
    bool ok = false;
    const int n = leadingNumberLength(text);
    // "12.5 mm" converts its first 4 characters; "-3" has no leading run, so the whole text is
    // converted and the sign survives.
    value = n >= 1 ? text.left(n).toDouble(&ok) : text.toDouble(&ok);
    return ok;
}

int NumericSortTreeWidgetItem::leadingNumberLength(const QString& text)
{
    int n = 0;
    while (n < text.size() && (text.at(n) == QLatin1Char('.') || text.at(n).isNumber()))
        ++n;
    if (n == text.size())
        return n;
    if (text.at(n).isSpace())
        return n;
    // A unit without a blank, as in "12mm", gives 0.
    return 0;
}

void ResizeTreeWidgetColumnsToContents(QTreeWidget* tree)
{
    if (!tree)
        return;
    tree->setSortingEnabled(false);
    for (int i = 0; i < tree->columnCount(); ++i)
        tree->resizeColumnToContents(i);
    // Sorting ends up on whatever it was before, and the rows are sorted again at once.
    tree->setSortingEnabled(true);
    // Measured with sorting off, the headers had no room for the sort mark they show again.
    Gui_Helper::widenColumnsToContents(tree);
}
