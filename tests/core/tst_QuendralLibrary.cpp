/*
 * Checks the start and stop of a library whose state belongs to the whole process, partly in this
 * process and partly with further processes of the same executable. main chooses the role: with
 * the instance option the program is a child that starts the library, prints its flag and waits on
 * standard input, otherwise it runs the tests. Instance drives such a child through its pipes and
 * ends it politely or by a kill. The tests depend on order: the runtime folder is redirected
 * first, and the untouched state is checked before anything calls Start.
 */
#include "HalconAutomaticOperatorParallelization.h"
#include "Halcon_Helper.h"
#include "QuendralLibrary.h"
#include "Zip_Helper.h"

#include <Hobject.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaType>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <iostream>
#include <memory>
#include <string>

namespace {

const char* const kInstanceOption = "--instance";
// Limits each single wait, not a whole exchange: Instance::start may wait this long for every new
// piece of output.
const int kProcessTimeoutMs = 60000;

// Child mode: one library start with the given application name, its already-running flag on
// standard output, then it lives until "stop" or the end of its input (or until killed). With
// an archive's path after the name, it writes that archive meanwhile and never closes it.
int runInstance(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // main comes here only with at least three arguments, so argv[2] exists. The version given
    // here is the one versionLinesOnStandardOutput expects in the first line.
    QuendralLibrary::Start(QString::fromLocal8Bit(argv[2]), QStringLiteral("2.5.1"), QStringLiteral("2001-2002"),
                           nullptr, false);
    // Declared at function level so that the archive stays open while the child waits. The 1 << 20
    // = 1048576 bytes are added before the flag is printed, so once Instance::start returns true,
    // the export is known to be under way.
    Zip_Helper archive;
    if (argc > 3 && (archive.Open(QString::fromLocal8Bit(argv[3]), false) != 0
                     || archive.AddData(QStringLiteral("rack.txt"), QByteArray(1 << 20, 'r')) != 0))
        return 1;
    {
        // Standard output is a pipe here, and Qt::endl flushes it. Without the flush the parent
        // could wait for the line until its time runs out.
        QTextStream out(stdout);
        out << "already-running " << (QuendralLibrary::IsAlreadyRunning() ? 1 : 0) << Qt::endl;
    }
    std::string line;
    // The end of input stops the loop as "stop" does, so a child does not wait on when its parent
    // has closed the pipe or died.
    while (std::getline(std::cin, line) && line != "stop") {
    }
    // Reached only on the orderly way out. A killed child skips it, which is the situation the
    // crash tests need.
    QuendralLibrary::Stop();
    return 0;
}

// Another process of the same program, started as a library instance.
class Instance {
public:
    // Starts and waits for the instance to report its flag; false when it did not.
    bool start(const QString& applicationName,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
               const QStringList& more = {})
    {
        // The default environment is read anew at each call, so it contains the XDG_RUNTIME_DIR
        // that initTestCase has set, and parent and child look for markers in the same folder.
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QCoreApplication::applicationFilePath());
        // In the child these become argv[1] for the option, argv[2] for the name and, when more is
        // given, argv[3] for the archive's path.
        m_process.setArguments(QStringList{QLatin1String(kInstanceOption), applicationName} + more);
        // Keeps messages on standard error out of m_output, where they would shift the lines that
        // outputLines counts.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(kProcessTimeoutMs))
            return false;
        // Output arrives in pieces of any length, so the loop goes on until the flag's line is
        // complete. With "already-running " received but no digit yet, the search for the newline
        // gives -1 and more is read. That search begins at the flag's text because the version
        // lines before it end in newlines too.
        while (!m_output.contains("already-running ")
               || m_output.indexOf('\n', m_output.indexOf("already-running ")) < 0) {
            // Also fails when the child ends without a report, as runInstance does with code 1
            // when the archive cannot be written.
            if (!m_process.waitForReadyRead(kProcessTimeoutMs))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }

    // False also when no report arrived at all, so a test has to check start() before it takes
    // false to mean that no other instance was running.
    bool alreadyRunning() const { return m_output.contains("already-running 1\n"); }
    QStringList outputLines() const { return QString::fromLocal8Bit(m_output).split(QLatin1Char('\n')); }

