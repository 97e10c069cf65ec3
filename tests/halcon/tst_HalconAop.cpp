/*
 * Exercises the operator knowledge of the Aop layer: a table of how many threads an operator
 * should use for a picture type. The tests fill it by timing with optimize_aop, pass it through
 * files with write_aop_knowledge and read_aop_knowledge, and query it with get_aop_info. Two
 * recorders show the effect: testKernel notes the thread counts it is timed with, and recordBand
 * notes the bands operators really ran in. The table and the system settings outlive each test, so
 * the expected numbers rest on the "thread_num" of 3 set in initTestCase, and tests that change a
 * setting put it back.
 */
#include "KernelCallTrace.h"
#include "HalconAop.h"
#include "HalconAop_p.h"
#include "HalconErrors.h"
#include "HalconFilterOps.h"
#include "HalconImageOps.h"
#include "HalconObjectOps.h"
#include "HalconRegionOps.h"
#include "HalconSystemOps.h"

#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Halcon;

namespace {

// The probe is registered under this name, and the same name keys its table entry, its line in a
// knowledge file and its thread count queries.
const char *const kProbe = "test_aop_kernel";

// Thread counts the test operator was asked to use while it was timed.
std::mutex g_seenMutex;
// A set, because timing may run the kernel several times with one count. Tests clear and read it
// without the lock, before and after optimize_aop, never during it.
std::set<int> g_seen;

// A parallelised operator as the layer writes one: rows in bands, a little work per row.
Herror testKernel(const Aop::Sample &sample)
{
    {
        // The lock ends with this inner block, so the banded work below runs without it.
        std::lock_guard lock(g_seenMutex);
        // Asked with the same name and type as the parallelRows call below, so the note matches
        // what that call is allowed.
        g_seen.insert(Aop::threadCount(kProbe, sample.type));
    }
    // Atomic because the bands may add their share from different threads.
    std::atomic<long long> sum{0};
    Aop::parallelRows(kProbe, sample.type, 64, [&](int first, int end) {
        // Summed locally so that a band touches the shared atomic once, not 2000 times per row.
        long long local = 0;
        for (int r = first; r < end; ++r)
            for (int i = 0; i < 2000; ++i)
                local += (r * 31 + i) % 7;
        sum += local;
    });
    // Each term is 0 to 6 and row 0 already adds 1 at i = 1, so a zero sum means the rows never
    // reached the body.
    return sum > 0 ? kSuccess : kErrInternal;
}

// Keeps order and duplicates. Callers pair names with values by position, and one name such as
// "ignore_attrib" may occur several times.
HTuple strings(std::initializer_list<const char *> values)
{
    HTuple t;
    for (const char *v : values)
        t.Append(HValue(v));
    return t;
}

// Answer of get_aop_info: known is 1 with an entry in the table and 0 without, while threads is
// the count an operator may use in either case.
struct Info
{
    Hlong threads;
    Hlong known;
};

Info info(const char *op, const char *type = "byte")
{
    HTuple threads, known;
    // A failed query yields -1 in both fields, which equals none of the expected values, so the
    // caller's check fails instead of passing by chance.
    if (get_aop_info(op, type, &threads, &known) != kSuccess)
        return {-1, -1};
    return {threads.L(), known.L()};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unopenable file reads as empty. Callers notice because they then look for a line that
    // must be present.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure. Opening with WriteOnly drops old content, so a file can be
    // rewritten in place under its name.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Names only; the caller supplies the two numbers, width first.
HTuple smallPicture()
{
    return strings({"image_width", "image_height"});
}

// Bands the layer's operators split their rows into, as the band hook reports them.
struct Band
{
    // An owned copy, since the hook is handed only a string_view.
    std::string op;
    // Counts from 0: a run in three bands reports 0, 1 and 2.
    int index;
    // Bands in the whole call, so every record of one run carries the same number.
    int count;
    std::thread::id thread;
};
// Bands on different threads can report at the same moment.
std::mutex g_bandsMutex;
std::vector<Band> g_bands;

void recordBand(std::string_view op, int band, int bands)
{
    std::lock_guard lock(g_bandsMutex);
    g_bands.push_back(Band{std::string(op), band, bands, std::this_thread::get_id()});
}

// Returns the bands of one operator in order of arrival, which is not band order, and empties the
// whole list, other operators' records included. Calling it before a run therefore discards
// leftovers.
std::vector<Band> takeBands(const std::string &op)
{
    std::lock_guard lock(g_bandsMutex);
    std::vector<Band> mine;
    for (const Band &b : g_bands)
        if (b.op == op)
            mine.push_back(b);
    g_bands.clear();
    return mine;
}

// A table of exactly these entries, through a knowledge file as the program loads one.
bool loadTable(const QString &file, const std::vector<std::pair<std::string, int>> &entries)
{
    // "no_operator" has no probe, so nothing is measured and "truncate" just leaves an empty
    // table. Writing that out gives a file with valid attribute lines for this machine and no
    // entries.
    if (optimize_aop("no_operator", "byte", "", "system_mode", "truncate") != kSuccess
        || write_aop_knowledge(file.toStdString(), HTuple(), HTuple()) != kSuccess)
        return false;
    QByteArray text = readAll(file);
    QByteArray lines;
    // The pair {"threshold", 3} becomes "operator threshold byte 3 64 48 linear 10", which puts
    // the thread count right after the type.
    for (const auto &[op, threads] : entries)
        lines += QByteArray("operator ") + op.c_str() + " byte " + QByteArray::number(threads) + " 64 48 linear 10\n";
    // Without this line the replacement below would change nothing and an empty table would be
    // loaded unnoticed.
    if (!text.contains("end 0\n"))
        return false;
    // The end line must state the number of entries, because a file with a wrong count is refused.
    // Two entries turn "end 0" into "end 2".
    text.replace("end 0\n", lines + "end " + QByteArray::number(int(entries.size())) + "\n");
    HTuple attributes, operators;
    // The file has to be written before it is read. Reading with "truncate" makes the table
    // exactly these entries, with none left from earlier tests.
    return writeFile(file, text)
        && read_aop_knowledge(file.toStdString(), "mode", "truncate", &attributes, &operators) == kSuccess;
}

// The bytes of every result plane and the runs' extent of every result region, so that
// results with different band counts can be compared.
std::vector<Hlong> contentOf(const Hobject &object)
{
    std::vector<Hlong> content;
    HTuple cls;
    if (count_obj(object, &cls) != kSuccess)
        return content;
    // Object elements count from 1.
    for (Hlong i = 1; i <= cls.L(); ++i) {
        Hobject element;
        select_obj(object, &element, i);
        HTuple pointer, type, width, height, area, row, column;
        // Tried as an image first; an element that is no image falls through to the region query,
        // and one that answers neither adds nothing.
        if (get_image_pointer1(element, &pointer, &type, &width, &height) == kSuccess) {
            const auto *p = reinterpret_cast<const std::uint8_t *>(static_cast<std::intptr_t>(pointer.L()));
            // Takes one byte per pixel, so it suits byte images, which is what the steering test
            // feeds its operators.
            content.insert(content.end(), p, p + width.L() * height.L());
        } else if (area_center(element, &area, &row, &column) == kSuccess) {
            content.push_back(area.L());
            // Centre coordinates are kept to a thousandth of a pixel so that they fit the integer
            // list: 12.3456 becomes 12345.
            content.push_back(Hlong(row.D() * 1000.0));
            content.push_back(Hlong(column.D() * 1000.0));
        }
    }
    return content;
}

} // namespace

// Qt Test runs the slots in the order declared here. measuresEveryThreadCount has to stay ahead of
// the other measuring tests, because it begins by expecting no entry for the probe.
class tst_HalconAop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void measuresEveryThreadCount();
    void callAsTheLibraryMakesIt();
    void namesWithoutProbeArePassedOver();
    void layerOperators();
    void knowledgeRoundTrip();
    void damagedFilesChangeNothing_data();
    void damagedFilesChangeNothing();
    void foreignAttributes();
    void missingAndUnwritableFiles();
    void parallelisationOff();
    void knowledgeSteersOperators_data();
    void knowledgeSteersOperators();
    void badParameters_data();
    void badParameters();
    void rowsSplitOnce_data();
    void rowsSplitOnce();
    void handOverAfterProgramStart();

private:
    // One folder for all tests, removed with its files when the test object goes.
    QTemporaryDir m_dir;
    // Only builds the name. Nothing is created, so a path into a folder that does not exist is
    // possible too.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
};

