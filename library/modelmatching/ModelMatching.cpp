/*
 * Joins the template picture source, the worker that creates models, the worker that searches them
 * and three editors behind one object. Calls are passed on to the part concerned, and a missing
 * part gives GeneralError or an empty result instead of a crash. Signals run the other way: those
 * of the source and the editors leave as the facade's own, and a mode change is first spread to
 * the editors. Worker and source pointers are guarded by m_partsMutex, the settings by the lock
 * from LockSettings. Files are either loaded directly, or read first and taken over in a second
 * step; saving likewise writes pending files before committing them.
 */
#include "ModelMatching.h"

#include "ModelMatchingErrors.h"
#include "ModelMatchingPendingFiles.h"
#include "ModelMatching_Analyse_CreateModel.h"
#include "ModelMatching_Analyse_SearchModel.h"
#include "ModelMatching_AnalyseSettings_Gui.h"
#include "ModelMatching_ModelPicture.h"
#include "ModelMatching_ModelSettings_Gui.h"
#include "ModelMatching_ModelSettings_ModelPicture_Gui.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

using Halcon::Hobject;

namespace {

// The editors' signals leave the facade as its own signals of the same names.
template <typename Editor>
void relayEditorSignals(Editor* editor, ModelMatching* facade)
{
    // The facade is the receiver of these connections, which is what lets the setters drop them
    // all with one disconnect from the old editor to this object.
    QObject::connect(editor, &Editor::signal_AnalysingAbort, facade, &ModelMatching::signal_AnalysingAbort);
    QObject::connect(editor, &Editor::signal_NewDialogSettings, facade, &ModelMatching::signal_NewDialogSettings);
}

} // namespace

// A null settings pointer is accepted: GetSettingsSnapshot, EditSettings and TakeSnapshot then
// return false.
ModelMatching::ModelMatching(const QString& name, ModelMatchingSettings* settings, QObject* parent)
    : QObject(parent), m_name(name), m_settings(settings)
{
    // Queued connections need the type registered, under the name used in the signal and slot
    // signatures, to carry a mode from one thread to another.
    qRegisterMetaType<ModelMatching::Enum_Mode>("ModelMatching::Enum_Mode");
}

ModelMatching::~ModelMatching() = default;

void ModelMatching::SetCreateWorker(ModelMatching_Analyse_CreateModel* worker)
{
    QMutexLocker lock(&m_partsMutex);
    m_createWorker = worker;
}

void ModelMatching::SetSearchWorker(ModelMatching_Analyse_SearchModel* worker)
{
    QMutexLocker lock(&m_partsMutex);
    m_searchWorker = worker;
}

void ModelMatching::SetModelPictureSource(ModelMatching_ModelPicture* source)
{
    // The old source is disconnected first, so that it no longer drives the facade and setting the
    // same source twice does not double its signals.
    ModelMatching_ModelPicture* previous = GetModelPictureSource();
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    {
        // The lock covers the exchange of the pointer only and is released before the connections
        // are made. The two settings editors are not given the new source's mode here: they get it
        // when they are attached later, or with the source's next mode change.
        QMutexLocker lock(&m_partsMutex);
        m_modelPicture = source;
    }
    if (!source)
        return;
    connect(source, &ModelMatching_ModelPicture::signal_SettingChanged, this,
            &ModelMatching::slot_ModelMatching_ModelPicture_SettingChanged);
    connect(source, &ModelMatching_ModelPicture::signal_ModeChanged, this,
            &ModelMatching::slot_ModelMatching_ModelPicture_ModeChanged);
}

void ModelMatching::SetModelSettingsGui(ModelMatching_ModelSettings_Gui* widget)
{
    // The editor pointers are kept outside m_partsMutex, unlike those of the workers and the
    // source. Null detaches the editor and connects nothing.
    if (m_modelSettingsGui)
        disconnect(m_modelSettingsGui, nullptr, this, nullptr);
    m_modelSettingsGui = widget;
    if (!widget)
        return;
    connect(widget, &ModelMatching_ModelSettings_Gui::signal_SettingChanged, this,
            &ModelMatching::signal_SettingChanged);
    relayEditorSignals(widget, this);
    // Without a template picture the mode is 0, which the editor refuses and stays as it is.
    widget->SetMode(GetMode());
}

