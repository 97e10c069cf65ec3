// The program started as a process on window layout files it saved itself, as an operator's
// machine keeps them: every start shows the main window and keeps running whichever file is
// missing or damaged, or has a folder in its place, with or without a window manager; only a
// damaged file, or the layout a start died on, is dropped, also in a folder that cannot be
// written; a layout from another screen is kept, its normal size too; floating panels come back
// above the window.
//
// This test program is the program too: started under the program's name from a program
// folder, it runs the program's own entry. Told on its input, it does what the operator does
// (opens, floats or docks a settings panel, places the window, chooses Exit) and tells on its
// output what the window shows.

#include "Gui_Helper.h"
#include "Gui_Helper_ScreenKeeper.h"
#include "MainWindowGui.h"
#include "MessageBox_Helper.h"
#include "PanelsInView.h"
#include "ProgramEntry.h"
#include "ProgramInputLines.h"
#include "ProgramUnderTest.h"
#include "ReadOnlyFolder.h"
#include "ScreenOfSize.h"
#include "ServerPointer.h"
#include "ui_MainWindowGui.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDockWidget>
#include <QScreen>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

const char* const kHoldRestore = "ZELVORIN_TEST_HOLD_RESTORE";
// The folder the program sees as on a file system mounted read-only.
const char* const kReadOnly = "ZELVORIN_TEST_READ_ONLY_FOLDER";
const QSize kLaptop(1366, 768);
const QSize kDesk(1920, 1080);
const ScreenOfSize::Windows kWindows[] = {ScreenOfSize::Windows::Unmanaged, ScreenOfSize::Windows::Framed};

// ---- In the program ----

MainWindowGui* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindowGui*>(widget))
            return window;
    }
    return nullptr;
}

// The settings panels by the names the test gives them, with the View command of each.
struct Panel {
    QString name;
    QDockWidget* dock;
    QAction* command;
};

QList<Panel> panels(MainWindowGui& window)
{
    Ui::MainWindowGui& ui = *window.form();
    return {{QStringLiteral("colony"), window.colonySettingsDock(), ui.m_QAction_Menubar_View_ColonySettings},
            {QStringLiteral("camera"), window.cameraSettingsDock(), ui.m_QAction_Menubar_View_CameraSettings},
            {QStringLiteral("stitcher"), window.imageStitcherSettingsDock(),
             ui.m_QAction_Menubar_View_ImageStitcherSettings}};
}