    // Either the line or the closed channel would end the child's loop; closing takes effect after
    // the pending bytes are written. The result is true only for a normal exit with code 0, so a
    // child that failed or crashed on its way out is noticed.
    bool stop()
    {
        m_process.write("stop\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(kProcessTimeoutMs) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    // Waits until the process has really ended, so that an instance started next cannot meet one
    // that is still dying.
    bool crash()
    {
        m_process.kill(); // SIGKILL: no clean-up of any kind in the child
        return m_process.waitForFinished(kProcessTimeoutMs);
    }

    // A failed QVERIFY leaves the test function at once, with children still running. Killing them
    // here keeps them from outliving their test and waiting is needed before QProcess is
    // destroyed.
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kProcessTimeoutMs);
        }
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The host's side of the error texts. The code is part of the answer, so 20001 gives "host text
// 20001" and a test can tell this source from the library's own texts.
class TextSource : public Errors::CallbackFunctions {
public:
    QString errorText(Errors::Type_Error code) override { return QStringLiteral("host text %1").arg(code); }
};

// Gives each start a name of its own, since instances are counted by application name. The process
// number separates test runs going on at the same time, the counter the calls within one run: the
// first call in process 1234 with "start" gives "tst_QuendralLibrary_1234_1_start".
QString uniqueName(const char* what)
{
    static int counter = 0;
    return QStringLiteral("tst_QuendralLibrary_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QLatin1String(what));
}

// The build's word size as the version texts name it: a 64-bit program says "64Bit".
QString buildWord()
{
    return QStringLiteral("%1Bit").arg(QSysInfo::WordSize);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase before the tests,
// and calls a slot ending in _data to supply the rows of the test it is named after. Moving a slot
// can therefore change what state of the library it meets.
class tst_QuendralLibrary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Must stay the first test: it sees the library before any start.
    void beforeStart();
    void startAndStop();
    void stopTwiceAndAfterParentDeleted();
    void repeatedStartReplacesSingletons();
    void embeddedPictures_data();
    void embeddedPictures();
    void programPicturesTakePrecedence();
    void markerPath_data();
    void markerPath();

    void versionLinesOnStandardOutput();
    void secondInstanceSeesFirst();
    void crashedInstanceLeavesNoMarker();
    void startRemovesWhatAKilledExportLeft();
    void markerFollowsThisProcess();
    void onlyThisUsersInstancesCount();

private:
    // Lives as long as the test object, thus until main ends, and then removes itself with
    // whatever is left in it.
    QTemporaryDir m_markerFolder;
};

void tst_QuendralLibrary::initTestCase()
{
    // The markers of this test, and of the instances it starts, go to a runtime folder of its own.
    QVERIFY(m_markerFolder.isValid());
    // Has to come before the first Start and the first child: this process reads the variable
    // itself, and the children inherit it.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_markerFolder.path()));
    // If the path did not follow the variable, the tests would work in the user's real runtime
    // folder. A failure here makes Qt Test skip the test functions.
    QVERIFY(QuendralLibrary::SingleInstanceMarkerPath(QStringLiteral("x")).startsWith(m_markerFolder.path()));
}

void tst_QuendralLibrary::beforeStart()
{
    // QCOMPARE treats a null and an empty string as equal, so either one passes.
    QCOMPARE(QuendralLibrary::GetApplicationName(), QString());
    QCOMPARE(QuendralLibrary::GetApplicationVersion(), QString());
    QCOMPARE(QuendralLibrary::GetApplicationCopyrightYears(), QString());
    QCOMPARE(QuendralLibrary::GetApplicationPath(), QString());
    QVERIFY(!QuendralLibrary::IsAutomationServer());
    QVERIFY(!QuendralLibrary::IsAlreadyRunning());
    // What the build is, not what the first program was.
    QCOMPARE(QuendralLibrary::GetPlatformName(), buildWord());
    QCOMPARE(QuendralLibrary::GetLibraryName(), QStringLiteral("quendralLibrary"));
    // Fixed text, to be changed together with the library's version, as must the second line
    // expected in versionLinesOnStandardOutput.
    QCOMPARE(QuendralLibrary::GetLibraryVersion(), QStringLiteral("1.9.2"));
    QCOMPARE(QuendralLibrary::GetLibraryCopyrightYears(), QStringLiteral("2009-2016"));
}

void tst_QuendralLibrary::startAndStop()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // Start takes the application path from the current folder. The expected value is read back
    // instead of using folder.path(), because the two can differ, for example when the temporary
    // folder is reached through a symbolic link.
    const QString expectedPath = QDir::currentPath();

    TextSource texts;
    QObject parent;
    const QString name = uniqueName("start");
    QCOMPARE(QuendralLibrary::Start(name, QStringLiteral("3.4.5"), QStringLiteral("2020-2024"), &texts, true, &parent),
             Errors::Type_Error(0));
    // Restored before the first check, as a failing one would return and leave later tests in a
    // deleted folder. It also shows that the application path stays what it was at Start.
    QDir::setCurrent(before);

    QCOMPARE(QuendralLibrary::GetApplicationName(), name);
    QCOMPARE(QuendralLibrary::GetApplicationVersion(), QStringLiteral("3.4.5"));
    QCOMPARE(QuendralLibrary::GetApplicationCopyrightYears(), QStringLiteral("2020-2024"));
    QCOMPARE(QuendralLibrary::GetApplicationPath(), expectedPath);
    QCOMPARE(QuendralLibrary::GetFullVersionText(), name + QStringLiteral(" V3.4.5 (%1)").arg(buildWord()));
    QVERIFY(QuendralLibrary::IsAutomationServer());
    QVERIFY(!QuendralLibrary::IsAlreadyRunning());

    // The three singletons belong to the given parent; the host's texts reach Errors.
    QCOMPARE(parent.findChildren<Errors*>().size(), 1);
    QCOMPARE(parent.findChildren<Halcon_Helper*>().size(), 1);
    QCOMPARE(parent.findChildren<HalconAutomaticOperatorParallelization*>().size(), 1);
    QCOMPARE(Errors::getErrorText(20001), QStringLiteral("host text 20001"));
    // The lookup by name finds only types already registered. It stands before the comparison with
    // fromType, which may register the type itself.
    QVERIFY(QMetaType::fromName("Halcon::Hobject").isValid());
    QCOMPARE(QMetaType::fromName("Halcon::Hobject"), QMetaType::fromType<Halcon::Hobject>());

    QCOMPARE(QuendralLibrary::Stop(), Errors::Type_Error(0));
    QVERIFY(parent.findChildren<QObject*>().isEmpty());
    // The host's source must be out of use after Stop, for texts is a local object that ends with
    // this function.
    QVERIFY(Errors::getErrorText(20001) != QStringLiteral("host text 20001"));
    QVERIFY(!QuendralLibrary::IsAlreadyRunning());
    // Texts and the automation-server flag outlive Stop.
    QVERIFY(QuendralLibrary::IsAutomationServer());
    QCOMPARE(QuendralLibrary::GetApplicationName(), name);
}

void tst_QuendralLibrary::stopTwiceAndAfterParentDeleted()
{
    // Under the address sanitizer a second delete of a singleton would end the test here.
    QuendralLibrary::Start(uniqueName("twice"), QStringLiteral("1"), QStringLiteral("2"), nullptr, false);
    QCOMPARE(QuendralLibrary::Stop(), Errors::Type_Error(0));
    QCOMPARE(QuendralLibrary::Stop(), Errors::Type_Error(0));

    auto parent = std::make_unique<QObject>();
    QuendralLibrary::Start(uniqueName("parent"), QStringLiteral("1"), QStringLiteral("2"), nullptr, false, parent.get());
    parent.reset(); // takes the singletons with it
    // The parent has already deleted the singletons, so Stop must notice that they are gone and
    // not delete them again.
    QCOMPARE(QuendralLibrary::Stop(), Errors::Type_Error(0));
    QCOMPARE(QuendralLibrary::Stop(), Errors::Type_Error(0));
}

void tst_QuendralLibrary::repeatedStartReplacesSingletons()
{
    QObject parent;
    QuendralLibrary::Start(uniqueName("first"), QStringLiteral("1"), QStringLiteral("2"), nullptr, false, &parent);
    const QString second = uniqueName("second");
    // No Stop lies between the two starts. The counts of one below show that the second start
    // removed the objects of the first instead of adding to them under the same parent.
    QuendralLibrary::Start(second, QStringLiteral("7"), QStringLiteral("2"), nullptr, false, &parent);
    QCOMPARE(parent.findChildren<Errors*>().size(), 1);
    QCOMPARE(parent.findChildren<Halcon_Helper*>().size(), 1);
    QCOMPARE(parent.findChildren<HalconAutomaticOperatorParallelization*>().size(), 1);
    QCOMPARE(QuendralLibrary::GetApplicationName(), second);
    QVERIFY(!QuendralLibrary::IsAlreadyRunning());
    QuendralLibrary::Stop();
    QVERIFY(parent.findChildren<QObject*>().isEmpty());
}

void tst_QuendralLibrary::embeddedPictures_data()
{
    // Each row is a path below the pictures folder, which the test puts behind both the resource
    // prefix and the search prefix.
    QTest::addColumn<QString>("picture");
    const char* const pictures[] = {
        "CameraLiveView/CameraAperture.png", "CameraLiveView/CameraFocus.png",
        "CameraLiveView/CameraHomogeneous.png", "CameraLiveView/StateError.png",
        "CameraLiveView/StateGrabbed.png", "CameraLiveView/StateOff.png", "CameraLiveView/StateOn.png",
        "CameraLiveView/WindowDockable.png", "CameraLiveView/WindowDockableLocked.png",
        "CameraSettings/FileOpen.png", "HobjectView/Save.png", "HobjectView/Zoom100.png",
        "HobjectView/ZoomIn.png", "HobjectView/ZoomOut.png", "HobjectView/ZoomRange.png",
        "ModelMatching/ModelMatching_MouseDraw_Ellipse_Area.png", "ModelMatching/ModelMatching_MouseDraw_Move.png",
        "ModelMatching/ModelMatching_MouseDraw_Rectangle_Area.png", "MouseDraw/MouseDraw_Area.png",
        "MouseDraw/MouseDraw_Move.png", "Symbols/QSplitter_horizontal.png", "Symbols/QSplitter_vertical.png",
    };
    for (const char* picture : pictures)
        QTest::newRow(picture) << QString::fromLatin1(picture);
}

void tst_QuendralLibrary::embeddedPictures()
{
    QFETCH(QString, picture);
    QTemporaryDir folder; // a program folder without pictures of its own
    QVERIFY(folder.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    QuendralLibrary::Start(uniqueName("pictures"), QStringLiteral("1"), QStringLiteral("2"), nullptr, false);
    QDir::setCurrent(before);

    const QImage embedded(QStringLiteral(":/pictures/pictures/") + picture);
    // Must precede the comparison: two null images count as equal, so a picture missing under both
    // names would otherwise pass.
    QVERIFY(!embedded.isNull());
    QVERIFY(embedded.width() >= 16 && embedded.height() >= 16);
    // "pictures:" is a Qt search prefix. For "HobjectView/Save.png" it must lead to the same image
    // as ":/pictures/pictures/HobjectView/Save.png", since the program folder offers none.
    const QImage throughPrefix(QStringLiteral("pictures:/") + picture);
    QCOMPARE(throughPrefix, embedded);
    QuendralLibrary::Stop();
}

void tst_QuendralLibrary::programPicturesTakePrecedence()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    QuendralLibrary::Start(uniqueName("own"), QStringLiteral("1"), QStringLiteral("2"), nullptr, false);
    QDir::setCurrent(before);

    const QString name = QStringLiteral("pictures:/HobjectView/ZoomIn.png");
    QFile embedded(QStringLiteral(":/pictures/pictures/HobjectView/ZoomIn.png"));
    QVERIFY(embedded.open(QIODevice::ReadOnly));
    const QByteArray embeddedBytes = embedded.readAll();
    {
        // With no file in the program folder yet, the name falls through to the embedded picture.
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), embeddedBytes);
    }

    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("pictures/HobjectView")));
    // Written after Start on purpose: the prefix is resolved when a file is opened, so a picture
    // added later is found without another start.
    QFile own(folder.filePath(QStringLiteral("pictures/HobjectView/ZoomIn.png")));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("the program's own picture");
    // Closing writes out the buffered bytes; before that, the reader below could find the file
    // empty.
    own.close();
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the program's own picture"));
    }
    // Other pictures still come from the library.
    QVERIFY(QFile::exists(QStringLiteral("pictures:/HobjectView/ZoomOut.png")));
    QuendralLibrary::Stop();
}

