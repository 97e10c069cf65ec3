#include "Automation_BusNames.h"
#include "Automation_Call.h"
#include "Automation_Client.h"
#include "Automation_Server.h"
#include "Camera.h"
#include "Camera_Settings.h"
#include "Camera_Settings_Gui.h"
#include "ColonyAnalyserGui.h"
#include "ColonySettings.h"
#include "DemoTruth.h"
#include "Halcon_Helper.h"
#include "HeldLatch.h"
#include "RackChoice.h"
#include "ServedWindow.h"
#include "TestThread.h"
#include "WindowLayout.h"
#include "ui_MainWindowGui.h"

#include <SimulatedCameras.h>

#include <QAction>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace Sim = Halcon::SimulatedCameras;

// The operator's commands that wait (for a run to stop, for the camera to take new settings) go
// on from the event loop once what they wait for is there; no event loop turns inside them, so
// no client's call runs in the middle of one. A hook sees each client's call as it begins and
// notes whether an operator's command was still under way then.
namespace {

// An analysis run held at its start until a client's call came (or a guard passed): a stop
// waits for it as long as that.
struct HeldRun : HeldLatch<HeldRun> {
    static std::atomic<bool>& armed()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
};

// GUI thread only, like the hook.
struct CallsSeen {
    static inline bool inCommand = false;
    static inline int calls = 0;
    static inline int callsInCommand = 0;

    static void hook(const QDBusMessage& call)
    {
        if (call.member() != QLatin1String("GUI_IsVisible"))
            return;
        ++calls;
        if (inCommand)
            ++callsInCommand;
        // The run's stop can end now.
        HeldRun::released().release();
    }
};

const Sim::Camera kCamera{"SIM-U5M-C", "1", "4102012345", 640, 480, true, "", "", 0};

} // namespace

class tst_OperatorWaitsOverDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void cameraSettingsLoadLetsClientsWait();
    void commandDuringAnAnalysisLetsClientsWait_data();
    void commandDuringAnAnalysisLetsClientsWait();
    void rackReevaluationLetsClientsWait();
    void pageCommandDuringAnAnalysisLetsClientsWait_data();
    void pageCommandDuringAnAnalysisLetsClientsWait();

private:
    // An analysis of the demo plate on the colony page, held at its start until a client's
    // call came; false when it did not begin.
    bool startHeldAnalysis();
    // Runs command as the operator would, while a client calls once it has begun; true when
    // that call was answered.
    bool clientCallsDuring(const std::function<void()>& command);

    ServedWindow m_served;
    MainWindowGui* m_window = nullptr;
};

void tst_OperatorWaitsOverDBus::initTestCase()
{
    QVERIFY2(m_served.startServer(), qPrintable(m_served.busError()));
    Automation_Server::setCallHook(&CallsSeen::hook);
}

void tst_OperatorWaitsOverDBus::cleanupTestCase()
{
    Automation_Server::setCallHook(nullptr);
    m_served.endServer();
}

void tst_OperatorWaitsOverDBus::init()
{
    Sim::reset();
    Sim::setCameras("uEye", {kCamera});
    Sim::setFramePacing(false);
    CallsSeen::inCommand = false;
    CallsSeen::calls = 0;
    CallsSeen::callsInCommand = 0;
    QVERIFY(m_served.makeWindow(false));
    m_window = m_served.window;
    connect(
        m_window->colonyAnalyserGui(), &ColonyAnalyserGui::signal_AnalyserStarted, this,
        [] {
            if (HeldRun::armed().exchange(false))
                HeldRun::hold(30000);
        },
        Qt::DirectConnection);
}