void tell(const QByteArray& line)
{
    std::fputs((QByteArrayLiteral("layout-test: ") + line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The top-level windows the window manager stacks, bottom first (_NET_CLIENT_LIST_STACKING);
// empty where none does.
QList<quint32> stackingOrder()
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    static const char name[] = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    std::free(atom);
    QList<quint32> order;
    if (reply && reply->format == 32) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            order << windows[i];
    }
    std::free(reply);
    return order;
}

// What the window shows now, in one line: "maximised 1 window 0,0 1366x740 colony docked camera
// floating above within stitcher hidden": each panel docked (and "outside" where the operator
// does not see it), floating or hidden; a floating one above the main window in the manager's
// stacking and within the screen's available area.
QByteArray describe(MainWindowGui& window)
{
    const QRect available = window.screen()->availableGeometry();
    const QList<quint32> order = stackingOrder();
    const QRect frame = Gui_Helper_ScreenKeeper::frame(&window);
    QByteArray line = "maximised " + QByteArray::number(window.isMaximized() ? 1 : 0) + " window "
        + QByteArray::number(frame.x()) + ',' + QByteArray::number(frame.y()) + ' '
        + QByteArray::number(frame.width()) + 'x' + QByteArray::number(frame.height());
    for (const Panel& panel : panels(window)) {
        line += ' ' + panel.name.toLatin1() + ' ';
        if (!panel.dock->isVisible()) {
            line += "hidden";
            continue;
        }
        if (!panel.dock->isFloating()) {
            line += PanelsInView::inView(window, panel.dock) ? "docked" : "docked outside";
            continue;
        }
        line += "floating";
        const qsizetype own = order.indexOf(quint32(panel.dock->winId()));
        if (own >= 0 && own > order.indexOf(quint32(window.winId())))
            line += " above";
        if (available.contains(Gui_Helper_ScreenKeeper::frame(panel.dock)))
            line += " within";
    }
    return line;
}

// The program's own mark, sent to itself through the X server: once it comes back, every event
// the server had for the program before it has been handled.
class ServerMark : public QObject, public QAbstractNativeEventFilter {
public:
    explicit ServerMark(QCoreApplication* application)
        : QObject(application)
    {
        application->installNativeEventFilter(this);
    }

    void send(xcb_window_t window)
    {
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return tell("synced");
        if (m_atom == XCB_ATOM_NONE) {
            static const char name[] = "ZELVORIN_TEST_SYNC";
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
            m_atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(atom);
        }
        xcb_client_message_event_t mark{};
        mark.response_type = XCB_CLIENT_MESSAGE;
        mark.format = 32;
        mark.window = window;
        mark.type = m_atom;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
        xcb_flush(connection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE
            || m_atom == XCB_ATOM_NONE || reinterpret_cast<const xcb_client_message_event_t*>(event)->type != m_atom)
            return false;
        // After what the toolkit took from the server before the mark has reached the windows.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { tell("synced"); }, Qt::QueuedConnection);
        return true;
    }

private:
    static xcb_connection_t* x11Connection()
    {
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }

    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

// The application owns it.
ServerMark* g_mark = nullptr;

// The window of a floating panel: "panel <window>", or "panel 0" while it is docked or hidden.
QByteArray windowOf(const QDockWidget& dock)
{
    return "panel " + QByteArray::number(dock.isVisible() && dock.isFloating() ? quint32(dock.winId()) : 0);
}

// Where the operator takes a docked panel by its title bar: "title <window> x y", the point in
// that window's own coordinates.
QByteArray titleOf(MainWindowGui& window, QDockWidget& dock)
{
    const int titleBottom = dock.widget() ? dock.widget()->geometry().top() : 0;
    const QPoint grip = dock.mapTo(&window, QPoint(dock.width() / 3, titleBottom / 2));
    return "title " + QByteArray::number(quint32(window.winId())) + ' ' + QByteArray::number(grip.x()) + ' '
        + QByteArray::number(grip.y());
}

// The window's own area and whether it is maximised: "maximised 0 client 362,113 1000x650".
QByteArray describeClient(const MainWindowGui& window)
{
    const QRect client = window.geometry();
    return "maximised " + QByteArray::number(window.isMaximized() ? 1 : 0) + " client " + QByteArray::number(client.x())
        + ',' + QByteArray::number(client.y()) + ' ' + QByteArray::number(client.width()) + 'x'
        + QByteArray::number(client.height());
}

// A line of the test: "open colony", "float colony", "dock camera", "place 60 50 1200 650",
// "unmaximise", "report", "client", "exit", "reset", "title colony", "panel colony", "sync".
void act(const QByteArray& line)
{
    MainWindowGui* window = mainWindow();
    if (!window)
        return;
    const QList<QByteArray> words = line.trimmed().split(' ');
    const QByteArray& verb = words.value(0);
    if (verb == "sync") {
        if (g_mark)
            g_mark->send(xcb_window_t(window->winId()));
    } else if (verb == "title" || verb == "panel") {
        for (const Panel& panel : panels(*window)) {
            if (panel.name.toLatin1() == words.value(1))
                tell(verb == "title" ? titleOf(*window, *panel.dock) : windowOf(*panel.dock));
        }
    } else if (verb == "report") {
        tell("state " + describe(*window));
    } else if (verb == "client") {
        tell("state " + describeClient(*window));
    } else if (verb == "unmaximise") {
        window->showNormal();
        tell("done");
    } else if (verb == "exit") {
        window->form()->m_QAction_Menubar_System_Exit->trigger();
    } else if (verb == "place" && words.size() == 5) {
        window->showNormal();
        window->setGeometry(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
        // The window's layout may ask for more room than the place gave.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        tell("placed");
    } else if (verb == "reset") {
        window->form()->m_QAction_Menubar_View_ResetWindowLayout->trigger();
        tell("done");
    } else if (verb == "open" || verb == "float" || verb == "dock") {
        for (const Panel& panel : panels(*window)) {
            if (panel.name.toLatin1() != words.value(1))
                continue;
            if (panel.dock->isHidden())
                panel.command->trigger();
            if (verb != "open")
                panel.dock->setFloating(verb == "float");
        }
        tell("done");
    }
}

// Tells "painted" once the main window was first painted, and holds a restore at its start
// where the test asks for it (the start that then dies while it restores).
class Operator : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && qobject_cast<MainWindowGui*>(watched)) {
            m_painted = true;
            // After the passes that the first paint set going.
            QMetaObject::invokeMethod(this, [] { tell("painted"); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_painted = false;
};

void holdRestore(const QString&)
{
    tell("restoring");
    for (;;)
        ::pause();
}

bool g_asProgram = false;

void actAsOperator()
{
    if (!g_asProgram)
        return;
    // Whatever the program asks is answered as nobody answering would: no box ever waits.
    MessageBox_Helper::setAnswerFunction(&MessageBox_Helper::defaultAnswer);
    if (qEnvironmentVariableIsSet(kHoldRestore))
        Gui_Helper::setLayoutRestoreHook(&holdRestore);
    QCoreApplication::instance()->installEventFilter(new Operator(QCoreApplication::instance()));
    g_mark = new ServerMark(QCoreApplication::instance());
    ProgramInputLines::onEachLine(&act);
}

Q_COREAPP_STARTUP_FUNCTION(actAsOperator)

// ---- In the test ----

// The program's layout files, by name, with their bytes.
using LayoutFiles = QMap<QString, QByteArray>;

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

    bool putLayoutFiles(const LayoutFiles& files) const
    {
        QDir(windowFolder()).removeRecursively();
        QDir().mkpath(windowFolder());
        for (auto file = files.begin(); file != files.end(); ++file) {
            QFile written(windowFolder() + QLatin1Char('/') + file.key());
            if (!written.open(QIODevice::WriteOnly) || written.write(file.value()) != file.value().size())
                return false;
        }
        return true;
    }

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

    // A start that holds its restore of the layout once it has made its mark: killed then, a start
    // that died while it restored.
    bool startHoldingRestore(const LayoutFolder& folder, QProcessEnvironment environment)
    {
        environment.insert(QString::fromLatin1(kHoldRestore), QStringLiteral("1"));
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

// What stands in a layout file's place: the file damaged, or no file.
const char* const kDamages[] = {"missing", "text", "cut to half", "an empty folder", "a folder that holds a file"};
// Damage of the main window's state that Qt takes, found by mutation loops over such states: its
// panels lose their places in the window.
const char* const kStateDamages[] = {"no dock areas"};

bool isFolderDamage(const QString& damage)
{
    return damage.contains(QLatin1String("folder"));
}

// The bytes of a damaged copy of made, for the damages above that are bytes.
QByteArray damagedCopy(const QByteArray& made, const QString& damage)
{
    if (damage == QLatin1String("text"))
        return "this is not a layout";
    if (damage == QLatin1String("cut to half"))
        return made.left(made.size() / 2);
    // The state's version marker and number, and nothing after.
    if (damage == QLatin1String("no dock areas"))
        return made.left(8);
    return QByteArray();
}

// The layout files a log says were dropped.
QStringList droppedFiles(const QByteArray& log)
{
    QStringList dropped;
    static const QRegularExpression line(QStringLiteral("Window layout file \"settings/window/([^\"]+)\" dropped"));
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromLocal8Bit(log)))
        dropped << match.captured(1);
    return dropped;
}

// A geometry record (Qt's third version) as the program saves it with its window maximised on a
// desk screen (1920 x 1080), over that normal place and size.
QByteArray maximisedOnDesk(QByteArray record, const QRect& normal)
{
    const QRect desk(0, 0, 1920, 1080);
    QDataStream stream(&record, QIODevice::ReadWrite);
    stream.setVersion(QDataStream::Qt_4_0);
    // After the magic number and the versions: the frame, the normal geometry, the screen's
    // number, maximised, full screen, the screen's width and the window's geometry.
    stream.device()->seek(8);
    stream << desk << normal << qint32(0) << quint8(1) << quint8(0) << qint32(desk.width()) << desk;
    return record;
}

// The normal geometry a geometry record holds.
QRect normalGeometryOf(const QByteArray& record)
{
    QDataStream stream(record);
    stream.setVersion(QDataStream::Qt_4_0);
    stream.device()->seek(8 + 16);
    QRect normal;
    stream >> normal;
    return normal;
}

// The layout files a log says are not read, for what stands in their place.
QStringList notReadFiles(const QByteArray& log)
{
    QStringList notRead;
    static const QRegularExpression line(QStringLiteral("Window layout file \"settings/window/([^\"]+)\" not read"));
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromLocal8Bit(log)))
        notRead << match.captured(1);
    return notRead;
}

// The lines of a log about window layouts.
QStringList layoutLines(const QByteArray& log)
{
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(log).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Window layout")))
            lines << line;
    }
    return lines;
}

