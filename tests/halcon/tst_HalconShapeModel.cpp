/*
 * Tests scaled shape matching against rendered pictures whose mark position, angle and scale are
 * known. The helpers build a model of a circle from a contour or of a cross from a template
 * picture, render a scene with a mark in a chosen pose, and run the search into a Found, which the
 * tests compare with the pose. Further tests give the operators damaged files, bad arguments,
 * cleared handles and parallel callers, and check the exact error codes. Models are passed around
 * as handles in an HTuple, and a test that makes one clears it at its end.
 */
#include <Halcon.h>
#include <ShapeMatchPictures.h>
#include <KernelCallTrace.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <numbers>
#include <random>
#include <thread>

using namespace Halcon;
using ShapeMatchPictures::Item;
using ShapeMatchPictures::Scene;

namespace {

// Angles are radians throughout the calls. Multiplying by this turns degrees into radians, and
// dividing turns a result back into degrees for messages.
constexpr double kDeg = std::numbers::pi / 180.0;
// Used both for the model contour and for the drawn circles, so an item of scale 1.0 matches the
// model at scale 1.0. Changing it in one place only would shift the expected scales.
constexpr double kMarkRadius = 21.0;
constexpr double kCrossHalf = 60.0; // a 120 x 120 px cross
// The full width of an arm, so its sides lie 15 px from the centre line. The occluders are laid
// out from this half width.
constexpr double kCrossArm = 30.0;

// Receives the five result tuples of one search. They run in parallel: index i in each tuple
// belongs to the same match.
struct Found
{
    HTuple row, column, angle, scale, score;
    // After a successful search without a match this is 0, so it has to be checked before a value
    // is read with D().
    Hlong count() const { return score.Length(); }
};

// The reference-mark model as the reference-point search makes it.
HTuple circleModel(const char *metric, double minContrast = 20.0)
{
    // The centre at 26, 26 keeps the contour at positive coordinates, from 5 to 47. The place
    // itself does not matter, since the model refers to the circle's centre.
    Hobject circle;
    gen_circle_contour_xld(&circle, kMarkRadius + 5.0, kMarkRadius + 5.0, kMarkRadius, 0.0, 6.283185307179622,
                           "positive", 0.1);
    HTuple model;
    // Angle start and extent are both 0, because a circle looks the same at any turn and searching
    // angles would only cost time. The three levels and the scale range 0.95 to 1.05 are what
    // findCircle asks for again.
    const Herror err = create_scaled_shape_model_xld(circle, 3, 0.0, 0.0, "auto", 0.95, 1.05, 0.002, "auto", metric,
                                                     minContrast, &model);
    // A failed creation comes back as an empty tuple instead of an error code. Callers that test
    // IsEmpty() stop there, before a search could fail for a less obvious reason.
    return err == kSuccess ? model : HTuple();
}

// Searches with the ranges circleModel was made for. A numMatches of 0 asks for all matches above
// minScore, and the overlap limit of 0.0 keeps matches from sharing area.
Herror findCircle(const Hobject &image, const HTuple &model, Found *f, const char *subPixel = "least_squares",
                  double minScore = 0.7, int numMatches = 1)
{
    return find_scaled_shape_model(image, model, 0.0, 0.0, 0.95, 1.05, minScore, numMatches, 0.0, subPixel, 3, 0.5,
                                   &f->row, &f->column, &f->angle, &f->scale, &f->score);
}

// A template picture of the cross at (100, 100); its domain is a square about it, so the
// reference point is the cross centre.
Hobject crossTemplate(double foreground = 60.0, double background = 200.0)
{
    Scene scene;
    scene.width = scene.height = 200;
    scene.background = background;
    scene.noiseSigma = 3.0;
    scene.seed = 7;
    // The cross is darker than its background by default, 60 against 200. With "use_polarity" the
    // model therefore accepts dark marks only.
    scene.items.push_back({ShapeMatchPictures::cross(kCrossHalf, kCrossArm), 100.0, 100.0, 0.0, 1.0, foreground});
    Hobject rectangle, reduced;
    // Rows and columns 20 to 180 are centred on 100, 100. The cross reaches from 40 to 160, so its
    // edges stay 20 px inside the domain.
    gen_rectangle1(&rectangle, 20, 20, 180, 180);
    reduce_domain(ShapeMatchPictures::render(scene), rectangle, &reduced);
    return reduced;
}

// Leaves levels, steps and contrasts to the operator, which derives them from the template. The
// angle arguments are a start and an extent, not two ends: -10 and 20 degrees cover -10 to +10. As
// with circleModel, failure gives an empty tuple.
HTuple crossModel(const char *metric)
{
    HTuple model;
    const Herror err = create_scaled_shape_model(crossTemplate(), "auto", -10.0 * kDeg, 20.0 * kDeg, "auto", 0.95,
                                                 1.05, "auto", "auto", metric, "auto", "auto", &model);
    return err == kSuccess ? model : HTuple();
}

// Uses the angle and scale ranges of crossModel and asks for the single best match. The level
// count 0 means as many pyramid levels as the model has, which fits a model whose count was chosen
// automatically.
Herror findCross(const Hobject &image, const HTuple &model, Found *f, const char *subPixel = "least_squares",
                 double minScore = 0.7)
{
    return find_scaled_shape_model(image, model, -10.0 * kDeg, 20.0 * kDeg, 0.95, 1.05, minScore, 1, 0.5, subPixel, 0,
                                   0.5, &f->row, &f->column, &f->angle, &f->scale, &f->score);
}

// Restricts the search to a rectangle whose corners are inclusive. The picture is not cropped, so
// coordinates found in the result are still those of the full picture and compare directly with
// the true pose.
Hobject reduced(const Hobject &image, int row1, int column1, int row2, int column2)
{
    Hobject rectangle, result;
    gen_rectangle1(&rectangle, row1, column1, row2, column2);
    reduce_domain(image, rectangle, &result);
    return result;
}

// Search area of the circle scenes: 300 x 220 px, as a plate's reference-mark area.
constexpr int kAreaRow1 = 50, kAreaColumn1 = 60, kAreaRow2 = 269, kAreaColumn2 = 359;

// The picture of one instance: the circle inside the search area, or the cross anywhere
// in a 400 x 400 picture. contrast: "dark" mark on a bright background, "bright" the
// reverse, "split" a background bright left and dark right of the mark's centre.
Scene sceneFor(bool isCross, const QString &contrast, const Item &pose, unsigned seed)
{
    Scene scene;
    scene.width = isCross ? 400 : 420;
    scene.height = isCross ? 400 : 320;
    // Noise and a slight brightness gradient are added to each scene, so that a match has to come
    // from the edges and not from exact grey values.
    scene.noiseSigma = 5.0;
    scene.seed = seed;
    scene.illuminationRow = 0.04;
    scene.illuminationColumn = 0.06;
    // Works on a copy: position, angle and scale come from the caller's pose, while shape and grey
    // value are set here and replace whatever the pose held.
    Item item = pose;
    item.shape = isCross ? ShapeMatchPictures::cross(kCrossHalf, kCrossArm) : ShapeMatchPictures::circle(kMarkRadius);
    if (contrast == QLatin1String("dark")) {
        // Both plain contrasts have the same step of 130 grey values, 190 to 60 here and 50 to 180
        // for "bright". Only the sign differs between them.
        scene.background = 190.0;
        item.grey = 60.0;
    } else if (contrast == QLatin1String("bright")) {
        scene.background = 50.0;
        item.grey = 180.0;
    } else {
        // The mark's grey 115 lies midway between 200 and 30, so it is 85 darker than the left
        // side and 85 brighter than the right. The edge direction thus reverses within one mark,
        // which only a metric with local polarity can accept.
        scene.background = 200.0;
        scene.backgroundRight = 30.0;
        // The border between the two backgrounds follows the mark, 0.37 px right of its centre, so
        // the reversal falls in the middle of the shape wherever the pose puts it.
        scene.splitColumn = pose.column + 0.37;
        item.grey = 115.0;
    }
    scene.items.push_back(item);
    return scene;
}

// Draws a pose from the caller's generator, which moves on with each draw. The draws are separate
// statements, so their order is fixed; adding or moving one changes the poses that follow in the
// tests using it.
Item randomPose(std::mt19937 &random, bool isCross)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Item item;
    if (isCross) {
        // Centres lie from 130 to 270 in a 400 px picture. At scale 1.05 a corner of the cross is
        // about 65 px from its centre, so the whole cross stays in the picture at any drawn angle.
        item.row = 130.0 + 140.0 * unit(random);
        item.column = 130.0 + 140.0 * unit(random);
        item.angle = (-10.0 + 20.0 * unit(random)) * kDeg;
    } else {
        // Keeps the centre 30 px inside the search area: rows 80 to 239, columns 90 to 329. The
        // largest circle has a radius of 21 * 1.05 = 22.05 px, so its edge stays inside too. The
        // angle is left at its default.
        item.row = kAreaRow1 + 30.0 + (kAreaRow2 - kAreaRow1 - 60.0) * unit(random);
        item.column = kAreaColumn1 + 30.0 + (kAreaColumn2 - kAreaColumn1 - 60.0) * unit(random);
    }
    // The same 0.95 to 1.05 that the models and searches cover. A wider range here would draw
    // marks the search is not asked to find.
    item.scale = 0.95 + 0.1 * unit(random);
    return item;
}

} // namespace

