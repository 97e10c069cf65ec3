// The stitcher settings file with the cross model's two files beside it (template picture and
// shape model), loaded, taken over and saved as one: a load that fails changes nothing, a save
// that fails leaves all three files as they were, a save never stores the regions beside a
// model made from other ones, and a save that did not end keeps its files from being loaded.

#include "KernelCallTrace.h"
#include "StitcherSettingsFilesSetup.h"

#include <Halcon_Helper.h>
#include <ModelMatchingErrors.h>
#include <ModelMatchingSaveRecord.h>
#include <XML_Settings.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <ThreadChecker.h>

#include <functional>

using FileContents::readAll;
using FileContents::writeAll;
using StitcherSettingsFilesSetup::Setup;
using StitcherSettingsFilesSetup::Trio;

namespace {

Errors::Type_Error littleDiskSpace(const QString&, double& total, double& free, double& available)
{
    total = 1000.0;
    free = available = 1.0;
    return 0;
}

qint64 failingWrite(QIODevice&, const QByteArray&)
{
    return -1;
}

using Damage = std::function<void(const QDir& folder, const Trio& other)>;
using Fault = std::function<void(const QDir& folder)>;
using Edit = std::function<void(Setup& setup)>;

// The one region of the cross model moved, or made too thin for a model.
void setRegion(Setup& setup, double left, double width)
{
    setup.facade.EditSettings([&](ModelMatchingSettings& s) {
        s.Model.ROI.first().PositionX = left;
        s.Model.ROI.first().SizeX = width;
    });
}

// A record of a save of trio's files that cannot be read: what a damaged disk leaves.
QString leaveUnreadableRecord(const QDir& folder, const Trio& trio)
{
    const QString key = QStringLiteral("0123456789abcdef");
    const QString written = ModelMatchingSaveRecord::privateName(trio.model, QStringLiteral("saving"), key, true);
    const QString record = folder.filePath(QStringLiteral(".pending-%1.placing").arg(key));
    ModelMatchingSaveChangeList changes{{QFileInfo(trio.model).fileName(), QFileInfo(written).fileName(), QString()}};
    QByteArray text = ModelMatchingSaveChanges::format(changes);
    text.chop(3);
    return writeAll(written, "half a model") && writeAll(record, text) ? record : QString();
}

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Edit)

class tst_ImageStitcherSettingsFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusedLoadChangesNothing_data();
    void refusedLoadChangesNothing();
    void failedSaveLeavesTheFilesWhole_data();
    void failedSaveLeavesTheFilesWhole();
    void everyFileTakesItsNameSynced_data();
    void everyFileTakesItsNameSynced();
    void startKeepsCrossModelFilesItCannotRead_data();
    void startKeepsCrossModelFilesItCannotRead();
    void regionsAreNeverSavedWithAnotherModel_data();
    void regionsAreNeverSavedWithAnotherModel();
    void unfinishedSaveKeepsItsFilesFromBeingLoaded_data();
    void unfinishedSaveKeepsItsFilesFromBeingLoaded();

private:
    // Saved by init: "Tray" (the one loaded) and "Other", with different values and models.
    std::unique_ptr<QTemporaryDir> m_dir;
    QDir m_folder;
};

void tst_ImageStitcherSettingsFiles::initTestCase()
{
    runOperatorsSeriallyUnderThreadChecker();
}

void tst_ImageStitcherSettingsFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = QDir(m_dir->filePath(QStringLiteral("settings/ImageStitcher")));
    QVERIFY(m_folder.mkpath(QStringLiteral(".")));
    Setup tray;
    QCOMPARE(tray.makeModel(11, CrossScenes::kRoiLeft), Errors::Type_Error(0));
    tray.settings.data().DistanceCameraToCrossPlane = 250.5;
    QVERIFY(tray.files.save(Trio(m_folder, QStringLiteral("Tray")).settings));
    Setup other;
    QCOMPARE(other.makeModel(5, CrossScenes::kRoiLeft - 2.5), Errors::Type_Error(0));
    other.settings.data().DistanceCameraToCrossPlane = 300.25;
    QVERIFY(other.files.save(Trio(m_folder, QStringLiteral("Other")).settings));
}