bool panelsAsLeft(const QByteArray& state)
{
    return state.contains(" colony docked ") && state.contains(" camera floating ");
}

QString windowsName(ScreenOfSize::Windows windows)
{
    return windows == ScreenOfSize::Windows::Framed ? QStringLiteral("framed") : QStringLiteral("unmanaged");
}

} // namespace

Q_DECLARE_METATYPE(ScreenOfSize::Windows)

class tst_ProgramWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsFromAnyLayoutFile_data();
    void startsFromAnyLayoutFile();
    void layoutKeptWhereNoStartDied_data();
    void layoutKeptWhereNoStartDied();
    void startKilledWhileRestoringGoesOnWithout();
    void layoutKeptBesideARestoreUnderWay();
    void readOnlyLayoutFolder_data();
    void readOnlyLayoutFolder();
    void layoutFromAnotherScreenIsKept();
    void floatingPanelsStandAboveTheWindow_data();
    void floatingPanelsStandAboveTheWindow();
    void draggedOutPanelComesBackWhereLeft_data();
    void draggedOutPanelComesBackWhereLeft();
    void maximisedLayoutKeepsItsNormalSize_data();
    void maximisedLayoutKeepsItsNormalSize();

private:
    ScreenOfSize::XServer& laptop(ScreenOfSize::Windows windows) { return *m_laptop[int(windows)]; }
    // The layout the program saves at the operator's Exit after these steps; none, and why in
    // failure, where the program did not get there.
    LayoutFiles madeLayout(ScreenOfSize::Windows windows, const QList<QByteArray>& steps, QString& failure);

    std::unique_ptr<ScreenOfSize::XServer> m_laptop[2];
    // An operator's layout at 1366 x 768 with one settings panel docked and one floating, made
    // by the program under each kind of windows.
    LayoutFiles m_layout[2];
    // The table's rows start the program in one folder for each kind of windows, on one bus.
    std::unique_ptr<LayoutFolder> m_folder[2];
    PrivateSessionBus m_bus[2];
};

