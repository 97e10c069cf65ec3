/*
 * Checks how colony colours are judged, from the arithmetic of the channel limits up to a whole
 * analysis run. Synthetic pictures of known grey values go into a ColonyPropertiesAnalysis wired
 * to fakes, and the expected numbers follow from pixel counts on a 20 x 20 colony. Colour model 1
 * is fed through setThresholdRegions and scores red, green and blue; colour model 2 is fed through
 * setThresholdImages with six pictures and three regions and works with area shares. The fixture
 * keeps one analysis object for the whole run, so init() renews the fakes and default settings
 * before a test, and a test then calls setUp() with its own settings before handing over its
 * pictures.
 */
#include "ColonyEngineFakes.h"

#include "CalculateColorThresholdLimits.h"
#include "ColonyPropertiesAnalysis.h"
#include "ColonySettingsData.h"

#include <Halcon.h>

#include <QtTest>

#include <cmath>
#include <limits>

using namespace ColonyEngineFakes;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;

// A 20 x 20 pixel colony: the filled region of this contour is rows and columns 100 to 119.
Halcon::Hobject squareColony()
{
    // The first point is repeated at the end to close the outline. The corner coordinates belong
    // to the colony themselves, which gives 20 rows and 20 columns, 400 pixels; the area shares
    // expected further down depend on that count.
    Halcon::Hobject contour;
    Halcon::gen_contour_polygon_xld(&contour, Halcon::HTuple(std::vector<double>{100, 100, 119, 119, 100}),
                                    Halcon::HTuple(std::vector<double>{100, 119, 119, 100, 100}));
    return contour;
}

Halcon::Hobject plain(int grey)
{
    // An empty disc list leaves a uniform picture, so minimum, mean, median and percentiles of a
    // colony are the same known number.
    return discPicture(kWidth, kHeight, grey, {});
}

Halcon::Hobject rectangle(int row1, int column1, int row2, int column2)
{
    Halcon::Hobject region;
    // Both corners are inclusive, hence the kHeight - 1 and kWidth - 1 in the calls that cover the
    // full picture.
    Halcon::gen_rectangle1(&region, row1, column1, row2, column2);
    return region;
}

} // namespace

// QtTest finds the tests through the private slots. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row, so the two must be renamed together.
class tst_ColorThresholds : public QObject {
    Q_OBJECT
private slots:
    void init();

    void limits_data();
    void limits();

    void rgbModel_data();
    void rgbModel();
    void rgbModelTakesTheDarkestPixel();

    void hsiMeasure_data();
    void hsiMeasure();
    void hsiThreshold_data();
    void hsiThreshold();
    void hsiThresholdDraws();
    void emptyColonyHasNoColourShare();

    void colourModelsInAnalysis_data();
    void colourModelsInAnalysis();
    void hsiRegionsDrawnInColonyOrder();

private:
    void setUp(const ColonySettingsData& data);

    // The analysis is given the address of this member, not of a test's local settings, so the
    // object it points to outlives the test function.
    ColonySettingsData m_data;
    FakeHalconView m_view{300.0};
    FakeColonies m_colonies;
    FakeCancellation m_cancellation;
    FakeProgress m_progress;
    FakePlateCoordinates m_coordinates;
    ColonyPropertiesAnalysis m_analysis;
};

// QtTest calls this before each test function and each data row. Tests that count drawn objects or
// colonies, such as the four additions in hsiThresholdDraws, rely on starting with empty fakes.
void tst_ColorThresholds::init()
{
    // Assigning a new fake into the member empties it but keeps its address, so pointers given to
    // the analysis earlier still refer to a living object.
    m_view = FakeHalconView(300.0);
    m_colonies = FakeColonies();
    m_progress = FakeProgress();
    m_coordinates = FakePlateCoordinates();
    m_analysis.init(&m_view, &m_colonies, &m_cancellation, static_cast<IPlateCoordinates*>(&m_coordinates), nullptr,
                    &m_progress);
    setUp(ColonySettingsData());
}

// Tests call this a second time after init() has applied the defaults. It replaces the settings
// and the input picture but leaves the fakes alone; colour pictures are handed over afterwards by
// the test itself.
void tst_ColorThresholds::setUp(const ColonySettingsData& data)
{
    m_data = data;
    m_analysis.setSettings(&m_data);
    m_analysis.setInputObjects(plain(200), Halcon::Hobject());
}

