/*
 * Crosses eight export writers with eight kinds of target, 64 rows in all, and checks what each
 * write does to the file's mode, group, access list or neighbours. initTestCase analyses the demo
 * picture and stores one rack; the rows then export through that same window, each into a
 * temporary folder of its own. A row prepares its target, records the state, writes under a chosen
 * umask and compares. The window, the rack number and the recorded message boxes are shared, so
 * the rows need initTestCase to have succeeded.
 */
#include "AccessLists.h"
#include "FileModes.h"
#include "DemoTruth.h"
#include "ExportWriters.h"
#include "MainWindowFixture.h"
#include "TestFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace MainWindowFixture;
using ExportWriters::Writer;

// What every export does to a lab's shared folder: a file it writes again keeps its mode, its
// access list and the lab's group, a new one lets in what the writer's umask or the folder's
// default access list lets in, a file the user made read-only is refused and left as it was,
// and the user's files beside the target stay. One window (as automation server) for the run.
class tst_ExportsInSharedFolders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportsKeepWhatTheFolderLetsIn_data();
    void exportsKeepWhatTheFolderLetsIn();

private:
    std::unique_ptr<ProgramFolder> m_folder;
    // Read after each export for message boxes. Declared before m_test, and members are destroyed
    // in reverse order, so it outlives the window helper it is handed to.
    Answers m_answers;
    std::unique_ptr<WindowUnderTest> m_test;
    // Not owned: it points at the window m_test made and is valid only until m_test is reset.
    MainWindowGui* m_window = nullptr;
    int m_rack = -1;
};

namespace {

using FileModes::UmaskSet;
using FileModes::statOf;

const QString DemoPicture = QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif");

// The two Replaced targets and ReadOnly are first written by the exporter itself and then altered.
// The other five start without the file.
enum class Target {
    ReplacedOfTheLabsGroup,
    NewUnderUmask002,
    NewUnderUmask077,
    ReadOnly,
    UserFilesBeside,
    NewUnderTheLabsListUmask002,
    NewUnderTheLabsListUmask077,
    ReplacedNamingAColleague,
};

// The lab's folder: its group may do anything, nobody else anything.
constexpr char kLabsList[] = "u::rwx,g::rwx,o::---";
// Once a list names a user, stat shows the mask in place of the group's bits. With m::rw- the mode
// therefore reads 0660, although the group's own entry is only r--.
constexpr char kColleagueNamed[] = "u::rw-,u:4444:rw-,g::r--,m::rw-,o::---";

// Hidden and system entries are included so that a leftover dot file shows up. QDir sorts by name
// unless told otherwise, so two listings can be compared directly.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Lets the enum travel through the test table's QVariants. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Target)

void tst_ExportsInSharedFolders::initTestCase()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_test = std::make_unique<WindowUnderTest>(true, m_answers);
    m_window = &m_test->make();
    QCOMPARE(startError(), Errors::Type_Error(0));
    QCOMPARE(m_window->Camera_LoadPicture(DemoPicture), Errors::Type_Error(0));
    QCOMPARE(m_window->AnalyseColonies_Start(QStringLiteral("Demo_Plate_gray")), Errors::Type_Error(0));
    // The result can be stored only once the analysis has finished, so the wait stands between the
    // start and the save.
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    QCOMPARE(m_window->AnalyseColonies_SaveResult(false, QStringLiteral("SHARED-1"), QString(), m_rack),
             Errors::Type_Error(0));
}

void tst_ExportsInSharedFolders::cleanupTestCase()
{
    // The pointer is cleared before its owner goes, and the program folder is released last
    // because it was set up before the window.
    m_window = nullptr;
    m_test.reset();
    m_folder.reset();
}

void tst_ExportsInSharedFolders::exportsKeepWhatTheFolderLetsIn_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Target>("target");
    const QList<std::tuple<Writer, const char*, const char*>> writers{
        {Writer::Archive, "ZIP archive", "racks.zip"},
        {Writer::ArchiveAppended, "ZIP archive appended to", "racks.zip"},
        {Writer::RackPicture, "rack picture", "rack.png"},
        {Writer::RackPictureInBackground, "rack picture in the background", "rack.png"},
        {Writer::RackPictureTiff, "rack picture as tiff", "rack.tif"},
        {Writer::ColonyResults, "colony results", "results.csv"},
        {Writer::CameraPicture, "camera picture", "camera.png"},
        {Writer::LiveViewPicture, "live view picture", "live.png"},
    };
    const QList<std::pair<Target, const char*>> targets{
        {Target::ReplacedOfTheLabsGroup, "replaced, of the lab's group"},
        {Target::NewUnderUmask002, "new, umask 002"},
        {Target::NewUnderUmask077, "new, umask 077"},
        {Target::ReadOnly, "read-only"},
        {Target::UserFilesBeside, "the user's files beside it"},
        {Target::NewUnderTheLabsListUmask002, "new under the lab's access list, umask 002"},
        {Target::NewUnderTheLabsListUmask077, "new under the lab's access list, umask 077"},
        {Target::ReplacedNamingAColleague, "replaced, its access list naming a colleague"},
    };
    // Row names join both labels, as in "ZIP archive: read-only", so a single combination can be
    // picked on the command line.
    for (const auto& [writer, label, name] : writers)
        for (const auto& [target, case_] : targets)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(label), QLatin1String(case_))))
                << writer << QString::fromLatin1(name) << target;
}