void tst_ProgramWindowLayout::initTestCase()
{
    for (const auto windows : kWindows) {
        QVERIFY(m_bus[int(windows)].start());
        m_laptop[int(windows)] = std::make_unique<ScreenOfSize::XServer>(kLaptop, windows);
        if (!laptop(windows).isRunning())
            QSKIP(qPrintable(QStringLiteral("no X server: ") + laptop(windows).error()));
        QString failure;
        m_layout[int(windows)] = madeLayout(windows, {"dock colony", "float camera"}, failure);
        m_folder[int(windows)] = std::make_unique<LayoutFolder>();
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

LayoutFiles tst_ProgramWindowLayout::madeLayout(ScreenOfSize::Windows windows, const QList<QByteArray>& steps,
                                                QString& failure)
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

void tst_ProgramWindowLayout::startsFromAnyLayoutFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    const auto row = [](const QString& file, const char* damage) {
        const QString damageName = QString::fromLatin1(damage);
        QTest::newRow(qPrintable(file + QLatin1Char(' ') + damageName)) << file << damageName;
    };
    for (const QString& file : m_layout[int(ScreenOfSize::Windows::Unmanaged)].keys()) {
        for (const char* damage : kDamages)
            row(file, damage);
    }
    for (const char* damage : kStateDamages)
        row(QStringLiteral("MainWindowGui.windowstate"), damage);
}

// Two starts in a row, each on the layout the last left, without and with a window manager (the
// two programs side by side): each shows the main window with every shown panel in view and keeps
// running; the first drops a damaged file with a line in the log, and an empty folder in a file's
// place, so that the second saves that file as it ends. A folder that holds something stays, with
// a line in the log at each start. The other files are kept, and both starts apply them.
void tst_ProgramWindowLayout::startsFromAnyLayoutFile()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    const bool stateKept = file != QLatin1String("MainWindowGui.windowstate");
    const bool held = damage == QLatin1String("a folder that holds a file");
    const QString heldFile = QStringLiteral("operator's notes");
    for (const auto windows : kWindows) {
        const LayoutFiles& made = m_layout[int(windows)];
        LayoutFiles damaged = made;
        damaged.remove(file);
        if (damage != QLatin1String("missing") && !isFolderDamage(damage)) {
            damaged[file] = damagedCopy(made[file], damage);
            QVERIFY2(!damaged[file].isEmpty(), qPrintable(damage));
        }
        const LayoutFolder& folder = *m_folder[int(windows)];
        QVERIFY(folder.putLayoutFiles(damaged));
        const QDir entry(folder.windowFolder() + QLatin1Char('/') + file);
        if (isFolderDamage(damage))
            QVERIFY(QDir().mkdir(entry.path()));
        if (held)
            QVERIFY(QFile(entry.filePath(heldFile)).open(QIODevice::WriteOnly));
    }

    for (int start = 1; start <= 2; ++start) {
        ProgramRun programs[2];
        for (const auto windows : kWindows) {
            const LayoutFolder& folder = *m_folder[int(windows)];
            QVERIFY(programs[int(windows)].start(folder, folder.environment(m_bus[int(windows)], laptop(windows))));
        }
        for (const auto windows : kWindows) {
            ProgramRun& program = programs[int(windows)];
            const LayoutFolder& folder = *m_folder[int(windows)];
            const QString which = QStringLiteral("%1, start %2").arg(windowsName(windows)).arg(start);
            QVERIFY2(!program.waitFor("painted").isNull(), qPrintable(which + QStringLiteral(" died: ") + program.log()));
            const QByteArray state =
                program.stateWhere([&](const QByteArray& state) { return !stateKept || panelsAsLeft(state); });
            QVERIFY2(!state.isNull(), qPrintable(which + QStringLiteral(" died: ") + program.log()));
            if (stateKept)
                QVERIFY2(panelsAsLeft(state), qPrintable(which + QStringLiteral(": ") + state));
            // Every panel the operator opens shows in its place.
            QVERIFY(program.act("open colony"));
            const QByteArray opened = program.stateWhere([](const QByteArray&) { return true; });
            QVERIFY2(!opened.contains(" outside ") && !opened.contains(" colony hidden "),
                     qPrintable(which + QStringLiteral(": ") + opened));
            // The second start of a folder's row ends as the operator ends it, and saves its layout.
            const bool saved = start == 2 && isFolderDamage(damage);
            if (saved)
                QVERIFY2(program.exit(), qPrintable(which + QStringLiteral(": ") + program.ending()));
            else
                program.kill();
            const QStringList dropped =
                start == 1 && damage != QLatin1String("missing") && !held ? QStringList{file} : QStringList();
            QCOMPARE(droppedFiles(program.log()), dropped);
            QCOMPARE(notReadFiles(program.log()), held ? QStringList{file} : QStringList());
            const QFileInfo entry(folder.windowFolder() + QLatin1Char('/') + file);
            if (held) {
                QVERIFY2(entry.isDir() && QFileInfo::exists(entry.filePath() + QLatin1Char('/') + heldFile),
                         qPrintable(which));
            } else if (saved) {
                QVERIFY2(entry.isFile(), qPrintable(which));
            }
            if (saved)
                continue;
            LayoutFiles kept = m_layout[int(windows)];
            kept.remove(file);
            QCOMPARE(folder.layoutFiles(), kept);
        }
    }
}