void ModelMatching::SetAnalyseSettingsGui(ModelMatching_AnalyseSettings_Gui* widget)
{
    if (m_analyseSettingsGui)
        disconnect(m_analyseSettingsGui, nullptr, this, nullptr);
    m_analyseSettingsGui = widget;
    if (!widget)
        return;
    connect(widget, &ModelMatching_AnalyseSettings_Gui::signal_SettingChanged, this,
            &ModelMatching::signal_SettingChanged);
    relayEditorSignals(widget, this);
    widget->SetMode(GetMode());
}

void ModelMatching::SetModelPictureGui(ModelMatching_ModelSettings_ModelPicture_Gui* widget)
{
    if (m_modelPictureGui)
        disconnect(m_modelPictureGui, nullptr, this, nullptr);
    m_modelPictureGui = widget;
    if (!widget)
        return;
    // This editor is given its own mode again, not the one of the source. It happens before the
    // connections below, so signals raised by this call do not leave the facade; the other two
    // editors are connected before their mode is set.
    widget->SetMode(widget->GetMode());
    // Its new templates and mode changes arrive through its template picture source.
    relayEditorSignals(widget, this);
    connect(widget, &ModelMatching_ModelSettings_ModelPicture_Gui::signal_UseCurrentPicture, this,
            &ModelMatching::signal_UseCurrentPicture);
    connect(widget, &ModelMatching_ModelSettings_ModelPicture_Gui::signal_LoadFromFile, this,
            &ModelMatching::signal_LoadFromFile);
}

ModelMatching_ModelSettings_Gui* ModelMatching::GetModelSettingsGui() const
{
    return m_modelSettingsGui.data();
}

ModelMatching_AnalyseSettings_Gui* ModelMatching::GetAnalyseSettingsGui() const
{
    return m_analyseSettingsGui.data();
}

ModelMatching_ModelSettings_ModelPicture_Gui* ModelMatching::GetModelPictureGui() const
{
    return m_modelPictureGui.data();
}

ModelMatching_Analyse_CreateModel* ModelMatching::GetCreateWorker() const
{
    // The lock ends with the return, so it protects reading the pointer and not the use of the
    // worker. In turn, a long CreateModel or SearchModel does not hold up the setters.
    QMutexLocker lock(&m_partsMutex);
    return m_createWorker.data();
}

ModelMatching_Analyse_SearchModel* ModelMatching::GetSearchWorker() const
{
    QMutexLocker lock(&m_partsMutex);
    return m_searchWorker.data();
}

ModelMatching_ModelPicture* ModelMatching::GetModelPictureSource() const
{
    QMutexLocker lock(&m_partsMutex);
    return m_modelPicture.data();
}

bool ModelMatching::GetSettingsSnapshot(ModelMatchingSettings& snapshot) const
{
    if (!m_settings)
        return false;
    // The copy is made under the lock, so it never mixes values from before and after an
    // EditSettings call. Without settings the snapshot stays untouched.
    const std::unique_lock<QMutex> lock = LockSettings();
    snapshot = *m_settings;
    return true;
}

bool ModelMatching::EditSettings(const std::function<void(ModelMatchingSettings& settings)>& edit)
{
    if (!m_settings)
        return false;
    const std::unique_lock<QMutex> lock = LockSettings();
    // The callback runs with the settings locked. It should be short and must not call
    // EditSettings, GetSettingsSnapshot or TakeSnapshot of this object, which take the same lock.
    // No signal is emitted here; telling others about the change is left to the caller.
    edit(*m_settings);
    return true;
}