// Each private slot is run by Qt Test as a test of its own, and a slot ending in _data fills the
// table for the slot it is named after. There are no shared members or set-up slots, so each test
// makes its models itself and can run alone or in any order.
class tst_HalconShapeModel : public QObject
{
    Q_OBJECT

private slots:
    void accuracy_data();
    void accuracy();
    void occluded_data();
    void occluded();
    void wholeAngleRange_data();
    void wholeAngleRange();
    void noInstance_data();
    void noInstance();
    void severalMatches();
    void colourPolarity();
    void templateWithoutEdges();
    void timeout();
    void contoursRelativeToOrigin();
    void parameters();
    void fileRoundTrip();
    void damagedFiles_data();
    void damagedFiles();
    void fileErrors();
    void wrongInputs();
    void clearedHandle();
    void concurrentSearches();
};

void tst_HalconShapeModel::accuracy_data()
{
    // The columns must agree in order and type with the values streamed into the rows below. The
    // test fetches them by name.
    QTest::addColumn<bool>("isCross");
    QTest::addColumn<QString>("metric");
    QTest::addColumn<QString>("contrast");
    QTest::addColumn<QString>("subPixel");
    QTest::addColumn<double>("positionTolerance");
    QTest::addColumn<double>("angleToleranceDeg");
    QTest::addColumn<double>("scaleTolerance");
    QTest::addColumn<double>("minScore");

    // Rows pair a metric with a contrast it has to accept. The tolerances are in pixels, degrees
    // and scale units, and the last value is the score a match must exceed.
    QTest::newRow("circle, polarity") << false << "use_polarity" << "dark" << "least_squares" << 0.1 << 0.1 << 0.005 << 0.9;
    QTest::newRow("circle, global polarity reversed") << false << "ignore_global_polarity" << "bright" << "least_squares" << 0.1 << 0.1 << 0.005 << 0.9;
    // A split background fits neither plain nor global polarity, because one mark then has edges
    // of both directions. The split rows therefore use the local metric.
    QTest::newRow("circle, local polarity split") << false << "ignore_local_polarity" << "split" << "least_squares" << 0.1 << 0.1 << 0.005 << 0.9;
    QTest::newRow("circle, local polarity high") << false << "ignore_local_polarity" << "dark" << "least_squares_high" << 0.1 << 0.1 << 0.005 << 0.9;
    QTest::newRow("cross, polarity") << true << "use_polarity" << "dark" << "least_squares" << 0.1 << 0.1 << 0.005 << 0.9;
    QTest::newRow("cross, global polarity reversed") << true << "ignore_global_polarity" << "bright" << "least_squares" << 0.1 << 0.1 << 0.005 << 0.9;
    QTest::newRow("cross, local polarity split") << true << "ignore_local_polarity" << "split" << "least_squares_very_high" << 0.1 << 0.1 << 0.005 << 0.9;
    // The cheaper modes: interpolation of the score and the plain grid of the search.
    QTest::newRow("cross, interpolation") << true << "use_polarity" << "dark" << "interpolation" << 0.35 << 0.4 << 0.01 << 0.8;
    // Without refinement the result stays on the search grid, so the tolerances are wider: a whole
    // pixel, 0.8 degrees and 0.02 in scale.
    QTest::newRow("cross, none") << true << "use_polarity" << "dark" << "none" << 1.0 << 0.8 << 0.02 << 0.7;
}

