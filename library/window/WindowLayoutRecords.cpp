#include "WindowLayoutRecords.h"

#include "WindowScreenKeeper.h"

#include <QDataStream>
#include <QDockWidget>
#include <QGuiApplication>
#include <QIODevice>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QString>

#include <algorithm>
#include <utility>

namespace {

constexpr quint32 kGeometryMagic = 0x1D9D0CB;
constexpr int kNormalAt = 8 + 16;
constexpr int kScreenNumberAt = kNormalAt + 16;
constexpr int kScreenWidthAt = kScreenNumberAt + 4 + 1 + 1;
constexpr int kClientAt = kScreenWidthAt + 4;

// Qt's markers of a main window's state.
constexpr qint32 kVersionMarker = 0xff;
constexpr quint8 kToolBarLines = 0xfe;
constexpr quint8 kToolBarLinesWithPlaces = 0xfc;
constexpr quint8 kDockAreas = 0xfd;
constexpr quint8 kFloatingTabs = 0xf9;
constexpr quint8 kSequence = 0xfc;
constexpr quint8 kTabs = 0xfa;
constexpr quint8 kDockWidget = 0xfb;
// Left, right, top and bottom.
constexpr qint32 kAreas = 4;
// Docks nest a few levels deep; a deeper record is damage.
constexpr int kMostNesting = 16;

constexpr qint32 kSplitterMagic = 0xff;

// A docked panel's flags in Qt's record: whether it shows.
constexpr quint8 kPanelShown = 1;

// Reads a record as Qt does, each count against the bytes that are left.
class Record {
public:
    explicit Record(const QByteArray& bytes)
        : m_bytes(bytes)
        , m_stream(bytes)
    {
        m_stream.setVersion(QDataStream::Qt_5_0);
    }

    bool ok() const { return m_stream.status() == QDataStream::Ok; }
    bool atEnd() const { return m_stream.atEnd(); }
    qint64 pos() const { return m_stream.device()->pos(); }

    template <typename T>
    T read()
    {
        T value{};
        m_stream >> value;
        return value;
    }

    void skipInts(int count)
    {
        for (int i = 0; i < count; ++i)
            read<qint32>();
    }