void tst_ProgramWindowLayout::layoutKeptWhereNoStartDied_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("a second hidden server beside") << QStringLiteral("second");
    QTest::newRow("a hidden server ended by SIGTERM") << QStringLiteral("sigterm");
    QTest::newRow("a server ended by its last client") << QStringLiteral("release");
}

// A server's layout, saved as its client hid its window, stays for the next start however the
// servers before lived and ended, as long as none died while it restored it.
void tst_ProgramWindowLayout::layoutKeptWhereNoStartDied()
{
    QFETCH(QString, end);
    ScreenOfSize::XServer& server = laptop(ScreenOfSize::Windows::Unmanaged);
    const QStringList asServer{QStringLiteral("-activex")};
    LayoutFolder folder;
    PrivateSessionBus bus;
    QVERIFY(bus.start());
    ProgramUnderTest watched(bus, QStringLiteral("watcher"));
    const auto showAndHide = [&](ProgramRun& program, const QString& clientName) {
        QVERIFY(watched.waitForService());
        auto client = watched.attach(clientName);
        QVERIFY(client);
        QCOMPARE(client->call(QStringLiteral("GUI_Show"), {1}).arguments().value(0).toInt(), 0);
        QVERIFY(!program.waitFor("painted").isNull());
        QCOMPARE(client->call(QStringLiteral("GUI_Hide")).arguments().value(0).toInt(), 0);
        QString error;
        QVERIFY2(client->release(error), qPrintable(error));
        QVERIFY(program.waitForEnd());
    };
    {
        ProgramRun maker;
        QVERIFY(maker.start(folder, folder.environment(bus, server), asServer));
        showAndHide(maker, QStringLiteral("maker"));
    }
    QVERIFY(!QTest::currentTestFailed());
    const LayoutFiles saved = folder.layoutFiles();
    QVERIFY2(saved.contains(QStringLiteral("MainWindowGui.COM.windowstate")), qPrintable(saved.keys().join(' ')));

    QByteArray logs;
    {
        ProgramRun first;
        QVERIFY(first.start(folder, folder.environment(bus, server), asServer));
        QVERIFY(watched.waitForService());
        auto client = watched.attach(QStringLiteral("first"));
        QVERIFY(client);
        if (end == QLatin1String("second")) {
            // Another server on the same program folder, on a bus of its own, while the first
            // lives hidden; then both end by their clients.
            PrivateSessionBus otherBus;
            QVERIFY(otherBus.start());
            ProgramUnderTest otherWatched(otherBus, QStringLiteral("other watcher"));
            ProgramRun second;
            QVERIFY(second.start(folder, folder.environment(otherBus, server), asServer));
            QVERIFY(otherWatched.waitForService());
            auto otherClient = otherWatched.attach(QStringLiteral("second"));
            QVERIFY(otherClient);
            QString error;
            QVERIFY2(otherClient->release(error), qPrintable(error));
            QVERIFY(second.waitForEnd());
            logs += second.log();
        }
        if (end == QLatin1String("sigterm")) {
            first.signal(SIGTERM);
        } else {
            QString error;
            QVERIFY2(client->release(error), qPrintable(error));
            QVERIFY(first.waitForEnd());
        }
        logs += first.log();
    }
    QCOMPARE(droppedFiles(logs), QStringList());
    QCOMPARE(folder.layoutFiles(), saved);
    // The next start shows its window on that layout.
    ProgramRun next;
    QVERIFY(next.start(folder, folder.environment(bus, server), asServer));
    showAndHide(next, QStringLiteral("next"));
    QCOMPARE(droppedFiles(next.log()), QStringList());
    QCOMPARE(folder.marks(), QStringList());
}

