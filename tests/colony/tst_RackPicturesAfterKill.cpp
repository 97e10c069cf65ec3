// Racks saved with their pictures, the saving process killed at seeded random instants after
// its answers (saves at once and in the background by turns), at each step of a save and inside
// the pruning of old racks: after the next open every stored rack has its own picture, pixel
// for pixel, no picture lies there without its rack, and no private file or plan is left. A
// second process that opens the database while the first saves takes nothing of the first's
// work.

#include "ColonyAnalyserGuiFixture.h"
#include "../database/SaverDatabase.h"
#include "RackRecordFixture.h"
#include "SaverUnderKill.h"
#include "StoredRackPictures.h"

#include "ColonyRackRecord.h"
#include "ColonyResultSave.h"
#include "DatabaseTableAll.h"
#include "DatabaseTableZelvorinPicturePlan.h"
#include "DatabaseTableZelvorinRack.h"
#include "Halcon_AsynchronImageSave.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"
#include "ResultPictureClaims.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <random>

#include <sys/inotify.h>
#include <unistd.h>

using namespace ColonyAnalyserGuiFixture;
using namespace StoredRackPictures;

namespace {

// The child that saves racks until it is killed: folder, first rack number.
const char* const kSaverSwitch = "--rack-saver";
// The child that saves rack 1, then dies at a step of saving rack 2: folder, "direct",
// "background" or "direct without links" (claims as on a file system without symbolic links),
// the step.
const char* const kStepSwitch = "--rack-saver-dying-at";
// The child that saves racks one after the other, at once and in the background by turns, and
// ends by itself: folder, count.
const char* const kBesideSwitch = "--rack-saver-beside";
// The child that saves racks, keeping only the newest after each, and dies at a step of the
// pruning: folder, the step, which time it comes.
const char* const kPruningSwitch = "--rack-saver-dying-pruning";
constexpr int kPrunedSaves = 5;

// Saves numbered racks one after the other, one for each save the test asks for.
int runRackSaver(const QString& folder, int firstNumber)
{
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    AppSettings appSettings;
    appSettings.database = DatabaseTestSupport::sqliteSettingsIn(folder);
    appSettings.setChangedBlocked(true);
    if (database.openDatabase(appSettings.database) != 0)
        return 1;
    ColonySettings colonySettings;
    colonySettings.data() = ColonySettingsData::standardDefaults();
    colonySettings.setChangedBlocked(true);
    ColonyAnalyserGui page(&database, &appSettings, [] { return QStringLiteral("<camera/>"); }, &colonySettings);
    QFile input;
    for (int number = firstNumber; SaverUnderKill::nextSaveAsked(input); ++number) {
        reportRack(page, rackPicture(number));
        int rackId = -1;
        // Even numbers in the background, odd ones written at once.
        const Errors::Type_Error code =
            page.SaveResult(number % 2 == 0, QStringLiteral("K%1").arg(number), QString(), -1, rackId);
        if (code != 0) {
            SaverUnderKill::say("failed " + QByteArray::number(code));
            return 1;
        }
        SaverUnderKill::sayAnswer(number, rackId);
    }
    return 0;
}

int runDyingSaver(const QString& folder, const QByteArray& mode, const QByteArray& step)
{
    const bool background = mode == "background";
    ResultPictureClaims::setLinksAllowed(mode != "direct without links");
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(folder);
    if (database.openDatabase(settings) != 0)
        return 1;
    Halcon_AsynchronImageSave writer;
    for (int number = 1; number <= 2; ++number) {
        if (number == 2)
            SaverUnderKill::dieAtStep(step);
        ColonyRackRecord rack = rackOf(number);
        const Errors::Type_Error code =
            ColonyResultSave::save(rack, &database, background ? &writer : nullptr, settings.PicturePath);
        if (code != 0) {
            SaverUnderKill::say("failed " + QByteArray::number(code));
            return 1;
        }
        SaverUnderKill::sayAnswer(number, rack.row.RackID);
        if (!SaverUnderKill::waitUntilWritten(writer))
            return 1;
    }
    // The step never came.
    return 2;
}

int runSaverBeside(const QString& folder, int count)
{
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(folder);
    if (database.openDatabase(settings) != 0)
        return 1;
    Halcon_AsynchronImageSave writer;
    for (int number = 1; number <= count; ++number) {
        ColonyRackRecord rack = rackOf(number);
        // A save that meets the other process's lock is refused and says so; nothing is lost.
        const Errors::Type_Error code =
            ColonyResultSave::save(rack, &database, number % 2 == 0 ? &writer : nullptr, settings.PicturePath);
        SaverUnderKill::say(code == 0 ? "saved " + QByteArray::number(number) + ' ' + QByteArray::number(rack.row.RackID)
                                      : "failed " + QByteArray::number(number));
    }
    return SaverUnderKill::waitUntilWritten(writer) ? 0 : 1;
}

int runPruningSaver(const QString& folder, const QByteArray& step, int occurrence)
{
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(folder);
    if (database.openDatabase(settings) != 0)
        return 1;
    Halcon_AsynchronImageSave writer;
    SaverUnderKill::dieAtStep(step, occurrence);
    for (int number = 1; number <= kPrunedSaves; ++number) {
        ColonyRackRecord rack = rackOf(number);
        if (ColonyResultSave::save(rack, &database, number % 2 == 0 ? &writer : nullptr, settings.PicturePath) != 0)
            return 1;
        SaverUnderKill::sayAnswer(number, rack.row.RackID);
        // The pictures pruned have their names by then.
        if (!SaverUnderKill::waitUntilWritten(writer) || database.tableAll()->DeleteOldRacks(1, true) != 0)
            return 1;
    }
    SaverUnderKill::waitUntilWritten(writer);
    // The step never came.
    return 2;
}

// Readings of a folder's list of names (not of its files) while it is watched.
class FolderReads {
public:
    explicit FolderReads(const QString& folder)
        : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_descriptor >= 0)
            m_watch = ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_ACCESS | IN_ONLYDIR);
    }
    ~FolderReads()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    bool isWatching() const { return m_watch >= 0; }

    int count()
    {
        int reads = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(m_descriptor, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Without a name: the folder itself was read.
                if ((event->mask & IN_ACCESS) && event->len == 0)
                    ++reads;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return reads;
    }

private:
    int m_descriptor;
    int m_watch = -1;
};

} // namespace

