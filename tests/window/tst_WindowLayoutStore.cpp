/*
 * Runs its own executable twice as child processes that write to one settings file through
 * WindowLayoutStore, then reads that file back and looks for missing keys. main() picks the role:
 * with the writer switch and its three arguments the process is a writer, otherwise it runs the
 * test. The two writers share only a temporary folder, which holds both the settings file and the
 * marker files they use to meet.
 */
#include "WindowLayoutStore.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

const char* const kWriterSwitch = "--layout-writer";
const char* const kOrganization = "tst organization";
const char* const kApplication = "tst_WindowLayoutStore";
constexpr int kKeys = 150;

// The slash makes the writer a settings group, as in "first/key7", so the two writers never set
// the same key and a missing one means a lost write.
QString key(const QString& writer, int i)
{
    return QStringLiteral("%1/key%2").arg(writer).arg(i);
}

QString inside(const QString& folder, const QString& writer)
{
    return QDir(folder).filePath(writer + QStringLiteral(".inside"));
}

// One program writing keys of its own, one write each. Its first edit waits for the other
// writer's first edit to begin: where nothing keeps the two apart they both edit at once.
int runWriter(const QString& folder, const QString& writer, const QString& other)
{
    for (int i = 0; i < kKeys; ++i) {
        const bool written = WindowLayoutStore::write(
            QLatin1String(kOrganization), QLatin1String(kApplication), [&](QSettings& settings) {
                if (i == 0) {
                    // Made within the edit, so the marker's existence tells the other writer that
                    // this edit has begun.
                    QFile(inside(folder, writer)).open(QIODevice::WriteOnly);
                    // Under a lock the other cannot begin: the wait ends with the time.
                    static_cast<void>(QTest::qWaitFor([&] { return QFile::exists(inside(folder, other)); }, 3000));
                }
                settings.setValue(key(writer, i), i);
            });
        if (!written)
            return 2;
    }
    return 0;
}

} // namespace

// The layout store shared by every program of the user: writers in several processes keep each
// other's values.
class tst_WindowLayoutStore : public QObject {
    Q_OBJECT
private slots:
    void twoProgramsLoseNoKey();
};

void tst_WindowLayoutStore::twoProgramsLoseNoKey()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the children only: they resolve the settings path below the temporary folder, away
    // from the user's own configuration.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    const QStringList writers{QStringLiteral("first"), QStringLiteral("second")};
    QProcess processes[2];
    for (int i = 0; i < 2; ++i) {
        processes[i].setProcessEnvironment(environment);
        processes[i].setProcessChannelMode(QProcess::ForwardedChannels);
        processes[i].start(QCoreApplication::applicationFilePath(),
                           {QLatin1String(kWriterSwitch), folder.path(), writers[i], writers[1 - i]});
    }
    // Both are started before either is waited for, since they have to overlap.
    for (QProcess& process : processes) {
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    const QString file = QDir(folder.filePath(QStringLiteral("config"))).filePath(
        QStringLiteral("%1/%2.conf").arg(QLatin1String(kOrganization), QLatin1String(kApplication)));
    QVERIFY2(QFile::exists(file), qPrintable(file));
    QSettings stored(file, QSettings::IniFormat);
    QStringList lost;
    for (const QString& writer : writers) {
        for (int i = 0; i < kKeys; ++i) {
            // An absent key reads as 0, which equals the value expected for key0; only contains()
            // shows that one as lost.
            if (stored.value(key(writer, i)).toInt() != i || !stored.contains(key(writer, i)))
                lost << key(writer, i);
        }
    }
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 lost, e.g. %3")
                                            .arg(lost.size())
                                            .arg(2 * kKeys)
                                            .arg(lost.mid(0, 5).join(QLatin1String(", ")))));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Five counts the program name, the switch, the folder and the two writer names.
    if (argc == 5 && qstrcmp(argv[1], kWriterSwitch) == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    tst_WindowLayoutStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowLayoutStore.moc"
