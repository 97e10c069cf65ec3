/*
 * Exports rack records to zip archives and compares what comes back from the file with what went
 * into the database. Each test, and each data row, starts with a fresh temporary folder and
 * database; racks go in through insert(), their ids go to the exporter, and the archive is read
 * back as a map from entry name to bytes. A message box hook, installed once for the whole run,
 * records the boxes and answers them, so warnings can be checked without a user. The export runs
 * in two ways here: in place, with the result as return value, or for an Automation_Call, with the
 * result delivered later while the event loop runs.
 */
#include "Automation_Call.h"
#include "RackDatabaseFixture.h"
#include "RackZipExport.h"

#include "MessageBox_Helper.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <ZipArchiveEntries.h>

using namespace RackDatabaseFixture;
using ZipArchiveEntries::fileBytes;
using ZipArchiveEntries::readArchive;

namespace {

// The encoding an XML text declares in its prolog.
QString declaredEncoding(const QByteArray& bytes)
{
    // The StartDocument token carries the encoding of the prolog, so the loop ends there without
    // reading the content. A parse error also makes atEnd() true, so a text that breaks off before
    // that token gives an empty string.
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartDocument)
            return reader.documentEncoding().toString();
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. initTestCase() runs once, while
// init() and cleanup() enclose each test and, where a _data() slot supplies rows, each row.
class tst_RackZipExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void threeRacks_entryByEntry();
    void appendSameRackTwice_oneCopy();
    void appendToMissingFile_createsArchive();
    void unreadableRacks_data();
    void unreadableRacks();
    void missingPicture_settingsStillWritten();
    void unsafeStoredNames_sanitised();
    void safeFileName_data();
    void safeFileName();
    void archiveCannotBeCreated();
    void forACallTheArchiveIsWrittenElsewhere();
    void longerListIsRefused_data();
    void longerListIsRefused();
    void askArchiveMode_data();
    void askArchiveMode();

private:
    Database::ID insert(DatabaseTableZelvorinRack::Dataset row);

    // The database is created inside this folder. Members are destroyed in reverse order, so
    // keeping m_dir before m_db lets the database go first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseTestSupport::OpenDatabase> m_db;
    // The boxes shown since the last init(), in the order they came up.
    QList<MessageBox_Helper::Request> m_boxes;
    // The answer the hook gives to a message box. init() does not reset it, so a test that changes
    // it has to put it back.
    QMessageBox::StandardButton m_answer = QMessageBox::NoButton;
};

void tst_RackZipExport::initTestCase()
{
    // Sends the locations of QStandardPaths to test folders, so that the run does not use the
    // user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // The hook reads m_answer when a box comes up, not now, so a test can choose its answer later.
    // It captures this and therefore depends on the test object, which lives until the run ends.
    MessageBox_Helper::setAnswerFunction([this](const MessageBox_Helper::Request& request) {
        m_boxes.append(request);
        return m_answer;
    });
}

void tst_RackZipExport::init()
{
    // The tests compare exact box counts, so boxes of an earlier test or data row must not be
    // carried over.
    m_boxes.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = DatabaseTestSupport::createDatabase(*m_dir);
    QCOMPARE(int(m_db->createResult), 0);
}

void tst_RackZipExport::cleanup()
{
    // Takes things down in the reverse order of their use: first the calls, then the database,
    // then the folder that holds its files. Removing the folder first would pull the files from
    // under an open database.
    Automation_Call::endAll();
    m_db.reset();
    m_dir.reset();
}

// Stores one rack and returns its new key, or -1 if the insert fails, so a test can check for id >
// 0. The row comes by value: Insert() puts the key into this copy, and the caller's row keeps its
// old RackID.
Database::ID tst_RackZipExport::insert(DatabaseTableZelvorinRack::Dataset row)
{
    if (m_db->holder->tableRack()->Insert(row) != 0)
        return -1;
    return row.RackID;
}

