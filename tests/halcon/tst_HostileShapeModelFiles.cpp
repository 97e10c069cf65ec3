/*
 * Checks that shape model files with hostile contents are refused, or load into models that can be
 * searched within bounds on time and memory. One valid model file is made up front; the tests
 * decode it, change or damage its contents, seal the result with a correct checksum and read it
 * back. This gets past the checksum to the checks on the values themselves. New models are held to
 * limits of the same kind, and a model with very wide ranges is searched under a time-out.
 */
#include "Halcon.h"
#include "ShapeModelFile_p.h"

#include <FileMutations.h>
#include <ProcessMemory.h>
#include <ShapeMatchPictures.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace Halcon;
using namespace Halcon::ShapeMatching;

namespace {

// The header ahead of a model file's payload: magic, version, size, checksum.
constexpr int kHeaderSize = 24;

// An empty tuple stands for failure, so callers check for a length of one. The 3 asks for three
// pyramid levels; the data rows below index levels[2], points[3] and contours[0][0] unchecked, so
// a smaller model would break them.
HTuple circleModel(double scaleMin = 0.9, double scaleMax = 1.1, double angleStart = 0.0, double angleExtent = 0.0)
{
    Hobject circle;
    gen_circle_contour_xld(&circle, 30.0, 30.0, 12.0, 0.0, 2.0 * std::numbers::pi, "positive", 0.5);
    HTuple model;
    const Herror err = create_scaled_shape_model_xld(circle, 3, angleStart, angleExtent, "auto", scaleMin, scaleMax,
                                                     "auto", "auto", "use_polarity", 10, &model);
    return err == kSuccess ? model : HTuple();
}

// A dark circle of the model's size in the middle of a small picture.
Hobject circleScene()
{
    ShapeMatchPictures::Scene scene;
    scene.width = scene.height = 120;
    scene.background = 190.0;
    scene.noiseSigma = 2.0;
    ShapeMatchPictures::Item item;
    item.shape = ShapeMatchPictures::circle(12.0);
    item.row = 58.3;
    item.column = 61.6;
    scene.items.push_back(item);
    return ShapeMatchPictures::render(scene);
}

// Searches a full turn and scales from 0.5 to 2.0, whatever ranges the model has. The count is
// taken from the scores even when the search fails.
Herror search(const Hobject &image, const HTuple &model, Hlong *count)
{
    HTuple row, column, angle, scale, score;
    const Herror err = find_scaled_shape_model(image, model, -std::numbers::pi, 2.0 * std::numbers::pi, 0.5, 2.0,
                                               0.5, 0, 0.5, "least_squares", 0, 0.9, &row, &column, &angle, &scale,
                                               &score);
    *count = score.Length();
    return err;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using Change = std::function<void(ShapeModelData &, ModelSettings &)>;

} // namespace

class tst_HostileShapeModelFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void hostileValuesAreRefused_data();
    void hostileValuesAreRefused();
    void limitsBindNewModelsToo();
    void modelAtTheLimitsIsSearchedSafely();
    void mutatedModelFiles();

private:
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    QByteArray m_valid;
    Hobject m_scene;
};