bool ModelMatching::TakeSnapshot(ModelMatchingSettings& settings, Hobject& modelPicture,
                                 Errors::Type_Error& pictureError) const
{
    modelPicture = Hobject();
    pictureError = ModelMatchingErrors::GeneralError;
    // The source is fetched before the settings are locked, so m_partsMutex is not taken while the
    // settings lock is held.
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    if (!m_settings)
        return false;
    const std::unique_lock<QMutex> lock = LockSettings();
    settings = *m_settings;
    // Fetched under the same lock as the settings, so no EditSettings call can come between the
    // two copies. A missing or failing picture does not make the snapshot fail: the method still
    // returns true, and pictureError tells about the picture.
    if (source)
        pictureError = source->GetModelPicture(modelPicture);
    return true;
}

Errors::Type_Error ModelMatching::GetModelPicture(Hobject& picture) const
{
    picture = Hobject();
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    return source ? source->GetModelPicture(picture) : ModelMatchingErrors::GeneralError;
}

Hobject ModelMatching::GetModelPictureCopy() const
{
    Hobject picture;
    // The error is dropped, so a caller who must know why there is no picture should use
    // GetModelPicture.
    GetModelPicture(picture);
    return picture;
}

Errors::Type_Error ModelMatching::SetModelPicture(const Hobject& picture)
{
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    return source ? source->SetModelPicture(picture) : ModelMatchingErrors::GeneralError;
}

Errors::Type_Error ModelMatching::SetModelPictureMode(int mode)
{
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    return source ? source->SetMode(mode) : ModelMatchingErrors::GeneralError;
}

int ModelMatching::GetMode() const
{
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    return source ? source->GetMode() : 0;
}

Errors::Type_Error ModelMatching::GetModelRoiContours(Hobject& contours) const
{
    contours = Hobject();
    ModelMatching_Analyse_CreateModel* worker = GetCreateWorker();
    return worker ? worker->GetModelRoiContours(contours) : ModelMatchingErrors::GeneralError;
}

Errors::Type_Error ModelMatching::CreateModel(const ModelMatchingCreateParameters& parameters,
                                              ModelMatchingCreateResult& result)
{
    ModelMatching_Analyse_CreateModel* worker = GetCreateWorker();
    if (!worker) {
        // Without a worker nobody else would clear the result, and the caller would go on seeing
        // the values of an earlier run.
        result.Reset();
        return ModelMatchingErrors::GeneralError;
    }
    return worker->CreateModel(parameters, result);
}

Errors::Type_Error ModelMatching::SearchModel(const ModelMatchingSearchParameters& parameters,
                                              ModelMatchingSearchResult& result)
{
    ModelMatching_Analyse_SearchModel* worker = GetSearchWorker();
    if (!worker) {
        result.Reset();
        return ModelMatchingErrors::GeneralError;
    }
    return worker->SearchModel(parameters, result);
}

Errors::Type_Error ModelMatching::ClearModels()
{
    ModelMatching_Analyse_CreateModel* creator = GetCreateWorker();
    ModelMatching_Analyse_SearchModel* searcher = GetSearchWorker();
    if (creator)
        creator->ClearModel();
    if (searcher)
        searcher->ClearModel();
    // A part that is there has been cleared even when the result is an error: with a creator
    // alone, its model is gone and GeneralError is returned.
    return creator && searcher ? ModelMatchingErrors::NoError : ModelMatchingErrors::GeneralError;
}

Errors::Type_Error ModelMatching::LoadFiles(const QString& folder, const QString& baseName)
{
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    ModelMatching_Analyse_CreateModel* creator = GetCreateWorker();
    ModelMatching_Analyse_SearchModel* searcher = GetSearchWorker();
    // All parts are checked before the first one loads. After that there is no way back: if the
    // creator fails, the source keeps what it has already loaded. ReadFiles followed by TakeFiles
    // avoids this by reading everything before any part is changed.
    if (!source || !creator || !searcher)
        return ModelMatchingErrors::GeneralError;
    if (const Errors::Type_Error error = source->LoadFiles(folder, baseName); error != 0)
        return error;
    if (const Errors::Type_Error error = creator->LoadFiles(folder, baseName); error != 0)
        return error;
    return searcher->ReadModel(folder, baseName);
}

