// The files of one save go in place together or not at all: a commit that fails on its way
// puts back what it had replaced, and what a killed save left is carried through by the next
// sweep of the folder when the save had committed, undone when it had not, and otherwise
// named as unfinished and left alone.

#include "ModelMatchingPendingFiles.h"
#include "ModelMatchingSaveRecord.h"

#include <FileContents.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

using FileContents::readAll;
using FileContents::writeAll;

namespace {

const QString kKey = QStringLiteral("00c0ffee00c0ffee");

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList hiddenEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// While set, the first step after a save's record took its committing name puts a folder
// where the picture goes, so that putting the files in place fails half-way.
QString g_blockAfterCommit;

void blockPictureAfterCommit()
{
    if (g_blockAfterCommit.isEmpty()
        || QDir(QFileInfo(g_blockAfterCommit).path())
               .entryList({QStringLiteral(".pending-*.placing")}, QDir::Files | QDir::Hidden)
               .isEmpty())
        return;
    QDir().mkpath(g_blockAfterCommit + QStringLiteral("/inside"));
    g_blockAfterCommit.clear();
}

// The four targets of the save a sweep meets: the settings and the model replaced, the
// picture removed, a new file added.
struct KilledSave {
    enum Content { Listed, Unlisted, Damaged, LeadingOut, ForeignPrivate, ForeignSecond };

    explicit KilledSave(const QString& folder)
        : dir(folder)
    {
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The old files, then what the save of kKey had made when it was killed: its record at
    // stage with content, its private files and second names, and placed of its changes done.
    bool leave(const QString& stage, Content content, int placed)
    {
        if (!writeAll(path("cross.settings"), "old settings") || !writeAll(path("cross.modeldata"), "old model")
            || !writeAll(path("cross.png"), "old picture"))
            return false;
        const QList<QPair<QString, QByteArray>> targets{{"cross.settings", "new settings"},
                                                        {"cross.modeldata", "new model"},
                                                        {"cross.png", QByteArray()},
                                                        {"cross.new", "new file"}};
        ModelMatchingSaveChangeList changes;
        for (const auto& [target, bytes] : targets) {
            ModelMatchingSaveChange change{target, QString(), QString()};
            if (!bytes.isNull()) {
                const QString written = ModelMatchingSaveRecord::privateName(path(target), "saving", kKey,
                                                                             target != QLatin1String("cross.settings"));
                change.written = QFileInfo(written).fileName();
                if (stage != QLatin1String("opening") && !writeAll(written, bytes))
                    return false;
            }
            if (QFile::exists(path(target)) && stage != QLatin1String("opening")) {
                const QString backup = ModelMatchingSaveRecord::privateName(path(target), "keeping", kKey, false);
                change.backup = QFileInfo(backup).fileName();
                if (::link(QFile::encodeName(path(target)).constData(), QFile::encodeName(backup).constData()) != 0)
                    return false;
            }
            changes.append(change);
        }
        for (int i = 0; i < placed; ++i) {
            const ModelMatchingSaveChange& change = changes.at(i);
            const bool done = change.written.isEmpty() ? QFile::remove(path(change.target))
                                                       : ::rename(QFile::encodeName(path(change.written)).constData(),
                                                                  QFile::encodeName(path(change.target)).constData())
                    == 0;
            if (!done)
                return false;
        }
        QByteArray text;
        if (content == LeadingOut)
            changes.first().target = QStringLiteral("../cross.settings");
        // A file of the folder that is no private file of this save, as one.
        if (content == ForeignPrivate)
            changes.first().written = QStringLiteral("other.settings");
        if (content == ForeignSecond)
            changes.first().backup = QStringLiteral("other.settings");
        if (content != Unlisted)
            text = ModelMatchingSaveChanges::format(changes);
        if (content == Damaged)
            text[text.size() / 2] = text[text.size() / 2] ^ 0x20;
        record = path(QStringLiteral(".pending-%1.%2").arg(kKey, stage));
        return writeAll(record, text);
    }

    // The whole old set, or the whole new one.
    bool holds(bool isNew) const
    {
        if (isNew)
            return read(path("cross.settings")) == "new settings" && read(path("cross.modeldata")) == "new model"
                && !QFile::exists(path("cross.png")) && read(path("cross.new")) == "new file";
        return read(path("cross.settings")) == "old settings" && read(path("cross.modeldata")) == "old model"
            && read(path("cross.png")) == "old picture" && !QFile::exists(path("cross.new"));
    }

    QStringList targets() const
    {
        return {path("cross.modeldata"), path("cross.new"), path("cross.png"), path("cross.settings")};
    }

    QDir dir;
    QString record;
};

} // namespace

class tst_ModelMatchingPendingFiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void commitPutsEverythingInPlace();
    void failedCommitLeavesEveryFileAsItWas_data();
    void failedCommitLeavesEveryFileAsItWas();
    void sweepSetsRightWhatAKillLeft_data();
    void sweepSetsRightWhatAKillLeft();
    void saveRefusesFilesOfAnUnfinishedSave();
    void saveOverAKilledSaveFinishesItFirst();
};

