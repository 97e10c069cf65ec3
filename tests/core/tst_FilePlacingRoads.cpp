/*
 * Runs the program's ways of storing a file, one per table row, while a trace records the kernel
 * calls they make. Each row carries a function that stores one file and returns its name, or an
 * empty string as soon as a step fails. The single test makes a folder for the row, starts the
 * trace, runs the function and then asks the trace for faults in the order of the calls. Rows
 * marked newOnly get a further check that nothing was replaced.
 */
#include "WindowLayout.h"
#include "HalconTestPictures.h"
#include "Halcon_AsynchronImageSave.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureStaging.h"
#include "KernelCallTrace.h"
#include "WindowLayoutStore.h"
#include "XML_Settings.h"
#include "Zip_Helper.h"

#include <QtTest>

#include <QDir>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

// Every road on which the program stores a file puts it in place through the one replacing
// writer: bytes synced before the name changes, the folder synced after, as the kernel receives
// the calls. A road that writes its file another way, or a writer that drops a sync, fails here;
// a road that promises to take no name another file holds renames without replacing.
class tst_FilePlacingRoads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void syncedBeforeAndAfterTheName_data();
    void syncedBeforeAndAfterTheName();

private:
    QTemporaryDir m_folder;
    // The window layout row moves the current directory into the temporary folder, so the old one
    // is kept for the cleanup.
    QString m_previousFolder;
};

namespace {

using HalconTestPictures::gradientRgb;

// Stores one file into folder the way the road does; the name the file gets, or empty.
using Road = std::function<QString(const QString& folder)>;

// Polls for up to 60 seconds with the event loop running. True means the writer became idle in
// time and the last poll reported no error.
bool waitIdle(Halcon_AsynchronImageSave& saver)
{
    bool idle = false;
    Errors::Type_Error error = 0;
    // The left side of && runs first, so error holds the result of the last poll when it is
    // compared. An error alone does not end the wait, since the condition returns only idle.
    return QTest::qWaitFor([&] { error = saver.isIdle(idle); return idle; }, 60000) && error == 0;
}

// Takes one picture through add, write, place and commit. Without a saver the file has to be there
// when commit returns; with one it is there only after the background writer has finished.
QString staged(const QString& folder, Halcon_AsynchronImageSave* saver)
{
    const QString name = QDir(folder).filePath(QStringLiteral("rack.png"));
    Halcon_PictureStaging staging(folder, QStringLiteral(".private-"), QStringLiteral(".png"), QStringLiteral("png"),
                                  saver, 0);
    // The first step that returns non-zero ends the chain, and the later ones are not called. The
    // 0 given to place is the index of the only picture added.
    if (staging.add(gradientRgb(64, 48)) != 0 || staging.write() != 0 || staging.place(0, name) != 0
        || staging.commit() != 0)
        return QString();
    // The condition is read as (!saver || waitIdle(*saver)), so a null saver is never
    // dereferenced. The staging object lives until the wait is over.
    return !saver || waitIdle(*saver) ? name : QString();
}

// A settings document saved over its file, or written as a new one.
Road settingsRoad(bool newOnly)
{
    // newOnly is captured by value because the function returned here runs long after this call
    // has ended.
    return [newOnly](const QString& folder) {
        XML_Settings settings(QStringLiteral("app"), QStringLiteral("1.0"), QStringLiteral("Settings"),
                              QStringLiteral("1.1"), QStringLiteral(".AppSettings"), nullptr);
        settings.createDocument();
        const QString name = QDir(folder).filePath(QStringLiteral("app.AppSettings"));
        // writeNew and save both report success as true, unlike the picture and ZIP calls in this
        // test, where 0 is success.
        return (newOnly ? settings.writeNew(name) : settings.save(name)) ? name : QString();
    };
}

} // namespace

void tst_FilePlacingRoads::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The user's settings file, before any QSettings learns where it lies.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("config"))));
    m_previousFolder = QDir::currentPath();
}

// Steps out of the temporary folder before it is deleted along with the test object.
void tst_FilePlacingRoads::cleanupTestCase()
{
    QDir::setCurrent(m_previousFolder);
}