void tst_QuendralLibrary::markerPath_data()
{
    QTest::addColumn<QString>("applicationName");
    QTest::newRow("plain") << QStringLiteral("zelvorin");
    QTest::newRow("blank") << QStringLiteral("colony picker");
    // The name is ../a/b\c, with separators of both kinds and a step upwards. Used unchanged, it
    // would lead out of the runtime folder.
    QTest::newRow("slashes") << QStringLiteral("../a/b\\c");
    QTest::newRow("empty") << QString();
    QTest::newRow("umlaut") << QStringLiteral("K\u00f6nig");
}

void tst_QuendralLibrary::markerPath()
{
    QFETCH(QString, applicationName);
    const QString path = QuendralLibrary::SingleInstanceMarkerPath(applicationName);
    // Whatever the name, the marker is one file directly in the user's runtime folder.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_markerFolder.path()).absoluteFilePath());
    QVERIFY(QFileInfo(path).fileName().endsWith(QStringLiteral("_ApplicationStarted")));
    // Names that differ must not share a marker, or one program would count as an instance of
    // another. In the empty row this compares the empty name with "x".
    QVERIFY(path != QuendralLibrary::SingleInstanceMarkerPath(applicationName + QLatin1Char('x')));
}

void tst_QuendralLibrary::versionLinesOnStandardOutput()
{
    const QString name = uniqueName("banner");
    Instance instance;
    QVERIFY(instance.start(name));
    const QStringList lines = instance.outputLines();
    // Guards the access by index. A good run gives two version lines, the flag's line and an empty
    // last entry, because the text ends in a newline.
    QVERIFY(lines.size() >= 3);
    const QString qt = QStringLiteral(" (based on QT V") + QLatin1String(qVersion()) + QLatin1Char(')');
    QCOMPARE(lines.at(0), name + QStringLiteral(" V2.5.1 (%1)").arg(buildWord()) + qt);
    QCOMPARE(lines.at(1), QStringLiteral("quendralLibrary V1.9.2 (%1)").arg(buildWord()) + qt);
    QVERIFY(instance.stop());
}

