// A save of stitcher settings with their cross model files, the saving process killed at each
// of its steps in turn: no private file ever shows as a settings name, and the next load of
// the folder leaves nothing of the save behind, the settings and their cross model files being
// the old three or the new three. So too when that load is killed in its turn while it
// finishes the save.

#include "COM_Class.h"
#include "SaverUnderKill.h"
#include "StitcherSettingsFilesSetup.h"

#include <Halcon_Helper.h>
#include <ModelMatchingPendingFiles.h>
#include <XML_Settings.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using FileContents::readAll;
using FileContents::writeAll;
using StitcherSettingsFilesSetup::Setup;
using StitcherSettingsFilesSetup::Trio;

namespace {

// The child that saves once and ends itself at a given step: folder, step (0: none; -1: the
// first step once the save counts as made), settings name to save under.
const char* const kSaverSwitch = "--stitcher-settings-saver";
// The child that loads "Tray" once and ends itself at a given step: folder, step (0: none).
const char* const kLoaderSwitch = "--stitcher-settings-loader";
constexpr int kEndedAtTheStep = 3;
constexpr int kAtTheCommit = -1;

const QString kSettingsFolder = QStringLiteral("settings/ImageStitcher");

int g_endAt = 0;
int g_steps = 0;
QString g_folder;
Halcon_Helper::DiskSpaceFunction g_diskSpace = nullptr;

bool committed()
{
    return !QDir(g_folder).entryList({QStringLiteral(".pending-*.placing")}, QDir::Files | QDir::Hidden).isEmpty();
}

// Every step of the save that changes or is about to change a file on disk.
void step()
{
    if (++g_steps == g_endAt || (g_endAt == kAtTheCommit && committed()))
        ::_exit(kEndedAtTheStep);
}

qint64 writeAfterStep(QIODevice& device, const QByteArray& data)
{
    step();
    return device.write(data);
}

// Asked by the picture writer just before it writes.
Errors::Type_Error diskSpaceAfterStep(const QString& path, double& total, double& free, double& available)
{
    step();
    return g_diskSpace(path, total, free, available);
}

// Loads "Tray", gives it a template, a model and a distance of its own, and saves it as name.
int runSaver(const QString& folder, int endAt, const QString& name)
{
    Setup setup;
    const Trio tray{QDir(folder), QStringLiteral("Tray")};
    if (setup.files.load(tray.settings, false) != 0 || setup.makeModel(23, CrossScenes::kRoiLeft + 1.5) != 0)
        return 1;
    setup.settings.data().DistanceCameraToCrossPlane = 199.75;
    g_endAt = endAt;
    g_folder = folder;
    ModelMatchingPendingFiles::setStepHook(&step);
    XML_Settings::setWriteFunction(&writeAfterStep);
    g_diskSpace = Halcon_Helper::setDiskSpaceFunction(&diskSpaceAfterStep);
    if (!setup.files.save(Trio(QDir(folder), name).settings))
        return 1;
    SaverUnderKill::say("steps " + QByteArray::number(g_steps));
    return 0;
}

// Loads "Tray", which first finishes what a killed save left.
int runLoader(const QString& folder, int endAt)
{
    g_endAt = endAt;
    g_folder = folder;
    ModelMatchingPendingFiles::setStepHook(&step);
    Setup setup;
    if (setup.files.load(Trio(QDir(folder), QStringLiteral("Tray")).settings, false) != 0)
        return 1;
    SaverUnderKill::say("steps " + QByteArray::number(g_steps));
    return 0;
}

// Every entry of the folder, hidden ones too.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The three files of a settings name, the settings file without the instant of its save.
QList<QByteArray> setOf(const Trio& trio)
{
    QList<QByteArray> files = trio.contents();
    static const QRegularExpression instant(QStringLiteral("ModifyDate=\"[^\"]*\""));
    files[0] = QString::fromUtf8(files.at(0)).remove(instant).toUtf8();
    return files;
}

QStringList settingsNames()
{
    QVariantList names;
    COM_Class().Settings_GetImageStitcherSettingsNamesList(names);
    QStringList result;
    for (const QVariant& name : std::as_const(names))
        result << name.toString();
    return result;
}

} // namespace

class tst_ImageStitcherSettingsSaveKilled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedSaveAtEachStep_data();
    void killedSaveAtEachStep();
    void killedFinishAtEachStep();

