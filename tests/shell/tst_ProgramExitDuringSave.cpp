// The operator's Exit while his own save of the stitched tray still runs, with the program as a
// process on a laptop's screen, with and without a window manager: the window and every panel
// go at once and nothing of the program shows again; the save completes (its rack and picture
// are in the database for the next start, its message goes to the log) and the program ends as
// soon as the picture is written. Its save is not cut short by the bound of the wait for the
// calls that clients left, however long the picture takes.
//
// This test program is the program too: started under the program's name from a program
// folder, it runs the program's own entry. Told on its input, it does what the operator does
// (floats a panel, runs the stitcher demo, saves with a description, chooses Exit), holds the
// save's picture once written until told "release" (telling "held", then "written"), and tells
// on its output which of its windows the X server has mapped and every window it shows after
// the main window went. Given a shorter bound for the clients' calls, it tells when twice that
// bound has passed since the Exit, on its own clock.

#include "AutomationState.h"
#include "ColonyAnalyserGui.h"
#include "HeldPictureWriting.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"
#include "MainWindowGui.h"
#include "MessageBox_Helper.h"
#include "ProgramEntry.h"
#include "ProgramInputLines.h"
#include "ProgramUnderTest.h"
#include "ScreenOfSize.h"
#include "../database/DatabaseTestSupport.h"
#include "ui_MainWindowGui.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace {

const QSize kLaptop(1366, 768);
const char* const kPrefix = "exit-test: ";
const char* const kDescription = "left at the Exit";

bool g_asProgram = false;

// The end follows the picture's write at once: a few tenths of a second here. Room for a
// sanitizer build on a busy machine, and far below the two minutes the clients' calls are given.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int EndAfterWriteMs = 30000;
#else
constexpr int EndAfterWriteMs = 10000;
#endif

// ---- In the program ----

// The clients' bound the test set, 0 for the program's own.
int g_callsEndBoundMs = 0;

// One write a line: the picture's hold tells from the thread that writes it.
void tell(const QByteArray& line)
{
    const QByteArray text = kPrefix + line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        qWarning("the test was not told \"%s\"", line.constData());
}

MainWindowGui* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindowGui*>(widget))
            return window;
    }
    return nullptr;
}

// The program's top-level windows that the X server shows (has mapped), by class.
QByteArray mappedWindows()
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    QByteArrayList mapped;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!connection || !widget->internalWinId())
            continue;
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, xcb_window_t(widget->internalWinId())), nullptr);
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED)
            mapped << widget->metaObject()->className();
        std::free(attributes);
    }
    return mapped.join(',');
}

// The main window's first show and its end, and every window shown after it went.
class AfterTheWindow : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        const bool main = qobject_cast<MainWindowGui*>(widget);
        if (event->type() == QEvent::Show && main && !m_shown) {
            m_shown = true;
            tell("window shown");
        } else if (event->type() == QEvent::Hide && main && !m_gone) {
            m_gone = true;
            tell("window closed");
        } else if (event->type() == QEvent::Show && m_gone) {
            tell(QByteArray("shown ") + widget->metaObject()->className() + ' ' + widget->windowTitle().toUtf8());
        }
        return false;
    }

private:
    bool m_shown = false;
    bool m_gone = false;
};

// The stitcher demo's tray, stitched and analysed on the Colony Analyser page.
bool trayAnalysed(MainWindowGui& window)
{
    bool stitching = true;
    bool analysing = true;
    return window.ImageStitcher_CheckRunning(stitching) == 0 && !stitching
        && window.AnalyseColonies_CheckRunning(analysing) == 0 && !analysing
        && !window.colonyAnalyserGui()->rack().containers.empty();
}

// Ctrl+S with the description once the demo's analysis is over; the save's picture is held.
void saveWhenAnalysed(MainWindowGui* window)
{
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll] {
        if (!trayAnalysed(*window))
            return;
        poll->stop();
        poll->deleteLater();
        HeldPictureWriting::armed() = true;
        window->form()->m_QAction_Menubar_Analyse_Database_Save->trigger();
        tell("saving");
    });
    poll->start(50);
}

