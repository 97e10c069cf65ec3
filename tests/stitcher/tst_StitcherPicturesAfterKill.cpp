// Stitcher results saved with their pictures, in the background and at once, the saving
// process killed at seeded random instants, at steps of a save and inside the pruning of old
// results: after the next open every stored result has its stitched and position pictures,
// pixel for pixel, and the picture folder holds no spool, no private file and no stitcher
// picture that no row names.

#include "../database/DatabaseTestSupport.h"
#include "../database/SaverDatabase.h"
#include "SaverUnderKill.h"
#include "StitcherResultFixture.h"
#include "StoredStitcherPictures.h"

#include <DatabaseTableAll.h>
#include <DatabaseTableZelvorinImageStitcher.h>
#include <DatabaseTableZelvorinImageStitcherPicture.h>
#include <Halcon_AsynchronImageSave.h>
#include <Halcon_Helper.h>
#include <ResultPictureNames.h>
#include <StitcherResultSave.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <random>

using DatabaseTestSupport::RecordingErrorHandler;

namespace {

// The child that saves stitcher results until it is killed: folder, first result number.
const char* const kSaverSwitch = "--stitcher-saver";
// The child that saves result 1, then dies at the first time a step of saving result 2 comes:
// folder, "direct" or "background", the step.
const char* const kStepSwitch = "--stitcher-saver-dying-at";
// The child that saves results, keeping only the newest after each, and dies at a step of the
// pruning: folder, the step, which time it comes.
const char* const kPruningSwitch = "--stitcher-saver-dying-pruning";
constexpr int kPrunedSaves = 3;

// Result number with all its pictures.
Errors::Type_Error saveResult(ApplicationDatabase& database, Halcon_AsynchronImageSave& writer, const QString& folder,
                              int number, bool background, Database::ID& id)
{
    StitcherResult result = StitcherResultFixture::makeResult(number);
    StitcherResultSave::Options options;
    options.asynchronPictureSave = background;
    options.rackBarcode = QStringLiteral("S%1").arg(number);
    options.saveInputPictures = true;
    options.saveOutputPicture = true;
    return StitcherResultSave(&database, &writer, folder).save(result, 0, options, id);
}

// One result for each save the test asks for, even numbers in the background, odd ones at once.
int runStitcherSaver(const QString& folder, int firstNumber)
{
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(folder);
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    if (database.openDatabase(settings) != 0)
        return 1;
    Halcon_AsynchronImageSave writer;
    QFile input;
    for (int number = firstNumber; SaverUnderKill::nextSaveAsked(input); ++number) {
        Database::ID id = -1;
        const Errors::Type_Error code = saveResult(database, writer, settings.PicturePath, number, number % 2 == 0, id);
        if (code != 0) {
            SaverUnderKill::say("failed " + QByteArray::number(code));
            return 1;
        }
        SaverUnderKill::sayAnswer(number, id);
    }
    return 0;
}

int runDyingSaver(const QString& folder, bool background, const QByteArray& step)
{
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(folder);
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    if (database.openDatabase(settings) != 0)
        return 1;
    Halcon_AsynchronImageSave writer;
    for (int number = 1; number <= 2; ++number) {
        if (number == 2)
            SaverUnderKill::dieAtStep(step);
        Database::ID id = -1;
        if (saveResult(database, writer, settings.PicturePath, number, background, id) != 0)
            return 1;
        SaverUnderKill::sayAnswer(number, id);
        if (!SaverUnderKill::waitUntilWritten(writer))
            return 1;
    }
    return 2;
}

int runPruningSaver(const QString& folder, const QByteArray& step, int occurrence)
{
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(folder);
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    if (database.openDatabase(settings) != 0)
        return 1;
    Halcon_AsynchronImageSave writer;
    SaverUnderKill::dieAtStep(step, occurrence);
    for (int number = 1; number <= kPrunedSaves; ++number) {
        Database::ID id = -1;
        if (saveResult(database, writer, settings.PicturePath, number, number % 2 == 0, id) != 0)
            return 1;
        SaverUnderKill::sayAnswer(number, id);
        // The pictures pruned have their names by then.
        if (!SaverUnderKill::waitUntilWritten(writer) || database.tableAll()->DeleteOldImageStitchers(1, true) != 0)
            return 1;
    }
    SaverUnderKill::waitUntilWritten(writer);
    return 2;
}

// The next start: every answered result is stored, every stored one has its own pictures, and
// the folder holds nothing but the pictures the rows name. The stored results' numbers.
void checkAfterOpen(const AppSettings::DatabaseSettings& settings, const QHash<int, Database::ID>& answered,
                    const QString& where, QList<int>& numbers)
{
    numbers.clear();
    RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("restart"));
    QCOMPARE(database.openDatabase(settings), Errors::Type_Error(0));