void tst_QuendralLibrary::secondInstanceSeesFirst()
{
    const QString name = uniqueName("pair");
    Instance first;
    QVERIFY(first.start(name));
    QVERIFY(!first.alreadyRunning());
    Instance second;
    QVERIFY(second.start(name));
    QVERIFY(second.alreadyRunning());
    Instance otherApplication;
    // The longer name begins with the first one, so a comparison of the beginnings alone would
    // wrongly report a running instance.
    QVERIFY(otherApplication.start(name + QStringLiteral("_other")));
    QVERIFY(!otherApplication.alreadyRunning());

    // The marker stays while any instance lives, whichever ended first.
    QVERIFY(first.stop());
    Instance third;
    QVERIFY(third.start(name));
    QVERIFY(third.alreadyRunning());
    QVERIFY(second.stop());
    QVERIFY(third.stop());

    // otherApplication still runs at this point and must not count, though no instance of this
    // name is left.
    Instance afterAll;
    QVERIFY(afterAll.start(name));
    QVERIFY(!afterAll.alreadyRunning());
    QVERIFY(afterAll.stop());
    QVERIFY(otherApplication.stop());
}

void tst_QuendralLibrary::crashedInstanceLeavesNoMarker()
{
    const QString name = uniqueName("crash");
    Instance crashed;
    QVERIFY(crashed.start(name));
    QVERIFY(!crashed.alreadyRunning());
    // The kill keeps the child from calling Stop, so the next start must recognise by itself that
    // nobody is running any more.
    QVERIFY(crashed.crash());

    Instance next;
    QVERIFY(next.start(name));
    QVERIFY(!next.alreadyRunning());

    // A crash of one instance does not hide another that still runs.
    Instance alongside;
    QVERIFY(alongside.start(name));
    QVERIFY(alongside.alreadyRunning());
    QVERIFY(alongside.crash());
    Instance third;
    QVERIFY(third.start(name));
    QVERIFY(third.alreadyRunning());
    // Now the killed one is the older instance, while third goes on and ends in order. The last
    // start must find nothing left of either.
    QVERIFY(next.crash());
    QVERIFY(third.stop());

    Instance last;
    QVERIFY(last.start(name));
    QVERIFY(!last.alreadyRunning());
    QVERIFY(last.stop());
}

