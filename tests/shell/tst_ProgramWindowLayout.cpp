// The program started as a process on window layout files it saved itself: every start shows the
// main window and keeps running whichever file is missing or damaged, or has a folder or a link in
// its place, with or without a window manager; only a damaged file is dropped.

#include "LayoutProgramRun.h"

namespace {

// What stands in a layout file's place: the file damaged, or no file; and what the start that
// drops an entry that is no file says it was (empty where none is dropped so).
struct Damage {
    const char* name;
    const char* told;
};
const Damage kDamages[] = {{"missing", ""},
                           {"text", ""},
                           {"cut to half", ""},
                           {"an empty folder", "a folder"},
                           {"a folder that holds a file", ""},
                           {"a link to nothing", "a link to nothing"},
                           {"a link to a layout file elsewhere", "a link to a file"},
                           {"a link to a folder elsewhere", "a link to a folder"}};
// Damage of the main window's state that Qt takes, found by mutation loops over such states: its
// panels lose their places in the window.
const char* const kStateDamages[] = {"no dock areas"};

bool isLinkDamage(const QString& damage)
{
    return damage.startsWith(QLatin1String("a link"));
}

bool isNoFileDamage(const QString& damage)
{
    return isLinkDamage(damage) || damage.contains(QLatin1String("folder"));
}

// Outside the program's folder, where a link in a layout file's place leads: the layout file as the
// program made it, a folder that holds the operator's notes, or nothing.
LayoutFiles filesElsewhere(const LayoutFiles& made, const QString& file)
{
    return {{file, made[file]}, {QStringLiteral("folder/operator's notes"), "the operator's"}};
}

QString linkTarget(const QString& elsewhere, const QString& file, const QString& damage)
{
    if (damage.contains(QLatin1String("layout file")))
        return elsewhere + QLatin1Char('/') + file;
    if (damage.contains(QLatin1String("folder")))
        return elsewhere + QStringLiteral("/folder");
    return elsewhere + QStringLiteral("/gone");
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

// What a log says stood in the place of the layout files it dropped for not being files, by file.
QMap<QString, QString> droppedEntries(const QByteArray& log)
{
    QMap<QString, QString> dropped;
    static const QRegularExpression line(
        QStringLiteral("Window layout file \"settings/window/([^\"]+)\" dropped: (.+) in place of the file"));
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromLocal8Bit(log)))
        dropped.insert(match.captured(1), match.captured(2));
    return dropped;
}

} // namespace

class tst_ProgramWindowLayout : public QObject, LaptopLayouts {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsFromAnyLayoutFile_data();
    void startsFromAnyLayoutFile();

private:
    QString elsewhere(ScreenOfSize::Windows windows) const { return m_elsewhere.filePath(windowsName(windows)); }

    // The table's rows start the program in one folder for each kind of windows, on one bus.
    std::unique_ptr<LayoutFolder> m_folder[2];
    QTemporaryDir m_elsewhere;
};

void tst_ProgramWindowLayout::initTestCase()
{
    QVERIFY(m_elsewhere.isValid());
    for (const auto windows : kWindows)
        m_folder[int(windows)] = std::make_unique<LayoutFolder>();
    startLaptops();
}

void tst_ProgramWindowLayout::startsFromAnyLayoutFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    // What the start that drops the entry says stood in the file's place; empty where none is dropped so.
    QTest::addColumn<QString>("told");
    const auto row = [](const QString& file, const Damage& damage) {
        const QString damageName = QString::fromLatin1(damage.name);
        QTest::newRow(qPrintable(file + QLatin1Char(' ') + damageName))
            << file << damageName << QString::fromLatin1(damage.told);
    };
    for (const QString& file : m_layout[int(ScreenOfSize::Windows::Unmanaged)].keys()) {
        for (const Damage& damage : kDamages)
            row(file, damage);
    }
    for (const char* damage : kStateDamages)
        row(QStringLiteral("MainWindowGui.windowstate"), {damage, ""});
}

// Two starts in a row, each on the layout the last left, without and with a window manager (the
// two programs side by side): each shows the main window with every shown panel in view and keeps
// running; the first drops a damaged file with a line in the log, and an empty folder or a link in
// a file's place, so that the second saves that file as it ends. A link is never followed: what it
// leads to stays as it was. A folder that holds something stays, with a line in the log at each
// start. The other files are kept, and both starts apply them.
void tst_ProgramWindowLayout::startsFromAnyLayoutFile()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, told);
    const bool stateKept = file != QLatin1String("MainWindowGui.windowstate");
    const bool held = damage == QLatin1String("a folder that holds a file");
    const QString heldFile = QStringLiteral("operator's notes");
    for (const auto windows : kWindows) {
        const LayoutFiles& made = m_layout[int(windows)];
        LayoutFiles damaged = made;
        damaged.remove(file);
        if (damage != QLatin1String("missing") && !isNoFileDamage(damage)) {
            damaged[file] = damagedCopy(made[file], damage);
            QVERIFY2(!damaged[file].isEmpty(), qPrintable(damage));
        }
        const LayoutFolder& folder = *m_folder[int(windows)];
        QVERIFY(folder.putLayoutFiles(damaged));
        QVERIFY(putFiles(elsewhere(windows), filesElsewhere(made, file)));
        const QDir entry(folder.windowFolder() + QLatin1Char('/') + file);
        if (isLinkDamage(damage))
            QVERIFY(QFile::link(linkTarget(elsewhere(windows), file, damage), entry.path()));
        else if (isNoFileDamage(damage))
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
            const bool saved = start == 2 && isNoFileDamage(damage);
            if (saved)
                QVERIFY2(program.exit(), qPrintable(which + QStringLiteral(": ") + program.ending()));
            else
                program.kill();
            const QStringList dropped =
                start == 1 && damage != QLatin1String("missing") && !held ? QStringList{file} : QStringList();
            QCOMPARE(droppedFiles(program.log()), dropped);
            QCOMPARE(notReadFiles(program.log()), held ? QStringList{file} : QStringList());
            QCOMPARE(droppedEntries(program.log()).value(file), start == 1 ? told : QString());
            QCOMPARE(filesIn(elsewhere(windows)), filesElsewhere(m_layout[int(windows)], file));
            const QFileInfo entry(folder.windowFolder() + QLatin1Char('/') + file);
            if (held) {
                QVERIFY2(entry.isDir() && QFileInfo::exists(entry.filePath() + QLatin1Char('/') + heldFile),
                         qPrintable(which));
            } else if (saved) {
                QVERIFY2(entry.isFile() && !entry.isSymLink(), qPrintable(which));
            }
            if (saved)
                continue;
            LayoutFiles kept = m_layout[int(windows)];
            kept.remove(file);
            QCOMPARE(folder.layoutFiles(), kept);
        }
    }
}

int main(int argc, char** argv)
{
    return LayoutOperator::testMain<tst_ProgramWindowLayout>(argc, argv);
}

#include "tst_ProgramWindowLayout.moc"