void tst_HalconShapeModel::accuracy()
{
    QFETCH(bool, isCross);
    QFETCH(QString, metric);
    QFETCH(QString, contrast);
    QFETCH(QString, subPixel);
    QFETCH(double, positionTolerance);
    QFETCH(double, angleToleranceDeg);
    QFETCH(double, scaleTolerance);
    QFETCH(double, minScore);

    // The string must be a named object, as c_str() points into it and is used by the model call
    // further down.
    const std::string metricName = metric.toStdString();
    const HTuple model = isCross ? crossModel(metricName.c_str()) : circleModel(metricName.c_str());
    QVERIFY(!model.IsEmpty());
    // Fixed seeds make the poses repeatable, so a failing trial can be run again. Circle and cross
    // get different sequences.
    std::mt19937 random(isCross ? 4711u : 815u);
    for (int trial = 0; trial < 8; ++trial) {
        const Item truth = randomPose(random, isCross);
        // Each trial has its own noise seed, 100 to 107, so the result does not hang on one noise
        // pattern.
        const Scene scene = sceneFor(isCross, contrast, truth, 100u + unsigned(trial));
        Hobject image = ShapeMatchPictures::render(scene);
        // The circle is searched only in its area, as in the real use the constants describe,
        // while the cross may lie anywhere in the picture.
        if (!isCross)
            image = reduced(image, kAreaRow1, kAreaColumn1, kAreaRow2, kAreaColumn2);
        Found f;
        const std::string mode = subPixel.toStdString();
        QCOMPARE(isCross ? findCross(image, model, &f, mode.c_str()) : findCircle(image, model, &f, mode.c_str()),
                 kSuccess);
        // The true pose is put into the failure text before the count is checked, so a trial that
        // finds nothing still says where the mark was.
        const QByteArray where = QByteArray("trial ") + QByteArray::number(trial) + " at " + QByteArray::number(truth.row)
            + ", " + QByteArray::number(truth.column) + " angle " + QByteArray::number(truth.angle / kDeg) + " scale "
            + QByteArray::number(truth.scale);
        // Has to come before the values are read, since an empty result has no row or column.
        QVERIFY2(f.count() == 1, where.constData());
        // The straight distance to the true centre. Errors of 0.05 in row and column give 0.071
        // and pass a tolerance of 0.1, while 0.08 in both gives 0.113 and fails.
        const double positionError = std::hypot(f.row.D() - truth.row, f.column.D() - truth.column);
        const QByteArray got = where + " found " + QByteArray::number(f.row.D()) + ", " + QByteArray::number(f.column.D())
            + " angle " + QByteArray::number(f.angle.D() / kDeg) + " scale " + QByteArray::number(f.scale.D())
            + " score " + QByteArray::number(f.score.D());
        QVERIFY2(positionError <= positionTolerance, got.constData());
        // A plain difference is enough here, because the searched angles stay within 10 degrees of
        // zero and cannot wrap round.
        QVERIFY2(std::fabs(f.angle.D() - truth.angle) <= angleToleranceDeg * kDeg, got.constData());
        QVERIFY2(std::fabs(f.scale.D() - truth.scale) <= scaleTolerance, got.constData());
        // The search itself runs with the default minimum of 0.7. The rows asking for 0.8 or 0.9
        // therefore demand a better score than was needed to be reported.
        QVERIFY2(f.score.D() > minScore && f.score.D() <= 1.0, got.constData());
    }
    QCOMPARE(clear_shape_model(model), kSuccess);
}

void tst_HalconShapeModel::occluded_data()
{
    QTest::addColumn<bool>("isCross");
    QTest::newRow("circle") << false;
    QTest::newRow("cross") << true;
}

// Hides part of a mark and searches the same picture twice: at a minimum score of 0.5 it must be
// found near its place, at 0.9 it must not be found.
void tst_HalconShapeModel::occluded()
{
    QFETCH(bool, isCross);
    const HTuple model = isCross ? crossModel("use_polarity") : circleModel("use_polarity");
    QVERIFY(!model.IsEmpty());
    std::mt19937 random(99u);
    for (int trial = 0; trial < 5; ++trial) {
        const Item truth = randomPose(random, isCross);
        // Not const, unlike in accuracy(), because the occluders are added after the scene is made
        // and before it is rendered.
        Scene scene = sceneFor(isCross, QStringLiteral("dark"), truth, 300u + unsigned(trial));
        // Refers to the element inside scene.items, which must not grow while the reference is in
        // use, or it could dangle. Occluders go into a separate list. The cross outline is 480 px
        // long, and one arm has 45 + 45 + 30 = 120 px of it, which gives the 25 % below.
        const Item &item = scene.items.front();
        // About 30 % of the edge length painted over with the background.
        if (isCross) {
            // The right arm (25 %) and the tip of the upper one (6 %).
            scene.occluders.push_back(ShapeMatchPictures::placedRectangle(item, kCrossArm / 2 + 1, -kCrossArm / 2 - 4,
                                                                          kCrossHalf + 8, kCrossArm / 2 + 4,
                                                                          scene.background));
            // The rectangle is given in the item's own coordinates, across first and then down, so
            // negative second values lie above the centre. It reaches from 8 px beyond the tip to
            // 2 px inside it, and 4 px past each side of the arm.
            scene.occluders.push_back(ShapeMatchPictures::placedRectangle(item, -kCrossArm / 2 - 4, -kCrossHalf - 8,
                                                                          kCrossArm / 2 + 4, -kCrossHalf + 2,
                                                                          scene.background));
        } else {
            // Beyond 0.588 r: 54 of 180 degrees on either side.
            scene.occluders.push_back(ShapeMatchPictures::placedRectangle(item, 0.588 * kMarkRadius, -kMarkRadius - 6,
                                                                          kMarkRadius + 6, kMarkRadius + 6,
                                                                          scene.background));
        }
        // Rendering comes after the occluders are added, because they are part of the scene
        // description.
        Hobject image = ShapeMatchPictures::render(scene);
        if (!isCross)
            image = reduced(image, kAreaRow1, kAreaColumn1, kAreaRow2, kAreaColumn2);
        Found f;
        QCOMPARE(isCross ? findCross(image, model, &f, "least_squares", 0.5)
                         : findCircle(image, model, &f, "least_squares", 0.5),
                 kSuccess);
        QCOMPARE(f.count(), Hlong(1));
        const QByteArray got = QByteArray::number(f.row.D() - truth.row) + ", "
            + QByteArray::number(f.column.D() - truth.column) + " score " + QByteArray::number(f.score.D());
        // Looser than the 0.1 px of the accuracy tests, since the edges on one side are missing
        // and no longer balance those opposite.
        QVERIFY2(std::hypot(f.row.D() - truth.row, f.column.D() - truth.column) <= 0.3, got.constData());
        // With some 30 % of the outline hidden, a score near 0.7 is to be expected. That lies
        // between the two minimum scores of 0.5 and 0.9, so both searches have a margin.
        QVERIFY2(f.score.D() < 0.85, got.constData()); // the hidden part does not count
        // The unoccluded minimum of the accuracy tests rejects it.
        QCOMPARE(isCross ? findCross(image, model, &f, "least_squares", 0.9)
                         : findCircle(image, model, &f, "least_squares", 0.9),
                 kSuccess);
        // The same Found held one match before, so a count of 0 also shows that a successful
        // search without a match empties the earlier results.
        QCOMPARE(f.count(), Hlong(0));
    }
    clear_shape_model(model);
}

// The level count is passed to the search, not to the model, which is made the same way in all
// three rows. 0 stands for the model's own count.
void tst_HalconShapeModel::wholeAngleRange_data()
{
    QTest::addColumn<int>("levels");
    QTest::newRow("5 levels") << 5;
    QTest::newRow("3 levels") << 3;
    QTest::newRow("all levels of the model") << 0;
}