void tst_HalconAop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Registration must come before the first optimize_aop call, which passes over names without a
    // probe.
    Aop::registerProbe(kProbe, testKernel);
    // The upper limit for every count below: measured counts lie in 1 to 3, and operators without
    // an entry use 3.
    QCOMPARE(set_system("thread_num", 3), kSuccess);
}

void tst_HalconAop::measuresEveryThreadCount()
{
    g_seen.clear();
    // Nothing has been measured yet, so the entry found further down can only come from this test.
    QCOMPARE(info(kProbe).known, Hlong(0));
    QCOMPARE(optimize_aop(kProbe, "byte", "", strings({"image_width", "image_height", "model"}),
                          HTuple(std::vector<HValue>{64, 48, "linear"})),
             kSuccess);
    // The linear model times every count from 1 up to "thread_num".
    QCOMPARE(g_seen, (std::set<int>{1, 2, 3}));
    const Info i = info(kProbe);
    QCOMPARE(i.known, Hlong(1));
    // Which count wins depends on the machine's timing, so only the range can be checked.
    QVERIFY(i.threads >= 1 && i.threads <= 3);
    // Only the measured type was stored.
    QCOMPARE(info(kProbe, "real").known, Hlong(0));

    // "threshold" compares one thread with all of them.
    g_seen.clear();
    QCOMPARE(optimize_aop(kProbe, "real", "", strings({"image_width", "image_height", "model"}),
                          HTuple(std::vector<HValue>{32, 32, "threshold"})),
             kSuccess);
    // The count of 2 is missing here, unlike in the linear run above.
    QCOMPARE(g_seen, (std::set<int>{1, 3}));
    QCOMPARE(info(kProbe, "real").known, Hlong(1));
}

