#include "Gui_Helper_LayoutStore.h"

#include "ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

QString Gui_Helper_LayoutStore::filePath(const QString& organization, const QString& application)
{
    return QSettings(organization, application).fileName();
}

bool Gui_Helper_LayoutStore::write(const QString& organization, const QString& application,
                                   const std::function<void(QSettings&)>& edit)
{
    const QString target = filePath(organization, application);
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
    return QDir().mkpath(QFileInfo(target).absolutePath()) && ReplacingFile::write(target, bytes);
}
