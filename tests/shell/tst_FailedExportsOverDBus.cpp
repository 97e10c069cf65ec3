/*
 * Calls the window's export methods as a bus client and checks that a failing export leaves its
 * folder untouched. Each row makes a folder of its own, records the target's bytes and the
 * folder's entries, lets the export fail with an expected code and compares again. The served
 * window, the export folder and the list of stored racks are shared by the rows. The first test
 * fills that list when it is empty; the second needs a window that has analysed nothing and
 * replaces one that has.
 */
#include "ClientCallMeanwhile.h"
#include "DatabaseQueries.h"
#include "DemoTruth.h"
#include "TestFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A client's export that fails, over the bus as the control software calls it: the file it
// named is left exactly as it was, absent or byte for byte what an earlier export wrote, also
// when it asked to append to that archive or to replace it; nothing of the export is left
// beside it. Three racks are stored; the second one's picture file is gone. Before any
// analysis, the current rack's exports are refused alike.
class tst_FailedExportsOverDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedExportLeavesTheTargetAsItWas_data();
    void failedExportLeavesTheTargetAsItWas();
    void currentRackBeforeAnyAnalysis_data();
    void currentRackBeforeAnyAnalysis();

private:
    // The first code of the method's answer, called by a client of its own.
    int call(const QString& method, const QVariantList& arguments);
    // Analyses the demo plate and stores the racks, unless the window holds them.
    void storeRacks();
    // The folder of the row's export, made.
    QString rowFolder();

    ServedWindow m_served;
    // One temporary folder for the whole run, in which rowFolder makes a subfolder for each row.
    QTemporaryDir m_exports;
    // The first and third whole, the second without its picture.
    QList<int> m_racks;
};