void tst_ColorThresholds::limits_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("startPercent");
    QTest::addColumn<double>("endPercent");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    // The percentage is taken of the full scale 255, not of the limit. Here 10 - 25.5 = -15.5
    // rounds down to -16, and hue, being circular, continues at -16 + 256 = 240. A minimum above
    // the maximum is therefore a valid hue range that runs through zero.
    QTest::newRow("hue lower limit wraps") << "hue" << 10.0 << 100.0 << 10.0 << 0.0 << 240 << 100;
    // 250 + 12.75 = 262.75 rounds up to 263, which wraps to 263 - 256 = 7.
    QTest::newRow("hue upper limit wraps") << "hue" << 100.0 << 250.0 << 0.0 << 5.0 << 100 << 7;
    // 100 - 25.5 = 74.5 goes down to 74 and 150 + 25.5 = 175.5 goes up to 176, so rounding widens
    // the range.
    QTest::newRow("hue inside") << "hue" << 100.0 << 150.0 << 10.0 << 10.0 << 74 << 176;
    // A percentage outside 0 to 100 is not calculated with: it opens its own end of the range
    // completely, to 0 at the start or 255 at the end, and leaves the other end as it was.
    QTest::newRow("start percent -1 opens the start") << "hue" << 100.0 << 150.0 << -1.0 << 0.0 << 0 << 150;
    QTest::newRow("start percent 101 opens the start") << "hue" << 100.0 << 150.0 << 101.0 << 0.0 << 0 << 150;
    QTest::newRow("end percent outside opens the end") << "hue" << 100.0 << 150.0 << 0.0 << 100.5 << 100 << 255;
    // 100 is the last percentage still calculated with: 200 - 255 = -55 wraps to 201. The step of
    // 256 shows here, since wrapping by 255 would give 200.
    QTest::newRow("percent 100 is used") << "hue" << 200.0 << 150.0 << 100.0 << 0.0 << 201 << 150;
    QTest::newRow("fractions round outward") << "hue" << 100.4 << 150.2 << 0.0 << 0.0 << 100 << 151;
    // Saturation is not circular: 5 - 25.5 lies below zero and stops at 0, where hue would have
    // wrapped round to the upper end.
    QTest::newRow("saturation clamps below") << "saturation" << 5.0 << 100.0 << 10.0 << 0.0 << 0 << 100;
    QTest::newRow("saturation clamps above") << "saturation" << 5.0 << 250.0 << 0.0 << 5.0 << 5 << 255;
    QTest::newRow("saturation percent 100") << "saturation" << 200.0 << 220.0 << 100.0 << 100.0 << 0 << 255;
    QTest::newRow("intensity clamps") << "intensity" << 3.0 << 252.0 << 50.0 << 50.0 << 0 << 255;
    QTest::newRow("intensity inside") << "intensity" << 100.0 << 150.0 << 10.0 << 10.0 << 74 << 176;
    // A start that is not a number opens the lower end to 0, although its percentage of 10 is
    // valid. The upper limit is still calculated normally.
    QTest::newRow("start not a number") << "intensity" << std::numeric_limits<double>::quiet_NaN() << 150.0 << 10.0
                                        << 0.0 << 0 << 150;
    QTest::newRow("percent not a number") << "hue" << 100.0 << 150.0 << std::numeric_limits<double>::quiet_NaN()
                                          << std::numeric_limits<double>::quiet_NaN() << 0 << 255;
}

