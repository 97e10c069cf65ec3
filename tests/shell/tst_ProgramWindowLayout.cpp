// The program started as a process on window layout files it saved itself: every start shows the
// main window and keeps running whichever file is missing or damaged, or has a folder in its
// place, with or without a window manager; only a damaged file, or the layout a start died on, is
// dropped, also in a folder that cannot be written.

#include "LayoutProgramRun.h"

namespace {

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

// The layout files a log says are not read, for what stands in their place.
QStringList notReadFiles(const QByteArray& log)
{
    QStringList notRead;
    static const QRegularExpression line(QStringLiteral("Window layout file \"settings/window/([^\"]+)\" not read"));
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromLocal8Bit(log)))
        notRead << match.captured(1);
    return notRead;
}

} // namespace

class tst_ProgramWindowLayout : public QObject, LaptopLayouts {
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

private:
    // The table's rows start the program in one folder for each kind of windows, on one bus.
    std::unique_ptr<LayoutFolder> m_folder[2];
};

void tst_ProgramWindowLayout::initTestCase()
{
    for (const auto windows : kWindows)
        m_folder[int(windows)] = std::make_unique<LayoutFolder>();
    startLaptops();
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
    return LayoutOperator::testMain<tst_ProgramWindowLayout>(argc, argv);
}

#include "tst_ProgramWindowLayout.moc"
