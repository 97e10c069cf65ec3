/*
 * Replaces the content of one settings record from a file, from defaults or from another record,
 * and remembers the file it belongs to. load and takeOver first pass through offerToSave, which
 * can stop them; reset asks nobody. Each replacement blocks change notices, fills the record, sets
 * the file name and ends in announceReplaced, which lifts the block again.
 */
#include "ColonySettingsFiles.h"

#include "ColonySettings.h"
#include "ColonySettingsGui.h"
#include "SettingsName.h"

#include <QFileInfo>

ColonySettingsFiles::ColonySettingsFiles(ColonySettings* settings)
    : m_settings(settings)
{
}

int ColonySettingsFiles::offerToSave(Automation_Call* call, const std::function<int(bool replace)>& next)
{
    // Demo settings are never saved over their demo file.
    if (!m_editor || m_fileName.isEmpty() || m_settings->name.startsWith(ColonySettings::demoPrefix()))
        return next(true);
    // next is handed on rather than called, because the replacement has to wait for the operator's
    // answer.
    return m_editor->askSaveModified(call, next);
}

void ColonySettingsFiles::announceReplaced(bool notify, bool focus)
{
    m_settings->emitCustom(ColonySettings::CustomSignal_Replaced);
    m_settings->emitCustom(ColonySettings::CustomSignal_ValuesChanged, QVariant(false));
    m_settings->emitCustom(ColonySettings::CustomSignal_ModifiedChanged, QVariant(false));
    // Lifted after the signals, so that listeners refreshing themselves cause no notice, but
    // before setChanged, whose notice the block would hold back.
    m_settings->setChangedBlocked(false);
    if (notify)
        m_settings->setChanged(0);
    if (focus)
        m_settings->emitCustom(ColonySettings::CustomSignal_PageLeft);
}

Errors::Type_Error ColonySettingsFiles::load(const QString& file, bool notify, QString* reason, Automation_Call* call)
{
    // The file name is captured by value, since with a call the answer may come after load has
    // returned.
    return Errors::Type_Error(offerToSave(call, [this, file, notify, reason](bool replace) -> int {
        if (!replace)
            return ErrorCannotLoad;
        m_settings->setChangedBlocked(true);
        if (!m_settings->loadFromFile(file, reason)) {
            // announceReplaced is not reached on this path, so the block has to be lifted here.
            m_settings->setChangedBlocked(false);
            return ErrorCannotLoad;
        }
        m_fileName = file;
        announceReplaced(notify, true);
        return 0;
    }));
}

bool ColonySettingsFiles::save(const QString& file)
{
    if (!m_settings->saveToFile(file))
        return false;
    // Bound only after a successful write; a failed one keeps the former file name.
    m_fileName = file;
    return true;
}

bool ColonySettingsFiles::reset(bool lightTable, const QString& file, bool notify)
{
    m_settings->setChangedBlocked(true);
    if (lightTable)
        m_settings->setDefaultsLightTable();
    else
        m_settings->setDefaults();
    m_fileName = file;
    announceReplaced(notify, false);
    return true;
}

Errors::Type_Error ColonySettingsFiles::takeOver(const ColonySettingsData& data, const QString& file, bool notify)
{
    // The lambda answers 1 for go on and 0 for keep, the reverse of an error code, hence the
    // negation.
    if (!offerToSave(nullptr, [](bool replace) { return int(replace); }))
        return ErrorCannotLoad;
    m_settings->setChangedBlocked(true);
    m_settings->data() = data;
    m_fileName = file;
    announceReplaced(notify, true);
    return 0;
}

Errors::Type_Error ColonySettingsFiles::loadByName(const QString& name, Automation_Call* call)
{
    if (name.isEmpty())
        return 0;
    QString path;
    if (const Errors::Type_Error code = SettingsName::resolve(name, ColonySettings::settingsFolder(),
                                                              ColonySettings::demoFolder(),
                                                              ColonySettings::fileExtension(), path))
        return code;
    // The current file is not read again, so edits made since it was loaded stay in force.
    if (path == m_fileName)
        return 0;
    return load(path, false, nullptr, call);
}

bool ColonySettingsFiles::loadAtStart(const QString& file, QString& reason)
{
    reason.clear();
    if (load(file, false, &reason) == 0)
        return true;
    if (QFileInfo::exists(file)) {
        reset(false, QString(), false);
        return false;
    }
    reset(false, file, false);
    // A failed write leaves the defaults bound to the file, to be saved by the operator.
    m_settings->saveToFile(file);
    return true;
}
