#include "Database_SQLite3Watch.h"

#include "File_System.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <atomic>
#include <cstddef>
#include <cstring>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// What the file looks like from outside: any write moves its change time, a new file has
// another inode. Times alone miss a write within the same clock tick; the watch does not.
struct FileState {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;

    bool operator==(const FileState& other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modified == other.modified
            && changed == other.changed;
    }
};

// Only stat: a descriptor opened and closed on the file would drop the locks SQLite holds on it.
bool stateOf(const QString& filePath, FileState& state)
{
    struct stat info {};
    if (::stat(QFile::encodeName(filePath).constData(), &info) != 0)
        return false;
    state.device = quint64(info.st_dev);
    state.inode = quint64(info.st_ino);
    state.size = qint64(info.st_size);
    state.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}

QString keyOf(const QString& filePath)
{
    const QString canonical = QFileInfo(filePath).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(filePath).absoluteFilePath() : canonical;
}

} // namespace

struct Database_SQLite3Watch::Record {
    // The file's identity as the kernel reports it with an event; empty: not watched.
    QByteArray fileId;
    // After the last own commit (or when following began).
    FileState state;
    // Checked, and since then written by own commits only.
    bool sound = false;
    // Written by anything else, or the file gone from its name.
    bool foreign = false;
    // Connections of this process inside a commit: what this process writes then is theirs.
    int committing = 0;
};

namespace {

using Record = Database_SQLite3Watch::Record;

QMutex g_lock;
QHash<QString, std::shared_ptr<Record>> g_records;
int g_watches = -2;
std::atomic<Database_SQLite3Watch::CommitObserver> g_commitObserver{nullptr};

constexpr quint64 kWatchedEvents = FAN_MODIFY | FAN_ATTRIB | FAN_DELETE_SELF | FAN_MOVE_SELF;

// The kernel names the writer of every event (an unprivileged listener learns only whether it
// was this process): a write that lands while this process commits is told from its own.
int watchesLocked()
{
    if (g_watches == -2)
        g_watches = ::fanotify_init(FAN_CLASS_NOTIF | FAN_REPORT_FID | FAN_NONBLOCK | FAN_CLOEXEC, O_RDONLY);
    return g_watches;
}

QByteArray fileIdOf(const __kernel_fsid_t& fsid, int handleType, const char* handle, unsigned handleBytes)
{
    QByteArray id(reinterpret_cast<const char*>(&fsid), sizeof fsid);
    id.append(reinterpret_cast<const char*>(&handleType), sizeof handleType);
    id.append(handle, qsizetype(handleBytes));
    return id;
}

// The identity events of the file at path will carry; empty when it has none.
QByteArray fileIdAt(const QString& filePath)
{
    const QByteArray path = QFile::encodeName(filePath);
    struct statfs system {};
    alignas(struct file_handle) char storage[sizeof(struct file_handle) + MAX_HANDLE_SZ] = {};
    auto* handle = reinterpret_cast<struct file_handle*>(storage);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    if (::statfs(path.constData(), &system) != 0
        || ::name_to_handle_at(AT_FDCWD, path.constData(), handle, &mountId, 0) != 0)
        return QByteArray();
    __kernel_fsid_t fsid;
    static_assert(sizeof fsid == sizeof system.f_fsid);
    std::memcpy(&fsid, &system.f_fsid, sizeof fsid);
    return fileIdOf(fsid, handle->handle_type, reinterpret_cast<const char*>(handle->f_handle), handle->handle_bytes);
}

// What the kernel reports for file: only this process's own writes while one of its
// connections commits belong to it; any other write, or the file gone, is foreign.
void noteEventLocked(const QByteArray& fileId, quint64 mask, bool ownProcess)
{
    constexpr quint64 gone = FAN_DELETE_SELF | FAN_MOVE_SELF;
    for (auto it = g_records.begin(); it != g_records.end();) {
        const std::shared_ptr<Record>& record = it.value();
        const bool about = !fileId.isEmpty() && record->fileId == fileId;
        if ((mask & FAN_Q_OVERFLOW) != 0 || (about && (!ownProcess || record->committing == 0 || (mask & gone) != 0)))
            record->foreign = true;
        // The file is gone: nothing is known of that name any more (its mark went with it).
        if (about && (mask & FAN_DELETE_SELF) != 0)
            it = g_records.erase(it);
        else
            ++it;
    }
}

// The file an event is about, from its information records.
QByteArray eventFileId(const char* event, quint32 metadataLength, quint32 eventLength)
{
    for (quint32 at = metadataLength; at + sizeof(struct fanotify_event_info_header) <= eventLength;) {
        struct fanotify_event_info_header header {};
        std::memcpy(&header, event + at, sizeof header);
        if (header.len < sizeof header || at + header.len > eventLength)
            return QByteArray();
        if (header.info_type == FAN_EVENT_INFO_TYPE_FID
            && header.len >= sizeof(struct fanotify_event_info_fid) + sizeof(struct file_handle)) {
            const char* info = event + at;
            __kernel_fsid_t fsid;
            std::memcpy(&fsid, info + offsetof(struct fanotify_event_info_fid, fsid), sizeof fsid);
            const char* handleAt = info + sizeof(struct fanotify_event_info_fid);
            struct file_handle handle {};
            std::memcpy(&handle, handleAt, sizeof handle);
            if (sizeof(struct fanotify_event_info_fid) + sizeof handle + handle.handle_bytes > header.len)
                return QByteArray();
            return fileIdOf(fsid, handle.handle_type, handleAt + sizeof handle, handle.handle_bytes);
        }
        at += header.len;
    }
    return QByteArray();
}

// Takes in what the kernel saw since the last call.
void drainLocked()
{
    if (g_watches < 0)
        return;
    const pid_t self = ::getpid();
    alignas(struct fanotify_event_metadata) char buffer[8192];
    for (;;) {
        const ssize_t length = ::read(g_watches, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at + ssize_t(sizeof(struct fanotify_event_metadata)) <= length;) {
            struct fanotify_event_metadata event {};
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.event_len < sizeof event || at + ssize_t(event.event_len) > length)
                break;
            noteEventLocked(eventFileId(buffer + at, event.metadata_len, event.event_len), event.mask,
                            event.pid == self);
            if (event.fd >= 0)
                ::close(event.fd);
            at += ssize_t(event.event_len);
        }
    }
}

