#pragma once

// The test's side of a layout test: the program started as a process on window layout files it
// saved itself, as an operator's machine keeps them, on a laptop's screen with and without a
// window manager.

#include "LayoutOperator.h"
#include "ProgramUnderTest.h"
#include "ScreenOfSize.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

const QSize kLaptop(1366, 768);
const QSize kDesk(1920, 1080);
const ScreenOfSize::Windows kWindows[] = {ScreenOfSize::Windows::Unmanaged, ScreenOfSize::Windows::Framed};

// The program's layout files, by name, with their bytes.
using LayoutFiles = QMap<QString, QByteArray>;

// The names of the files in before whose bytes after does not hold (changed or gone).
inline QStringList rewrittenFiles(const LayoutFiles& before, const LayoutFiles& after)
{
    QStringList rewritten;
    for (auto file = before.cbegin(); file != before.cend(); ++file) {
        if (after.value(file.key()) != file.value())
            rewritten << file.key();
    }
    return rewritten;
}

// Puts the files (by their paths in folder) in folder, in place of all it held.
inline bool putFiles(const QString& folder, const LayoutFiles& files)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (auto file = files.begin(); file != files.end(); ++file) {
        QFile written(folder + QLatin1Char('/') + file.key());
        if (!QDir().mkpath(QFileInfo(written).path()) || !written.open(QIODevice::WriteOnly)
            || written.write(file.value()) != file.value().size())
            return false;
    }
    return true;
}

// The files in folder and in its folders, by their paths there.
inline LayoutFiles filesIn(const QString& folder)
{
    LayoutFiles files;
    const QDir root(folder);
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        QFile file(entries.next());
        const bool read = file.open(QIODevice::ReadOnly);
        files.insert(root.relativeFilePath(file.fileName()), read ? file.readAll() : QByteArray());
    }
    return files;
}

// A program folder with this test program as the program, and its layout files.
class LayoutFolder {
public:
    LayoutFolder()
        : m_folder(QCoreApplication::applicationFilePath())
    {
        QDir().mkpath(windowFolder());
    }

    QString programPath() const { return m_folder.programPath(); }
    QString windowFolder() const { return m_folder.path() + QStringLiteral("/settings/window"); }

    // The environment of a start on that bus and server, with settings of the folder's own.
    QProcessEnvironment environment(const PrivateSessionBus& bus, const ScreenOfSize::XServer& server) const
    {
        QProcessEnvironment environment = bus.environment();
        server.addTo(environment);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path() + QStringLiteral("/config"));
        return environment;
    }

    // The layout files that lie in the folder now.
    LayoutFiles layoutFiles() const
    {
        LayoutFiles files;
        const QDir window(windowFolder());
        for (const QString& name :
             window.entryList({QStringLiteral("*geometry"), QStringLiteral("*.windowstate")}, QDir::Files)) {
            QFile file(window.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, file.readAll());
        }
        return files;
    }

    // The restoring marks, of any start.
    QStringList marks() const
    {
        return QDir(windowFolder()).entryList({QStringLiteral("*.restoring_*")}, QDir::Files);
    }

    bool putLayoutFiles(const LayoutFiles& files) const { return putFiles(windowFolder(), files); }

private:
    PrivateProgramFolder m_folder;
};

// One start of the program: its process, what it tells and what it logs.
class ProgramRun {
public:
    ~ProgramRun() { kill(); }

