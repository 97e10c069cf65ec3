/*
 * Lets the user edit the database settings and test, create or delete the database they describe.
 * The form is filled from the settings record once, and each button reads the form afresh; only OK
 * writes it back to the record. Test, Create and Delete work on the application's own database
 * object, which they close first, so both OK and Cancel end by having the main window open the
 * recorded database again. A copy of the record taken at the start lets Cancel undo an OK that
 * failed half way.
 */
#include "AppSettingsGui.h"

#include "ui_AppSettingsGui.h"

#include "ApplicationDatabase.h"
#include "Database.h"
#include "DatabaseTableAll.h"
#include "Gui_Helper.h"
#include "LibraryFunctions.h"
#include "MessageBox_Helper.h"
#include "SqlServerOdbc.h"
#include "WindowLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so this stays global.
static void initAppSettingsResources()
{
    // Registers the dialog's compiled-in resources by hand, as Qt requires when they are linked
    // from a static library. It has to run before the icons are loaded.
    Q_INIT_RESOURCE(AppSettingsGui);
}

namespace {

constexpr Errors::Type_Error NoError = 0;
constexpr Errors::Type_Error ErrorFileMissing = 70;
// First and last code, both included, that createFileDatabase reports as a failure to open the new
// SQLite file: 81 gets that message, 84 does not.
constexpr Errors::Type_Error ErrorFirstOpenCode = 80;
constexpr Errors::Type_Error ErrorLastOpenCode = 83;

const QString FileOpenIcon = QStringLiteral("pictures:/Settings/FileOpen.png");

// Tells the kinds that are one file on disk from the server kind. Type 0 gives false, so callers
// must still test for the server before they treat the type as known.
bool isFileKind(int type)
{
    return type == AppSettings::TypeMSAccess || type == AppSettings::TypeSQLite3;
}

// Each type other than SQLite gives the Access file name, so callers have to rule out the server
// kind first.
QString fileOf(const AppSettings::DatabaseSettings& settings)
{
    return settings.Type == AppSettings::TypeSQLite3 ? settings.SQLite3.Filename : settings.MSAccess.Filename;
}

// For messages only: server "srv" and database "lab" give "srv//lab".
QString serverAndDatabase(const AppSettings::DatabaseSettings& settings)
{
    return settings.MSSqlServer.Servername + QStringLiteral("//") + settings.MSSqlServer.Databasename;
}

QString errorText(Errors::Type_Error code)
{
    return Errors::getErrorText(code);
}

} // namespace

// settings is read at once and must not be null; mainWindow and database are used by the buttons
// without a check. m_initialSettings is a copy, so later writes to the record do not change what
// Cancel restores.
AppSettingsGui::AppSettingsGui(CallbackFunctions* mainWindow, ApplicationDatabase* database, AppSettings* settings,
                               QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_AppSettingsGui>())
    , m_mainWindow(mainWindow)
    , m_database(database)
    , m_settings(settings)
    , m_initialSettings(settings->database)
{
    SqlServerOdbc::useFreeTds();
    ui->setupUi(this);
    Gui_Helper::setObjectName(this, QString());
    ui->m_QPushButton_Ok->setDefault(true);
    initAppSettingsResources();
    const QIcon chooserIcon(FileOpenIcon);
    ui->m_QPushButton_Database_MSAccess_Filename->setIcon(chooserIcon);
    ui->m_QPushButton_Database_SQLite3_Filename->setIcon(chooserIcon);
    ui->m_QPushButton_Database_PicturePath->setIcon(chooserIcon);
    ui->m_QTabWidget_Settings->setCurrentIndex(0);

    // Fills the form before the signals are connected, so the radio button slots do not run yet;
    // showRecord therefore picks the stacked page itself.
    showRecord(m_settings->database);

    Gui_Helper::applyWidgetStyles(this, true, true, true);
    WindowLayout::restoreWindowLayout(this, QString());

    connect(ui->m_QPushButton_Ok, SIGNAL(clicked()), this, SLOT(slot_QPushButton_Ok_clicked()));
    connect(ui->m_QPushButton_Cancel, SIGNAL(clicked()), this, SLOT(slot_QPushButton_Cancel_clicked()));
    connect(ui->m_QRadioButton_DatabaseType_MSAccess, SIGNAL(toggled(bool)), this,
            SLOT(slot_QRadioButton_DatabaseType_MSAccess_toggled(bool)));
    connect(ui->m_QRadioButton_DatabaseType_MSSQLServer, SIGNAL(toggled(bool)), this,
            SLOT(slot_QRadioButton_DatabaseType_MSSQLServer_toggled(bool)));
    connect(ui->m_QRadioButton_DatabaseType_SQLite3, SIGNAL(toggled(bool)), this,
            SLOT(slot_QRadioButton_DatabaseType_SQLite3_toggled(bool)));
    connect(ui->m_QPushButton_Database_Test, SIGNAL(clicked()), this, SLOT(slot_QPushButton_Database_Test_clicked()));
    connect(ui->m_QPushButton_Database_Create, SIGNAL(clicked()), this,
            SLOT(slot_QPushButton_Database_Create_clicked()));
    connect(ui->m_QPushButton_Database_Delete, SIGNAL(clicked()), this,
            SLOT(slot_QPushButton_Database_Delete_clicked()));
    connect(ui->m_QPushButton_Database_MSAccess_Filename, SIGNAL(clicked()), this,
            SLOT(slot_QPushButton_Database_MSAccess_Filename_clicked()));
    connect(ui->m_QPushButton_Database_SQLite3_Filename, SIGNAL(clicked()), this,
            SLOT(slot_QPushButton_Database_SQLite3_Filename_clicked()));
    connect(ui->m_QPushButton_Database_PicturePath, SIGNAL(clicked()), this,
            SLOT(slot_QPushButton_Database_PicturePath_clicked()));
}