// Runs once before the other tests. They need the model only as bytes, so its handle is released
// as soon as the file is written.
void tst_HostileShapeModelFiles::initTestCase()
{
    const HTuple model = circleModel();
    QCOMPARE(model.Length(), Hlong(1));
    QCOMPARE(write_shape_model(model, path("valid.modeldata").toStdString().c_str()), kSuccess);
    clear_shape_model(model);
    QFile file(path("valid.modeldata"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_valid = file.readAll();
    m_scene = circleScene();
}

// Each row alters one property of an otherwise valid model, so a refusal can be put down to that
// alone.
void tst_HostileShapeModelFiles::hostileValuesAreRefused_data()
{
    QTest::addColumn<Change>("change");
    const auto row = [](const char *name, Change change) { QTest::newRow(name) << change; };
    // Finite, so a check for infinity lets it pass, yet its square is beyond the range of double.
    const double huge = 1.0e300;
    row("time-out beyond 10^12 ms", [](ShapeModelData &, ModelSettings &s) { s.timeoutMs = 1000000000001LL; });
    // Adding any positive time to this value overflows.
    row("largest time-out", [](ShapeModelData &, ModelSettings &s) { s.timeoutMs = std::numeric_limits<Hlong>::max(); });
    row("origin far out", [=](ShapeModelData &, ModelSettings &s) { s.originColumn = huge; });
    row("angle start far out", [](ShapeModelData &d, ModelSettings &) { d.angleStart = -1.0e6; });
    // A full turn is about 6.283 rad, so 7.0 is just past it.
    row("angle extent of 7 rad", [](ShapeModelData &d, ModelSettings &) { d.angleExtent = 7.0; });
    row("angle extent 10^300", [=](ShapeModelData &d, ModelSettings &) { d.angleExtent = huge; });
    row("scale minimum 10^-9", [](ShapeModelData &d, ModelSettings &) { d.scaleMin = 1.0e-9; });
    row("scale maximum 10^6", [](ShapeModelData &d, ModelSettings &) { d.scaleMax = 1.0e6; });
    row("scale step 10^300", [=](ShapeModelData &d, ModelSettings &) { d.scaleStep = huge; });
    row("minimum contrast 10^300", [=](ShapeModelData &d, ModelSettings &) { d.minContrast = huge; });
    // 3.0e9 is above 2147483647, so converting it to a 32-bit int is undefined.
    row("point far out", [](ShapeModelData &d, ModelSettings &) { d.levels[0].points[3].x = 3.0e9f; });
    // This is the third level, so a check of the first level alone would miss it.
    row("point on a higher level far out", [](ShapeModelData &d, ModelSettings &) { d.levels[2].points[0].y = -5.0e8f; });
    row("direction not of unit length", [](ShapeModelData &d, ModelSettings &) { d.levels[0].points[0].dx = 40.0f; });
    row("direction zero", [](ShapeModelData &d, ModelSettings &) {
        d.levels[1].points[1].dx = 0.0f;
        d.levels[1].points[1].dy = 0.0f;
    });
    row("contour point far out", [](ShapeModelData &d, ModelSettings &) { d.levels[0].contours[0][0].row = 1.0e12; });
    // Every ordering comparison with NaN is false, so a test for values greater than a limit would
    // let it through.
    row("contour point not a number", [](ShapeModelData &d, ModelSettings &) {
        d.levels[0].contours[0][0].col = std::numeric_limits<double>::quiet_NaN();
    });
}

// Values written with a correct checksum, as a hostile or damaged-and-resealed file holds them.
void tst_HostileShapeModelFiles::hostileValuesAreRefused()
{
    QFETCH(Change, change);
    ModelSnapshot valid;
    QCOMPARE(ShapeModelFile::decode(m_valid, &valid), kSuccess);
    // The change is made on a copy, which leaves the decoded snapshot as it was; encode then
    // writes the altered values with a matching header.
    auto data = std::make_shared<ShapeModelData>(*valid.data);
    ModelSnapshot hostile{nullptr, valid.settings};
    change(*data, hostile.settings);
    hostile.data = data;
    QVERIFY(writeBytes(path("hostile.modeldata"), ShapeModelFile::encode(hostile)));
    // A marker value: a refused file must leave the output as it was.
    HTuple read = -1;
    QCOMPARE(read_shape_model(path("hostile.modeldata").toStdString().c_str(), &read), kErrFileFormatContent);
    QCOMPARE(read, HTuple(-1));
}

// A model the layer makes can always be written and read back: the same limits bind it.
void tst_HostileShapeModelFiles::limitsBindNewModelsToo()
{
    Hobject circle, far;
    gen_circle_contour_xld(&circle, 30.0, 30.0, 12.0, 0.0, 2.0 * std::numbers::pi, "positive", 0.5);
    HTuple model = -1;
    const auto create = [&](const Hobject &contours, double angleExtent, double scaleMin, double scaleMax,
                            double minContrast) {
        return create_scaled_shape_model_xld(contours, 3, 0.0, angleExtent, "auto", scaleMin, scaleMax, "auto",
                                             "auto", "use_polarity", minContrast, &model);
    };
    // The number in the error is the argument's place after the contours: angle extent is third,
    // scale minimum fifth, scale maximum sixth and minimum contrast tenth.
    QCOMPARE(create(circle, 7.0, 0.9, 1.1, 10.0), kErrWrongValue3);
    QCOMPARE(create(circle, 0.0, 0.001, 1.1, 10.0), kErrWrongValue5);
    QCOMPARE(create(circle, 0.0, 0.9, 1000.0, 10.0), kErrWrongValue6);
    QCOMPARE(create(circle, 0.0, 0.9, 1.1, 1.0e7), kErrWrongValue10);
    // Contour points lie about their centre: a contour that spans more than the limit.
    gen_contour_polygon_xld(&far, HTuple(std::vector<double>{0.0, 3.0e6, 3.0e6}), HTuple(std::vector<double>{0.0, 0.0, 10.0}));
    // Rows run from 0 to 3.0e6, so wherever the centre lies, some point is at least 1.5e6 away
    // from it.
    QCOMPARE(create(far, 0.0, 0.9, 1.1, 10.0), kErrImageTooLarge);
    QCOMPARE(model, HTuple(-1));

    // A full turn and scales of 0.01 and 100 are still allowed. The origin refused next must leave
    // the model fit to be written and read back.
    QCOMPARE(create(circle, 2.0 * std::numbers::pi, 0.01, 100.0, 10.0), kSuccess);
    QCOMPARE(set_shape_model_origin(model, 1.0e7, 0.0), kErrWrongValue2);
    QCOMPARE(write_shape_model(model, path("limits.modeldata").toStdString().c_str()), kSuccess);
    HTuple read;
    QCOMPARE(read_shape_model(path("limits.modeldata").toStdString().c_str(), &read), kSuccess);
    clear_shape_model(model);
    clear_shape_model(read);
}

// The widest ranges a model may have, on a picture it fits many times over: the search ends
// (found, time-out or refused for memory) without overflowing anything.
void tst_HostileShapeModelFiles::modelAtTheLimitsIsSearchedSafely()
{
    // At scale 0.01 the circle of radius 12 shrinks to 0.12 pixels, and at 100 it grows to 1200,
    // ten times the picture's side.
    const HTuple model = circleModel(0.01, 100.0, -std::numbers::pi, 2.0 * std::numbers::pi);
    QCOMPARE(model.Length(), Hlong(1));
    QCOMPARE(set_shape_model_param(model, "timeout", 500), kSuccess);
    const ProcessMemory::PeakGrowth growth;
    Hlong count = 0;
    const Herror err = search(m_scene, model, &count);
    QVERIFY2(err == kSuccess || err == kErrTimeout || err == kErrOutOfMemory, qPrintable(QString::number(err)));
    QVERIFY(growth.kilobytes() < 1280 * 1024 + ProcessMemory::sanitizerAllowanceKB());
    clear_shape_model(model);
}

// Seeded damage of a model file's payload, resealed with a correct checksum so that every
// value check is reached: a model either is refused or loads and can be searched.
void tst_HostileShapeModelFiles::mutatedModelFiles()
{
    // The header is cut off before the damage and sealed writes a new one, so the mutations fall
    // on the payload alone.
    const QByteArray payload = m_valid.mid(kHeaderSize);
    const ProcessMemory::PeakGrowth growth;
    int loaded = 0;
    for (quint32 seed = 1; seed <= 250; ++seed) {
        QVERIFY(writeBytes(path("mutated.modeldata"), ShapeModelFile::sealed(FileMutations::mutated(payload, seed))));
        HTuple model = -1;
        const Herror read = read_shape_model(path("mutated.modeldata").toStdString().c_str(), &model);
        QVERIFY2(read == kSuccess || read == kErrFileFormatContent, qPrintable(QString::number(seed)));
        if (read != kSuccess) {
            QCOMPARE(model, HTuple(-1));
            continue;
        }
        ++loaded;
        // The damaged payload may hold a time-out of its own, which this replaces. At 300 ms a
        // search, 250 loaded models would take about 75 seconds.
        QCOMPARE(set_shape_model_param(model, "timeout", 300), kSuccess);
        Hlong count = 0;
        const Herror err = search(m_scene, model, &count);
        QVERIFY2(err == kSuccess || err == kErrTimeout || err == kErrOutOfMemory,
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(err)));
        // Released in each pass, so that loaded models don't add up in the measured peak.
        clear_shape_model(model);
    }
    // The search's own bound on its memory, and room for the pictures' pyramids.
    QVERIFY(growth.kilobytes() < 1280 * 1024 + ProcessMemory::sanitizerAllowanceKB());
    // If every seed were refused, no search would have run and the test would show nothing about
    // loaded models.
    QVERIFY(loaded > 0);
}

QTEST_GUILESS_MAIN(tst_HostileShapeModelFiles)
#include "tst_HostileShapeModelFiles.moc"
