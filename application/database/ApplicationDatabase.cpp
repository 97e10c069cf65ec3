/*
 * Opens, creates and closes the application's database through one Database connection and runs
 * nested transactions over it. An open connects, checks the version and, where the picture plan is
 * recorded, runs the recovery of unfinished pictures before it returns. The connection calls back
 * through databaseTypeChanged, which drops the cached picture key and hands the new type to the
 * tables, and through databaseError, which a flag can silence. Begin, commit, rollback and
 * runAfterCommit share a depth counter, a rollback mark and a queue of actions, so a successful
 * begin needs exactly one commit or rollback.
 */
#include "ApplicationDatabase.h"

#include "DatabaseTableAll.h"
#include "DatabaseTableSupport.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "DatabaseTableZelvorinImageStitcher.h"
#include "DatabaseTableZelvorinImageStitcherPicture.h"
#include "DatabaseTableZelvorinPicturePlan.h"
#include "DatabaseTableZelvorinRack.h"
#include "ExportTarget_Guard.h"
#include "ReplacingFile.h"
#include "ResultPictureRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <utility>

// A relative path, which Qt resolves against the current working directory of the process.
const QString DatabaseTemplateMSAccess = QStringLiteral("database_templates/ZelvorinTemplate.mdb");
const QString DatabaseTemplateMSSQLServer = QStringLiteral("database_templates/ZelvorinDatabase_MSSQL.sql");
const QString DatabaseTemplateSQLite3 = QStringLiteral("database_templates/ZelvorinDatabase_SQLite3.sql");

using DatabaseTableSupport::ErrorNotOpen;
using DatabaseTableSupport::ErrorStatement;

namespace {

constexpr Errors::Type_Error NoError = 0;
constexpr Errors::Type_Error ErrorFileMissing = 70;
constexpr Errors::Type_Error ErrorScriptFile = 90;

} // namespace

// An empty factory gives a plain Database. Whichever object is used belongs to this class, whose
// destructor deletes it.
ApplicationDatabase::ApplicationDatabase(ErrorHandler* errorHandler, const QString& connectionName, QObject* parent,
                                         const ConnectionFactory& factory)
    : QObject(parent)
    , m_reportErrors(true)
    , m_errorHandler(errorHandler)
    , m_database(factory ? factory(this, connectionName, this) : new Database(this, connectionName, this))
    , m_tableAll(nullptr)
    , m_tableRack(nullptr)
    , m_tableContainer(nullptr)
    , m_tableColony(nullptr)
    , m_tableImageStitcher(nullptr)
    , m_tableImageStitcherPicture(nullptr)
    , m_tablePicturePlan(nullptr)
    , m_pictureKeyKnown(false)
    , m_transactionDepth(0)
    , m_rollbackOnly(false)
{
    m_tableAll = new DatabaseTableAll(this, this);
    m_tableRack = new DatabaseTableZelvorinRack(this, this);
    m_tableContainer = new DatabaseTableZelvorinContainer(this, this);
    m_tableColony = new DatabaseTableZelvorinColony(this, this);
    m_tableImageStitcher = new DatabaseTableZelvorinImageStitcher(this, this);
    m_tableImageStitcherPicture = new DatabaseTableZelvorinImageStitcherPicture(this, this);
    m_tablePicturePlan = new DatabaseTableZelvorinPicturePlan(this, this);
}

ApplicationDatabase::~ApplicationDatabase()
{
    ExportTarget_Guard::release(this);
    // Quietly: nobody is left to tell. The close reports type 0 while every table still exists.
    m_reportErrors = false;
    // Needs m_tablePicturePlan alive, because close() deletes the finished plan rows before it
    // ends the connection.
    close();
    // Each pointer is cleared after its delete, so a type report that still arrives skips that
    // table in databaseTypeChanged.
    delete m_tableAll;
    m_tableAll = nullptr;
    delete m_tableRack;
    m_tableRack = nullptr;
    delete m_tableContainer;
    m_tableContainer = nullptr;
    delete m_tableColony;
    m_tableColony = nullptr;
    delete m_tableImageStitcher;
    m_tableImageStitcher = nullptr;
    delete m_tableImageStitcherPicture;
    m_tableImageStitcherPicture = nullptr;
    delete m_tablePicturePlan;
    m_tablePicturePlan = nullptr;
    // The connection goes after the tables, and the member is cleared first, so database() gives
    // null while the object is being destroyed.
    Database* database = m_database;
    m_database = nullptr;
    delete database;
}

