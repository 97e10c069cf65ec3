// The program started as a process saves racks and a stitcher result, in the background and at
// once, and ends as soon as the saves have answered, with pictures still waiting for their
// turn: by its last client's release (started as a server), or by the operator's Exit (started
// on its own). Once it has ended, every stored result has its pictures, and nothing of its
// work is left: no claim, no lock file, no plan row. With a second program on another database
// saving into the same picture folder, the first's end leaves the second's work alone, and
// after both nothing is left.
//
// This test program is the program too: started under the program's name from a program
// folder, it runs the program's own entry and, told "exit" on its input, chooses Exit in the
// main window's menu as the operator does.

#include "AppSettings.h"
#include "ClientSession.h"
#include "MainWindowGui.h"
#include "MessageBox_Helper.h"
#include "Process_LifeLock.h"
#include "ProgramEntry.h"
#include "ProgramUnderTest.h"
#include "ResultPictureClaims.h"
#include "ResultPictureNames.h"
#include "../database/DatabaseTestSupport.h"
#include "ui_MainWindowGui.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace ClientSessions;

namespace {

bool g_asProgram = false;

// In the program: "exit" on the input is the operator's Exit.
void chooseExitWhenTold()
{
    if (!g_asProgram)
        return;
    // Whatever the end asks is answered as nobody answering would: no box ever waits.
    MessageBox_Helper::setAnswerFunction(&MessageBox_Helper::defaultAnswer);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(input, &QSocketNotifier::activated, input, [input] {
        char text[64];
        const ssize_t length = ::read(STDIN_FILENO, text, sizeof text);
        if (length <= 0) {
            input->setEnabled(false);
            return;
        }
        if (!QByteArray(text, int(length)).contains("exit"))
            return;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<MainWindowGui*>(widget))
                window->form()->m_QAction_Menubar_System_Exit->trigger();
    });
}

Q_COREAPP_STARTUP_FUNCTION(chooseExitWhenTold)

// One program in a program folder of its own, its database there, its pictures in pictures.
struct Program {
    Program(const QString& pictures, const QString& busName)
        : folder(QCoreApplication::applicationFilePath())
        , database(folder.path() + QStringLiteral("/database/results.db3"))
    {
        ok = bus.start();
        AppSettings settings;
        const QString file = folder.path() + QStringLiteral("/settings/default.AppSettings");
        settings.setChangedBlocked(true);
        ok = ok && settings.load(file);
        settings.database.Type = AppSettings::TypeSQLite3;
        settings.database.SQLite3.Filename = database;
        settings.database.PicturePath = pictures;
        ok = ok && settings.save(file);
        process = std::make_unique<ProgramUnderTest>(bus, busName);
    }

    QString databaseKey() const
    {
        const QVariantList keys = DatabaseTestSupport::valuesWithoutOpen(
            database, QStringLiteral("SELECT DatabaseKey FROM ZelvorinDatabaseIdentity ORDER BY DatabaseKey"));
        return keys.isEmpty() ? QString() : keys.first().toString();
    }

    PrivateSessionBus bus;
    PrivateProgramFolder folder;
    QString database;
    std::unique_ptr<ProgramUnderTest> process;
    bool ok = false;
};

QString answered(ClientSession& client, const QString& line, int outputs, const QString& value = QStringLiteral("result"))
{
    return client.call(line, outputs).value(value);
}

// Racks in the background and at once, and one stitched tray in the background; true when
// every save answered 0.
bool saveResults(ClientSession& client)
{
    const QString folder = answered(client, QStringLiteral("Application_Get_ProgrammPath"), 1,
                                    QStringLiteral("oProgrammPath"));
    const QString plate = folder + QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif");
    if (answered(client, QStringLiteral("Camera_LoadPicture \"%1\"").arg(plate), 0) != QLatin1String("0")
        || answered(client, QStringLiteral("AnalyseColonies_Start Demo_Plate_gray"), 0) != QLatin1String("0")
        || pollWhile(client, QStringLiteral("AnalyseColonies_CheckRunning"), QStringLiteral("oRunning"),
                     QStringLiteral("true"))
                .value(QStringLiteral("oRunning"))
            != QLatin1String("false"))
        return false;
    for (int save = 0; save < 4; ++save)
        if (answered(client,
                     QStringLiteral("AnalyseColonies_SaveResult %1 END-%2 \"ended\"")
                         .arg(save == 1 ? QStringLiteral("false") : QStringLiteral("true"))
                         .arg(save),
                     1)
            != QLatin1String("0"))
            return false;
    const QString views = folder + QStringLiteral("settings/ImageStitcherDemo/");
    for (int position = 0; position < 6; ++position)
        if (answered(client,
                     QStringLiteral("Camera_LoadPicture \"%1QTray-Plate-0%2.png\"").arg(views).arg(position + 1), 0)
                != QLatin1String("0")
            || answered(client, QStringLiteral("ImageStitcher_AssignPicturePosition %1").arg(position), 0)
                != QLatin1String("0"))
            return false;
    if (answered(client, QStringLiteral("ImageStitcher_Start Demo_QTray-Plate"), 0) != QLatin1String("0")
        || pollWhile(client, QStringLiteral("ImageStitcher_CheckRunning"), QStringLiteral("oRunning"),
                     QStringLiteral("true"))
                .value(QStringLiteral("oRunning"))
            != QLatin1String("false"))
        return false;
    return answered(client, QStringLiteral("ImageStitcher_SaveResult true TRAY-END \"ended\" true true"), 1)
        == QLatin1String("0");
}