// An export killed while it writes leaves its hidden temporary beside the archive; the next
// start removes it, and nothing there that it holds no record of.
void tst_QuendralLibrary::startRemovesWhatAKilledExportLeft()
{
    QTemporaryDir program;
    QTemporaryDir exports;
    QVERIFY(program.isValid() && exports.isValid());
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("settings")));
    // Looks like an abandoned temporary but has no record, so the clean-up must leave it alone.
    const QString lookAlike = exports.filePath(QStringLiteral(".other.zip.Ab12Cd"));
    QFile other(lookAlike);
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("another program's") > 0);
    other.close();
    const QString before = QDir::currentPath();
    // The child gets no working folder of its own and inherits this one, so its start and the
    // later Start in this process share one program folder and its settings.
    QVERIFY(QDir::setCurrent(program.path()));
    // A guard, because many checks below can return early. Declared after program, it runs before
    // that folder is removed, so the process has left the folder by then.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    const QString name = uniqueName("export");
    Instance killed;
    QVERIFY(killed.start(name, QProcessEnvironment::systemEnvironment(), {exports.filePath(QStringLiteral("racks.zip"))}));
    QVERIFY(killed.crash());
    const QDir folder(exports.path());
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // The two entries are the look-alike and what the killed child left behind.
    QCOMPARE(folder.entryList(all).size(), 2);

    // The clean-up is expected to be finished when Start returns, as the folder is listed directly
    // afterwards.
    QCOMPARE(QuendralLibrary::Start(name, QStringLiteral("1"), QStringLiteral("2"), nullptr, false), Errors::Type_Error(0));
    QCOMPARE(folder.entryList(all), QStringList{QStringLiteral(".other.zip.Ab12Cd")});
    QCOMPARE(QuendralLibrary::Stop(), Errors::Type_Error(0));
    // A normal end leaves no record folder behind.
    QCOMPARE(QDir(program.filePath(QStringLiteral("settings"))).entryList(all), QStringList());
}

