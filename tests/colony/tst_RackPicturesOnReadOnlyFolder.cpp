// A rack save whose picture folder turns read-only part-way, at each step of the save, at once
// and in the background; the saving program then ends as programs end, the folder still
// read-only. Opened again with the folder writable, the database has every stored rack with
// its own picture, nothing is left in the work folder or the plan, and the next rack takes the
// key the database gives it: no name is held for a save that is over.

#include "../database/SaverDatabase.h"
#include "ReadOnlyFolder.h"
#include "StoredRackPictures.h"

#include "ColonyResultSave.h"
#include "Halcon_AsynchronImageSave.h"
#include "Halcon_PictureSpool.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>

using namespace StoredRackPictures;

namespace {

// The child that saves rack 1, then rack 2 with the folder turning read-only at a step: folder,
// "direct" or "background", the step. Each save says "saved <number> <code> <writer's code>",
// and at the end "read-only" once the folder turned.
const char* const kSaverSwitch = "--rack-saver-read-only-at";

char g_step[32] = {};
std::atomic<bool> g_turned{false};

// Until the writer has written all it was given: the first of its failures.
Errors::Type_Error writerResult(Halcon_AsynchronImageSave& writer)
{
    Errors::Type_Error first = 0;
    const bool idle = QTest::qWaitFor(
        [&] {
            bool done = false;
            if (const Errors::Type_Error code = writer.isIdle(done); code != 0 && first == 0)
                first = code;
            return done;
        },
        60000);
    return idle ? first : Errors::Type_Error(-1);
}

int runSaver(const QString& folder, const QByteArray& mode, const QByteArray& step)
{
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(folder);
    ReadOnlyFolder::setFolder(QFile::encodeName(QFileInfo(settings.PicturePath).absoluteFilePath()));
    DatabaseTestSupport::RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    if (database.openDatabase(settings) != 0)
        return 1;
    Halcon_AsynchronImageSave writer;
    for (int number = 1; number <= 2; ++number) {
        if (number == 2) {
            qstrncpy(g_step, step.constData(), sizeof g_step);
            Halcon_PictureSpool::setStepHook([](const char* name) {
                if (qstrcmp(name, g_step) == 0) {
                    ReadOnlyFolder::setReadOnly(true);
                    g_turned = true;
                }
            });
        }
        ColonyRackRecord rack = rackOf(number);
        const Errors::Type_Error code =
            ColonyResultSave::save(rack, &database, mode == "background" ? &writer : nullptr, settings.PicturePath);
        SaverUnderKill::say("saved " + QByteArray::number(number) + ' ' + QByteArray::number(code) + ' '
                            + QByteArray::number(writerResult(writer)));
    }
    if (g_turned)
        SaverUnderKill::say("read-only");
    // Ends as programs end, the folder still read-only.
    return 0;
}

// The key the database gives the next rack.
Database::ID nextRackKey(const AppSettings::DatabaseSettings& settings)
{
    DatabaseTestSupport::RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("sequence"));
    if (database.openDatabase(settings) != 0)
        return -1;
    QSqlQuery query(*database.database()->getDatabase());
    if (!query.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'ZelvorinRack'")) || !query.next())
        return -1;
    return query.value(0).toInt() + 1;
}

} // namespace

class tst_RackPicturesOnReadOnlyFolder : public QObject {
    Q_OBJECT
private slots:
    void nothingIsLeftOnceWritable_data();
    void nothingIsLeftOnceWritable();
};

void tst_RackPicturesOnReadOnlyFolder::nothingIsLeftOnceWritable_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("step");
    for (const QByteArray& mode : {QByteArray("direct"), QByteArray("background")}) {
        const char* label = mode == "direct" ? "at once" : "background";
        QTest::addRow("%s, plan recorded", label) << mode << QByteArray("planned");
        QTest::addRow("%s, private file written", label) << mode << QByteArray("written");
        QTest::addRow("%s, name claimed", label) << mode << QByteArray("placed");
        QTest::addRow("%s, rows committed", label) << mode << QByteArray("committed");
    }
    QTest::addRow("at once, picture named") << QByteArray("direct") << QByteArray("named");
    QTest::addRow("background, picture encoded") << QByteArray("background") << QByteArray("encoded");
    QTest::addRow("background, spool removed") << QByteArray("background") << QByteArray("unspooled");
}

void tst_RackPicturesOnReadOnlyFolder::nothingIsLeftOnceWritable()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, step);
    SaverDatabase saved;
    QVERIFY(saved.make());
    const AppSettings::DatabaseSettings& settings = saved.settings;
    QProcess saver;
    saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    saver.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(kSaverSwitch), saved.dir.path(), QString::fromLatin1(mode), QString::fromLatin1(step)});
    QVERIFY(saver.waitForFinished(120000));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    const QList<QByteArray> said = saver.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(said.size(), 3);
    QCOMPARE(said.at(0), QByteArray("saved 1 0 0"));
    QCOMPARE(said.at(2), QByteArray("read-only"));
    qInfo("%s", said.at(1).constData());

    QHash<Database::ID, int> racks;
    checkFolderAfterOpen(settings, racks);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(racks.value(1), 1);

    const Database::ID next = nextRackKey(settings);
    QVERIFY(next > 1);
    {
        DatabaseTestSupport::RecordingErrorHandler handler;
        ApplicationDatabase database(&handler, QStringLiteral("next"));
        QCOMPARE(database.openDatabase(settings), Errors::Type_Error(0));
        ColonyRackRecord rack = rackOf(3);
        QCOMPARE(ColonyResultSave::save(rack, &database, nullptr, settings.PicturePath), Errors::Type_Error(0));
        QCOMPARE(rack.row.RackID, next);
    }
    checkFolderAfterOpen(settings, racks);
}

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], kSaverSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runSaver(QString::fromLocal8Bit(argv[2]), argv[3], argv[4]);
    }
    QCoreApplication app(argc, argv);
    tst_RackPicturesOnReadOnlyFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RackPicturesOnReadOnlyFolder.moc"
