/*
 * Builds, stores and changes the drawable entries of a viewer. An entry is first made by a static
 * function that touches no member, so the Halcon work can run before the caller takes its lock. It
 * is then handed over through setPicture or add, where the name rules decide its visibility. Later
 * changes find entries by name prefix and run through a few templates that treat the overlay lists
 * alike. A new color, line width or selectable state is stored for hidden entries too, but only
 * visible ones ask for a repaint.
 */
#include "Hobject_View_Layers.h"

#include "Halcon_Helper.h"
#include "Hobject_View_Selectors.h"

#include <HTuple.h>
#include <HalconImageOps.h>
#include <HalconObjectOps.h>
#include <HalconRegionOps.h>
#include <HalconXldOps.h>

#include <algorithm>
#include <numbers>

using Halcon::HTuple;
using Halcon::Hlong;
using Halcon::Hobject;

namespace {

// Deletes the entries the predicate names; true when one of them was visible.
template <typename Entry, typename Predicate>
bool removeEntries(std::vector<std::unique_ptr<Entry>>& list, Predicate predicate)
{
    bool visibleRemoved = false;
    const auto end = std::remove_if(list.begin(), list.end(), [&](const std::unique_ptr<Entry>& entry) {
        if (!predicate(*entry))
            return false;
        // Noted here, while the entry is still intact: what remove_if leaves behind the new end
        // holds unspecified pointers that must not be read.
        visibleRemoved = visibleRemoved || entry->visible;
        return true;
    });
    list.erase(end, list.end());
    return visibleRemoved;
}

// Applies change to every entry of the lists whose name starts with prefix; true when a
// change asked for a repaint.
template <typename Change, typename... Lists>
bool changeMatching(const QString& prefix, Change change, Lists&... lists)
{
    bool repaint = false;
    auto applyTo = [&](auto& list) {
        for (const auto& entry : list) {
            // The name test comes first, so change never touches an entry outside the prefix; an
            // empty prefix matches every name. There is no early exit, because the remaining
            // entries must change even after one has asked for a repaint.
            if (entry->name.startsWith(prefix) && change(*entry))
                repaint = true;
        }
    };
    (applyTo(lists), ...);
    return repaint;
}

// Gives every entry the visibility rule says; true when one changed.
template <typename Rule, typename... Lists>
bool refreshVisibility(Rule rule, Lists&... lists)
{
    bool changed = false;
    auto refresh = [&](auto& list) {
        for (const auto& entry : list) {
            // The rule's answer replaces whatever is stored, so visibility set through
            // setPicturesVisible or setObjectsVisible lasts only until the next refresh.
            const bool visible = rule(entry->name);
            if (visible != entry->visible) {
                entry->visible = visible;
                changed = true;
            }
        }
    };
    (refresh(lists), ...);
    return changed;
}

// Bounding box of everything the object draws, in picture (row, column); false when it
// cannot be told (the object is then always drawn).
bool objectExtent(const Hobject& object, int objectClass, double& row1, double& column1, double& row2,
                  double& column2)
{
    HTuple r1;
    HTuple c1;
    HTuple r2;
    HTuple c2;
    if (objectClass == Halcon_Helper::ObjectClass_Image) {
        Hlong width = 0;
        Hlong height = 0;
        if (Halcon::get_image_size(object, &width, &height) != Halcon::kSuccess)
            return false;
        row1 = 0.0;
        column1 = 0.0;
        // The extent names the last pixel, not the size: an image 640 wide and 480 high gives rows
        // 0 to 479 and columns 0 to 639.
        row2 = double(height - 1);
        column2 = double(width - 1);
        return true;
    }
    Halcon::Herror error = Halcon::kSuccess;
    // Regions and XLDs need different Halcon operators. Classes without a branch here, such as
    // parallel XLDs and the empty object, give false.
    if (objectClass == Halcon_Helper::ObjectClass_Region)
        error = Halcon::smallest_rectangle1(object, &r1, &c1, &r2, &c2);
    else if (objectClass == Halcon_Helper::ObjectClass_XldContour || objectClass == Halcon_Helper::ObjectClass_XldPolygon)
        error = Halcon::smallest_rectangle1_xld(object, &r1, &c1, &r2, &c2);
    else
        return false;
    if (error != Halcon::kSuccess)
        return false;
    bool any = false;
    // Halcon returns one box per object of the tuple, and the loop joins them. As (row1, column1,
    // row2, column2), the boxes (10, 20, 30, 40) and (5, 50, 15, 60) join to (5, 20, 30, 60).
    for (Hlong i = 0; i < r1.Length(); ++i) {
        const double top = r1[i].D();
        const double left = c1[i].D();
        const double bottom = r2[i].D();
        const double right = c2[i].D();
        // An inverted box encloses nothing and must not stretch the result. A box with equal edges
        // is kept, since a single row or column still draws.
        if (bottom < top || right < left)
            continue;
        // The first usable box sets the start values, because the out parameters may hold anything
        // on entry and cannot take part in min and max yet.
        if (!any) {
            row1 = top;
            column1 = left;
            row2 = bottom;
            column2 = right;
            any = true;
        } else {
            row1 = std::min(row1, top);
            column1 = std::min(column1, left);
            row2 = std::max(row2, bottom);
            column2 = std::max(column2, right);
        }
    }
    // Still false when no box was usable; the out parameters have then not been written.
    return any;
}

// What every overlay kind takes from the caller alike.
Hobject_View_Gui::OverlayEntry overlay(const QString& color, const QString& name, bool selectable)
{
    // The visible and selected flags keep their defaults here; append sets visible once the entry
    // joins a list.
    return {.color = color, .name = name, .selectable = selectable};
}

} // namespace