// The image stitcher's range, 45 +- 49 degrees, in 1 degree steps, with the positions
// restricted as the stitcher restricts them. A cross looks alike turned by 90 degrees: near
// either end of the range that turn lies just beyond it, and on the coarse levels it scores
// as well as the right angle a step away.
void tst_HalconShapeModel::wholeAngleRange()
{
    QFETCH(int, levels);
    // The range is a start and an extent: -4 + 98 gives 94 degrees, the upper end.
    constexpr double kStart = -4.0, kExtent = 98.0;
    HTuple model;
    QCOMPARE(create_scaled_shape_model(crossTemplate(), "auto", kStart * kDeg, kExtent * kDeg, "auto", 0.95, 1.05, "auto",
                                       "auto", "use_polarity", "auto", "auto", &model),
             kSuccess);
    // Steps of 1.0 are exact in floating point, so the last pass really is 94 degrees and the loop
    // covers 99 angles, both ends included.
    for (double angle = kStart; angle <= kStart + kExtent; angle += 1.0) {
        Item truth;
        // A position between pixels, the same for each angle, so only the turn changes from pass
        // to pass.
        truth.row = 200.37;
        truth.column = 190.61;
        truth.angle = angle * kDeg;
        // The window is 71 x 71 px, smaller than the cross. That works because the domain limits
        // where the reference point may lie, not where the edges may be; 200.37, 190.61 is inside
        // it.
        const Hobject image = reduced(ShapeMatchPictures::render(sceneFor(true, QStringLiteral("dark"), truth, 9u)),
                                      152, 176, 222, 246);
        Found f;
        // The low minimum score, 0.7 / 1.6 = 0.4375, and the greediness of 0.0 make the search
        // drop few candidates early, at the cost of time.
        QCOMPARE(find_scaled_shape_model(image, model, kStart * kDeg, kExtent * kDeg, 0.95, 1.05, 0.7 / 1.6, 1, 0.0,
                                         "least_squares_high", levels, 0.0, &f.row, &f.column, &f.angle, &f.scale,
                                         &f.score),
                 kSuccess);
        const QByteArray where = QByteArray::number(angle) + " degrees";
        QVERIFY2(f.count() == 1, where.constData());
        // Takes the difference modulo 90 degrees into the range -45 to 45, as a quarter turn of
        // the cross is an equally right answer. With a true angle of 92 and a found one of 2.03,
        // the difference -89.97 becomes 0.03 and passes.
        const double turnError = std::remainder(f.angle.D() / kDeg - angle, 90.0);
        const QByteArray got = where + ": found at " + QByteArray::number(f.row.D()) + ", "
            + QByteArray::number(f.column.D()) + " turned " + QByteArray::number(f.angle.D() / kDeg) + " score "
            + QByteArray::number(f.score.D());
        QVERIFY2(std::hypot(f.row.D() - truth.row, f.column.D() - truth.column) < 0.1, got.constData());
        QVERIFY2(std::fabs(turnError) < 0.1, got.constData());
        // A neighbouring grid angle kept by mistake would still lie close to the cross, so the
        // high score is asked for besides the small angle error.
        QVERIFY2(f.score.D() > 0.9, got.constData());
    }
    QCOMPARE(clear_shape_model(model), kSuccess);
}

void tst_HalconShapeModel::noInstance_data()
{
    QTest::addColumn<bool>("isCross");
    QTest::addColumn<QString>("metric");
    // The metrics that ignore polarity accept more edges and are the likelier ones to report a
    // false match, so they are tried for both shapes.
    QTest::newRow("circle, local polarity") << false << "ignore_local_polarity";
    QTest::newRow("circle, polarity") << false << "use_polarity";
    QTest::newRow("cross, local polarity") << true << "ignore_local_polarity";
    QTest::newRow("cross, global polarity") << true << "ignore_global_polarity";
}

// Puts only wrong shapes before the search and expects success with an empty result: finding
// nothing is not an error.
void tst_HalconShapeModel::noInstance()
{
    QFETCH(bool, isCross);
    QFETCH(QString, metric);
    const std::string metricName = metric.toStdString();
    const HTuple model = isCross ? crossModel(metricName.c_str()) : circleModel(metricName.c_str());
    QVERIFY(!model.IsEmpty());
    // Noise, a gradient and other shapes: squares, circles far out of the scale range.
    Scene scene;
    scene.width = scene.height = 400;
    scene.noiseSigma = 8.0;
    scene.illuminationColumn = 0.1;
    // The fields are shape, row, column, angle in radians, scale and grey. The squares offer
    // straight edges and corners like those of the cross.
    scene.items.push_back({ShapeMatchPictures::square(20.0), 120.0, 130.0, 0.3, 1.0, 60.0});
    scene.items.push_back({ShapeMatchPictures::square(50.0), 270.0, 260.0, 0.1, 1.0, 90.0});
    // The circle model accepts radii from 21 * 0.95 = 19.95 to 21 * 1.05 = 22.05 px. Radii of 32
    // here and 12 below are well outside on either side.
    scene.items.push_back({ShapeMatchPictures::circle(32.0), 110.0, 290.0, 0.0, 1.0, 40.0});
    scene.items.push_back({ShapeMatchPictures::circle(12.0), 300.0, 100.0, 0.0, 1.0, 40.0});
    Found f;
    // Asks for all matches, so a single false one anywhere in the picture shows up in the count.
    // The circle model is searched with the cross's angle range as well.
    QCOMPARE(find_scaled_shape_model(ShapeMatchPictures::render(scene), model, -10.0 * kDeg, 20.0 * kDeg, 0.95, 1.05,
                                     0.7, 0, 0.5, "least_squares", 0, 0.5, &f.row, &f.column, &f.angle, &f.scale,
                                     &f.score),
             kSuccess);
    QCOMPARE(f.count(), Hlong(0));
    clear_shape_model(model);
}

// Checks that all instances are reported when the number is not limited, that the best come first,
// and that a limit keeps the best.
void tst_HalconShapeModel::severalMatches()
{
    const HTuple model = circleModel("use_polarity");
    Scene scene;
    scene.width = 400;
    scene.height = 300;
    scene.noiseSigma = 3.0;
    scene.items.push_back({ShapeMatchPictures::circle(kMarkRadius), 80.3, 90.6, 0.0, 1.0, 60.0});
    scene.items.push_back({ShapeMatchPictures::circle(kMarkRadius), 150.2, 250.1, 0.0, 1.03, 60.0});
    // Weaker contrast, so the lowest score.
    scene.items.push_back({ShapeMatchPictures::circle(kMarkRadius), 220.7, 120.4, 0.0, 0.97, 150.0});
    const Hobject image = ShapeMatchPictures::render(scene);
    Found all;
    QCOMPARE(findCircle(image, model, &all, "least_squares", 0.7, 0), kSuccess);
    QCOMPARE(all.count(), Hlong(3));
    // Starts at 1 and compares each score with the one before, so equal scores are allowed.
    for (Hlong i = 1; i < all.count(); ++i)
        QVERIFY(all.score[i - 1].D() >= all.score[i].D());
    // The last of three sorted matches has to be the weak circle, which ties the order to the
    // picture and not just to the numbers.
    QVERIFY(std::hypot(all.row[2].D() - 220.7, all.column[2].D() - 120.4) < 0.2);
    Found two;
    QCOMPARE(findCircle(image, model, &two, "least_squares", 0.7, 2), kSuccess);
    QCOMPARE(two.count(), Hlong(2));
    // Limiting the number must not change the winner: the best of two is the best of three, with
    // the same row.
    QCOMPARE(two.row[0].D(), all.row[0].D());
    clear_shape_model(model);
}