void ApplicationDatabase::databaseTypeChanged(int type)
{
    // With the connection gone there is nothing left to commit or roll back: the depth returns to
    // 0 however many levels were open, and the queued actions are dropped without being run.
    if (type == Database::KindNone) {
        m_transactionDepth = 0;
        m_rollbackOnly = false;
        m_afterCommit.clear();
    }
    // Every open may reach another database.
    m_pictureKey.clear();
    // Makes the next pictureKey() call Prepare again, which fills the key and the list of missing
    // tables for the database then open.
    m_pictureKeyKnown = false;
    m_missingPictureTables.clear();
    const std::initializer_list<DatabaseTable*> tables = {m_tableAll,           m_tableRack,
                                                          m_tableContainer,     m_tableColony,
                                                          m_tableImageStitcher, m_tableImageStitcherPicture,
                                                          m_tablePicturePlan};
    for (DatabaseTable* table : tables) {
        // The connection reports its type while it is being made, before the tables exist.
        if (table)
            table->SetDatabase(type);
    }
}

void ApplicationDatabase::databaseError(QString databaseName, QString text)
{
    if (m_reportErrors && m_errorHandler)
        m_errorHandler->showDatabaseError(databaseName, text);
}

// ---------------------------------------------------------------------------------------------
// Open and create

Errors::Type_Error ApplicationDatabase::openDatabase(const AppSettings::DatabaseSettings& settings)
{
    // The rack pictures belong to the database: no export may land among them.
    ExportTarget_Guard::protect(this, {settings.PicturePath});
    ExportTarget_Guard::describe(this, ExportTarget_Guard::Kind::PictureFolder);
    Errors::Type_Error result = NoError;
    // Each case only connects. The version check below is shared by all three kinds.
    switch (settings.Type) {
    case AppSettings::TypeMSAccess:
        result = m_database->openMSAccess(settings.MSAccess.Filename);
        break;
    case AppSettings::TypeMSSQLServer:
        result = m_database->openMSSQLServer(settings.MSSqlServer.Servername, settings.MSSqlServer.Databasename,
                                             settings.MSSqlServer.Username, settings.MSSqlServer.Password,
                                             settings.MSSqlServer.SQLServerAuthentication);
        break;
    case AppSettings::TypeSQLite3:
        result = m_database->openSQLite3(settings.SQLite3.Filename);
        break;
    default:
        // No open was tried, so the connection is left as it was.
        return ErrorUnknownDatabaseType;
    }
    if (result != NoError) {
        m_database->close();
        return result;
    }
    // Must come before pictureKey(), which may make tables: a database of an unknown version is
    // closed before anything is added to it.
    result = m_tableAll->CheckVersion();
    if (result != NoError) {
        m_database->close();
        return result;
    }
    // Quietly: a database this program may read but not extend (no right to make the plan's
    // tables) still opens and stores results; what it lacks is said once, below.
    const bool reports = std::exchange(m_reportErrors, false);
    // The order in the condition matters: isPicturePlanRecorded() reads the flag and the list that
    // pictureKey() sets, so asked first after an open it would give false and the recovery would
    // be skipped.
    QString key;
    ResultPictureRecovery::Report recovered;
    if (pictureKey(key) == NoError && isPicturePlanRecorded())
        ResultPictureRecovery::run(*this, settings.PicturePath, &recovered);
    // Restored before the two messages below, since databaseError drops whatever arrives while the
    // flag is off. A caller that had switched reports off beforehand gets neither message.
    m_reportErrors = reports;
    if (!m_missingPictureTables.isEmpty())
        databaseError(m_database->databaseName(), missingPictureTablesText(m_missingPictureTables));
    if (recovered.unjudged > 0)
        databaseError(m_database->databaseName(), unfinishedPicturesText(recovered.unjudged));
    // A failed pictureKey() is not passed on. The key then stays unknown, so the next caller of
    // pictureKey() tries again and gets the error itself.
    return NoError;
}

void ApplicationDatabase::close()
{
    // The last chance of this process's rows: a normal end leaves none of them for the next start.
    if (m_pictureKeyKnown)
        waitingLong([this] { m_tablePicturePlan->DeleteFinished(m_pictureKey); });
    // Comes last, because its type report clears m_pictureKey and m_pictureKeyKnown, which the
    // deletion above needs.
    m_database->close();
}

void ApplicationDatabase::waitingLong(const std::function<void()>& write)
{
    // setBusyWait hands back the wait that was in force, so the caller's own setting returns after
    // the write.
    const int busyWait = m_database->setBusyWait(FinalBusyWaitMs);
    write();
    m_database->setBusyWait(busyWait);
}

QString ApplicationDatabase::missingPictureTablesText(const QStringList& tables)
{
    // The names go into one placeholder: for the tables A and B, %1 becomes "A, B".
    return tr("The database lacks the table %1, and this login may not create it.\n\n"
              "Results and their pictures are stored as before. What is lost: pictures that a save leaves "
              "unfinished, when the program ends while it writes them, are neither completed nor removed at "
              "the next start. Create the table from the database template to keep that.")
        .arg(tables.join(QStringLiteral(", ")));
}

