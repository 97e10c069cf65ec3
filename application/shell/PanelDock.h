#pragma once

#include <QDockWidget>

// A panel of the main window whose tab, where panels are stacked, names the panel by the kind
// it was made with, whole also on a small screen; the title its editor sets (the settings
// file and a mark for unsaved changes) shows on its title bar and, floating, on its window.
class PanelDock : public QDockWidget {
    Q_OBJECT
public:
    PanelDock(const QString& kind, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void initStyleOption(QStyleOptionDockWidget* option) const override;
};