Hobject_View_Layers::Hobject_View_Layers(const Hobject_View_Selectors& rules)
    : m_rules(rules)
{
}

namespace {

template <typename Entry>
Hobject_View_Layers::List<Entry> copied(const Hobject_View_Layers::List<Entry>& list)
{
    Hobject_View_Layers::List<Entry> copy;
    copy.reserve(list.size());
    // Each entry gets its own heap object, so a later change of color, visibility or selection in
    // the source list does not reach the copy.
    for (const std::unique_ptr<Entry>& entry : list)
        copy.push_back(std::make_unique<Entry>(*entry));
    return copy;
}

} // namespace

Hobject_View_Layers::Hobject_View_Layers(const Hobject_View_Layers& other)
    : m_rules(other.m_rules)
    , m_pictures(copied(other.m_pictures))
    , m_objects(copied(other.m_objects))
    , m_texts(copied(other.m_texts))
    , m_lines(copied(other.m_lines))
    , m_crosses(copied(other.m_crosses))
    , m_selectionColor(other.m_selectionColor)
    , m_selectionLineWidth(other.m_selectionLineWidth)
{
}

std::unique_ptr<Hobject_View_Layers::ObjectEntry> Hobject_View_Layers::makeObject(const Hobject& object,
                                                                                 const QString& color,
                                                                                 const QString& drawMode,
                                                                                 int lineWidth, const QString& name,
                                                                                 bool selectable)
{
    int objectClass = Halcon_Helper::ObjectClass_Other;
    // The class decides how the object is stored, so one that cannot be classified is given up
    // before an entry exists.
    if (Halcon_Helper::GetObjectClass(object, objectClass) != 0)
        return nullptr;
    // The object member starts empty and is filled by the switch below, according to the class.
    auto entry =
        std::make_unique<ObjectEntry>(ObjectEntry{overlay(color, name, selectable), {}, drawMode, lineWidth});
    switch (objectClass) {
    // An empty object still makes a valid entry that can be found by name; it just has no extent.
    case Halcon_Helper::ObjectClass_Empty:
        break;
    case Halcon_Helper::ObjectClass_Image:
        entry->object = object;
        break;
    case Halcon_Helper::ObjectClass_Region:
    case Halcon_Helper::ObjectClass_XldPolygon:
    case Halcon_Helper::ObjectClass_XldParallel:
        // The arguments 1 and -1 mean from the first object to the last, so a tuple of several
        // objects is copied whole.
        if (Halcon::copy_obj(object, &entry->object, 1, -1) != Halcon::kSuccess)
            return nullptr;
        break;
    case Halcon_Helper::ObjectClass_XldContour:
        // A contour to be filled is turned into a region once, here. The class changes with it, so
        // that the extent below and objectStatistics treat the entry as the region it now holds.
        if (drawMode == QLatin1String("fill")) {
            if (Halcon::gen_region_contour_xld(object, &entry->object, "filled") != Halcon::kSuccess)
                return nullptr;
            objectClass = Halcon_Helper::ObjectClass_Region;
        } else if (Halcon::copy_obj(object, &entry->object, 1, -1) != Halcon::kSuccess) {
            return nullptr;
        }
        break;
    default:
        return nullptr;
    }
    entry->objectClass = objectClass;
    // Measured on the stored object with its final class, not on the input: for a filled contour
    // the region operator is the one that fits.
    entry->hasExtent = objectExtent(entry->object, objectClass, entry->extentRow1, entry->extentColumn1,
                                    entry->extentRow2, entry->extentColumn2);
    return entry;
}

