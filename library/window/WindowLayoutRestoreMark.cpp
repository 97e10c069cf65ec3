/*
 * Guards the restore of a window's layout with a mark on disk. A restore starts with begin, which
 * looks for marks no process holds any more. Finding one, it drops the layout's files and then the
 * marks; finding none, it takes a mark of its own. The caller passes that mark to
 * holdUntilPainted, where a child object of the window keeps it until the first paint. Marks and
 * layout files share one folder, and marks are told apart by the scope built from the window's
 * name.
 */
#include "WindowLayoutRestoreMark.h"

#include "WindowLayout.h"
#include "WindowLayoutFiles.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>

namespace {

QString scopeOf(const QString& name)
{
    return QFileInfo(WindowLayoutFiles::path(name, ".restoring")).fileName();
}

// The files of a window's layout that lie in the folder now.
QStringList layoutFiles(const QString& name)
{
    // These two are listed whether or not they exist; begin drops only what it can read.
    const QFileInfo state(WindowLayout::windowStatePath(name));
    const QString splitters = QFileInfo(WindowLayout::splitterStatePath(name, QStringLiteral("*"))).fileName();
    QStringList files{WindowLayout::windowGeometryPath(name), state.filePath()};
    for (const QString& file : state.dir().entryList({splitters}, QDir::AllEntries | QDir::System))
        files << state.dir().filePath(file);
    return files;
}

class PaintedEnd : public QObject {
public:
    PaintedEnd(QWidget* window, std::shared_ptr<Process_LifeLock::Hold> mark)
        : QObject(window)
        , m_mark(std::move(mark))
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        // A layout that changed nothing to paint would leave the mark held.
        window->update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            m_painted = true;
            // The mark is let go only when the event loop deletes this object, after the paint has
            // been handled; m_painted makes waits answer false from the paint on.
            deleteLater();
        }
        return false;
    }

    static bool waits(const QWidget* window)
    {
        // With no Q_OBJECT here, the type alone would match any QObject child; the name is what
        // makes the cast hold.
        const auto ends = window->findChildren<PaintedEnd*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
        return std::any_of(ends.begin(), ends.end(), [](const PaintedEnd* end) { return !end->m_painted; });
    }

private:
    static constexpr const char* kName = "WindowLayoutRestoreMark_PaintedEnd";
    std::shared_ptr<Process_LifeLock::Hold> m_mark;
    bool m_painted = false;
};

} // namespace

namespace WindowLayoutRestoreMark {

Begun begin(const QString& name)
{
    Begun begun;
    if (WindowLayout::windowStatePath(name).isEmpty())
        return begun;
    QStringList dead;
    for (const QString& mark : marks(name)) {
        if (Process_LifeLock::probe(mark) == Process_LifeLock::Free)
            dead << mark;
    }
    if (!dead.isEmpty()) {
        // A start died while it restored this layout: whatever becomes of its files, this start
        // goes without them.
        begun.leftOut = true;
        const QString unwritable = WindowLayoutFiles::whyUnwritable();
        // Returns before the marks are removed, so the next start finds them and leaves the layout
        // out again.
        if (!unwritable.isEmpty()) {
            WindowLayoutFiles::tellUnsaved(
                QStringLiteral("Window layout of \"%1\" left out: the last start ended while restoring it; the folder "
                               "\"%2\" cannot be written (%3), so no layout is saved there, and each start leaves "
                               "this one out until it can be")
                    .arg(name, WindowLayoutFiles::folder(), unwritable));
            return begun;
        }
        for (const QString& file : layoutFiles(name)) {
            QByteArray bytes;
            if (WindowLayoutFiles::read(file, &bytes))
                WindowLayoutFiles::drop(file, bytes, QStringLiteral("the last start ended while restoring it"));
        }
        // Marks go after the files: a start that ends in between leaves them for the next one to
        // finish the job.
        for (const QString& mark : std::as_const(dead))
            Process_LifeLock::removeIfFree(mark);
        return begun;
    }
    begun.mark = Process_LifeLock::hold(WindowLayoutFiles::folder(), scopeOf(name));
    if (!begun.mark->isLocked() && !WindowLayoutFiles::whyUnwritable().isEmpty())
        WindowLayoutFiles::tellUnsaved();
    return begun;
}

void holdUntilPainted(QWidget* window, std::shared_ptr<Process_LifeLock::Hold> mark)
{
    // Without a window the mark is released on return, unless the caller keeps a share of it.
    if (window)
        new PaintedEnd(window, std::move(mark));
}

bool heldUntilPainted(const QWidget* window)
{
    return window && PaintedEnd::waits(window);
}

QStringList marks(const QString& name)
{
    if (WindowLayout::windowStatePath(name).isEmpty())
        return {};
    const QString scope = scopeOf(name);
    const QDir folder(WindowLayoutFiles::folder());
    QStringList marks;
    // The wildcard is a coarse pick; isFileOfScope decides.
    for (const QString& file : folder.entryList({scope + QStringLiteral("_*")}, QDir::Files)) {
        if (Process_LifeLock::isFileOfScope(file, scope))
            marks << folder.filePath(file);
    }
    return marks;
}

} // namespace WindowLayoutRestoreMark