void tst_ColorThresholds::limits()
{
    QFETCH(QString, channel);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, startPercent);
    QFETCH(double, endPercent);
    QFETCH(int, minimum);
    QFETCH(int, maximum);

    // The channels not under test get a range that must come out unchanged.
    double values[3][4] = {{20, 30, 0, 0}, {40, 50, 0, 0}, {60, 70, 0, 0}};
    // Index of the channel in the order hue, saturation, intensity, which is also the order of the
    // rows in values and of the minimum and maximum pairs in limits.
    const int tested = channel == QLatin1String("hue") ? 0 : channel == QLatin1String("saturation") ? 1 : 2;
    values[tested][0] = start;
    values[tested][1] = end;
    values[tested][2] = startPercent;
    values[tested][3] = endPercent;
    // No expected limit is negative, so an output the function forgets to write shows up as -9.
    int limits[6] = {-9, -9, -9, -9, -9, -9};
    CalculateColorThresholdLimits(values[0][0], values[0][1], values[0][2], values[0][3], 255.0, values[1][0],
                                  values[1][1], values[1][2], values[1][3], 255.0, values[2][0], values[2][1],
                                  values[2][2], values[2][3], 255.0, limits[0], limits[1], limits[2], limits[3],
                                  limits[4], limits[5]);
    // With both percentages 0 and whole-number limits nothing is widened or rounded, so a
    // difference here means that one channel leaks into another.
    const int untouched[6] = {20, 30, 40, 50, 60, 70};
    for (int c = 0; c < 3; ++c) {
        if (c == tested) {
            QCOMPARE(limits[2 * c], minimum);
            QCOMPARE(limits[2 * c + 1], maximum);
        } else {
            QCOMPARE(limits[2 * c], untouched[2 * c]);
            QCOMPARE(limits[2 * c + 1], untouched[2 * c + 1]);
        }
    }
}

void tst_ColorThresholds::rgbModel_data()
{
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<double>("redScore");
    QTest::addColumn<double>("greenScore");

    // Red not inverse: Min 130, MaxNorm 255. Red inverse: MinNorm 20, Max 100.
    // Green (not inverse): Min 0, MaxNorm 255, so every value passes with score v / 255.
    QTest::newRow("red at Min passes with 0") << false << 130 << 51 << true << 0.0 << 0.2;
    // Green is 255 here, so both channels reach the top of their score range in the same row.
    QTest::newRow("red at MaxNorm scores 1") << false << 255 << 255 << true << 1.0 << 1.0;
    // (192 - 130) / (255 - 130) = 62 / 125 = 0.496.
    QTest::newRow("red half way") << false << 192 << 0 << true << 62.0 / 125.0 << 0.0;
    // Green alone would score 1 at 255. One channel outside its limit fails the colony and sets
    // the scores of the other channels to 0 as well.
    QTest::newRow("red below Min fails all") << false << 129 << 255 << false << 0.0 << 0.0;
    QTest::newRow("inverse, at MinNorm scores 1") << true << 20 << 51 << true << 1.0 << 0.2;
    // The inverse score falls from 1 at MinNorm to 0 at Max. Darker than MinNorm still passes and
    // is capped at 1 instead of growing to (100 - 5) / 80.
    QTest::newRow("inverse, below MinNorm scores 1") << true << 5 << 51 << true << 1.0 << 0.2;
    // (100 - 60) / (100 - 20) = 0.5.
    QTest::newRow("inverse, half way") << true << 60 << 51 << true << 0.5 << 0.2;
    QTest::newRow("inverse, at Max passes with 0") << true << 100 << 51 << true << 0.0 << 0.2;
    QTest::newRow("inverse, above Max fails all") << true << 101 << 255 << false << 0.0 << 0.0;
}

void tst_ColorThresholds::rgbModel()
{
    QFETCH(bool, inverse);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(bool, passed);
    QFETCH(double, redScore);
    QFETCH(double, greenScore);

    ColonySettingsData data;
    data.ColorModel = 1;
    // Only the inverse limits of red are set here. Min 130, MaxNorm 255 and the limits of green
    // and blue come from the defaults of ColonySettingsData, so changing those defaults changes
    // the expected scores.
    data.Colony.ThresholdColorRedInverse = inverse;
    data.Colony.ThresholdColorRedMinNorm = 20.0;
    data.Colony.ThresholdColorRedMax = 100.0;
    setUp(data);
    m_analysis.setThresholdRegions(plain(red), plain(green), plain(255));

    // Starts as the opposite of the expected verdict, so the comparison fails if the method leaves
    // it unwritten. The -1 in the values and scores serves the same purpose.
    bool isPassed = !passed;
    double values[3] = {-1, -1, -1};
    double scores[3] = {-1, -1, -1};
    // A colony that fails its colour still returns 0: the verdict travels in isPassed, and the
    // return value reports whether the evaluation itself worked.
    QCOMPARE(m_analysis.evaluateRgbColor(squareColony(), isPassed, values[0], values[1], values[2], scores[0],
                                         scores[1], scores[2]),
             Errors::Type_Error(0));
    QCOMPARE(isPassed, passed);
    QCOMPARE(values[0], double(red));
    QCOMPARE(values[1], double(green));
    QCOMPARE(values[2], 255.0);
    QVERIFY2(std::abs(scores[0] - redScore) < 1e-12, qPrintable(QString::number(scores[0])));
    QVERIFY2(std::abs(scores[1] - greenScore) < 1e-12, qPrintable(QString::number(scores[1])));
    // Blue is 255 in each row and would score 1, so it drops to 0 just when red fails the colony.
    QCOMPARE(scores[2], passed ? 1.0 : 0.0);
}