    // A count of items of at least that many bytes each, that the rest of the record can hold.
    bool count(qint64 count, qint64 leastBytes) const
    {
        return ok() && count >= 0 && count * leastBytes <= m_bytes.size() - m_stream.device()->pos();
    }

private:
    const QByteArray& m_bytes;
    QDataStream m_stream;
};

// What a main window's state says of its dock areas: the size its central widget had, where in
// the record each area's size stands, where its tab groups tell their shown tab and where each
// panel's flags stand.
struct DockAreasFound {
    QSize central;
    QList<qint64> areaSizesAt;
    QList<qint64> tabsShown;
    QList<std::pair<QString, qint64>> panelFlags;
};

// A dock area's sequence or tab group, with what it holds.
bool isDockInfo(Record& record, int depth, DockAreasFound* found)
{
    const auto marker = record.read<quint8>();
    if (depth > kMostNesting || (marker != kSequence && marker != kTabs))
        return false;
    if (marker == kTabs) {
        if (found)
            found->tabsShown << record.pos();
        record.read<qint32>();
    }
    record.read<quint8>();
    const auto items = record.read<qint32>();
    if (!record.count(items, 1 + 4 * 4))
        return false;
    for (qint32 i = 0; i < items; ++i) {
        const auto item = record.read<quint8>();
        if (item == kDockWidget) {
            const auto name = record.read<QString>();
            if (found)
                found->panelFlags.append({name, record.pos()});
            record.read<quint8>();
            record.skipInts(4);
        } else if (item == kSequence) {
            record.skipInts(4);
            if (!isDockInfo(record, depth + 1, found))
                return false;
        } else {
            return false;
        }
        if (!record.ok())
            return false;
    }
    return record.ok();
}

bool isDockAreas(Record& record, DockAreasFound* found)
{
    const auto areas = record.read<qint32>();
    if (!record.count(areas, 4 + 8 + 1) || areas > kAreas)
        return false;
    for (qint32 i = 0; i < areas; ++i) {
        const auto area = record.read<qint32>();
        if (found)
            found->areaSizesAt << record.pos();
        record.skipInts(2);
        if (area < 0 || area >= kAreas || !isDockInfo(record, 0, found))
            return false;
    }
    // The central widget's size and the four corners' areas.
    const auto width = record.read<qint32>();
    const auto height = record.read<qint32>();
    record.skipInts(4);
    if (found && record.ok())
        found->central = QSize(width, height);
    return record.ok();
}

bool isToolBarLines(Record& record, bool withPlaces)
{
    const auto lines = record.read<qint32>();
    if (!record.count(lines, 8))
        return false;
    for (qint32 line = 0; line < lines; ++line) {
        const auto area = record.read<qint32>();
        const auto bars = record.read<qint32>();
        if (area < 0 || area >= kAreas || !record.count(bars, 4 + 1 + 3 * 4))
            return false;
        for (qint32 bar = 0; bar < bars; ++bar) {
            record.read<QString>();
            record.read<quint8>();
            record.skipInts(withPlaces ? 4 : 3);
        }
        if (!record.ok())
            return false;
    }
    return true;
}

// A window's place: corners far beyond any screen are none (and the size between them overflows).
bool isPlace(const QRect& rect)
{
    constexpr int kFar = 1 << 20;
    const auto near = [](int coordinate) { return coordinate > -kFar && coordinate < kFar; };
    return rect.isValid() && near(rect.left()) && near(rect.top()) && near(rect.right()) && near(rect.bottom());
}

// A main window's state as Qt reads it, with what it says of its dock areas.
bool isWindowState(const QByteArray& bytes, DockAreasFound* found)
{
    Record record(bytes);
    if (record.read<qint32>() != kVersionMarker)
        return false;
    record.read<qint32>();
    while (record.ok() && !record.atEnd()) {
        const auto section = record.read<quint8>();
        bool whole = false;
        if (section == kToolBarLines || section == kToolBarLinesWithPlaces) {
            whole = isToolBarLines(record, section == kToolBarLinesWithPlaces);
        } else if (section == kDockAreas) {
            whole = isDockAreas(record, found);
        } else if (section == kFloatingTabs) {
            record.skipInts(4);
            whole = isDockInfo(record, 0, found);
        }
        if (!whole)
            return false;
    }
    return record.ok();
}

} // namespace

namespace WindowLayoutRecords {

bool isWholeGeometry(const QByteArray& bytes)
{
    Record record(bytes);
    const auto magic = record.read<quint32>();
    const auto major = record.read<quint16>();
    // Qt reads records up to its own version, 3.
    if (!record.ok() || magic != kGeometryMagic || major < 1 || major > 3)
        return false;
    qsizetype needed = kScreenWidthAt;
    if (major >= 2)
        needed += 4;
    if (major >= 3)
        needed += 16;
    return bytes.size() >= needed;
}

QByteArray geometryForScreen(QByteArray bytes)
{
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_4_0);
    quint16 major = 0;
    qint32 screenNumber = 0;
    QRect normal;
    QRect client;
    stream.device()->seek(4);
    stream >> major;
    stream.device()->seek(kNormalAt);
    stream >> normal >> screenNumber;
    if (major >= 3) {
        stream.device()->seek(kClientAt);
        stream >> client;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (stream.status() != QDataStream::Ok || screens.isEmpty())
        return bytes;
    if (screenNumber < 0 || screenNumber >= screens.size()) {
        screenNumber = 0;
        stream.device()->seek(kScreenNumberAt);
        stream << screenNumber;
    }
    const QScreen* screen = screens.at(screenNumber);
    const QRect available = screen->availableGeometry();
    // A size that fits the screen is kept, the place moved in as far as it must: the normal
    // geometry, and the window's own area that Qt takes for a window that is not maximised.
    const auto fitted = [&available](const QRect& rect) {
        if (isPlace(rect) && available.contains(rect))
            return rect;
        const QRect room = available.marginsRemoved(WindowScreenKeeper::usualFrame());
        QRect fitted = isPlace(rect) ? QRect(rect.topLeft(), rect.size().boundedTo(room.size())) : room;
        fitted.moveLeft(std::clamp(fitted.left(), room.left(), room.left() + room.width() - fitted.width()));
        fitted.moveTop(std::clamp(fitted.top(), room.top(), room.top() + room.height() - fitted.height()));
        return fitted;
    };
    stream.device()->seek(kNormalAt);
    stream << fitted(normal);
    if (major >= 2) {
        stream.device()->seek(kScreenWidthAt);
        stream << qint32(screen->geometry().width());
    }
    if (major >= 3) {
        stream.device()->seek(kClientAt);
        stream << fitted(client);
    }
    return bytes;
}

QByteArray withNormalGeometry(QByteArray bytes, const QRect& normal)
{
    if (!normal.isValid() || !isWholeGeometry(bytes))
        return bytes;
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_4_0);
    stream.device()->seek(kNormalAt);
    stream << normal;
    return bytes;
}