std::unique_ptr<Hobject_View_Layers::TextEntry> Hobject_View_Layers::makeText(const QString& text, double x, double y,
                                                                             const QString& color, const char* font,
                                                                             int size, const QString& name,
                                                                             bool selectable)
{
    // QByteArray copies the characters, so font needs to be valid only during this call; a null
    // font becomes an empty array.
    return std::make_unique<TextEntry>(
        TextEntry{overlay(color, name, selectable), text, x, y, QByteArray(font ? font : ""), size});
}

std::unique_ptr<Hobject_View_Layers::LineEntry> Hobject_View_Layers::makeLine(double x1, double y1, double x2,
                                                                             double y2, const QString& color,
                                                                             int lineWidth, const QString& name,
                                                                             bool selectable)
{
    return std::make_unique<LineEntry>(LineEntry{overlay(color, name, selectable), x1, y1, x2, y2, lineWidth});
}

std::unique_ptr<Hobject_View_Layers::CrossEntry> Hobject_View_Layers::makeCross(double x, double y, double size,
                                                                               double angle, const QString& color,
                                                                               int lineWidth, const QString& name,
                                                                               bool selectable)
{
    Hobject contour;
    // Halcon takes the row before the column, hence y before x, and the angle in radians: 45
    // degrees become about 0.785. The entry itself keeps the angle in degrees.
    Halcon::gen_cross_contour_xld(&contour, y, x, size, angle * std::numbers::pi / 180.0);
    return std::make_unique<CrossEntry>(
        CrossEntry{overlay(color, name, selectable), x, y, size, angle, lineWidth, contour});
}

bool Hobject_View_Layers::setPicture(std::unique_ptr<PictureEntry> picture)
{
    // The reference points into the new entry, not into the list, so removing the old picture of
    // that name cannot invalidate it.
    const QString& name = picture->name;
    // The old picture goes first and the new one is appended, so replacing also moves the name to
    // the end of the drawing order. Swapping one hidden picture for another hidden one reports no
    // change.
    bool changed =
        removeEntries(m_pictures, [&name](const PictureEntry& other) { return other.name == name; });
    picture->visible = m_rules.pictureVisible(name);
    changed = changed || picture->visible;
    m_pictures.push_back(std::move(picture));
    return changed;
}

bool Hobject_View_Layers::removePictures(const QString& prefix)
{
    return removeEntries(m_pictures, [&prefix](const PictureEntry& picture) { return picture.name.startsWith(prefix); });
}

bool Hobject_View_Layers::setPicturesVisible(const QString& prefix, bool visible)
{
    bool changed = false;
    for (const auto& picture : m_pictures) {
        if (picture->name.startsWith(prefix) && picture->visible != visible) {
            picture->visible = visible;
            changed = true;
        }
    }
    return changed;
}

bool Hobject_View_Layers::pictureSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    // Only an empty list gives false. If no picture has a usable size, both outputs stay 0 and the
    // result is still true.
    if (m_pictures.empty())
        return false;
    for (const auto& picture : m_pictures) {
        if (picture->width < 1 || picture->height < 1)
            continue;
        // Width and height are maximised separately: pictures of 640 x 480 and 320 x 600 give 640
        // x 600, a size neither of them has.
        width = std::max(width, picture->width);
        height = std::max(height, picture->height);
    }
    return true;
}

// Unlike setPicture, this does not replace an entry of the same name: both stay in the list and
// both answer to later prefix calls.
template <typename Entry>
bool Hobject_View_Layers::append(List<Entry>& list, std::unique_ptr<Entry> entry)
{
    entry->visible = m_rules.objectVisible(entry->name);
    // Read before the move below, which leaves entry null.
    const bool visible = entry->visible;
    list.push_back(std::move(entry));
    return visible;
}

bool Hobject_View_Layers::add(std::unique_ptr<ObjectEntry> entry)
{
    return append(m_objects, std::move(entry));
}

bool Hobject_View_Layers::add(std::unique_ptr<TextEntry> entry)
{
    return append(m_texts, std::move(entry));
}

bool Hobject_View_Layers::add(std::unique_ptr<LineEntry> entry)
{
    return append(m_lines, std::move(entry));
}

bool Hobject_View_Layers::add(std::unique_ptr<CrossEntry> entry)
{
    return append(m_crosses, std::move(entry));
}

bool Hobject_View_Layers::removeObjects(const QString& prefix)
{
    auto matches = [&prefix](const auto& entry) { return entry.name.startsWith(prefix); };
    bool visibleRemoved = removeEntries(m_objects, matches);
    // The call stands left of the || on purpose of order: were visibleRemoved first, a true value
    // would skip the removal in this and the following lists.
    visibleRemoved = removeEntries(m_texts, matches) || visibleRemoved;
    visibleRemoved = removeEntries(m_lines, matches) || visibleRemoved;
    visibleRemoved = removeEntries(m_crosses, matches) || visibleRemoved;
    return visibleRemoved;
}

