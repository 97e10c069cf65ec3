#pragma once

#include "Process_LifeLock.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// A start that dies while it applies a window's layout must not die again on it. The restore
// leaves a mark of this process beside the layout files: a life lock of the restoring process,
// which the kernel drops however the process ends. A mark nobody holds is that of a start that
// died while it restored; one held is another program's restore under way, and its layout stays.
namespace WindowLayoutRestoreMark {

// What a restore of a window's layout begins with: this start's mark, and whether the layout is
// to be left out.
struct Begun {
    std::shared_ptr<Process_LifeLock::Hold> mark;
    bool leftOut = false;
};

// Finding the mark of a start that died while it restored this window's layout, leaves the layout
// out: drops its files (a line in the log for each) and the mark. Where they cannot be dropped (a
// folder that cannot be written) one line says so, and every later start leaves the layout out
// again. Otherwise makes this start's mark.
Begun begin(const QString& name);
// Holds the mark until the window is first painted: it has its size then, and the layout passes
// that apply a restored layout at that size, posted before, have run. The mark goes with the
// window too.
void holdUntilPainted(QWidget* window, std::shared_ptr<Process_LifeLock::Hold> mark);
// Whether a window's mark is held until its first paint, still to come.
bool heldUntilPainted(const QWidget* window);
// The marks of a window's layout that lie in its folder now, of any program.
QStringList marks(const QString& name);

} // namespace WindowLayoutRestoreMark
