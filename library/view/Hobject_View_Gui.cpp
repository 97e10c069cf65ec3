/*
 * Shows pictures with overlays and lets the user zoom, scroll, pick and choose among them. Changes
 * go into m_model first; requestUpdate then emits signal_update, which schedules a paint that
 * draws the model into a buffer window and presents it. Zooming and scrolling change the part in
 * the model, and applyPart carries it to the windows and scroll bars. Selector rows are switched
 * by queued signals, and their toggled slots bring the check states back into the model. Mouse
 * events are mapped to picture coordinates before they are handled and announced as signals.
 */
#include "Hobject_View_Gui.h"

#include "ui_Hobject_View_Gui.h"

#include "Gui_Helper.h"
#include "Gui_Helper_WrappingRow.h"
#include "Halcon_Helper.h"
#include "Hobject_View_Export.h"
#include "Hobject_View_Model.h"
#include "Hobject_View_MouseDraw_Rectangle_Tool.h"
#include "Hobject_View_Mouse.h"
#include "Hobject_View_Painter.h"
#include "Hobject_View_Picking.h"
#include "Hobject_View_SelectorRows.h"
#include "Hobject_View_Windows.h"
#include "PictureUnitConverter.h"

#include <QCheckBox>
#include <QIcon>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThread>
#include <QWheelEvent>

#include <cmath>

#include <algorithm>

using Halcon::Hlong;
using Halcon::Hobject;

namespace {

// Held for each access to g_instances: viewers enter and leave the list in their constructor and
// destructor, while getInstances may copy it from another thread.
QMutex g_instancesMutex;
QList<Hobject_View_Gui*> g_instances;

} // namespace

