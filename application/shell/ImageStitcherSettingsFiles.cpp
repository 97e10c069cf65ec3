#include "ImageStitcherSettingsFiles.h"

#include "ImageStitcherSettings.h"
#include "ImageStitcherSettingsGui.h"
#include "ModelMatching.h"
#include "ModelMatchingPendingFiles.h"
#include "ModelMatchingSaveRecovery.h"
#include "SettingsName.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString c_demoPrefix = QStringLiteral("Demo_");
}

QString ImageStitcherSettingsFiles::defaultFilePath()
{
    return ImageStitcherSettings::settingsFolder() + QStringLiteral("/default") + ImageStitcherSettings::fileExtension();
}

ImageStitcherSettingsFiles::ImageStitcherSettingsFiles(ImageStitcherSettings* settings, ModelMatching* crossModel)
    : m_settings(settings)
    , m_crossModel(crossModel)
{
}

int ImageStitcherSettingsFiles::offerToSave(Automation_Call* call, const std::function<int(bool replace)>& next)
{
    // Demo settings are never saved over their demo file.
    if (!m_editor || m_fileName.isEmpty() || m_settings->data().name.startsWith(c_demoPrefix))
        return next(true);
    return m_editor->askSaveModified(call, next);
}

void ImageStitcherSettingsFiles::announceReplaced(bool notify)
{
    m_settings->emitCustom(ImageStitcherSettings::CustomSignal_Replaced);
    m_settings->emitCustom(ImageStitcherSettings::CustomSignal_ValuesChanged, QVariant(false));
    m_settings->emitCustom(ImageStitcherSettings::CustomSignal_ModifiedChanged, QVariant(false));
    m_settings->setChangedBlocked(false);
    if (notify)
        m_settings->setChanged(0);
}

QStringList ImageStitcherSettingsFiles::filesOf(const QString& file) const
{
    const QDir folder(QFileInfo(file).path());
    const QString name = m_settings->nameOfFile(file);
    return {m_settings->filePath(file), folder.filePath(m_crossModel->GetModelPictureFileName(name)),
            folder.filePath(m_crossModel->GetModelDataFileName(name))};
}

bool ImageStitcherSettingsFiles::finishSaves(const QString& file)
{
    const QList<ModelMatchingSaveRecovery::Unfinished> unfinished = ModelMatchingSaveRecovery::touching(
        ModelMatchingPendingFiles::sweep(QFileInfo(file).path()), filesOf(file));
    QStringList texts;
    for (const ModelMatchingSaveRecovery::Unfinished& save : unfinished) {
        texts.append(tr("A save of the files \"%1\" did not end, and it cannot be finished now (its record is "
                        "\"%2\"): they may hold parts of two saves and are not used.")
                         .arg(save.files.join(QStringLiteral("\", \"")), save.record));
    }
    m_notice = texts.join(QLatin1Char('\n'));
    return unfinished.isEmpty();
}

Errors::Type_Error ImageStitcherSettingsFiles::load(const QString& file, bool notify, Automation_Call* call)
{
    m_notice.clear();
    return Errors::Type_Error(offerToSave(call, [this, file, notify](bool replace) -> int {
        if (!replace)
            return ErrorCannotLoad;
        // What the offered save had to say is said.
        m_notice.clear();
        if (!finishSaves(file))
            return ErrorCannotLoad;
        ImageStitcherSettings incoming;
        if (!incoming.loadFromFile(file))
            return ErrorCannotLoad;
        return takeWithCrossModel(incoming.data(), file, notify);
    }));
}

Errors::Type_Error ImageStitcherSettingsFiles::takeWithCrossModel(const ImageStitcherSettingsData& data,
                                                                  const QString& file, bool notify)
{
    // The cross model's files are looked up under the settings' name: one that leads out of
    // the settings' folder is no name.
    if (!SettingsName::isPlainName(data.name))
        return ErrorCannotLoad;
    ModelMatchingLoadedFiles files;
    if (const Errors::Type_Error code = m_crossModel->ReadFiles(data.CrossModel, QFileInfo(file).path(), data.name, files))
        return code;
    take(data, files, file, notify);
    m_settings->emitCustom(ImageStitcherSettings::CustomSignal_OverviewShown);
    return 0;
}