bool Hobject_View_Layers::setObjectsVisible(const QString& prefix, bool visible)
{
    auto show = [visible](auto& entry) {
        // An entry already in the wanted state does not count, so repeating a call asks for no
        // further repaint.
        if (entry.visible == visible)
            return false;
        entry.visible = visible;
        return true;
    };
    return changeMatching(prefix, show, m_objects, m_texts, m_lines, m_crosses);
}

bool Hobject_View_Layers::setObjectColor(const QString& prefix, const QString& color)
{
    auto recolor = [&color](auto& entry) {
        if (entry.color == color)
            return false;
        entry.color = color;
        return entry.visible;
    };
    return changeMatching(prefix, recolor, m_objects, m_texts, m_lines, m_crosses);
}

bool Hobject_View_Layers::setObjectLineWidth(const QString& prefix, int width)
{
    auto restroke = [width](auto& entry) {
        if (entry.lineWidth == width)
            return false;
        entry.lineWidth = width;
        return entry.visible;
    };
    // The lambda is compiled for each list passed and needs a lineWidth member, so m_texts cannot
    // be added here.
    return changeMatching(prefix, restroke, m_objects, m_lines, m_crosses);
}

bool Hobject_View_Layers::setObjectsSelectable(const QString& prefix, bool selectable)
{
    auto makeSelectable = [selectable](auto& entry) {
        if (entry.selectable == selectable)
            return false;
        entry.selectable = selectable;
        // An entry must not stay selected once it is no longer selectable. Making it selectable
        // again does not bring the selection back.
        if (!selectable)
            entry.selected = false;
        return entry.visible;
    };
    return changeMatching(prefix, makeSelectable, m_objects, m_texts, m_lines, m_crosses);
}

bool Hobject_View_Layers::refreshPictureVisibility()
{
    return refreshVisibility([this](const QString& name) { return m_rules.pictureVisible(name); }, m_pictures);
}

bool Hobject_View_Layers::refreshObjectVisibility()
{
    // One rule serves all four lists, so overlays that share a name always end up with the same
    // visibility.
    return refreshVisibility([this](const QString& name) { return m_rules.objectVisible(name); }, m_objects, m_texts,
                             m_lines, m_crosses);
}

void Hobject_View_Layers::clear()
{
    // Only the entries go; the selection color and line width are kept for the layers that follow.
    m_pictures.clear();
    m_objects.clear();
    m_texts.clear();
    m_lines.clear();
    m_crosses.clear();
}

bool Hobject_View_Layers::getObject(const QString& name, Hobject& object, bool& visible, bool& selected) const
{
    // Names need not be unique: the entry added first wins. Without a match the out parameters
    // keep their old values.
    for (const auto& entry : m_objects) {
        if (entry->name == name) {
            object = entry->object;
            visible = entry->visible;
            selected = entry->selected;
            return true;
        }
    }
    return false;
}

int Hobject_View_Layers::objectCount() const
{
    return int(m_objects.size() + m_texts.size() + m_lines.size() + m_crosses.size());
}

void Hobject_View_Layers::objectStatistics(int& images, int& xldContours, int& xldPolygons, int& regions, int& texts,
                                           int& lines, int& crosses) const
{
    images = xldContours = xldPolygons = regions = 0;
    for (const auto& entry : m_objects) {
        // The stored class counts, so a contour added with draw mode "fill" is a region here.
        // Empty objects fall to the default: objectCount includes them, but none of these numbers
        // does.
        switch (entry->objectClass) {
        case Halcon_Helper::ObjectClass_Image:
            ++images;
            break;
        case Halcon_Helper::ObjectClass_XldContour:
            ++xldContours;
            break;
        case Halcon_Helper::ObjectClass_XldPolygon:
        case Halcon_Helper::ObjectClass_XldParallel:
            ++xldPolygons;
            break;
        case Halcon_Helper::ObjectClass_Region:
            ++regions;
            break;
        default:
            break;
        }
    }
    texts = int(m_texts.size());
    lines = int(m_lines.size());
    crosses = int(m_crosses.size());
}

void Hobject_View_Layers::setSelectionStyle(const QString& color, int lineWidth)
{
    // Gives no answer about a visible change, unlike the other setters, so the caller has to ask
    // for the repaint itself.
    m_selectionColor = color;
    m_selectionLineWidth = lineWidth;
}
