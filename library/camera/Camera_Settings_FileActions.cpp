/*
 * Carries out the file commands of the settings editor. New values, whether from a file, the
 * defaults or another record, end in replace, which writes the record, takes over the file name
 * and announces both. An offer to save unsaved changes can come before that; it is written as a
 * chain, where the rest of the work is handed along as next and runs once the question is
 * answered. The variants without a call object start the same chain with a null one.
 */
#include "Camera_Settings_FileActions.h"

#include "Camera_Settings.h"
#include "Camera_Settings_Gui.h"

#include <LibraryFunctions.h>
#include <MessageBox_Helper.h>
#include <QuendralLibrary.h>

namespace {

QString fileFilter()
{
    return QStringLiteral("*") + Camera_Settings::fileExtension();
}

} // namespace

Camera_Settings_FileActions::Camera_Settings_FileActions(Camera_Settings_Gui* editor, Camera_Settings* settings)
    : QObject(editor)
    , m_editor(editor)
    , m_settings(settings)
{
}

QString Camera_Settings_FileActions::baseName(const QString& fileName)
{
    return getFileNameWithoutSuffix(fileName, Camera_Settings::fileExtension());
}

void Camera_Settings_FileActions::setModified(bool modified)
{
    // Needs a record: the callers get here only past a null check of m_settings.
    m_settings->SetCustom(Camera_Settings::CustomSignal_Modified, QVariant(modified));
}

bool Camera_Settings_FileActions::saveSettingsFile(const QString& fileName)
{
    if (!m_settings || !m_settings->SaveToFile(fileName))
        return false;
    // The name comes before the mark, because the mark's signal makes the editor rebuild its title
    // from fileName().
    m_fileName = fileName;
    setModified(false);
    return true;
}

void Camera_Settings_FileActions::replace(const Camera_Settings_Data& values, const QString& fileName, bool notify)
{
    // The order matters. The notice is held back first, the values are in the record before
    // Refresh makes the editor read them, and the name is set before the mark's signal rebuilds
    // the title from it. The block ends before the closing setChanged, which would otherwise be
    // held back too.
    m_settings->setChangedBlocked(true);
    m_settings->data() = values;
    m_fileName = fileName;
    m_settings->SetCustom(Camera_Settings::CustomSignal_Replaced, QVariant());
    m_settings->SetCustom(Camera_Settings::CustomSignal_Refresh, QVariant(false));
    setModified(false);
    m_settings->setChangedBlocked(false);
    // The camera takes the values when the debounced notice reaches it; nobody waits for that
    // here (a client's Camera_Open does, in its call).
    if (notify)
        m_settings->setChanged(0);
}

bool Camera_Settings_FileActions::setDefaultSettings(const QString& fileName, bool notify)
{
    if (!m_settings)
        return false;
    replace(Camera_Settings::DefaultData(), fileName, notify);
    return true;
}

void Camera_Settings_FileActions::askSaveChangedSettings()
{
    askSaveChangedSettings(nullptr, [] { return 0; });
}