void ImageStitcherSettingsFiles::take(const ImageStitcherSettingsData& data, const ModelMatchingLoadedFiles& files,
                                      const QString& file, bool notify)
{
    m_settings->setChangedBlocked(true);
    m_settings->takeData(data);
    m_crossModel->TakeFiles(files);
    m_fileName = file;
    announceReplaced(notify);
}

bool ImageStitcherSettingsFiles::save(const QString& file)
{
    m_notice.clear();
    // Every file is written under a private name first; the commit then puts all three in
    // place as one step, also for a kill (ModelMatchingPendingFiles).
    const QString name = m_settings->nameOfFile(file);
    ModelMatchingPendingFiles pending;
    const QString written = pending.replacement(m_settings->filePath(file), false);
    bool modelLeftOut = false;
    if (written.isEmpty() || m_crossModel->WriteFiles(QFileInfo(file).path(), name, pending, &modelLeftOut) != 0
        || !m_settings->writeFileAs(file, written))
        return false;
    pending.onCommit([this, name] { m_settings->data().name = name; });
    if (!pending.commit())
        return false;
    m_fileName = file;
    if (modelLeftOut)
        m_notice = tr("The model regions are saved without a cross model: no model was made from them. The stitcher "
                      "finds no cross with these settings until a model is made from the regions and the settings "
                      "are saved again.");
    return true;
}

bool ImageStitcherSettingsFiles::reset(const QString& file, bool notify)
{
    m_settings->setChangedBlocked(true);
    m_settings->setDefaults();
    m_fileName = file;
    announceReplaced(notify);
    return true;
}

Errors::Type_Error ImageStitcherSettingsFiles::takeOver(ImageStitcherSettings& other, const QString& file, bool notify)
{
    m_notice.clear();
    if (!offerToSave(nullptr, [](bool replace) { return int(replace); }))
        return ErrorCannotLoad;
    m_notice.clear();
    if (!finishSaves(file))
        return ErrorCannotLoad;
    // Through the text: the values as a load of them would read them.
    ImageStitcherSettings incoming;
    if (!incoming.fromXmlString(other.toXmlString()))
        return ErrorCannotLoad;
    return takeWithCrossModel(incoming.data(), file, notify);
}

Errors::Type_Error ImageStitcherSettingsFiles::pathOfName(const QString& name, QString& path)
{
    path.clear();
    if (name.isEmpty())
        return 0;
    return SettingsName::resolve(name, ImageStitcherSettings::settingsFolder(), ImageStitcherSettings::demoFolder(),
                                 ImageStitcherSettings::fileExtension(), path);
}

bool ImageStitcherSettingsFiles::loadAtStart(const QString& file)
{
    m_notice.clear();
    ImageStitcherSettings incoming;
    const bool finished = finishSaves(file);
    if (finished && incoming.loadFromFile(file) && SettingsName::isPlainName(incoming.data().name)) {
        // Nothing else is there to keep: the values are taken with what of the cross model's
        // files reads. A file that does not read stays on disk as it is (no save puts an empty
        // one in its place), and the next stitch makes the model anew.
        ModelMatchingLoadedFiles files;
        const Errors::Type_Error code = m_crossModel->ReadAvailableFiles(incoming.data().CrossModel,
                                                                         QFileInfo(file).path(), incoming.data().name,
                                                                         files);
        take(incoming.data(), files, file, false);
        if (code == 0)
            m_settings->emitCustom(ImageStitcherSettings::CustomSignal_OverviewShown);
        return true;
    }
    // An unreadable file is not overwritten: the defaults then stay bound to no file.
    if (!finished || QFileInfo::exists(file)) {
        reset(QString(), false);
        return false;
    }
    reset(file, false);
    // The stitcher settings folder is not shipped; a first start makes it.
    QDir().mkpath(QFileInfo(file).path());
    save(file);
    return true;
}