void tst_HalconShapeModel::colourPolarity()
{
    // Red shows a dark mark, green a bright one, blue nothing: only the colour metric
    // may take such a picture, and it finds the mark.
    Item truth;
    truth.row = 140.4;
    truth.column = 180.7;
    // The two scenes share the pose but not the noise seed, so the channels agree only in where
    // the mark is.
    Scene red = sceneFor(false, QStringLiteral("dark"), truth, 1);
    Scene green = sceneFor(false, QStringLiteral("bright"), truth, 2);
    // Copied from red and then emptied of its items, so it keeps the background, gradient and
    // noise settings but shows no mark.
    Scene blue = red;
    blue.items.clear();
    Hobject rgb;
    QCOMPARE(compose3(ShapeMatchPictures::render(red), ShapeMatchPictures::render(green),
                      ShapeMatchPictures::render(blue), &rgb),
             kSuccess);
    Found f;
    const HTuple polar = circleModel("use_polarity");
    // The model is valid and the mark is visible in each of two channels, so the only reason for
    // refusal is the number of channels.
    QCOMPARE(findCircle(rgb, polar, &f), kErrWrongChannelCount);
    const HTuple colour = circleModel("ignore_color_polarity");
    QCOMPARE(findCircle(rgb, colour, &f), kSuccess);
    QCOMPARE(f.count(), Hlong(1));
    QVERIFY(std::hypot(f.row.D() - truth.row, f.column.D() - truth.column) < 0.1);
    clear_shape_model(polar);
    clear_shape_model(colour);
}

// Creation has to fail with its own error code when the template gives no usable edges, both for a
// picture and for a contour.
void tst_HalconShapeModel::templateWithoutEdges()
{
    Scene flat;
    flat.width = flat.height = 100;
    // Noise of sigma 1 is far below the contrast of 30 asked for and the minimum contrast of 10,
    // so it cannot supply model points by itself.
    flat.noiseSigma = 1.0;
    // A recognisable value that is no result of the call. Finding it unchanged afterwards shows
    // that a failed creation does not write its output.
    HTuple model = 12345;
    QCOMPARE(create_scaled_shape_model(reduced(ShapeMatchPictures::render(flat), 10, 10, 90, 90), 4, 0.0, 0.0, "auto",
                                       0.9, 1.1, "auto", "auto", "use_polarity", 30, 10, &model),
             kErrTooFewModelPoints);
    QCOMPARE(model, HTuple(12345)); // untouched
    // A contour of one point has no edge either.
    Hobject point;
    gen_contour_polygon_xld(&point, 5.0, 5.0);
    QCOMPARE(create_scaled_shape_model_xld(point, 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto", "use_polarity", 10,
                                           &model),
             kErrTooFewModelPoints);
    HTuple text;
    // The text is looked up from the code alone, so no failing call has to come directly before
    // it.
    get_error_text(kErrTooFewModelPoints, &text);
    QCOMPARE(QString::fromStdString(text.S()), QStringLiteral("Too few points in the model"));
}

// Makes a search that cannot finish within the limit, then checks that it stops with its own error
// and that the model stays usable afterwards.
void tst_HalconShapeModel::timeout()
{
    HTuple model;
    // A full turn, scales from 0.8 to 1.2 and local polarity give a very large number of poses to
    // try.
    QCOMPARE(create_scaled_shape_model(crossTemplate(), "auto", -std::numbers::pi, 2.0 * std::numbers::pi, "auto",
                                       0.8, 1.2, "auto", "auto", "ignore_local_polarity", "auto", "auto", &model),
             kSuccess);
    Scene scene;
    // A large picture of strong noise without a mark offers many weak candidates and no good match
    // that could end the search early.
    scene.width = scene.height = 1500;
    scene.noiseSigma = 20.0;
    const Hobject image = ShapeMatchPictures::render(scene);
    // The limit is in milliseconds and belongs to the model, so it applies to the searches made
    // with this handle until it is changed.
    QCOMPARE(set_shape_model_param(model, "timeout", 1), kSuccess);
    Found f;
    // Marks the output, so the check after the time-out can tell an untouched tuple from an
    // emptied one.
    f.row = HTuple(-1.0);
    // The low minimum score, unlimited matches and a greediness of 0.0 keep the search from
    // cutting work short, which makes running over 1 ms dependable.
    QCOMPARE(find_scaled_shape_model(image, model, -std::numbers::pi, 2.0 * std::numbers::pi, 0.8, 1.2, 0.3, 0, 0.5,
                                     "least_squares", 0, 0.0, &f.row, &f.column, &f.angle, &f.scale, &f.score),
             kErrTimeout);
    QCOMPARE(f.row, HTuple(-1.0));
    // Without a time-out the same kind of search completes (smaller, to stay quick).
    QCOMPARE(set_shape_model_param(model, "timeout", "false"), kSuccess);
    // Only completion is checked, not the number of matches. The window of 101 x 101 px, the
    // narrow ranges and the greediness of 0.9 keep it short.
    QCOMPARE(find_scaled_shape_model(reduced(image, 600, 600, 700, 700), model, -0.2, 0.4, 0.9, 1.1, 0.7, 1, 0.5,
                                     "none", 0, 0.9, &f.row, &f.column, &f.angle, &f.scale, &f.score),
             kSuccess);
    // A bad value and an unknown name are told apart: the value is the third control parameter,
    // hence the 3, while the name has an error code of its own.
    QCOMPARE(set_shape_model_param(model, "timeout", -5), kErrWrongValue3);
    QCOMPARE(set_shape_model_param(model, "min_score", 5), kErrUnknownParameter);
    clear_shape_model(model);
}