namespace {

// Stands for a rack that was never stored.
constexpr int kNotStored = -2;

// Picture and PictureInBackground go through the same bus method and differ only in its second
// argument.
enum class Export { Archive, Picture, PictureInBackground, Results };

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

Q_DECLARE_METATYPE(Export)

void tst_FailedExportsOverDBus::initTestCase()
{
    // The server comes up before the window, and cleanupTestCase takes them down in the opposite
    // order.
    QVERIFY2(m_served.startServer(), qPrintable(m_served.busError()));
    QVERIFY(m_exports.isValid());
    QVERIFY(m_served.makeWindow(true));
}

void tst_FailedExportsOverDBus::storeRacks()
{
    // A filled list means an earlier row has done the work. currentRackBeforeAnyAnalysis empties
    // it along with the window, so the racks would be stored anew.
    if (!m_racks.isEmpty())
        return;
    MainWindowGui* window = m_served.window;
    QCOMPARE(window->Camera_LoadPicture(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif")), Errors::Type_Error(0));
    QCOMPARE(window->AnalyseColonies_Start(QStringLiteral("Demo_Plate_gray")), Errors::Type_Error(0));
    QCOMPARE(DemoTruth::waitForAnalysis(*window), Errors::Type_Error(0));
    for (int i = 0; i < 3; ++i) {
        int rack = -1;
        QCOMPARE(window->AnalyseColonies_SaveResult(false, QStringLiteral("RACK-%1").arg(i), QString(), rack),
                 Errors::Type_Error(0));
        m_racks.append(rack);
    }
    // Only the picture file of the second rack is removed. Its database record stays, so the rack
    // is still found and the export fails at the missing picture.
    DatabaseQueries::Rack bad;
    QCOMPARE(window->Database_GetZelvorinRack(m_racks.at(1), bad), Errors::Type_Error(0));
    QVERIFY(QFile::remove(bad.pictureFilePath));
}

void tst_FailedExportsOverDBus::cleanupTestCase()
{
    m_served.endWindow();
    m_served.endServer();
}

QString tst_FailedExportsOverDBus::rowFolder()
{
    // The row's name becomes the folder's name with colons replaced: "picture: new" gives
    // "picture_ new". Row names must differ across both tests, or two rows would share a folder.
    const QString folder = m_exports.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u':', u'_'));
    // An empty string tells the caller that the folder could not be made; mkpath also succeeds
    // when it already exists.
    return QDir().mkpath(folder) ? folder : QString();
}

int tst_FailedExportsOverDBus::call(const QString& method, const QVariantList& arguments)
{
    // The call goes through callMeanwhile, so the window can answer in this process while the
    // client waits for its reply.
    const MeanwhileOutcome outcome = callMeanwhile(m_served, method, arguments, QStringLiteral("GUI_IsVisible"),
                                                   nullptr, [](const std::atomic<bool>&) {});
    // An error reply or an answer without values becomes -1. No row expects that code, so a
    // failure on the bus cannot pass for a refused export.
    return outcome.reply.type() == QDBusMessage::ReplyMessage ? outcome.reply.arguments().value(0, -1).toInt() : -1;
}

void tst_FailedExportsOverDBus::failedExportLeavesTheTargetAsItWas_data()
{
    QTest::addColumn<Export>("kind");
    // Indexes into the stored racks, or kNotStored.
    QTest::addColumn<QList<int>>("racks");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("append");
    // The code the failing call must answer with; an export that fails for another reason fails
    // the row too.
    QTest::addColumn<int>("code");
    const QList<int> bad{1};
    QTest::newRow("archive: new, the bad rack") << Export::Archive << bad << false << false << 74;
    // The bad rack stands between two good ones, so the export meets the failure with a good rack
    // ahead of it, and still no partial archive may remain.
    QTest::newRow("archive: new, good, bad, good") << Export::Archive << QList<int>{0, 1, 2} << false << false << 74;
    QTest::newRow("archive: appended with the bad rack") << Export::Archive << bad << true << true << 74;
    QTest::newRow("archive: replaced by the bad rack") << Export::Archive << bad << true << false << 74;
    QTest::newRow("archive: appended with a rack not stored")
        << Export::Archive << QList<int>{2, kNotStored} << true << true << 73;
    QTest::newRow("picture: new, picture gone") << Export::Picture << bad << false << false << 51;
    QTest::newRow("picture: over an earlier one, picture gone") << Export::Picture << bad << true << false << 51;
    QTest::newRow("picture in the background: over an earlier one, picture gone")
        << Export::PictureInBackground << bad << true << false << 51;
    QTest::newRow("results: over an earlier file, rack not stored")
        << Export::Results << QList<int>{kNotStored} << true << false << 121;
}

void tst_FailedExportsOverDBus::failedExportLeavesTheTargetAsItWas()
{
    QFETCH(Export, kind);
    QFETCH(QList<int>, racks);
    QFETCH(bool, existing);
    QFETCH(bool, append);
    QFETCH(int, code);
    storeRacks();
    // A failed QCOMPARE inside storeRacks returns only from that helper. Without this check the
    // row would go on and index a list that may be too short.
    if (QTest::currentTestFailed())
        return;
    QVariantList ids;
    // Turns the row's indexes into rack numbers: {2, kNotStored} becomes the third stored rack's
    // number followed by 4711, which stands for the rack that was never stored.
    for (const int rack : std::as_const(racks))
        ids.append(rack == kNotStored ? 4711 : m_racks.at(rack));
    const QString folder = rowFolder();
    QVERIFY(!folder.isEmpty());
    const bool archive = kind == Export::Archive;
    // The results row also gets exported.png, since the earlier file there is a rack picture. Only
    // its bytes matter, not its format.
    const QString target = folder + (archive ? QStringLiteral("/racks.zip") : QStringLiteral("/exported.png"));

    // What an earlier export of the first rack left there.
    if (existing && archive)
        QCOMPARE(call(QStringLiteral("AnalyseColonies_ExportToZipArchive"),
                      {QVariant(QVariantList{m_racks.at(0)}), target, false}),
                 0);
    else if (existing)
        QCOMPARE(call(QStringLiteral("AnalyseColonies_ExportRackPicture"),
                      {m_racks.at(0), false, target, QStringLiteral("png"), false, 100, false}),
                 0);
    const QByteArray before = TestFixtures::fileBytes(target);
    // Guards the comparison at the end: an earlier export must really have left bytes, and a new
    // target must start without any.
    QCOMPARE(before.isEmpty(), !existing);
    // Listed after the earlier export, so the file it made counts as part of the state to keep.
    const QStringList beside = entriesOf(folder);

    switch (kind) {
    case Export::Archive:
        // The rack numbers are wrapped in one QVariant so that they travel as a single list
        // argument.
        QCOMPARE(call(QStringLiteral("AnalyseColonies_ExportToZipArchive"), {QVariant(ids), target, append}), code);
        break;
    case Export::Picture:
    case Export::PictureInBackground:
        // The background variant must give its error code in the direct answer as well, not only
        // once the save has finished.
        QCOMPARE(call(QStringLiteral("AnalyseColonies_ExportRackPicture"),
                      {ids.constFirst(), kind == Export::PictureInBackground, target, QStringLiteral("png"), false,
                       100, false}),
                 code);
        break;
    case Export::Results:
        QCOMPARE(call(QStringLiteral("AnalyseColonies_ExportColonyResults"), {ids.constFirst(), target, QString()}),
                 code);
        break;
    }
    // Waits up to five minutes for background saves to end, since one still running could touch
    // the folder after the checks. The condition holds only when the query itself answers 0 and
    // reports the end.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            bool finished = false;
            return m_served.window->AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(finished) == 0 && finished;
        }(),
        300000);
    // An absent file reads as no bytes, as the check before the export shows, so existence is
    // tested separately to catch an empty file left behind.
    QCOMPARE(QFileInfo::exists(target), existing);
    QCOMPARE(TestFixtures::fileBytes(target), before);
    QCOMPARE(entriesOf(folder), beside);
    QVERIFY2(m_served.answers.boxes.isEmpty(), qPrintable(m_served.answers.titles().join(QStringLiteral(", "))));
}

