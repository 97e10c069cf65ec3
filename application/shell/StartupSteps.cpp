/*
 * Holds independent steps for program start: loading or creating the settings file, warning of a
 * second instance, checking the camera driver, and preparing and reporting on the database. They
 * share one rule: an automation server shows no message box. The driver and database failures are
 * therefore passed to setStartError before the server test, so the code is recorded in both modes.
 */
#include "StartupSteps.h"

#include "ApplicationConstants.h"
#include "ApplicationDatabase.h"
#include "AutomationState.h"
#include "Camera.h"
#include "CommandFailureBox.h"
#include "MessageBox_Helper.h"
#include "QuendralLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindowGui", text);
}

// Used just to fetch the message text; unlike the driver and database codes, it is not passed to
// setStartError.
constexpr Errors::Type_Error ApplicationAlreadyStarted = 4;
// These two numbers only fill the message, giving "V4.10"; the comparison itself is made in
// Camera::CheckDriverVersion, so a new minimum has to be changed in both places.
constexpr int MinimumDriverMajor = 4;
constexpr int MinimumDriverMinor = 10;

} // namespace

namespace StartupSteps {

// fileName is set only when the file was read or newly written; otherwise it keeps the caller's
// value. On false, a filled reason means an existing file was refused, an empty one that the
// defaults could not be saved.
bool loadApplicationSettings(AppSettings& settings, const QString& file, QString& fileName, QString& reason)
{
    reason.clear();
    if (QFileInfo::exists(file)) {
        if (settings.load(file)) {
            fileName = file;
            return true;
        }
        // The record may hold part of what it read: back to the defaults.
        settings.setDefaults();
        // No save happens on this path, which is what lets reportUnreadableSettingsFile say that
        // the file is kept.
        reason = tr("The file is no application settings file of this version.");
        return false;
    }
    // A folder that cannot be written leaves the defaults in memory, as on a read-only medium.
    if (!settings.save(file))
        return false;
    fileName = file;
    return true;
}

void warnAboutSecondInstance(QWidget* window)
{
    if (!QuendralLibrary::IsAlreadyRunning() || isAutomationServer())
        return;
    MessageBox_Helper::warning(window, tr("Application error"),
                               tr("%1!\nYou start the \"%2\" application more than one time!")
                                   .arg(Errors::getErrorText(ApplicationAlreadyStarted),
                                        ApplicationConstants::applicationName()),
                               QMessageBox::Ok);
}

void checkCameraDriver(QWidget* window)
{
    const Errors::Type_Error code = Camera::CheckDriverVersion();
    if (code == 0)
        return;
    setStartError(code);
    if (isAutomationServer())
        return;
    MessageBox_Helper::critical(window, tr("uEye driver version error"),
                                tr("%1!\nYour uEye camera driver is too old!\n\nPlease install the uEye driver "
                                   "V%2.%3 or higher!")
                                    .arg(Errors::getErrorText(code))
                                    .arg(MinimumDriverMajor)
                                    .arg(MinimumDriverMinor),
                                QMessageBox::Ok);
}

// Fills in a missing folder or database file and leaves an existing file alone; types other than
// Access and SQLite get no file here.
void prepareDatabaseFile(ApplicationDatabase& database, const AppSettings::DatabaseSettings& settings)
{
    // Rack pictures are written only into a folder that exists.
    if (!settings.PicturePath.isEmpty())
        QDir().mkpath(settings.PicturePath);
    switch (settings.Type) {
    case AppSettings::TypeMSAccess: {
        const QString& file = settings.MSAccess.Filename;
        if (!file.isEmpty() && !QFileInfo::exists(file))
            ApplicationDatabase::copyTemplate(DatabaseTemplateMSAccess, file);
        break;
    }
    case AppSettings::TypeSQLite3:
        if (!QFileInfo::exists(settings.SQLite3.Filename))
            database.createSQLite3Database(settings.SQLite3.Filename);
        break;
    default:
        break;
    }
}

void reportDatabaseOpen(QWidget* window, Errors::Type_Error code)
{
    if (code == 0)
        return;
    setStartError(code);
    if (!isAutomationServer())
        CommandFailureBox::showCode(window, tr("Database error"), code);
}

void reportUnreadableSettingsFile(QWidget* window, const QString& file, const QString& reason)
{
    if (isAutomationServer())
        return;
    QString text = tr("Cannot load the settings \"%1\"!").arg(file);
    // The reason gets a line of its own, and an empty one leaves no blank line in the message.
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    text += QLatin1Char('\n') + tr("The file is kept; default settings are used.");
    MessageBox_Helper::critical(window, tr("Settings error"), text, QMessageBox::Ok);
}

} // namespace StartupSteps