Errors::Type_Error ModelMatching::ReadFiles(const ModelMatchingSettings& settings, const QString& folder,
                                           const QString& baseName, ModelMatchingLoadedFiles& files) const
{
    return readFiles(settings, folder, baseName, false, files);
}

Errors::Type_Error ModelMatching::ReadAvailableFiles(const ModelMatchingSettings& settings, const QString& folder,
                                                    const QString& baseName, ModelMatchingLoadedFiles& files) const
{
    return readFiles(settings, folder, baseName, true, files);
}

Errors::Type_Error ModelMatching::readFiles(const ModelMatchingSettings& settings, const QString& folder,
                                           const QString& baseName, bool available,
                                           ModelMatchingLoadedFiles& files) const
{
    // Everything found goes into files and no part is given any of it; that is left to TakeFiles.
    // The settings come from the caller, so the model can be read for settings other than those
    // the facade holds.
    files = ModelMatchingLoadedFiles();
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    ModelMatching_Analyse_SearchModel* searcher = GetSearchWorker();
    // The reading below uses only the source and the searcher, but the create worker is required
    // as well, as TakeFiles cannot do without it.
    if (!source || !GetCreateWorker() || !searcher)
        return ModelMatchingErrors::GeneralError;
    const Errors::Type_Error pictureError = source->ReadFiles(folder, baseName, files);
    if (pictureError != 0) {
        if (!available)
            return pictureError;
        // A template file that is there stays the template's, read when it is needed: no
        // save takes the place for an empty one.
        files.picture = Hobject();
        // The path stays when the file exists but could not be read, and is cleared when there is
        // no such file.
        if (!QFileInfo::exists(files.pictureFile))
            files.pictureFile.clear();
    }
    const Errors::Type_Error modelError = searcher->ReadModelFile(folder, baseName, &settings, files.model);
    // Only a model file that is present but failed to read is remembered, with the settings it was
    // read for; a missing one leaves both fields at their defaults. TakeFiles hands them to the
    // create worker.
    if (modelError != 0 && available && QFileInfo(searcher->ModelDataFilePath(folder, baseName)).isFile()) {
        files.unreadModelFile = searcher->ModelDataFilePath(folder, baseName);
        files.unreadModelFor = settings;
    }
    // When available files are wanted, an error does not mean that files is empty: with a missing
    // picture and a readable model, files.model is filled and the picture's error is returned. If
    // both fail, the picture's error hides the model's.
    return pictureError != 0 ? pictureError : modelError;
}

Errors::Type_Error ModelMatching::TakeFiles(const ModelMatchingLoadedFiles& files)
{
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    ModelMatching_Analyse_CreateModel* creator = GetCreateWorker();
    ModelMatching_Analyse_SearchModel* searcher = GetSearchWorker();
    if (!source || !creator || !searcher)
        return ModelMatchingErrors::GeneralError;
    // Search and create worker get the same model, so that both stand for one state. The unread
    // file is passed on even when it is empty. Only the source can still report an error, and by
    // then both workers have already taken their part.
    searcher->SetModel(files.model);
    creator->SetModel(files.model);
    creator->SetUnreadModelFile(files.unreadModelFile, files.unreadModelFor);
    return source->TakeFiles(files);
}

Errors::Type_Error ModelMatching::SaveFiles(const QString& folder, const QString& baseName)
{
    ModelMatchingPendingFiles pending;
    // If writing fails, pending goes out of scope without a commit. This path does not ask whether
    // the model was left out; callers who need to know use WriteFiles.
    if (const Errors::Type_Error error = WriteFiles(folder, baseName, pending); error != 0)
        return error;
    return pending.commit() ? ModelMatchingErrors::NoError : ModelMatchingErrors::CannotSaveModel;
}