void tst_FailedExportsOverDBus::currentRackBeforeAnyAnalysis_data()
{
    QTest::addColumn<Export>("kind");
    QTest::addColumn<bool>("existing");
    QTest::newRow("picture: new") << Export::Picture << false;
    QTest::newRow("picture in the background: over a file") << Export::PictureInBackground << true;
    QTest::newRow("results: new") << Export::Results << false;
    QTest::newRow("results: over a file") << Export::Results << true;
}

void tst_FailedExportsOverDBus::currentRackBeforeAnyAnalysis()
{
    QFETCH(Export, kind);
    QFETCH(bool, existing);
    // Racks in the list mean this window has analysed and would have a current rack. The first row
    // to find them swaps the window and clears the list; later rows find it empty and keep the new
    // window.
    if (!m_racks.isEmpty()) {
        // A window that never analysed.
        m_served.endWindow();
        m_racks.clear();
        QVERIFY(m_served.makeWindow(true));
    }
    const QString folder = rowFolder();
    QVERIFY(!folder.isEmpty());
    const QString target =
        folder + (kind == Export::Results ? QStringLiteral("/exported.csv") : QStringLiteral("/exported.png"));
    const QByteArray before = existing ? QByteArrayLiteral("an earlier export\n") : QByteArray();
    if (existing) {
        // The file object ends with this block, which flushes and closes it before the export gets
        // the same path.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }
    const QStringList beside = entriesOf(folder);

    // As a rack number, -1 asks for the current rack, which does not exist before an analysis;
    // each row must then be answered with 41.
    constexpr int kCurrentRack = -1;
    constexpr int kNoPicture = 41;
    if (kind == Export::Results)
        QCOMPARE(call(QStringLiteral("AnalyseColonies_ExportColonyResults"), {kCurrentRack, target, QString()}),
                 kNoPicture);
    else
        QCOMPARE(call(QStringLiteral("AnalyseColonies_ExportRackPicture"),
                      {kCurrentRack, kind == Export::PictureInBackground, target, QStringLiteral("png"), false, 100,
                       false}),
                 kNoPicture);
    QCOMPARE(QFileInfo::exists(target), existing);
    QCOMPARE(TestFixtures::fileBytes(target), before);
    // The listing was taken after the earlier file was written, so it covers both a vanished
    // target and anything new beside it.
    QCOMPARE(entriesOf(folder), beside);
    QVERIFY2(m_served.answers.boxes.isEmpty(), qPrintable(m_served.answers.titles().join(QStringLiteral(", "))));
}

// The full application main is used because the tests make a real window.
QTEST_MAIN(tst_FailedExportsOverDBus)
#include "tst_FailedExportsOverDBus.moc"