    bool start(const LayoutFolder& folder, const QProcessEnvironment& environment, const QStringList& arguments = {})
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(folder.programPath(), arguments);
        return m_process.waitForStarted(ProgramUnderTest::TimeoutMs);
    }

    // A start that goes on until its window was first painted.
    bool startPainted(const LayoutFolder& folder, const QProcessEnvironment& environment)
    {
        return start(folder, environment) && !waitFor("painted").isNull();
    }

    // A start that holds its restore of the layout once it has made its mark: killed then, a start
    // that died while it restored.
    bool startHoldingRestore(const LayoutFolder& folder, QProcessEnvironment environment)
    {
        environment.insert(QString::fromLatin1(LayoutOperator::kHoldRestore), QStringLiteral("1"));
        return start(folder, environment) && !waitFor("restoring").isNull();
    }

    // Waits for the program's line that begins with what: its rest, or a null array when the
    // program ended, or said nothing of it in time.
    QByteArray waitFor(const QByteArray& what)
    {
        const QByteArray prefix = "layout-test: " + what;
        const QDeadlineTimer deadline(ProgramUnderTest::TimeoutMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(prefix))
                    return line.mid(prefix.size()).trimmed() + ' ';
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return QByteArray();
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }

    // What the window shows (the program's "state" line), asked until it holds what the check
    // wants or the time is up: the last answer.
    QByteArray stateWhere(const std::function<bool(const QByteArray&)>& wanted, const QByteArray& ask = "report")
    {
        const QDeadlineTimer deadline(ProgramUnderTest::TimeoutMs);
        QByteArray state;
        do {
            m_process.write(ask + '\n');
            state = waitFor("state");
            if (state.isNull() || wanted(state))
                return state;
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return state;
    }

    // A step of the operator's, done.
    bool act(const QByteArray& step)
    {
        m_process.write(step + '\n');
        return !waitFor(step.startsWith("place") ? "placed" : "done").isNull();
    }

    // A question of the test's: the rest of the program's answer, which begins with answer.
    QByteArray ask(const QByteArray& line, const QByteArray& answer)
    {
        m_process.write(line + '\n');
        return waitFor(answer);
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // The operator's Exit: true when the program then ended with 0.
    bool exit()
    {
        m_process.write("exit\n");
        return waitForEnd();
    }

    // True when the program ended with 0.
    bool waitForEnd()
    {
        return m_process.waitForFinished(ProgramUnderTest::TimeoutMs) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    void signal(int number)
    {
        if (isRunning())
            ::kill(pid_t(m_process.processId()), number);
        m_process.waitForFinished(ProgramUnderTest::TimeoutMs);
    }

    void kill() { signal(SIGKILL); }

    // How the program stands: running, or how it ended.
    QString ending() const
    {
        if (isRunning())
            return QStringLiteral("running");
        return m_process.exitStatus() == QProcess::CrashExit
            ? QStringLiteral("crashed: ") + m_process.errorString()
            : QStringLiteral("ended with %1").arg(m_process.exitCode());
    }

    // What the program wrote to its error channel (its log) so far.
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }

private:
    QProcess m_process;
    QByteArray m_log;
};

// The layout files a log says were dropped.
inline QStringList droppedFiles(const QByteArray& log)
{
    QStringList dropped;
    static const QRegularExpression line(QStringLiteral("Window layout file \"settings/window/([^\"]+)\" dropped"));
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromLocal8Bit(log)))
        dropped << match.captured(1);
    return dropped;
}

// The lines of a log about window layouts.
inline QStringList layoutLines(const QByteArray& log)
{
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(log).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Window layout")))
            lines << line;
    }
    return lines;
}

inline bool panelsAsLeft(const QByteArray& state)
{
    return state.contains(" colony docked ") && state.contains(" camera floating ");
}

inline QString windowsName(ScreenOfSize::Windows windows)
{
    return windows == ScreenOfSize::Windows::Framed ? QStringLiteral("framed") : QStringLiteral("unmanaged");
}

Q_DECLARE_METATYPE(ScreenOfSize::Windows)

// The laptop's screen with and without a window manager, each with a bus, and an operator's layout
// made on each.
class LaptopLayouts {
protected:
    // In the test's initTestCase: skips where no X server runs.
    void startLaptops()
    {
        for (const auto windows : kWindows) {
            QVERIFY(m_bus[int(windows)].start());
            m_laptop[int(windows)] = std::make_unique<ScreenOfSize::XServer>(kLaptop, windows);
            if (!laptop(windows).isRunning())
                QSKIP(qPrintable(QStringLiteral("no X server: ") + laptop(windows).error()));
            QString failure;
            m_layout[int(windows)] = madeLayout(windows, {"dock colony", "float camera"}, failure);
            const LayoutFiles& made = m_layout[int(windows)];
            // The main window and both pages keep what the operator left.
            QVERIFY2(made.contains(QStringLiteral("MainWindowGui.windowstate"))
                         && made.contains(QStringLiteral("ColonyAnalyserGui_m_QSplitter_Info.splittergeometry"))
                         && made.contains(QStringLiteral("ImageStitcherGui_splitter.splittergeometry")),
                     qPrintable(windowsName(windows) + QStringLiteral(": ") + made.keys().join(QLatin1Char(' '))
                                + failure));
        }
        // The same files with a window manager as without.
        QCOMPARE(m_layout[1].keys(), m_layout[0].keys());
    }

    ScreenOfSize::XServer& laptop(ScreenOfSize::Windows windows) { return *m_laptop[int(windows)]; }

    // The layout the program saves at the operator's Exit after these steps; none, and why in
    // failure, where the program did not get there.
    LayoutFiles madeLayout(ScreenOfSize::Windows windows, const QList<QByteArray>& steps, QString& failure)
    {
        LayoutFolder folder;
        ProgramRun program;
        const auto failed = [&program, &failure](const QString& where) {
            failure = where + QStringLiteral(" (") + program.ending() + QStringLiteral("), log:\n")
                + QString::fromLocal8Bit(program.log());
            return LayoutFiles();
        };
        if (!program.start(folder, folder.environment(m_bus[int(windows)], laptop(windows))))
            return failed(QStringLiteral("no start"));
        if (program.waitFor("painted").isNull())
            return failed(QStringLiteral("not painted"));
        for (const QByteArray& step : steps) {
            if (!program.act(step))
                return failed(QString::fromLatin1(step));
        }
        if (!program.exit())
            return failed(QStringLiteral("exit"));
        return folder.layoutFiles();
    }

    std::unique_ptr<ScreenOfSize::XServer> m_laptop[2];
    // An operator's layout at 1366 x 768 with one settings panel docked and one floating, made
    // by the program under each kind of windows.
    LayoutFiles m_layout[2];
    PrivateSessionBus m_bus[2];
};
