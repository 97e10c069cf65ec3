#include "Gui_Helper_ScrollColumn.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>

Gui_Helper_ScrollColumn::Gui_Helper_ScrollColumn(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int Gui_Helper_ScrollColumn::widthFor(int contentWidth) const
{
    return contentWidth + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize Gui_Helper_ScrollColumn::sizeHint() const
{
    const QSize area = QScrollArea::sizeHint();
    const QWidget* content = widget();
    if (!content)
        return area;
    return {widthFor(content->sizeHint().expandedTo(content->minimumSizeHint()).width()), area.height()};
}

QSize Gui_Helper_ScrollColumn::minimumSizeHint() const
{
    const QSize area = QScrollArea::minimumSizeHint();
    const QWidget* content = widget();
    if (!content)
        return area;
    return {std::max(area.width(), widthFor(content->minimumSizeHint().width())), area.height()};
}

namespace {

// What changes a value under a wheel.
bool isField(const QObject* object)
{
    return qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object)
        || qobject_cast<const QSlider*>(object);
}

} // namespace

void Gui_Helper_ScrollColumn::guardFields()
{
    for (QWidget* field : widget()->findChildren<QWidget*>()) {
        if (!isField(field))
            continue;
        // A wheel passing over it would give it the focus, and then the value.
        if (field->focusPolicy() == Qt::WheelFocus)
            field->setFocusPolicy(Qt::StrongFocus);
        field->installEventFilter(this);
    }
}

bool Gui_Helper_ScrollColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget()) {
        // Content that needs another width (a page shown, a text changed) widens its column.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        // Before its fields show: also those a page of the content made meanwhile.
        else if (event->type() == QEvent::Show)
            guardFields();
    } else if (event->type() == QEvent::Wheel && isField(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
