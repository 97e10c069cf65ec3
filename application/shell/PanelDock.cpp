#include "PanelDock.h"

#include <QEvent>
#include <QStyleOptionDockWidget>

PanelDock::PanelDock(const QString& kind, QWidget* parent)
    : QDockWidget(kind, parent)
{
}

void PanelDock::changeEvent(QEvent* event)
{
    // The main window names a stacked panel's tab by the title the panel had at its last title
    // change: passed by, the kind stays the tab's name.
    if (event->type() == QEvent::WindowTitleChange) {
        update();
        QWidget::changeEvent(event);
        return;
    }
    QDockWidget::changeEvent(event);
}

void PanelDock::initStyleOption(QStyleOptionDockWidget* option) const
{
    QDockWidget::initStyleOption(option);
    option->title = windowTitle();
}