class tst_RackPicturesAfterKill : public QObject {
    Q_OBJECT
private slots:
    void everyStoredRackHasItsPicture();
    void killedAtEachStep_data();
    void killedAtEachStep();
    void anotherProcessOpeningTakesNothing();
    void killedInsidePruning_data();
    void killedInsidePruning();
    void prunedNameIsNotGivenBeforeItsRecordEnds();
    void recoveryReadsNoListOfThePictureFolder_data();
    void recoveryReadsNoListOfThePictureFolder();
};

void tst_RackPicturesAfterKill::everyStoredRackHasItsPicture()
{
    SaverDatabase saved;
    QVERIFY(saved.make());
    const AppSettings::DatabaseSettings& settings = saved.settings;

    std::mt19937 random(20250611);
    constexpr int kKills = 16;
    QHash<int, Database::ID> answered;
    for (int kill = 0; kill < kKills; ++kill) {
        SaverUnderKill::Child saver(kSaverSwitch, {saved.dir.path(), QString::number(kill * 1000 + 1)});
        QVERIFY(saver.started());
        QByteArray trouble;
        QVERIFY2(saver.killAfterRandomAnswers(
                     random, [&](qint32 key) { return ColonyAnalyserGui::rackPicturePath(settings.PicturePath, key); },
                     answered, trouble),
                 trouble.constData());

        // The next start: the database opened and what the kill left put right. Every stored
        // rack, also one whose answer the kill cut off, has its own picture, and the folder
        // holds nothing else.
        QHash<Database::ID, int> racks;
        checkFolderAfterOpen(settings, racks);
        if (QTest::currentTestFailed()) {
            qWarning("after kill %d", kill);
            return;
        }
        // An answer 0 is a stored rack.
        for (auto it = answered.cbegin(); it != answered.cend(); ++it)
            QVERIFY2(racks.value(it.value()) == it.key(), qPrintable(QString::number(it.key())));
    }
    QVERIFY(answered.size() >= kKills);
}