void tst_ImageStitcherSettingsFiles::cleanup()
{
    Halcon_Helper::setDiskSpaceFunction(nullptr);
    XML_Settings::setWriteFunction(nullptr);
}

void tst_ImageStitcherSettingsFiles::refusedLoadChangesNothing_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("code");
    QTest::newRow("template picture missing")
        << Damage([](const QDir&, const Trio& other) { QVERIFY(QFile::remove(other.picture)); }) << 51;
    QTest::newRow("shape model damaged")
        << Damage([](const QDir&, const Trio& other) { QVERIFY(writeAll(other.model, "no model")); }) << 10010;
    QTest::newRow("shape model missing")
        << Damage([](const QDir&, const Trio& other) { QVERIFY(QFile::remove(other.model)); }) << 10010;
    QTest::newRow("settings file damaged")
        << Damage([](const QDir&, const Trio& other) { QVERIFY(writeAll(other.settings, "<ImageStitcherSettings")); })
        << 202;
    // The files of "../x" lie two folders up, where a settings name must not lead.
    QTest::newRow("a name that leads out of the folder") << Damage([](const QDir& folder, const Trio& other) {
        QByteArray text = readAll(other.settings);
        text.replace("<Name>Other</Name>", "<Name>../x</Name>");
        QVERIFY(writeAll(other.settings, text));
        const Trio outside(QDir(folder.filePath(QStringLiteral(".."))), QStringLiteral("x"));
        QVERIFY(QFile::copy(other.picture, outside.picture));
        QVERIFY(QFile::copy(other.model, outside.model));
    }) << 202;
}

// The failure after a load was refused: the values taken, the file name kept, the old
// template picture deleted and the model file emptied by the next save.
void tst_ImageStitcherSettingsFiles::refusedLoadChangesNothing()
{
    QFETCH(Damage, damage);
    QFETCH(int, code);
    const Trio tray(m_folder, QStringLiteral("Tray")), other(m_folder, QStringLiteral("Other"));
    Setup setup;
    QCOMPARE(setup.files.load(tray.settings, false), Errors::Type_Error(0));
    const ImageStitcherSettingsData before = setup.settings.data();
    const ModelMatchingShapeModelPtr model = setup.searcher.GetModel();
    QVERIFY(model);
    const QList<QByteArray> files = tray.contents();
    damage(m_folder, other);
    QSignalSpy custom(&setup.settings, &ImageStitcherSettings::signal_custom);

    QCOMPARE(int(setup.files.load(other.settings, true)), code);

    QVERIFY(setup.settings.data() == before);
    QCOMPARE(setup.files.fileName(), tray.settings);
    QCOMPARE(setup.searcher.GetModel(), model);
    QCOMPARE(setup.creator.GetModel(), model);
    QCOMPARE(setup.picture.GetModelPictureFile(), tray.picture);
    QCOMPARE(custom.size(), 0);
    // Saved again, the files hold what they held.
    QVERIFY(setup.files.save(setup.files.fileName()));
    QCOMPARE(readAll(tray.picture), files.at(1));
    QCOMPARE(readAll(tray.model), files.at(2));
    Setup reloaded;
    QCOMPARE(reloaded.files.load(tray.settings, false), Errors::Type_Error(0));
    QVERIFY(reloaded.settings.data() == before);
}

