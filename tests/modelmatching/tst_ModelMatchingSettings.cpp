/*
 * Checks how the cross model's settings record is written to XML and read back, from single values
 * up to whole damaged files. Most tests read a small document over a record that differs from the
 * defaults in every group, so a value that was kept can be told from one that was read or reset.
 * Reading has two answers that must be kept apart: a null element says the record's element is
 * absent, while a separate flag says whether its content was accepted. A refused tree leaves the
 * record as it was. The last test also builds a cross model from what was read and searches with
 * it.
 */
#include "ModelMatchingSetup.h"

#include <ModelMatchingErrors.h>
#include <ModelMatchingSettings.h>

#include <CrossModelAnswers.h>
#include <FileMutations.h>
#include <SettingsFileMutations.h>
#include <XML_Settings.h>

#include <QDomDocument>
#include <QtTest>

namespace {

// The record written under a "Settings" root, as text.
QString written(const ModelMatchingSettings& settings)
{
    QDomDocument document;
    document.appendChild(document.createElement(QStringLiteral("Settings")));
    // Copies of a QDomElement share one node, so what is written through this wrapper appears in
    // the document.
    XML_Settings_Element root(document.documentElement());
    settings.WriteXml(root);
    return document.toString();
}

// Reads the "ModelMatching" element of a document text into the record.
bool readInto(const QString& text, ModelMatchingSettings& settings)
{
    QDomDocument document;
    if (!document.setContent(text))
        return false;
    XML_Settings_Element root(document.documentElement());
    // True says only that the element was found. A tree refused for its content also gives true
    // here; tests that care about this pass the accepted flag to ReadXml themselves.
    return !settings.ReadXml(root).isNull();
}

// A record unlike the defaults in every group, with two regions.
ModelMatchingSettings changed()
{
    ModelMatchingSettings s;
    // The order is PositionX, PositionY, SizeX, SizeY, Angle. Several tests below rely on these
    // numbers as the values that must survive.
    s.SearchPosition = {12.5, 7.25, 40.0, 33.0, -15.0};
    s.SearchTolerance = {false, 4.5, 0.08, 45};
    // Used is false here while the filters below are used, so a row can show a switch changing in
    // either direction.
    s.Filter.Median = {true, 5};
    s.Filter.Shock = {true, 9};
    s.Filter.Emphasize = {true, 1};
    s.Analyse = {4, 0.55};
    s.Picture.MinContrast = 12;
    s.Model.ContrastLow = 10;
    s.Model.ContrastHigh = 30;
    s.Model.MinElementSize = 5;
    s.Model.MatchMetric = 2;
    // Each region starts with its type, 1 for a rectangle and 2 for an ellipse, followed by the
    // same five values as the search rectangle.
    s.Model.ROI = {{1, 30.0, 17.5, 40.0, 40.0, 0.0}, {2, 5.0, 6.0, 7.0, 8.0, 12.0}};
    return s;
}

int unitCount(const QDomElement& element)
{
    // Counts the element itself as well as everything below it, at any depth.
    int count = element.hasAttribute(QStringLiteral("Unit")) ? 1 : 0;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        count += unitCount(e);
    return count;
}

QString withModel(const QString& inner)
{
    // The text goes directly under ModelMatching, so it can hold any of the groups, not only
    // Model.
    return QStringLiteral("<Settings><ModelMatching>%1</ModelMatching></Settings>").arg(inner);
}

// The record in a file of its own, as its owner embeds it: a "ModelMatching" element under
// the root of a settings document.
struct ModelMatchingFile {
    ModelMatchingSettings settings;
    XML_Settings document{QStringLiteral("zelvorin"), QStringLiteral("1.1.0"), QStringLiteral("Settings"),
                          QStringLiteral("1.0"), QStringLiteral(".modelmatching"), nullptr};