void tst_RackZipExport::threeRacks_entryByEntry()
{
    QList<int> ids;
    QList<DatabaseTableZelvorinRack::Dataset> rows;
    for (int i = 1; i <= 3; ++i) {
        // The file names differ from rack to rack, so a picture filed in the folder of another
        // rack shows up as a wrong entry name.
        const QString picture = writePicture(*m_dir, QStringLiteral("zelvorin_%1_Rack.png").arg(i), 40 * i);
        QVERIFY(!picture.isEmpty());
        DatabaseTableZelvorinRack::Dataset row = rackRow(QStringLiteral("BC-%1").arg(i), picture, i);
        const Database::ID id = insert(row);
        QVERIFY(id > 0);
        // insert() worked on a copy, so the key has to be written back here. The expected folder
        // names below are built from it.
        row.RackID = id;
        ids.append(id);
        rows.append(row);
    }
    const QString archive = m_dir->filePath(QStringLiteral("racks.zip"));
    RackZipExport exporter(m_db->holder.get());
    // The third argument chooses between a new archive (false) and appending (true). The last one
    // is true in the tests that wait for a message box.
    QCOMPARE(int(exporter.exportToZipArchive(ids, archive, false, false)), 0);
    QVERIFY(m_boxes.isEmpty());

    bool ok = false;
    const QMap<QString, QByteArray> entries = readArchive(archive, &ok);
    QVERIFY(ok);
    QMap<QString, QByteArray> expected;
    for (int i = 0; i < 3; ++i) {
        const DatabaseTableZelvorinRack::Dataset& row = rows.at(i);
        // The key is padded with zeros to eight digits: rack 12 gives the application name
        // followed by _Rack_00000012.
        const QString folder = AppSettings::applicationName() + QStringLiteral("_Rack_")
            + QStringLiteral("%1").arg(row.RackID, 8, 10, QLatin1Char('0'));
        QCOMPARE(RackZipExport::rackFolderName(row.RackID), folder);
        // Each rack brings four entries, its picture and three settings texts, so three racks make
        // twelve. The names hold ü, € and Japanese characters, which no single Latin-1 name could
        // carry, so the keys match only if entry names survive as Unicode.
        expected.insert(folder + QStringLiteral("/zelvorin_%1_Rack.png").arg(i + 1), fileBytes(row.PictureFilePath));
        expected.insert(folder + QStringLiteral("/Settings/Labor ü %1.AppSettings").arg(i + 1), row.XMLSettings.toUtf8());
        expected.insert(folder + QStringLiteral("/Settings/camera/Kamera € %1.camerasettings.xml").arg(i + 1),
                        row.XMLCameraSettings.toUtf8());
        expected.insert(folder + QStringLiteral("/Settings/Colony/Kolonie 日本 %1.ColonySettings").arg(i + 1),
                        row.XMLColonySettings.toUtf8());
    }
    // Both maps are sorted by key, so the order of entries in the archive does not matter.
    // Comparing the whole key lists also catches an entry too many, which the loop over the
    // expected ones would not see.
    QCOMPARE(entries.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // An empty expected text would equal the empty value that entries.value() returns for a
        // missing key, so it is ruled out first.
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        QVERIFY2(entries.value(it.key()) == it.value(), qPrintable(it.key()));
        if (it.key().endsWith(QLatin1String(".png")))
            continue;
        // Each settings text declares UTF-8 and is UTF-8: it parses and its name survives.
        QCOMPARE(declaredEncoding(it.value()).toUpper(), QStringLiteral("UTF-8"));
        QDomDocument document;
        QVERIFY2(bool(document.setContent(it.value())), qPrintable(it.key()));
        const QString name = document.documentElement().firstChildElement(QStringLiteral("Name"))
                                 .firstChildElement(QStringLiteral("Name")).text();
        // The dot after the name makes the match end there: "Labor ü 1" cannot pass as the front
        // part of "Labor ü 10".
        QVERIFY2(it.key().contains(name + QLatin1Char('.')), qPrintable(name));
    }
    // The settings records read the archived texts back.
    const QString colonyEntry = expected.keys().filter(QStringLiteral("Kolonie 日本 2")).value(0);
    ColonySettings colony;
    QVERIFY(colony.fromXmlString(QString::fromUtf8(entries.value(colonyEntry))));
    QCOMPARE(colony.name, QStringLiteral("Kolonie 日本 2"));
    AppSettings app;
    QVERIFY(app.fromXmlString(
        QString::fromUtf8(entries.value(expected.keys().filter(QStringLiteral(".AppSettings")).value(0)))));
    QCOMPARE(app.database.PicturePath, QStringLiteral("/data/Bilder/Zürich €"));

    // A second opinion from an independent tool, since the reader used above might accept what
    // other programs refuse. It stands last, so that a machine without unzip still runs all the
    // checks before it.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        QSKIP("unzip is not installed");
    QProcess process;
    process.start(unzip, {QStringLiteral("-t"), archive});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().contains("No errors detected"));
}

