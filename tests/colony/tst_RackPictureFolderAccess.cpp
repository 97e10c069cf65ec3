// Several operating-system accounts save into one picture folder: what the first one's save
// makes inside it (the work folder of private files, claims and locks) lets in everyone the
// picture folder lets in, whatever that account's umask, so that a second account's saves
// there succeed.

#include "FileModes.h"
#include "../database/DatabaseTestSupport.h"
#include "RackRecordFixture.h"

#include "ColonyResultSave.h"

#include <HalconTestPictures.h>
#include <ResultPictureNames.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileModes::UmaskSet;

// The child that saves one rack as another account: database folder, picture folder.
const char* const kSaverSwitch = "--rack-saver-as-other-account";
constexpr uid_t kOtherAccount = 65534; // nobody
constexpr int kStillRoot = 3;

Halcon::Hobject rackPicture()
{
    return HalconTestPictures::grayImage(40, 30, [](int row, int column) { return (row * 7 + column) % 256; });
}

// Saves one rack at once into database of folder, its picture into pictureFolder: 0 or the code.
Errors::Type_Error saveRack(const QString& folder, const QString& pictureFolder)
{
    AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(folder);
    settings.PicturePath = pictureFolder;
    DatabaseTestSupport::RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("saver"));
    if (const Errors::Type_Error code = database.openDatabase(settings); code != 0)
        return code;
    ColonyRackRecord rack = RackRecordFixture::numberedRack(rackPicture(), 1);
    return ColonyResultSave::save(rack, &database, nullptr, pictureFolder);
}

int runSaverAsOtherAccount(const QString& folder, const QString& pictureFolder)
{
    if (::geteuid() == 0)
        return kStillRoot;
    return saveRack(folder, pictureFolder) == 0 ? 0 : 1;
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(0);
}

// A database made in a folder of its own, its file open to anyone.
bool makeDatabase(const QTemporaryDir& dir)
{
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(dir.path());
    return DatabaseTestSupport::createDatabase(dir, QFileInfo(settings.SQLite3.Filename).fileName())->createResult == 0
        && ::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0
        && ::chmod(QFile::encodeName(settings.SQLite3.Filename).constData(), 0666) == 0;
}

} // namespace

class tst_RackPictureFolderAccess : public QObject {
    Q_OBJECT
private slots:
    void workFolderHasThePictureFolderMode_data();
    void workFolderHasThePictureFolderMode();
    void secondAccountSavesWhereTheFirstMadeTheWorkFolder();
};

void tst_RackPictureFolderAccess::workFolderHasThePictureFolderMode_data()
{
    QTest::addColumn<int>("pictureMode");
    QTest::addColumn<int>("creatorMask");
    QTest::newRow("open to all, umask 022") << 0777 << 022;
    QTest::newRow("open to the group, umask 022") << 0775 << 022;
    QTest::newRow("group kept by the folder, umask 077") << 02770 << 077;
    QTest::newRow("open to all, sticky, umask 027") << 01777 << 027;
    QTest::newRow("private, umask 000") << 0700 << 0;
}

void tst_RackPictureFolderAccess::workFolderHasThePictureFolderMode()
{
    QFETCH(int, pictureMode);
    QFETCH(int, creatorMask);
    QTemporaryDir databaseDir;
    QTemporaryDir pictureDir;
    QVERIFY(makeDatabase(databaseDir));
    const QString pictures = pictureDir.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkdir(pictures));
    QCOMPARE(::chmod(QFile::encodeName(pictures).constData(), mode_t(pictureMode)), 0);
    {
        const UmaskSet mask{mode_t(creatorMask)};
        QCOMPARE(saveRack(databaseDir.path(), pictures), Errors::Type_Error(0));
    }
    QCOMPARE(int(modeOf(ResultPictureNames::workFolder(pictures))), pictureMode);
}

void tst_RackPictureFolderAccess::secondAccountSavesWhereTheFirstMadeTheWorkFolder()
{
    if (::geteuid() != 0)
        QSKIP("needs root to save as a second account");
    QTemporaryDir firstDir;
    QTemporaryDir secondDir;
    QTemporaryDir pictureDir;
    QVERIFY(makeDatabase(firstDir));
    QVERIFY(makeDatabase(secondDir));
    const QString pictures = pictureDir.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkdir(pictures));
    QCOMPARE(::chmod(QFile::encodeName(pictureDir.path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(pictures).constData(), 0777), 0);
    // The other account must reach the folders at all.
    for (QString folder = pictureDir.path(); folder != QStringLiteral("/"); folder = QFileInfo(folder).path())
        if ((modeOf(folder) & S_IXOTH) == 0)
            QSKIP("the temporary folder is closed to other accounts");
    {
        const UmaskSet mask{022};
        QCOMPARE(saveRack(firstDir.path(), pictures), Errors::Type_Error(0));
    }
    QVERIFY(QFileInfo::exists(ResultPictureNames::workFolder(pictures)));

    QProcess saver;
    saver.setProcessChannelMode(QProcess::ForwardedChannels);
    saver.setChildProcessModifier([] {
        // After the fork, before the test program starts again: nothing here may allocate.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherAccount) != 0 || ::setuid(kOtherAccount) != 0)
            ::_exit(kStillRoot);
    });
    saver.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(kSaverSwitch), secondDir.path(), pictures});
    QVERIFY(saver.waitForStarted(60000));
    QVERIFY(saver.waitForFinished(120000));
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QVERIFY(saver.exitCode() != kStillRoot);
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(QDir(pictures).entryList(QDir::Files).size(), 2);
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], kSaverSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runSaverAsOtherAccount(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    tst_RackPictureFolderAccess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RackPictureFolderAccess.moc"