// Follows the origin through contours, matches and pyramid levels. The contours are given relative
// to the origin, so moving it one way moves them the other way.
void tst_HalconShapeModel::contoursRelativeToOrigin()
{
    const HTuple model = circleModel("use_polarity");
    Hobject contours;
    QCOMPARE(get_shape_model_contours(&contours, model, 1), kSuccess);
    HTuple row1, column1, row2, column2;
    // The bounding box of the contours is compared instead of their points, so the test does not
    // depend on how many points there are. Around the centre it must run from -21 to 21.
    QCOMPARE(smallest_rectangle1_xld(contours, &row1, &column1, &row2, &column2), kSuccess);
    // The circle's centre is the reference point.
    QVERIFY(std::fabs(row1.D() + kMarkRadius) < 0.05 && std::fabs(row2.D() - kMarkRadius) < 0.05);
    QVERIFY(std::fabs(column1.D() + kMarkRadius) < 0.05 && std::fabs(column2.D() - kMarkRadius) < 0.05);

    QCOMPARE(set_shape_model_origin(model, -7.0, 4.5), kSuccess);
    HTuple originRow, originColumn;
    QCOMPARE(get_shape_model_origin(model, &originRow, &originColumn), kSuccess);
    QCOMPARE(originRow.D(), -7.0);
    QCOMPARE(originColumn.D(), 4.5);
    QCOMPARE(get_shape_model_contours(&contours, model, 1), kSuccess);
    QCOMPARE(smallest_rectangle1_xld(contours, &row1, &column1, &row2, &column2), kSuccess);
    // Moving the origin by -7 rows and 4.5 columns puts the box's first row at -21 + 7 = -14 and
    // its first column at -21 - 4.5 = -25.5.
    QVERIFY(std::fabs(row1.D() - (-kMarkRadius + 7.0)) < 0.05);
    QVERIFY(std::fabs(column1.D() - (-kMarkRadius - 4.5)) < 0.05);
    // A match reports the origin, so contours moved to it land on the mark.
    Item truth;
    truth.row = 150.3;
    truth.column = 200.8;
    truth.scale = 1.02;
    Found f;
    QCOMPARE(findCircle(ShapeMatchPictures::render(sceneFor(false, QStringLiteral("dark"), truth, 5)), model, &f),
             kSuccess);
    QCOMPARE(f.count(), Hlong(1));
    // The offset grows with the found scale. The row should be 150.3 - 7 * 1.02 = 143.16 and the
    // column 200.8 + 4.5 * 1.02 = 205.39. The circle model has no angle range, so no rotation
    // enters.
    QVERIFY(std::fabs(f.row.D() - (truth.row - 7.0 * truth.scale)) < 0.15);
    QVERIFY(std::fabs(f.column.D() - (truth.column + 4.5 * truth.scale)) < 0.15);
    // Higher levels are in their own pixels; a level beyond the model's fails.
    QCOMPARE(get_shape_model_contours(&contours, model, 2), kSuccess);
    QCOMPARE(smallest_rectangle1_xld(contours, &row1, &column1, &row2, &column2), kSuccess);
    // Each level halves the size, origin offset included: the last row is 21 + 7 = 28 on level 1
    // and 14 on level 2.
    QVERIFY(std::fabs(row2.D() - (kMarkRadius + 7.0) / 2.0) < 0.05);
    Hobject untouched;
    // circleModel makes three levels, so 4 is the first one that does not exist. The output object
    // must stay empty on failure.
    QCOMPARE(get_shape_model_contours(&untouched, model, 4), kErrWrongValue2);
    QVERIFY(untouched.IsEmpty());
    clear_shape_model(model);
}

void tst_HalconShapeModel::parameters()
{
    // A minimum contrast other than the helper's default, so the value read back must be the one
    // passed in.
    const HTuple model = circleModel("ignore_local_polarity", 25.0);
    HTuple levels, angleStart, angleExtent, angleStep, scaleMin, scaleMax, scaleStep, metric, minContrast;
    QCOMPARE(get_shape_model_params(model, &levels, &angleStart, &angleExtent, &angleStep, &scaleMin, &scaleMax,
                                    &scaleStep, &metric, &minContrast),
             kSuccess);
    QCOMPARE(levels.L(), Hlong(3));
    // QCOMPARE compares doubles relative to their size, so against 0.0 it accepts nothing but zero
    // itself.
    QCOMPARE(angleExtent.D(), 0.0);
    // The step was given as "auto", and it has to be resolved to a positive number even though the
    // angle extent is 0.
    QVERIFY(angleStep.D() > 0.0);
    QCOMPARE(scaleMin.D(), 0.95);
    QCOMPARE(scaleMax.D(), 1.05);
    QCOMPARE(scaleStep.D(), 0.002);
    QCOMPARE(QString::fromStdString(metric.S()), QStringLiteral("ignore_local_polarity"));
    QCOMPARE(minContrast.D(), 25.0);
    clear_shape_model(model);

    // The image model resolves its automatic values.
    const HTuple cross = crossModel("use_polarity");
    QCOMPARE(get_shape_model_params(cross, &levels, &angleStart, &angleExtent, &angleStep, &scaleMin, &scaleMax,
                                    &scaleStep, &metric, &minContrast),
             kSuccess);
    // The automatic level count depends on the template, so only a lower bound is checked here,
    // while the angle start was given and must come back.
    QVERIFY(levels.L() >= 3);
    QCOMPARE(angleStart.D(), -10.0 * kDeg);
    QVERIFY(minContrast.D() > 0.0);
    clear_shape_model(cross);
}

// Writes a model with a changed origin, reads it into a second handle and compares parameters,
// origin and search results of the two.
void tst_HalconShapeModel::fileRoundTrip()
{
    // The folder and its contents are removed when dir goes out of scope, also when a check ends
    // the test early.
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/cross.modeldata")).toStdString();
    const HTuple model = crossModel("ignore_global_polarity");
    QCOMPARE(set_shape_model_origin(model, 3.5, -2.0), kSuccess);
    QCOMPARE(set_shape_model_param(model, "timeout", 5000), kSuccess);
    {
        // Lives only in this block, so the trace covers the writing and has ended before the file
        // is read back.
        KernelCallTrace trace;
        QVERIFY2(trace.watch(), qPrintable(trace.failure()));
        QCOMPARE(write_shape_model(model, path.c_str()), kSuccess);
        // When tell returns true the test ends here, and the reading and comparing below do not
        // run.
        if (trace.tell(QString::fromStdString(path)))
            return;
        QVERIFY2(trace.faultPlacing().isEmpty(), qPrintable(trace.faultPlacing()));
    }
    HTuple copy;
    QCOMPARE(read_shape_model(path.c_str(), &copy), kSuccess);
    // Reading makes a new model with a handle of its own. The two are independent, and both are
    // cleared at the end.
    QVERIFY(copy.L() != model.L());

    HTuple a[9], b[9];
    get_shape_model_params(model, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8]);
    get_shape_model_params(copy, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8]);
    // The nine values are compared in the order get_shape_model_params returns them, from the
    // level count to the minimum contrast.
    for (int i = 0; i < 9; ++i)
        QCOMPARE(b[i], a[i]);
    HTuple originRow, originColumn;
    get_shape_model_origin(copy, &originRow, &originColumn);
    QCOMPARE(originRow.D(), 3.5);
    QCOMPARE(originColumn.D(), -2.0);

    // The read model finds exactly what the original finds.
    Item truth;
    truth.row = 190.2;
    truth.column = 210.9;
    truth.angle = 4.0 * kDeg;
    truth.scale = 0.97;
    // The template shows a dark cross and this picture a bright one, which the metric with global
    // polarity ignored still has to match. The metric must therefore survive the file.
    const Hobject image = ShapeMatchPictures::render(sceneFor(true, QStringLiteral("bright"), truth, 11));
    Found original, reread;
    QCOMPARE(findCross(image, model, &original), kSuccess);
    QCOMPARE(findCross(image, copy, &reread), kSuccess);
    QCOMPARE(original.count(), Hlong(1));
    // Equality without a tolerance: the same picture and the same model data must give the same
    // numbers. The matches are not compared with the true pose, as the moved origin shifts them
    // away from the centre.
    QCOMPARE(reread.row, original.row);
    QCOMPARE(reread.column, original.column);
    QCOMPARE(reread.angle, original.angle);
    QCOMPARE(reread.score, original.score);
    clear_shape_model(model);
    clear_shape_model(copy);
}

