/*
 * Decides from the command line whether the process changes its registration, writes its interface
 * description or runs the program with an automation server in it. For a run, the settings go into
 * g_pending before applicationMain starts; the startup function that Qt calls inside the
 * application object's constructor takes them from there and makes g_server.
 * leaveWithTheApplication keeps a result in g_result, and leave ends the process with it when the
 * application object is destroyed.
 */
#include "Automation_Entry.h"

#include "Automation_BusNames.h"
#include "Automation_InterfaceDescription.h"
#include "Automation_Registration.h"
#include "Automation_Server.h"
#include "QAxFactory.h"
#include "ReplacingFile.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Carries run's settings to makeServerWithApplication, which Qt calls without arguments. pending
// stays false unless run set it, so an application object made without run gets no server.
struct PendingServer {
    Automation_Entry::FactoryCreator createFactory = nullptr;
    bool startedAsServer = false;
    bool pending = false;
};

PendingServer g_pending;
// Never deleted: it answers clients until the process has ended.
Automation_Server* g_server = nullptr;
int g_result = 0;

// Takes either leading sign and ignores case, but the rest must match whole: -ActiveX and /activex
// are the switch activex, --activex is not. The length is tested first because front needs a
// non-empty word.
bool isSwitch(const QString& word, const char* name)
{
    if (word.size() < 2 || (word.front() != QLatin1Char('-') && word.front() != QLatin1Char('/')))
        return false;
    return QStringView(word).mid(1).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isServerStartSwitch(const QString& word)
{
    return isSwitch(word, "activex") || isSwitch(word, "embedding");
}

void printError(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Runs inside the application object's constructor: the bus needs the application object,
// and a started server must offer its classes before main does anything else.
void makeServerWithApplication()
{
    if (!g_pending.pending)
        return;
    // Cleared first, so a later application object in the same process makes no second server.
    g_pending.pending = false;
    g_server = new Automation_Server(g_pending.createFactory(), QDBusConnection::sessionBus());
    g_server->setStartedAsServer(g_pending.startedAsServer);
    if (g_pending.startedAsServer && !g_server->start(QAxFactory::MultipleInstances)) {
        // No client could ever reach this process, nor release the object that would end
        // it: it ends as soon as its event loop runs.
        printError(QStringLiteral("The automation server cannot offer its classes on the session bus"));
        // exit does nothing while no event loop runs, so it is queued for the loop that main
        // starts later.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

int changeRegistration(const QAxFactory& factory, bool registering)
{
    int result = 0;
    const QStringList keys = factory.featureList();
    for (const QString& key : keys) {
        const QString name = Automation_BusNames::serviceName(factory.applicationName(), key);
        QString error;
        const bool done = registering ? Automation_Registration::write(name, Automation_Entry::programFilePath(),
                                                                       {QStringLiteral("-activex")}, error)
                                      : Automation_Registration::remove(name, error);
        // A failure is reported and the loop goes on, so the other classes are still handled; one
        // failure makes the result 1.
        if (!done) {
            printError(QStringLiteral("%1: %2").arg(Automation_Registration::activationFilePath(name), error));
            result = 1;
        }
    }
    return result;
}

int dumpInterface(const QAxFactory& factory, const QString& fileName, const QString& version)
{
    if (!ReplacingFile::write(fileName, Automation_InterfaceDescription::document(factory, version))) {
        printError(QStringLiteral("%1: cannot be written").arg(fileName));
        return 1;
    }
    return 0;
}

[[noreturn]] void leave()
{
    // quick_exit runs no static destructors and need not flush the standard streams, so buffered
    // output is written here.
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    // The check of a normal end, which a quick exit leaves out.
    __lsan_do_leak_check();
#endif
    std::quick_exit(g_result);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(makeServerWithApplication)

Automation_CommandLine Automation_CommandLine::parse(const QStringList& arguments)
{
    Automation_CommandLine result;
    // The first action wins: -regserver -unregserver registers.
    auto setAction = [&result](Action action) {
        if (result.action == Run)
            result.action = action;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (isServerStartSwitch(word)) {
            result.startedAsServer = true;
        } else if (isSwitch(word, "regserver")) {
            setAction(RegisterServer);
        } else if (isSwitch(word, "unregserver")) {
            setAction(UnregisterServer);
        } else if (isSwitch(word, "dumpidl")) {
            if (i + 1 < arguments.size()) {
                // Must come before setAction, which changes the action tested here. A second
                // -dumpidl still uses up its file word but changes nothing: -dumpidl a -dumpidl b
                // writes a.
                if (result.action == Run)
                    result.interfaceFile = arguments.at(i + 1);
                setAction(DumpInterface);
                ++i;
            } else {
                setAction(SyntaxError);
            }
        } else if (isSwitch(word, "version") && result.action == DumpInterface) {
            // Reached only after -dumpidl; elsewhere -version is left to the program as an
            // ordinary word.
            if (i + 1 < arguments.size())
                result.version = arguments.at(++i);
        } else {
            result.programArguments << word;
        }
    }
    return result;
}

int Automation_Entry::run(int argc, char* argv[], FactoryCreator createFactory, ApplicationMain applicationMain)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Automation_CommandLine commandLine = Automation_CommandLine::parse(arguments);

    switch (commandLine.action) {
    case Automation_CommandLine::SyntaxError: {
        const QString program = QFileInfo(programFilePath()).fileName();
        printError(QStringLiteral("Wrong commandline syntax: %1 -dumpidl <idl file> [-version <x.y.z>]").arg(program));
        return 1;
    }
    case Automation_CommandLine::RegisterServer:
    case Automation_CommandLine::UnregisterServer: {
        const std::unique_ptr<QAxFactory> factory(createFactory());
        return changeRegistration(*factory, commandLine.action == Automation_CommandLine::RegisterServer);
    }
    case Automation_CommandLine::DumpInterface: {
        const std::unique_ptr<QAxFactory> factory(createFactory());
        return dumpInterface(*factory, commandLine.interfaceFile, commandLine.version);
    }
    case Automation_CommandLine::Run:
        break;
    }

    g_pending = {createFactory, commandLine.startedAsServer, true};
    // main sees the other words only, as the application object does.
    std::vector<char*> programArgv{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!isServerStartSwitch(QString::fromLocal8Bit(argv[i])))
            programArgv.push_back(argv[i]);
    }
    // Counted before the closing null, as main expects: prog -activex x gives 2, with prog and x.
    // The array must live until applicationMain returns, since the application object keeps
    // pointing to it.
    int programArgc = int(programArgv.size());
    programArgv.push_back(nullptr);
    return applicationMain(programArgc, programArgv.data());
}

void Automation_Entry::leaveWithTheApplication(int result)
{
    g_result = result;
    // Post routines run in the application object's destructor. leave does not return from there,
    // so what main has after that point is not run.
    qAddPostRoutine(&leave);
}

QString Automation_Entry::programFilePath()
{
    // The link names the running executable and needs no application object, which run has not
    // made when it registers the classes.
    const QString running = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!running.isEmpty())
        return running;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}