QRect normalGeometry(const QByteArray& bytes)
{
    QRect normal;
    if (!isWholeGeometry(bytes))
        return normal;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    stream.device()->seek(kNormalAt);
    stream >> normal;
    return isPlace(normal) ? normal : QRect();
}

bool isReadableWindowState(const QByteArray& bytes)
{
    return isWindowState(bytes, nullptr);
}

QByteArray arrangement(QByteArray state)
{
    DockAreasFound found;
    if (!isWindowState(state, &found))
        return state;
    QDataStream stream(&state, QIODevice::ReadWrite);
    for (const qint64 at : std::as_const(found.tabsShown)) {
        stream.device()->seek(at);
        stream << qint32(-1);
    }
    return state;
}

QSize centralSize(const QByteArray& state)
{
    DockAreasFound found;
    return isWindowState(state, &found) ? found.central : QSize();
}

QByteArray withoutDockAreaSizes(QByteArray state)
{
    DockAreasFound found;
    if (!isWindowState(state, &found))
        return state;
    QDataStream stream(&state, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_5_0);
    for (const qint64 at : std::as_const(found.areaSizesAt)) {
        stream.device()->seek(at);
        stream << qint32(0) << qint32(0);
    }
    return state;
}

QByteArray withPanelShown(QByteArray state, const QString& panel, bool shown)
{
    DockAreasFound found;
    if (!isWindowState(state, &found))
        return state;
    for (const auto& [name, at] : std::as_const(found.panelFlags)) {
        if (name != panel)
            continue;
        quint8& flags = reinterpret_cast<quint8&>(state[at]);
        flags = shown ? flags | kPanelShown : flags & ~kPanelShown;
    }
    return state;
}

bool docksLieWithin(const QMainWindow* window)
{
    // A window smaller than its layout needs (a manager still sizing it, a busy machine) lays its
    // docks beyond its edge; that is no fault of the state.
    const QRect inside(QPoint(), window->size().expandedTo(window->minimumSizeHint()));
    const auto docked = [window](const QDockWidget* dock) {
        return dock->parentWidget() == window && !dock->isHidden() && !dock->isFloating();
    };
    const auto seen = [&](const QDockWidget* dock) { return docked(dock) && inside.contains(dock->geometry()); };
    for (QDockWidget* dock : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        // One without a place would be shown nowhere when the operator opens it.
        if (window->dockWidgetArea(dock) == Qt::NoDockWidgetArea)
            return false;
        if (!docked(dock) || seen(dock))
            continue;
        const QList<QDockWidget*> tabs = window->tabifiedDockWidgets(dock);
        if (std::none_of(tabs.cbegin(), tabs.cend(), seen))
            return false;
    }
    return true;
}

bool isReadableSplitterState(const QByteArray& bytes)
{
    Record record(bytes);
    const auto magic = record.read<qint32>();
    const auto version = record.read<qint32>();
    if (magic != kSplitterMagic || version < 0 || version > 1)
        return false;
    const auto panes = record.read<quint32>();
    if (!record.count(panes, 4))
        return false;
    record.skipInts(int(panes));
    record.read<quint8>();
    record.read<qint32>();
    record.read<quint8>();
    const auto orientation = record.read<qint32>();
    if (version >= 1)
        record.read<quint8>();
    return record.ok() && (orientation == Qt::Horizontal || orientation == Qt::Vertical);
}

} // namespace WindowLayoutRecords