// A start killed while it applies its layout leaves the next start without that layout: the
// next drops the main window's files with a line each in the log, shows the window as at a
// first start, and keeps running.
void tst_ProgramWindowLayout::startKilledWhileRestoringGoesOnWithout()
{
    ScreenOfSize::XServer& server = laptop(ScreenOfSize::Windows::Unmanaged);
    const LayoutFiles& made = m_layout[int(ScreenOfSize::Windows::Unmanaged)];
    LayoutFolder folder;
    QVERIFY(folder.putLayoutFiles(made));
    {
        ProgramRun dying;
        QVERIFY(dying.startHoldingRestore(folder, folder.environment(m_bus[0], server)));
        dying.kill();
    }
    ProgramRun next;
    QVERIFY(next.start(folder, folder.environment(m_bus[0], server)));
    QVERIFY2(!next.waitFor("painted").isNull(), next.log().constData());
    const QByteArray state = next.stateWhere([](const QByteArray&) { return true; });
    QVERIFY2(!panelsAsLeft(state), state.constData());
    QStringList mainWindowFiles;
    for (const QString& file : made.keys()) {
        if (file.startsWith(QLatin1String("MainWindowGui")))
            mainWindowFiles << file;
    }
    QStringList dropped = droppedFiles(next.log());
    dropped.sort();
    QCOMPARE(dropped, mainWindowFiles);
    QVERIFY(next.exit());
    // A start that ends as it should leaves no mark, nor did the one that died once the next ran.
    QCOMPARE(folder.marks(), QStringList());
}

// A mark of a start that is still restoring is no start that died: a second operator program
// started meanwhile applies the layout and keeps it.
void tst_ProgramWindowLayout::layoutKeptBesideARestoreUnderWay()
{
    ScreenOfSize::XServer& server = laptop(ScreenOfSize::Windows::Unmanaged);
    const LayoutFiles& made = m_layout[int(ScreenOfSize::Windows::Unmanaged)];
    LayoutFolder folder;
    QVERIFY(folder.putLayoutFiles(made));
    ProgramRun first;
    QVERIFY(first.startHoldingRestore(folder, folder.environment(m_bus[0], server)));
    const QStringList marks = folder.marks();
    QCOMPARE(marks.size(), 1);
    PrivateSessionBus otherBus;
    QVERIFY(otherBus.start());
    ProgramRun second;
    QVERIFY(second.start(folder, folder.environment(otherBus, server)));
    QVERIFY2(!second.waitFor("painted").isNull(), second.log().constData());
    const QByteArray state = second.stateWhere(panelsAsLeft);
    QVERIFY2(panelsAsLeft(state), state.constData());
    second.kill();
    QCOMPARE(droppedFiles(second.log()), QStringList());
    QCOMPARE(folder.layoutFiles(), made);
    QCOMPARE(folder.marks(), marks);
    QVERIFY(first.isRunning());
}

void tst_ProgramWindowLayout::readOnlyLayoutFolder_data()
{
    QTest::addColumn<bool>("killedWhileRestoring");
    QTest::newRow("after a start killed while restoring") << true;
    QTest::newRow("no start killed") << false;
}

// In a layout folder that cannot be written, even by root, every start says once in the log that
// layouts are not saved and ends as asked. After a start killed while it applied the layout, every
// start goes on without that layout, whose files and mark stay where they cannot be dropped, and
// says so in that line; otherwise each applies the layout.
void tst_ProgramWindowLayout::readOnlyLayoutFolder()
{
    QFETCH(bool, killedWhileRestoring);
    ScreenOfSize::XServer& server = laptop(ScreenOfSize::Windows::Unmanaged);
    const LayoutFiles& made = m_layout[int(ScreenOfSize::Windows::Unmanaged)];
    LayoutFolder folder;
    QVERIFY(folder.putLayoutFiles(made));
    if (killedWhileRestoring) {
        ProgramRun dying;
        QVERIFY(dying.startHoldingRestore(folder, folder.environment(m_bus[0], server)));
        dying.kill();
    }
    const QStringList marks = folder.marks();
    QCOMPARE(marks.size(), killedWhileRestoring ? 1 : 0);
    QProcessEnvironment environment = folder.environment(m_bus[0], server);
    environment.insert(QString::fromLatin1(kReadOnly), QFileInfo(folder.windowFolder()).absoluteFilePath());
    for (int start = 1; start <= 2; ++start) {
        ProgramRun next;
        QVERIFY(next.start(folder, environment));
        QVERIFY2(!next.waitFor("painted").isNull(), next.log().constData());
        const QByteArray state = next.stateWhere(
            [&](const QByteArray& state) { return panelsAsLeft(state) != killedWhileRestoring; });
        QVERIFY2(panelsAsLeft(state) != killedWhileRestoring, state.constData());
        // Its layout saved as it ends, where it can be.
        QVERIFY2(next.exit(), qPrintable(next.ending()));
        const QStringList lines = layoutLines(next.log());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QLatin1String("\"settings/window\" cannot be written (Read-only file system)")),
                 qPrintable(lines[0]));
        QCOMPARE(lines[0].contains(QLatin1String("the last start ended while restoring it")), killedWhileRestoring);
        QCOMPARE(folder.layoutFiles(), made);
        QCOMPARE(folder.marks(), marks);
    }
}