void tst_RackZipExport::appendSameRackTwice_oneCopy()
{
    const QString picture = writePicture(*m_dir, QStringLiteral("one.png"), 10);
    const Database::ID id = insert(rackRow(QStringLiteral("X"), picture, 1));
    QVERIFY(id > 0);
    const QString archive = m_dir->filePath(QStringLiteral("twice.zip"));
    RackZipExport exporter(m_db->holder.get());
    QCOMPARE(int(exporter.exportToZipArchive({int(id)}, archive, false, false)), 0);
    // The second export names the rack twice and appends to an archive that already holds it, so
    // repeats within the list and repeats against the file are both covered.
    QCOMPARE(int(exporter.exportToZipArchive({int(id), int(id)}, archive, true, false)), 0);
    bool ok = false;
    const QMap<QString, QByteArray> entries = readArchive(archive, &ok);
    QVERIFY(ok);
    // Four entries are one picture and three settings texts, that is, one copy of the rack.
    QCOMPARE(entries.size(), 4);
}

void tst_RackZipExport::appendToMissingFile_createsArchive()
{
    const QString picture = writePicture(*m_dir, QStringLiteral("one.png"), 10);
    const Database::ID id = insert(rackRow(QStringLiteral("X"), picture, 1));
    const QString archive = m_dir->filePath(QStringLiteral("new.zip"));
    RackZipExport exporter(m_db->holder.get());
    // Appending is asked for although the file does not exist; the export then has to start a new
    // archive instead of failing.
    QCOMPARE(int(exporter.exportToZipArchive({int(id)}, archive, true, false)), 0);
    bool ok = false;
    QCOMPARE(readArchive(archive, &ok).size(), 4);
    QVERIFY(ok);
}

void tst_RackZipExport::unreadableRacks_data()
{
    QTest::addColumn<int>("broken"); // 0 app, 1 camera, 2 colony, 3 missing row
    QTest::addColumn<QString>("warning");
    // The first three rows spoil one stored settings text each, the last uses an id without a row.
    // Every case has its own warning, so the user can tell which part could not be read.
    QTest::newRow("application settings") << 0 << QStringLiteral("Cannot read the settings from the database!");
    QTest::newRow("camera settings") << 1 << QStringLiteral("Cannot read the camera settings from the database!");
    QTest::newRow("colony settings") << 2 << QStringLiteral("Cannot read the colony settings from the database!");
    QTest::newRow("no such rack") << 3 << QStringLiteral("Cannot read from the database!");
}

