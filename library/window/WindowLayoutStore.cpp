#include "WindowLayoutStore.h"

#include "ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>

namespace {

// Long enough for any other writer of the file to have finished; a lock whose holder died is
// taken over at once.
constexpr int kLockWaitMs = 30000;

std::atomic<void (*)(const QString&)> g_beforeTurn{nullptr};

} // namespace

bool WindowLayoutStore::inTurn(const QString& path, const std::function<bool()>& work)
{
    if (const auto hook = g_beforeTurn.load())
        hook(path);
    QLockFile lock(path + QStringLiteral(".lock"));
    return lock.tryLock(kLockWaitMs) && work();
}

void WindowLayoutStore::setBeforeTurnHook(void (*hook)(const QString& path))
{
    g_beforeTurn = hook;
}

QString WindowLayoutStore::filePath(const QString& organization, const QString& application)
{
    return QSettings(organization, application).fileName();
}

bool WindowLayoutStore::write(const QString& organization, const QString& application,
                              const std::function<void(QSettings&)>& edit)
{
    const QString target = filePath(organization, application);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    // Another program (an operator's window beside a server) edits the same file: the file is
    // read, edited and replaced in turn, so neither loses what the other wrote in between.
    return inTurn(target, [&] {
        // QSettings writes its text into a scratch copy, never in place: the file takes it whole.
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("settings.conf"));
        if (!scratch.isValid() || (QFileInfo::exists(target) && !QFile::copy(target, copy)))
            return false;
        {
            // The native format of this platform is this text.
            QSettings settings(copy, QSettings::IniFormat);
            edit(settings);
            settings.sync();
            if (settings.status() != QSettings::NoError)
                return false;
        }
        QFile written(copy);
        QByteArray bytes;
        if (written.exists()) {
            if (!written.open(QIODevice::ReadOnly))
                return false;
            bytes = written.readAll();
        }
        return ReplacingFile::write(target, bytes);
    });
}