// Each name selects one change made to a good file. An unknown name would fall through to the
// foreign file.
void tst_HalconShapeModel::damagedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty") << "empty";
    QTest::newRow("header only") << "header";
    QTest::newRow("truncated in the middle") << "half";
    QTest::newRow("last byte missing") << "last";
    QTest::newRow("one bit flipped") << "flip";
    QTest::newRow("byte appended") << "append";
    QTest::newRow("newer version") << "version";
    QTest::newRow("foreign file") << "foreign";
}

// Writes a good model file, damages its bytes in memory, writes them back and expects reading to
// refuse the file in each case with the same code.
void tst_HalconShapeModel::damagedFiles()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/model.modeldata");
    const HTuple model = circleModel("use_polarity");
    QCOMPARE(write_shape_model(model, path.toStdString().c_str()), kSuccess);
    // The model is needed only for its file. Clearing it first shows that reading depends on
    // nothing but the bytes.
    clear_shape_model(model);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // For a file of 900 bytes, "half" keeps 450, "last" keeps 899 and "flip" changes one bit of
    // byte 300. "flip" and "version" leave the size as it was, so the size alone cannot give them
    // away. The last case is a small PGM picture.
    if (damage == QLatin1String("empty"))
        bytes.clear();
    else if (damage == QLatin1String("header"))
        bytes.truncate(24);
    else if (damage == QLatin1String("half"))
        bytes.truncate(bytes.size() / 2);
    else if (damage == QLatin1String("last"))
        bytes.chop(1);
    else if (damage == QLatin1String("flip"))
        bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x10);
    else if (damage == QLatin1String("append"))
        bytes.append('x');
    else if (damage == QLatin1String("version"))
        bytes[8] = char(bytes[8] + 1);
    else
        bytes = QByteArray("P5\n4 4\n255\n") + QByteArray(16, 'a');
    // Truncating removes the old tail, without which a shortened version would still end in the
    // good bytes.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closing flushes the buffered bytes, so the reader opens the complete damaged file.
    file.close();
    HTuple read = -1;
    QCOMPARE(read_shape_model(path.toStdString().c_str(), &read), kErrFileFormatContent);
    // The -1 set before the call must still be there, so a refused file yields no handle.
    QCOMPARE(read, HTuple(-1));
}

void tst_HalconShapeModel::fileErrors()
{
    QTemporaryDir dir;
    HTuple read = -1;
    // A file that does not exist and a folder in place of a file both count as failing to open, as
    // distinct from a file with bad content.
    QCOMPARE(read_shape_model((dir.path() + QStringLiteral("/missing.modeldata")).toStdString().c_str(), &read),
             kErrFileOpen);
    QCOMPARE(read_shape_model(dir.path().toStdString().c_str(), &read), kErrFileOpen);
    QCOMPARE(read_shape_model("", &read), kErrWrongValue1);
    // One check covers the three failed calls above, since none of them may write the output.
    QCOMPARE(read, HTuple(-1));

    // A failed write leaves the earlier file as it was.
    const HTuple model = circleModel("use_polarity");
    const QString path = dir.path() + QStringLiteral("/model.modeldata");
    QCOMPARE(write_shape_model(model, path.toStdString().c_str()), kSuccess);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Kept as raw bytes, so the later comparison notices a change anywhere in the file.
    const QByteArray before = file.readAll();
    file.close();
    // The two failures differ in kind: here the folder is missing, below the target is itself a
    // folder. Both must give the write error.
    QCOMPARE(write_shape_model(model, (dir.path() + QStringLiteral("/no/such/folder/x")).toStdString().c_str()),
             kErrFileWrite);
    QCOMPARE(write_shape_model(model, dir.path().toStdString().c_str()), kErrFileWrite);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    clear_shape_model(model);
}

