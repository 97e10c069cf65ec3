#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>

class QEvent;
class QWidget;

// What a window's layout was as its files held it and as this screen took it. A layout saved on a
// larger screen is fitted to a smaller one: the window's place and size, its docks narrowed or
// gathered. Left as it came there (a look at another tab of the panels changes nothing of it), the
// layout is saved as its files held it, whole again on the larger screen it came from. The record
// is the window's; GUI thread only.
class WindowFittedLayout : public QObject {
public:
    // The geometry record read from the file, once the window has taken it.
    static void geometryTaken(QWidget* window, const QByteArray& file);
    // The geometry record to save for the window now: the file's where the window is as it came, and
    // the file's normal geometry where only the window's state changed.
    static QByteArray geometryToSave(QWidget* window);
    // Whether the window stands as its geometry record came (maximised or not, its normal geometry).
    static bool standsAsItCame(const QWidget* window);
    // The same for the window at that normal geometry.
    static bool standsAsItCame(const QWidget* window, const QRect& normal);
    // The window was fitted anew (by the frame a window manager gave it): where it stands is as it
    // came. normal: where it was placed, where the widget may not have heard of it yet.
    static void fittedAgain(const QWidget* window, const QRect& normal = QRect());
    // The window as its manager took it in (maximised where it was larger than the screen, say):
    // where it stands then is as it came.
    static void takenIn(const QWidget* window);
    // The state read from the file, and the state the window has with its docks fitted here; gathered
    // where panels the file has apart share a place for want of room (see operatorsStateGathered).
    static void stateFitted(QWidget* window, const QByteArray& file, const QByteArray& fitted, bool gathered = false);
    // Whether the window keeps a state its file held, fitted here.
    static bool keepsFileState(const QWidget* window);
    // Whether the window's docks, in that state of theirs, stand as fitted: the kept state is the one
    // saved for them.
    static bool standsAsFitted(const QWidget* window, const QByteArray& state);
    // The operator's docks as he left them, standing where they need no fitting.
    static void docksStandUnfitted(QWidget* window, const QByteArray& state);
    // The operator's docks gathered where the window's room grew too short for them (a restore from
    // maximised, smaller than when they last stood unfitted): his state (as they stood then, or the
    // one given) is the one saved, and the one laid out again once the window has more room than when
    // they were gathered (maximised again).
    static void operatorsStateGathered(QWidget* window, const QByteArray& now, const QByteArray& his = QByteArray());
    // That state, where the window now has more room than then and its docks stand as gathered;
    // else none.
    static QByteArray stateForMoreRoom(const QWidget* window);
    // The window's docks fitted anew (given way, gathered) from where they stood before: where
    // that was as they came, so is where they stand now.
    static void stateFittedAgain(QWidget* window, const QByteArray& before, const QByteArray& now);
    // A panel the operator closed or opened where the docks stood as fitted (a layout from a larger
    // screen gathered on a smaller one): the state saved keeps it closed or open in the place the
    // file has for it, not in the one the smaller screen gave it.
    static void panelShown(QWidget* window, const QString& panel, bool shown);
    // The state to save for the window's state now: the file's where the panels stand as they came.
    static QByteArray stateToSave(const QWidget* window, const QByteArray& state);

    // A window manager's resize (a late step of its maximise, say) lays the docks out anew: where
    // they stood as they came, so do they after it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowFittedLayout(QWidget* window);

    static WindowFittedLayout* of(const QWidget* window);
    static WindowFittedLayout* made(QWidget* window);

    QByteArray m_fileGeometry;
    bool m_maximised = false;
    QRect m_fittedNormal;
    QByteArray m_fileState;
    QByteArray m_fittedArrangement;
    // The window's size when the operator's docks were gathered; none where they were not.
    QSize m_gatheredAt;
    // The operator's docks as they last stood unfitted, and the window's size then.
    QByteArray m_unfitted;
    QSize m_unfittedAt;
    QByteArray m_beforeResize;
};