bool tst_OperatorWaitsOverDBus::startHeldAnalysis()
{
    Halcon::Hobject plate;
    if (Halcon_Helper::LoadImageFile(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif"), plate) != 0)
        return false;
    HeldRun::armed() = true;
    return m_window->colonyAnalyserGui()->Analyse(plate) == 0 && HeldRun::begun().tryAcquire(1, 30000);
}

void tst_OperatorWaitsOverDBus::cleanup()
{
    HeldRun::armed() = false;
    HeldRun::reset();
    QTRY_COMPARE_WITH_TIMEOUT(Automation_Call::waitingCount(), 0, 60000);
    m_window = nullptr;
    m_served.endWindow();
    Sim::reset();
}

bool tst_OperatorWaitsOverDBus::clientCallsDuring(const std::function<void()>& command)
{
    std::atomic<bool> attached{false};
    std::atomic<bool> commandBegun{false};
    std::atomic<bool> answered{false};
    const QDBusConnection connection = m_served.bus().connect(QStringLiteral("client"));
    std::unique_ptr<TestThread> client(new TestThread([&] {
        Automation_Client automation(connection);
        QString error;
        if (!automation.attach(
                Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class")),
                QStringLiteral("COM_Class"), error))
            return;
        attached = true;
        QDeadlineTimer guard(60000);
        while (!commandBegun && !guard.hasExpired())
            QThread::msleep(1);
        const QDBusMessage reply = automation.call(QStringLiteral("GUI_IsVisible"));
        answered = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toInt() == 0;
        automation.release(error);
    }));
    client->start();
    QDeadlineTimer guard(60000);
    while (!attached && !client->isFinished() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    CallsSeen::inCommand = true;
    commandBegun = true;
    command();
    CallsSeen::inCommand = false;
    while (!client->wait(1))
        QCoreApplication::processEvents();
    return answered;
}

// The editor's Load: the camera learns of the new values from the event loop.
void tst_OperatorWaitsOverDBus::cameraSettingsLoadLetsClientsWait()
{
    const QString file = Camera_Settings::settingsFolder() + QStringLiteral("/brighter")
        + Camera_Settings::fileExtension();
    Camera_Settings settings;
    settings.Settings.ExposureTime = 12.5;
    QVERIFY(settings.SaveToFile(file));
    m_served.answers.fileAnswer = file;
    auto* load = m_window->cameraSettingsGui()->findChild<QPushButton*>(QStringLiteral("m_QPushButton_Load"));
    QVERIFY(load);

    QVERIFY(clientCallsDuring([load] { load->click(); }));

    QCOMPARE(CallsSeen::calls, 1);
    QCOMPARE(CallsSeen::callsInCommand, 0);
    QCOMPARE(m_window->cameraSettings()->data().Settings.ExposureTime, 12.5);
    QVERIFY2(m_served.answers.boxes.isEmpty(), qPrintable(m_served.answers.titles().join(QStringLiteral(", "))));
}

void tst_OperatorWaitsOverDBus::commandDuringAnAnalysisLetsClientsWait_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("picture from camera") << "m_QAction_Toolbar_PictureFromCamera";
    QTest::newRow("colony demo") << "m_QAction_Toolbar_Colony_Demo_Plate";
    QTest::newRow("stitcher demo") << "m_QAction_Toolbar_Stitcher_Demo_QTrayPlate";
}

// Each stops the running analysis first; the run is held until the client's call came, so a
// command that waited for the stop in place would have that call run inside it.
void tst_OperatorWaitsOverDBus::commandDuringAnAnalysisLetsClientsWait()
{
    QFETCH(QString, action);
    auto* trigger = m_window->findChild<QAction*>(action);
    QVERIFY(trigger);
    ColonyAnalyserGui* page = m_window->colonyAnalyserGui();
    QVERIFY(startHeldAnalysis());

    QVERIFY(clientCallsDuring([trigger] { trigger->trigger(); }));

    QCOMPARE(CallsSeen::calls, 1);
    QCOMPARE(CallsSeen::callsInCommand, 0);
    // The command went on to its end once the run had stopped.
    QTRY_VERIFY_WITH_TIMEOUT(Automation_Call::waitingCount() == 0 && !QGuiApplication::overrideCursor(), 60000);
    if (action.contains(QLatin1String("Camera"))) {
        Halcon::Hobject picture;
        QCOMPARE(m_window->camera()->GetPicture(picture), Errors::Type_Error(0));
        int width = 0;
        int height = 0;
        QCOMPARE(Halcon_Helper::GetImageSize(picture, width, height), Errors::Type_Error(0));
        QCOMPARE(QSize(width, height), QSize(640, 480));
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        [page] {
            bool running = true;
            page->CheckRunning(running);
            return !running;
        }(),
        60000);
    QVERIFY2(m_served.answers.boxes.isEmpty(), qPrintable(m_served.answers.titles().join(QStringLiteral(", "))));
}

// A rack read back from the results browser is analysed again once the page's run stopped; an
// analysis begun while the browser was open is held, so a reset that waited in place would
// have the client's call run inside the command.
void tst_OperatorWaitsOverDBus::rackReevaluationLetsClientsWait()
{
    m_window->findChild<QAction*>(QStringLiteral("m_QAction_Menubar_Colony_Demo_Plate"))->trigger();
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    int rack = -1;
    QCOMPARE(m_window->AnalyseColonies_SaveResult(false, QStringLiteral("R-77"), QString(), rack),
             Errors::Type_Error(0));
    m_served.answers.dialog = [this, rack](QDialog* dialog) {
        if (!startHeldAnalysis())
            return int(QDialog::Rejected);
        return chooseRack(dialog, rack, "m_QPushButton_Reevaluate_CurrentSettings");
    };
    auto* trigger = m_window->findChild<QAction*>(QStringLiteral("m_QAction_Toolbar_PictureFromDatabase"));
    QVERIFY(trigger);

    QVERIFY(clientCallsDuring([trigger] { trigger->trigger(); }));

    QCOMPARE(m_served.answers.dialogs, 1);
    QCOMPARE(CallsSeen::calls, 1);
    QCOMPARE(CallsSeen::callsInCommand, 0);
    // The stored picture was analysed once the held run had stopped.
    QTRY_VERIFY_WITH_TIMEOUT(Automation_Call::waitingCount() == 0 && !QGuiApplication::overrideCursor(), 60000);
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    QVERIFY(!m_window->colonyAnalyserGui()->rack().containers.empty());
    QVERIFY2(m_served.answers.boxes.isEmpty(), qPrintable(m_served.answers.titles().join(QStringLiteral(", "))));
}

void tst_OperatorWaitsOverDBus::pageCommandDuringAnAnalysisLetsClientsWait_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("start/stop button") << "start/stop";
    QTest::newRow("colour selection") << "colour selection";
    QTest::newRow("colour selection ended meanwhile") << "colour selection ended";
    QTest::newRow("rectangle request") << "rectangle";
    QTest::newRow("window close") << "close";
}

// The colony page's own commands that stop its run: the stop is waited for from the event loop.
void tst_OperatorWaitsOverDBus::pageCommandDuringAnAnalysisLetsClientsWait()
{
    QFETCH(QString, command);
    ColonyAnalyserGui* page = m_window->colonyAnalyserGui();
    ColonySettings* settings = m_window->colonySettings();
    auto* startStop = page->findChild<QPushButton*>(QStringLiteral("m_QPushButton_StartStop"));
    QVERIFY(startStop);
    const std::map<QString, std::function<void()>> commands{
        {QStringLiteral("start/stop"), [startStop] { startStop->click(); }},
        {QStringLiteral("colour selection"),
         [settings] { settings->emitCustom(ColonySettings::CustomSignal_ColorSelectionEnabled, QVariant(1)); }},
        {QStringLiteral("colour selection ended"),
         [settings] {
             settings->emitCustom(ColonySettings::CustomSignal_ColorSelectionEnabled, QVariant(1));
             settings->emitCustom(ColonySettings::CustomSignal_ColorSelectionEnabled, QVariant(0));
         }},
        {QStringLiteral("rectangle"), [settings] { settings->emitCustom(ColonySettings::CustomSignal_RequestRectangle); }},
        {QStringLiteral("close"), [this] { m_window->close(); }},
    };
    QVERIFY(startHeldAnalysis());

    QVERIFY(clientCallsDuring(commands.at(command)));

    QCOMPARE(CallsSeen::calls, 1);
    QCOMPARE(CallsSeen::callsInCommand, 0);
    QTRY_VERIFY_WITH_TIMEOUT(Automation_Call::waitingCount() == 0 && !QGuiApplication::overrideCursor(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isRunningDisplayed(), 60000);
    if (command.startsWith(QLatin1String("colour"))) {
        // A new analysis ends a colour selection under way and tells the editor so.
        QSignalSpy custom(settings, &ColonySettings::signal_custom);
        page->Reanalyse();
        const bool selecting = std::any_of(custom.cbegin(), custom.cend(), [](const QList<QVariant>& signal) {
            return signal.at(0).value<ColonySettings::Enum_CustomSignal>()
                       == ColonySettings::CustomSignal_ColorSelectionEnabled
                && signal.at(1).toInt() == 0;
        });
        QCOMPARE(selecting, command == QLatin1String("colour selection"));
    }
    // The close came again once the run had stopped, and went to its end.
    if (command == QLatin1String("close"))
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(WindowLayout::windowStatePath(m_window->objectName())), 60000);
    QVERIFY2(m_served.answers.boxes.isEmpty(), qPrintable(m_served.answers.titles().join(QStringLiteral(", "))));
}

QTEST_MAIN(tst_OperatorWaitsOverDBus)
#include "tst_OperatorWaitsOverDBus.moc"