QString ApplicationDatabase::unfinishedPicturesText(int pictures)
{
    // The last argument of tr replaces %n and selects the plural form of the translation. The
    // nullptr before it is the unused disambiguation text.
    return tr("%n picture(s) of results stored in this database are not finished: the program that saved them "
              "ran on another computer, or this program cannot see whether it still runs. Their results name "
              "pictures that are not there yet.\n\n"
              "Open the database once on the computer that saved them, after that program has ended, to finish "
              "them.",
              nullptr, pictures);
}

Errors::Type_Error ApplicationDatabase::pictureKey(QString& key)
{
    // Cleared first, so a caller whose call fails never goes on with a key from an earlier one.
    key.clear();
    if (!m_pictureKeyKnown) {
        if (const Errors::Type_Error result = m_tablePicturePlan->Prepare(m_pictureKey, m_missingPictureTables);
            result != NoError)
            return result;
        // Set only after Prepare succeeded. A failure leaves it false and the next call prepares
        // again, while later calls after a success return the cached key without touching the
        // database.
        m_pictureKeyKnown = true;
    }
    key = m_pictureKey;
    return NoError;
}

Errors::Type_Error ApplicationDatabase::createSQLite3Database(const QString& filePath, const QString& scriptPath)
{
    // Checked before anything is made, so a missing script leaves no empty database file.
    if (!QFileInfo(scriptPath).isFile())
        return ErrorScriptFile;
    // Refusing an existing file also guards the removal at the end: what is deleted there is a
    // file this call made.
    if (filePath.isEmpty() || QFileInfo::exists(filePath))
        return ErrorFileOperation;
    const QFileInfo target(filePath);
    if (!QDir().mkpath(target.absolutePath()))
        return ErrorFileOperation;
    // Its name durable in its folder, and never over a file made meanwhile.
    if (!ReplacingFile::write(filePath, QByteArray(), ReplacingFile::NewOnly))
        return ErrorFileOperation;
    // SQLite takes an empty file as a new database without tables.
    Errors::Type_Error result = m_database->openSQLite3(filePath);
    if (result == NoError) {
        // One transaction: a script that fails half-way leaves no half-made tables.
        result = beginTransaction();
        if (result == NoError) {
            result = m_database->execScriptFile(scriptPath, false);
            if (result == NoError)
                result = commitTransaction();
            else
                rollbackTransaction();
        }
    }
    // Runs only after the commit, so it judges the layout the script really stored.
    if (result == NoError)
        result = m_tableAll->CheckVersion();
    if (result != NoError) {
        // Closed before the removal, because Windows does not delete a file that SQLite still
        // holds open.
        m_database->close();
        QFile::remove(filePath);
    }
    return result;
}

bool ApplicationDatabase::copyTemplate(const QString& templatePath, const QString& filePath)
{
    QFile source(templatePath);
    if (filePath.isEmpty() || !QDir().mkpath(QFileInfo(filePath).absolutePath()) || !source.open(QIODevice::ReadOnly))
        return false;
    ReplacingFile copy(filePath, ReplacingFile::NewOnly);
    if (!copy.open())
        return false;
    // Reads at most 1 << 20 = 1,048,576 bytes at a time, so a large template is never held whole
    // in memory. A template of 2,500,000 bytes comes as two full blocks and one of 402,848, and
    // the next, empty read ends the loop.
    QByteArray block;
    while (!(block = source.read(1 << 20)).isEmpty())
        if (copy.file().write(block) != block.size())
            return false;
    // An empty block means the end of the file or a read error alike. The error is asked first, so
    // a template that was read only in part is not committed under the final name.
    return source.error() == QFileDevice::NoError && copy.commit();
}

Errors::Type_Error ApplicationDatabase::createMSAccessDatabase(const QString& filePath, const QString& templatePath)
{
    if (!QFileInfo(templatePath).isFile())
        return ErrorFileMissing;
    if (filePath.isEmpty() || QFileInfo::exists(filePath))
        return ErrorFileOperation;
    if (!copyTemplate(templatePath, filePath))
        return ErrorFileOperation;
    const Errors::Type_Error result = m_database->openMSAccess(filePath);
    if (result != NoError) {
        // As for SQLite, the file must be released before it can be removed. It is the copy made
        // above, since an existing file was refused.
        m_database->close();
        QFile::remove(filePath);
    }
    return result;
}

