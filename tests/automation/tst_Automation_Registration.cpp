/*
 * Checks the D-Bus activation file that lets the bus start the program for its service name:
 * writing it, judging an existing one, removing it and reading the first word of a command line.
 * init points XDG_DATA_HOME at a fresh temporary folder before each test row, so the registration
 * is written and looked up in there. writeProgram and writeFile lay out the program and the file,
 * and state then tells whether the two belong together.
 */
#include "Automation_Registration.h"
#include "KernelCallTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Every case gets a data folder of its own: the registration lives in the user's data.
class tst_Automation_Registration : public QObject {
    Q_OBJECT
private slots:
    void init();

    void writtenRegistrationIsCurrent_data();
    void writtenRegistrationIsCurrent();
    void state_data();
    void state();
    void removeIsIdempotent();
    void unwritableDataFolder();
    void firstWord_data();
    void firstWord();

private:
    QString writeProgram(const QString& name);
    void writeFile(const QByteArray& content);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Serves both as the base name of the activation file and as the Name entry inside it.
    const QString m_service = QStringLiteral("zelvorin.COM_Class");
};

void tst_Automation_Registration::init()
{
    // Replacing the pointer deletes the previous row's folder with everything in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The data folder is only named here, not created, so write has to make the missing folders
    // itself.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
}

// Returns the path of the new file, or an empty string if it cannot be opened. Folders in the
// name, such as bin, are created first. No execute permission is set, so the rows that expect
// Current show that state does not ask for one.
QString tst_Automation_Registration::writeProgram(const QString& name)
{
    const QString path = m_dir->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile program(path);
    if (!program.open(QIODevice::WriteOnly))
        return QString();
    program.write("#!/bin/sh\n");
    return path;
}

// Puts content of the test's choice where state looks for it, without going through write.
void tst_Automation_Registration::writeFile(const QByteArray& content)
{
    const QString path = Automation_Registration::activationFilePath(m_service);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void tst_Automation_Registration::writtenRegistrationIsCurrent_data()
{
    QTest::addColumn<QString>("programName");
    QTest::newRow("plain") << "bin/zelvorin";
    QTest::newRow("blanks") << "Program Files/zel vorin";
    // Both kinds of quote and the $HOME are part of the folder's real name, so they must come back
    // from the written command line literally, not expanded.
    QTest::newRow("quotes and dollar") << "it's \"$HOME\"/zelvorin";
}

void tst_Automation_Registration::writtenRegistrationIsCurrent()
{
    QFETCH(QString, programName);
    const QString program = writeProgram(programName);
    QVERIFY(!program.isEmpty());
    // Missing at first, so that Current further down can only come from write.
    QCOMPARE(Automation_Registration::state(m_service, program), Automation_Registration::Missing);

    QString error;
    // Watching starts after the program is in place, so that write is the step that falls between
    // watch and tell.
    KernelCallTrace trace;
    QVERIFY2(trace.watch(), qPrintable(trace.failure()));
    QVERIFY2(Automation_Registration::write(m_service, program, {QStringLiteral("-activex")}, error),
             qPrintable(error));
    // If tell returns true the test ends here and the checks below are not run.
    if (trace.tell(Automation_Registration::activationFilePath(m_service)))
        return;
    QVERIFY2(trace.faultPlacing().isEmpty(), qPrintable(trace.faultPlacing()));
    QCOMPARE(Automation_Registration::activationFilePath(m_service),
             m_dir->filePath(QStringLiteral("data/dbus-1/services/zelvorin.COM_Class.service")));
    QCOMPARE(Automation_Registration::state(m_service, program), Automation_Registration::Current);

    QFile file(Automation_Registration::activationFilePath(m_service));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(QStringLiteral("[D-BUS Service]\nName=zelvorin.COM_Class\nExec=")));
    // The path in front of the argument is not compared as text, since its quoting depends on the
    // name; state has already read it back.
    QVERIFY(text.trimmed().endsWith(QStringLiteral(" -activex")));
}

