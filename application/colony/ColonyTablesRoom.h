#pragma once

#include <QList>
#include <QSize>

#include <functional>

class QTreeWidget;
class QWidget;

namespace Ui {
class ColonyAnalyserGui;
}

// The room the Colony Analyser page's result tables need to be of use without scrolling: ten
// rows of each, the good colonies' container, pick order and position columns side by side,
// the rejected colonies' container columns, every column of the reference points and their
// metrics. The page gives it them where its size allows and the picture the rest; the main
// window keeps the colony tables' room beside its panels. Where the page is too low for the
// picture above the tables (a small screen), the tables go beside the picture, on top of each
// other. Below the picture the colony tables stand side by side where the page has room for
// the columns of both, else on top of each other; so do the reference points and their metrics.
class ColonyTablesRoom {
public:
    static constexpr int Rows = 10;
    // Container number, colonies and name, pick order, position in pixels and millimetres.
    static constexpr int GoodLastColumn = 7;
    // Container number, colonies and name.
    static constexpr int RejectedLastColumn = 2;

    // Below the picture the tables keep it at least this wide where the page allows.
    static constexpr int LeastPictureWidth = 600;
    // Where the page is too small for that (settings panels open beside it on a small screen),
    // the tables below it leave it at least this wide, with fewer rows, as far as their least
    // height allows.
    static constexpr int LeastPictureWidthBesidePanels = 450;
    // Their least height on top of each other below it: this many rows of each colony table,
    // a container and its first colonies.
    static constexpr int LeastRows = 3;

    // heightToDraw: the height the picture's viewer needs, that wide, to draw its picture
    // pictureWidth wide.
    ColonyTablesRoom(const Ui::ColonyAnalyserGui& form, std::function<int(int pictureWidth, int width)> heightToDraw);
    ColonyTablesRoom(const ColonyTablesRoom&) = delete;
    ColonyTablesRoom& operator=(const ColonyTablesRoom&) = delete;

    // Sizes of the picture and the tables in a splitter of that length: below it the tables
    // get their rows, beside it their columns, at least a third and at most half of it; below
    // a low picture fewer rows (LeastPictureWidthBesidePanels, LeastRows).
    QList<int> pictureAndTables(int length) const;
    // Sizes of the good and the rejected table side by side: the good one its columns, at
    // least half of the length; on top of each other: its rows.
    QList<int> goodAndRejected(int length) const;
    // Sizes of the reference points and their metrics side by side: each its columns where
    // the length allows, else shares by what each needs; on top of each other: the metrics
    // their rows.
    QList<int> positionsAndMetrics(int length) const;
    // Whether the tables go beside the picture on a page of that size: where below it they
    // would leave the picture narrower than LeastPictureWidth, and beside it less so.
    bool besidePicture(const QSize& page) const;
    // Puts the tables beside the picture or below it, the colony tables side by side or on
    // top of each other, by the page's size, and sizes the panes anew.
    void arrange() const;
    // The page's least width that shows the columns of both tables.
    int leastPageWidth() const;
    // The page's least width that shows the picture and the columns of the colony tables on top of
    // each other below it: what it needs beside settings panels.
    int leastStackedWidth() const;
    // The page's least width that shows every column of the reference points and their metrics
    // side by side; on a narrower page they stand on top of each other.
    int pointsSideBySideWidth() const;

    // Width of a table that shows its shown columns up to last without scrolling sideways.
    static int widthFor(const QTreeWidget* table, int lastColumn);
    // Height of a table that shows that many rows below its header.
    static int heightFor(const QTreeWidget* table, int rows);

private:
    // The tables' share of a splitter of that length, beside the picture or below it.
    int tablesLength(bool beside, int length) const;
    // The least width of the tables' pane beside the picture.
    int leastPaneWidth() const;
    // What stands beside the tables of a tab page across the page's width.
    int aroundTables(const QWidget* tabPage) const;

    const Ui::ColonyAnalyserGui& m_form;
    const std::function<int(int pictureWidth, int width)> m_heightToDraw;
};