void tst_RackZipExport::unreadableRacks()
{
    QFETCH(int, broken);
    QFETCH(QString, warning);
    const QString picture = writePicture(*m_dir, QStringLiteral("p.png"), 10);
    const Database::ID good = insert(rackRow(QStringLiteral("good"), picture, 1));
    DatabaseTableZelvorinRack::Dataset row = rackRow(QStringLiteral("bad"), picture, 2);
    // This is well-formed XML but lacks the name a settings record needs, so it gets past the XML
    // parser and fails as a record. The camera case below fails already as XML.
    const QString notSettings = QStringLiteral("<Settings><NoName/></Settings>");
    if (broken == 0)
        row.XMLSettings = notSettings;
    else if (broken == 1)
        row.XMLCameraSettings = QStringLiteral("not xml <");
    else if (broken == 2)
        row.XMLColonySettings = notSettings;
    // init() made a new database for this data row, and it holds just the good rack, so 4711
    // belongs to no rack.
    const Database::ID bad = broken == 3 ? 4711 : insert(row);
    QVERIFY(good > 0 && bad > 0);

    // The good rack is still read and written, but an archive without the bad one is not made.
    const QString archive = m_dir->filePath(QStringLiteral("partial.zip"));
    RackZipExport exporter(m_db->holder.get());
    // The bad rack stands first in the list, so the failure comes up before the good rack has had
    // its turn.
    QCOMPARE(int(exporter.exportToZipArchive({int(bad), int(good)}, archive, false, true)),
             int(ArchiveExport::ErrorPrepareData));
    QVERIFY(!QFileInfo::exists(archive));
    // No partly written file may stay behind under a similar name either. Hidden files are listed
    // too, because a temporary name may begin with a dot.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("partial")), QStringList());
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().title, QStringLiteral("Export"));
    QCOMPARE(m_boxes.first().text, warning);
}

void tst_RackZipExport::missingPicture_settingsStillWritten()
{
    // The first rack names a picture that was never written, the second has no path at all. Both
    // count as a picture that cannot be added, which gives the two boxes below.
    const Database::ID id = insert(rackRow(QStringLiteral("X"), m_dir->filePath(QStringLiteral("gone.png")), 1));
    const Database::ID noPath = insert(rackRow(QStringLiteral("Y"), QString(), 2));
    const QString archive = m_dir->filePath(QStringLiteral("nopic.zip"));
    RackZipExport exporter(m_db->holder.get());
    QCOMPARE(int(exporter.exportToZipArchive({int(id), int(noPath)}, archive, false, true)),
             int(ArchiveExport::ErrorAddFile));
    // Each picture is told; the archive short of them is not made.
    QVERIFY(!QFileInfo::exists(archive));
    QCOMPARE(m_boxes.size(), 2);
    QVERIFY(m_boxes.first().text.startsWith(QStringLiteral("Cannot add file \"")));
}

void tst_RackZipExport::unsafeStoredNames_sanitised()
{
    const QString picture = writePicture(*m_dir, QStringLiteral("p.png"), 10);
    // The detour through "/./" must not show in the entry name, which stays p.png.
    DatabaseTableZelvorinRack::Dataset row = rackRow(QStringLiteral("X"), m_dir->path() + QStringLiteral("/./p.png"), 1);
    row.XMLSettings = appSettingsText(QStringLiteral("../../etc/passwd"));
    row.XMLCameraSettings = cameraSettingsText(QStringLiteral(".."));
    row.XMLColonySettings = colonySettingsText(QStringLiteral("C:\\Windows\\evil"));
    const Database::ID id = insert(row);
    QVERIFY(id > 0);
    const QString archive = m_dir->filePath(QStringLiteral("safe.zip"));
    RackZipExport exporter(m_db->holder.get());
    QCOMPARE(int(exporter.exportToZipArchive({int(id)}, archive, false, false)), 0);
    bool ok = false;
    const QStringList names = readArchive(archive, &ok).keys();
    QVERIFY(ok);
    const QString folder = RackZipExport::rackFolderName(id);
    // Only the last part of a stored name is kept: "../../etc/passwd" becomes passwd and the
    // Windows path becomes evil, while ".." leaves nothing usable and turns into default. The list
    // is sorted by character code, so Colony with its capital comes before camera.
    QCOMPARE(names, (QStringList{folder + QStringLiteral("/Settings/Colony/evil.ColonySettings"),
                                 folder + QStringLiteral("/Settings/camera/default.camerasettings.xml"),
                                 folder + QStringLiteral("/Settings/passwd.AppSettings"),
                                 folder + QStringLiteral("/p.png")}));
}

