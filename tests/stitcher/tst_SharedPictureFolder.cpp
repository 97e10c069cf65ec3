// Two programs on two databases that share one picture folder, saving racks and stitcher
// results at the same moments, at once and in the background: every row of each database
// names its own picture, pixel for pixel, and once both have ended, before any open, the
// folder holds nothing but those pictures: no private file, claim or lock, and no plan row.
//
// Each save is held at the instant its names are chosen until the other program's save has
// chosen too, so both choose while neither has given a picture its name: the two databases
// hand out the same keys, and so would give the same names.

#include "../colony/RackRecordFixture.h"
#include "../database/DatabaseTestSupport.h"
#include "SaverUnderKill.h"
#include "StitcherResultFixture.h"
#include "StoredStitcherPictures.h"

#include <ColonyResultSave.h>
#include <DatabaseTableZelvorinImageStitcher.h>
#include <DatabaseTableZelvorinImageStitcherPicture.h>
#include <DatabaseTableZelvorinPicturePlan.h>
#include <DatabaseTableZelvorinRack.h>
#include <Halcon_AsynchronImageSave.h>
#include <Halcon_Helper.h>
#include <Halcon_PictureSpool.h>
#include <ResultPictureNames.h>
#include <StitcherResultSave.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <array>
#include <cstring>

using DatabaseTestSupport::RecordingErrorHandler;

namespace {

// The child: database folder, picture folder, the number that sets its pixels apart.
const char* const kSaverSwitch = "--shared-folder-saver";
constexpr int kSaves = 4;

Halcon::Hobject rackPicture(int program, int number)
{
    return HalconTestPictures::grayImage(80, 60, [program, number](int row, int column) {
        return (row * 3 + column * 5 + number * 11 + program * 67) % 256;
    });
}

int stitcherNumber(int program, int number)
{
    return program * 100 + number;
}

// In the child: every save waits, once its name is chosen, for the test's word.
void waitAtEachChosenName()
{
    Halcon_PictureSpool::setStepHook([](const char* step) {
        if (std::strcmp(step, "placed") != 0)
            return;
        SaverUnderKill::say("placed");
        static QFile input;
        SaverUnderKill::nextSaveAsked(input);
    });
}

int runSaver(const QString& databaseFolder, const QString& pictureFolder, int program)
{
    AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(databaseFolder);
    settings.PicturePath = pictureFolder;
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    if (database.openDatabase(settings) != 0)
        return 1;
    Halcon_AsynchronImageSave writer;
    waitAtEachChosenName();
    for (int number = 1; number <= kSaves; ++number) {
        ColonyRackRecord rack = RackRecordFixture::numberedRack(rackPicture(program, number), number);
        if (ColonyResultSave::save(rack, &database, number % 2 == 0 ? &writer : nullptr, pictureFolder) != 0) {
            SaverUnderKill::say("failed rack " + QByteArray::number(number));
            return 1;
        }
        StitcherResult result = StitcherResultFixture::makeResult(stitcherNumber(program, number));
        StitcherResultSave::Options options;
        options.asynchronPictureSave = number == 1;
        options.rackBarcode = QStringLiteral("S%1").arg(number);
        options.saveInputPictures = true;
        options.saveOutputPicture = true;
        Database::ID id = -1;
        if (StitcherResultSave(&database, &writer, pictureFolder).save(result, 0, options, id) != 0) {
            SaverUnderKill::say("failed stitcher " + QByteArray::number(number));
            return 1;
        }
    }
    if (!SaverUnderKill::waitUntilWritten(writer))
        return 1;
    SaverUnderKill::say("done");
    return 0;
}

// The database of program opened again: each of its rows names its own picture; the files
// named go into named.
void checkDatabase(const AppSettings::DatabaseSettings& settings, int program, QSet<QString>& named)
{
    const QString where = QStringLiteral("program %1").arg(program);
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("check-%1").arg(program));
    QCOMPARE(database.openDatabase(settings), Errors::Type_Error(0));
    QList<Database::ID> ids;
    bool more = false;
    QCOMPARE(database.tableRack()->SelectIdsByBarcode(QString(), -1, ids, more), Errors::Type_Error(0));
    QCOMPARE(ids.size(), kSaves);
    for (const Database::ID id : std::as_const(ids)) {
        DatabaseTableZelvorinRack::Dataset rack;
        QCOMPARE(database.tableRack()->Select(id, rack), Errors::Type_Error(0));
        QVERIFY2(StoredStitcherPictures::pictureIs(rack.PictureFilePath, rackPicture(program, RackRecordFixture::numberOf(rack.RackBarcode))),
                 qPrintable(where + QLatin1Char(' ') + rack.PictureFilePath));
        named.insert(QFileInfo(rack.PictureFilePath).fileName());
    }
    QCOMPARE(database.tableImageStitcher()->SelectIdsByBarcode(QString(), -1, ids, more), Errors::Type_Error(0));
    QCOMPARE(ids.size(), kSaves);
    for (const Database::ID id : std::as_const(ids)) {
        DatabaseTableZelvorinImageStitcher::Dataset row;
        QCOMPARE(database.tableImageStitcher()->Select(id, row), Errors::Type_Error(0));
        const int number = stitcherNumber(program, row.RackBarcode.mid(1).toInt());
        const QString trouble = StoredStitcherPictures::troubleWith(database, row, number, named);
        QVERIFY2(trouble.isEmpty(), qPrintable(where + QStringLiteral(": ") + trouble));
    }
    QList<DatabaseTableZelvorinPicturePlan::Dataset> plans;
    QCOMPARE(database.tablePicturePlan()->SelectAll(plans), Errors::Type_Error(0));
    QCOMPARE(plans.size(), 0);
}

} // namespace

