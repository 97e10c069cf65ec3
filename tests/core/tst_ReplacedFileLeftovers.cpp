// What a save killed half-way leaves beside its file, for every kind of file the program
// replaces: the first save of that file at the next start takes it away.

#include "Automation_Registration.h"
#include "Camera_LiveView_Settings.h"
#include "Halcon.h"
#include "Halcon_Helper.h"
#include "PrivateFileRecords.h"
#include "ReplacingFile.h"
#include "WindowLayoutStore.h"
#include "Zip_Helper.h"

#include <HalconTestPictures.h>
#include <TestFixtures.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <numbers>

namespace {

// The data table carries these as int and the test casts them back, so a new value needs a case in
// targetOf(), one in save() and a row.
enum class Writer { ShapeModel, PictureByVisionLibrary, PictureThroughQt, ZipArchive, LiveViewSettings, WindowLayout,
                    BusRegistration };

// targetOf() and save() must use the same names: they select the file for the window layout and
// the bus registration, and a mismatch would have the test look at a file that save() never wrote.
const QString kOrganization = QStringLiteral("ReplacedFileLeftovers");
const QString kApplication = QStringLiteral("layouts");
const QString kService = QStringLiteral("zelvorin.Leftovers");

// The && chain runs each step only after the one before it succeeded. The contour is generated, a
// full circle of radius 12 around (30, 30), so the test needs no picture on disk to build a model
// from.
bool writeShapeModel(const QString& path)
{
    using namespace Halcon;
    Hobject circle;
    HTuple model;
    return gen_circle_contour_xld(&circle, 30.0, 30.0, 12.0, 0.0, 2.0 * std::numbers::pi, "positive", 0.5) == kSuccess
        && create_scaled_shape_model_xld(circle, 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto", "use_polarity", 10, &model)
        == kSuccess
        && write_shape_model(model, QFile::encodeName(path).constData()) == kSuccess
        && clear_shape_model(model) == kSuccess;
}

// Closing counts as part of the save: an archive whose Close() returns non-zero is reported as not
// written.
bool writeZipArchive(const QString& path)
{
    Zip_Helper zip;
    return zip.Open(path, false) == 0 && zip.AddData(QStringLiteral("a.txt"), "entry") == 0 && zip.Close() == 0;
}

// QDir leaves hidden files out unless asked, so without the extra flags a leftover with a dot name
// would go unseen and the last comparison would pass wrongly.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// Each row runs the same scenario: save the file, plant a leftover beside it, save again, then
// list the folder. What differs between the writers sits in targetOf() and save().
class tst_ReplacedFileLeftovers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void killedSaveLeftoverGoesWithTheNextSave_data();
    void killedSaveLeftoverGoesWithTheNextSave();

private:
    QString targetOf(Writer writer) const;
    bool save(Writer writer, const QString& target) const;

    // Lives as long as the test object, so the redirected configuration and data folders are
    // shared by all rows.
    QTemporaryDir m_home;
    // Assigning a new folder in init() deletes the previous one with its contents, so no row sees
    // files of an earlier row here.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ReplacedFileLeftovers::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Before the first settings file is looked for: the folder is kept from then on.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
}

void tst_ReplacedFileLeftovers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The last two cases ask the writing class for its path instead of using m_dir, so init() gives
// them no fresh folder.
QString tst_ReplacedFileLeftovers::targetOf(Writer writer) const
{
    switch (writer) {
    case Writer::ShapeModel:
        return m_dir->filePath(QStringLiteral("Plate.shm"));
    case Writer::PictureByVisionLibrary:
    case Writer::PictureThroughQt:
        return m_dir->filePath(QStringLiteral("Rack.png"));
    case Writer::ZipArchive:
        return m_dir->filePath(QStringLiteral("Export.zip"));
    case Writer::LiveViewSettings:
        return m_dir->filePath(QStringLiteral("Camera") + Camera_LiveView_Settings::fileSuffix());
    case Writer::WindowLayout:
        return WindowLayoutStore::filePath(kOrganization, kApplication);
    case Writer::BusRegistration:
        return Automation_Registration::activationFilePath(kService);
    }
    // Reached only with a value outside the enum. Leaving out a default case lets the compiler
    // warn when a new writer is not handled.
    return QString();
}

// Brings the different result conventions to one bool: the picture calls return 0 on success,
// while the settings, layout and registration calls already give true.
bool tst_ReplacedFileLeftovers::save(Writer writer, const QString& target) const
{
    const Halcon::Hobject picture = HalconTestPictures::gradientRgb(32, 24);
    QString error;
    switch (writer) {
    case Writer::ShapeModel:
        return writeShapeModel(target);
    case Writer::PictureByVisionLibrary:
        return Halcon_Helper::SaveImageFile(target, picture, QStringLiteral("png"), false, false) == 0;
    case Writer::PictureThroughQt:
        return Halcon_Helper::SaveImageFile(target, picture, QStringLiteral("png"), false, true) == 0;
    case Writer::ZipArchive:
        return writeZipArchive(target);
    case Writer::LiveViewSettings:
        return Camera_LiveView_Settings().SaveToFile(target);
    case Writer::WindowLayout:
        // The target is not passed on: write() finds its file from the same two names that
        // targetOf() used.
        return WindowLayoutStore::write(kOrganization, kApplication,
                                        [](QSettings& settings) { settings.setValue(QStringLiteral("width"), 640); });
    case Writer::BusRegistration:
        return Automation_Registration::write(kService, QStringLiteral("/usr/bin/zelvorin"), {QStringLiteral("-activex")},
                                              error);
    }
    return false;
}

void tst_ReplacedFileLeftovers::killedSaveLeftoverGoesWithTheNextSave_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("replacing");
    QTest::newRow("shape model") << int(Writer::ShapeModel) << true;
    // Here no target exists when the leftover is planted, so the very first save of a file must
    // clean up too, not just one that replaces something.
    QTest::newRow("first shape model") << int(Writer::ShapeModel) << false;
    QTest::newRow("picture by the vision library") << int(Writer::PictureByVisionLibrary) << true;
    QTest::newRow("picture through Qt") << int(Writer::PictureThroughQt) << true;
    QTest::newRow("ZIP archive") << int(Writer::ZipArchive) << true;
    QTest::newRow("live-view settings") << int(Writer::LiveViewSettings) << true;
    QTest::newRow("window layouts") << int(Writer::WindowLayout) << true;
    QTest::newRow("bus registration") << int(Writer::BusRegistration) << true;
}