void tst_HalconAop::callAsTheLibraryMakesIt()
{
    // Operator list with names the layer does not parallelise, empty type and file name,
    // and the parameters of the library's run (plus a small picture for the test).
    const QString file = path("app.halcon.aop");
    const HTuple names = strings({"system_mode", "file_mode", "parameters", "model", "timeout", "image_width",
                                  "image_height"});
    const HTuple values(std::vector<HValue>{"renew", "renew", "true", "linear", 60, 32, 24});
    // The probe stands twice in the list and still ends as one known entry; the names without a
    // probe do not make the call fail.
    QCOMPARE(optimize_aop(strings({"hom_mat2d_rotate", kProbe, "select_feature_set_mlp", kProbe}), "", "", names, values),
             kSuccess);
    QCOMPARE(info(kProbe).known, Hlong(1));
    QCOMPARE(write_aop_knowledge(file.toStdString(), "mode", "renew"), kSuccess);
    HTuple attributes, operators;
    // "mode" pairs with "renew", and each "ignore_attrib" pairs with one attribute that the read
    // shall not compare.
    QCOMPARE(read_aop_knowledge(file.toStdString(),
                                strings({"mode", "ignore_attrib", "ignore_attrib", "ignore_attrib", "ignore_attrib",
                                         "ignore_attrib"}),
                                strings({"renew", "cpu_info", "variant", "version", "revision", "architecture"}),
                                &attributes, &operators),
             kSuccess);
    // Searched rather than compared, as the list may name more than the probe.
    QVERIFY(std::find(operators.Values().begin(), operators.Values().end(), HValue(kProbe)) != operators.Values().end());
    QCOMPARE(attributes.Length(), Hlong(10));
}

void tst_HalconAop::namesWithoutProbeArePassedOver()
{
    // An operator without a probe is no error, yet it gets no entry either.
    QCOMPARE(optimize_aop("gen_cross_contour_xld", "byte", "", HTuple(), HTuple()), kSuccess);
    QCOMPARE(info("gen_cross_contour_xld").known, Hlong(0));
}

void tst_HalconAop::layerOperators()
{
    // The layer's own parallelised operators are timed for real on both types.
    const HTuple ops = strings({"median_image", "mean_image", "threshold", "rgb1_to_gray", "trans_from_rgb"});
    QCOMPARE(optimize_aop(ops, "", "", smallPicture(), HTuple(std::vector<HValue>{48, 32})), kSuccess);
    // Ten entries are checked, five operators on two types, and the message names the pair that
    // failed.
    for (const HValue &op : ops.Values()) {
        for (const char *type : {"byte", "real"}) {
            const Info i = info(op.Str().c_str(), type);
            QVERIFY2(i.known == 1 && i.threads >= 1 && i.threads <= 3, (op.Str() + " " + type).c_str());
        }
    }
}

