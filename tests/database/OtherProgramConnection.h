#pragma once

// Another program's connection to an SQLite3 results file, as far as its locks go: a cache
// and locks of its own, so that what it holds keeps this process's connection out as another
// process would. Its transaction ends with end(), or is rolled back when it goes.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class OtherProgramConnection {
public:
    explicit OtherProgramConnection(const QString& file)
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        connection.setDatabaseName(file);
        m_open = connection.open();
    }
    ~OtherProgramConnection()
    {
        {
            QSqlDatabase connection = QSqlDatabase::database(name(), false);
            if (m_inTransaction)
                connection.rollback();
            connection.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    OtherProgramConnection(const OtherProgramConnection&) = delete;
    OtherProgramConnection& operator=(const OtherProgramConnection&) = delete;

    // Holds the write lock, with a rack of its own written, until end().
    bool beginWrite() { return begin(QStringLiteral("BEGIN IMMEDIATE")) && run(QStringLiteral(
                                   "INSERT INTO ZelvorinRack (CreatedDate, RackBarcode) VALUES ('2024-01-01T00:00:00', 'OTHER')")); }
    // Holds the file as a reader does, until end(): no commit of another can write it meanwhile.
    bool beginRead() { return begin(QStringLiteral("BEGIN")) && run(QStringLiteral("SELECT COUNT(*) FROM ZelvorinRack")); }
    // A row of the other program's own in the picture plan, inside its transaction.
    bool addPlanRow(const QString& owner)
    {
        return run(QStringLiteral("INSERT INTO ZelvorinPicturePlan (Owner, PrivateFile, PictureFile) VALUES ('%1', '', '')")
                       .arg(owner));
    }
    bool end()
    {
        m_inTransaction = false;
        return QSqlDatabase::database(name(), false).commit();
    }

private:
    static QString name() { return QStringLiteral("other program"); }
    bool begin(const QString& statement)
    {
        m_inTransaction = m_open && run(statement);
        return m_inTransaction;
    }
    bool run(const QString& statement)
    {
        QSqlQuery query(QSqlDatabase::database(name(), false));
        return query.exec(statement);
    }

    bool m_open = false;
    bool m_inTransaction = false;
};