AppSettingsGui::~AppSettingsGui()
{
    // Runs however the dialog was closed. The form still exists here, because members and child
    // widgets are destroyed only after this body.
    WindowLayout::saveWindowLayout(this, QString());
}

// ---------------------------------------------------------------------------------------------
// Form and record

void AppSettingsGui::showRecord(const AppSettings::DatabaseSettings& settings)
{
    // The radio button and the stacked page are set together, as they are separate widgets that
    // must agree.
    switch (settings.Type) {
    case AppSettings::TypeMSSQLServer:
        ui->m_QRadioButton_DatabaseType_MSSQLServer->setChecked(true);
        ui->m_QStackedWidget_DatabaseSettings->setCurrentWidget(ui->m_QWidget_Tab_DatabaseSettings_MSSQLServer);
        break;
    case AppSettings::TypeSQLite3:
        ui->m_QRadioButton_DatabaseType_SQLite3->setChecked(true);
        ui->m_QStackedWidget_DatabaseSettings->setCurrentWidget(ui->m_QWidget_Tab_DatabaseSettings_SQLite3);
        break;
    // A type that is neither server nor SQLite, such as 0 in a record without a kind, is shown as
    // Access, so one button is checked. OK then stores Access as the kind.
    default:
        ui->m_QRadioButton_DatabaseType_MSAccess->setChecked(true);
        ui->m_QStackedWidget_DatabaseSettings->setCurrentWidget(ui->m_QWidget_Tab_DatabaseSettings_MSAccess);
        break;
    }
    ui->m_QLineEdit_Database_PicturePath->setText(settings.PicturePath);
    ui->m_QGroupBox_Database_AutoDelete->setChecked(settings.AutoDelete);
    // A spin box limits a value to its own range, so a recorded maximum outside it is shown, and
    // on OK written back, as the nearest limit.
    ui->m_QSpinBox_Database_AutodeleteMaximum->setValue(settings.AutoDeleteMaximum);
    ui->m_QLineEdit_Database_MSAccess_Filename->setText(settings.MSAccess.Filename);
    ui->m_QLineEdit_Database_MSSQLServer_Servername->setText(settings.MSSqlServer.Servername);
    ui->m_QLineEdit_Database_MSSQLServer_Databasename->setText(settings.MSSqlServer.Databasename);
    ui->m_QLineEdit_Database_MSSQLServer_Username->setText(settings.MSSqlServer.Username);
    ui->m_QLineEdit_Database_MSSQLServer_Password->setText(settings.MSSqlServer.Password);
    ui->m_QGroupBox_Database_MSSQLServer_SQLServerAuthentication->setChecked(
        settings.MSSqlServer.SQLServerAuthentication);
    ui->m_QLineEdit_Database_SQLite3_Filename->setText(settings.SQLite3.Filename);
}