void tst_HalconAop::knowledgeRoundTrip()
{
    const QString file = path("roundtrip.aop");
    // With a file name given, optimize_aop also writes the table. "truncate" drops earlier entries
    // first, so the file holds this single one.
    QCOMPARE(optimize_aop(kProbe, "byte", file.toStdString(), strings({"system_mode", "image_width", "image_height"}),
                          HTuple(std::vector<HValue>{"truncate", 32, 32})),
             kSuccess);
    const QByteArray written = readAll(file);
    QVERIFY(written.contains(kProbe));
    // Forget everything, then read it back.
    const QString emptyFile = path("empty.aop");
    // Empties the table and leaves a valid file without entries, which is read again at the end of
    // the test.
    QCOMPARE(optimize_aop("no_operator", "byte", emptyFile.toStdString(), "system_mode", "truncate"), kSuccess);
    QCOMPARE(info(kProbe).known, Hlong(0));
    HTuple attributes, operators;
    QCOMPARE(read_aop_knowledge(file.toStdString(), HTuple(), HTuple(), &attributes, &operators), kSuccess);
    // S() reads the one name in the list, which must be the probe.
    QCOMPARE(operators.S(), std::string(kProbe));
    QCOMPARE(info(kProbe).known, Hlong(1));
    // Written again, the file is the same, and reaches its name synced.
    {
        KernelCallTrace trace;
        // Watching has to begin before the write that is to be traced.
        QVERIFY2(trace.watch(), qPrintable(trace.failure()));
        QCOMPARE(write_aop_knowledge(file.toStdString(), HTuple(), HTuple()), kSuccess);
        // When tell returns true the test ends here and the checks below do not run.
        if (trace.tell(file))
            return;
        QVERIFY2(trace.faultPlacing().isEmpty(), qPrintable(trace.faultPlacing()));
    }
    // Byte for byte equality means that the same table gives the same file, so nothing that varies
    // between two writes may go into it.
    QCOMPARE(readAll(file), written);
    // "truncate" makes the table the file's content.
    QCOMPARE(read_aop_knowledge(emptyFile.toStdString(), "mode", "truncate", &attributes, &operators), kSuccess);
    QCOMPARE(operators.Length(), Hlong(0));
    QCOMPARE(info(kProbe).known, Hlong(0));
    // Puts the probe's entry back into the table that the previous read emptied.
    QCOMPARE(read_aop_knowledge(file.toStdString(), HTuple(), HTuple(), &attributes, &operators), kSuccess);
}

void tst_HalconAop::damagedFilesChangeNothing_data()
{
    // Each row replaces "from" by "to" in a file with one entry; a "from" of "*" stands for the
    // whole text.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("expected");
    // Each row edits a good file.
    QTest::newRow("unknown format version") << QByteArray("aop knowledge 1\n") << QByteArray("aop knowledge 2\n")
                                            << int(kErrFileFormatContent);
    QTest::newRow("no end line") << QByteArray("end 1\n") << QByteArray() << int(kErrFileFormatContent);
    QTest::newRow("wrong count") << QByteArray("end 1\n") << QByteArray("end 2\n") << int(kErrFileFormatContent);
    // Inserts a 0 where the thread count stands and moves the old numbers one place to the right.
    QTest::newRow("zero threads") << QByteArray(" byte ") << QByteArray(" byte 0 ") << int(kErrFileFormatContent);
    QTest::newRow("unknown type") << QByteArray(" byte ") << QByteArray(" colour ") << int(kErrFileFormatContent);
    QTest::newRow("text after end") << QByteArray("end 1\n") << QByteArray("end 1\nmore\n") << int(kErrFileFormatContent);
    QTest::newRow("unknown line") << QByteArray("end 1\n") << QByteArray("whatever\nend 1\n") << int(kErrFileFormatContent);
    QTest::newRow("empty file") << QByteArray("*") << QByteArray() << int(kErrFileFormatContent);
    QTest::newRow("not a knowledge file") << QByteArray("*") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                          << int(kErrFileFormatContent);
}