// A line of the test: "float <panel>", "demo", "save", "bound <ms>", "exit", "report", "release".
void act(const QByteArray& line)
{
    MainWindowGui* window = mainWindow();
    if (!window)
        return;
    if (line == "release") {
        HeldPictureWriting::released().release();
    } else if (line == "report") {
        tell("mapped " + mappedWindows());
    } else if (line == "demo") {
        window->form()->m_QAction_Menubar_Stitcher_Demo_QTrayPlate->trigger();
        tell("done");
    } else if (line == "save") {
        saveWhenAnalysed(window);
    } else if (line.startsWith("bound ")) {
        g_callsEndBoundMs = line.mid(6).toInt();
        setCallsEndBound(g_callsEndBoundMs);
    } else if (line == "exit") {
        window->form()->m_QAction_Menubar_System_Exit->trigger();
        if (g_callsEndBoundMs > 0)
            QTimer::singleShot(2 * g_callsEndBoundMs, qApp, [] { tell("past the bound"); });
    } else if (line.startsWith("float ")) {
        const QByteArray panel = line.mid(6);
        QDockWidget* dock = panel == "colony" ? window->colonySettingsDock()
            : panel == "camera"               ? window->cameraSettingsDock()
                                              : window->imageStitcherSettingsDock();
        dock->show();
        dock->setFloating(true);
        tell("done");
    }
}

void actAsOperator()
{
    if (!g_asProgram)
        return;
    HeldPictureWriting::holdMilliseconds() = ProgramUnderTest::TimeoutMs;
    Halcon_PictureSpool::setStepHook([](const char* step) {
        const bool held = qstrcmp(step, "written") == 0 && HeldPictureWriting::armed();
        if (held)
            tell("held");
        HeldPictureWriting::hook(step);
        if (held)
            tell("written");
    });
    // A box is told, and answered as nobody answering would: none ever waits.
    MessageBox_Helper::setAnswerFunction([](const MessageBox_Helper::Request& request) {
        const QString box = QStringLiteral("box %1: %2").arg(request.title, request.text);
        tell(QString(box).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8());
        return MessageBox_Helper::defaultAnswer(request);
    });
    // The save's description as the operator types it; no other dialog is expected.
    MessageBox_Helper::setDialogFunction([](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return dialog->exec();
        input->setTextValue(QString::fromLatin1(kDescription));
        return int(QDialog::Accepted);
    });
    auto* watch = new AfterTheWindow(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { tell("quitting mapped " + mappedWindows()); });
    ProgramInputLines::onEachLine(&act);
}

Q_COREAPP_STARTUP_FUNCTION(actAsOperator)

// ---- In the test ----

// The program, started in a folder of its own on the X server, as the operator starts it.
class OperatorsProgram {
public:
    OperatorsProgram(const PrivateSessionBus& bus, const ScreenOfSize::XServer& server)
        : m_folder(QCoreApplication::applicationFilePath())
    {
        QProcessEnvironment environment = bus.environment();
        server.addTo(environment);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path() + QStringLiteral("/config"));
        m_process.setProcessEnvironment(environment);
        m_process.start(m_folder.programPath(), QStringList());
        m_process.waitForStarted(ProgramUnderTest::TimeoutMs);
    }

    ~OperatorsProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(ProgramUnderTest::TimeoutMs);
        }
    }

    // Tells the program a line of the test.
    void operate(const QByteArray& line) { m_process.write(line + '\n'); }

    // The rest of the next line the program tells that begins with what; none when it ended,
    // quit or told none in time.
    std::optional<QByteArray> told(const QByteArray& what)
    {
        const QDeadlineTimer guard(ProgramUnderTest::TimeoutMs);
        for (qsizetype next = m_lines.size();; ++next) {
            while (next == m_lines.size()) {
                if (!readLine() && (guard.hasExpired() || m_process.state() != QProcess::Running
                                    || !m_process.waitForReadyRead(int(guard.remainingTime()))))
                    return std::nullopt;
            }
            if (m_lines.at(next).startsWith(what))
                return m_lines.at(next).mid(what.size()).trimmed();
            if (m_lines.at(next).startsWith("quitting"))
                return std::nullopt;
        }
    }

    // Every line the program told; once it ended, all it told.
    QByteArrayList lines()
    {
        while (readLine()) {
        }
        return m_lines;
    }

    QProcess& process() { return m_process; }
    QString folder() const { return m_folder.path(); }
    QByteArray log() { return m_log += m_process.readAllStandardError(); }
    // For a failure: what the program told and logged so far.
    QByteArray said() { return lines().join('\n') + "\nlog:\n" + log(); }

private:
    // One more line of the program's own, when it has told one.
    bool readLine()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith(kPrefix)) {
                m_lines << line.mid(qsizetype(qstrlen(kPrefix)));
                return true;
            }
        }
        return false;
    }

    PrivateProgramFolder m_folder;
    QProcess m_process;
    QByteArrayList m_lines;
    QByteArray m_log;
};

} // namespace

