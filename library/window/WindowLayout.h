#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QMainWindow;
class QSplitter;
class QWidget;

// Window layouts in files under "settings/window" (one set stand-alone, one ".COM" set as
// automation server): a window's geometry, a main window's docks and tool bars, its splitters'
// panes, and the shown window's layout. Functions with a bool result give false for a null
// widget.
namespace WindowLayout {

// Layout files. name empty: the widget's object name (for splitters, the object name of
// the splitter's window). Saves replace the file in one step; a missing folder
// "settings/window" makes them fail, and one that cannot be written is said once in the log.
// Restores return false only when the file cannot be read; bytes that Qt refuses leave the
// widget as it was, and their file is dropped with a line in the log unless another program saved
// it again meanwhile; so is a main window's state that lays a docked panel outside the window.
// What stands in a file's place and is not one is never read (WindowLayoutFiles). A
// geometry saved on another screen is fitted to this one, never dropped for it; a main window's
// docks from a larger window give way to their size hint. Left as they came, both are saved again
// as they were, for the screen they came from. Saves and drops of
// a file take their turns with other programs' under the layout store's lock. A main window's
// state goes to a shown window (showWithWindowLayout says why).
bool saveWindowGeometry(QWidget* widget, const QString& name = QString());
bool restoreWindowGeometry(QWidget* widget, const QString& name = QString());
bool saveWindowState(QMainWindow* window, const QString& name = QString());
bool restoreWindowState(QMainWindow* window, const QString& name = QString());
bool saveSplitterState(QSplitter* splitter, const QString& name = QString());
bool restoreSplitterState(QSplitter* splitter, const QString& name = QString());
// Shares of a splitter's panes by weight (e.g. 2 and 1: two thirds and one third), given
// once the splitter is shown with its size and kept as its size changes, until the operator
// moves a handle; a state restored replaces them.
void setSplitterWeights(QSplitter* splitter, const QList<int>& weights);
// The same with sizes worked out from the splitter's length (an empty list: as they are).
// arrange, where given, lays the panes out anew (their orientation, say) each time before
// the sizes are worked out, also over a restored state and after the operator moved a handle
// (a turn keeps his sizes for their orientation: turnSplitter).
void setSplitterSizes(QSplitter* splitter, const std::function<QList<int>(int length)>& sizes,
                      const std::function<void()>& arrange = {});
// Sizes the panes again now, when what the sizes depend on changed; not once the operator
// moved a handle or a state was restored (they are arranged all the same).
void resizeSplitterPanes(QSplitter* splitter);
// Gives the panes their first sizes again, as a first start does, and keeps them as the
// splitter's size changes, also where the operator moved a handle or a state was restored.
void resetSplitterPanes(QSplitter* splitter);
// Turns a splitter to that orientation, with the handle's picture of it. Sizes set by
// setSplitterSizes: the sizes the operator left the panes in that orientation (a handle moved, a
// state restored) come back, as long as the splitter is turned to it again before a reset; sizes
// kept from the other orientation mean nothing in this one, and the panes get their first sizes.
void turnSplitter(QSplitter* splitter, Qt::Orientation orientation);
// Geometry of a top-level window, state of a QMainWindow and every splitter of the window.
bool saveWindowLayout(QWidget* widget, const QString& name = QString());
bool restoreWindowLayout(QWidget* widget, const QString& name = QString());

// What the docks and tool bars of a main window show once its layout comes: what the layout
// says (the operator's layout), or what they show then, the layout giving only their places (a
// window whose clients open its parts).
enum class ShownParts { AsLaidOut, AsShown };
// Shows a main window, maximised where asked (a client's show) and else as its files keep it, with
// the layout its files keep over the one it has: its geometry before it shows, its docks, tool
// bars and splitters once a window manager has shown it, however late, and given it its size
// (maximised, framed), where they fit the window. A window to show maximised under a window
// manager is mapped at its normal geometry and maximised once the manager is done taking it in,
// its docks laid out once it has grown to the maximised size (after a bound where it never does):
// a manager may take the size a window is mapped with as the one to restore it to (icewm), and
// undo a maximise asked while it frames the window (fluxbox). The normal geometry its file held,
// though the screen showed it smaller, is the one it is restored to and saved with. A part someone
// opened, closed, floated or docked before they came stays as it was left. A save of the layout
// before they came applies them first, or, where the window was not shown yet, leaves the files
// as they are: what they hold is what was left.
// A dock state handed to a hidden maximised window is kept by Qt for the window's shown size,
// pointing into the docks' layout of then; any change to the docks before that size came crashed
// a later layout. Each part whose file is missing or refused stays as it was.
// A start that dies while it restores the layout must not die again on it: the restore leaves a
// mark of this process beside the files until the window is first painted at its shown size (or
// goes). Finding the mark of a start that died, the next shows the window as it is, without that
// layout, and drops the window's layout files with a line in the log, or says in one where the
// folder cannot be written (WindowLayoutRestoreMark).
void showWithWindowLayout(QMainWindow* window, ShownParts shownParts = ShownParts::AsLaidOut, bool maximised = false);
// Whether the layout showWithWindowLayout restores is still on its way to a window: to come once a
// window manager has shown it, or come and the window not painted with it yet.
bool layoutOnItsWay(const QWidget* window);
// The restoring marks of a window's layout that lie in its folder now, of any program.
QStringList layoutRestoringMarks(const QString& name);
// For tests: runs in each restore once its mark is made, before anything is applied.
void setLayoutRestoreHook(void (*hook)(const QString& name));

// The file a layout goes to, relative to the current folder; empty when the names are
// not usable (empty, or holding a path separator).
QString windowGeometryPath(const QString& name);
QString windowStatePath(const QString& name);
QString splitterStatePath(const QString& windowName, const QString& splitterName);

} // namespace WindowLayout