    QString text()
    {
        // Starts a new document on each call, so the text holds the current settings and nothing
        // from an earlier save or load.
        XML_Settings_Element root = document.createDocument();
        settings.WriteXml(root);
        return document.toString();
    }
    bool save(const QString& path)
    {
        // Called for its effect, not its result: it rebuilds the document from the settings, and
        // the next line saves that document. Without it the file would hold whatever the document
        // held before.
        text();
        return document.save(path);
    }
    bool load(const QString& path)
    {
        QString text, version;
        if (!document.readFile(text, path))
            return false;
        XML_Settings_Element root = document.parse(text, version);
        // Starts as false, so a reader that never sets the flag counts as a refusal.
        bool accepted = false;
        // The order matters: the flag is tested last because ReadXml sets it, and ReadXml is not
        // called on a null root. The load succeeds only if the document parses, the element exists
        // and its content is accepted.
        return !root.isNull() && !settings.ReadXml(root, &accepted).isNull() && accepted;
    }
};

// What the stitcher does next with a record it read: the cross model made from the template
// with it, then searched in a view of the cross. A model that is made must be found, or be
// refused at once; one never found would keep each search waiting for its time-out.
QString crossSearch(const ModelMatchingSettings& read, bool* found = nullptr)
{
    ModelMatchingSetup setup;
    {
        // The lock lives only in this block. It protects the replacement of the record and is
        // released before the model is created.
        const auto lock = setup.facade->LockSettings();
        setup.settings = read;
    }
    // An empty text means no fault in all three checks; the first fault found ends the run and is
    // returned.
    if (const QString fault = CrossModelAnswers::readFault(read); !fault.isEmpty())
        return fault;
    const Errors::Type_Error created = setup.createCrossModel();
    if (const QString fault = CrossModelAnswers::creationFault(*setup.facade, created); !fault.isEmpty())
        return fault;
    // A refused creation that passed the check above is a proper answer, not a fault. The search
    // is skipped and found is left untouched, so the caller has to initialise it.
    if (created != 0)
        return QString();
    // Static, so the picture is built once and reused by the many searches of the mutation test.
    // The cross lies in the middle of the area searched below: 300 between 150 and 450, 400
    // between 250 and 550.
    static const Halcon::Hobject view = CrossScenes::view({{300.0, 400.0}});
    ModelMatchingSearchResult result;
    const Errors::Type_Error code = setup.facade->SearchModel(
        ModelMatchingSetup::stitcherSearch(view, CrossScenes::searchArea(150, 250, 450, 550)), result);
    if (found)
        *found = code == 0 && result.Found;
    // A search that ends without a find is judged by its error code alone; whether the cross was
    // found is reported only through the pointer.
    return CrossModelAnswers::searchFault(code);
}

} // namespace

// Lets both types travel through the QVariant cells of the test tables. The macro has to stand at
// global scope and before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(ModelMatchingSettings)
Q_DECLARE_METATYPE(MutationLoop::Mutation)

class tst_ModelMatchingSettings : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void valuesReadBackExactly();
    void elementTree();
    void partialFiles_data();
    void partialFiles();
    void regionCountIsBounded_data();
    void regionCountIsBounded();
    void regionsWithoutAreaAreRefused_data();
    void regionsWithoutAreaAreRefused();
    void missingElementChangesNothing();
    void defaultsClearRegions();
    void mutatedFiles_data();
    void mutatedFiles();
};

void tst_ModelMatchingSettings::roundTrip_data()
{
    QTest::addColumn<ModelMatchingSettings>("settings");
    QTest::newRow("defaults") << ModelMatchingSettings();
    QTest::newRow("every group changed, two regions") << changed();
}

void tst_ModelMatchingSettings::roundTrip()
{
    QFETCH(ModelMatchingSettings, settings);
    // Read over a record that differs everywhere, so every field must come from the file.
    ModelMatchingSettings read = settings == ModelMatchingSettings() ? changed() : ModelMatchingSettings();
    // A region that neither written record contains. If the two regions of the second row were
    // added to the list instead of replacing it, the comparison would fail.
    read.Model.ROI = {{2, 1.0, 1.0, 1.0, 1.0, 1.0}};
    QVERIFY(readInto(written(settings), read));
    // The row with the defaults writes no region, so the one set above survives the read. It is
    // removed here because only the other fields are to be compared.
    if (settings.Model.ROI.isEmpty())
        read.Model.ROI.clear(); // a file without regions keeps the record's own
    QCOMPARE(read, settings);
}

