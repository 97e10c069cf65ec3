// The program started as a process under a window manager that shows its window late, or never,
// and under one that shows it at once: the layout comes once the window is shown, the files stay
// as the operator left them meanwhile, and what a client or the operator opened, closed or moved
// before the layout came stays as they left it.

#include "LateWindowManager.h"
#include "LayoutProgramRun.h"
#include "ServerPointer.h"

#include <QDBusPendingCall>
#include <QImageReader>

namespace {

QVariant answerOf(const QDBusMessage& reply, int at = 0)
{
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(at) : QVariant(reply.errorMessage());
}

// The folder's layout files as a server keeps them.
LayoutFiles asServers(const LayoutFiles& files)
{
    LayoutFiles server;
    for (auto file = files.begin(); file != files.end(); ++file) {
        const qsizetype dot = file.key().lastIndexOf(QLatin1Char('.'));
        server.insert(file.key().left(dot) + QStringLiteral(".COM") + file.key().mid(dot), file.value());
    }
    return server;
}

// The files that are not in now as they were before.
QStringList changedFiles(const LayoutFiles& now, const LayoutFiles& before)
{
    QStringList changed;
    for (auto file = before.begin(); file != before.end(); ++file) {
        if (now.value(file.key()) != file.value())
            changed << file.key();
    }
    for (const QString& name : now.keys()) {
        if (!before.contains(name))
            changed << name;
    }
    return changed;
}

} // namespace

class tst_ProgramLayoutComesLate : public QObject, LaptopLayouts {
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutKeptUnderALateManager_data();
    void layoutKeptUnderALateManager();
    void partsChangedBeforeTheLayoutStay_data();
    void partsChangedBeforeTheLayoutStay();
    void liveViewShownWithTheWindowStays_data();
    void liveViewShownWithTheWindowStays();

private:
    // What the simulated camera shows: the demo plate.
    QTemporaryDir m_cameraPictures;
};

void tst_ProgramLayoutComesLate::initTestCase()
{
    startLaptops();
    QVERIFY(m_cameraPictures.isValid());
    QVERIFY(QFile::copy(QFileInfo(QStringLiteral(ZELVORIN_PROGRAM)).absolutePath()
                            + QStringLiteral("/settings/ColonyDemo/Demo_Plate_gray.tif"),
                        m_cameraPictures.filePath(QStringLiteral("plate.tif"))));
}

void tst_ProgramLayoutComesLate::layoutKeptUnderALateManager_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("never shown, Exit") << false;
    QTest::newRow("shown late") << true;
}

// An operator's layout with a panel docked and one floating, under a window manager that shows
// the window late or never: the files stay as they were until the layout has been shown, no file
// is dropped, the panels come with the window, and the next start under a manager that shows it
// at once brings them as they were left.
void tst_ProgramLayoutComesLate::layoutKeptUnderALateManager()
{
    QFETCH(bool, shown);
    const LayoutFiles& made = m_layout[int(ScreenOfSize::Windows::Framed)];
    LayoutFolder folder;
    QVERIFY(folder.putLayoutFiles(made));
    {
        const ScreenOfSize::XServer server(kLaptop, ScreenOfSize::Windows::Unmanaged);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        LateWindowManager manager(server.display());
        QVERIFY2(manager.isRunning(), qPrintable(manager.error()));
        ProgramRun program;
        QVERIFY(program.start(folder, folder.environment(m_bus[0], server)));
        QTRY_VERIFY_WITH_TIMEOUT(manager.heldMaps() > 0, ProgramUnderTest::TimeoutMs);
        if (shown) {
            QVERIFY(manager.let());
            const QByteArray state = program.stateWhere(panelsAsLeft);
            QVERIFY2(panelsAsLeft(state), (state + '\n' + program.log()).constData());
        }
        QVERIFY2(program.exit(), program.log().constData());
        QCOMPARE(droppedFiles(program.log()), QStringList());
        if (!shown)
            QCOMPARE(changedFiles(folder.layoutFiles(), made), QStringList());
    }
    ProgramRun next;
    QVERIFY2(next.startPainted(folder, folder.environment(m_bus[1], laptop(ScreenOfSize::Windows::Framed))),
             next.log().constData());
    const QByteArray state = next.stateWhere(panelsAsLeft);
    QVERIFY2(panelsAsLeft(state), state.constData());
    next.kill();
}