void tst_ReplacedFileLeftovers::killedSaveLeftoverGoesWithTheNextSave()
{
    QFETCH(int, writer);
    QFETCH(bool, replacing);
    const QString target = targetOf(Writer(writer));
    const QFileInfo info(target);
    QVERIFY(QDir().mkpath(info.absolutePath()));
    // The result is ignored because remove() returns false when there is no file, the normal case
    // in a fresh m_dir.
    QFile::remove(target);
    if (replacing)
        QVERIFY(save(Writer(writer), target));
    // As a killed writer leaves its private file: its private name, and no lock on it any more.
    const QString leftover = info.dir().filePath(
        QFile::decodeName(PrivateFileRecords::privateStem(QFile::encodeName(info.fileName()))) + QStringLiteral("Ab12Cd"));
    QVERIFY(TestFixtures::writeFileBytes(leftover, "cut off"));
    // The save after it is the first of a new start.
    ReplacingFile::forgetReadFolders();

    QVERIFY(save(Writer(writer), target));
    // Comparing the whole listing catches both faults at once: for the shape model it must be
    // exactly "Plate.shm", so a missing target fails as well as a second entry.
    QCOMPARE(entries(info.absolutePath()), QStringList{info.fileName()});
}

QTEST_MAIN(tst_ReplacedFileLeftovers)
#include "tst_ReplacedFileLeftovers.moc"