void tst_RackZipExport::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("Kolonie ü") << QStringLiteral("Kolonie ü");
    QTest::newRow("unix path") << QStringLiteral("/tmp/x/pic.png") << QStringLiteral("pic.png");
    QTest::newRow("windows path") << QStringLiteral("D:\\Bilder\\pic.png") << QStringLiteral("pic.png");
    // ".." and a path that ends in a separator have no usable last part, just like an empty name,
    // so the fallback is taken.
    QTest::newRow("parent") << QStringLiteral("..") << QStringLiteral("fallback");
    QTest::newRow("trailing separator") << QStringLiteral("dir/") << QStringLiteral("fallback");
    QTest::newRow("empty") << QString() << QStringLiteral("fallback");
    // There is no separator here, so the whole name is kept and the colon and the tab each become
    // an underscore.
    QTest::newRow("drive and controls") << QStringLiteral("C:a\tb") << QStringLiteral("C_a_b");
}

void tst_RackZipExport::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ArchiveExport::safeFileName(name, QStringLiteral("fallback")), expected);
}

void tst_RackZipExport::archiveCannotBeCreated()
{
    RackZipExport exporter(m_db->holder.get());
    // Its folder is not there, and the archive does not make it.
    const QString archive = m_dir->filePath(QStringLiteral("no such folder/racks.zip"));
    // No rack was inserted, yet the code is ErrorCreateArchive and not ErrorPrepareData: the
    // archive that cannot be made is what gets reported, in a single box.
    QCOMPARE(int(exporter.exportToZipArchive({1}, archive, false, true)), int(RackZipExport::ErrorCreateArchive));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().text, QStringLiteral("Cannot generate export archive \"%1\"!").arg(archive));
}

void tst_RackZipExport::forACallTheArchiveIsWrittenElsewhere()
{
    // Three racks, each asked for many times: more than one step of rows.
    QList<int> ids;
    // Three racks at 300 repeats give a list of 900 ids, but still only twelve different entries.
    for (int i = 1; i <= 3; ++i) {
        const QString picture = writePicture(*m_dir, QStringLiteral("zelvorin_%1_Rack.png").arg(i), 40 * i);
        const Database::ID id = insert(rackRow(QStringLiteral("BC-%1").arg(i), picture, i));
        QVERIFY(id > 0);
        for (int again = 0; again < 300; ++again)
            ids << int(id);
    }
    RackZipExport exporter(m_db->holder.get());
    const QString inPlace = m_dir->filePath(QStringLiteral("in place.zip"));
    QCOMPARE(int(exporter.exportToZipArchive(ids, inPlace, false, false)), 0);

    const int owner = 0;
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    int finished = Automation_Call::Pending;
    // The callback is set before the export starts, so that its end cannot be missed. It writes to
    // a local variable, which is why the test waits for the end before it returns.
    call->setFinished([&finished](int code) { finished = code; });
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.zip"));
    // Pending means that the export has been taken on but not finished; the real result arrives
    // through the callback.
    QCOMPARE(int(exporter.exportToZipArchive(ids, elsewhere, false, call.get())), Automation_Call::Pending);
    // The export goes on while events flow, between its steps.
    int turns = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&turns] { ++turns; });
    // A timer with interval 0 fires on each pass of the event loop, so turns counts how often
    // events got through during the export. An export done in one piece would leave no room for
    // the three turns asked for below.
    ticker.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(finished != Automation_Call::Pending, 60000);
    QCOMPARE(finished, 0);
    QVERIFY(turns >= 3);
    bool ok = false;
    const QMap<QString, QByteArray> written = readArchive(elsewhere, &ok);
    QVERIFY(ok);
    // The export in steps has to give the same entry names and the same bytes as the one in place.
    QCOMPARE(written, readArchive(inPlace, &ok));
    QCOMPARE(written.size(), 12);
    QVERIFY(m_boxes.isEmpty());
}