void tst_ImageStitcherSettingsFiles::failedSaveLeavesTheFilesWhole_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Fault>("fault");
    QTest::newRow("template picture not written") << "Tray" << Fault([](const QDir&) {
        Halcon_Helper::setDiskSpaceFunction(&littleDiskSpace);
    });
    QTest::newRow("settings file not written") << "Tray" << Fault([](const QDir&) {
        XML_Settings::setWriteFunction(&failingWrite);
    });
    // Save As: the settings file is written only once the model files can be.
    QTest::newRow("a folder where the new model file goes") << "New" << Fault([](const QDir& folder) {
        QVERIFY(folder.mkdir(Trio(folder, QStringLiteral("New")).model));
    });
    QTest::newRow("a folder where the new template goes") << "New" << Fault([](const QDir& folder) {
        QVERIFY(folder.mkdir(Trio(folder, QStringLiteral("New")).picture));
    });
}

void tst_ImageStitcherSettingsFiles::failedSaveLeavesTheFilesWhole()
{
    QFETCH(QString, target);
    QFETCH(Fault, fault);
    const Trio tray(m_folder, QStringLiteral("Tray")), saved(m_folder, target);
    Setup setup;
    QCOMPARE(setup.files.load(tray.settings, false), Errors::Type_Error(0));
    // Edited: a template, a region, a model and a distance of their own.
    QCOMPARE(setup.makeModel(23, CrossScenes::kRoiLeft + 1.5), Errors::Type_Error(0));
    setup.settings.data().DistanceCameraToCrossPlane = 199.75;
    const QList<QByteArray> before = saved.contents();
    const QStringList entries = m_folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    fault(m_folder);

    QVERIFY(!setup.files.save(saved.settings));

    cleanup();
    QCOMPARE(saved.contents(), before);
    QCOMPARE(QFileInfo::exists(saved.settings), target == QLatin1String("Tray"));
    QCOMPARE(setup.files.fileName(), tray.settings);
    // Nothing written on the way stays behind.
    QStringList after = m_folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    after.removeAll(QFileInfo(saved.model).fileName());
    after.removeAll(QFileInfo(saved.picture).fileName());
    QStringList expected = entries;
    expected.removeAll(QFileInfo(saved.model).fileName());
    expected.removeAll(QFileInfo(saved.picture).fileName());
    QCOMPARE(after, expected);
    // Once the fault is gone, the same save puts all three in place.
    QDir(saved.model).removeRecursively();
    QDir(saved.picture).removeRecursively();
    QVERIFY(setup.files.save(saved.settings));
    Setup reloaded;
    QCOMPARE(reloaded.files.load(saved.settings, false), Errors::Type_Error(0));
    QCOMPARE(reloaded.settings.data().DistanceCameraToCrossPlane, 199.75);
    QVERIFY(reloaded.searcher.GetModel());
}

void tst_ImageStitcherSettingsFiles::everyFileTakesItsNameSynced_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("saved over its files") << "Tray";
    QTest::newRow("saved under a new name") << "New";
}

// The settings file and its cross model files reach their names with their bytes synced
// before and the folder after, the save's record too: else a power cut after the save could
// leave a set that never was.
void tst_ImageStitcherSettingsFiles::everyFileTakesItsNameSynced()
{
    QFETCH(QString, target);
    const Trio tray(m_folder, QStringLiteral("Tray")), saved(m_folder, target);
    Setup setup;
    QCOMPARE(setup.files.load(tray.settings, false), Errors::Type_Error(0));
    QCOMPARE(setup.makeModel(23, CrossScenes::kRoiLeft + 1.5), Errors::Type_Error(0));
    KernelCallTrace trace;
    QVERIFY2(trace.watch(), qPrintable(trace.failure()));
    QVERIFY(setup.files.save(saved.settings));
    bool told = false;
    for (const QString& name : {saved.settings, saved.picture, saved.model})
        told = trace.tell(name);
    if (told)
        return;
    QCOMPARE(trace.told().size(), 3);
    QVERIFY2(trace.faultPlacing().isEmpty(), qPrintable(trace.faultPlacing()));
}