private:
    // A child on the folder as it is: its exit code and what it said.
    bool runChild(const char* childSwitch, const QStringList& arguments, int& exitCode, QByteArray& said);
    // The saver on a fresh copy of the starting files.
    bool runSaverChild(int endAt, const QString& name, int& exitCode, QByteArray& said);
    bool freshFolder();
    // The three files of "Tray" (loaded after the kill) and of name are each the old three
    // or the new three, and the folder holds nothing else of the save.
    void checkWholeSets(const QString& name, const QList<QByteArray>& saved, const QByteArray& where);

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
    QString m_previousCurrent;
    // The folder's files before the save, by name.
    QHash<QString, QByteArray> m_start;
    // The three files of "Tray" before the save.
    QList<QByteArray> m_startSet;
};

void tst_ImageStitcherSettingsSaveKilled::initTestCase()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_folder = m_root->filePath(kSettingsFolder);
    QVERIFY(QDir().mkpath(m_folder));
    // The names list reads the folder from the current one, as in the program's folder.
    m_previousCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root->path()));
    Setup tray;
    QCOMPARE(tray.makeModel(11, CrossScenes::kRoiLeft), Errors::Type_Error(0));
    tray.settings.data().DistanceCameraToCrossPlane = 250.5;
    QVERIFY(tray.files.save(Trio(QDir(m_folder), QStringLiteral("Tray")).settings));
    Setup other;
    QCOMPARE(other.makeModel(5, CrossScenes::kRoiLeft - 2.5), Errors::Type_Error(0));
    QVERIFY(other.files.save(Trio(QDir(m_folder), QStringLiteral("Other")).settings));
    for (const QString& name : entries(m_folder))
        m_start.insert(name, readAll(QDir(m_folder).filePath(name)));
    QCOMPARE(m_start.size(), 6);
    m_startSet = setOf(Trio(QDir(m_folder), QStringLiteral("Tray")));
}

void tst_ImageStitcherSettingsSaveKilled::cleanupTestCase()
{
    QDir::setCurrent(m_previousCurrent);
}

bool tst_ImageStitcherSettingsSaveKilled::freshFolder()
{
    QDir folder(m_folder);
    if (!folder.removeRecursively() || !QDir().mkpath(m_folder))
        return false;
    for (auto it = m_start.cbegin(); it != m_start.cend(); ++it) {
        if (!writeAll(folder.filePath(it.key()), it.value()))
            return false;
    }
    return true;
}

bool tst_ImageStitcherSettingsSaveKilled::runChild(const char* childSwitch, const QStringList& arguments,
                                                   int& exitCode, QByteArray& said)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QLatin1String(childSwitch)} + arguments);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit)
        return false;
    exitCode = child.exitCode();
    said = child.readAllStandardOutput().trimmed();
    return true;
}

bool tst_ImageStitcherSettingsSaveKilled::runSaverChild(int endAt, const QString& name, int& exitCode,
                                                        QByteArray& said)
{
    return freshFolder() && runChild(kSaverSwitch, {m_folder, QString::number(endAt), name}, exitCode, said);
}

void tst_ImageStitcherSettingsSaveKilled::checkWholeSets(const QString& name, const QList<QByteArray>& saved,
                                                         const QByteArray& where)
{
    const Trio tray{QDir(m_folder), QStringLiteral("Tray")}, target{QDir(m_folder), name};
    Setup reader;
    QVERIFY2(reader.files.load(tray.settings, false) == 0, where.constData());
    QVERIFY2(reader.files.notice().isEmpty(), where.constData());

    const QStringList names{QStringLiteral("Other"), QStringLiteral("Tray")};
    const bool isNew = setOf(target) == saved;
    if (name == QLatin1String("Tray")) {
        QVERIFY2(isNew || setOf(target) == m_startSet, where + ": a mixed set");
        QVERIFY2(settingsNames() == names, where.constData());
    } else {
        // Saved under a new name: all three files there, or none.
        const bool none = !QFileInfo::exists(target.settings) && !QFileInfo::exists(target.picture)
            && !QFileInfo::exists(target.model);
        QVERIFY2(isNew || none, where + ": a partial set");
        QVERIFY2(settingsNames() == (isNew ? QStringList{QStringLiteral("Copy")} + names : names),
                 where + ": " + settingsNames().join(QLatin1Char(' ')).toUtf8());
    }
    // Nothing of the save stays: no private file, no record.
    QStringList expected(m_start.keys());
    if (isNew && name != QLatin1String("Tray"))
        expected << QFileInfo(target.settings).fileName() << QFileInfo(target.picture).fileName()
                 << QFileInfo(target.model).fileName();
    expected.sort();
    QStringList found = entries(m_folder);
    found.sort();
    QVERIFY2(found == expected, where + ": " + found.join(QLatin1Char(' ')).toUtf8());
}