void tst_RackZipExport::longerListIsRefused_data()
{
    QTest::addColumn<bool>("forACall");
    QTest::newRow("in place") << false;
    QTest::newRow("for a call") << true;
}

void tst_RackZipExport::longerListIsRefused()
{
    QFETCH(bool, forACall);
    const QString picture = writePicture(*m_dir, QStringLiteral("zelvorin_1_Rack.png"), 40);
    const Database::ID id = insert(rackRow(QStringLiteral("BC"), picture, 1));
    QVERIFY(id > 0);
    QList<int> ids{int(id)};
    // Starts with one real rack and fills up with ids that have no row, 1000001, 1000002 and so
    // on, until the list is exactly one longer than the maximum.
    while (ids.size() <= RackZipExport::MaximumRackCount)
        ids << 1000000 + int(ids.size());
    const int owner = 0;
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    const QString archive = m_dir->filePath(QStringLiteral("long.zip"));
    RackZipExport exporter(m_db->holder.get());
    // A list that is too long is refused at once in both forms: with a call the return value is
    // the error itself, not Pending. A null call means an export in place.
    QCOMPARE(int(exporter.exportToZipArchive(ids, archive, false, forACall ? call.get() : nullptr)),
             int(RackZipExport::ErrorTooManyRacks));
    QVERIFY(!QFileInfo::exists(archive));
    // One fewer is taken: the racks that are not there are reported.
    ids.removeLast();
    QCOMPARE(int(exporter.exportToZipArchive(ids, archive, false, false)), int(ArchiveExport::ErrorPrepareData));
    QVERIFY(!QFileInfo::exists(archive));
}

void tst_RackZipExport::askArchiveMode_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("mode");
    // Only Yes and No lead to writing. Every other answer, including a closed box and Escape, has
    // to end as Cancel, so that an existing archive is not changed by accident.
    QTest::newRow("append") << int(QMessageBox::Yes) << int(RackZipExport::ArchiveMode::Append);
    QTest::newRow("overwrite") << int(QMessageBox::No) << int(RackZipExport::ArchiveMode::Overwrite);
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(RackZipExport::ArchiveMode::Cancel);
    QTest::newRow("box closed") << int(QMessageBox::NoButton) << int(RackZipExport::ArchiveMode::Cancel);
    QTest::newRow("escape") << int(QMessageBox::Escape) << int(RackZipExport::ArchiveMode::Cancel);
}

void tst_RackZipExport::askArchiveMode()
{
    QFETCH(int, answer);
    QFETCH(int, mode);
    m_answer = QMessageBox::StandardButton(answer);
    QCOMPARE(int(RackZipExport::askArchiveMode(nullptr, QStringLiteral("a.zip"))), mode);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().title, QStringLiteral("Export"));
    QVERIFY(m_boxes.first().text.startsWith(QStringLiteral("The archive \"a.zip\" already exists.")));
    QCOMPARE(m_boxes.first().informativeText, QStringLiteral("Append to or overwrite archive?"));
    // The user sees the choices by name: Yes appends, No overwrites.
    QCOMPARE(m_boxes.first().buttonTexts.value(QMessageBox::Yes), QStringLiteral("Append"));
    QCOMPARE(m_boxes.first().buttonTexts.value(QMessageBox::No), QStringLiteral("Overwrite"));
    QCOMPARE(m_boxes.first().buttonTexts.value(QMessageBox::Cancel), QStringLiteral("Cancel"));
    // Without anybody to ask, nothing is overwritten.
    QCOMPARE(MessageBox_Helper::defaultAnswer(m_boxes.first()), QMessageBox::Cancel);
    // Puts the answer back to the value the other tests start from, as init() leaves it alone.
    m_answer = QMessageBox::NoButton;
}

// Creates the application object too, which the timer and the event loop of the stepwise export
// need.
QTEST_MAIN(tst_RackZipExport)
#include "tst_RackZipExport.moc"