void tst_QuendralLibrary::markerFollowsThisProcess()
{
    const QString name = uniqueName("self");
    QuendralLibrary::Start(name, QStringLiteral("1"), QStringLiteral("2"), nullptr, false);
    QVERIFY(!QuendralLibrary::IsAlreadyRunning());
    {
        Instance other;
        QVERIFY(other.start(name));
        QVERIFY(other.alreadyRunning());
        QVERIFY(other.stop());
    }
    QuendralLibrary::Stop();
    Instance afterStop;
    QVERIFY(afterStop.start(name));
    QVERIFY(!afterStop.alreadyRunning());

    // Started while another instance runs: this process's flag is set, and Stop clears it.
    QuendralLibrary::Start(name, QStringLiteral("1"), QStringLiteral("2"), nullptr, false);
    QVERIFY(QuendralLibrary::IsAlreadyRunning());
    QuendralLibrary::Stop();
    // The flag is cleared although afterStop is still running: it tells what this process's start
    // found and is not a fresh look at the other processes.
    QVERIFY(!QuendralLibrary::IsAlreadyRunning());
    QVERIFY(afterStop.stop());
}

// Instances of another user, who has a runtime folder of his own, and whatever lies in the
// machine-wide temporary folder never make a start count as a second one.
void tst_QuendralLibrary::onlyThisUsersInstancesCount()
{
    QTemporaryDir otherUser;
    QTemporaryDir machineTemporary;
    QVERIFY(otherUser.isValid() && machineTemporary.isValid());
    QProcessEnvironment shared = QProcessEnvironment::systemEnvironment();
    shared.insert(QStringLiteral("TMPDIR"), machineTemporary.path());
    // A copy of shared, so both users have the same TMPDIR and differ only in their runtime
    // folder. If markers lay in the temporary folder, mine would see the other user's instance and
    // the check of its flag would fail.
    QProcessEnvironment other = shared;
    other.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherUser.path());

    const QString name = uniqueName("users");
    Instance ofOtherUser;
    QVERIFY(ofOtherUser.start(name, other));
    QVERIFY(!ofOtherUser.alreadyRunning());
    Instance mine;
    QVERIFY(mine.start(name, shared));
    QVERIFY(!mine.alreadyRunning());
    // This user's second instance still sees the first.
    Instance mySecond;
    QVERIFY(mySecond.start(name, shared));
    QVERIFY(mySecond.alreadyRunning());
    QVERIFY(mySecond.stop());
    QVERIFY(mine.stop());
    QVERIFY(ofOtherUser.stop());
}

int main(int argc, char** argv)
{
    // Decided before an application object exists, since a process may have only one and
    // runInstance creates its own. The count of three guarantees the name in argv[2]; with fewer
    // arguments the option goes on to Qt Test.
    if (argc >= 3 && qstrcmp(argv[1], kInstanceOption) == 0)
        return runInstance(argc, argv);
    QCoreApplication application(argc, argv);
    tst_QuendralLibrary test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuendralLibrary.moc"