// The entries of the work folder that are not the work of the database of that key.
QStringList workNotOf(const QString& pictures, const QString& key)
{
    const QDir work(ResultPictureNames::workFolder(pictures));
    QStringList others;
    for (const QString& name : DatabaseTestSupport::workFolderEntries(pictures)) {
        const QString file = ResultPictureClaims::isClaimFileName(name)
            ? ResultPictureClaims::privateFileNameOf(work.filePath(name))
            : name;
        const ResultPictureNames::Entry entry = ResultPictureNames::classify(file);
        const bool its = Process_LifeLock::isFileOfScope(name, key)
            || (entry.type == ResultPictureNames::Entry::PrivateFile && entry.databaseKey == key);
        if (!its)
            others.append(name);
    }
    return others;
}

// Every picture the database's rows name is there.
QStringList picturesMissing(const Program& program)
{
    QStringList missing;
    for (const char* table : {"ZelvorinRack", "ZelvorinImageStitcher", "ZelvorinImageStitcherPicture"})
        for (const QVariant& file : DatabaseTestSupport::valuesWithoutOpen(
                 program.database, QStringLiteral("SELECT PictureFilePath FROM %1").arg(QLatin1String(table))))
            if (!QFileInfo::exists(file.toString()))
                missing.append(file.toString());
    return missing;
}

} // namespace

class tst_ProgramEndLeavesNoPictureWork : public QObject {
    Q_OBJECT
private slots:
    void nothingLeftAfterTheEnd_data();
    void nothingLeftAfterTheEnd();

private:
    void start(Program& program, bool byRelease);
    void end(Program& program, ClientSession& client, bool byRelease);
};

void tst_ProgramEndLeavesNoPictureWork::start(Program& program, bool byRelease)
{
    QVERIFY(program.ok);
    program.process->start(byRelease ? QStringList{QStringLiteral("-activex")} : QStringList(),
                           program.folder.programPath());
    QVERIFY(program.process->waitForService());
}

void tst_ProgramEndLeavesNoPictureWork::end(Program& program, ClientSession& client, bool byRelease)
{
    client.finish();
    QCOMPARE(client.exitCode(), 0);
    if (!byRelease) {
        // Released while its window is shown, the program goes on until the operator ends it.
        QCOMPARE(program.process->process().state(), QProcess::Running);
        program.process->process().write("exit\n");
    }
    QVERIFY(program.process->waitForExit());
    QCOMPARE(program.process->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process->process().exitCode(), 0);
    QCOMPARE(picturesMissing(program), QStringList());
    QCOMPARE(DatabaseTestSupport::planRowsLeft(program.database), 0);
}

void tst_ProgramEndLeavesNoPictureWork::nothingLeftAfterTheEnd_data()
{
    QTest::addColumn<bool>("byRelease");
    QTest::addColumn<bool>("second");
    QTest::newRow("last release") << true << false;
    QTest::newRow("operator's Exit") << false << false;
    QTest::newRow("last release, a second program beside") << true << true;
    QTest::newRow("operator's Exit, a second program beside") << false << true;
}

void tst_ProgramEndLeavesNoPictureWork::nothingLeftAfterTheEnd()
{
    QFETCH(bool, byRelease);
    QFETCH(bool, second);
    QTemporaryDir shared;
    const QString pictures = shared.filePath(QStringLiteral("pictures"));
    Program first(pictures, QStringLiteral("watcher-first"));
    start(first, byRelease);
    std::unique_ptr<Program> other;
    if (second) {
        other = std::make_unique<Program>(pictures, QStringLiteral("watcher-second"));
        start(*other, byRelease);
    }
    if (QTest::currentTestFailed())
        return;

    ClientSession client(first.bus.environment());
    QVERIFY(client.started());
    std::unique_ptr<ClientSession> otherClient;
    if (other) {
        otherClient = std::make_unique<ClientSession>(other->bus.environment());
        QVERIFY(otherClient->started());
        QVERIFY(saveResults(*otherClient));
    }
    QVERIFY(saveResults(client));
    end(first, client, byRelease);
    if (QTest::currentTestFailed())
        return;
    if (other) {
        // Of the second program's work, whatever it still has to do.
        QCOMPARE(workNotOf(pictures, other->databaseKey()), QStringList());
        end(*other, *otherClient, byRelease);
    }
    QCOMPARE(DatabaseTestSupport::workFolderEntries(pictures), QStringList());
}

int main(int argc, char** argv)
{
    if (ProgramEntry::isStartedAsProgram(argv[0])) {
        g_asProgram = true;
        return ProgramEntry::run(argc, argv);
    }
    QApplication app(argc, argv);
    tst_ProgramEndLeavesNoPictureWork test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProgramEndLeavesNoPictureWork.moc"