void tst_ModelMatchingPendingFiles::cleanup()
{
    ModelMatchingPendingFiles::setStepHook(nullptr);
    g_blockAfterCommit.clear();
}

void tst_ModelMatchingPendingFiles::commitPutsEverythingInPlace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString model = dir.filePath(QStringLiteral("cross.modeldata"));
    const QString settings = dir.filePath(QStringLiteral("cross.settings"));
    const QString gone = dir.filePath(QStringLiteral("cross.png"));
    QVERIFY(writeAll(model, "old model") && writeAll(settings, "old settings") && writeAll(gone, "old picture"));
    bool ran = false;
    {
        ModelMatchingPendingFiles pending;
        QVERIFY(writeAll(pending.replacement(model), "new model"));
        QVERIFY(pending.removal(gone));
        const QString written = pending.replacement(settings, false);
        // No private name ends as the file it stands for: no list of settings files shows it.
        QVERIFY(!written.endsWith(QLatin1String(".settings")));
        QVERIFY(writeAll(written, "new settings"));
        // Until the commit, every target is as it was.
        QCOMPARE(read(settings), QByteArray("old settings"));
        pending.onCommit([&ran] { ran = true; });
        QVERIFY(pending.commit());
    }
    QVERIFY(ran);
    QCOMPARE(read(model), QByteArray("new model"));
    QCOMPARE(read(settings), QByteArray("new settings"));
    QVERIFY(!QFile::exists(gone));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"cross.modeldata", "cross.settings"}));
}

void tst_ModelMatchingPendingFiles::failedCommitLeavesEveryFileAsItWas_data()
{
    QTest::addColumn<bool>("modelWasThere");
    QTest::addColumn<bool>("afterTheRecord");
    QTest::newRow("replacing a model") << true << false;
    QTest::newRow("a new model") << false << false;
    // The folder appears once the save counts as made: what was put in place goes back.
    QTest::newRow("replacing a model, failing after the record") << true << true;
    QTest::newRow("a new model, failing after the record") << false << true;
}