void tst_ProgramLayoutComesLate::partsChangedBeforeTheLayoutStay_data()
{
    QTest::addColumn<bool>("server");
    // A client's calls ("show 1", "live", "hide"), the operator's steps ("open stitcher") and the
    // manager's showing what it held ("let").
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<bool>("liveViewShown");
    QTest::newRow("server: window, then live view") << true << QByteArrayList{"show 1", "live", "let"} << true << true;
    QTest::newRow("server: window maximised, then live view")
        << true << QByteArrayList{"show 2", "live", "let"} << true << true;
    QTest::newRow("server: live view, window shown and hidden")
        << true << QByteArrayList{"live", "show 1", "hide", "let"} << false << false;
    QTest::newRow("server: live view, window shown, hidden and shown")
        << true << QByteArrayList{"live", "show 1", "hide", "show 1", "let"} << true << false;
    QTest::newRow("by hand: a client's live view") << false << QByteArrayList{"live", "let"} << true << true;
    QTest::newRow("by hand: the operator's panel")
        << false << QByteArrayList{"open stitcher", "let"} << true << false;
}

// Before a late window manager shows the window, a client shows the window and the live view, or
// hides them again, or the operator opens a panel its layout keeps closed: once the manager shows
// the window and its layout has come, each stays as they left it, and a window hidden meanwhile
// leaves nothing on the screen.
void tst_ProgramLayoutComesLate::partsChangedBeforeTheLayoutStay()
{
    QFETCH(bool, server);
    QFETCH(QByteArrayList, steps);
    QFETCH(bool, windowShown);
    QFETCH(bool, liveViewShown);
    const LayoutFiles& made = m_layout[int(ScreenOfSize::Windows::Framed)];
    LayoutFolder folder;
    QVERIFY(folder.putLayoutFiles(server ? asServers(made) : made));
    const ScreenOfSize::XServer screen(kLaptop, ScreenOfSize::Windows::Unmanaged);
    QVERIFY2(screen.isRunning(), qPrintable(screen.error()));
    LateWindowManager manager(screen.display());
    QVERIFY2(manager.isRunning(), qPrintable(manager.error()));
    PrivateSessionBus bus;
    QVERIFY(bus.start());
    ProgramUnderTest watched(bus, QStringLiteral("watcher"));
    ProgramRun program;
    QVERIFY(program.start(folder, folder.environment(bus, screen),
                          server ? QStringList{QStringLiteral("-activex")} : QStringList()));
    QVERIFY(watched.waitForService());
    auto client = watched.attach(QStringLiteral("client"));
    QVERIFY(client);
    for (const QByteArray& step : steps) {
        if (step.startsWith("show "))
            QCOMPARE(answerOf(client->call(QStringLiteral("GUI_Show"), {step.mid(5).toInt()})).toInt(), 0);
        else if (step == "live")
            QCOMPARE(answerOf(client->call(QStringLiteral("GUI_LiveView_Show"), {1})).toInt(), 0);
        else if (step == "hide")
            QCOMPARE(answerOf(client->call(QStringLiteral("GUI_Hide"))).toInt(), 0);
        else if (step == "let") {
            // The layout is still to come: its restore is marked until it came.
            QVERIFY(!folder.marks().isEmpty());
            // What the program asked of the X server before, a withdrawal among it, is there.
            QVERIFY(!program.ask("sync", "synced").isNull());
            QVERIFY(manager.let());
        } else
            QVERIFY(program.act(step));
    }
    if (windowShown)
        QTRY_VERIFY_WITH_TIMEOUT(folder.marks().isEmpty(), ProgramUnderTest::TimeoutMs);
    // All the manager did has reached the program.
    QVERIFY(!program.ask("sync", "synced").isNull());
    QCOMPARE(answerOf(client->call(QStringLiteral("GUI_IsVisible")), 1).toBool(), windowShown);
    QCOMPARE(answerOf(client->call(QStringLiteral("GUI_LiveView_IsVisible")), 1).toBool(), liveViewShown);
    if (!windowShown)
        QCOMPARE(LateWindowManager::viewable(screen.display()), QList<quint32>());
    if (steps.contains("open stitcher")) {
        const QByteArray state = program.stateWhere([](const QByteArray&) { return true; });
        QVERIFY2(!state.contains(" stitcher hidden"), state.constData());
    }
    QCOMPARE(droppedFiles(program.log()), QStringList());
    QString error;
    QVERIFY2(client->release(error), qPrintable(error));
    program.kill();
}

void tst_ProgramLayoutComesLate::liveViewShownWithTheWindowStays_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("shown") << 1;
    QTest::newRow("shown maximised") << 2;
}