void tst_ColorThresholds::rgbModelTakesTheDarkestPixel()
{
    ColonySettingsData data;
    data.ColorModel = 1;
    setUp(data);
    // A single dark pixel inside the colony decides. The mean would be 219.75 and pass the minimum
    // of 130, whereas the darkest value 120 fails it.
    const Halcon::Hobject red = HalconTestPictures::grayImage(kWidth, kHeight, [](int row, int column) {
        return row == 110 && column == 105 ? 120 : 220;
    });
    m_analysis.setThresholdRegions(red, plain(255), plain(255));
    bool passed = true;
    double r = 0, g = 0, b = 0, rs = 0, gs = 0, bs = 0;
    QCOMPARE(m_analysis.evaluateRgbColor(squareColony(), passed, r, g, b, rs, gs, bs), Errors::Type_Error(0));
    QCOMPARE(r, 120.0);
    QVERIFY(!passed);
}

void tst_ColorThresholds::hsiMeasure_data()
{
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<int>("hueA"); // 60 % of the colony
    QTest::addColumn<int>("hueB"); // 40 %
    QTest::addColumn<double>("hue");
    QTest::addColumn<bool>("wraps");

    // 0.6 x 30 + 0.4 x 240 = 114.
    QTest::newRow("1 mean") << 1 << 30 << 240 << 0.6 * 30 + 0.4 * 240 << false;
    // With hues near both ends of the scale the mean would be 102, a hue found nowhere in the
    // colony. The median is taken instead and falls on the 60 % majority, 10.
    QTest::newRow("1 median when the hue wraps") << 1 << 10 << 240 << 10.0 << true;
    // With 45 % cut off at either end, the 45 % and 55 % points both lie in the 60 % that have hue
    // 30, so their middle is 30.
    QTest::newRow("2 middle of 45 % percentiles") << 2 << 30 << 240 << 30.0 << false;
    QTest::newRow("2, wrapping changes nothing") << 2 << 10 << 240 << 10.0 << true;
    QTest::newRow("3 maximum") << 3 << 30 << 240 << 240.0 << false;
    QTest::newRow("4 minimum") << 4 << 30 << 240 << 30.0 << false;
    // This row and the next pin the edges of the wrap test: a lowest hue of 25 beside 240, or a
    // highest hue of 230 beside 10, does not count as wrapping and the plain mean stays in use.
    QTest::newRow("no wrap at 25") << 1 << 25 << 240 << 0.6 * 25 + 0.4 * 240 << false;
    QTest::newRow("no wrap at 230") << 1 << 10 << 230 << 0.6 * 10 + 0.4 * 230 << false;
}

void tst_ColorThresholds::hsiMeasure()
{
    QFETCH(int, algorithm);
    QFETCH(int, hueA);
    QFETCH(int, hueB);
    QFETCH(double, hue);
    QFETCH(bool, wraps);

    ColonySettingsData data;
    data.ColorModel = 2;
    data.ColonyColor.MeasureAlgorithm = algorithm;
    setUp(data);
    // The colony spans columns 100 to 119, so the split at 112 gives 12 of 20 columns to hueA and
    // 8 to hueB, the 60 % and 40 % of the table.
    const Halcon::Hobject huePicture = HalconTestPictures::grayImage(
        kWidth, kHeight, [&](int, int column) { return column < 112 ? hueA : hueB; });
    const Halcon::Hobject everything = rectangle(0, 0, kHeight - 1, kWidth - 1);
    // The order is red, green, blue, hue, saturation, intensity, then the regions for hue,
    // saturation and intensity. Different greys in the pictures make a swapped channel visible.
    m_analysis.setThresholdImages({plain(11), plain(22), plain(33), huePicture, plain(77), plain(88), everything,
                                   everything, everything});

    double values[6] = {-1, -1, -1, -1, -1, -1};
    bool hueWraps = !wraps;
    QCOMPARE(m_analysis.measureHsiColor(squareColony(), values[0], values[1], values[2], values[3], values[4],
                                        values[5], hueWraps),
             Errors::Type_Error(0));
    QCOMPARE(hueWraps, wraps);
    QVERIFY2(std::abs(values[0] - hue) < 1e-9, qPrintable(QString::number(values[0])));
    // The outputs come in another order than the pictures go in: hue, saturation, intensity first,
    // then red, green, blue.
    const double others[5] = {77, 88, 11, 22, 33};
    for (int k = 0; k < 5; ++k)
        QCOMPARE(values[k + 1], others[k]);

    // The numbers 1 to 4 are the known algorithms; 5 must be reported as error 3. Settings and
    // pictures are handed over again so that the algorithm number is all that differs from the
    // call before.
    data.ColonyColor.MeasureAlgorithm = 5;
    setUp(data);
    m_analysis.setThresholdImages({plain(11), plain(22), plain(33), huePicture, plain(77), plain(88), everything,
                                   everything, everything});
    QCOMPARE(m_analysis.measureHsiColor(squareColony(), values[0], values[1], values[2], values[3], values[4],
                                        values[5], hueWraps),
             Errors::Type_Error(3));
}

