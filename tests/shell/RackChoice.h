/*
 * Picks a top-level row by the id in its user data, clicks a button found by object name and
 * returns the dialog's result code.
 */
#pragma once

#include "ColonyDatabaseGui.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

// Chooses the rack in the results browser and presses one of its buttons.
inline int chooseRack(QDialog* dialog, int rackId, const char* button)
{
    auto* browser = qobject_cast<ColonyDatabaseGui*>(dialog);
    if (!browser)
        return QDialog::Rejected;
    auto* list = browser->findChild<QTreeWidget*>(QStringLiteral("m_QTreeWidget_RackList"));
    // When no row carries the id, the current row stays as it was and the button is pressed all
    // the same.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == rackId)
            list->setCurrentItem(list->topLevelItem(i));
    }
    // Directly connected slots run inside click(), so the result is read only after it.
    browser->findChild<QPushButton*>(QLatin1String(button))->click();
    return browser->result();
}