// Gives 0 when no kind is checked; Test, Create and Delete answer that with the unknown type
// message.
int AppSettingsGui::enteredType() const
{
    if (ui->m_QRadioButton_DatabaseType_MSAccess->isChecked())
        return AppSettings::TypeMSAccess;
    if (ui->m_QRadioButton_DatabaseType_MSSQLServer->isChecked())
        return AppSettings::TypeMSSQLServer;
    if (ui->m_QRadioButton_DatabaseType_SQLite3->isChecked())
        return AppSettings::TypeSQLite3;
    return 0;
}

// Reads the fields of all three kinds, not just the checked one, so entries for the other kinds
// survive an OK. The result starts from a default record: a setting added later must be handled
// both here and in showRecord, or OK would replace it with its default.
AppSettings::DatabaseSettings AppSettingsGui::enteredSettings() const
{
    AppSettings::DatabaseSettings settings;
    settings.Type = enteredType();
    settings.PicturePath = ui->m_QLineEdit_Database_PicturePath->text();
    settings.AutoDelete = ui->m_QGroupBox_Database_AutoDelete->isChecked();
    settings.AutoDeleteMaximum = ui->m_QSpinBox_Database_AutodeleteMaximum->value();
    settings.MSAccess.Filename = ui->m_QLineEdit_Database_MSAccess_Filename->text();
    settings.MSSqlServer.Servername = ui->m_QLineEdit_Database_MSSQLServer_Servername->text();
    settings.MSSqlServer.Databasename = ui->m_QLineEdit_Database_MSSQLServer_Databasename->text();
    settings.MSSqlServer.Username = ui->m_QLineEdit_Database_MSSQLServer_Username->text();
    settings.MSSqlServer.Password = ui->m_QLineEdit_Database_MSSQLServer_Password->text();
    settings.MSSqlServer.SQLServerAuthentication =
        ui->m_QGroupBox_Database_MSSQLServer_SQLServerAuthentication->isChecked();
    settings.SQLite3.Filename = ui->m_QLineEdit_Database_SQLite3_Filename->text();
    return settings;
}

bool AppSettingsGui::reopenApplicationDatabase()
{
    // No settings are passed along, so the callers bring the record up to date before they come
    // here.
    const Errors::Type_Error result = m_mainWindow->openDatabase();
    if (result == NoError)
        return true;
    showError(tr("Database error"), tr("Error: %1!").arg(errorText(result)));
    return false;
}

// ---------------------------------------------------------------------------------------------
// OK, Cancel and the kind

void AppSettingsGui::slot_QPushButton_Ok_clicked()
{
    // The steps build on each other: the entries are checked before the record is touched, and the
    // record is written before the database is opened from it. A failure after that leaves the
    // dialog open with the new record in place, which m_recordWritten notes for Cancel.
    const AppSettings::DatabaseSettings entered = enteredSettings();
    QString reason;
    if (!entered.isValid(&reason)) {
        showError(tr("Applicatoin Settings"), reason);
        return;
    }
    m_settings->database = entered;
    m_settings->setChanged(0);
    m_recordWritten = true;
    if (!reopenApplicationDatabase())
        return;
    // A relative picture path counts from the program folder, not from the working directory:
    // "pictures" with the program in "/opt/app" means "/opt/app/pictures". An absolute path is
    // taken as it is.
    const QDir programFolder(libraryApplicationPath());
    if (!QFileInfo(programFolder.absoluteFilePath(entered.PicturePath)).isDir()) {
        showError(tr("Applicatoin Settings"), tr("Directory for database picture does not exists."));
        return;
    }
    accept();
}

void AppSettingsGui::slot_QPushButton_Cancel_clicked()
{
    // A failed OK has written the record already; Cancel means none of it.
    if (m_recordWritten) {
        m_settings->database = m_initialSettings;
        m_settings->setChanged(0);
        m_recordWritten = false;
    }
    // Needed even if OK was never pressed, since Test, Create or Delete may have closed the
    // application's database. The record is restored first so that the old database is opened. A
    // failure is shown, but the dialog closes all the same.
    reopenApplicationDatabase();
    reject();
}