void tst_Automation_Registration::state_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expected");
    // %1 stands for this program's path.
    QTest::newRow("current") << QByteArray("[D-BUS Service]\nName=zelvorin.COM_Class\nExec=%1 -activex\n")
                             << int(Automation_Registration::Current);
    // Comment lines, empty lines and blanks around an entry are skipped. The row has no -activex
    // and still expects Current: the program counts, not the arguments after it.
    QTest::newRow("comments and blanks") << QByteArray(
        "# x\n\n  [D-BUS Service]  \n Name=zelvorin.COM_Class\nExec=%1\n")
                                         << int(Automation_Registration::Current);
    QTest::newRow("other program") << QByteArray(
        "[D-BUS Service]\nName=zelvorin.COM_Class\nExec=/usr/bin/true -activex\n")
                                   << int(Automation_Registration::Stale);
    QTest::newRow("program gone") << QByteArray("[D-BUS Service]\nName=zelvorin.COM_Class\nExec=/nowhere/zelvorin\n")
                                  << int(Automation_Registration::Stale);
    QTest::newRow("other name") << QByteArray("[D-BUS Service]\nName=other.COM_Class\nExec=%1\n")
                                << int(Automation_Registration::Stale);
    QTest::newRow("other group") << QByteArray("[Desktop Entry]\nName=zelvorin.COM_Class\nExec=%1\n")
                                 << int(Automation_Registration::Stale);
    QTest::newRow("no exec") << QByteArray("[D-BUS Service]\nName=zelvorin.COM_Class\n")
                             << int(Automation_Registration::Stale);
    QTest::newRow("open quote") << QByteArray("[D-BUS Service]\nName=zelvorin.COM_Class\nExec='%1\n")
                                << int(Automation_Registration::Stale);
    // The length is passed because the content starts with a zero byte, where the constructor
    // would otherwise stop.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[D-BUS\x00", 9) << int(Automation_Registration::Stale);
    // The first three lines alone would be Current, and a line starting with # is a comment; it is
    // the 204800 added bytes that make the file Stale.
    QTest::newRow("huge") << QByteArray("[D-BUS Service]\nName=zelvorin.COM_Class\nExec=%1\n")
            + QByteArray(200 * 1024, '#')
                          << int(Automation_Registration::Stale);
}

void tst_Automation_Registration::state()
{
    QFETCH(QByteArray, content);
    QFETCH(int, expected);
    const QString program = writeProgram(QStringLiteral("bin/zelvorin"));
    // The path is known only at run time, as the folder is temporary; encodeName gives the bytes
    // the file system uses.
    content.replace("%1", QFile::encodeName(program));
    writeFile(content);
    QCOMPARE(int(Automation_Registration::state(m_service, program)), expected);
}

void tst_Automation_Registration::removeIsIdempotent()
{
    const QString program = writeProgram(QStringLiteral("zelvorin"));
    QString error;
    QVERIFY(Automation_Registration::write(m_service, program, {}, error));
    QVERIFY(Automation_Registration::remove(m_service, error));
    QCOMPARE(Automation_Registration::state(m_service, program), Automation_Registration::Missing);
    // Removing what is already gone counts as success and leaves no error text.
    QVERIFY(Automation_Registration::remove(m_service, error));
    QVERIFY(error.isEmpty());
}

void tst_Automation_Registration::unwritableDataFolder()
{
    // A file where the folder must be: no rights trick, so it holds for root as well.
    QFile blocker(m_dir->filePath(QStringLiteral("data")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // write needs folders below this path, and they cannot be made under a plain file.
    blocker.close();
    QString error;
    QVERIFY(!Automation_Registration::write(m_service, writeProgram(QStringLiteral("zelvorin")), {}, error));
    QVERIFY(!error.isEmpty());
}

void tst_Automation_Registration::firstWord_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("word");
    QTest::newRow("plain") << "/a/b -activex" << true << "/a/b";
    QTest::newRow("leading blanks") << "   /a/b" << true << "/a/b";
    QTest::newRow("single quotes") << "'/a b/c' -x" << true << "/a b/c";
    // The command line reads 'it'\''s' here: the quoted part closes, an escaped quote follows and
    // a second quoted part joins on, all as one word.
    QTest::newRow("quote inside single quotes") << "'it'\\''s' -x" << true << "it's";
    QTest::newRow("double quotes") << "\"/a \\\"b\\\" \\\\c\"" << true << "/a \"b\" \\c";
    QTest::newRow("backslash") << "/a\\ b -x" << true << "/a b";
    QTest::newRow("open single quote") << "'/a b" << false << "";
    QTest::newRow("open double quote") << "\"/a b" << false << "";
    // A backslash at the end has nothing to escape, so no word is formed.
    QTest::newRow("trailing backslash") << "/a\\" << false << "";
    // Blanks alone are a failure, not an empty word.
    QTest::newRow("empty") << "   " << false << "";
}

void tst_Automation_Registration::firstWord()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, ok);
    QFETCH(QString, word);
    QString result;
    QCOMPARE(Automation_Registration::firstWord(commandLine, result), ok);
    // When no word is found the result is left unchecked, so the empty word in those rows just
    // fills the column.
    if (ok)
        QCOMPARE(result, word);
}

QTEST_GUILESS_MAIN(tst_Automation_Registration)
#include "tst_Automation_Registration.moc"
