/*
 * Remembers for a window the geometry and state bytes its file held, beside what they became once
 * fitted to the screen. geometryTaken and stateFitted fill the record; geometryToSave and
 * stateToSave compare the present with it and give the file's bytes back where nothing differs.
 * The record is a child object of the window and is deleted with it. geometryTaken notes the
 * window as it stands, so a later change of its normal geometry counts as a new choice unless
 * fittedAgain follows.
 */
#include "Gui_Helper_FittedLayout.h"

#include "Gui_Helper_LayoutRecords.h"
#include "Gui_Helper_ScreenKeeper.h"

#include <QWidget>

namespace {

const char* const kName = "Gui_Helper_FittedLayout";

} // namespace

Gui_Helper_FittedLayout::Gui_Helper_FittedLayout(QWidget* window)
    : QObject(window)
{
    setObjectName(QLatin1String(kName));
}

// Searches direct children only, so the record of a window nested below this one is not mistaken
// for its own. Null when nothing was recorded.
Gui_Helper_FittedLayout* Gui_Helper_FittedLayout::of(const QWidget* window)
{
    // Only the record carries that name.
    return static_cast<Gui_Helper_FittedLayout*>(
        window->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
}

Gui_Helper_FittedLayout* Gui_Helper_FittedLayout::made(QWidget* window)
{
    Gui_Helper_FittedLayout* record = of(window);
    return record ? record : new Gui_Helper_FittedLayout(window);
}

void Gui_Helper_FittedLayout::geometryTaken(QWidget* window, const QByteArray& file)
{
    Gui_Helper_FittedLayout* record = made(window);
    // A record whose normal geometry is no place on any screen is damaged: saved as fitted.
    record->m_fileGeometry = Gui_Helper_LayoutRecords::normalGeometry(file).isValid() ? file : QByteArray();
    record->m_maximised = window->isMaximized();
    record->m_fittedNormal = Gui_Helper_ScreenKeeper::normalGeometry(window);
}

// An empty file geometry never matches, so a damaged or absent one is not written back.
bool Gui_Helper_FittedLayout::standsAsItCame(const QWidget* window)
{
    const Gui_Helper_FittedLayout* record = of(window);
    return record && !record->m_fileGeometry.isEmpty() && window->isMaximized() == record->m_maximised
        && Gui_Helper_ScreenKeeper::normalGeometry(window) == record->m_fittedNormal;
}

// Only the normal geometry is renewed; the maximised state stays the one noted by geometryTaken.
void Gui_Helper_FittedLayout::fittedAgain(const QWidget* window)
{
    if (Gui_Helper_FittedLayout* record = of(window))
        record->m_fittedNormal = Gui_Helper_ScreenKeeper::normalGeometry(window);
}

QByteArray Gui_Helper_FittedLayout::geometryToSave(QWidget* window)
{
    if (standsAsItCame(window))
        return of(window)->m_fileGeometry;
    // Only maximised or restored here, the window keeps the normal geometry its file held, for the
    // screen it came from: the one fitted to this screen is no place the operator chose.
    const Gui_Helper_FittedLayout* record = of(window);
    const QRect normal = Gui_Helper_ScreenKeeper::normalGeometry(window);
    // If the file held 1600x900, fitted here to 1280x720, and the window was only maximised since,
    // the new maximised state is saved with 1600x900. Had it been resized, its present normal
    // geometry would be saved.
    const bool normalAsItCame = record && !record->m_fileGeometry.isEmpty() && normal == record->m_fittedNormal;
    return Gui_Helper_LayoutRecords::withNormalGeometry(
        window->saveGeometry(),
        normalAsItCame ? Gui_Helper_LayoutRecords::normalGeometry(record->m_fileGeometry) : normal);
}

void Gui_Helper_FittedLayout::stateFitted(QWidget* window, const QByteArray& file, const QByteArray& fitted)
{
    Gui_Helper_FittedLayout* record = made(window);
    record->m_fileState = file;
    record->m_fittedArrangement = Gui_Helper_LayoutRecords::arrangement(fitted);
}

// Compares arrangements instead of the raw bytes; on a match the file's own bytes are returned,
// not the equal state passed in.
QByteArray Gui_Helper_FittedLayout::stateToSave(const QWidget* window, const QByteArray& state)
{
    const Gui_Helper_FittedLayout* record = of(window);
    if (record && !record->m_fileState.isEmpty()
        && Gui_Helper_LayoutRecords::arrangement(state) == record->m_fittedArrangement)
        return record->m_fileState;
    return state;
}