void AppSettingsGui::slot_QRadioButton_DatabaseType_MSAccess_toggled(bool checked)
{
    // toggled is also sent by the button that loses its check; acting only on the checked one
    // keeps the page right whichever signal comes first.
    if (checked)
        ui->m_QStackedWidget_DatabaseSettings->setCurrentWidget(ui->m_QWidget_Tab_DatabaseSettings_MSAccess);
}

void AppSettingsGui::slot_QRadioButton_DatabaseType_MSSQLServer_toggled(bool checked)
{
    if (checked)
        ui->m_QStackedWidget_DatabaseSettings->setCurrentWidget(ui->m_QWidget_Tab_DatabaseSettings_MSSQLServer);
}

void AppSettingsGui::slot_QRadioButton_DatabaseType_SQLite3_toggled(bool checked)
{
    if (checked)
        ui->m_QStackedWidget_DatabaseSettings->setCurrentWidget(ui->m_QWidget_Tab_DatabaseSettings_SQLite3);
}

// ---------------------------------------------------------------------------------------------
// Test, Create, Delete

void AppSettingsGui::slot_QPushButton_Database_Test_clicked()
{
    // The form is tested as it stands; the record is neither checked nor written.
    const AppSettings::DatabaseSettings entered = enteredSettings();
    if (entered.Type == 0) {
        showError(tr("Database error"), tr("Unknown database type!"));
        return;
    }
    beginWait();
    // The shared database object moves to the entered settings and is not moved back here. OK or
    // Cancel reopens the recorded database later.
    m_database->close();
    // With the version check: a database of another layout is no usable connection.
    const Errors::Type_Error result = m_database->openDatabase(entered);
    if (result != NoError)
        showError(tr("Database error"), openErrorText(entered, result));
    else
        showInformation(tr("Database test"), tr("Database connection OK."));
    // The message functions have already reset the cursor; doing it once more does no harm.
    endWait();
}

void AppSettingsGui::slot_QPushButton_Database_Create_clicked()
{
    // The form is read once and handed on, so the question, the work and the messages all speak of
    // the same database.
    const AppSettings::DatabaseSettings entered = enteredSettings();
    if (isFileKind(entered.Type))
        createFileDatabase(entered);
    else if (entered.Type == AppSettings::TypeMSSQLServer)
        createServerDatabase(entered);
    else
        showError(tr("Database error"), tr("Unknown database type!"));
}

void AppSettingsGui::slot_QPushButton_Database_Delete_clicked()
{
    const AppSettings::DatabaseSettings entered = enteredSettings();
    if (isFileKind(entered.Type))
        deleteFileDatabase(entered);
    else if (entered.Type == AppSettings::TypeMSSQLServer)
        deleteServerDatabase(entered);
    else
        showError(tr("Database error"), tr("Unknown database type!"));
}

// Makes a new SQLite or Access file, never over an existing one. The settings record is left
// alone: the new database comes into use only when OK is pressed with it in the form.
void AppSettingsGui::createFileDatabase(const AppSettings::DatabaseSettings& entered)
{
    const QString file = fileOf(entered);
    if (!askYes(tr("Create new database \"%1\"?").arg(file), false))
        return;
    beginWait();
    m_database->close();
    if (QFileInfo::exists(file)) {
        showError(tr("Database error"), tr("The database \"%1\" already exists!").arg(file));
        endWait();
        return;
    }
    // A database that cannot be completed is removed again, never left half made.
    Errors::Type_Error result = NoError;
    if (entered.Type == AppSettings::TypeSQLite3) {
        result = m_database->createSQLite3Database(file);
        // The code tells which step failed: the file itself, then opening it (80 to 83), and
        // anything else is put down to the SQL script that builds the tables. The order matters,
        // as the last branch takes all remaining errors.
        if (result == ApplicationDatabase::ErrorFileOperation) {
            showError(tr("Database error"),
                      tr("Cannot create the database \"%1\"!\n\nError: %2!").arg(file, errorText(result)));
        } else if (result >= ErrorFirstOpenCode && result <= ErrorLastOpenCode) {
            showError(tr("Database error"), openErrorText(entered, result));
        } else if (result != NoError) {
            showError(tr("Database error"), tr("Cannot execute the SQL file \"%1\" on database \"%2\"!\n\nError: %3!")
                                                .arg(DatabaseTemplateSQLite3, file, errorText(result)));
        }
    } else {
        result = m_database->createMSAccessDatabase(file);
        // Both codes mean that the file could not be produced from the template, so the message
        // names the template; other errors are reported as a failed open.
        if (result == ErrorFileMissing || result == ApplicationDatabase::ErrorFileOperation) {
            showError(tr("Database error"), tr("Cannot generate new database \"%1\" from template \"%2\"!")
                                                .arg(file, DatabaseTemplateMSAccess));
        } else if (result != NoError) {
            showError(tr("Database error"), openErrorText(entered, result));
        }
    }
    if (result == NoError)
        showInformation(tr("Database"), tr("The database \"%1\" successfully created!").arg(file));
    endWait();
}