void tst_ColorThresholds::hsiThreshold_data()
{
    QTest::addColumn<bool>("hueUsed");
    QTest::addColumn<bool>("saturationUsed");
    QTest::addColumn<bool>("intensityUsed");
    QTest::addColumn<bool>("rangeGoods");
    QTest::addColumn<double>("combinedPercent");
    QTest::addColumn<double>("areaPercent");
    QTest::addColumn<bool>("passed");

    // Of the 400 colony pixels the hue range holds 80 %, the saturation range 50 % (40 % of
    // the colony lies in both), the intensity range all.
    QTest::newRow("hue, 80 % in range") << true << false << false << true << 50.0 << 80.0 << true;
    QTest::newRow("hue, range is the bad one") << true << false << false << false << 50.0 << 80.0 << false;
    QTest::newRow("hue and saturation, 40 %") << true << true << false << true << 50.0 << 40.0 << false;
    // 40 % against a limit of 40 passes, so the comparison is greater than or equal.
    QTest::newRow("limit is inclusive") << true << true << false << true << 40.0 << 40.0 << true;
    QTest::newRow("saturation and intensity") << false << true << true << true << 50.0 << 50.0 << true;
    QTest::newRow("intensity, 100 %") << false << false << true << true << 100.0 << 100.0 << true;
    // With no channel used the combined share is 0 %, not 100 %. It misses even a limit of 0.1, so
    // the colony fails for a good range and passes for a bad one in the next row.
    QTest::newRow("none used, 0 %") << false << false << false << true << 0.1 << 0.0 << false;
    QTest::newRow("none used, bad range") << false << false << false << false << 50.0 << 0.0 << true;
}

void tst_ColorThresholds::hsiThreshold()
{
    QFETCH(bool, hueUsed);
    QFETCH(bool, saturationUsed);
    QFETCH(bool, intensityUsed);
    QFETCH(bool, rangeGoods);
    QFETCH(double, combinedPercent);
    QFETCH(double, areaPercent);
    QFETCH(bool, passed);

    ColonySettingsData data;
    data.ColorModel = 2;
    data.ColonyColor.HueUsed = hueUsed;
    data.ColonyColor.SaturationUsed = saturationUsed;
    data.ColonyColor.IntensityUsed = intensityUsed;
    data.ColonyColor.RangeGoods = rangeGoods;
    data.ColonyColor.CombinedAreaPercent = combinedPercent;
    setUp(data);
    // Hue reaches column 115 and so holds 16 of the 20 colony columns, 320 pixels. Saturation
    // reaches row 109 and holds 10 of 20 rows, 200 pixels. They share 16 x 10 = 160 pixels, which
    // is 40 %.
    m_analysis.setThresholdImages({plain(11), plain(22), plain(33), plain(44), plain(55), plain(66),
                                   rectangle(0, 0, kHeight - 1, 115), rectangle(0, 0, 109, kWidth - 1),
                                   rectangle(0, 0, kHeight - 1, kWidth - 1)});

    bool isPassed = !passed;
    double values[7] = {-1, -1, -1, -1, -1, -1, -1};
    Errors::Type_Error errorCode = -1;
    QCOMPARE(m_analysis.thresholdColony(squareColony(), isPassed, values[0], values[1], values[2], values[3],
                                        values[4], values[5], values[6], errorCode),
             Errors::Type_Error(0));
    QCOMPARE(values[6], areaPercent);
    QCOMPARE(isPassed, passed);
    QCOMPARE(errorCode, Errors::Type_Error(0));
    // Default MeasureAlgorithm 2 on uniform pictures.
    const double expected[6] = {44, 55, 66, 11, 22, 33};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(values[k], expected[k]);
}