class tst_SharedPictureFolder : public QObject {
    Q_OBJECT
private slots:
    void everyRowNamesItsOwnPicture();
};

void tst_SharedPictureFolder::everyRowNamesItsOwnPicture()
{
    QTemporaryDir pictureDir;
    const QString pictures = pictureDir.path();
    std::array<QTemporaryDir, 2> databaseDirs;
    std::array<AppSettings::DatabaseSettings, 2> settings;
    std::array<QProcess, 2> savers;
    for (int program = 0; program < 2; ++program) {
        settings[program] = DatabaseTestSupport::sqliteSettingsIn(databaseDirs[program].path());
        settings[program].PicturePath = pictures;
        QCOMPARE(DatabaseTestSupport::createDatabase(databaseDirs[program],
                                                     QFileInfo(settings[program].SQLite3.Filename).fileName())
                     ->createResult,
                 Errors::Type_Error(0));
    }
    for (int program = 0; program < 2; ++program) {
        savers[program].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        savers[program].start(QCoreApplication::applicationFilePath(),
                              {QLatin1String(kSaverSwitch), databaseDirs[program].path(), pictures,
                               QString::number(program + 1)});
        QVERIFY(savers[program].waitForStarted(60000));
    }

    // Lets both go on only once both have chosen their names.
    std::array<int, 2> waiting{0, 0};
    std::array<bool, 2> done{false, false};
    int rounds = 0;
    const QDeadlineTimer deadline(300000);
    while (!(done[0] && done[1])) {
        QVERIFY2(!deadline.hasExpired(), qPrintable(QStringLiteral("rounds %1, waiting %2 and %3")
                                                        .arg(rounds)
                                                        .arg(waiting[0])
                                                        .arg(waiting[1])));
        for (int program = 0; program < 2; ++program) {
            QProcess& saver = savers[program];
            if (!saver.canReadLine() && !saver.waitForReadyRead(50)) {
                QVERIFY2(saver.state() == QProcess::Running || done[program],
                         qPrintable(QStringLiteral("program %1 ended early").arg(program + 1)));
                continue;
            }
            while (saver.canReadLine()) {
                const QByteArray line = saver.readLine().trimmed();
                if (line == "placed")
                    ++waiting[program];
                else if (line == "done")
                    done[program] = true;
                else
                    QFAIL(qPrintable(QStringLiteral("program %1: %2").arg(program + 1).arg(QString::fromLatin1(line))));
            }
        }
        if (waiting[0] > 0 && waiting[1] > 0) {
            --waiting[0];
            --waiting[1];
            ++rounds;
            for (QProcess& saver : savers)
                saver.write("go\n");
        }
    }
    // Every name of both programs was chosen while the other chose its own.
    QCOMPARE(rounds, kSaves * (1 + 1 + StitcherResult::PositionsCount));
    for (int program = 0; program < 2; ++program) {
        QVERIFY(savers[program].state() == QProcess::NotRunning || savers[program].waitForFinished(60000));
        QCOMPARE(savers[program].exitStatus(), QProcess::NormalExit);
        QCOMPARE(savers[program].exitCode(), 0);
    }

    // Each ended as a program ends: nothing of its work is left for a later open.
    QCOMPARE(QDir(ResultPictureNames::workFolder(pictures)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                           | QDir::NoDotAndDotDot),
             QStringList());
    for (int program = 0; program < 2; ++program)
        QCOMPARE(DatabaseTestSupport::planRowsLeft(settings[program].SQLite3.Filename), 0);

    QSet<QString> named;
    for (int program = 0; program < 2; ++program) {
        checkDatabase(settings[program], program + 1, named);
        if (QTest::currentTestFailed())
            return;
    }
    const QStringList files = QDir(pictures).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(QSet<QString>(files.cbegin(), files.cend()), named);
    QCOMPARE(named.size(), 2 * kSaves * (1 + 1 + StitcherResult::PositionsCount));
}

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], kSaverSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runSaver(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    }
    QCoreApplication app(argc, argv);
    tst_SharedPictureFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SharedPictureFolder.moc"