void tst_HalconAop::damagedFilesChangeNothing()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, expected);
    // A good file of one entry, edited; read with "truncate" it would empty the table
    // first, so any partial take-over shows.
    const QString good = path("good.aop");
    QCOMPARE(optimize_aop(kProbe, "byte", good.toStdString(), strings({"system_mode", "image_width", "image_height"}),
                          HTuple(std::vector<HValue>{"truncate", 32, 32})),
             kSuccess);
    QByteArray text = readAll(good);
    // The rows that edit the end line rely on the file having exactly one entry.
    QVERIFY(text.contains("end 1\n"));
    if (from == "*") {
        text = to;
    } else {
        // Without this check, an edit that matched nothing would test an undamaged file.
        QVERIFY(text.contains(from));
        text.replace(from, to);
    }
    const QString damaged = path("damaged.aop");
    QVERIFY(writeFile(damaged, text));
    // Fills the table with a known entry after the damaged file is ready, so there is something to
    // lose if the read takes effect.
    QCOMPARE(optimize_aop(kProbe, "byte", "", strings({"system_mode", "image_width", "image_height"}),
                          HTuple(std::vector<HValue>{"truncate", 32, 32})),
             kSuccess);
    const Info before = info(kProbe);
    // The 7 is a marker: a failed read must leave the output tuple as it was.
    HTuple attributes(7), operators(7);
    QCOMPARE(read_aop_knowledge(damaged.toStdString(), "mode", "truncate", &attributes, &operators), Herror(expected));
    QCOMPARE(attributes, HTuple(7));
    const Info after = info(kProbe);
    // A table emptied before the file was refused would show here as known going from 1 to 0.
    QCOMPARE(after.known, before.known);
    QCOMPARE(after.threads, before.threads);
}

void tst_HalconAop::foreignAttributes()
{
    const QString file = path("foreign.aop");
    QCOMPARE(write_aop_knowledge(file.toStdString(), HTuple(), HTuple()), kSuccess);
    QByteArray text = readAll(file);
    // Built from kLayerVersion, so the test keeps finding the line when the version changes.
    const QByteArray versionLine = QByteArray("attribute version ") + kLayerVersion + "\n";
    QVERIFY(text.contains(versionLine));
    text.replace(versionLine, "attribute version 0.0.1-other\n");
    QVERIFY(writeFile(file, text));
    HTuple attributes, operators;
    // The file is well formed; only the attribute differs, which gives an error of its own and not
    // the one for damaged content.
    QCOMPARE(read_aop_knowledge(file.toStdString(), HTuple(), HTuple(), &attributes, &operators),
             kErrAopForeignKnowledge);
    HTuple message;
    QCOMPARE(get_error_text(kErrAopForeignKnowledge, &message), kSuccess);
    QCOMPARE(message.S(), std::string("Operator knowledge is for another machine or layer version"));
    QCOMPARE(read_aop_knowledge(file.toStdString(), "ignore_attrib", "version", &attributes, &operators), kSuccess);
    // The attributes returned are those of the file, not of the running layer.
    QCOMPARE(attributes[1].S(), std::string("0.0.1-other"));
}

void tst_HalconAop::missingAndUnwritableFiles()
{
    HTuple attributes, operators;
    QCOMPARE(read_aop_knowledge(path("missing.aop").toStdString(), HTuple(), HTuple(), &attributes, &operators),
             kErrFileOpen);
    // A folder that does not exist cannot take the file; the table is not touched either.
    const std::string unwritable = path("no/such/folder/k.aop").toStdString();
    QCOMPARE(write_aop_knowledge(unwritable, HTuple(), HTuple()), kErrFileWrite);
    // Leaves the byte entry as the only one for the probe, so that the next call's effect on
    // "real" can be told apart.
    QCOMPARE(optimize_aop(kProbe, "byte", "", strings({"system_mode", "image_width", "image_height"}),
                          HTuple(std::vector<HValue>{"truncate", 32, 32})),
             kSuccess);
    QCOMPARE(optimize_aop(kProbe, "real", unwritable, smallPicture(), HTuple(std::vector<HValue>{32, 32})),
             kErrFileWrite);
    // The file could not be written, so the freshly measured "real" entry is not kept, and the
    // older byte entry stays.
    QCOMPARE(info(kProbe, "real").known, Hlong(0));
    QCOMPARE(info(kProbe, "byte").known, Hlong(1));
}