void tst_ColorThresholds::hsiThresholdDraws()
{
    ColonySettingsData data;
    data.ColorModel = 2;
    data.ColonyColor.SaturationUsed = true;
    setUp(data);
    m_analysis.setThresholdImages({plain(11), plain(22), plain(33), plain(44), plain(55), plain(66),
                                   rectangle(0, 0, kHeight - 1, 115), rectangle(0, 0, 109, kWidth - 1),
                                   rectangle(0, 0, kHeight - 1, kWidth - 1)});
    bool passed = false;
    double v[7];
    Errors::Type_Error errorCode = 0;
    QCOMPARE(m_analysis.thresholdColony(squareColony(), passed, v[0], v[1], v[2], v[3], v[4], v[5], v[6], errorCode),
             Errors::Type_Error(0));

    struct Expected {
        const char* name;
        const char* color;
        Halcon::Hlong area;
    };
    // The areas are those of the regions cut to the colony, not of the large rectangles passed in.
    // Combined is 16 x 10 = 160, the part common to hue and saturation; hue takes part through the
    // default settings. The order of the entries is the order of drawing.
    const Expected expected[] = {{"HalconObject_Colonies_Threshold_Hue.0.", "yellow", 320},
                                 {"HalconObject_Colonies_Threshold_Saturation.0.", "blue", 200},
                                 {"HalconObject_Colonies_Threshold_Intensity.0.", "cadet blue", 400},
                                 {"HalconObject_Colonies_Threshold_Combined.0.", "dark green", 160}};
    QCOMPARE(int(m_view.added.size()), 4);
    for (int i = 0; i < 4; ++i) {
        const FakeHalconView::Added& a = m_view.added[size_t(i)];
        QCOMPARE(a.name, QString::fromLatin1(expected[i].name));
        QCOMPARE(a.color, QString::fromLatin1(expected[i].color));
        QCOMPARE(a.mode, QStringLiteral("fill"));
        QCOMPARE(a.width, 1);
        QVERIFY(!a.selectable);
        Halcon::HTuple area, row, column;
        QCOMPARE(Halcon::area_center(a.object, &area, &row, &column), Halcon::kSuccess);
        QCOMPARE(area.L(), expected[i].area);
    }
    // The four regions are added first and the view is refreshed once for them together.
    QCOMPARE(m_view.updates, 1);
}

void tst_ColorThresholds::emptyColonyHasNoColourShare()
{
    ColonySettingsData data;
    data.ColorModel = 2;
    setUp(data);
    const Halcon::Hobject everything = rectangle(0, 0, kHeight - 1, kWidth - 1);
    m_analysis.setThresholdImages({plain(11), plain(22), plain(33), plain(44), plain(55), plain(66), everything,
                                   everything, everything});
    // A colony region without pixels (the layer fills every contour with at least one pixel,
    // so it is handed in as a region).
    Halcon::Hobject empty;
    // Two rectangles that do not touch give one region object with no pixels, which differs from
    // having no object at all; the count of 1 below makes sure of that.
    QCOMPARE(Halcon::intersection(rectangle(0, 0, 5, 5), rectangle(10, 10, 15, 15), &empty), Halcon::kSuccess);
    QCOMPARE(empty.CountObj(), Halcon::Hlong(1));
    for (bool rangeGoods : {true, false}) {
        data.ColonyColor.RangeGoods = rangeGoods;
        // Only the member is changed, without a new setSettings(). The test relies on the analysis
        // reading the settings through the pointer it was given.
        m_data = data;
        // The expected verdict is the reverse of RangeGoods, so this start value is the wrong one
        // on purpose.
        bool passed = rangeGoods;
        double v[7] = {-1, -1, -1, -1, -1, -1, -1};
        Errors::Type_Error errorCode = -1;
        QCOMPARE(m_analysis.thresholdColonyRegion(empty, passed, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                                  errorCode),
                 Errors::Type_Error(0));
        QCOMPARE(v[6], 0.0);
        // A share of 0 out of 0 pixels, or a mean over no pixels, would be not a number; the
        // outputs must be ordinary numbers instead.
        for (double value : v)
            QVERIFY(std::isfinite(value));
        // Not in range: only a bad range lets it pass.
        QCOMPARE(passed, !rangeGoods);
    }

    // Without a contour there is no colony to judge: an error, with every output preset.
    bool passed = true;
    double v[7] = {-1, -1, -1, -1, -1, -1, -1};
    Errors::Type_Error errorCode = -1;
    QCOMPARE(m_analysis.thresholdColony(Halcon::Hobject(), passed, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                        errorCode),
             Errors::Type_Error(Halcon::kErrEmptyObject));
    QVERIFY(!passed);
    for (double value : v)
        QCOMPARE(value, 0.0);
}