// Calls the operators with one wrong argument at a time and checks which one the error names. The
// number in a code counts the control inputs from 1, without the image or contour in front: for
// model creation 1 is the level count, 5 the smallest scale and 9 the metric.
void tst_HalconShapeModel::wrongInputs()
{
    const HTuple model = circleModel("use_polarity");
    // The object named empty is never filled, so it stands for an input without any object, which
    // has a code different from that of a wrong class.
    Hobject region, empty, circle;
    gen_rectangle1(&region, 0, 0, 10, 10);
    gen_circle_contour_xld(&circle, 30.0, 30.0, 20.0, 0.0, 6.283185307179622, "positive", 0.5);
    Scene scene;
    const Hobject image = ShapeMatchPictures::render(scene);
    // Marks the handle, and the tuple f.row below is marked the same way. Both are checked once
    // after a whole series of failing calls.
    HTuple handle = 777;
    Found f;
    f.row = HTuple(-3.0);

    // Objects of the wrong class or none.
    QCOMPARE(create_scaled_shape_model(region, 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto", "use_polarity", 30, 10,
                                       &handle),
             kErrWrongObjectClass1);
    QCOMPARE(create_scaled_shape_model(empty, 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto", "use_polarity", 30, 10,
                                       &handle),
             kErrEmptyObject);
    QCOMPARE(create_scaled_shape_model_xld(image, 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto", "use_polarity", 10,
                                           &handle),
             kErrWrongObjectClass1);
    QCOMPARE(find_scaled_shape_model(circle, model, 0.0, 0.0, 0.95, 1.05, 0.7, 1, 0.0, "none", 3, 0.5, &f.row,
                                     &f.column, &f.angle, &f.scale, &f.score),
             kErrWrongObjectClass1);
    QCOMPARE(find_scaled_shape_model(empty, model, 0.0, 0.0, 0.95, 1.05, 0.7, 1, 0.0, "none", 3, 0.5, &f.row,
                                     &f.column, &f.angle, &f.scale, &f.score),
             kErrEmptyObject);

    // Control values out of range or of the wrong kind.
    QCOMPARE(create_scaled_shape_model_xld(circle, 11, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto", "use_polarity",
                                           10, &handle),
             kErrWrongValue1);
    QCOMPARE(create_scaled_shape_model_xld(circle, 3, 0.0, -1.0, "auto", 0.9, 1.1, "auto", "auto", "use_polarity",
                                           10, &handle),
             kErrWrongValue3);
    QCOMPARE(create_scaled_shape_model_xld(circle, 3, 0.0, 0.0, "auto", 0.0, 1.1, "auto", "auto", "use_polarity", 10,
                                           &handle),
             kErrWrongValue5);
    QCOMPARE(create_scaled_shape_model_xld(circle, 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "fastest", "use_polarity",
                                           10, &handle),
             kErrWrongValue8);
    QCOMPARE(create_scaled_shape_model_xld(circle, 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto", "polarity", 10,
                                           &handle),
             kErrWrongValue9);
    QCOMPARE(create_scaled_shape_model_xld(circle, 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto", "use_polarity",
                                           "high", &handle),
             kErrWrongValue10);
    // Templates from pictures take a contrast as parameter 10, so the minimum contrast moves to
    // 11, whereas for contours it is 10.
    QCOMPARE(create_scaled_shape_model(crossTemplate(), 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto",
                                       "use_polarity", HTuple("auto_contrast_hyst"), 10, &handle),
             kErrWrongValue10);
    QCOMPARE(create_scaled_shape_model(crossTemplate(), 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto",
                                       "use_polarity", 30, -2, &handle),
             kErrWrongValue11);
    // Four contrast values give a wrong count, a different code from a single value that is out of
    // range.
    QCOMPARE(create_scaled_shape_model(crossTemplate(), 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto",
                                       "use_polarity", HTuple(std::vector<Hlong>{10, 20, 5, 1}), 10, &handle),
             kErrWrongCount10);
    QCOMPARE(handle, HTuple(777));

    // Holds the other arguments at valid values, so each call below has one wrong argument. It
    // writes into f, whose row must still be -3.0 at the end.
    auto find = [&](const HTuple &minScore, const HTuple &subPixel, const HTuple &levels, const HTuple &greediness) {
        return find_scaled_shape_model(image, model, 0.0, 0.0, 0.95, 1.05, minScore, 1, 0.0, subPixel, levels,
                                       greediness, &f.row, &f.column, &f.angle, &f.scale, &f.score);
    };
    QCOMPARE(find(1.5, "none", 3, 0.5), kErrWrongValue6);
    // Text for the score is a wrong type, while an unknown word for the sub-pixel mode, where text
    // belongs, is a wrong value.
    QCOMPARE(find("high", "none", 3, 0.5), kErrWrongType6);
    QCOMPARE(find(0.7, "cubic", 3, 0.5), kErrWrongValue9);
    QCOMPARE(find(0.7, "none", 12, 0.5), kErrWrongValue10);
    // The second number names the lowest level to track matches down to. Starting at level 2 and
    // ending at the higher level 3 contradicts itself.
    QCOMPARE(find(0.7, "none", HTuple(std::vector<Hlong>{2, 3}), 0.5), kErrWrongValue10);
    QCOMPARE(find(0.7, "none", 3, 1.5), kErrWrongValue11);
    QCOMPARE(f.row, HTuple(-3.0));
    HTuple text;
    get_error_text(kErrWrongValue11, &text);
    QCOMPARE(QString::fromStdString(text.S()), QStringLiteral("Wrong value of control parameter 11"));

    // A model made from a picture needs one channel unless the metric ignores colours.
    Hobject rgb;
    // The three channels are identical, so nothing but their number can be the reason for the
    // refusal.
    compose3(image, image, image, &rgb);
    QCOMPARE(create_scaled_shape_model(reduced(rgb, 20, 20, 180, 180), 3, 0.0, 0.0, "auto", 0.9, 1.1, "auto", "auto",
                                       "use_polarity", 30, 10, &handle),
             kErrWrongChannelCount);
    clear_shape_model(model);
}

// Clearing frees the model but leaves the number in the caller's tuple. Each later use of that
// number must fail cleanly, a second clear included.
void tst_HalconShapeModel::clearedHandle()
{
    const HTuple model = circleModel("use_polarity");
    QCOMPARE(clear_shape_model(model), kSuccess);
    Found f;
    HTuple row;
    Hobject contours;
    QCOMPARE(clear_shape_model(model), kErrInvalidHandle);
    QCOMPARE(findCircle(ShapeMatchPictures::render(Scene()), model, &f), kErrInvalidHandle);
    QCOMPARE(get_shape_model_origin(model, &row, &row), kErrInvalidHandle);
    QCOMPARE(get_shape_model_contours(&contours, model, 1), kErrInvalidHandle);
    QCOMPARE(set_shape_model_param(model, "timeout", 10), kErrInvalidHandle);
    // A text and an empty tuple are refused for their form, with codes different from that of a
    // handle which is no longer valid.
    QCOMPARE(clear_shape_model(HTuple("model")), kErrWrongType1);
    QCOMPARE(clear_shape_model(HTuple()), kErrWrongCount1);
    // A new model never reuses a cleared handle.
    const HTuple next = circleModel("use_polarity");
    // If numbers were reused, an old handle kept somewhere would silently reach the new model
    // instead of failing.
    QVERIFY(next.L() != model.L());
    clear_shape_model(next);
}

void tst_HalconShapeModel::concurrentSearches()
{
    // Each worker owns its model; searches in parallel give what they give alone.
    const HTuple circle = circleModel("ignore_local_polarity");
    const HTuple cross = crossModel("use_polarity");
    Item markPose;
    markPose.row = 120.6;
    markPose.column = 170.2;
    markPose.scale = 1.03;
    Item crossPose;
    crossPose.row = 201.1;
    crossPose.column = 188.4;
    crossPose.angle = -6.0 * kDeg;
    const Hobject markImage = ShapeMatchPictures::render(sceneFor(false, QStringLiteral("split"), markPose, 21));
    const Hobject crossImage = ShapeMatchPictures::render(sceneFor(true, QStringLiteral("dark"), crossPose, 22));
    Found markAlone, crossAlone;
    // The searches run alone first, and their results are the measure for the parallel ones.
    QCOMPARE(findCircle(markImage, circle, &markAlone), kSuccess);
    QCOMPARE(findCross(crossImage, cross, &crossAlone), kSuccess);
    // Each worker writes only to its own arrays, one slot per pass, so the two threads share no
    // results and need no lock.
    Found markResults[3], crossResults[3];
    Herror markErrors[3] = {}, crossErrors[3] = {};
    {
        // Captures by reference, so the models, pictures and arrays must outlive the thread. The
        // worker only stores results, and the checks stay in the test's own thread.
        std::thread markWorker([&] {
            for (int i = 0; i < 3; ++i)
                markErrors[i] = findCircle(markImage, circle, &markResults[i]);
        });
        std::thread crossWorker([&] {
            for (int i = 0; i < 3; ++i)
                crossErrors[i] = findCross(crossImage, cross, &crossResults[i]);
        });
        // Both joins must come before the results are read. They also have to come before the
        // thread objects go out of scope, as destroying a std::thread that is still joinable ends
        // the program.
        markWorker.join();
        crossWorker.join();
    }
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(markErrors[i], kSuccess);
        QCOMPARE(crossErrors[i], kSuccess);
        // Compared without a tolerance, so even a small influence of one search on the other would
        // show.
        QCOMPARE(markResults[i].row, markAlone.row);
        QCOMPARE(crossResults[i].column, crossAlone.column);
    }
    clear_shape_model(circle);
    clear_shape_model(cross);
}

// Supplies main() with an application object that needs no display. The moc file is included after
// it because a class with Q_OBJECT defined in a source file needs its generated code in the same
// file.
QTEST_GUILESS_MAIN(tst_HalconShapeModel)
#include "tst_HalconShapeModel.moc"
