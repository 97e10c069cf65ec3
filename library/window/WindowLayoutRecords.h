#pragma once

#include <QByteArray>

class QMainWindow;
class QRect;
class QSize;

// Qt's own layout records, as the layout files hold them, judged before Qt reads them. Qt reads
// some fields of a damaged record unchecked: a dock area's number indexes an array, a count
// sizes an allocation. A record these checks pass is one Qt reads within its bounds; it may
// still refuse it, or lay out what it reads where nobody sees it.
namespace WindowLayoutRecords {

// QWidget::saveGeometry: magic, major and minor version, two rectangles, screen number, two
// flags, from version 2 the screen width and from version 3 the restored geometry.
bool isWholeGeometry(const QByteArray& bytes);
// A whole geometry record as this screen takes it. A window maximised before it had a size
// of its own saves no normal geometry, which Qt restores as large as the window's size hint:
// the normal geometry lies within the screen the window comes back on. Qt refuses a record
// saved on a screen much narrower or wider than this one, or on a screen that is not here: an
// operator moving between a laptop and a desk screen would lose his window's place at every
// move. The record is taken as saved on this screen (the first where its own is not here), and a
// place that does not lie on it is fitted to it, the size kept where it fits: the normal geometry,
// and the window's own area that Qt restores a window to that is not maximised.
QByteArray geometryForScreen(QByteArray bytes);
// A whole geometry record with that normal geometry (the place and size of the window when it is
// not maximised) where it is valid.
QByteArray withNormalGeometry(QByteArray bytes, const QRect& normal);
// The normal geometry a whole geometry record holds; none where it is no place on any screen.
QRect normalGeometry(const QByteArray& bytes);

// QMainWindow::saveState: the dock areas with their nested sequences and tabs, floating tab
// groups and tool bar lines.
bool isReadableWindowState(const QByteArray& bytes);
// A readable state without what a look at the panels changes (the tab a tab group shows): two
// states of one arrangement of the panels are the same. Other bytes come back as they are.
QByteArray arrangement(QByteArray state);
// The size the central widget had when a readable state was saved; none where it names no dock
// areas.
QSize centralSize(const QByteArray& state);
// The same readable state with no size of their own for its dock areas: laid out from it, each
// area takes the size its panels ask for, as at a first start.
QByteArray withoutDockAreaSizes(QByteArray state);
// The same readable state with the panel of that object name shown or closed in its place.
QByteArray withPanelShown(QByteArray state, const QString& panel, bool shown);
// Whether the panels of a shown main window, as Qt laid them out from a state it took, lie where
// the operator sees them: each has a place in the window's dock areas, and each shown docked one
// lies within the window, or behind the tab of one that does. Qt takes positions and sizes of any
// value, and a state that names no dock area or a tab beyond its group leaves a panel that lies
// nowhere in the window, now or once it is opened.
bool docksLieWithin(const QMainWindow* window);

// QSplitter::saveState: the panes' sizes and the splitter's flags.
bool isReadableSplitterState(const QByteArray& bytes);

} // namespace WindowLayoutRecords