void tst_ImageStitcherSettingsSaveKilled::killedSaveAtEachStep_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("saved under its own name") << "Tray";
    QTest::newRow("saved under a new name") << "Copy";
}

void tst_ImageStitcherSettingsSaveKilled::killedSaveAtEachStep()
{
    QFETCH(QString, name);
    const Trio target{QDir(m_folder), name};
    const QStringList names{QStringLiteral("Other"), QStringLiteral("Tray")};
    // A save that runs to its end: its steps, and the new files it leaves.
    int exitCode = -1;
    QByteArray said;
    QVERIFY(runSaverChild(0, name, exitCode, said));
    QCOMPARE(exitCode, 0);
    QVERIFY2(said.startsWith("steps "), said.constData());
    const int steps = said.mid(6).toInt();
    QVERIFY(steps > 3);
    const QList<QByteArray> saved = setOf(target);
    QVERIFY(saved.at(0) != m_startSet.at(0) && saved.at(1) != m_startSet.at(1) && saved.at(2) != m_startSet.at(2));
    checkWholeSets(name, saved, "saved to its end");

    for (int endAt = 1; endAt <= steps; ++endAt) {
        const QByteArray where = "killed at step " + QByteArray::number(endAt);
        QVERIFY2(runSaverChild(endAt, name, exitCode, said), where.constData());
        QVERIFY2(exitCode == kEndedAtTheStep, where.constData());
        // A private file never shows as a settings name.
        for (const QString& shown : settingsNames())
            QVERIFY2(names.contains(shown) || shown == name, where + ": " + shown.toUtf8());
        checkWholeSets(name, saved, where);
    }
}

void tst_ImageStitcherSettingsSaveKilled::killedFinishAtEachStep()
{
    const Trio tray{QDir(m_folder), QStringLiteral("Tray")};
    int exitCode = -1;
    QByteArray said;
    QVERIFY(runSaverChild(0, QStringLiteral("Tray"), exitCode, said));
    const QList<QByteArray> saved = setOf(tray);
    // The save killed once it counts as made; the next load finishes it, and so does each
    // load after one killed while it finished it.
    QVERIFY(runSaverChild(kAtTheCommit, QStringLiteral("Tray"), exitCode, said));
    QCOMPARE(exitCode, kEndedAtTheStep);
    QVERIFY(runChild(kLoaderSwitch, {m_folder, QStringLiteral("0")}, exitCode, said));
    QCOMPARE(exitCode, 0);
    QVERIFY2(said.startsWith("steps "), said.constData());
    const int steps = said.mid(6).toInt();
    QVERIFY(steps > 1);
    QVERIFY(setOf(tray) == saved);

    for (int endAt = 1; endAt <= steps; ++endAt) {
        const QByteArray where = "finish killed at step " + QByteArray::number(endAt);
        QVERIFY2(runSaverChild(kAtTheCommit, QStringLiteral("Tray"), exitCode, said), where.constData());
        QVERIFY2(exitCode == kEndedAtTheStep, where.constData());
        QVERIFY2(runChild(kLoaderSwitch, {m_folder, QString::number(endAt)}, exitCode, said), where.constData());
        QVERIFY2(exitCode == kEndedAtTheStep, where.constData());
        checkWholeSets(QStringLiteral("Tray"), saved, where);
        QVERIFY2(setOf(tray) == saved, where + ": the save was not finished");
    }
}

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], kSaverSwitch) == 0) {
        QApplication app(argc, argv);
        return runSaver(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 4 && qstrcmp(argv[1], kLoaderSwitch) == 0) {
        QApplication app(argc, argv);
        return runLoader(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QApplication app(argc, argv);
    tst_ImageStitcherSettingsSaveKilled test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ImageStitcherSettingsSaveKilled.moc"