// An operator's layout saved on a laptop is kept at a start on a desk screen, fitted to it, and
// applied once more back on the laptop.
void tst_ProgramWindowLayout::layoutFromAnotherScreenIsKept()
{
    // The operator places his window on the laptop and leaves.
    ScreenOfSize::XServer& laptopScreen = laptop(ScreenOfSize::Windows::Unmanaged);
    LayoutFolder folder;
    QByteArray placed;
    {
        ProgramRun maker;
        QVERIFY(maker.start(folder, folder.environment(m_bus[0], laptopScreen)));
        QVERIFY(!maker.waitFor("painted").isNull());
        for (const QByteArray step : {"dock colony", "float camera", "place 60 50 1200 650"})
            QVERIFY(maker.act(step));
        placed = maker.stateWhere([](const QByteArray& state) { return state.contains(" window 60,50 "); });
        QVERIFY2(placed.startsWith("maximised 0 window 60,50 "), placed.constData());
        QVERIFY(maker.exit());
    }
    const LayoutFiles made = folder.layoutFiles();
    const ScreenOfSize::XServer desk(kDesk, ScreenOfSize::Windows::Unmanaged);
    QVERIFY2(desk.isRunning(), qPrintable(desk.error()));
    for (const ScreenOfSize::XServer* server :
         std::initializer_list<const ScreenOfSize::XServer*>{&desk, &laptopScreen}) {
        ProgramRun program;
        QVERIFY(program.start(folder, folder.environment(m_bus[0], *server)));
        QVERIFY2(!program.waitFor("painted").isNull(), program.log().constData());
        const QByteArray state = program.stateWhere([&placed](const QByteArray& state) { return state == placed; });
        QCOMPARE(state, placed);
        program.kill();
        QCOMPARE(droppedFiles(program.log()), QStringList());
        QCOMPARE(folder.layoutFiles(), made);
    }
}

void tst_ProgramWindowLayout::floatingPanelsStandAboveTheWindow_data()
{
    QTest::addColumn<QByteArrayList>("floating");
    QTest::newRow("colony") << QByteArrayList{"colony"};
    QTest::newRow("camera") << QByteArrayList{"camera"};
    QTest::newRow("stitcher") << QByteArrayList{"stitcher"};
    QTest::newRow("all three") << QByteArrayList{"colony", "camera", "stitcher"};
}

// Settings panels the operator left floating come back where he left them after a restart
// under a window manager: above the maximised main window and within the screen.
void tst_ProgramWindowLayout::floatingPanelsStandAboveTheWindow()
{
    QFETCH(QByteArrayList, floating);
    QList<QByteArray> steps;
    for (const QByteArray& panel : floating)
        steps << "float " + panel;
    QString failure;
    const LayoutFiles made = madeLayout(ScreenOfSize::Windows::Framed, steps, failure);
    QVERIFY2(made.contains(QStringLiteral("MainWindowGui.windowstate")), qPrintable(failure));
    LayoutFolder folder;
    QVERIFY(folder.putLayoutFiles(made));
    ProgramRun program;
    QVERIFY(program.start(folder, folder.environment(m_bus[0], laptop(ScreenOfSize::Windows::Framed))));
    QVERIFY2(!program.waitFor("painted").isNull(), program.log().constData());
    const auto standing = [&floating](const QByteArray& state) {
        for (const QByteArray& panel : floating) {
            if (!state.contains(' ' + panel + " floating above within "))
                return false;
        }
        return state.startsWith("maximised 1 ");
    };
    const QByteArray state = program.stateWhere(standing);
    QVERIFY2(standing(state), state.constData());
}

namespace {

// The window of a floating panel by the program; 0 while the panel is docked, or where the
// program did not answer.
quint32 floatingPanel(ProgramRun& program, const QByteArray& name)
{
    return program.ask("panel " + name, "panel").trimmed().toUInt();
}

// Where the window manager shows a floating panel once it and the program are done with it: its
// place on the screen by the server, the same two rounds in a row, each round one in which the
// manager did what the program had asked, and the program then handled all the server had for
// it. Null where it never floated.
QRect settledPlace(ProgramRun& program, ServerPointer& server, const QByteArray& name)
{
    const QDeadlineTimer deadline(ProgramUnderTest::TimeoutMs);
    QRect last;
    do {
        const quint32 window = floatingPanel(program, name);
        const bool managed = window && server.isManaged(window)
            && server.managerCaughtUp(int(std::max<qint64>(1, deadline.remainingTime())));
        if (program.ask("sync", "synced").isNull())
            return QRect();
        const QRect place = managed ? server.place(window) : QRect();
        if (!place.isNull() && place == last)
            return place;
        last = place;
    } while (!deadline.hasExpired());
    return QRect();
}

} // namespace

void tst_ProgramWindowLayout::draggedOutPanelComesBackWhereLeft_data()
{
    QTest::addColumn<QPoint>("drop");
    // The panel's window lies partly off the screen where it is dropped and is moved in.
    QTest::newRow("right half") << QPoint(1000, 450);
    QTest::newRow("mid-screen") << QPoint(683, 384);
}