void tst_ImageStitcherSettingsFiles::startKeepsCrossModelFilesItCannotRead_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("shape model damaged") << "model" << QByteArray("no model") << true;
    QTest::newRow("shape model cut short") << "model" << QByteArray("HSM") << true;
    // The template cannot be read for the save: the save is refused rather than losing it.
    QTest::newRow("template picture damaged") << "picture" << QByteArray("\x89PNG cut short") << false;
    // No template: the model that was read is written back as it was, not emptied.
    QTest::newRow("template picture missing") << "picture" << QByteArray() << true;
}

// At start there is nothing to keep instead of the default file: its values are taken with
// what of the cross model reads, and a save under the same name leaves the files that did
// not read exactly as they were, the one that did too.
void tst_ImageStitcherSettingsFiles::startKeepsCrossModelFilesItCannotRead()
{
    QFETCH(QString, damaged);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, saved);
    const Trio tray(m_folder, QStringLiteral("Tray"));
    const QString file = damaged == QLatin1String("model") ? tray.model : tray.picture;
    QVERIFY(bytes.isNull() ? QFile::remove(file) : writeAll(file, bytes));
    const QList<QByteArray> files = tray.contents();
    Setup setup;

    QVERIFY(setup.files.loadAtStart(tray.settings));

    QCOMPARE(setup.files.fileName(), tray.settings);
    QCOMPARE(setup.settings.data().DistanceCameraToCrossPlane, 250.5);
    QCOMPARE(setup.settings.data().CrossModel.Model.ROI.size(), 1);
    QCOMPARE(bool(setup.searcher.GetModel()), damaged != QLatin1String("model"));
    QCOMPARE(setup.picture.GetModelPictureFile(), bytes.isNull() ? QString() : tray.picture);
    QCOMPARE(setup.files.save(setup.files.fileName()), saved);
    QCOMPARE(QFileInfo::exists(tray.picture), !bytes.isNull());
    QCOMPARE(readAll(tray.picture), files.at(1));
    QCOMPARE(readAll(tray.model), files.at(2));
}

void tst_ImageStitcherSettingsFiles::regionsAreNeverSavedWithAnotherModel_data()
{
    QTest::addColumn<bool>("modelUnreadable"); // the model file does not read: loaded at start
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("savedAs");
    QTest::addColumn<QString>("stored"); // "old" model file, "new" model or "none" (regions without one)
    const Edit distance = [](Setup& setup) { setup.settings.data().DistanceCameraToCrossPlane = 199.75; };
    const Edit moved = [](Setup& setup) { setRegion(setup, CrossScenes::kRoiLeft + 1.5, CrossScenes::kRoiSize); };
    QTest::newRow("regions as loaded") << false << distance << "Tray" << "old";
    QTest::newRow("new regions and their model") << false << Edit([](Setup& setup) {
        QCOMPARE(setup.makeModel(11, CrossScenes::kRoiLeft + 1.5), Errors::Type_Error(0));
    }) << "Tray" << "new";
    QTest::newRow("new regions whose model is refused") << false << Edit([](Setup& setup) {
        setRegion(setup, CrossScenes::kRoiLeft, 0.01);
        ModelMatchingCreateResult result;
        QCOMPARE(setup.facade.CreateModel(PictureCrossSearch::createParameters(), result),
                 ModelMatchingErrors::TooFewModelPoints);
    }) << "Tray" << "none";
    QTest::newRow("new regions, no model made yet") << false << moved << "Tray" << "none";
    QTest::newRow("a model contrast changed") << false << Edit([](Setup& setup) {
        setup.facade.EditSettings([](ModelMatchingSettings& s) { s.Model.ContrastLow = 12; });
    }) << "Tray" << "none";
    QTest::newRow("new regions saved as another name") << false << moved << "Copy" << "none";
    // A model file that does not read stays as it is while the regions it was read for do.
    QTest::newRow("unreadable model, regions as read") << true << distance << "Tray" << "old";
    QTest::newRow("unreadable model, new regions") << true << moved << "Tray" << "none";
    QTest::newRow("unreadable model saved as another name") << true << distance << "Copy" << "none";
}