void tst_ColorThresholds::colourModelsInAnalysis_data()
{
    QTest::addColumn<int>("colorModel");
    QTest::addColumn<int>("red");
    QTest::addColumn<bool>("colorPassed");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("intensity");
    QTest::addColumn<double>("redLoading");

    // RGB (200, 100, 50): Qt's HSV 20, 191, 200. Red weight 0.1 with the default property
    // weights: factor 100 / 1.1, red score (200 - 130) / 125.
    QTest::newRow("rgb, passes") << 1 << 200 << true << 20.0 << 191.0 << 200.0 << 0.1 * (70.0 / 125.0) * 100.0 / 1.1;
    // Red 100 is below the minimum of 130. RGB (100, 100, 50) gives hue 60, saturation 127.5
    // rounded to 128, and value 100.
    QTest::newRow("rgb, red too low") << 1 << 100 << false << 60.0 << 128.0 << 100.0 << 0.0;
    // In the HSI rows hue, saturation and intensity are read from the uniform pictures 44, 55 and
    // 66, whatever red is, and red adds no loading.
    QTest::newRow("hsi, passes") << 2 << 200 << true << 44.0 << 55.0 << 66.0 << 0.0;
    QTest::newRow("hsi, outside the range") << 2 << 100 << false << 44.0 << 55.0 << 66.0 << 0.0;
}

void tst_ColorThresholds::colourModelsInAnalysis()
{
    QFETCH(int, colorModel);
    QFETCH(int, red);
    QFETCH(bool, colorPassed);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, intensity);
    QFETCH(double, redLoading);

    ColonySettingsData data;
    data.ColorModel = colorModel;
    data.Colony.ThresholdColorRedWeight = 0.1;
    setUp(data);
    if (colorModel == 1) {
        m_analysis.setThresholdRegions(plain(red), plain(100), plain(50));
    } else {
        // The hue range covers the picture only where red is 200 in the RGB rows above.
        const Halcon::Hobject hueRegion = red == 200 ? rectangle(0, 0, kHeight - 1, kWidth - 1) : rectangle(0, 0, 1, 1);
        const Halcon::Hobject everything = rectangle(0, 0, kHeight - 1, kWidth - 1);
        m_analysis.setThresholdImages({plain(red), plain(100), plain(50), plain(44), plain(55), plain(66), hueRegion,
                                       everything, everything});
    }

    Halcon::Hobject outline;
    // Centred in the picture with half lengths 140 and 90, the outline spans columns 10 to 290 and
    // rows 10 to 190, with the colony well inside.
    Halcon::gen_rectangle2_contour_xld(&outline, 100.0, 150.0, 0.0, 140.0, 90.0);
    QCOMPARE(m_analysis.analyse(circleContour(100.0, 150.0, 10.0), outline, 0.0, false, 4, false),
             Errors::Type_Error(0));
    QCOMPARE(int(m_colonies.items.size()), 1);
    const ImageColony& c = m_colonies.items[0];
    // Properties and colour are judged separately: this holds in all four rows, so a colony that
    // is not good here was turned down by its colour alone.
    QVERIFY(c.PropertiesPassed);
    QCOMPARE(c.ColorPassed, colorPassed);
    QCOMPARE(c.IsGoodColony, colorPassed);
    QCOMPARE(c.ColorRed, double(red));
    QCOMPARE(c.ColorHue, hue);
    QCOMPARE(c.ColorSaturation, saturation);
    QCOMPARE(c.ColorIntensity, intensity);
    QVERIFY2(std::abs(c.LoadingColorRed_pct - redLoading) < 1e-9, qPrintable(QString::number(c.LoadingColorRed_pct)));
    // The area share belongs to the HSI model and stays 0 for RGB, even when the colour passes.
    QCOMPARE(c.ColorArea_pct, colorModel == 2 && colorPassed ? 100.0 : 0.0);
    QCOMPARE(c.ErrorCode, Errors::Type_Error(0));
    if (!colorPassed) {
        // Passed its properties, failed its colour: marked with a cross of three resolutions.
        const FakeHalconView::Added* cross = m_view.find(c.Label + QStringLiteral("Center"));
        QVERIFY(cross);
        QCOMPARE(cross->color, QStringLiteral("light blue"));
        QVERIFY(cross->selectable);
        Halcon::Hobject first;
        // Halcon counts objects from 1, so this picks the first contour of the cross.
        Halcon::select_obj(cross->object, &first, 1);
        Halcon::HTuple length;
        Halcon::length_xld(first, &length);
        QVERIFY(std::abs(length.D() - 30.0) < 1e-6);
    }
}

