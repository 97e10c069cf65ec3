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
    // The state read from the file, and the state the window has with its docks fitted here.
    static void stateFitted(QWidget* window, const QByteArray& file, const QByteArray& fitted);
    // Whether the window keeps a state its file held, fitted here.
    static bool keepsFileState(const QWidget* window);
    // The window's docks fitted anew (given way, gathered) from where they stood before: where
    // that was as they came, so is where they stand now.
    static void stateFittedAgain(QWidget* window, const QByteArray& before, const QByteArray& now);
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
    QByteArray m_beforeResize;
};