// A server under a window manager that shows windows at once, whose client shows the window and,
// at once, the live view: the live view stays shown once the layout came, and its picture is saved
// whole, round after round (the live view was hidden again in about two rounds of three).
void tst_ProgramLayoutComesLate::liveViewShownWithTheWindowStays()
{
    QFETCH(int, mode);
    const ScreenOfSize::XServer& screen = laptop(ScreenOfSize::Windows::Framed);
    ServerPointer pointer(screen.display());
    QVERIFY2(pointer.isReady(), qPrintable(pointer.error()));
    LayoutFolder folder;
    PrivateSessionBus bus;
    QVERIFY(bus.start());
    ProgramUnderTest watched(bus, QStringLiteral("watcher"));
    QProcessEnvironment environment = folder.environment(bus, screen);
    environment.insert(QStringLiteral("ZELVORIN_CAMERA_PICTURES"), m_cameraPictures.path());
    for (int round = 0; round < 5; ++round) {
        const QString where = QStringLiteral("round %1").arg(round);
        ProgramRun program;
        QVERIFY(program.start(folder, environment, {QStringLiteral("-activex")}));
        QVERIFY(watched.waitForService());
        auto client = watched.attach(QStringLiteral("client %1").arg(round));
        QVERIFY(client);
        QCOMPARE(answerOf(client->call(QStringLiteral("Camera_Open"), {QStringLiteral("default")})).toInt(), 0);
        // The second call goes before the first is answered.
        const auto asked = [&](const QString& method, int mode) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(client->serverName(), client->objectPath(), QString(), method);
            call.setArguments({mode});
            return client->connection().asyncCall(call, ProgramUnderTest::TimeoutMs);
        };
        QDBusPendingCall window = asked(QStringLiteral("GUI_Show"), mode);
        QDBusPendingCall liveView = asked(QStringLiteral("GUI_LiveView_Show"), 1);
        window.waitForFinished();
        liveView.waitForFinished();
        QCOMPARE(answerOf(window.reply()).toInt(), 0);
        QCOMPARE(answerOf(liveView.reply()).toInt(), 0);
        const auto liveViewShown = [&] {
            return answerOf(client->call(QStringLiteral("GUI_LiveView_IsVisible")), 1).toBool();
        };
        QVERIFY2(liveViewShown(), qPrintable(where));
        QTRY_VERIFY_WITH_TIMEOUT(folder.marks().isEmpty(), ProgramUnderTest::TimeoutMs);
        QVERIFY2(liveViewShown(), qPrintable(where + QStringLiteral(": once the layout came")));
        // Once the manager did all it was asked, and the program handled it.
        QVERIFY(pointer.managerCaughtUp(ProgramUnderTest::TimeoutMs));
        QVERIFY(!program.ask("sync", "synced").isNull());
        QVERIFY2(liveViewShown(), qPrintable(where + QStringLiteral(": once the manager caught up")));
        const QTemporaryDir pictures;
        const QString live = pictures.filePath(QStringLiteral("live.png"));
        const QString camera = pictures.filePath(QStringLiteral("camera.png"));
        QCOMPARE(answerOf(client->call(QStringLiteral("GUI_LiveView_SavePicture"), {live, QStringLiteral("png"), 100}))
                     .toInt(),
                 0);
        // The camera's own picture, at the size the live view shows.
        QCOMPARE(answerOf(client->call(QStringLiteral("Camera_TakePicture"))).toInt(), 0);
        QCOMPARE(answerOf(client->call(QStringLiteral("Camera_SavePicture"), {camera, QStringLiteral("png"), 100}))
                     .toInt(),
                 0);
        QImageReader liveReader(live);
        const QImage livePicture = liveReader.read();
        QVERIFY2(!livePicture.isNull(), qPrintable(where + QStringLiteral(": ") + liveReader.errorString()));
        QCOMPARE(livePicture.size(), QImageReader(camera).size());
        QCOMPARE(answerOf(client->call(QStringLiteral("GUI_Hide"))).toInt(), 0);
        QString error;
        QVERIFY2(client->release(error), qPrintable(error));
        QVERIFY2(program.waitForEnd(), qPrintable(where + QStringLiteral(": ") + program.ending()));
        QCOMPARE(droppedFiles(program.log()), QStringList());
    }
}

int main(int argc, char** argv)
{
    return LayoutOperator::testMain<tst_ProgramLayoutComesLate>(argc, argv);
}

#include "tst_ProgramLayoutComesLate.moc"