void tst_RackPicturesAfterKill::killedAtEachStep_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<bool>("stored"); // rack 2 is stored after the next open
    for (const QByteArray& mode : {QByteArray("direct"), QByteArray("background")}) {
        const char* label = mode == "direct" ? "at once" : "background";
        QTest::addRow("%s, plan recorded", label) << mode << QByteArray("planned") << false;
        QTest::addRow("%s, private file written", label) << mode << QByteArray("written") << false;
        // The rows are written, the transaction open: the key would go to the next rack.
        QTest::addRow("%s, name recorded", label) << mode << QByteArray("placed") << false;
        QTest::addRow("%s, rows committed", label) << mode << QByteArray("committed") << true;
    }
    QTest::addRow("at once, picture named") << QByteArray("direct") << QByteArray("named") << true;
    QTest::addRow("background, picture encoded") << QByteArray("background") << QByteArray("encoded") << true;
    QTest::addRow("background, spool removed") << QByteArray("background") << QByteArray("unspooled") << true;
    // Without links a claim is a file of its own: made, not yet written.
    QTest::addRow("at once without links, claim made")
        << QByteArray("direct without links") << QByteArray("claiming") << false;
}

void tst_RackPicturesAfterKill::killedAtEachStep()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, step);
    QFETCH(bool, stored);
    SaverDatabase killed;
    QVERIFY(killed.runUntilKilled(kStepSwitch, {QString::fromLatin1(mode), QString::fromLatin1(step)}));
    const AppSettings::DatabaseSettings& settings = killed.settings;
    QVERIFY2(killed.said.startsWith("saved 1 1\n"), killed.said.constData());

    QHash<Database::ID, int> racks;
    checkFolderAfterOpen(settings, racks);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(racks.value(1), 1);
    QCOMPARE(racks.size(), stored ? 2 : 1);

    // The next rack, whatever key it gets, shows its own picture: none of the killed save's.
    {
        RecordingErrorHandler handler;
        ApplicationDatabase database(&handler, QStringLiteral("next"));
        QCOMPARE(database.openDatabase(settings), Errors::Type_Error(0));
        ColonyRackRecord rack = rackOf(3);
        QCOMPARE(ColonyResultSave::save(rack, &database, nullptr, settings.PicturePath), Errors::Type_Error(0));
    }
    checkFolderAfterOpen(settings, racks);
    QCOMPARE(racks.size(), stored ? 3 : 2);
}

void tst_RackPicturesAfterKill::anotherProcessOpeningTakesNothing()
{
    // A server started by the bus beside a program already saving: its opens must leave the
    // first one's private files, spools and plans alone, committed or not.
    SaverDatabase saved;
    QVERIFY(saved.make());
    const AppSettings::DatabaseSettings& settings = saved.settings;

    constexpr int kSaves = 20;
    QProcess saver;
    saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    saver.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(kBesideSwitch), saved.dir.path(), QString::number(kSaves)});
    QVERIFY(saver.waitForStarted(60000));
    int opens = 0;
    while (saver.state() != QProcess::NotRunning) {
        RecordingErrorHandler handler;
        ApplicationDatabase database(&handler, QStringLiteral("beside-%1").arg(opens));
        // A moment when the saver holds the file may refuse this open; the next one comes.
        if (database.openDatabase(settings) == 0)
            ++opens;
        QTest::qWait(1);
    }
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(opens > 0);

    QHash<int, Database::ID> answered;
    for (const QByteArray& line : saver.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts.first() == "saved")
            answered.insert(parts.at(1).toInt(), parts.at(2).toInt());
    }
    QVERIFY(!answered.isEmpty());
    QHash<Database::ID, int> racks;
    checkFolderAfterOpen(settings, racks);
    for (auto it = answered.cbegin(); it != answered.cend(); ++it)
        QCOMPARE(racks.value(it.value()), it.key());
    QCOMPARE(racks.size(), answered.size());
    qInfo("%d of %d saves answered, %d opens beside them", int(answered.size()), kSaves, opens);
}

void tst_RackPicturesAfterKill::killedInsidePruning_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<int>("occurrence");
    // Before the removal of the picture of each pruning (one rack each here), and with every
    // picture removed but the record of them not yet ended.
    for (int occurrence = 1; occurrence < kPrunedSaves; ++occurrence)
        QTest::addRow("before removing, pruning %d", occurrence) << QByteArray("pruning") << occurrence;
    QTest::addRow("removed, record not ended") << QByteArray("pruned") << 2;
    // The rows' deletion committed, nothing removed yet: the record must be there already.
    QTest::addRow("deletion committed") << QByteArray("pruning committed") << 1;
}