Q_DECLARE_METATYPE(ScreenOfSize::Windows)

class tst_ProgramExitDuringSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exitWhileTheOperatorSaves_data();
    void exitWhileTheOperatorSaves();

private:
    PrivateSessionBus m_bus;
};

void tst_ProgramExitDuringSave::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
}

void tst_ProgramExitDuringSave::exitWhileTheOperatorSaves_data()
{
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    QTest::addColumn<QByteArrayList>("floating");
    // The clients' bound the program is given, 0 for its own; the picture is held past it.
    QTest::addColumn<int>("callsEndBoundMs");
    QTest::newRow("framed, panels docked") << ScreenOfSize::Windows::Framed << QByteArrayList() << 0;
    QTest::newRow("framed, panels floating")
        << ScreenOfSize::Windows::Framed << QByteArrayList{"colony", "camera", "stitcher"} << 0;
    QTest::newRow("unmanaged, a panel floating")
        << ScreenOfSize::Windows::Unmanaged << QByteArrayList{"colony"} << 0;
    QTest::newRow("framed, the picture held past the clients' bound")
        << ScreenOfSize::Windows::Framed << QByteArrayList() << 500;
}

void tst_ProgramExitDuringSave::exitWhileTheOperatorSaves()
{
    QFETCH(ScreenOfSize::Windows, windows);
    QFETCH(QByteArrayList, floating);
    QFETCH(int, callsEndBoundMs);
    const ScreenOfSize::XServer server(kLaptop, windows);
    if (!server.isRunning())
        QSKIP(qPrintable(QStringLiteral("no X server: ") + server.error()));
    OperatorsProgram program(m_bus, server);
    QVERIFY2(program.told("window shown"), program.said().constData());
    for (const QByteArray& panel : floating) {
        program.operate("float " + panel);
        QVERIFY2(program.told("done"), program.said().constData());
    }
    program.operate("demo");
    program.operate("save");
    QVERIFY2(program.told("held"), program.said().constData());
    if (callsEndBoundMs > 0)
        program.operate("bound " + QByteArray::number(callsEndBoundMs));

    // The save's picture is written and held there: the save goes on after the Exit.
    program.operate("exit");
    QVERIFY2(program.told("window closed"), program.said().constData());
    if (callsEndBoundMs > 0)
        QVERIFY2(program.told("past the bound"), program.said().constData());
    program.operate("report");
    const std::optional<QByteArray> mapped = program.told("mapped");
    QVERIFY(mapped);
    QCOMPARE(*mapped, QByteArray());
    QElapsedTimer sinceWritten;
    sinceWritten.start();
    program.operate("release");
    QVERIFY2(program.process().waitForFinished(EndAfterWriteMs), program.said().constData());
    const qint64 endMs = sinceWritten.elapsed();
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    qInfo("ended %lld ms after the picture was written", endMs);
    // Nothing of the program showed again once the main window went, no box was asked, and
    // nothing was left on screen as it ended.
    const QByteArrayList lines = program.lines();
    // It ended only after the picture was written.
    QCOMPARE(lines.mid(lines.indexOf("window closed") + 1).join(" | "),
             QByteArray(callsEndBoundMs > 0 ? "past the bound | " : "") + "mapped | written | quitting mapped");

    // The rack the save stored, with its picture, for the next start; its message in the log.
    const QString database = program.folder() + QStringLiteral("/database/zelvorin.db3");
    const QVariantList pictures = DatabaseTestSupport::valuesWithoutOpen(
        database, QStringLiteral("SELECT PictureFilePath FROM ZelvorinRack WHERE Description = '%1'")
                      .arg(QLatin1String(kDescription)));
    QCOMPARE(pictures.size(), 1);
    Halcon::Hobject picture;
    QCOMPARE(Halcon_Helper::LoadImageFile(QDir(program.folder()).filePath(pictures.first().toString()), picture),
             Errors::Type_Error(0));
    QCOMPARE(DatabaseTestSupport::planRowsLeft(database), 0);
    QVERIFY2(program.log().contains("Database: The result of analysing is saved to RackID="), program.said().constData());
}

int main(int argc, char** argv)
{
    return ProgramEntry::testMain<tst_ProgramExitDuringSave>(argc, argv, g_asProgram);
}

#include "tst_ProgramExitDuringSave.moc"
