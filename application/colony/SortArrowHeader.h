#pragma once

#include <QHeaderView>

class QTreeView;

// The header of a table sorted by its columns that keeps room for the sort arrow only in the
// column the table is sorted by, the one that shows it: the toolkit keeps it in every column,
// which widens each column of two-line headers by about 40 px. A column the operator sorts by
// widens to its arrow.
class SortArrowHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit SortArrowHeader(QWidget* parent = nullptr);

    // Gives the table such a header in place of its own, with the same settings.
    static void install(QTreeView* table);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