// A settings panel the operator drags out of its dock with the mouse under a window manager
// comes back, after Exit and a new start, where the screen showed it when he left: round after
// round, each from the layout the last one left, with the layout reset and the panel docked
// before it is dragged out again.
void tst_ProgramWindowLayout::draggedOutPanelComesBackWhereLeft()
{
    QFETCH(QPoint, drop);
    ScreenOfSize::XServer& server = laptop(ScreenOfSize::Windows::Framed);
    ServerPointer pointer(server.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    LayoutFolder folder;
    // The program came back wrong about every second time: each round tells.
    const int rounds = 6;
    QRect left;
    for (int round = 0; round <= rounds; ++round) {
        ProgramRun program;
        QVERIFY(program.start(folder, folder.environment(m_bus[1], server)));
        QVERIFY2(!program.waitFor("painted").isNull(), program.log().constData());
        if (round > 0) {
            const QRect back = settledPlace(program, pointer, "colony");
            QString where;
            QDebug(&where) << "round" << round << "left at" << left << "back at" << back;
            QVERIFY2((back.topLeft() - left.topLeft()).manhattanLength() <= 4 && back.size() == left.size(),
                     qPrintable(where));
        }
        if (round == rounds)
            break;
        QVERIFY(program.act("reset"));
        QVERIFY(program.act("dock colony"));
        QVERIFY(!program.ask("sync", "synced").isNull());
        const QList<QByteArray> title = program.ask("title colony", "title").simplified().split(' ');
        QCOMPARE(title.size(), 3);
        const std::optional<QPoint> grip =
            pointer.onScreen(title[0].toUInt(), QPoint(title[1].toInt(), title[2].toInt()));
        QVERIFY(grip);
        pointer.moveTo(*grip);
        pointer.press();
        // Past the drag distance the panel comes out of its dock and follows the pointer.
        const QPoint out = *grip + QPoint(0, 40);
        pointer.moveTo(out);
        QTRY_VERIFY_WITH_TIMEOUT(floatingPanel(program, "colony") != 0, ProgramUnderTest::TimeoutMs);
        for (int step = 1; step <= 10; ++step)
            pointer.moveTo(out + (drop - out) * step / 10);
        // Let go where the panel is: the program has followed the pointer that far.
        QVERIFY(!program.ask("sync", "synced").isNull());
        pointer.release();
        left = settledPlace(program, pointer, "colony");
        QVERIFY2(!left.isNull(), program.log().constData());
        QVERIFY(program.exit());
    }
}

void tst_ProgramWindowLayout::maximisedLayoutKeepsItsNormalSize_data()
{
    QTest::addColumn<ScreenOfSize::Windows>("windows");
    for (const auto windows : kWindows)
        QTest::newRow(qPrintable(windowsName(windows))) << windows;
}

// A window left maximised on a desk screen, over a normal size and place that fit a laptop too,
// comes back maximised on the laptop, keeps them in its layout as it ends there, and, restored by
// the operator, takes them again.
void tst_ProgramWindowLayout::maximisedLayoutKeepsItsNormalSize()
{
    QFETCH(ScreenOfSize::Windows, windows);
    const QRect normal(362, 113, 1000, 650);
    LayoutFiles layout = m_layout[int(windows)];
    const QString geometryFile = QStringLiteral("MainWindowGui.windowgeometry");
    QVERIFY(layout.contains(geometryFile));
    layout[geometryFile] = maximisedOnDesk(layout[geometryFile], normal);
    LayoutFolder folder;
    for (const QByteArray end : {"exit", "unmaximise"}) {
        QVERIFY(folder.putLayoutFiles(layout));
        ProgramRun program;
        QVERIFY(program.start(folder, folder.environment(m_bus[int(windows)], laptop(windows))));
        QVERIFY2(!program.waitFor("painted").isNull(), program.log().constData());
        const QByteArray maximised =
            program.stateWhere([](const QByteArray& state) { return state.startsWith("maximised 1 "); }, "client");
        QVERIFY2(maximised.startsWith("maximised 1 "), maximised.constData());
        if (end == "exit") {
            QVERIFY(program.exit());
            QCOMPARE(normalGeometryOf(folder.layoutFiles().value(geometryFile)), normal);
            continue;
        }
        QVERIFY(program.act(end));
        const QByteArray wanted = "maximised 0 client 362,113 1000x650 ";
        const QByteArray state =
            program.stateWhere([&](const QByteArray& state) { return state == wanted; }, "client");
        QCOMPARE(state, wanted);
        program.kill();
        QCOMPARE(droppedFiles(program.log()), QStringList());
    }
}

int main(int argc, char** argv)
{
    if (ProgramEntry::isStartedAsProgram(argv[0])) {
        g_asProgram = true;
        // Before any thread runs.
        if (const QByteArray folder = qgetenv(kReadOnly); !folder.isEmpty()) {
            ReadOnlyFolder::setFolder(folder);
            ReadOnlyFolder::setReadOnly(true);
        }
        return ProgramEntry::run(argc, argv);
    }
    QCoreApplication app(argc, argv);
    tst_ProgramWindowLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProgramWindowLayout.moc"