void tst_ModelMatchingSettings::valuesReadBackExactly()
{
    ModelMatchingSettings s;
    s.SearchTolerance.ScaleTolerance = 0.05;
    s.SearchPosition.PositionX = 12.345678;
    s.Analyse.MinimumScore = 0.1 + 0.2;
    const QString text = written(s);
    // 0.05 has no exact binary form. The text must still show the short decimal, not a long tail
    // of digits, and must read back to the same number.
    QVERIFY(text.contains(QStringLiteral("<ScaleTolerance>0.05</ScaleTolerance>")));
    ModelMatchingSettings read;
    QVERIFY(readInto(text, read));
    QCOMPARE(read.SearchTolerance.ScaleTolerance, 0.05);
    QCOMPARE(read.SearchPosition.PositionX, 12.345678);
    QCOMPARE(read.Analyse.MinimumScore, 0.1 + 0.2);
}

void tst_ModelMatchingSettings::elementTree()
{
    QDomDocument document;
    QVERIFY(document.setContent(written(changed())));
    const QDomElement root = document.documentElement().firstChildElement(QStringLiteral("ModelMatching"));
    QStringList groups;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        groups << e.tagName();
    // The groups are compared as a list, so their order in the file is fixed along with their
    // names.
    QCOMPARE(groups, QStringList({"SearchPosition", "SearchTolerance", "Filter", "Analyse", "Picture", "Model"}));
    const QDomElement check =
        root.firstChildElement(QStringLiteral("SearchTolerance")).firstChildElement(QStringLiteral("CheckTolerance"));
    QCOMPARE(check.text(), QStringLiteral("45"));
    QCOMPARE(check.attribute(QStringLiteral("Unit")), QStringLiteral("%"));
    QCOMPARE(document.elementsByTagName(QStringLiteral("ModelMatching")).size(), 1);
    // The percent sign on CheckTolerance is the only unit in the record; a unit added to any other
    // element fails here.
    QCOMPARE(unitCount(root), 1);
    const QDomElement model = root.firstChildElement(QStringLiteral("Model"));
    QStringList leaves;
    for (QDomElement e = model.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        leaves << e.tagName();
    // The regions are repeated ROI elements directly under Model, without a list element around
    // them, and come after the single values.
    QCOMPARE(leaves, QStringList({"ContrastLow", "ContrastHigh", "MinElementSize", "MatchMetric", "ROI", "ROI"}));
    QStringList filters;
    // Joins each filter's name with the text of its Used element, which pins both the order of the
    // filters and the spelling of a true value.
    for (QDomElement e = root.firstChildElement(QStringLiteral("Filter")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        filters << e.tagName() + QLatin1Char('=') + e.firstChildElement(QStringLiteral("Used")).text();
    QCOMPARE(filters, QStringList({"Median=true", "Shock=true", "Emphasize=true"}));
}

void tst_ModelMatchingSettings::partialFiles_data()
{
    QTest::addColumn<QString>("inner");
    QTest::addColumn<ModelMatchingSettings>("expected");

    // Each row's text is read over this record, and the expected record is a copy with only the
    // named changes. So a row shows both that the given values arrive and that the others stay.
    // The lambdas run on the spot, which makes capturing by reference harmless.
    const ModelMatchingSettings start = changed();
    QTest::newRow("Model without regions keeps the list")
        << "<Model><ContrastLow>3</ContrastLow></Model>" << [&] {
               ModelMatchingSettings s = start;
               s.Model.ContrastLow = 3;
               return s;
           }();
    // The record starts with two regions and must end with one: a file that has regions replaces
    // the list as a whole.
    QTest::newRow("one region replaces the list")
        << "<Model><ROI><Type>2</Type><PositionX>1</PositionX><PositionY>2</PositionY><SizeX>3</SizeX>"
           "<SizeY>4</SizeY><Angle>5</Angle></ROI></Model>"
        << [&] {
               ModelMatchingSettings s = start;
               s.Model.ROI = {{2, 1.0, 2.0, 3.0, 4.0, 5.0}};
               return s;
           }();
    // What a region leaves out comes from the defaults, type 1 and zeros, not from the region that
    // stood at that place before.
    QTest::newRow("region with its sizes only is a rectangle at the corner")
        << "<Model><ROI><SizeX>9</SizeX><SizeY>3</SizeY></ROI></Model>" << [&] {
               ModelMatchingSettings s = start;
               s.Model.ROI = {{1, 0.0, 0.0, 9.0, 3.0, 0.0}};
               return s;
           }();
    // Type 7 needs no size and keeps its place in the list; the rectangle after it is still read.
    QTest::newRow("unknown region type is kept")
        << "<Model><ROI><Type>7</Type></ROI><ROI><Type>1</Type><SizeX>2</SizeX><SizeY>2</SizeY></ROI></Model>" << [&] {
               ModelMatchingSettings s = start;
               s.Model.ROI = {{7, 0.0, 0.0, 0.0, 0.0, 0.0}, {1, 0.0, 0.0, 2.0, 2.0, 0.0}};
               return s;
           }();
    // Leaving out an element keeps its values at every level: Shock stays at true and 9, and
    // Emphasize keeps mode 1 while its switch changes.
    QTest::newRow("Filter without Shock keeps the shock filter")
        << "<Filter><Median><Used>false</Used><Mode>2</Mode></Median><Emphasize><Used>false</Used></Emphasize></Filter>"
        << [&] {
               ModelMatchingSettings s = start;
               s.Filter.Median = {false, 2};
               s.Filter.Emphasize.Used = false;
               return s;
           }();
    // The starting record has false and true here, so both switches must really change; a reader
    // that ignored the unusual case of the letters would fail.
    QTest::newRow("TRUE and False are read")
        << "<SearchTolerance><Used>TRUE</Used></SearchTolerance><Filter><Median><Used>False</Used></Median></Filter>"
        << [&] {
               ModelMatchingSettings s = start;
               s.SearchTolerance.Used = true;
               s.Filter.Median.Used = false;
               return s;
           }();
    // The switch keeps its earlier true, and the mode beside it is still taken: one unreadable
    // value does not spoil its neighbours.
    QTest::newRow("yes is no bool") << "<Filter><Shock><Used>yes</Used><Mode>4</Mode></Shock></Filter>" << [&] {
        ModelMatchingSettings s = start;
        s.Filter.Shock.Mode = 4;
        return s;
    }();
    // A number must convert as a whole. 0.9x is not read as 0.9, so the score stays at 0.55 and
    // the levels at 4.
    QTest::newRow("unconvertible numbers keep their values")
        << "<Analyse><PyramidLevels>many</PyramidLevels><MinimumScore>0.9x</MinimumScore></Analyse>" << start;
    // The search values fall back to what the record held. A new region has no earlier values, so
    // its position and angle fall back to 0 instead.
    QTest::newRow("numbers that are not finite keep their values")
        << "<SearchPosition><PositionX>nan</PositionX><SizeY>inf</SizeY><Angle>-inf</Angle></SearchPosition>"
           "<SearchTolerance><AngleTolerance>nan</AngleTolerance><ScaleTolerance>inf</ScaleTolerance></SearchTolerance>"
           "<Analyse><MinimumScore>-nan</MinimumScore></Analyse>"
           "<Model><ROI><PositionX>inf</PositionX><SizeX>5</SizeX><SizeY>5</SizeY><Angle>nan</Angle></ROI></Model>"
        << [&] {
               ModelMatchingSettings s = start;
               s.Model.ROI = {{1, 0.0, 0.0, 5.0, 5.0, 0.0}};
               return s;
           }();
    // Model creation filled a region a thousand times the picture for 17 s.
    QTest::newRow("regions are cut to the template and its margin")
        << "<Model><ROI><PositionX>-50000</PositionX><PositionY>20</PositionY><SizeX>100000</SizeX>"
           "<SizeY>1e300</SizeY></ROI><ROI><PositionX>50</PositionX><PositionY>105</PositionY><SizeX>5</SizeX>"
           "<SizeY>40</SizeY></ROI></Model>"
        << [&] {
               ModelMatchingSettings s = start;
               // The limits are -10 and 110 on both axes. Columns -50000 to 50000 become -10 to
               // 110, a width of 120; rows from 20 on end at 110, a height of 90. The second
               // region's rows 105 to 145 shrink to a height of 5.
               s.Model.ROI = {{1, -10.0, 20.0, 120.0, 90.0, 0.0}, {1, 50.0, 105.0, 5.0, 5.0, 0.0}};
               return s;
           }();
    // The region ends exactly on the limit, as -9.75 + 119.75 = 110, and must not count as cut.
    // Values within the limits have to pass as read, because working the size out again from the
    // edges could round it.
    QTest::newRow("regions within the margin keep every bit")
        << "<SearchPosition><PositionX>0.1</PositionX><SizeX>0.7</SizeX></SearchPosition>"
           "<Model><ROI><PositionX>-9.75</PositionX><PositionY>0.1</PositionY><SizeX>119.75</SizeX>"
           "<SizeY>0.7</SizeY></ROI></Model>"
        << [&] {
               ModelMatchingSettings s = start;
               s.SearchPosition.PositionX = 0.1;
               s.SearchPosition.SizeX = 0.7;
               s.Model.ROI = {{1, -9.75, 0.1, 119.75, 0.7, 0.0}};
               return s;
           }();
    // Rows -1e9 to 0 are cut to -10 to 0, which leaves a height of 10. The columns are not in the
    // file and stay as they were.
    QTest::newRow("the search rectangle is cut as well")
        << "<SearchPosition><PositionY>-1e9</PositionY><SizeY>1e9</SizeY></SearchPosition>" << [&] {
               ModelMatchingSettings s = start;
               s.SearchPosition.PositionY = -10.0;
               s.SearchPosition.SizeY = 10.0;
               return s;
           }();
    // Half a turn is still allowed: 180 is the upper end of the range and 180.5 below is already
    // refused, just as 0 is allowed and -3 is not.
    QTest::newRow("angle tolerance of half a turn")
        << "<SearchTolerance><AngleTolerance>180</AngleTolerance></SearchTolerance>" << [&] {
               ModelMatchingSettings s = start;
               s.SearchTolerance.AngleTolerance = 180.0;
               return s;
           }();
    QTest::newRow("angle tolerance of none") << "<SearchTolerance><AngleTolerance>0</AngleTolerance></SearchTolerance>"
                                             << [&] {
                                                    ModelMatchingSettings s = start;
                                                    s.SearchTolerance.AngleTolerance = 0.0;
                                                    return s;
                                                }();
    // Each would have the search measure the model at angles without end.
    for (const char* tolerance : {"180.5", "2147483647", "1e308", "-3"})
        QTest::newRow(qPrintable(QStringLiteral("angle tolerance %1 is refused").arg(QLatin1String(tolerance))))
            << QStringLiteral("<SearchTolerance><Used>false</Used><AngleTolerance>%1</AngleTolerance>"
                              "<ScaleTolerance>0.06</ScaleTolerance></SearchTolerance>")
                   .arg(QLatin1String(tolerance))
            << [&] {
                   ModelMatchingSettings s = start;
                   // Only the angle tolerance is refused, and it stays at 4.5. The scale tolerance
                   // that follows it in the same group is still read.
                   s.SearchTolerance.ScaleTolerance = 0.06;
                   return s;
               }();
    // The reader does not check these numbers against the choices that exist, so code that uses
    // the record has to cope with unknown ones.
    QTest::newRow("out-of-range choices are stored as read")
        << "<Filter><Median><Mode>12</Mode></Median></Filter><Model><MatchMetric>9</MatchMetric></Model>" << [&] {
               ModelMatchingSettings s = start;
               s.Filter.Median.Mode = 12;
               s.Model.MatchMetric = 9;
               return s;
           }();
}

void tst_ModelMatchingSettings::partialFiles()
{
    QFETCH(QString, inner);
    QFETCH(ModelMatchingSettings, expected);
    ModelMatchingSettings settings = changed();
    // Must succeed even where every value in the row is unusable, because the element itself is
    // there.
    QVERIFY(readInto(withModel(inner), settings));
    QCOMPARE(settings, expected);
}

// A cross model has a handful of regions: a tree with more than a thousand is refused whole
// and the record stays as it was (reading 100,001 took minutes).
void tst_ModelMatchingSettings::regionCountIsBounded_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one") << 1 << true;
    // The two rows around the constant pin the limit: the maximum itself is accepted and one more
    // is refused.
    QTest::newRow("the most a model takes") << ModelMatchingSettings::MaximumRoiCount << true;
    QTest::newRow("one more") << ModelMatchingSettings::MaximumRoiCount + 1 << false;
    QTest::newRow("100001") << 100001 << false;
}

void tst_ModelMatchingSettings::regionCountIsBounded()
{
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Settings"));
    document.appendChild(root);
    XML_Settings_Element writer(root);
    XML_Settings_Element model = writer.addElement(QStringLiteral("ModelMatching")).addElement(QStringLiteral("Model"));
    // Written ahead of the regions, so a reader that stored values before it counted the regions
    // would leave 17 in a refused record, where 10 must remain.
    model.addValue(QStringLiteral("ContrastLow"), 17);
    for (int i = 0; i < count; ++i) {
        XML_Settings_Element roi = model.addElement(QStringLiteral("ROI"));
        // The position stays below 100, and with a width of 5 the region ends at 104 at most. That
        // is inside the limit of 110, so nothing is cut and the positions can be compared later.
        roi.addValue(QStringLiteral("PositionX"), i % 100);
        roi.addValue(QStringLiteral("SizeX"), 5);
        roi.addValue(QStringLiteral("SizeY"), 5);
    }

    ModelMatchingSettings settings = changed();
    XML_Settings_Element reader(root);
    // Starts as the opposite of the expected answer, so the test fails if ReadXml leaves the flag
    // alone.
    bool wasAccepted = !accepted;
    QElapsedTimer timer;
    // Started after the tree is built, so only the reading is measured.
    timer.start();
    // The element is returned for a refused tree as well; only the flag tells the two cases apart.
    QVERIFY(!settings.ReadXml(reader, &wasAccepted).isNull());
    // A guard only, generous for the sanitizers on a busy machine: the unbounded read took minutes.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QCOMPARE(wasAccepted, accepted);
    if (!accepted) {
        QCOMPARE(settings, changed());
        return;
    }
    QCOMPARE(settings.Model.ContrastLow, 17);
    QCOMPARE(settings.Model.ROI.size(), count);
    // Checks that the last region written is also the last one read. For a count of 1000 its
    // position is 999 % 100 = 99.
    QCOMPARE(settings.Model.ROI.last().PositionX, double((count - 1) % 100));
}

void tst_ModelMatchingSettings::regionsWithoutAreaAreRefused_data()
{
    QTest::addColumn<QString>("inner");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<ModelMatchingSettings>("expected");
    // Builds one region at 10, 10. The sizes come as ready XML, so a row can leave one or both of
    // them out.
    const auto region = [](const QString& type, const QString& sizes) {
        return QStringLiteral("<Model><ROI><Type>%1</Type><PositionX>10</PositionX><PositionY>10</PositionY>%2</ROI></Model>")
            .arg(type, sizes);
    };
    // Each made a model that answered success and was never found: every cross search of a
    // run then waited for its time-out.
    const QList<std::pair<const char*, QString>> refused{
        {"height -1", QStringLiteral("<SizeX>20</SizeX><SizeY>-1</SizeY>")},
        {"height 0", QStringLiteral("<SizeX>20</SizeX><SizeY>0</SizeY>")},
        {"width inf", QStringLiteral("<SizeX>inf</SizeX><SizeY>20</SizeY>")},
        {"width nan", QStringLiteral("<SizeX>nan</SizeX><SizeY>20</SizeY>")},
        {"width true", QStringLiteral("<SizeX>true</SizeX><SizeY>20</SizeY>")},
        {"height missing", QStringLiteral("<SizeX>20</SizeX>")},
        {"no size at all", QString()},
    };
    // Each faulty size is tried on both types that need an area. A size that cannot be read has no
    // earlier value to fall back on, so it counts like a missing one. The expected record is the
    // unchanged one, because the whole tree is refused.
    for (const auto& [name, sizes] : refused) {
        QTest::newRow(qPrintable(QStringLiteral("rectangle, %1").arg(QLatin1String(name))))
            << region(QStringLiteral("1"), sizes) << false << changed();
        QTest::newRow(qPrintable(QStringLiteral("ellipse, %1").arg(QLatin1String(name))))
            << region(QStringLiteral("2"), sizes) << false << changed();
    }
    // The region starts at row 300, past the limit of 110, so cutting leaves no height and it is
    // refused like a region written without one.
    QTest::newRow("cut to nothing below the template")
        << "<Model><ROI><PositionY>300</PositionY><SizeX>20</SizeX><SizeY>4</SizeY></ROI></Model>" << false << changed();
    // One bad region refuses the whole tree; the good one is not taken over by itself.
    QTest::newRow("a good region beside one without area")
        << "<Model><ROI><SizeX>20</SizeX><SizeY>20</SizeY></ROI><ROI><SizeX>20</SizeX></ROI></Model>" << false
        << changed();
    // Read; model creation refuses what has no area in pixels.
    QTest::newRow("tiny height") << region(QStringLiteral("1"), QStringLiteral("<SizeX>20</SizeX><SizeY>0.0000001</SizeY>"))
                                 << true << [] {
                                        ModelMatchingSettings s = changed();
                                        s.Model.ROI = {{1, 10.0, 10.0, 20.0, 0.0000001, 0.0}};
                                        return s;
                                    }();
    // Only types 1 and 2 are held to having an area, so this one is accepted with sizes of 0.
    QTest::newRow("a type that makes no region needs no size") << region(QStringLiteral("7"), QString()) << true << [] {
        ModelMatchingSettings s = changed();
        s.Model.ROI = {{7, 10.0, 10.0, 0.0, 0.0, 0.0}};
        return s;
    }();
    // The search rectangle has values to keep: a side without extent keeps them.
    QTest::newRow("search rectangle, height -1 keeps its side")
        << "<SearchPosition><PositionX>2</PositionX><PositionY>5</PositionY><SizeY>-1</SizeY></SearchPosition>" << true
        << [] {
               // Position and size of an axis are taken or kept together. The height of -1 is
               // refused, so the valid PositionY of 5 is dropped too and the rows stay at 7.25 and
               // 33, while PositionX becomes 2.
               ModelMatchingSettings s = changed();
               s.SearchPosition.PositionX = 2.0;
               return s;
           }();
    // Columns 200 to 210 lie wholly past the limit of 110. Both column values stay at 12.5 and 40,
    // and unlike a region this does not refuse the tree.
    QTest::newRow("search rectangle, width cut to nothing keeps its side")
        << "<SearchPosition><PositionX>200</PositionX><SizeX>10</SizeX></SearchPosition>" << true << changed();
}

void tst_ModelMatchingSettings::regionsWithoutAreaAreRefused()
{
    QFETCH(QString, inner);
    QFETCH(bool, accepted);
    QFETCH(ModelMatchingSettings, expected);
    QDomDocument document;
    QVERIFY(document.setContent(withModel(inner)));
    XML_Settings_Element root(document.documentElement());
    ModelMatchingSettings settings = changed();
    // The opposite of the expected answer again, so a flag that is never written shows up.
    bool wasAccepted = !accepted;
    QVERIFY(!settings.ReadXml(root, &wasAccepted).isNull());
    QCOMPARE(wasAccepted, accepted);
    QCOMPARE(settings, expected);
}

void tst_ModelMatchingSettings::missingElementChangesNothing()
{
    ModelMatchingSettings settings = changed();
    // The document is well formed but has no ModelMatching element, so the failure comes from the
    // null element and not from the parser.
    QVERIFY(!readInto(QStringLiteral("<Settings><Other/></Settings>"), settings));
    QCOMPARE(settings, changed());
}

void tst_ModelMatchingSettings::defaultsClearRegions()
{
    ModelMatchingSettings settings = changed();
    settings.Reset();
    QCOMPARE(settings, ModelMatchingSettings());
    QVERIFY(settings.Model.ROI.isEmpty());
    // Filled again, because Reset has already brought the record to its defaults and SetDefaults
    // would otherwise have nothing to change.
    settings = changed();
    settings.SetDefaults();
    QCOMPARE(settings, ModelMatchingSettings());
}

// Seeded damage of a file with the record: each copy is refused without a trace or read
// within the bounds of every reader, what it read comes back exactly after a save, and the
// cross model made and searched with it stays within those bounds.
void tst_ModelMatchingSettings::mutatedFiles_data()
{
    QTest::addColumn<MutationLoop::Mutation>("mutation");
    // Both rows run the same test and differ only in the function that does the damage.
    QTest::newRow("damaged bytes") << MutationLoop::Mutation(&FileMutations::mutated);
    QTest::newRow("damaged values") << MutationLoop::Mutation(&FileMutations::mutatedValues);
}

void tst_ModelMatchingSettings::mutatedFiles()
{
    QFETCH(MutationLoop::Mutation, mutation);
    // The mutation loop knows nothing of this record; it works only through the functions set
    // here. Most of them take the file by reference and change its document, and load changes its
    // settings too.
    SettingsFileMutations::Access<ModelMatchingFile> access;
    access.make = [] {
        auto file = std::make_unique<ModelMatchingFile>();
        // Differs from the record written below, so values a load left alone can be told from
        // values it read.
        file->settings = changed();
        return file;
    };
    access.load = [](ModelMatchingFile& file, const QString& path) { return file.load(path); };
    access.save = [](ModelMatchingFile& file, const QString& path) { return file.save(path); };
    access.text = [](ModelMatchingFile& file) { return file.text(); };
    // Only the settings are compared. The XML document inside the file is working state and may
    // differ.
    access.equal = [](const ModelMatchingFile& a, const ModelMatchingFile& b) { return a.settings == b.settings; };
    // Returns the fault text of a full model creation and search, with an empty text for none. A
    // refused model passes.
    access.use = [](ModelMatchingFile& file) { return crossSearch(file.settings); };
    ModelMatchingFile written;
    // Values with many digits, so a loss of precision between save and load can show. They lie
    // within the limits: 0.3 + 99.5 is 99.8, below 110, so the undamaged file is not cut.
    written.settings.SearchPosition = {0.1 + 0.2, 12.345678, 99.5, 7.25, -33.333333333};
    written.settings.SearchTolerance = {true, 2.5, 0.0625, 20};
    // One region: damaged, it is the whole model.
    written.settings.Model.ROI = {{1, 30.5, 17.25, 40.125, 40.0, 0.5}};
    bool found = false;
    // The undamaged record must give a model that is really found. An empty fault alone would not
    // prove this, as a refused creation returns one too, and the damaged copies would then be
    // tested from a useless start.
    QVERIFY(crossSearch(written.settings, &found).isEmpty());
    QVERIFY(found);
    const QByteArray valid = SettingsFileMutations::validFile(written, access, QStringLiteral("Damaged.modelmatching"));
    // An empty result means that no valid file was produced to damage, so the loop must not start.
    QVERIFY(!valid.isEmpty());
    const QString fault = SettingsFileMutations::run(valid, QStringLiteral("Damaged.modelmatching"), access, MutationLoop::Bounds(), mutation);
    // The fault text becomes the failure message, so the report says what went wrong.
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(tst_ModelMatchingSettings)
#include "tst_ModelMatchingSettings.moc"