void tst_ModelMatchingPendingFiles::failedCommitLeavesEveryFileAsItWas()
{
    QFETCH(bool, modelWasThere);
    QFETCH(bool, afterTheRecord);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString model = dir.filePath(QStringLiteral("cross.modeldata"));
    const QString settings = dir.filePath(QStringLiteral("cross.settings"));
    const QString picture = dir.filePath(QStringLiteral("cross.png"));
    if (modelWasThere)
        QVERIFY(writeAll(model, "old model"));
    QVERIFY(writeAll(settings, "old settings"));
    bool ran = false;
    {
        ModelMatchingPendingFiles pending;
        QVERIFY(writeAll(pending.replacement(model), "new model"));
        QVERIFY(writeAll(pending.replacement(settings, false), "new settings"));
        QVERIFY(writeAll(pending.replacement(picture), "new picture"));
        pending.onCommit([&ran] { ran = true; });
        // Something that no file can replace appears where the picture goes, after the check.
        if (afterTheRecord) {
            g_blockAfterCommit = picture;
            ModelMatchingPendingFiles::setStepHook(&blockPictureAfterCommit);
        } else {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("cross.png/inside")));
        }
        QVERIFY(!pending.commit());
        QVERIFY(g_blockAfterCommit.isEmpty());
    }
    QVERIFY(!ran);
    QCOMPARE(read(model), modelWasThere ? QByteArray("old model") : QByteArray("(missing)"));
    QCOMPARE(read(settings), QByteArray("old settings"));
    const QStringList files = modelWasThere ? QStringList{"cross.modeldata", "cross.settings"}
                                            : QStringList{"cross.settings"};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
}

void tst_ModelMatchingPendingFiles::sweepSetsRightWhatAKillLeft_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("placed");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("outcome"); // old, new or unfinished
    QTest::newRow("killed while making its record") << "opening" << int(KilledSave::Unlisted) << 0 << false << "old";
    QTest::newRow("killed while writing") << "writing" << int(KilledSave::Unlisted) << 0 << false << "old";
    QTest::newRow("killed once committed") << "placing" << int(KilledSave::Listed) << 0 << false << "new";
    QTest::newRow("killed while placing") << "placing" << int(KilledSave::Listed) << 2 << false << "new";
    QTest::newRow("killed once all was placed") << "placing" << int(KilledSave::Listed) << 4 << false << "new";
    QTest::newRow("killed while undoing") << "undoing" << int(KilledSave::Listed) << 3 << false << "old";
    QTest::newRow("killed while undoing, nothing placed") << "undoing" << int(KilledSave::Listed) << 0 << false
                                                          << "old";
    // A record of the earlier form lists nothing: the second names of the old files tell them.
    QTest::newRow("earlier form, killed while placing") << "placing" << int(KilledSave::Unlisted) << 2 << false
                                                        << "old";
    QTest::newRow("earlier form, killed once all was placed") << "placed" << int(KilledSave::Unlisted) << 4 << false
                                                              << "new";
    QTest::newRow("record damaged") << "placing" << int(KilledSave::Damaged) << 1 << false << "unfinished";
    QTest::newRow("undoing record damaged") << "undoing" << int(KilledSave::Damaged) << 1 << false << "unfinished";
    // Whole and summed up rightly, but naming a file outside its folder.
    QTest::newRow("record leading out of its folder") << "placing" << int(KilledSave::LeadingOut) << 0 << false
                                                      << "unfinished";
    // Whole and summed up rightly, but naming another file of the folder as its own.
    QTest::newRow("record naming another file as its private one")
        << "placing" << int(KilledSave::ForeignPrivate) << 0 << false << "unfinished";
    QTest::newRow("record naming another file as a second name")
        << "undoing" << int(KilledSave::ForeignSecond) << 1 << false << "unfinished";
    QTest::newRow("a living process placing") << "placing" << int(KilledSave::Listed) << 1 << true << "unfinished";
    QTest::newRow("a living process writing") << "writing" << int(KilledSave::Unlisted) << 0 << true << "living";
}