void AppSettingsGui::createServerDatabase(const AppSettings::DatabaseSettings& entered)
{
    const AppSettings::MSSqlServerSettings& server = entered.MSSqlServer;
    const QString name = serverAndDatabase(entered);
    if (!askYes(tr("Create new database \"%1\"?").arg(name), false))
        return;
    beginWait();
    m_database->close();
    // That the database does not exist yet is expected: no error report for the probe.
    m_database->setErrorReportEnabled(false);
    // Opened directly on the inner database object, without the version check of openDatabase, so
    // a database with another layout also counts as existing. Any failure, a refused login
    // included, leads on to the creation, whose own result decides the message.
    const Errors::Type_Error probe = m_database->database()->openMSSQLServer(
        server.Servername, server.Databasename, server.Username, server.Password, server.SQLServerAuthentication);
    // Switched on again right after the probe, so that errors of the creation itself are reported.
    m_database->setErrorReportEnabled(true);
    if (probe == NoError) {
        showError(tr("Database error"), tr("The database \"%1\" already exists!").arg(name));
        endWait();
        return;
    }
    const Errors::Type_Error result = m_database->createMSSQLServerDatabase(server);
    if (result != NoError)
        showError(tr("Database error"), tr("Cannot create the database \"%1\"!\n\nError: %2!").arg(name, errorText(result)));
    else
        showInformation(tr("Database"), tr("The database \"%1\" successfully created!").arg(name));
    endWait();
}

// Empties the database of its racks before the database itself is deleted. This is a best effort:
// if it cannot be opened, no message appears and the caller goes on with the deletion.
void AppSettingsGui::deleteRacksOf(const AppSettings::DatabaseSettings& entered)
{
    m_database->setErrorReportEnabled(false);
    if (m_database->openDatabase(entered) == NoError)
        m_database->tableAll()->DeleteOldRacks(0, false);
    // Closed whether or not the open succeeded: Windows generally refuses to remove a file that is
    // in use, and SQL Server refuses to drop a database with open connections.
    m_database->close();
    m_database->setErrorReportEnabled(true);
}

void AppSettingsGui::deleteFileDatabase(const AppSettings::DatabaseSettings& entered)
{
    const QString file = fileOf(entered);
    if (!askYes(tr("Are you sure for delete the database \"%1\"?").arg(file), true))
        return;
    beginWait();
    m_database->close();
    // Checked before deleteRacksOf opens anything, because opening a missing SQLite file can
    // create it, and the removal would then seem to succeed.
    if (!QFileInfo::exists(file)) {
        showError(tr("Database error"), tr("The database \"%1\" don't exists!").arg(file));
        endWait();
        return;
    }
    // From here on the racks may be gone even if removing the file fails below.
    deleteRacksOf(entered);
    if (!QFile::remove(file)) {
        showError(tr("Database error"), tr("Cannot delete the database \"%1\"!").arg(file));
        endWait();
        return;
    }
    showInformation(tr("Database"), tr("The database \"%1\" successfully deleted!").arg(file));
    endWait();
}