void tst_ColorThresholds::hsiRegionsDrawnInColonyOrder()
{
    // The colonies are judged on several threads; the colour regions each one draws must
    // still reach the viewer colony by colony, in list order (by ascending column).
    ColonySettingsData data;
    data.ColorModel = ColonySettingsData::ColorModelHsi;
    setUp(data);
    const Halcon::Hobject everything = rectangle(0, 0, kHeight - 1, kWidth - 1);
    m_analysis.setThresholdImages({plain(200), plain(100), plain(50), plain(44), plain(55), plain(66), everything,
                                   everything, everything});
    std::vector<Halcon::Hobject> circles;
    for (int k = 0; k < 40; ++k)
        circles.push_back(circleContour(40.0 + 120.0 * (k % 2), 280.0 - 6.5 * k, 2.5));
    Halcon::Hobject outline;
    Halcon::gen_rectangle2_contour_xld(&outline, 100.0, 150.0, 0.0, 145.0, 95.0);
    Halcon::HTuple parallel, threads;
    // These are settings of the whole Halcon library, not of this analysis, so the old values are
    // kept and put back after the run.
    Halcon::get_system("parallelize_operators", &parallel);
    Halcon::get_system("thread_num", &threads);
    Halcon::set_system("parallelize_operators", "true");
    Halcon::set_system("thread_num", 3);
    // The result is stored and compared after the settings are restored. QCOMPARE leaves the
    // function on failure, and the changed thread settings would then stay in force for later
    // tests.
    const Errors::Type_Error result = m_analysis.analyse(concat(circles), outline, 0.0, false, 4, false);
    Halcon::set_system("parallelize_operators", parallel);
    Halcon::set_system("thread_num", threads);
    QCOMPARE(result, Errors::Type_Error(0));

    const std::vector<ImageColony>& colonies = m_analysis.colonies();
    QCOMPARE(int(colonies.size()), 40);
    std::vector<const FakeHalconView::Added*> hue;
    for (const FakeHalconView::Added& added : m_view.added) {
        // The 4 in the name is the number passed to analyse(); the direct calls in
        // hsiThresholdDraws give 0. The name is the same for all 40 colonies, so the position in
        // the list is what tells the regions apart.
        if (added.name == QStringLiteral("HalconObject_Colonies_Threshold_Hue.4."))
            hue.push_back(&added);
    }
    QCOMPARE(int(hue.size()), 40);
    for (size_t k = 0; k < hue.size(); ++k) {
        Halcon::HTuple area, row, column;
        QCOMPARE(Halcon::area_center(hue[k]->object, &area, &row, &column), Halcon::kSuccess);
        // Position X is the column and Y the row. Neighbours in the list lie 6.5 columns and 120
        // rows apart, so a tolerance of one pixel absorbs rounding but cannot accept a swapped
        // pair.
        QVERIFY2(std::abs(column.D() - colonies[k].PosX_px) < 1.0 && std::abs(row.D() - colonies[k].PosY_px) < 1.0,
                 qPrintable(QStringLiteral("region %1 at (%2, %3)").arg(k).arg(row.D()).arg(column.D())));
    }
}

// Runs the tests with a core application and without a GUI; the viewer is a fake. The moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ColorThresholds)
#include "tst_ColorThresholds.moc"