Errors::Type_Error ModelMatching::WriteFiles(const QString& folder, const QString& baseName,
                                            ModelMatchingPendingFiles& pending, bool* modelLeftOut)
{
    // Set before the first return, so the caller finds a defined value on every path, errors
    // included.
    if (modelLeftOut)
        *modelLeftOut = false;
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    ModelMatching_Analyse_CreateModel* creator = GetCreateWorker();
    ModelMatching_Analyse_SearchModel* searcher = GetSearchWorker();
    if (!source || !creator || !searcher)
        return ModelMatchingErrors::GeneralError;
    // The source and the create worker write into pending, which the caller commits. After an
    // error it may already hold the files of an earlier step and should not be committed.
    if (const Errors::Type_Error error = source->WriteFiles(folder, baseName, pending); error != 0)
        return error;
    if (const Errors::Type_Error error = creator->WriteModel(folder, baseName, pending, modelLeftOut); error != 0)
        return error;
    return searcher->SaveFiles(folder, baseName);
}

QString ModelMatching::GetModelPictureFileName(const QString& baseName) const
{
    ModelMatching_ModelPicture* source = GetModelPictureSource();
    return source ? source->ModelPictureFileName(baseName) : QString();
}

QString ModelMatching::GetModelDataFileName(const QString& baseName) const
{
    // The create worker's name goes first, since it is the one that writes the model in
    // WriteFiles; the search worker is asked only when there is no creator.
    if (ModelMatching_Analyse_CreateModel* creator = GetCreateWorker())
        return creator->ModelDataFileName(baseName);
    if (ModelMatching_Analyse_SearchModel* searcher = GetSearchWorker())
        return searcher->ModelDataFileName(baseName);
    return QString();
}

Errors::Type_Error ModelMatching::UpdateWidgets()
{
    // Editors that are not attached are skipped, and the first error ends the round, leaving the
    // editors after it as they were.
    if (m_modelSettingsGui)
        if (const Errors::Type_Error error = m_modelSettingsGui->UpdateWidget(); error != 0)
            return error;
    if (m_analyseSettingsGui)
        if (const Errors::Type_Error error = m_analyseSettingsGui->UpdateWidget(); error != 0)
            return error;
    if (m_modelPictureGui)
        return m_modelPictureGui->UpdateWidget();
    return ModelMatchingErrors::NoError;
}

Errors::Type_Error ModelMatching::SetModelPictureEnabled(bool enabled)
{
    // A missing editor counts as success, as there is nothing to switch; the picture calls above
    // treat a missing source as an error.
    return m_modelPictureGui ? m_modelPictureGui->SetEnabled(enabled) : ModelMatchingErrors::NoError;
}

QString ModelMatching::ComponentFilePath(const QString& folder, const QString& baseName, const QString& name,
                                         const QString& suffix)
{
    // The suffix brings its own dot: "part", "model" and ".dat" give "part.model.dat", and an
    // empty name gives "part.dat". With the folder "out" the latter becomes "out/part.dat";
    // without a folder the bare file name is returned.
    const QString file = name.isEmpty() ? baseName + suffix : baseName + QLatin1Char('.') + name + suffix;
    return folder.isEmpty() ? file : QDir(folder).filePath(file);
}

void ModelMatching::slot_ModelMatching_ModelPicture_SettingChanged()
{
    emit signal_SettingChanged();
}

void ModelMatching::slot_ModelMatching_ModelPicture_ModeChanged(ModelMatching::Enum_Mode mode)
{
    // The editors are switched before the signal goes out, so a directly connected receiver that
    // queries them finds them already given the new mode.
    if (m_modelSettingsGui)
        m_modelSettingsGui->SetMode(mode);
    if (m_analyseSettingsGui)
        m_analyseSettingsGui->SetMode(mode);
    if (m_modelPictureGui)
        m_modelPictureGui->SetMode(mode);
    emit signal_ModeChanged(mode);
}