void tst_FilePlacingRoads::syncedBeforeAndAfterTheName_data()
{
    // The road promises to take no name another file holds.
    QTest::addColumn<bool>("newOnly");
    QTest::addColumn<Road>("road");
    // The lambda is wrapped in Road because a table cell keeps the type it is given, and a bare
    // lambda would not match the column.
    QTest::newRow("picture, at once, vision layer") << false << Road([](const QString& folder) {
        const QString name = QDir(folder).filePath(QStringLiteral("picture.png"));
        return Halcon_Helper::SaveImageFile(name, gradientRgb(64, 48), QStringLiteral("png"), false, false) == 0
            ? name : QString();
    });
    QTest::newRow("picture, at once, through Qt") << false << Road([](const QString& folder) {
        const QString name = QDir(folder).filePath(QStringLiteral("picture.jpg"));
        return Halcon_Helper::SaveImageFile(name, gradientRgb(64, 48), QStringLiteral("jpeg"), false, true) == 0
            ? name : QString();
    });
    // The saver lives only inside this function and the trace is read right after it returns, so
    // the wait must come first.
    QTest::newRow("picture, background writer") << false << Road([](const QString& folder) {
        const QString name = QDir(folder).filePath(QStringLiteral("background.tif"));
        Halcon_AsynchronImageSave saver;
        return saver.saveImage(name, gradientRgb(64, 48), QStringLiteral("tiff"), 0, false) == 0 && waitIdle(saver)
            ? name : QString();
    });
    // Both staged rows promise a new name only. They run the same steps and differ in whether a
    // background writer is passed.
    QTest::newRow("stored picture, at once") << true << Road([](const QString& folder) { return staged(folder, nullptr); });
    QTest::newRow("stored picture, spooled for the background writer") << true << Road([](const QString& folder) {
        Halcon_AsynchronImageSave saver;
        return staged(folder, &saver);
    });
    // The name is returned only after Close has given 0, since an archive that is not closed is
    // not complete.
    QTest::newRow("ZIP export") << false << Road([](const QString& folder) {
        const QString name = QDir(folder).filePath(QStringLiteral("export.zip"));
        Zip_Helper zip;
        return zip.Open(name, false) == 0 && zip.AddData(QStringLiteral("a.txt"), "a") == 0 && zip.Close() == 0
            ? name : QString();
    });
    QTest::newRow("settings file") << false << settingsRoad(false);
    QTest::newRow("settings file, new only") << true << settingsRoad(true);
    // The folder argument is ignored: the store picks its own path from organization and
    // application. XDG_CONFIG_HOME, set in the setup, keeps that path inside the temporary folder.
    QTest::newRow("window and editor layout store") << false << Road([](const QString&) {
        const QString organization = QStringLiteral("tst organization");
        const QString application = QStringLiteral("tst_FilePlacingRoads");
        const bool written = WindowLayoutStore::write(organization, application, [](QSettings& settings) {
            // The length is given because the value begins with a zero byte, at which a plain C
            // string would end: two control bytes and the five letters of "state" make 7.
            settings.setValue(QStringLiteral("Group/Splitter"), QByteArray("\0\1state", 7));
            settings.setValue(QStringLiteral("Group/0"), 120);
        });
        const QString name = WindowLayoutStore::filePath(organization, application);
        // Reading back through a plain QSettings shows that the stored file is the one Qt itself
        // looks for under these names.
        const QSettings read(organization, application);
        return written && read.value(QStringLiteral("Group/Splitter")).toByteArray() == QByteArray("\0\1state", 7)
                && read.value(QStringLiteral("Group/0")).toInt() == 120
            ? name : QString();
    });
    // saveWindowLayout is given no folder and works from the current directory, so the row creates
    // settings/window and moves there first. The object name "W" becomes the file name
    // W.windowstate.
    QTest::newRow("window layout file") << false << Road([](const QString& folder) {
        if (!QDir(folder).mkpath(QStringLiteral("settings/window")) || !QDir::setCurrent(folder))
            return QString();
        QMainWindow window;
        window.setObjectName(QStringLiteral("W"));
        return WindowLayout::saveWindowLayout(&window) ? QDir(folder).filePath(QStringLiteral("settings/window/W.windowstate"))
                                                     : QString();
    });
}

void tst_FilePlacingRoads::syncedBeforeAndAfterTheName()
{
    QFETCH(bool, newOnly);
    QFETCH(Road, road);
    // The row's tag names the folder, so no row finds files left by another.
    const QString folder = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    // Started after the folder is made and before the road runs, so the trace covers the storing
    // alone.
    KernelCallTrace trace;
    QVERIFY2(trace.watch(), qPrintable(trace.failure()));
    const QString name = road(folder);
    // An empty name means that a step of the road failed, which is reported before anything is
    // asked of the trace.
    QVERIFY(!name.isEmpty());
    QVERIFY(QFileInfo(name).isFile());
    // When tell returns true the row ends here, without the checks on the trace below.
    if (trace.tell(name))
        return;
    // A fault comes back as text and serves as the failure message; an empty text means that none
    // was found.
    QVERIFY2(trace.faultPlacing().isEmpty(), qPrintable(trace.faultPlacing()));
    if (newOnly)
        QVERIFY2(trace.faultNotReplacing().isEmpty(), qPrintable(trace.faultNotReplacing()));
}

// Needs a full QApplication, because one row creates a QMainWindow.
QTEST_MAIN(tst_FilePlacingRoads)
#include "tst_FilePlacingRoads.moc"
