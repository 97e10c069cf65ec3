// The program started as a process on window layout files it saved itself, beside other starts:
// only the layout a start died on while it restored it is dropped, never one another start is
// restoring or a server that ended left, also in a folder that cannot be written.

#include "LayoutProgramRun.h"

class tst_ProgramLayoutMarks : public QObject, LaptopLayouts {
    Q_OBJECT
private slots:
    void initTestCase() { startLaptops(); }
    void layoutKeptWhereNoStartDied_data();
    void layoutKeptWhereNoStartDied();
    void startKilledWhileRestoringGoesOnWithout();
    void layoutKeptBesideARestoreUnderWay();
    void readOnlyLayoutFolder_data();
    void readOnlyLayoutFolder();
};

void tst_ProgramLayoutMarks::layoutKeptWhereNoStartDied_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("a second hidden server beside") << QStringLiteral("second");
    QTest::newRow("a hidden server ended by SIGTERM") << QStringLiteral("sigterm");
    QTest::newRow("a server ended by its last client") << QStringLiteral("release");
}

// A server's layout, saved as its client hid its window, stays for the next start however the
// servers before lived and ended, as long as none died while it restored it.
void tst_ProgramLayoutMarks::layoutKeptWhereNoStartDied()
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
void tst_ProgramLayoutMarks::startKilledWhileRestoringGoesOnWithout()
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
void tst_ProgramLayoutMarks::layoutKeptBesideARestoreUnderWay()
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

void tst_ProgramLayoutMarks::readOnlyLayoutFolder_data()
{
    QTest::addColumn<bool>("killedWhileRestoring");
    QTest::newRow("after a start killed while restoring") << true;
    QTest::newRow("no start killed") << false;
}

// In a layout folder that cannot be written, even by root, every start says once in the log that
// layouts are not saved and ends as asked. After a start killed while it applied the layout, every
// start goes on without that layout, whose files and mark stay where they cannot be dropped, and
// says so in that line; otherwise each applies the layout.
void tst_ProgramLayoutMarks::readOnlyLayoutFolder()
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
    environment.insert(QString::fromLatin1(LayoutOperator::kReadOnly), QFileInfo(folder.windowFolder()).absoluteFilePath());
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

int main(int argc, char** argv)
{
    return LayoutOperator::testMain<tst_ProgramLayoutMarks>(argc, argv);
}

#include "tst_ProgramLayoutMarks.moc"
