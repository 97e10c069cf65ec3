#include "ModelMatchingSaveRecord.h"

#include <FilePlacing.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>


#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const c_stageNames[] = {"writing", "placing", "undoing"};

// Whether path still names the file open at descriptor: a record renamed or removed by its
// owner meanwhile is not the one that was locked.
bool namesOpenFile(int descriptor, const QString& path)
{
    struct stat open {}, named {};
    return ::fstat(descriptor, &open) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int openLocked(const QString& path, int flags)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return -1;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || !namesOpenFile(descriptor, path)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

ModelMatchingSaveRecord::ModelMatchingSaveRecord(const QString& folder, const QString& key)
    : m_folder(folder)
    , m_key(key)
{
    // Another process that finds it before the lock is taken takes it for a killed save's and
    // removes it: then the name leads nowhere, and this save does not go on.
    m_descriptor = openLocked(recordPath(Stage_Writing), O_CREAT | O_EXCL);
}

ModelMatchingSaveRecord::~ModelMatchingSaveRecord()
{
    if (m_descriptor < 0)
        return;
    if (m_stage == Stage_Writing)
        ::unlink(QFile::encodeName(recordPath(m_stage)).constData());
    ::close(m_descriptor);
}

QString ModelMatchingSaveRecord::recordPath(Stage stage) const
{
    return QDir(m_folder).filePath(QStringLiteral(".pending-%1.%2").arg(m_key, QLatin1String(c_stageNames[stage])));
}

bool ModelMatchingSaveRecord::setStage(Stage stage)
{
    const Placing placing = renameIntoPlace(recordPath(m_stage), recordPath(stage));
    if (placing != Placing::NotRenamed)
        m_stage = stage;
    return placing == Placing::Placed;
}

bool ModelMatchingSaveRecord::commit(const ModelMatchingSaveChangeList& changes)
{
    if (m_descriptor < 0 || m_stage != Stage_Writing)
        return false;
    // The list is on disk before the name says that it counts. Written through the locked
    // descriptor, which stays open: the lock is the record's.
    QFile record;
    const QByteArray list = ModelMatchingSaveChanges::format(changes);
    if (!record.open(m_descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) || !record.resize(0)
        || !record.seek(0) || record.write(list) != list.size() || !syncWritten(record))
        return false;
    return setStage(Stage_Placing);
}

bool ModelMatchingSaveRecord::startUndo()
{
    return m_descriptor >= 0 && m_stage == Stage_Placing && setStage(Stage_Undoing);
}

bool ModelMatchingSaveRecord::finish()
{
    if (m_descriptor < 0 || ::unlink(QFile::encodeName(recordPath(m_stage)).constData()) != 0)
        return false;
    ::close(m_descriptor);
    m_descriptor = -1;
    return syncFolder(m_folder);
}

QString ModelMatchingSaveRecord::newKey()
{
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

QString ModelMatchingSaveRecord::privateName(const QString& target, const QString& purpose, const QString& key,
                                             bool keepSuffix)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    const QString suffix = keepSuffix && !info.suffix().isEmpty() ? QLatin1Char('.') + info.suffix() : QString();
    const QString stem = name.left(name.size() - suffix.size());
    return QDir(info.path()).filePath(QStringLiteral(".%1.%2-%3%4").arg(stem, purpose, key, suffix));
}

int ModelMatchingSaveRecord::lockUnheld(const QString& path)
{
    return openLocked(path, 0);
}