void tst_ExportsInSharedFolders::exportsKeepWhatTheFolderLetsIn()
{
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    QFETCH(Target, target);
    QTemporaryDir exports;
    QVERIFY(exports.isValid());
    const QString file = exports.filePath(name);
    const QByteArray path = QFile::encodeName(file);
    unsigned group = 0;
    // An ordinary account may give its file only to a group it belongs to, so the row needs a
    // second group and is skipped before anything is written.
    if (target == Target::ReplacedOfTheLabsGroup && !TestFixtures::secondGroup(group))
        QSKIP("this account is a member of no second group");

    const bool existing = target == Target::ReplacedOfTheLabsGroup || target == Target::ReadOnly
        || target == Target::ReplacedNamingAColleague;
    if (existing) {
        // The first version comes from the same writer, so the second write replaces a real
        // export, or appends to a real archive.
        QCOMPARE(ExportWriters::write(*m_window, writer, m_rack, file, DemoPicture), Errors::Type_Error(0));
        if (target == Target::ReadOnly) {
            QCOMPARE(::chmod(path.constData(), 0444), 0);
        } else if (target == Target::ReplacedOfTheLabsGroup) {
            // An owner of -1 tells chown to leave the owner alone and change only the group.
            QCOMPARE(::chown(path.constData(), uid_t(-1), gid_t(group)), 0);
            QCOMPARE(::chmod(path.constData(), 0664), 0);
        } else if (!AccessLists::set(file, kColleagueNamed)) {
            QSKIP("this file system keeps no access lists");
        }
    }
    const bool underList = target == Target::NewUnderTheLabsListUmask002 || target == Target::NewUnderTheLabsListUmask077;
    // A default access list on the folder takes the place of the umask for files created in it,
    // which is why this list is tried with both 002 and 077.
    if (underList && !AccessLists::setDefault(exports.path(), kLabsList))
        QSKIP("this file system keeps no access lists");
    // A backup, another tool's temporary (rsync's form), an editor's copy.
    const QStringList userFiles{QLatin1Char('.') + name + QStringLiteral(".backup"),
                                QLatin1Char('.') + name + QStringLiteral(".Xy12Ab"), QLatin1Char('.') + name + QStringLiteral(".bak")};
    // For racks.zip these are .racks.zip.backup, .racks.zip.Xy12Ab and .racks.zip.bak, names a
    // clean-up by pattern could easily take for its own.
    if (target == Target::UserFilesBeside)
        for (const QString& userFile : userFiles)
            QVERIFY(TestFixtures::writeFileBytes(exports.filePath(userFile), "the user's"));
    // The state is recorded after the target has been prepared and before the export, so the
    // preparation is not mistaken for a change.
    const QByteArray listBefore = AccessLists::of(file);
    const QByteArray before = TestFixtures::fileBytes(file);
    const QStringList beside = entriesOf(exports.path());

    Errors::Type_Error code = -1;
    const QString made = exports.filePath(QStringLiteral("made by open"));
    {
        // The umask belongs to the whole process, so the object setting it is confined to these
        // braces. Targets other than the two umask 077 ones run under 002.
        const UmaskSet umask(target == Target::NewUnderUmask077 || target == Target::NewUnderTheLabsListUmask077 ? 077 : 002);
        code = ExportWriters::write(*m_window, writer, m_rack, file, DemoPicture);
        // A plain open in the same folder under the same umask shows what the system itself
        // grants; the export is measured against that instead of a fixed mode.
        if (underList)
            QVERIFY(FileModes::madeWithOpen(made));
    }
    // The window serves as automation server, so a failure has to come back as a code and not as a
    // message box.
    QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.titles().join(QStringLiteral(", "))));
    const struct stat after = statOf(file);
    switch (target) {
    case Target::ReplacedOfTheLabsGroup:
        QCOMPARE(code, Errors::Type_Error(0));
        QCOMPARE(unsigned(after.st_gid), group);
        QCOMPARE(int(after.st_mode & 0777), 0664);
        break;
    case Target::NewUnderUmask002:
    case Target::NewUnderUmask077:
        QCOMPARE(code, Errors::Type_Error(0));
        // New files start from 0666 less the umask: 002 leaves 0664 and 077 leaves 0600.
        QCOMPARE(int(after.st_mode & 0777), target == Target::NewUnderUmask077 ? 0600 : 0664);
        break;
    case Target::ReadOnly:
        // Any code but 0 will do, as the writers need not share one error number. The unchanged
        // listing below shows that no temporary file stayed behind.
        QVERIFY2(code != 0, "a read-only target was answered as written");
        QCOMPARE(TestFixtures::fileBytes(file), before);
        QCOMPARE(int(after.st_mode & 0777), 0444);
        QCOMPARE(entriesOf(exports.path()), beside);
        break;
    case Target::UserFilesBeside:
        QCOMPARE(code, Errors::Type_Error(0));
        for (const QString& userFile : userFiles)
            QCOMPARE(TestFixtures::fileBytes(exports.filePath(userFile)), QByteArray("the user's"));
        break;
    case Target::NewUnderTheLabsListUmask002:
    case Target::NewUnderTheLabsListUmask077:
        QCOMPARE(code, Errors::Type_Error(0));
        QCOMPARE(AccessLists::of(file), AccessLists::of(made));
        // The whole st_mode is compared here, file type and special bits included, since both
        // files were created under the same conditions.
        QCOMPARE(after.st_mode, statOf(made).st_mode);
        break;
    case Target::ReplacedNamingAColleague:
        QCOMPARE(code, Errors::Type_Error(0));
        QCOMPARE(AccessLists::of(file), listBefore);
        // The group digit 6 is the access list's mask, not the group's own r--.
        QCOMPARE(int(after.st_mode & 0777), 0660);
        break;
    }
}

QTEST_MAIN(tst_ExportsInSharedFolders)
#include "tst_ExportsInSharedFolders.moc"
