#pragma once

// Shared by the database tests: a recording error handler, a connection whose dialect and
// file checks tests set, and fresh SQLite3 databases made from the shipped template.

#include "ApplicationDatabase.h"
#include "Database.h"
#include "DatabaseTableZelvorinRack.h"
#include "ResultPictureNames.h"
#include "TestFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

namespace DatabaseTestSupport {

class RecordingErrorHandler : public ApplicationDatabase::ErrorHandler {
public:
    void showDatabaseError(QString databaseName, QString text) override { reports.append({databaseName, text}); }
    QList<QPair<QString, QString>> reports;
};

// A connection with seams: a dialect for statement texts without a server, and a file that
// counts as read-only even for root.
class SeamDatabase : public Database {
public:
    SeamDatabase(Database::CallbackFunctions* callback, const QString& name, QObject* parent)
        : Database(callback, name, parent)
    {
    }
    using Database::setTextDialect;
    QString readOnlyFile;

protected:
    bool fileWritable(const QString& filePath) const override
    {
        return filePath != readOnlyFile && Database::fileWritable(filePath);
    }
};

inline ApplicationDatabase::ConnectionFactory seamFactory()
{
    return [](Database::CallbackFunctions* callback, const QString& name, QObject* parent) -> Database* {
        return new SeamDatabase(callback, name, parent);
    };
}

inline SeamDatabase* seam(ApplicationDatabase& holder)
{
    return static_cast<SeamDatabase*>(holder.database());
}

// Tables of a holder speak the dialect without a connection.
inline void setDialect(ApplicationDatabase& holder, int kind)
{
    seam(holder)->setTextDialect(kind);
    holder.databaseTypeChanged(kind);
}

inline QString templatePath(const QString& name)
{
    return TestFixtures::sourceDir() + QStringLiteral("/database_templates/") + name;
}

inline QString sqliteTemplate()
{
    return templatePath(QStringLiteral("ZelvorinDatabase_SQLite3.sql"));
}

// A holder on a new SQLite3 database file in dir, made from the shipped template.
struct OpenDatabase {
    RecordingErrorHandler handler;
    std::unique_ptr<ApplicationDatabase> holder;
    QString filePath;
    Errors::Type_Error createResult = -1;
};

inline std::unique_ptr<OpenDatabase> createDatabase(const QTemporaryDir& dir, const QString& fileName = QStringLiteral("test.db3"))
{
    static int connectionNumber = 0;
    auto db = std::make_unique<OpenDatabase>();
    db->holder = std::make_unique<ApplicationDatabase>(
        &db->handler, QStringLiteral("test-connection-%1").arg(++connectionNumber), nullptr, seamFactory());
    db->filePath = dir.filePath(fileName);
    db->createResult = db->holder->createSQLite3Database(db->filePath, sqliteTemplate());
    return db;
}

// An SQLite3 database "results.db3" in folder, its pictures in the folder "pictures" beside it.
inline AppSettings::DatabaseSettings sqliteSettingsIn(const QString& folder)
{
    AppSettings::DatabaseSettings settings = AppSettings::defaultDatabaseSettings();
    settings.Type = AppSettings::TypeSQLite3;
    settings.SQLite3.Filename = QDir(folder).filePath(QStringLiteral("results.db3"));
    settings.PicturePath = QDir(folder).filePath(QStringLiteral("pictures"));
    settings.AutoDelete = false;
    return settings;
}

// Rows of a table, -1 when the count cannot be read.
inline int rowCount(ApplicationDatabase& holder, const QString& table)
{
    QSqlQuery query(*holder.database()->getDatabase());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// The values of a statement's first column in an SQLite3 file, read without the open that
// would finish or remove what saves left there; empty when they cannot be read.
inline QVariantList valuesWithoutOpen(const QString& file, const QString& statement)
{
    const QString connectionName = QStringLiteral("values without open");
    QVariantList values;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        connection.setDatabaseName(file);
        QSqlQuery query(connection);
        if (connection.open() && query.exec(statement))
            while (query.next())
                values.append(query.value(0));
    }
    QSqlDatabase::removeDatabase(connectionName);
    return values;
}

// The plan rows of a database, read without the open that would finish or remove them; -1
// when they cannot be read.
inline int planRowsLeft(const QString& file)
{
    const QVariantList count = valuesWithoutOpen(file, QStringLiteral("SELECT COUNT(*) FROM ZelvorinPicturePlan"));
    return count.isEmpty() ? -1 : count.first().toInt();
}

// A statement the tables would never run (a trigger that refuses rows, ...).
inline bool execute(ApplicationDatabase& holder, const QString& statement)
{
    QSqlQuery query(*holder.database()->getDatabase());
    return query.exec(statement);
}

// What saves left in a picture folder: its files, and the files of its work folder (named
// "<work folder>/<file>") but the claims on names and the writers' locks, which stay while a
// background writer's work waits to be seen finished.
inline QStringList savedFiles(const QString& pictureFolder)
{
    QStringList files = QDir(pictureFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const QString work = ResultPictureNames::workFolder(pictureFolder);
    for (const QString& name : QDir(work).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (!name.endsWith(QLatin1String(".claim")) && !name.endsWith(QLatin1String(".owner")))
            files.append(QFileInfo(work).fileName() + QLatin1Char('/') + name);
    return files;
}

// Everything in the work folder of a picture folder.
inline QStringList workFolderEntries(const QString& pictureFolder)
{
    return QDir(ResultPictureNames::workFolder(pictureFolder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline DatabaseTableZelvorinRack::Dataset rackRow(const QString& barcode, const QDateTime& created)
{
    DatabaseTableZelvorinRack::Dataset row;
    row.CreatedDate = created;
    row.RackBarcode = barcode;
    return row;
}

inline QDateTime baseTime()
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, 30, 5));
}

} // namespace DatabaseTestSupport