void tst_HalconAop::parallelisationOff()
{
    QCOMPARE(set_system("parallelize_operators", "false"), kSuccess);
    // Off means one thread, both for the probe with its entry and for a layer operator.
    QCOMPARE(info(kProbe).threads, Hlong(1));
    QCOMPARE(info("median_image").threads, Hlong(1));
    // Switched on again before the last check, which expects the full thread count, and for the
    // tests that follow.
    QCOMPARE(set_system("parallelize_operators", "true"), kSuccess);
    // Without knowledge an operator may use "thread_num" threads.
    QCOMPARE(info("operator_without_knowledge").threads, Hlong(3));
}

void tst_HalconAop::knowledgeSteersOperators_data()
{
    QTest::addColumn<QString>("op");
    for (const char *op :
         {"median_image", "mean_image", "sub_image", "threshold", "rgb1_to_gray", "trans_from_rgb", "trans_to_rgb"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void tst_HalconAop::knowledgeSteersOperators()
{
    QFETCH(QString, op);
    const std::string name = op.toStdString();
    // A byte picture with structure, rows enough for several bands.
    const int width = 67, height = 45;
    std::vector<std::uint8_t> planes[3];
    // The planes use the factors 7, 20 and 33 and so differ from each other. For example, i = 70
    // in plane 0 is in row 1 and gives (490 + 29) % 256 = 7.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < width * height; ++i)
            planes[c].push_back(std::uint8_t((i * (7 + 13 * c) + (i / width) * 29) % 256));
    Hobject rgb, red, green, blue;
    QCOMPARE(gen_image3(&rgb, "byte", width, height, Hlong(reinterpret_cast<std::intptr_t>(planes[0].data())),
                        Hlong(reinterpret_cast<std::intptr_t>(planes[1].data())),
                        Hlong(reinterpret_cast<std::intptr_t>(planes[2].data()))),
             kSuccess);
    QCOMPARE(decompose3(rgb, &red, &green, &blue), kSuccess);
    // Runs the operator named by the row. A name missing from the chain leaves kErrInternal, so a
    // new data row without a branch fails at once.
    const std::function<Herror(Hobject *)> run = [&](Hobject *out) -> Herror {
        Hobject a, b, c;
        Herror err = kErrInternal;
        if (name == "median_image")
            err = median_image(green, &a, "circle", 3, "mirrored");
        else if (name == "mean_image")
            err = mean_image(green, &a, 5, 7);
        else if (name == "sub_image")
            err = sub_image(green, red, &a, 1.5, 10.0);
        else if (name == "threshold")
            err = threshold(green, &a, 60, 190);
        else if (name == "rgb1_to_gray")
            err = rgb1_to_gray(rgb, &a);
        else if (name == "trans_from_rgb")
            err = trans_from_rgb(red, green, blue, &a, &b, &c, "hsv");
        else if (name == "trans_to_rgb")
            err = trans_to_rgb(red, green, blue, &a, &b, &c, "hsv");
        // Up to three outputs are joined into one object, so that contentOf compares all of them.
        Hobject ab;
        concat_obj(a, b, &ab);
        concat_obj(ab, c, out);
        return err;
    };

    Aop::setBandHook(recordBand);
    // Throws away bands recorded earlier; only the runs below are counted.
    takeBands(name);
    const QString file = path("steer.aop");

    // Knowledge of one thread: one band, on the calling thread.
    QVERIFY(loadTable(file, {{name, 1}}));
    Hobject single;
    QCOMPARE(run(&single), kSuccess);
    std::vector<Band> bands = takeBands(name);
    // A mismatch returns from the test here, so bands[0] is not read from an empty list.
    QCOMPARE(int(bands.size()), 1);
    QCOMPARE(bands[0].count, 1);
    QCOMPARE(bands[0].thread, std::this_thread::get_id());

    // Knowledge of three threads (within "thread_num" 3): three bands, the same result.
    QVERIFY(loadTable(file, {{name, 3}}));
    Hobject banded;
    QCOMPARE(run(&banded), kSuccess);
    bands = takeBands(name);
    QCOMPARE(int(bands.size()), 3);
    std::set<int> indices;
    for (const Band &b : bands) {
        QCOMPARE(b.count, 3);
        indices.insert(b.index);
    }
    // Three records alone could be one band reported twice; the distinct indices rule that out.
    QCOMPARE(indices, (std::set<int>{0, 1, 2}));
    QCOMPARE(contentOf(banded), contentOf(single));
    // Two empty contents would compare equal, so the comparison counts only if there is content.
    QVERIFY(!contentOf(single).empty());

    // "thread_num" caps what the knowledge allows.
    QCOMPARE(set_system("thread_num", 2), kSuccess);
    QCOMPARE(run(&banded), kSuccess);
    // The entry still says 3, and the smaller "thread_num" of 2 wins.
    QCOMPARE(int(takeBands(name).size()), 2);
    QCOMPARE(set_system("thread_num", 3), kSuccess);

    // Parallelisation off: one band on the calling thread, whatever the knowledge says.
    QCOMPARE(set_system("parallelize_operators", "false"), kSuccess);
    QCOMPARE(run(&banded), kSuccess);
    bands = takeBands(name);
    // Restored ahead of the checks, so a failing one does not leave parallelisation off for later
    // tests.
    QCOMPARE(set_system("parallelize_operators", "true"), kSuccess);
    QCOMPARE(int(bands.size()), 1);
    QCOMPARE(bands[0].thread, std::this_thread::get_id());
    QCOMPARE(contentOf(banded), contentOf(single));

    // Without knowledge: "thread_num" bands.
    QVERIFY(loadTable(file, {}));
    QCOMPARE(run(&banded), kSuccess);
    QCOMPARE(int(takeBands(name).size()), 3);
    Aop::setBandHook(nullptr);
}

void tst_HalconAop::badParameters_data()
{
    QTest::addColumn<HTuple>("names");
    QTest::addColumn<HTuple>("values");
    QTest::addColumn<int>("expected");
    // The digit in the expected code is the position of the faulty argument of optimize_aop:
    // values come fifth, after operator, type, file and names.
    QTest::newRow("unknown name") << HTuple("speed") << HTuple("fast") << int(kErrUnknownParameter);
    QTest::newRow("bad model") << HTuple("model") << HTuple("mlp") << int(kErrWrongValue5);
    QTest::newRow("negative timeout") << HTuple("timeout") << HTuple(-1) << int(kErrWrongValue5);
    QTest::newRow("tiny picture") << HTuple("image_width") << HTuple(2) << int(kErrWrongValue5);
    QTest::newRow("names and values differ") << strings({"model", "timeout"}) << HTuple("linear") << int(kErrWrongCount5);
}

void tst_HalconAop::badParameters()
{
    QFETCH(HTuple, names);
    QFETCH(HTuple, values);
    QFETCH(int, expected);
    g_seen.clear();
    QCOMPARE(optimize_aop(kProbe, "byte", "", names, values), Herror(expected));
    // Parameters are checked before any timing starts.
    QVERIFY(g_seen.empty()); // nothing was measured
    QCOMPARE(optimize_aop(kProbe, "grey", "", HTuple(), HTuple()), kErrWrongValue2);
    // The file "x" does not exist, yet the error is about the mode, so arguments are judged before
    // the file is opened.
    QCOMPARE(read_aop_knowledge(path("x").toStdString(), "mode", "append", nullptr, nullptr), kErrWrongValue3);
    QCOMPARE(write_aop_knowledge("", HTuple(), HTuple()), kErrWrongValue1);
}

void tst_HalconAop::rowsSplitOnce_data()
{
    QTest::addColumn<bool>("chunks");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("grain");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("expectedBands");
    // Plain bands come to the smaller of rows and threads: 10 rows on 3 threads give 3, 2 rows
    // give 2.
    QTest::newRow("bands, rows to spare") << false << 10 << 0 << 3 << 3;
    QTest::newRow("bands, fewer rows than threads") << false << 2 << 0 << 3 << 2;
    QTest::newRow("bands, one row") << false << 1 << 0 << 3 << 1;
    QTest::newRow("bands, no rows") << false << 0 << 0 << 3 << 0;
    // Chunks of 3 split 10 rows into 3, 3, 3 and 1, and three threads share the four chunks in 3
    // bands.
    QTest::newRow("chunks, last one short") << true << 10 << 3 << 3 << 3;
    // A grain of 8 covers all 5 rows in one chunk, so one band is enough.
    QTest::newRow("chunks, one larger than the rows") << true << 5 << 8 << 3 << 1;
    QTest::newRow("chunks of one row") << true << 7 << 1 << 2 << 2;
    QTest::newRow("chunks, grain 0 taken as 1") << true << 4 << 0 << 3 << 3;
    QTest::newRow("chunks, no rows") << true << 0 << 4 << 3 << 0;
}

// Every row reaches the body exactly once, in as many bands as the threads and rows allow.
void tst_HalconAop::rowsSplitOnce()
{
    QFETCH(bool, chunks);
    QFETCH(int, rows);
    QFETCH(int, grain);
    QFETCH(int, threads);
    QFETCH(int, expectedBands);
    const char *const op = "test_row_split"; // no knowledge: "thread_num" threads
    QCOMPARE(set_system("thread_num", threads), kSuccess);
    Aop::setBandHook(recordBand);
    takeBands(op);
    // One counter per row, starting at zero; atomic so that a row handed to two threads is counted
    // twice instead of lost.
    std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
    std::atomic<int> calls{0};
    const auto body = [&](int first, int end) {
        ++calls;
        for (int r = first; r < end; ++r)
            ++seen[size_t(r)];
    };
    if (chunks)
        Aop::parallelChunks(op, "byte", rows, grain, body);
    else
        Aop::parallelRows(op, "byte", rows, body);
    const std::vector<Band> bands = takeBands(op);
    Aop::setBandHook(nullptr);
    // Back to 3 before the checks, so that a failing row does not pass its own thread count on.
    QCOMPARE(set_system("thread_num", 3), kSuccess);

    for (int r = 0; r < rows; ++r) {
        const int times = seen[size_t(r)].load();
        QVERIFY2(times == 1, qPrintable(QStringLiteral("row %1 seen %2 times").arg(r).arg(times)));
    }
    QCOMPARE(int(bands.size()), expectedBands);
    std::set<int> indices;
    for (const Band &b : bands) {
        QCOMPARE(b.count, expectedBands);
        indices.insert(b.index);
    }
    QCOMPARE(int(indices.size()), expectedBands);
    // With chunks a band may call the body several times, as in four chunks over three bands, so
    // the number of calls is fixed only for plain bands.
    if (!chunks)
        QCOMPARE(calls.load(), expectedBands); // one call of the body per band
}

namespace {

// Plain writes where the next call's frames will lie, as a test's list left them before.
[[gnu::noinline]] void scribbleOnStack()
{
    // Covers 64 KiB of stack. volatile keeps the writes, which nothing reads afterwards.
    volatile std::uint64_t words[8 * 1024];
    for (std::uint64_t i = 0; i < std::size(words); ++i)
        words[i] = i;
}

int rowsHandedOver()
{
    // Must come right before the hand-over, whose captured locals then lie on stack that was just
    // written.
    scribbleOnStack();
    std::atomic<int> rows{0};
    // Adds up band lengths, so the total is 64 however the rows are split.
    Aop::parallelRows("test_hand_over", "byte", 64, [&](int first, int end) { rows += end - first; });
    return rows.load();
}

} // namespace

// A program started while threads run leaves the thread checker seeing every thread: the
// pool's hand-over over stack written just before, and a thread started afterwards.
void tst_HalconAop::handOverAfterProgramStart()
{
    QCOMPARE(rowsHandedOver(), 64);
    std::promise<void> stop;
    // Blocks until stop is fulfilled, which keeps a second thread alive while the program starts.
    std::thread running([ended = stop.get_future()] { ended.wait(); });
    QProcess program;
    program.start(QStringLiteral("true"), {});
    // The result is only stored here. A check that returned now would destroy a joinable
    // std::thread and end the process, so it waits until after join.
    const bool finished = program.waitForFinished(60000);
    stop.set_value();
    running.join();
    QVERIFY(finished);
    QCOMPARE(program.exitCode(), 0);

    QCOMPARE(rowsHandedOver(), 64);
    // A plain int is enough: join orders the thread's write before the read below.
    int seen = 0;
    std::thread after([&seen] { seen = 1; });
    after.join();
    QCOMPARE(seen, 1);
}

QTEST_GUILESS_MAIN(tst_HalconAop)
#include "tst_HalconAop.moc"