Errors::Type_Error ApplicationDatabase::createMSSQLServerDatabase(const AppSettings::MSSqlServerSettings& server,
                                                                  const QString& scriptPath)
{
    if (!QFileInfo(scriptPath).isFile())
        return ErrorScriptFile;
    if (server.Databasename.isEmpty())
        return ErrorStatement;
    // The new database cannot be connected to before it exists, so it is made from "master".
    // onMaster closes that connection again, and the open below makes a new one.
    Errors::Type_Error result = onMaster(server, QStringLiteral("CREATE DATABASE "));
    if (result != NoError)
        return result;
    result = m_database->openMSSQLServer(server.Servername, server.Databasename, server.Username, server.Password,
                                         server.SQLServerAuthentication);
    if (result == NoError)
        result = m_database->execScriptFile(scriptPath, false);
    if (result == NoError)
        result = m_tableAll->CheckVersion();
    if (result != NoError)
        m_database->close();
    return result;
}

Errors::Type_Error ApplicationDatabase::deleteMSSQLServerDatabase(const AppSettings::MSSqlServerSettings& server)
{
    // Without a name the command would end in the empty identifier [], so it is refused before any
    // connection is made.
    if (server.Databasename.isEmpty())
        return ErrorStatement;
    return onMaster(server, QStringLiteral("DROP DATABASE "));
}

QString ApplicationDatabase::sqlServerDatabaseIdentifier(const QString& name)
{
    QString escaped = name;
    // A closing bracket inside the name is doubled, so the name stays one identifier.
    escaped.replace(QLatin1Char(']'), QLatin1String("]]"));
    // The name a]b becomes [a]]b], which the server reads back as a]b.
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

Errors::Type_Error ApplicationDatabase::onMaster(const AppSettings::MSSqlServerSettings& server, const QString& command)
{
    // Connects to "master" because SQL Server does not drop a database that is in use, and this
    // connection would itself be using it.
    Errors::Type_Error result = m_database->openMSSQLServer(server.Servername, QStringLiteral("master"), server.Username,
                                                            server.Password, server.SQLServerAuthentication);
    // The name is written into the command text, since a statement parameter cannot stand for an
    // identifier. That is why it is bracketed first.
    if (result == NoError)
        result = m_database->execCommand(command + sqlServerDatabaseIdentifier(server.Databasename), false);
    // Reached on each path, also when the open failed, so callers must open again before they use
    // the connection.
    m_database->close();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Transactions

Errors::Type_Error ApplicationDatabase::beginTransaction()
{
    if (!m_database->isOpen())
        return ErrorNotOpen;
    if (m_transactionDepth == 0) {
        if (!m_database->beginWriteTransaction())
            return ErrorStatement;
        // A new outermost transaction starts without the mark that an earlier one may have left.
        m_rollbackOnly = false;
    }
    // Counted only after the real begin succeeded. A caller that got an error must therefore not
    // call commit or rollback, which would end a level belonging to someone else.
    ++m_transactionDepth;
    return NoError;
}

Errors::Type_Error ApplicationDatabase::commitTransaction()
{
    if (m_transactionDepth <= 0)
        return ErrorNotOpen;
    // An inner commit writes nothing and only reports whether the whole can still succeed. After
    // begin, begin, rollback, commit, the rollback takes the depth from 2 to 1 and sets the mark;
    // the commit reaches 0, rolls back and returns ErrorStatement.
    if (--m_transactionDepth > 0)
        return m_rollbackOnly ? ErrorStatement : NoError;
    if (!m_database->isOpen())
        return ErrorNotOpen;
    // Taken first: an action may start a transaction of its own.
    const QList<std::function<void()>> afterCommit = std::exchange(m_afterCommit, {});
    if (m_rollbackOnly) {
        m_database->getDatabase()->rollback();
        m_rollbackOnly = false;
        return ErrorStatement;
    }
    if (!m_database->getDatabase()->commit()) {
        // A failed commit can leave the transaction open on the connection, which would hinder the
        // next begin. The actions taken out above are dropped with the local list.
        m_database->getDatabase()->rollback();
        return ErrorStatement;
    }
    // The depth is 0 by now, so an action that calls runAfterCommit has its own action run at once
    // instead of queued.
    for (const std::function<void()>& action : afterCommit)
        action();
    return NoError;
}

void ApplicationDatabase::rollbackTransaction()
{
    // Does nothing without an open level, so a rollback is harmless after a close has already
    // reset the depth.
    if (m_transactionDepth <= 0)
        return;
    if (--m_transactionDepth > 0) {
        // The rows of the outer levels stay in place for now. The mark makes the outermost commit
        // undo everything, and actions queued so far are dropped there.
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    m_afterCommit.clear();
    if (m_database->isOpen())
        m_database->getDatabase()->rollback();
}

void ApplicationDatabase::runAfterCommit(std::function<void()> action)
{
    // Calling an empty std::function throws, and from the queue that would happen only after the
    // commit, keeping later actions from running.
    if (!action)
        return;
    if (m_transactionDepth > 0)
        m_afterCommit.append(std::move(action));
    else
        action();
}
