// The automation examples that the manual and the README print, taken from their text as the
// test runs, so the two cannot drift apart: the manual's Python programs and the README's
// command lines of the automation client. Each runs as printed against the program started by
// hand (its window shown), against one the bus starts for it and against one started with
// "-activex"; each is served by one program alone, and none leaves a program running but the
// operator's.

#include "ProgramUnderTest.h"

#include <QDBusServiceWatcher>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>

namespace {

enum class Start { ByHand, ByTheBus, AsServer };

QString sourceText(const QString& relativePath)
{
    QFile file(QString::fromLocal8Bit(qgetenv("ZELVORIN_SOURCE_DIR")) + QLatin1Char('/') + relativePath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text of a section, from its heading to the next heading of its level or above; the lines
// of a fenced block (a Python comment among them) are no headings.
QString section(const QString& text, const QString& heading)
{
    const qsizetype level = heading.indexOf(QLatin1Char(' '));
    const QRegularExpression headingOfLevel(QStringLiteral("^#{1,%1} ").arg(level));
    QStringList lines;
    bool inside = false;
    bool fenced = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```")))
            fenced = !fenced;
        else if (!fenced && headingOfLevel.match(line).hasMatch())
            inside = line == heading;
        if (inside)
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList manualPythonExamples()
{
    const QString chapter = section(sourceText(QStringLiteral("manual/zelvorin_Manual.md")),
                                    QStringLiteral("## Automation over D-Bus"));
    static const QRegularExpression block(QStringLiteral("```python\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList examples;
    for (const QRegularExpressionMatch& match : block.globalMatch(chapter))
        examples << match.captured(1);
    return examples;
}

// The README's indented command lines that run the client, comments and all.
QStringList readmeClientLines()
{
    const QString automation = section(sourceText(QStringLiteral("README.md")), QStringLiteral("## Automation"));
    static const QRegularExpression line(QStringLiteral("^    (build/bin/zelvorin-client\\b.*)$"),
                                         QRegularExpression::MultilineOption);
    QStringList lines;
    for (const QRegularExpressionMatch& match : line.globalMatch(automation))
        lines << match.captured(1);
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Start)

class tst_AutomationExamples : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void examplesAreThere();
    void worksAsPrinted_data();
    void worksAsPrinted();

private:
    // The example's exit code, its output in output.
    int run(const QString& kind, const QString& example, QString& output);
    void ownerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<ProgramUnderTest> m_program;
    std::unique_ptr<QDBusServiceWatcher> m_owners;
    // Every connection that owned the program's name while an example ran.
    QSet<QString> m_servers;
    QTemporaryDir m_work;
};

void tst_AutomationExamples::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
    // Registered as the manual says, so that the bus starts the program for a client.
    QProcess registration;
    registration.setProcessEnvironment(m_bus->environment());
    registration.start(ProgramUnderTest::programPath(), {QStringLiteral("-regserver")});
    QVERIFY(registration.waitForFinished(ProgramUnderTest::TimeoutMs));
    QCOMPARE(registration.exitCode(), 0);
    // The README's lines run the client from the source folder, with a file of calls.
    QVERIFY(QDir(m_work.path()).mkpath(QStringLiteral("build/bin")));
    QVERIFY(QFile::link(QStringLiteral(ZELVORIN_CLIENT), m_work.filePath(QStringLiteral("build/bin/zelvorin-client"))));
    QFile calls(m_work.filePath(QStringLiteral("calls.txt")));
    QVERIFY(calls.open(QIODevice::WriteOnly));
    calls.write("Application_GetVersion\nGUI_IsVisible\nApplication_GetErrorText 150\n");
}

void tst_AutomationExamples::cleanupTestCase()
{
    m_bus.reset();
}

void tst_AutomationExamples::init()
{
    // Each example meets only the program it is run against.
    QCOMPARE(ProgramUnderTest::runningPrograms(), QList<qint64>());
    m_program = std::make_unique<ProgramUnderTest>(*m_bus, QStringLiteral("watcher"));
    m_servers.clear();
    m_owners = std::make_unique<QDBusServiceWatcher>(ProgramUnderTest::serviceName(), m_program->connection(),
                                                     QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_owners.get(), &QDBusServiceWatcher::serviceOwnerChanged, this, &tst_AutomationExamples::ownerChanged);
}

void tst_AutomationExamples::cleanup()
{
    m_owners.reset();
    // The operator's program, and whatever a failed example left.
    m_program.reset();
    for (const qint64 pid : ProgramUnderTest::runningPrograms()) {
        ::kill(pid_t(pid), SIGKILL);
        ProgramUnderTest::waitForProcessEnd(pid);
    }
}

void tst_AutomationExamples::ownerChanged(const QString&, const QString&, const QString& newOwner)
{
    if (!newOwner.isEmpty())
        m_servers.insert(newOwner);
}

int tst_AutomationExamples::run(const QString& kind, const QString& example, QString& output)
{
    QProcess process;
    process.setProcessEnvironment(m_bus->environment());
    process.setWorkingDirectory(m_work.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (kind == QLatin1String("python")) {
        QFile file(m_work.filePath(QStringLiteral("example.py")));
        if (!file.open(QIODevice::WriteOnly) || file.write(example.toUtf8()) < 0)
            return -1000;
        file.close();
        process.start(QStringLiteral("/usr/bin/python3"), {file.fileName()});
    } else {
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), example});
    }
    if (!process.waitForFinished(ProgramUnderTest::TimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1000;
    }
    output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1000;
}