void forgetLocked(const QString& key)
{
    const std::shared_ptr<Record> record = g_records.take(key);
    if (!record || record->fileId.isEmpty())
        return;
    for (const std::shared_ptr<Record>& other : std::as_const(g_records))
        if (other->fileId == record->fileId)
            return;
    // Only while the name still leads to the marked file; a file gone took its mark along.
    if (fileIdAt(key) == record->fileId)
        ::fanotify_mark(g_watches, FAN_MARK_REMOVE, kWatchedEvents, AT_FDCWD, QFile::encodeName(key).constData());
}

} // namespace

Database_SQLite3Watch::Database_SQLite3Watch(QSqlDatabase& connection, const QString& filePath, bool provenSound)
    : m_filePath(filePath)
    , m_provenSound(provenSound)
{
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3* const*>(handle.constData());
    const QString key = keyOf(filePath);

    QMutexLocker locker(&g_lock);
    drainLocked();
    QByteArray fileId;
    if (m_handle && watchesLocked() >= 0 && !File_System::isNetwork(filePath)) {
        fileId = fileIdAt(filePath);
        if (!fileId.isEmpty()
            && ::fanotify_mark(g_watches, FAN_MARK_ADD, kWatchedEvents, AT_FDCWD, QFile::encodeName(filePath).constData())
                != 0)
            fileId.clear();
    }
    std::shared_ptr<Record> record = g_records.value(key);
    if (!record || record->fileId != fileId || fileId.isEmpty()) {
        if (record)
            forgetLocked(key);
        record = std::make_shared<Record>();
        record->fileId = fileId;
        record->foreign = fileId.isEmpty();
        g_records.insert(key, record);
    } else if (!provenSound) {
        // Followed throughout, and checked fully next: what came before that check is its task.
        record->foreign = false;
    }
    // Proven when the depth was chosen, the file stays so only if nothing came since: what the
    // watch saw in between is kept, though the check that would find it was left out.
    record->sound = record->sound && provenSound && !record->foreign;
    FileState state;
    if (stateOf(filePath, state))
        record->state = state;
    else
        record->foreign = true;
    m_record = record;
    if (m_handle) {
        sqlite3_commit_hook(m_handle, &Database_SQLite3Watch::commitStarts, this);
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &Database_SQLite3Watch::statementEnded, this);
    }
}

Database_SQLite3Watch::~Database_SQLite3Watch()
{
    unhook();
}

void Database_SQLite3Watch::unhook()
{
    if (!m_handle)
        return;
    sqlite3_commit_hook(m_handle, nullptr, nullptr);
    sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    m_handle = nullptr;
}

int Database_SQLite3Watch::commitStarts(void* watch)
{
    auto* self = static_cast<Database_SQLite3Watch*>(watch);
    QMutexLocker locker(&g_lock);
    // Whatever wrote the file before this commit was not this connection.
    drainLocked();
    if (!self->m_inCommit) {
        self->m_inCommit = true;
        ++self->m_record->committing;
    }
    locker.unlock();
    if (const CommitObserver observer = g_commitObserver.load())
        observer(self->m_filePath);
    return 0;
}

int Database_SQLite3Watch::statementEnded(unsigned type, void* watch, void*, void*)
{
    auto* self = static_cast<Database_SQLite3Watch*>(watch);
    // A commit that could not take its lock keeps the transaction open and is tried again.
    if (type != SQLITE_TRACE_PROFILE || !self->m_inCommit || !self->m_handle || !sqlite3_get_autocommit(self->m_handle))
        return 0;
    QMutexLocker locker(&g_lock);
    drainLocked();
    self->m_inCommit = false;
    --self->m_record->committing;
    FileState state;
    if (stateOf(self->m_filePath, state))
        self->m_record->state = state;
    else
        self->m_record->foreign = true;
    return 0;
}

void Database_SQLite3Watch::checked()
{
    QMutexLocker locker(&g_lock);
    drainLocked();
    // A check left out proves nothing: the file stays as sound as it was proven to be.
    if (!m_provenSound && !m_record->foreign)
        m_record->sound = true;
}

void Database_SQLite3Watch::leaving()
{
    unhook();
    const QString key = keyOf(m_filePath);
    QMutexLocker locker(&g_lock);
    drainLocked();
    if (m_inCommit) {
        // Cut off inside a commit: what it wrote is not known.
        m_inCommit = false;
        --m_record->committing;
        m_record->foreign = true;
    }
    FileState now;
    const bool asLeft =
        m_record->sound && !m_record->foreign && stateOf(m_filePath, now) && now == m_record->state;
    if (!asLeft && g_records.value(key) == m_record)
        forgetLocked(key);
}

bool Database_SQLite3Watch::untouched(const QString& filePath)
{
    QMutexLocker locker(&g_lock);
    drainLocked();
    const std::shared_ptr<Record> record = g_records.value(keyOf(filePath));
    if (!record || !record->sound || record->foreign || record->committing > 0)
        return false;
    FileState now;
    return stateOf(filePath, now) && now == record->state;
}

void Database_SQLite3Watch::setCommitObserver(CommitObserver observer)
{
    g_commitObserver.store(observer);
}