void tst_RackPicturesAfterKill::killedInsidePruning()
{
    QFETCH(QByteArray, step);
    QFETCH(int, occurrence);
    SaverDatabase killed;
    QVERIFY(killed.runUntilKilled(kPruningSwitch, {QString::fromLatin1(step), QString::number(occurrence)}));
    const AppSettings::DatabaseSettings& settings = killed.settings;
    QVERIFY2(killed.said.contains("saved 2 2\n"), killed.said.constData());

    // No picture that no row names, and the rack kept has its own.
    QHash<Database::ID, int> racks;
    checkFolderAfterOpen(settings, racks);
    QCOMPARE(racks.size(), 1);
}

void tst_RackPicturesAfterKill::prunedNameIsNotGivenBeforeItsRecordEnds()
{
    // Killed with rack 1's picture removed and its record not ended; a database sharing the
    // folder, whose keys start at 1 too, saves before the next open: that open must not take
    // its picture for the pruned one.
    SaverDatabase killed;
    QVERIFY(killed.runUntilKilled(kPruningSwitch, {QStringLiteral("pruned"), QStringLiteral("1")}));
    const AppSettings::DatabaseSettings& settings = killed.settings;
    QVERIFY2(killed.said.contains("saved 2 2\n"), killed.said.constData());

    QTemporaryDir otherDir;
    const std::unique_ptr<DatabaseTestSupport::OpenDatabase> other = DatabaseTestSupport::createDatabase(otherDir);
    QCOMPARE(other->createResult, Errors::Type_Error(0));
    constexpr int kOtherNumber = 50;
    ColonyRackRecord otherRack = rackOf(kOtherNumber);
    QCOMPARE(ColonyResultSave::save(otherRack, other->holder.get(), nullptr, settings.PicturePath),
             Errors::Type_Error(0));

    QHash<Database::ID, int> racks;
    checkFolderAfterOpen(settings, racks, {QFileInfo(otherRack.row.PictureFilePath).fileName()});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(racks.size(), 1);
    Halcon::Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(otherRack.row.PictureFilePath, loaded), Errors::Type_Error(0));
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, rackPicture(kOtherNumber)), 0);
}

void tst_RackPicturesAfterKill::recoveryReadsNoListOfThePictureFolder_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<QByteArray>("step");
    for (const bool background : {false, true}) {
        const char* mode = background ? "background" : "at once";
        QTest::addRow("%s, rows not committed", mode) << background << QByteArray("placed");
        QTest::addRow("%s, rows committed", mode) << background << QByteArray("committed");
    }
}

void tst_RackPicturesAfterKill::recoveryReadsNoListOfThePictureFolder()
{
    // What a killed save left is found where its plan leads, however many pictures the folder
    // holds: the open reads no list of the picture folder.
    QFETCH(bool, background);
    QFETCH(QByteArray, step);
    SaverDatabase killed;
    QVERIFY(killed.runUntilKilled(kStepSwitch,
                                  {QLatin1String(background ? "background" : "direct"), QString::fromLatin1(step)}));
    const AppSettings::DatabaseSettings& settings = killed.settings;
    FolderReads reads(settings.PicturePath);
    QVERIFY(reads.isWatching());
    {
        RecordingErrorHandler handler;
        ApplicationDatabase database(&handler, QStringLiteral("restart"));
        QCOMPARE(database.openDatabase(settings), Errors::Type_Error(0));
        QList<DatabaseTableZelvorinPicturePlan::Dataset> plans;
        QCOMPARE(database.tablePicturePlan()->SelectAll(plans), Errors::Type_Error(0));
        QCOMPARE(plans.size(), 0);
    }
    QCOMPARE(reads.count(), 0);
    QHash<Database::ID, int> racks;
    checkFolderAfterOpen(settings, racks);
}

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], kPruningSwitch) == 0) {
        QApplication app(argc, argv);
        return runPruningSaver(QString::fromLocal8Bit(argv[2]), argv[3], QByteArray(argv[4]).toInt());
    }
    if (argc == 4 && qstrcmp(argv[1], kSaverSwitch) == 0) {
        QApplication app(argc, argv);
        return runRackSaver(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    if (argc == 5 && qstrcmp(argv[1], kStepSwitch) == 0) {
        QApplication app(argc, argv);
        return runDyingSaver(QString::fromLocal8Bit(argv[2]), argv[3], argv[4]);
    }
    if (argc == 4 && qstrcmp(argv[1], kBesideSwitch) == 0) {
        QApplication app(argc, argv);
        return runSaverBeside(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QApplication app(argc, argv);
    tst_RackPicturesAfterKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RackPicturesAfterKill.moc"