// A text that lost its examples would pass every row below.
void tst_AutomationExamples::examplesAreThere()
{
    QCOMPARE(manualPythonExamples().size(), 1);
    QCOMPARE(readmeClientLines().size(), 3);
}

void tst_AutomationExamples::worksAsPrinted_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("printed");
    QList<std::pair<QString, QString>> examples;
    const QStringList python = manualPythonExamples();
    for (qsizetype i = 0; i < python.size(); ++i)
        examples.append({QStringLiteral("python"), python.at(i)});
    for (const QString& line : readmeClientLines())
        examples.append({QStringLiteral("shell"), line});
    const QList<std::pair<Start, const char*>> starts{
        {Start::ByHand, "by hand"}, {Start::ByTheBus, "by the bus"}, {Start::AsServer, "-activex"}};
    for (const auto& [start, startName] : starts) {
        for (const auto& [kind, example] : examples) {
            // What shows that it did its work: the channels' colonies, a method, an answer.
            const QString printed = kind == QLatin1String("python") ? QStringLiteral("channel 1: colony ")
                : example.contains(QLatin1String("--list"))        ? QStringLiteral("GUI_Show(iMode:i)")
                                                                    : QStringLiteral("result: 0\n");
            const QString name = kind == QLatin1String("python") ? QStringLiteral("manual's Python example")
                                                                  : example.section(QLatin1Char('#'), 0, 0).trimmed();
            QTest::addRow("%s: %s", startName, qPrintable(name)) << start << kind << example << printed;
        }
    }
}

void tst_AutomationExamples::worksAsPrinted()
{
    QFETCH(Start, start);
    QFETCH(QString, kind);
    QFETCH(QString, example);
    QFETCH(QString, printed);
    qint64 operatorProgram = -1;
    if (start != Start::ByTheBus) {
        m_program->start(start == Start::ByHand ? QStringList() : QStringList{QStringLiteral("-activex")});
        QVERIFY(m_program->waitForService());
        m_servers.insert(m_program->connection().interface()->serviceOwner(ProgramUnderTest::serviceName()));
        if (start == Start::ByHand)
            operatorProgram = m_program->process().processId();
    }

    QString output;
    const int exitCode = run(kind, example, output);
    QVERIFY2(exitCode == 0, qPrintable(output));
    QVERIFY2(output.contains(printed), qPrintable(output));
    // The owner changes the bus sent meanwhile are in, behind a call's answer.
    m_program->connection().interface()->serviceOwner(ProgramUnderTest::serviceName());
    QCoreApplication::processEvents();
    QVERIFY2(m_servers.size() == 1, qPrintable(QStringList(m_servers.values()).join(QLatin1Char(' '))));

    if (start == Start::ByHand) {
        QCOMPARE(ProgramUnderTest::runningPrograms(), QList<qint64>{operatorProgram});
        QVERIFY(m_program->waitForService());
        return;
    }
    // A server ends with its client.
    for (const qint64 pid : ProgramUnderTest::runningPrograms())
        QVERIFY(ProgramUnderTest::waitForProcessEnd(pid));
    if (start == Start::AsServer) {
        QVERIFY(m_program->waitForExit());
        QCOMPARE(m_program->process().exitCode(), 0);
    }
    QCOMPARE(ProgramUnderTest::runningPrograms(), QList<qint64>());
}

QTEST_GUILESS_MAIN(tst_AutomationExamples)
#include "tst_AutomationExamples.moc"
