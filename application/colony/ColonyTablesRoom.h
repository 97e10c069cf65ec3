#pragma once

#include <QList>

class QTreeWidget;
class QWidget;

namespace Ui {
class ColonyAnalyserGui;
}

// The room the Colony Analyser page's result tables need to be of use without scrolling: ten
// rows of each, the good colonies' container, pick order and position columns side by side,
// the rejected colonies' container columns, every column of the reference points and their
// metrics. The page gives it them where its size allows and the picture the rest; the main
// window keeps the colony tables' room beside its panels.
class ColonyTablesRoom {
public:
    static constexpr int Rows = 10;
    // Container number, colonies and name, pick order, position in pixels and millimetres.
    static constexpr int GoodLastColumn = 7;
    // Container number, colonies and name.
    static constexpr int RejectedLastColumn = 2;

    explicit ColonyTablesRoom(const Ui::ColonyAnalyserGui& form);

    // Sizes of the picture and the tables below it in a splitter of that length: the tables
    // get their rows, at least a third and at most half of it.
    QList<int> pictureAndTables(int length) const;
    // Sizes of the good and the rejected table side by side: the good one its columns, at
    // least half and at most two thirds of the length.
    QList<int> goodAndRejected(int length) const;
    // Sizes of the reference points and their metrics side by side: each its columns where
    // the length allows, else shares by what each needs.
    QList<int> positionsAndMetrics(int length) const;
    // The page's least width that shows the columns of both tables.
    int leastPageWidth() const;

    // Width of a table that shows its shown columns up to last without scrolling sideways.
    static int widthFor(const QTreeWidget* table, int lastColumn);
    // Height of a table that shows that many rows below its header.
    static int heightFor(const QTreeWidget* table, int rows);

private:
    const Ui::ColonyAnalyserGui& m_form;
};