void AppSettingsGui::deleteServerDatabase(const AppSettings::DatabaseSettings& entered)
{
    const QString name = serverAndDatabase(entered);
    if (!askYes(tr("Are you sure for delete the database \"%1\"?").arg(name), true))
        return;
    beginWait();
    m_database->close();
    // Unlike the file case there is no test beforehand that the database exists; a missing one
    // shows up as the error of the deletion that follows.
    deleteRacksOf(entered);
    const Errors::Type_Error result = m_database->deleteMSSQLServerDatabase(entered.MSSqlServer);
    if (result != NoError)
        showError(tr("Database error"), tr("Cannot delete the database \"%1\"!\n\nError: %2!").arg(name, errorText(result)));
    else
        showInformation(tr("Database"), tr("The database \"%1\" successfully deleted!").arg(name));
    endWait();
}

// ---------------------------------------------------------------------------------------------
// Choosers

void AppSettingsGui::slot_QPushButton_Database_MSAccess_Filename_clicked()
{
    // The current text of the field is passed to the chooser along with the title and the file
    // filter.
    QLineEdit* field = ui->m_QLineEdit_Database_MSAccess_Filename;
    showChosenPath(field, MessageBox_Helper::getOpenFileName(this, tr("Select Database filename ..."), field->text(),
                                                             tr("MS Access database (*.mdb)")));
}

void AppSettingsGui::slot_QPushButton_Database_SQLite3_Filename_clicked()
{
    QLineEdit* field = ui->m_QLineEdit_Database_SQLite3_Filename;
    showChosenPath(field, MessageBox_Helper::getOpenFileName(this, tr("Select Dtabase filename ..."), field->text(),
                                                             tr("SQLite 3 database (*.db3)")));
}

void AppSettingsGui::slot_QPushButton_Database_PicturePath_clicked()
{
    QLineEdit* field = ui->m_QLineEdit_Database_PicturePath;
    // The chosen folder goes through toApplicationRelativePath before it is shown; OK resolves a
    // relative picture path against the program folder again.
    showChosenPath(field, MessageBox_Helper::getExistingDirectory(this, tr("Select Picture directory ..."), field->text()));
}

void AppSettingsGui::showChosenPath(QLineEdit* field, const QString& chosen)
{
    // Empty: the chooser was cancelled.
    if (!chosen.isEmpty())
        field->setText(toApplicationRelativePath(chosen));
}

// ---------------------------------------------------------------------------------------------
// Boxes

QString AppSettingsGui::openErrorText(const AppSettings::DatabaseSettings& entered, Errors::Type_Error code) const
{
    // A server database is named by server and database, a file database by its path. The texts go
    // into one arg call, so a "%2" inside a name is not taken for a placeholder.
    if (entered.Type == AppSettings::TypeMSSQLServer) {
        return tr("Cannot open the database \"%1//%2\"!\n\nError: %3!")
            .arg(entered.MSSqlServer.Servername, entered.MSSqlServer.Databasename, errorText(code));
    }
    return tr("Cannot open the database \"%1\"!\n\nError: %2!").arg(fileOf(entered), errorText(code));
}

void AppSettingsGui::beginWait()
{
    // Sets the cursor of this dialog only. It is not a counted override, so one endWait is enough
    // after any number of beginWait calls.
    setCursor(Qt::WaitCursor);
}

void AppSettingsGui::endWait()
{
    unsetCursor();
}

void AppSettingsGui::showError(const QString& title, const QString& text)
{
    // The wait ends before the box opens, so the user does not see a busy cursor while the dialog
    // waits for an answer. Callers need not reset it first.
    endWait();
    MessageBox_Helper::critical(this, title, text, QMessageBox::Ok);
}

void AppSettingsGui::showInformation(const QString& title, const QString& text)
{
    endWait();
    MessageBox_Helper::information(this, title, text, QMessageBox::Ok);
}

// destructive only moves the default button: Enter means Yes when creating and No when deleting.
bool AppSettingsGui::askYes(const QString& text, bool destructive)
{
    // What cannot be undone needs an explicit Yes; a stray Enter keeps the database.
    const QMessageBox::StandardButton defaultButton = destructive ? QMessageBox::No : QMessageBox::Yes;
    // Any answer other than Yes counts as a refusal, and the callers then return before they close
    // the database.
    return MessageBox_Helper::question(this, tr("Database"), text, QMessageBox::Yes | QMessageBox::No, defaultButton)
        == QMessageBox::Yes;
}