// Forwards the picture widget's events to the viewer's picture handlers.
class Hobject_View_Gui::PictureCallbacks : public Hobject_View_Gui_Picture::CallbackFunctions {
public:
    // Created in the viewer's initialiser list, when the viewer is not complete yet, so it may
    // only store the pointer here.
    explicit PictureCallbacks(Hobject_View_Gui* view)
        : m_view(view)
    {
    }
    void paintEvent(QPaintEvent* event) override { m_view->picturePaintEvent(event); }
    void resizeEvent(QResizeEvent* event) override { m_view->pictureResizeEvent(event); }
    void showEvent(QShowEvent* event) override { m_view->pictureShowEvent(event); }
    // Hiding needs no work: the windows and the zoom stay as they are for the next show.
    void hideEvent(QHideEvent*) override {}
    void mouseMoveEvent(QMouseEvent* event) override { m_view->pictureMouseMoveEvent(event); }
    void mousePressEvent(QMouseEvent* event) override { m_view->pictureMousePressEvent(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_view->pictureMouseReleaseEvent(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { m_view->pictureMouseDoubleClickEvent(event); }
    void wheelEvent(QWheelEvent* event) override { m_view->pictureWheelEvent(event); }

private:
    // Not owned. The viewer owns this object and deletes the picture widget in its destructor
    // body, so the widget is gone before these callbacks are.
    Hobject_View_Gui* m_view;
};

// ---- Construction ------------------------------------------------------------------------

Hobject_View_Gui::Hobject_View_Gui(QWidget* parent, const QString& viewName)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::Hobject_View_Gui>())
    , m_pictureCallbacks(std::make_unique<PictureCallbacks>(this))
    , m_viewName(viewName)
    , m_model(std::make_unique<Hobject_View_Model>())
{
    // Has to come first: the lines below take their widgets from m_ui.
    m_ui->setupUi(this);
    // A row of many named pictures and layers is wider than a small screen: it goes on in a
    // second line there, every control in view.
    Gui_Helper_WrappingRow::wrap(m_ui->m_QWidget_ControlPanel);

    m_ui->m_QToolButton_Zoom100->setIcon(QIcon(QStringLiteral("pictures:/HobjectView/Zoom100.png")));
    m_ui->m_QToolButton_ZoomIn->setIcon(QIcon(QStringLiteral("pictures:/HobjectView/ZoomIn.png")));
    m_ui->m_QToolButton_ZoomOut->setIcon(QIcon(QStringLiteral("pictures:/HobjectView/ZoomOut.png")));
    m_ui->m_QToolButton_ZoomRange->setIcon(QIcon(QStringLiteral("pictures:/HobjectView/ZoomRange.png")));
    m_ui->m_QToolButton_Save->setIcon(QIcon(QStringLiteral("pictures:/HobjectView/Save.png")));
    m_ui->m_QToolButton_Zoom100->setToolTip(tr("Reset zoom to 100%"));
    m_ui->m_QToolButton_ZoomIn->setToolTip(tr("Zoom in"));
    m_ui->m_QToolButton_ZoomOut->setToolTip(tr("Zoom out"));
    m_ui->m_QToolButton_ZoomRange->setToolTip(tr("Select zoom range"));
    m_ui->m_QToolButton_Save->setToolTip(tr("Save current view to a pitcure file"));

    m_rows = std::make_unique<Hobject_View_SelectorRows>(*m_ui, font());
    // Held by plain pointer as a child of the form's picture widget. The destructor still deletes
    // it by hand, to fix the moment at which it goes.
    m_picture = new Hobject_View_Gui_Picture(m_pictureCallbacks.get(), m_ui->m_QWidget_Picture);
    Hobject_View_Mouse::Actions mouseActions;
    // The mouse handler acts on the viewer through three callbacks: pan and zoomTo end in
    // changePart, pick in pickObjects. Pan and zoomTo return true without checking whether the
    // part really moved.
    mouseActions.pan = [this](int columns, int rows) {
        changePart([columns, rows](Hobject_View_ZoomPan& zoomPan) {
            zoomPan.pan(columns, rows);
            return true;
        });
    };
    mouseActions.zoomTo = [this](const Hobject_View_ZoomPan::Part& part) {
        changePart([&part](Hobject_View_ZoomPan& zoomPan) {
            zoomPan.setPart(part);
            return true;
        });
    };
    mouseActions.pick = [this](double x, double y, Qt::KeyboardModifiers modifiers) {
        pickObjects(x, y, modifiers, true);
    };
    // Gets the picture widget and the zoom range button, so both must exist by now.
    m_mouse = std::make_unique<Hobject_View_Mouse>(m_picture, m_ui->m_QToolButton_ZoomRange, std::move(mouseActions));
    // Built on m_picture, and needed by the pictureResizeEvent call below, so it has to stay
    // between the two.
    m_windows = std::make_unique<Hobject_View_Windows>(m_picture);

    Gui_Helper::applyWidgetStyles(this, true, true, true);
    // Called by hand with a null event, which the handler does not look at. It tells the model the
    // widget's size and fits the windows and the part to it without waiting for the first real
    // resize.
    pictureResizeEvent(nullptr);

    {
        // The viewer is listed only after its model, rows, mouse handler and windows exist, so
        // whoever finds it through getInstances gets an object whose parts are there. The inner
        // block gives the lock back before the connections are made.
        QMutexLocker locker(&g_instancesMutex);
        g_instances.append(this);
    }

    connect(m_ui->m_QToolButton_Zoom100, &QToolButton::clicked, this,
            &Hobject_View_Gui::slot_QToolButton_Zoom100_clicked);
    connect(m_ui->m_QToolButton_ZoomIn, &QToolButton::clicked, this, &Hobject_View_Gui::slot_QToolButton_ZoomIn_clicked);
    connect(m_ui->m_QToolButton_ZoomOut, &QToolButton::clicked, this,
            &Hobject_View_Gui::slot_QToolButton_ZoomOut_clicked);
    connect(m_ui->m_QToolButton_ZoomRange, &QToolButton::toggled, this,
            &Hobject_View_Gui::slot_QToolButton_ZoomRange_toggled);
    connect(m_ui->m_QToolButton_Save, &QToolButton::clicked, this, &Hobject_View_Gui::slot_QToolButton_Save_clicked);
    connect(m_ui->m_QScrollBar_Horizontal, &QScrollBar::valueChanged, this,
            &Hobject_View_Gui::slot_QScrollBar_Horizontal_valueChanged);
    connect(m_ui->m_QScrollBar_Vertical, &QScrollBar::valueChanged, this,
            &Hobject_View_Gui::slot_QScrollBar_Vertical_valueChanged);

    using PictureSlot = void (Hobject_View_Gui::*)(bool);
    // The position in this table is the row number, and the slot at position i must pass i on to
    // pictureRadioToggled. If kPictureSelectorRows grows without new entries here, the code still
    // compiles and the added places hold null pointers.
    const PictureSlot pictureSlots[kPictureSelectorRows] = {
        &Hobject_View_Gui::slot_QRadioButton_HalconPicture1_toggled, &Hobject_View_Gui::slot_QRadioButton_HalconPicture2_toggled,
        &Hobject_View_Gui::slot_QRadioButton_HalconPicture3_toggled, &Hobject_View_Gui::slot_QRadioButton_HalconPicture4_toggled,
        &Hobject_View_Gui::slot_QRadioButton_HalconPicture5_toggled, &Hobject_View_Gui::slot_QRadioButton_HalconPicture6_toggled};
    for (int row = 0; row < kPictureSelectorRows; ++row)
        connect(m_rows->pictureRadio(row), &QRadioButton::toggled, this, pictureSlots[row]);
    // The same rule holds for the check boxes: position i belongs to row i and to the slot that
    // passes i to objectCheckBoxToggled.
    const PictureSlot objectSlots[kObjectSelectorRows] = {
        &Hobject_View_Gui::slot_QCheckBox_HalconObject1_toggled, &Hobject_View_Gui::slot_QCheckBox_HalconObject2_toggled,
        &Hobject_View_Gui::slot_QCheckBox_HalconObject3_toggled, &Hobject_View_Gui::slot_QCheckBox_HalconObject4_toggled,
        &Hobject_View_Gui::slot_QCheckBox_HalconObject5_toggled, &Hobject_View_Gui::slot_QCheckBox_HalconObject6_toggled,
        &Hobject_View_Gui::slot_QCheckBox_HalconObject7_toggled, &Hobject_View_Gui::slot_QCheckBox_HalconObject8_toggled,
        &Hobject_View_Gui::slot_QCheckBox_HalconObject9_toggled};
    for (int row = 0; row < kObjectSelectorRows; ++row)
        connect(m_rows->objectCheckBox(row), &QCheckBox::toggled, this, objectSlots[row]);

    // Automatic: a request from a worker thread becomes a queued call into the GUI thread.
    connect(this, &Hobject_View_Gui::signal_update, this, &Hobject_View_Gui::slot_update);
    // Always queued: callers may hold locks of their own, and workers must not touch widgets.
    connect(this, &Hobject_View_Gui::signal_QRadioButton_setChecked, this,
            &Hobject_View_Gui::slot_QRadioButton_setChecked, Qt::QueuedConnection);
    connect(this, &Hobject_View_Gui::signal_QCheckBox_setChecked, this, &Hobject_View_Gui::slot_QCheckBox_setChecked,
            Qt::QueuedConnection);
    connect(this, &Hobject_View_Gui::signal_QWidget_setVisible, this, &Hobject_View_Gui::slot_QWidget_setVisible,
            Qt::QueuedConnection);
}

Hobject_View_Gui::~Hobject_View_Gui()
{
    // Mouse tools often are children of the viewer and go only after all of it is gone: they
    // let go of it now, while it is whole, and the viewer takes its mouse back.
    Hobject_View_MouseDraw_Rectangle_Tool::releaseView(this);
    // Goes through m_mouse, which is still alive in the destructor body.
    endMouseMode();
    {
        // Taken off the list before the members are dismantled, so getInstances no longer hands
        // out this viewer from here on.
        QMutexLocker locker(&g_instancesMutex);
        g_instances.removeAll(this);
    }
    // The picture widget must not call back while the rest of the viewer goes away.
    delete m_picture;
    // slot_update tests this pointer, so an update that arrives during the remaining steps does
    // nothing.
    m_picture = nullptr;
    // Cleared directly in the model and not through clear(), which would apply a part and ask for
    // a repaint of a widget that is gone.
    m_model->clear();
    m_windows.reset();
}

// Returns a copy made under the lock, so a caller can walk through it while viewers come and go.
// The copy does not keep the viewers alive.
QList<Hobject_View_Gui*> Hobject_View_Gui::getInstances()
{
    QMutexLocker locker(&g_instancesMutex);
    return g_instances;
}

QString Hobject_View_Gui::getViewName() const
{
    return m_viewName;
}

// ---- Model ---------------------------------------------------------------------------------

void Hobject_View_Gui::requestUpdate(bool update)
{
    // Callers that make several changes pass false with the earlier ones and true with the last,
    // so that one request covers them all. If the model reports no modification, nothing is
    // emitted even with true.
    if (update && m_model->modified())
        emit signal_update();
}

void Hobject_View_Gui::updateView(bool onlyIfModified)
{
    // With false the repaint is requested even if the model reports no change, for instance when
    // only the screen content has to be renewed.
    if (!onlyIfModified) {
        emit signal_update();
        return;
    }
    requestUpdate(true);
}

void Hobject_View_Gui::slot_update()
{
    // QWidget::update only schedules a paint, so several requests before the next event loop turn
    // normally end in one paint. The pointer is null once the destructor has deleted the widget.
    if (m_picture)
        m_picture->update();
}

void Hobject_View_Gui::setPicture(const Hobject& image, const QString& name, bool update)
{
    // An image that fails the check is ignored without a message; the pictures already held stay
    // untouched.
    if (Halcon_Helper::CheckImage(image) != 0)
        return;
    // Elements are immutable and shared, so keeping the handle is an own copy without
    // copying pixels.
    auto entry = std::make_unique<PictureEntry>();
    entry->image = image;
    entry->name = name;
    Halcon_Helper::GetImageSize(image, entry->width, entry->height);
    // The entry is empty after the move, so image, name and size have to be filled in before this
    // line.
    m_model->setPicture(std::move(entry));
    // The new picture may change the common picture size, on which the part and the percent
    // conversion depend, so this comes before the repaint request.
    recomputePictureSize();
    requestUpdate(update);
}

void Hobject_View_Gui::removePictures(const QString& prefix, bool update)
{
    m_model->removePictures(prefix);
    recomputePictureSize();
    requestUpdate(update);
}

void Hobject_View_Gui::recomputePictureSize()
{
    // applyPart emits signal_update on its own. A change of the picture size can therefore cause a
    // repaint even if the caller of setPicture or removePictures passed false for update.
    if (m_model->recomputePictureSize())
        applyPart();
}

void Hobject_View_Gui::getPictureSize(int& width, int& height) const
{
    m_model->pictureSize(width, height);
}

// Adds up the height of the picture at the given width, the control panel and the horizontal
// scroll bar. For a picture of 1600 × 1200 and a pictureWidth of 401, 401 * 1200 / 1600 is 300.75,
// which is rounded up to 301; the other two heights are added to that. The cast to double keeps
// the fraction that integer division would cut off.
int Hobject_View_Gui::heightToDraw(int pictureWidth, int width) const
{
    int columns = 0, rows = 0;
    m_model->pictureSize(columns, rows);
    // Without a picture a 4:3 shape is assumed, so a pictureWidth of 400 gives 300. This also
    // keeps the division below from dividing by zero.
    if (columns <= 0 || rows <= 0) {
        columns = 4;
        rows = 3;
    }
    const QWidget* row = m_ui->m_QWidget_ControlPanel;
    int rowHeight = 0;
    // isVisibleTo also counts the panel while the viewer itself is not on screen yet, where
    // isVisible would say no. A panel that wraps gets its height from the full width, not from
    // pictureWidth, because it may need a second line when narrow.
    if (row->isVisibleTo(this))
        rowHeight = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    return int(std::ceil(double(pictureWidth) * rows / columns)) + rowHeight
        + m_ui->m_QScrollBar_Horizontal->sizeHint().height();
}

int Hobject_View_Gui::getPictureCount() const
{
    return m_model->pictureCount();
}

void Hobject_View_Gui::setPicturesVisible(const QString& prefix, bool visible, bool update)
{
    m_model->setPicturesVisible(prefix, visible);
    requestUpdate(update);
}

void Hobject_View_Gui::addObject(const Hobject& object, const QString& color, const QString& drawMode, int lineWidth,
                                 const QString& name, bool selectable, bool update)
{
    auto entry = Hobject_View_Layers::makeObject(object, color, drawMode, lineWidth, name, selectable);
    // No entry means that the object could not be made into an overlay; the model stays unchanged
    // and no repaint is requested.
    if (!entry)
        return;
    m_model->add(std::move(entry));
    requestUpdate(update);
}

void Hobject_View_Gui::addText(const QString& text, double x, double y, const QString& color, const char* font,
                               int size, const QString& name, bool selectable, bool update)
{
    m_model->add(Hobject_View_Layers::makeText(text, x, y, color, font, size, name, selectable));
    requestUpdate(update);
}

void Hobject_View_Gui::addLine(double x1, double y1, double x2, double y2, const QString& color, int lineWidth,
                               const QString& name, bool selectable, bool update)
{
    m_model->add(Hobject_View_Layers::makeLine(x1, y1, x2, y2, color, lineWidth, name, selectable));
    requestUpdate(update);
}

void Hobject_View_Gui::addCross(double x, double y, double size, double angle, const QString& color, int lineWidth,
                                const QString& name, bool selectable, bool update)
{
    m_model->add(Hobject_View_Layers::makeCross(x, y, size, angle, color, lineWidth, name, selectable));
    requestUpdate(update);
}

void Hobject_View_Gui::removeObjects(const QString& prefix, bool update)
{
    m_model->removeObjects(prefix);
    requestUpdate(update);
}

void Hobject_View_Gui::clear(bool update)
{
    // An empty prefix addresses the whole set. The contents go before the zoom is reset, so that
    // the whole view is worked out for the emptied model, and the caller's update flag is dealt
    // with once, in resetZoom.
    removeObjects(QString(), false);
    removePictures(QString(), false);
    resetZoom(update);
}

void Hobject_View_Gui::setObjectsVisible(const QString& prefix, bool visible, bool update)
{
    m_model->setObjectsVisible(prefix, visible);
    requestUpdate(update);
}

void Hobject_View_Gui::setObjectColor(const QString& prefix, const QString& color, bool update)
{
    m_model->setObjectColor(prefix, color);
    requestUpdate(update);
}

void Hobject_View_Gui::setObjectLineWidth(const QString& prefix, int width, bool update)
{
    m_model->setObjectLineWidth(prefix, width);
    requestUpdate(update);
}

void Hobject_View_Gui::setObjectsSelectable(const QString& prefix, bool selectable, bool update)
{
    m_model->setObjectsSelectable(prefix, selectable);
    requestUpdate(update);
}

void Hobject_View_Gui::setSelectionStyle(const QString& color, int lineWidth, bool update)
{
    m_model->setSelectionStyle(color, lineWidth);
    requestUpdate(update);
}

bool Hobject_View_Gui::getObject(const QString& name, Hobject& object, bool& visible, bool& selected) const
{
    // The outputs are reset before the lookup, so a caller does not go on with values left from an
    // earlier call when the name is not found.
    object = Hobject();
    visible = false;
    selected = false;
    return m_model->getObject(name, object, visible, selected);
}

int Hobject_View_Gui::getObjectCount() const
{
    return m_model->objectCount();
}

void Hobject_View_Gui::getObjectStatistics(int& images, int& xldContours, int& xldPolygons, int& regions, int& texts,
                                           int& lines, int& crosses) const
{
    m_model->objectStatistics(images, xldContours, xldPolygons, regions, texts, lines, crosses);
}

void Hobject_View_Gui::convertPixelToPercent(double x, double y, double& xPercent, double& yPercent) const
{
    // Both axes are measured against the longer side of the picture. Equal pixel distances in x
    // and y therefore give equal percent values, and a shape keeps its proportions on a picture
    // that is not square.
    const int longerSide = m_model->longerSide();
    xPercent = PictureUnitConverter::toPercent(longerSide, x);
    yPercent = PictureUnitConverter::toPercent(longerSide, y);
}

void Hobject_View_Gui::convertPercentToPixel(double x, double y, double& xPixels, double& yPixels) const
{
    // Uses the same longer side as convertPixelToPercent. It follows the current picture size, so
    // pixel values worked out earlier no longer fit after a picture of another size has been set.
    const int longerSide = m_model->longerSide();
    xPixels = PictureUnitConverter::toPixels(longerSide, x);
    yPixels = PictureUnitConverter::toPixels(longerSide, y);
}

// ---- Drawing -------------------------------------------------------------------------------

void Hobject_View_Gui::drawInto(Hlong window, bool drawPictures, bool drawOverlays, double lineWidthScale,
                                double fontScale)
{
    // The painter is bound to the given window and lives only for this call, so the same code
    // serves the screen buffer and the windows of an export. The screen passes 0.0 as fontScale;
    // an export with overlays passes 1.0, for texts at their size in picture pixels.
    Hobject_View_Painter painter(window);
    m_model->draw(painter, drawPictures, drawOverlays, lineWidthScale, fontScale);
}

void Hobject_View_Gui::picturePaintEvent(QPaintEvent*)
{
    m_model->paintStarted();
    // Everything is drawn into the buffer window and then presented in one step, so the user does
    // not see a picture whose overlays are still being drawn.
    drawInto(m_windows->buffer(), true, true, 1.0, 0.0);
    int width = 0;
    int height = 0;
    m_model->widgetSize(width, height);
    m_windows->present(width, height);
}

void Hobject_View_Gui::pictureResizeEvent(QResizeEvent*)
{
    const int width = m_picture->width();
    const int height = m_picture->height();
    // Stored before the check, so the model also learns of an empty size. The windows and the part
    // then keep their last usable state.
    m_model->setWidgetSize(width, height);
    if (width < 1 || height < 1)
        return;
    // The windows need their new size before applyPart sets the part on them.
    m_windows->resize(width, height);
    applyPart();
}

void Hobject_View_Gui::pictureShowEvent(QShowEvent*)
{
    // m_firstShow turns true once the first show has been handled. Only that show brings up the
    // whole picture; later ones keep the zoom that the user has chosen.
    if (!m_firstShow) {
        m_model->showWhole();
        applyPart();
        emit signal_update();
        m_firstShow = true;
    }
    emit signal_update();
}

bool Hobject_View_Gui::dumpViewImage(Hobject& plainImage, Hobject& overlayImage)
{
    // Emptied first, so that the early return below leaves no images from a previous call behind.
    plainImage = Hobject();
    overlayImage = Hobject();
    int width = 0;
    int height = 0;
    getPictureSize(width, height);
    // The dump has the size of the picture, not that of the widget, so without a picture there is
    // nothing to open a window for.
    if (width == 0 || height == 0)
        return false;
    // Capturing this is enough here: dump calls the lambda for the plain image and then for the
    // one with overlays, and both calls are over before it returns.
    auto draw = [this](Hlong window, bool withOverlays) {
        // With overlays: texts at the size asked for, in picture pixels.
        if (withOverlays)
            drawInto(window, true, true, 2.0, 1.0);
        else
            drawInto(window, true, false, 1.0, 0.0);
    };
    return Hobject_View_Export::dump(width, height, draw, plainImage, overlayImage);
}

// The returned function holds a copy of the layers and the size as they are now, and no pointer to
// the viewer. It can therefore run on another thread, and later changes to the viewer, or its end,
// do not affect it. Hobject_View_Export::saveAsked relies on this.
std::function<Hobject(bool withOverlays)> Hobject_View_Gui::viewImageDrawer() const
{
    int width = 0;
    int height = 0;
    getPictureSize(width, height);
    const std::shared_ptr<const Hobject_View_Layers> layers = m_model->layersCopy();
    return [layers, width, height](bool withOverlays) {
        return Hobject_View_Export::dumpLayers(*layers, width, height, withOverlays);
    };
}

void Hobject_View_Gui::slot_QToolButton_Save_clicked()
{
    Hobject_View_Export::saveAsked(this);
}

// ---- Part, zoom and scrolling ------------------------------------------------------------------

void Hobject_View_Gui::changePart(const std::function<bool(Hobject_View_ZoomPan& zoomPan)>& change)
{
    // The callback works on the zoom state inside the model and reports whether it changed
    // anything; the windows, scroll bars and repaint follow only when the model confirms a change.
    if (m_model->changePart(change))
        applyPart();
}

void Hobject_View_Gui::applyPart()
{
    // The model fits its part to the windows and reports the outcome. Without fit.apply nothing
    // else happens: no scroll bar update, no signal and no repaint.
    const Hobject_View_ZoomPan::Fit fit = m_model->applyPart(*m_windows);
    if (!fit.apply)
        return;
    // This can be reached from a worker thread, for example through setPicture, and widgets may
    // only be touched in their own thread. There the call is queued by name, so updateScrollBars
    // must remain a slot or be invokable; renaming it means changing this string too, as the
    // compiler does not check it.
    if (QThread::currentThread() == thread())
        updateScrollBars();
    else
        QMetaObject::invokeMethod(this, "updateScrollBars", Qt::QueuedConnection);
    // Scrolling that leaves the zoom factor alone does not raise this signal.
    if (fit.zoomChanged)
        emit signal_ZoomFactorChanged(fit.factorX, fit.factorY);
    emit signal_update();
}

// Makes the scroll bars follow the part. With a picture 1000 columns wide and a part from column
// 200 to 700, the part size is 500 and the range 1000 - 500 = 500: the bar runs from 0 to 500,
// pages by 500 and stands at 200.
void Hobject_View_Gui::updateScrollBars()
{
    Hobject_View_ZoomPan::Part part;
    int pictureWidth = 0;
    int pictureHeight = 0;
    m_model->partAndPictureSize(part, pictureWidth, pictureHeight);
    auto set = [](QScrollBar* bar, int pictureSize, int partSize, int first) {
        // Without the blocker setValue would call the scroll slots, which go through changePart
        // and applyPart and would end up here again.
        const QSignalBlocker blocker(bar);
        const int range = pictureSize - partSize;
        // The part covers the picture or more, so there is nothing to scroll. The page step is
        // huge against a range of 1, which makes the handle fill practically the whole track.
        if (range < 1) {
            bar->setMaximum(1);
            bar->setPageStep(1000000);
            bar->setValue(0);
        } else {
            bar->setMinimum(0);
            bar->setMaximum(range);
            bar->setPageStep(partSize);
            bar->setValue(first);
        }
    };
    set(m_ui->m_QScrollBar_Horizontal, pictureWidth, part.column2 - part.column1, part.column1);
    set(m_ui->m_QScrollBar_Vertical, pictureHeight, part.row2 - part.row1, part.row1);
}

void Hobject_View_Gui::getZoomFactor(double& factorX, double& factorY) const
{
    m_model->zoomFactor(factorX, factorY);
}

void Hobject_View_Gui::getVisiblePart(int& column1, int& row1, int& column2, int& row2) const
{
    // All four values come from one call to the model, so they describe the same part.
    const Hobject_View_ZoomPan::Part part = m_model->part();
    column1 = part.column1;
    row1 = part.row1;
    column2 = part.column2;
    row2 = part.row2;
}

void Hobject_View_Gui::uncheckZoomRange()
{
    // If the button was checked, this fires its toggled signal, and
    // slot_QToolButton_ZoomRange_toggled hides the rubber band.
    m_ui->m_QToolButton_ZoomRange->setChecked(false);
}

void Hobject_View_Gui::slot_QToolButton_Zoom100_clicked()
{
    uncheckZoomRange();
    resetZoom(true);
}

void Hobject_View_Gui::resetZoom(bool update)
{
    // showWhole changes only the model; applyPart is what brings the new part to the windows and
    // scroll bars.
    m_model->showWhole();
    applyPart();
    requestUpdate(update);
}

void Hobject_View_Gui::slot_QToolButton_ZoomIn_clicked()
{
    // Another way of zooming ends the range selection first, so no rubber band from the old view
    // stays on the picture.
    uncheckZoomRange();
    changePart([](Hobject_View_ZoomPan& zoomPan) {
        zoomPan.zoomIn();
        return true;
    });
}

void Hobject_View_Gui::slot_QToolButton_ZoomOut_clicked()
{
    uncheckZoomRange();
    changePart([](Hobject_View_ZoomPan& zoomPan) {
        zoomPan.zoomOut();
        return true;
    });
}

void Hobject_View_Gui::slot_QToolButton_ZoomRange_toggled(bool checked)
{
    // Only switching off needs work here. The mouse handler has held the button itself since it
    // was constructed.
    if (!checked)
        m_mouse->hideRubberBand();
}

void Hobject_View_Gui::slot_QScrollBar_Horizontal_valueChanged(int value)
{
    // Runs when the bar is moved by the user, since updateScrollBars blocks the signal for its own
    // changes. When the part is applied, the bar is set again from it and so shows the column that
    // was really reached.
    changePart([value](Hobject_View_ZoomPan& zoomPan) {
        zoomPan.scrollToColumn(value);
        return true;
    });
}

void Hobject_View_Gui::slot_QScrollBar_Vertical_valueChanged(int value)
{
    changePart([value](Hobject_View_ZoomPan& zoomPan) {
        zoomPan.scrollToRow(value);
        return true;
    });
}

void Hobject_View_Gui::centerViewOnPercent(double x, double y)
{
    // Unlike the zoom buttons, which return true in any case, this passes on the answer of
    // centerOnPercent, so a refused position applies nothing.
    changePart([x, y](Hobject_View_ZoomPan& zoomPan) { return zoomPan.centerOnPercent(x, y); });
}

void Hobject_View_Gui::setViewPercentRange(double x, double y, double width, double height)
{
    changePart([&](Hobject_View_ZoomPan& zoomPan) { return zoomPan.showPercentRange(x, y, width, height); });
}

// ---- Mouse ------------------------------------------------------------------------------------

bool Hobject_View_Gui::mapToPicture(const QPoint& screen, double& x, double& y) const
{
    // The widget's size is needed to turn a widget position into a picture position. On false the
    // mouse handlers drop the event and do not use x and y.
    return m_windows->mapToPicture(screen, m_picture->width(), m_picture->height(), x, y);
}

void Hobject_View_Gui::pictureMousePressEvent(QMouseEvent* event)
{
    double x = 0.0;
    double y = 0.0;
    if (!mapToPicture(event->position().toPoint(), x, y))
        return;
    // The viewer's own handling comes first and the signal second, so a connected tool meets a
    // view on which the press has already taken effect. Move and release keep the same order.
    m_mouse->press(event->position().toPoint(), x, y, event->modifiers());
    emit signal_HalconMousePressEvent(x, y);
}

void Hobject_View_Gui::pictureMouseMoveEvent(QMouseEvent* event)
{
    double x = 0.0;
    double y = 0.0;
    if (!mapToPicture(event->position().toPoint(), x, y))
        return;
    m_mouse->move(event->position().toPoint(), x, y);
    emit signal_HalconMouseMoveEvent(x, y);
}

void Hobject_View_Gui::pictureMouseReleaseEvent(QMouseEvent* event)
{
    double x = 0.0;
    double y = 0.0;
    if (!mapToPicture(event->position().toPoint(), x, y))
        return;
    m_mouse->release(x, y);
    emit signal_HalconMouseReleaseEvent(x, y);
}

void Hobject_View_Gui::pictureMouseDoubleClickEvent(QMouseEvent* event)
{
    double x = 0.0;
    double y = 0.0;
    if (!mapToPicture(event->position().toPoint(), x, y))
        return;
    // A double click is only announced; the mouse handler is not told of it.
    emit signal_HalconMouseDoubleClickEvent(x, y);
}

void Hobject_View_Gui::pictureWheelEvent(QWheelEvent* event)
{
    double x = 0.0;
    double y = 0.0;
    if (!mapToPicture(event->position().toPoint(), x, y))
        return;
    // Takes the horizontal turn when there is no vertical one, so a sideways wheel zooms as well.
    // Qt counts in eighths of a degree: a usual notch of 15 degrees gives 120, with the sign
    // showing the direction.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // Outside the part the wheel is not the viewer's.
    if (!m_model->changePart([&](Hobject_View_ZoomPan& zoomPan) { return zoomPan.wheel(x, y, delta); }))
        return;
    // The model is asked directly above, not through the viewer's changePart, because that one
    // does not return the result. The result decides here whether the wheel signal is emitted at
    // all.
    applyPart();
    emit signal_HalconMouseWheelEvent(x, y, delta);
}

void Hobject_View_Gui::beginMouseMode(const QCursor& cursor)
{
    // Stays in force until endMouseMode, which the destructor also calls, so a tool that never
    // ended its mode does not outlast the viewer.
    m_mouse->beginToolMode(cursor);
}

void Hobject_View_Gui::endMouseMode()
{
    m_mouse->endToolMode();
}

// ---- Groups and selectors ----------------------------------------------------------------------

bool Hobject_View_Gui::addPictureGroup(const QString& caption, const QString& prefix, bool visibleByDefault)
{
    // Only the model takes part: no widget changes and no repaint is requested. The result is true
    // in every case, unlike that of addPictureSelector.
    m_model->addPictureGroup(GroupEntry{caption, prefix, visibleByDefault});
    return true;
}

bool Hobject_View_Gui::addObjectGroup(const QString& caption, const QString& prefix, bool visibleByDefault)
{
    m_model->addObjectGroup(GroupEntry{caption, prefix, visibleByDefault});
    return true;
}

bool Hobject_View_Gui::addPictureSelector(const QString& caption, const QString& prefix, const QString& labelText,
                                          bool rowVisible, bool checked)
{
    // The model assigns the row and returns its index; a negative index means that none was
    // assigned, and then no widget is touched.
    const int row = m_model->addPictureSelector(caption, prefix, rowVisible, checked, *m_rows);
    if (row < 0)
        return false;
    m_rows->showPictureSelector(row, rowVisible, checked, labelText);
    // The checked selector decides which pictures are visible, so the visibility is renewed before
    // the picture size is worked out from it.
    m_model->refreshPictureVisibility();
    recomputePictureSize();
    return true;
}

bool Hobject_View_Gui::addObjectSelector(const QString& caption, const QString& prefix, const QString& labelText,
                                         bool rowVisible, bool checked)
{
    const int row = m_model->addObjectSelector(caption, prefix, rowVisible, checked, *m_rows);
    if (row < 0)
        return false;
    m_rows->showObjectSelector(row, rowVisible, checked, labelText);
    // No repaint is requested here; the new visibility shows with the next update. The picture
    // size is not worked out again either, as overlays do not enter into it.
    m_model->refreshObjectVisibility();
    return true;
}

bool Hobject_View_Gui::addSelectorEntry(const QString& caption, const QString& picturePrefix,
                                        const QString& objectPrefix, bool hidesOthers, bool enabled)
{
    // The link takes enabled before hidesOthers, the reverse of this method's parameters. Both are
    // bool, so swapping them would compile without a word.
    m_model->addLink(SelectorLink{caption, picturePrefix, objectPrefix, enabled, hidesOthers});
    emit signal_update();
    return true;
}

void Hobject_View_Gui::pictureRadioToggled(int row, bool checked)
{
    uncheckZoomRange();
    // The order counts: the radio buttons are settled first, then the model takes over their
    // states, and then the picture size follows from the pictures that are visible.
    m_rows->choosePicture(row, checked);
    m_model->takeSelectorStates(true);
    recomputePictureSize();
    requestUpdate(true);
}

// Row and state are not used, because the model takes over the states of the object selectors
// itself; false selects these instead of the picture selectors.
void Hobject_View_Gui::objectCheckBoxToggled(int, bool)
{
    uncheckZoomRange();
    m_model->takeSelectorStates(false);
    emit signal_update();
}

// The buttons are numbered from 1 and the rows from 0, so button 1 passes 0. The same holds for
// the check boxes below.
void Hobject_View_Gui::slot_QRadioButton_HalconPicture1_toggled(bool checked) { pictureRadioToggled(0, checked); }
void Hobject_View_Gui::slot_QRadioButton_HalconPicture2_toggled(bool checked) { pictureRadioToggled(1, checked); }
void Hobject_View_Gui::slot_QRadioButton_HalconPicture3_toggled(bool checked) { pictureRadioToggled(2, checked); }
void Hobject_View_Gui::slot_QRadioButton_HalconPicture4_toggled(bool checked) { pictureRadioToggled(3, checked); }
void Hobject_View_Gui::slot_QRadioButton_HalconPicture5_toggled(bool checked) { pictureRadioToggled(4, checked); }
void Hobject_View_Gui::slot_QRadioButton_HalconPicture6_toggled(bool checked) { pictureRadioToggled(5, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject1_toggled(bool checked) { objectCheckBoxToggled(0, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject2_toggled(bool checked) { objectCheckBoxToggled(1, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject3_toggled(bool checked) { objectCheckBoxToggled(2, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject4_toggled(bool checked) { objectCheckBoxToggled(3, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject5_toggled(bool checked) { objectCheckBoxToggled(4, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject6_toggled(bool checked) { objectCheckBoxToggled(5, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject7_toggled(bool checked) { objectCheckBoxToggled(6, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject8_toggled(bool checked) { objectCheckBoxToggled(7, checked); }
void Hobject_View_Gui::slot_QCheckBox_HalconObject9_toggled(bool checked) { objectCheckBoxToggled(8, checked); }

// Runs in the GUI thread through the queued connection. A real change of state fires toggled, and
// that is how the model hears of it.
void Hobject_View_Gui::slot_QRadioButton_setChecked(QRadioButton* button, bool checked)
{
    if (button)
        button->setChecked(checked);
}

void Hobject_View_Gui::slot_QCheckBox_setChecked(QCheckBox* button, bool checked)
{
    if (button)
        button->setChecked(checked);
}

void Hobject_View_Gui::slot_QWidget_setVisible(QWidget* widget, bool visible)
{
    if (!widget)
        return;
    widget->setVisible(visible);
    // The model is told here and not where the signal is emitted, so its record changes together
    // with the widget.
    m_model->setSelectorRowVisible(widget, visible);
}

void Hobject_View_Gui::setPictureSelectorsVisible(const QString& prefix, bool visible, bool update)
{
    // When rows are to be hidden, the model may name another radio button to check instead. Its
    // signal goes out first, and queued calls to one receiver arrive in order, so the other
    // picture is chosen before the rows disappear.
    QRadioButton* toCheck = nullptr;
    const std::vector<QWidget*> rows = m_model->pictureRows(prefix, !visible, toCheck);
    if (toCheck)
        emit signal_QRadioButton_setChecked(toCheck, true);
    for (QWidget* row : rows)
        emit signal_QWidget_setVisible(row, visible);
    requestUpdate(update);
}

void Hobject_View_Gui::checkPictureSelector(const QString& prefix, bool checked, bool update)
{
    for (QRadioButton* button : m_model->pictureButtonsToSet(prefix, checked))
        emit signal_QRadioButton_setChecked(button, checked);
    // The queued clicks have not arrived yet at this point. Each button that really changes later
    // leads to pictureRadioToggled, which makes its own repaint request.
    requestUpdate(update);
}

QString Hobject_View_Gui::getCurrentPictureSelector() const
{
    return m_model->currentPictureSelector();
}

void Hobject_View_Gui::setObjectSelectorsVisible(const QString& prefix, bool visible, bool update)
{
    for (QWidget* row : m_model->objectRows(prefix))
        emit signal_QWidget_setVisible(row, visible);
    requestUpdate(update);
}

void Hobject_View_Gui::setObjectSelectorsChecked(const QString& prefix, bool checked, bool update)
{
    for (QCheckBox* button : m_model->objectButtonsToSet(prefix, checked))
        emit signal_QCheckBox_setChecked(button, checked);
    requestUpdate(update);
}

bool Hobject_View_Gui::isObjectSelectorChecked(const QString& prefix) const
{
    return m_model->objectSelectorChecked(prefix);
}

// ---- Selection -------------------------------------------------------------------------------

void Hobject_View_Gui::emitSelected(const QStringList& names, double x, double y, Qt::KeyboardModifiers modifiers,
                                    bool update)
{
    // Each name is announced in two forms, without and with the modifiers, and then the whole list
    // in two forms. A listener should connect to just one of them, or it hears of the same
    // selection several times.
    for (const QString& name : names) {
        emit signal_HalconObjectSelected(name);
        emit signal_HalconObjectSelected(name, modifiers);
    }
    if (!names.isEmpty()) {
        emit signal_HalconObjectSelected(names, x, y);
        emit signal_HalconObjectSelected(names, x, y, modifiers);
    }
    // Requested for an empty list too; whether a repaint follows then depends on the model having
    // been modified.
    requestUpdate(update);
}

void Hobject_View_Gui::pickObjects(double x, double y, Qt::KeyboardModifiers modifiers, bool update)
{
    // The model has finished picking before emitSelected starts, so listeners that ask for the
    // selected objects get the new selection.
    emitSelected(m_model->pick(x, y), x, y, modifiers, update);
}

void Hobject_View_Gui::selectObjects(const QString& prefix, bool update)
{
    // There is no mouse position in this case, so listeners receive 0, 0 and no modifiers, just as
    // in selectObjectsInRegion.
    emitSelected(m_model->selectByPrefix(prefix), 0.0, 0.0, Qt::NoModifier, update);
}

void Hobject_View_Gui::selectObjectsInRegion(const Hobject& area, bool update)
{
    const Hobject areaRegion = Hobject_View_Picking::areaRegion(area);
    emitSelected(m_model->selectInRegion(areaRegion), 0.0, 0.0, Qt::NoModifier, update);
}

void Hobject_View_Gui::clearSelection(const QString& prefix, bool update)
{
    m_model->clearSelection(prefix);
    requestUpdate(update);
}

bool Hobject_View_Gui::isObjectSelected(const QString& prefix) const
{
    return m_model->anySelected(prefix);
}

QStringList Hobject_View_Gui::getSelectedObjects(const QString& prefix) const
{
    return m_model->selected(prefix);
}

// ---- Panels ------------------------------------------------------------------------------------

void Hobject_View_Gui::disableZoomRange()
{
    // Unchecked as well as disabled: the toggled slot hides the rubber band, and the user cannot
    // start a new range selection.
    m_ui->m_QToolButton_ZoomRange->setChecked(false);
    m_ui->m_QToolButton_ZoomRange->setEnabled(false);
}

void Hobject_View_Gui::setControlPanelVisible(bool visible)
{
    // With the panel hidden the user could not reach the button to leave range selection, so it is
    // ended here.
    if (!visible)
        disableZoomRange();
    // A hidden panel also drops out of the height that heightToDraw works out.
    m_ui->m_QWidget_ControlPanel->setVisible(visible);
}

void Hobject_View_Gui::setZoomRangeButtonVisible(bool visible)
{
    if (!visible)
        disableZoomRange();
    m_ui->m_QToolButton_ZoomRange->setVisible(visible);
}

void Hobject_View_Gui::setZoom100ButtonVisible(bool visible)
{
    m_ui->m_QToolButton_Zoom100->setVisible(visible);
}

void Hobject_View_Gui::setZoomButtonsVisible(bool visible)
{
    m_ui->m_QToolButton_ZoomIn->setVisible(visible);
    m_ui->m_QToolButton_ZoomOut->setVisible(visible);
}

void Hobject_View_Gui::setSaveButtonVisible(bool visible)
{
    // Hides the button only; dumpViewImage and viewImageDrawer work as before.
    m_ui->m_QToolButton_Save->setVisible(visible);
}
