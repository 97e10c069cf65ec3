/*
 * Works on widgets in place, changing names, titles, margins, palettes, sizes and column widths,
 * and waits while events are still processed. No state is kept between calls, so a setting made
 * here lasts only until something else changes the widget. applyWidgetStyles walks a tree and
 * hands each match to the function for its type, which can also be called alone. waitThen builds
 * its own wait on waitProcessingEvents, but hands the wait over when it gets an Automation_Call.
 */
#include "Gui_Helper.h"

#include "Automation_Call.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QPalette>
#include <QSplitter>
#include <QStackedWidget>
#include <QThread>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace {

// The prefix before the colon is looked up in QDir's search paths, so a search path of that name
// must be registered before a splitter is styled.
const char* const kHorizontalHandle = "pictures:/Symbols/QSplitter_horizontal.png";
const char* const kVerticalHandle = "pictures:/Symbols/QSplitter_vertical.png";
constexpr int kSplitterHandleWidth = 20;

// Compares the exact class name, so a subclass with its own Q_OBJECT does not match, unlike with
// qobject_cast. The static_casts in applyWidgetStyles rest on this test.
bool isClass(const QObject* object, const char* className)
{
    return qstrcmp(object->metaObject()->className(), className) == 0;
}

} // namespace

namespace Gui_Helper {

bool setObjectName(QWidget* widget, const QString& name)
{
    if (!widget)
        return false;
    const QString objectName = name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
    widget->setObjectName(objectName);
    QWidget* parent = widget->parentWidget();
    // Only the direct parent is looked at here, while setHolderTitle climbs through all ancestors.
    if (parent && isClass(parent, "QDockWidget"))
        parent->setObjectName(objectName);
    return true;
}

bool setHolderTitle(QWidget* widget, const QString& title)
{
    if (!widget)
        return false;
    QWidget* holder = widget->parentWidget() ? widget->parentWidget() : widget;
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (isClass(ancestor, "QDockWidget")) {
            holder = ancestor;
            break;
        }
    }
    holder->setWindowTitle(title);
    return true;
}

bool applyWidgetStyles(QWidget* root, bool groupBoxes, bool splitters, bool stackedWidgets)
{
    if (!root)
        return false;
    // A failure is remembered but does not stop the walk, so the remaining widgets are still
    // styled.
    bool result = true;
    const QList<QWidget*> descendants = root->findChildren<QWidget*>();
    for (QWidget* widget : descendants) {
        if (groupBoxes && isClass(widget, "QGroupBox")) {
            auto* groupBox = static_cast<QGroupBox*>(widget);
            // Tested before the call because setFlatGroupBoxMargins answers false for a box that
            // is not flat or has no layout, and that would count as a failure here.
            if (groupBox->layout() && groupBox->isFlat() && !setFlatGroupBoxMargins(groupBox))
                result = false;
        }
        if (splitters && isClass(widget, "QSplitter") && !setSplitterHandleStyle(static_cast<QSplitter*>(widget)))
            result = false;
        if (stackedWidgets && isClass(widget, "QStackedWidget")) {
            // A QTabWidget keeps its pages in a QStackedWidget that is its direct child, so the
            // parent tells such a stack from a free one.
            QWidget* parent = widget->parentWidget();
            if (parent && !isClass(parent, "QTabWidget")
                && !clearStackedWidgetMargins(static_cast<QStackedWidget*>(widget)))
                result = false;
        }
    }
    return result;
}

bool setSplitterHandleStyle(QSplitter* splitter)
{
    if (!splitter)
        return false;
    const QString picture =
        QLatin1String(splitter->orientation() == Qt::Horizontal ? kHorizontalHandle : kVerticalHandle);
    // Without the picture the splitter keeps its old style and handle width.
    if (!QFile::exists(picture))
        return false;
    // This replaces any style sheet set on the splitter itself. The picture follows the
    // orientation of this moment, so a splitter turned later needs another call.
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { image: url(%1); }").arg(picture));
    splitter->setHandleWidth(kSplitterHandleWidth);
    return true;
}

bool setFlatGroupBoxMargins(QGroupBox* groupBox)
{
    if (!groupBox || !groupBox->layout() || !groupBox->isFlat())
        return false;
    groupBox->layout()->setContentsMargins(6, 6, 6, 3);
    return true;
}

bool clearStackedWidgetMargins(QStackedWidget* stackedWidget)
{
    if (!stackedWidget)
        return false;
    // Stops at the first page without a layout: of three pages where the second has none, the
    // first is cleared, the third keeps its margins and the result is false. An empty stack gives
    // true.
    for (int i = 0; i < stackedWidget->count(); ++i) {
        QLayout* layout = stackedWidget->widget(i)->layout();
        if (!layout)
            return false;
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return true;
}

bool clearLayoutMargins(QWidget* widget)
{
    if (!widget || !widget->layout())
        return false;
    widget->layout()->setContentsMargins(0, 0, 0, 0);
    return true;
}

bool setExpanded(QWidget* widget, bool expanded)
{
    if (!widget)
        return false;
    // QWIDGETSIZE_MAX is Qt's value for no limit, so expanding also lifts a maximum height that
    // was set elsewhere.
    widget->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 15);
    return true;
}