    QList<Database::ID> stored;
    bool more = false;
    QCOMPARE(database.tableImageStitcher()->SelectIdsByBarcode(QString(), -1, stored, more), Errors::Type_Error(0));
    for (auto it = answered.cbegin(); it != answered.cend(); ++it)
        QVERIFY2(stored.contains(it.value()), qPrintable(QString::number(it.key())));
    QSet<QString> named;
    for (const Database::ID id : std::as_const(stored)) {
        DatabaseTableZelvorinImageStitcher::Dataset row;
        QCOMPARE(database.tableImageStitcher()->Select(id, row), Errors::Type_Error(0));
        const int number = row.RackBarcode.mid(1).toInt();
        numbers.append(number);
        const QString trouble = StoredStitcherPictures::troubleWith(database, row, number, named);
        QVERIFY2(trouble.isEmpty(), qPrintable(QStringLiteral("%1, result %2: %3").arg(where).arg(number).arg(trouble)));
    }
    // Nothing but the pictures the rows name.
    const QStringList files = QDir(settings.PicturePath).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(QSet<QString>(files.cbegin(), files.cend()), named);
    // Nothing of the killed save is left where its private files, claims and lock were.
    QCOMPARE(DatabaseTestSupport::workFolderEntries(settings.PicturePath).join(QStringLiteral(", ")), QString());
}

} // namespace

class tst_StitcherPicturesAfterKill : public QObject {
    Q_OBJECT
private slots:
    void everyStoredResultHasItsPictures();
    void killedAtASave_data();
    void killedAtASave();
    void killedInsidePruning_data();
    void killedInsidePruning();
};

void tst_StitcherPicturesAfterKill::everyStoredResultHasItsPictures()
{
    SaverDatabase saved;
    QVERIFY(saved.make());
    const AppSettings::DatabaseSettings& settings = saved.settings;

    // The kill also meets saves that write their pictures at once.
    std::mt19937 random(20250612);
    constexpr int kKills = 16;
    QHash<int, Database::ID> answered;
    for (int kill = 0; kill < kKills; ++kill) {
        SaverUnderKill::Child saver(kSaverSwitch, {saved.dir.path(), QString::number(kill * 1000 + 1 + kill % 2)});
        QVERIFY(saver.started());
        const auto stitchedPicture = [&](qint32 key) {
            return StitcherResultSave::picturePath(settings.PicturePath, StitcherResultSave::stitchedPictureFileName(key));
        };
        QByteArray trouble;
        QVERIFY2(saver.killAfterRandomAnswers(random, stitchedPicture, answered, trouble), trouble.constData());

        // The next start: the database opened and what the kill left put right.
        QList<int> numbers;
        checkAfterOpen(settings, answered, QStringLiteral("kill %1").arg(kill), numbers);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(answered.size() >= kKills);
}

void tst_StitcherPicturesAfterKill::killedAtASave_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<bool>("stored"); // result 2 is stored after the next open
    for (const bool background : {false, true}) {
        const char* mode = background ? "background" : "at once";
        // The stitched picture's name recorded, the position pictures' not yet, rows open.
        QTest::addRow("%s, first name recorded", mode) << background << QByteArray("placed") << false;
        QTest::addRow("%s, rows committed", mode) << background << QByteArray("committed") << true;
    }
    QTest::addRow("background, first picture encoded") << true << QByteArray("encoded") << true;
}

void tst_StitcherPicturesAfterKill::killedAtASave()
{
    QFETCH(bool, background);
    QFETCH(QByteArray, step);
    QFETCH(bool, stored);
    SaverDatabase killed;
    QVERIFY(killed.runUntilKilled(kStepSwitch,
                                  {QLatin1String(background ? "background" : "direct"), QString::fromLatin1(step)}));
    QVERIFY2(killed.said.startsWith("saved 1 "), killed.said.constData());
    QList<int> numbers;
    checkAfterOpen(killed.settings, {}, QString::fromLatin1(step), numbers);
    std::sort(numbers.begin(), numbers.end());
    const QList<int> expected = stored ? QList<int>{1, 2} : QList<int>{1};
    QCOMPARE(numbers, expected);
}

void tst_StitcherPicturesAfterKill::killedInsidePruning_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<int>("occurrence");
    // Before one of the seven removals of a pruned result, at seeded instants, and with every
    // picture removed but the record of them not yet ended.
    QList<int> removals;
    for (int removal = 1; removal <= (kPrunedSaves - 1) * (1 + StitcherResult::PositionsCount); ++removal)
        removals.append(removal);
    std::shuffle(removals.begin(), removals.end(), std::mt19937(20250615));
    for (const int occurrence : removals.mid(0, 4))
        QTest::addRow("before removal %d", occurrence) << QByteArray("pruning") << occurrence;
    QTest::addRow("removed, record not ended") << QByteArray("pruned") << 1;
    // The rows' deletion committed, nothing removed yet: the record must be there already.
    QTest::addRow("deletion committed") << QByteArray("pruning committed") << 1;
}

void tst_StitcherPicturesAfterKill::killedInsidePruning()
{
    QFETCH(QByteArray, step);
    QFETCH(int, occurrence);
    SaverDatabase killed;
    QVERIFY(killed.runUntilKilled(kPruningSwitch, {QString::fromLatin1(step), QString::number(occurrence)}));
    QVERIFY2(killed.said.contains("saved 2 "), killed.said.constData());
    // No picture that no row names, and the result kept has all of its own.
    QList<int> numbers;
    checkAfterOpen(killed.settings, {}, QString::fromLatin1(step), numbers);
    QCOMPARE(numbers.size(), 1);
}

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], kPruningSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runPruningSaver(QString::fromLocal8Bit(argv[2]), argv[3], QByteArray(argv[4]).toInt());
    }
    if (argc == 5 && qstrcmp(argv[1], kStepSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runDyingSaver(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "background") == 0, argv[4]);
    }
    if (argc == 4 && qstrcmp(argv[1], kSaverSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runStitcherSaver(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    tst_StitcherPicturesAfterKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StitcherPicturesAfterKill.moc"