int Camera_Settings_FileActions::askSaveChangedSettings(Automation_Call* call, const std::function<int()>& next)
{
    // With nothing to ask, next runs at once and its answer is returned. On an automation server
    // unsaved changes are passed over without a question and without a save.
    if (!m_settings || !m_editor->isModified() || QuendralLibrary::IsAutomationServer())
        return next();
    const MessageBox_Helper::Request question = MessageBox_Helper::request(
        QMessageBox::Question, m_editor, Camera_Settings_Gui::tr("Save camera settings ..."),
        Camera_Settings_Gui::tr("The camera settings \"%1\" has been changed. Do you want save the settings?")
            .arg(baseName(m_fileName)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The handler holds copies of call and next, because the answer can come after this function
    // has returned.
    return MessageBox_Helper::askThen(call, question, [this, call, next](QMessageBox::StandardButton answer) {
        if (answer == QMessageBox::Yes)
            return save(call, next);
        setModified(false);
        return next();
    });
}

bool Camera_Settings_FileActions::loadSettingsFile(const QString& fileName, bool notify)
{
    bool taken = false;
    // taken is written through a reference to this frame, so the whole chain has to be through
    // before the return; the null call is passed for that.
    loadSettingsFile(fileName, notify, nullptr, [&taken](bool loaded) {
        taken = loaded;
        return 0;
    });
    return taken;
}

int Camera_Settings_FileActions::loadSettingsFile(const QString& fileName, bool notify, Automation_Call* call,
                                                  const std::function<int(bool loaded)>& next)
{
    if (!m_settings)
        return next(false);
    const auto load = [this, fileName, notify, call, next] {
        // Read aside first: a refused file must not touch the record, nor drop a change notice
        // still on its way to the camera.
        Camera_Settings loaded;
        if (!loaded.LoadFromFile(fileName))
            return next(false);
        replace(loaded.data(), fileName, notify);
        return next(true);
    };
    // Without a current file name the load starts directly, with no offer to save.
    if (m_fileName.isEmpty())
        return load();
    return askSaveChangedSettings(call, load);
}

bool Camera_Settings_FileActions::setSettings(const Camera_Settings_Data& source, const QString& fileName, bool notify)
{
    if (!m_settings)
        return false;
    // The offer has to come before replace, which turns the mark off and with it the reason to
    // ask.
    if (!m_fileName.isEmpty())
        askSaveChangedSettings();
    replace(source, fileName, notify);
    return true;
}

void Camera_Settings_FileActions::showFileError(const QString& title, const QString& text, const QString& fileName)
{
    MessageBox_Helper::critical(m_editor, title, text.arg(baseName(fileName)), QMessageBox::Ok);
}

int Camera_Settings_FileActions::saveWithMessage(const QString& fileName, Automation_Call* call,
                                                 const std::function<int()>& next)
{
    if (saveSettingsFile(fileName))
        return next();
    const MessageBox_Helper::Request error = MessageBox_Helper::request(
        QMessageBox::Critical, m_editor, Camera_Settings_Gui::tr("Save error!"),
        Camera_Settings_Gui::tr("Cannot save the camera settings to \"%1\"!").arg(baseName(fileName)),
        QMessageBox::Ok);
    // next goes on after the message too, whichever way the box was closed.
    return MessageBox_Helper::askThen(call, error, [next](QMessageBox::StandardButton) { return next(); });
}

int Camera_Settings_FileActions::save(Automation_Call* call, const std::function<int()>& next)
{
    if (!m_fileName.isEmpty())
        return saveWithMessage(m_fileName, call, next);
    saveAs();
    return next();
}

void Camera_Settings_FileActions::save()
{
    save(nullptr, [] { return 0; });
}

void Camera_Settings_FileActions::saveAs()
{
    const QString file = MessageBox_Helper::getSaveFileName(m_editor, Camera_Settings_Gui::tr("Save camera settings ..."),
                                                            Camera_Settings::settingsFolder(), fileFilter());
    // A native file dialog can change the working directory of the process; it is set back so that
    // relative paths keep resolving against the application's folder.
    setCurrentDirToApplicationDir();
    if (!file.isEmpty())
        saveWithMessage(file, nullptr, [] { return 0; });
}

void Camera_Settings_FileActions::load()
{
    // Asked before the dialog opens. Both a No and a successful save turn the mark off, so
    // loadSettingsFile below does not ask again; after a failed save the mark is still on and the
    // question returns.
    askSaveChangedSettings();
    const QString file = MessageBox_Helper::getOpenFileName(m_editor, Camera_Settings_Gui::tr("Load camera settings ..."),
                                                            Camera_Settings::settingsFolder(), fileFilter());
    setCurrentDirToApplicationDir();
    if (!file.isEmpty() && !loadSettingsFile(file, true))
        showFileError(Camera_Settings_Gui::tr("Load error!"),
                      Camera_Settings_Gui::tr("Cannot load the camera settings from \"%1\"!"), file);
}

void Camera_Settings_FileActions::setDefaults()
{
    if (MessageBox_Helper::question(m_editor, Camera_Settings_Gui::tr("Camera default settings"),
                                    Camera_Settings_Gui::tr("Do you want set the camera settings to the default values?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The current name is handed on, so a later save writes the defaults into the same file.
    if (!setDefaultSettings(m_fileName, true))
        return;
    // The defaults are not in the file yet.
    setModified(true);
}