bool setTextColor(QWidget* widget, const QColor& color)
{
    if (!widget)
        return false;
    // palette() gives a copy, so nothing changes until setPalette. The Disabled group is left
    // alone, and a disabled widget keeps its usual text colour.
    QPalette palette = widget->palette();
    const QBrush brush(color, Qt::SolidPattern);
    palette.setBrush(QPalette::Active, QPalette::WindowText, brush);
    palette.setBrush(QPalette::Inactive, QPalette::WindowText, brush);
    widget->setPalette(palette);
    return true;
}

bool setFrameColors(QWidget* widget, const QColor& shadow, const QColor& text)
{
    if (!widget)
        return false;
    QPalette palette = widget->palette();
    const QBrush shadowBrush(shadow, Qt::SolidPattern);
    const QBrush textBrush(text, Qt::SolidPattern);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::Shadow, shadowBrush);
        palette.setBrush(group, QPalette::WindowText, textBrush);
    }
    widget->setPalette(palette);
    return true;
}

// With over at 800x600 and widget at 300x200 the offset is (250, 200), then mapped to the screen.
// A larger widget gets a negative offset and sticks out equally on both sides. The answer for a
// null widget is (0, 0), which can also be a real position.
QPoint centerOnWidget(QWidget* over, QWidget* widget)
{
    if (!over || !widget)
        return QPoint();
    return over->mapToGlobal(
        QPoint((over->width() - widget->width()) / 2, (over->height() - widget->height()) / 2));
}

bool fillParentWidget(QWidget* widget, bool zeroMargins, bool zeroMinimumSize)
{
    if (!widget)
        return false;
    QWidget* parent = widget->parentWidget();
    if (!parent || parent->layout())
        return false;
    if (zeroMinimumSize) {
        parent->setMinimumSize(0, 0);
        widget->setMinimumSize(0, 0);
    }
    // Concerns the layout inside widget; the new grid around it has no margins in either case.
    if (zeroMargins && widget->layout())
        widget->layout()->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QGridLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget, 0, 0);
    return true;
}

void widenColumnsToContents(QTreeView* view)
{
    if (!view)
        return;
    QHeaderView* header = view->header();
    // A view on a page not shown yet has not had its style's fonts and margins: measured
    // without them, its texts come out narrower than they are drawn.
    view->ensurePolished();
    header->ensurePolished();
    // The values' width comes through the item view's public face.
    const QAbstractItemView* items = view;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // With a header needing 80 and values needing 120, a column of 100 grows to 120 and one of
        // 150 stays.
        const int needed = std::max(header->sectionSizeHint(column), items->sizeHintForColumn(column));
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

// Any handler or slot may run in here, so a caller must expect its widgets and data to have
// changed, or to be gone, on return.
void waitProcessingEvents(unsigned int milliseconds)
{
    if (milliseconds == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::yieldCurrentThread();
        return;
    }
    // A steady clock: a wall-clock change must neither end the wait early nor stretch it.
    const QDeadlineTimer deadline(qint64(milliseconds), Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::yieldCurrentThread();
        // Measured after the events, which may have used up the time. Sleeps of at most 10 ms keep
        // new events from waiting long: with idle events, 25 ms passes as about 10, 10 and 5.
        const qint64 left = deadline.remainingTime();
        if (left > 0)
            QThread::msleep(unsigned(std::min<qint64>(left, 10)));
    }
    // What fell due during the last sleep (on a loaded machine the whole wait may pass in it).
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int waitThen(Automation_Call* call, const std::function<bool()>& done, int timeoutMs, int stepMs,
             const std::function<int(bool)>& next)
{
    // next is captured by value because it runs after this function has returned.
    if (call)
        return call->waitUntil(done, timeoutMs, stepMs, [next](int met) { return next(met != 0); });
    // A negative timeout becomes 0, since QDeadlineTimer takes -1 as a deadline that never
    // expires.
    const QDeadlineTimer deadline(qint64(std::max(0, timeoutMs)), Qt::PreciseTimer);
    for (;;) {
        // Asked before the deadline, so done is tested at least once even with a timeout of 0, and
        // a condition met during the last step still counts. With a timeout of 100 and steps of 40
        // the tests fall near 0, 40, 80 and 120, so the wait can overrun by about a step.
        if (done())
            return next(true);
        if (deadline.hasExpired())
            return next(false);
        waitProcessingEvents(unsigned(std::max(1, stepMs)));
    }
}

} // namespace Gui_Helper