void tst_ModelMatchingPendingFiles::sweepSetsRightWhatAKillLeft()
{
    QFETCH(QString, stage);
    QFETCH(int, content);
    QFETCH(int, placed);
    QFETCH(bool, held);
    QFETCH(QString, outcome);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(writeAll(root.filePath(QStringLiteral("cross.settings")), "outside"));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("set")));
    const QDir dir(root.filePath(QStringLiteral("set")));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("other.settings")), "another settings file"));
    KilledSave save(dir.path());
    QVERIFY(save.leave(stage, KilledSave::Content(content), placed));
    int holder = -1;
    if (held) {
        holder = ::open(QFile::encodeName(save.record).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QHash<QString, QByteArray> contents;
    for (const QString& name : before)
        contents.insert(name, read(dir.filePath(name)));

    const QList<ModelMatchingSaveRecovery::Unfinished> unfinished = ModelMatchingPendingFiles::sweep(dir.path());

    if (holder >= 0)
        ::close(holder);
    QCOMPARE(read(dir.filePath(QStringLiteral("other.settings"))), QByteArray("another settings file"));
    QCOMPARE(read(root.filePath(QStringLiteral("cross.settings"))), QByteArray("outside"));
    if (outcome == QLatin1String("unfinished") || outcome == QLatin1String("living")) {
        // Nothing is touched; only a save that changes its targets counts as unfinished.
        for (const QString& name : before)
            QVERIFY2(read(dir.filePath(name)) == contents.value(name), qPrintable(name));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
        if (outcome == QLatin1String("living")) {
            QVERIFY(unfinished.isEmpty());
            return;
        }
        QCOMPARE(unfinished.size(), 1);
        QCOMPARE(unfinished.first().record, save.record);
        QStringList files = unfinished.first().files;
        files.sort();
        QCOMPARE(files, save.targets());
        QCOMPARE(ModelMatchingSaveRecovery::touching(unfinished, {save.path("cross.png")}).size(), 1);
        QVERIFY(ModelMatchingSaveRecovery::touching(unfinished, {dir.filePath(QStringLiteral("other.settings"))})
                    .isEmpty());
        return;
    }
    QVERIFY(unfinished.isEmpty());
    QVERIFY(save.holds(outcome == QLatin1String("new")));
    QCOMPARE(hiddenEntries(dir.path()), QStringList());
    // A second sweep finds nothing more to do.
    QVERIFY(ModelMatchingPendingFiles::sweep(dir.path()).isEmpty());
    QVERIFY(save.holds(outcome == QLatin1String("new")));
}

void tst_ModelMatchingPendingFiles::saveRefusesFilesOfAnUnfinishedSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KilledSave save(dir.path());
    QVERIFY(save.leave(QStringLiteral("placing"), KilledSave::Damaged, 1));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    {
        ModelMatchingPendingFiles pending;
        QVERIFY(pending.replacement(save.path("cross.modeldata")).isEmpty());
        QVERIFY(!pending.removal(save.path("cross.png")));
        // Files that the unfinished save does not change can be saved.
        QVERIFY(writeAll(pending.replacement(save.path("other.settings"), false), "other"));
        QVERIFY(pending.commit());
    }
    QCOMPARE(read(save.path("other.settings")), QByteArray("other"));
    QStringList expected = before + QStringList{"other.settings"};
    expected.sort();
    QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    after.sort();
    QCOMPARE(after, expected);
}

void tst_ModelMatchingPendingFiles::saveOverAKilledSaveFinishesItFirst()
{
    // Were the killed save carried through only later, it would put its files over these.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KilledSave save(dir.path());
    QVERIFY(save.leave(QStringLiteral("placing"), KilledSave::Listed, 1));
    {
        ModelMatchingPendingFiles pending;
        QVERIFY(writeAll(pending.replacement(save.path("cross.modeldata")), "newest model"));
        QVERIFY(pending.commit());
    }
    QCOMPARE(read(save.path("cross.modeldata")), QByteArray("newest model"));
    QCOMPARE(read(save.path("cross.settings")), QByteArray("new settings"));
    QCOMPARE(hiddenEntries(dir.path()), QStringList());
    QVERIFY(ModelMatchingPendingFiles::sweep(dir.path()).isEmpty());
    QCOMPARE(read(save.path("cross.modeldata")), QByteArray("newest model"));
}

QTEST_GUILESS_MAIN(tst_ModelMatchingPendingFiles)
#include "tst_ModelMatchingPendingFiles.moc"
