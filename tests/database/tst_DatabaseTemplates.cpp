// The templates of new databases make every table the program needs: the SQL Server script the
// same tables with the same columns as the SQLite3 one, which every test opens for real, and the
// picture plan's tables exactly as the program makes them where an older database lacks them,
// each database with a key of its own.

#include "DatabaseTestSupport.h"

#include "DatabaseTableZelvorinPicturePlan.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QtTest>

using namespace DatabaseTestSupport;

namespace {

// One statement's text with its blanks as one, and none inside parentheses' edges.
QString normalized(QString statement)
{
    statement = statement.simplified();
    statement.replace(QStringLiteral("( "), QStringLiteral("("));
    statement.replace(QStringLiteral(" )"), QStringLiteral(")"));
    return statement;
}

QStringList statementsOf(int kind, const QString& templateName)
{
    QFile file(templatePath(templateName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList statements;
    for (const QString& statement : Database::scriptStatements(kind, QString::fromUtf8(file.readAll())))
        statements.append(normalized(statement));
    return statements;
}

// The definitions between a statement's outer parentheses, split at the commas outside inner ones.
QStringList definitionsOf(const QString& statement)
{
    const qsizetype open = statement.indexOf(QLatin1Char('('));
    QStringList parts;
    QString part;
    int depth = 0;
    for (qsizetype i = open + 1; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')') && depth-- == 0)
            break;
        if (c == QLatin1Char(',') && depth == 0) {
            parts.append(part.trimmed());
            part.clear();
            continue;
        }
        part.append(c);
    }
    parts.append(part.trimmed());
    return parts;
}

// Table name to its columns, of every CREATE TABLE of a template.
QMap<QString, QStringList> tablesOf(const QStringList& statements)
{
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE \\[(\\w+)\\]"));
    static const QRegularExpression column(QStringLiteral("^\\[(\\w+)\\]"));
    QMap<QString, QStringList> tables;
    for (const QString& statement : statements) {
        const QRegularExpressionMatch table = create.match(statement);
        if (!table.hasMatch())
            continue;
        QStringList columns;
        for (const QString& definition : definitionsOf(statement))
            if (const QRegularExpressionMatch name = column.match(definition); name.hasMatch())
                columns.append(name.captured(1));
        tables.insert(table.captured(1), columns);
    }
    return tables;
}

QString statementStarting(const QStringList& statements, const QString& start)
{
    for (const QString& statement : statements)
        if (statement.startsWith(start))
            return statement;
    return QString();
}

} // namespace

class tst_DatabaseTemplates : public QObject {
    Q_OBJECT
private slots:
    void serverTemplateMakesEveryTable();
    void planTablesAsTheProgramMakesThem_data();
    void planTablesAsTheProgramMakesThem();
    void newDatabaseNeedsNoTableMade();
};

void tst_DatabaseTemplates::serverTemplateMakesEveryTable()
{
    const QMap<QString, QStringList> sqlite = tablesOf(statementsOf(Database::KindSQLite3, QStringLiteral("ZelvorinDatabase_SQLite3.sql")));
    const QMap<QString, QStringList> server = tablesOf(statementsOf(Database::KindMSSQLServer, QStringLiteral("ZelvorinDatabase_MSSQL.sql")));
    QVERIFY(sqlite.contains(QStringLiteral("ZelvorinRack")));
    QCOMPARE(server.keys(), sqlite.keys());
    for (auto table = sqlite.cbegin(); table != sqlite.cend(); ++table)
        QCOMPARE(server.value(table.key()), table.value());
    for (const char* table : {DatabaseTableZelvorinPicturePlan::PlanTable, DatabaseTableZelvorinPicturePlan::IdentityTable})
        QVERIFY2(server.contains(QLatin1String(table)), table);
}

void tst_DatabaseTemplates::planTablesAsTheProgramMakesThem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("templateName");
    QTest::newRow("SQL Server") << int(Database::KindMSSQLServer) << QStringLiteral("ZelvorinDatabase_MSSQL.sql");
    QTest::newRow("SQLite3") << int(Database::KindSQLite3) << QStringLiteral("ZelvorinDatabase_SQLite3.sql");
}

void tst_DatabaseTemplates::planTablesAsTheProgramMakesThem()
{
    QFETCH(int, kind);
    QFETCH(QString, templateName);
    RecordingErrorHandler handler;
    ApplicationDatabase holder(&handler, QStringLiteral("dialect"), nullptr, seamFactory());
    setDialect(holder, kind);
    const QStringList statements = statementsOf(kind, templateName);
    DatabaseTableZelvorinPicturePlan* plan = holder.tablePicturePlan();
    for (const QString& made : {plan->sqlCreatePlanTable(), plan->sqlCreateIdentityTable()}) {
        const QString start = made.left(made.indexOf(QLatin1Char('(')));
        QCOMPARE(statementStarting(statements, start), normalized(made));
    }
    // Each new database gets its key as it is made.
    QVERIFY(!statementStarting(statements, QStringLiteral("INSERT INTO [ZelvorinDatabaseIdentity]")).isEmpty());
}

void tst_DatabaseTemplates::newDatabaseNeedsNoTableMade()
{
    // A new database has every table before the program opens it: it opens the same where no
    // table may be made.
    QTemporaryDir dir;
    std::unique_ptr<OpenDatabase> made = createDatabase(dir);
    QCOMPARE(made->createResult, Errors::Type_Error(0));
    const QStringList before = made->holder->database()->getDatabase()->tables();
    const QString path = made->filePath;
    made.reset();
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("reopened"));
    AppSettings::DatabaseSettings settings = sqliteSettingsIn(dir.path());
    settings.SQLite3.Filename = path;
    QCOMPARE(database.openDatabase(settings), Errors::Type_Error(0));
    QCOMPARE(database.database()->getDatabase()->tables(), before);
    QVERIFY(database.isPicturePlanRecorded());
    QVERIFY(handler.reports.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DatabaseTemplates)
#include "tst_DatabaseTemplates.moc"