void tst_ImageStitcherSettingsFiles::regionsAreNeverSavedWithAnotherModel()
{
    QFETCH(bool, modelUnreadable);
    QFETCH(Edit, edit);
    QFETCH(QString, savedAs);
    QFETCH(QString, stored);
    const Trio tray(m_folder, QStringLiteral("Tray")), target(m_folder, savedAs);
    if (modelUnreadable)
        QVERIFY(writeAll(tray.model, "no model"));
    const QByteArray oldModel = readAll(tray.model);
    Setup setup;
    if (modelUnreadable)
        QVERIFY(setup.files.loadAtStart(tray.settings));
    else
        QCOMPARE(setup.files.load(tray.settings, false), Errors::Type_Error(0));
    edit(setup);
    const ModelMatchingRoiList regions = setup.settings.data().CrossModel.Model.ROI;

    QVERIFY(setup.files.save(target.settings));

    const QByteArray model = readAll(target.model);
    QVERIFY(QFileInfo(target.model).isFile());
    if (stored == QLatin1String("none")) {
        QVERIFY(model.isEmpty());
        QVERIFY(setup.files.notice().contains(QLatin1String("without a cross model")));
    } else {
        QVERIFY(setup.files.notice().isEmpty());
        QCOMPARE(model == oldModel, stored == QLatin1String("old"));
        QVERIFY(!model.isEmpty());
    }
    // Read back as the start reads it, which takes a model file that does not read too.
    Setup reloaded;
    QVERIFY(reloaded.files.loadAtStart(target.settings));
    QCOMPARE(reloaded.settings.data().CrossModel.Model.ROI.size(), regions.size());
    QCOMPARE(reloaded.settings.data().CrossModel.Model.ROI.first().PositionX, regions.first().PositionX);
    QCOMPARE(bool(reloaded.searcher.GetModel()), stored == QLatin1String("new") || (stored == QLatin1String("old") && !modelUnreadable));
}

void tst_ImageStitcherSettingsFiles::unfinishedSaveKeepsItsFilesFromBeingLoaded_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("loaded") << false;
    QTest::newRow("loaded at start") << true;
}

void tst_ImageStitcherSettingsFiles::unfinishedSaveKeepsItsFilesFromBeingLoaded()
{
    QFETCH(bool, atStart);
    const Trio tray(m_folder, QStringLiteral("Tray")), other(m_folder, QStringLiteral("Other"));
    const QString record = leaveUnreadableRecord(m_folder, tray);
    QVERIFY(!record.isEmpty());
    const QStringList entries = m_folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QList<QByteArray> files = tray.contents();
    Setup setup;
    QCOMPARE(setup.files.load(other.settings, false), Errors::Type_Error(0));
    const ImageStitcherSettingsData before = setup.settings.data();

    if (atStart) {
        QVERIFY(!setup.files.loadAtStart(tray.settings));
        QVERIFY(setup.files.fileName().isEmpty());
    } else {
        QCOMPARE(int(setup.files.load(tray.settings, false)), 202);
        QVERIFY(setup.settings.data() == before);
        QCOMPARE(setup.files.fileName(), other.settings);
    }

    // The box names the files and the record; nothing of them changed.
    const QString notice = setup.files.notice();
    QVERIFY2(notice.contains(tray.model) && notice.contains(record), qPrintable(notice));
    QCOMPARE(tray.contents(), files);
    QCOMPARE(m_folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    // Nor does a save put other files there meanwhile.
    QVERIFY(!setup.files.save(tray.settings));
    QCOMPARE(tray.contents(), files);
    // Settings whose files the save does not touch load.
    Setup reader;
    QCOMPARE(reader.files.load(other.settings, false), Errors::Type_Error(0));
    QVERIFY(reader.files.notice().isEmpty());
}

QTEST_MAIN(tst_ImageStitcherSettingsFiles)
#include "tst_ImageStitcherSettingsFiles.moc"
