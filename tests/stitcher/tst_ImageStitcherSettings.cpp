/*
 * Checks how a stitcher settings record is written to XML and read back: its defaults, tag layout,
 * fallbacks for absent or older keys, accepted versions, and that a refused load or failed save
 * changes nothing. Most tests wrap a short XML body with documentText, pass it to fromXmlString
 * and compare data() with an expected record. Qt Test fills a data-driven test from the slot of
 * the same name ending in _data. The last two tests go further: one copies the cross model's
 * settings on a second thread while records load, the other damages a demo file and runs
 * crossSearch with what still loads.
 */
#include "StitcherTestSetup.h"

#include <CrossModelAnswers.h>
#include <FileMutations.h>
#include <ImageStitcherSettings.h>
#include <LabwareGrid.h>
#include <ModelMatching.h>
#include <ModelMatchingErrors.h>
#include <PictureUnitConverter.h>
#include <SettingsFileMutations.h>
#include <StitcherCrossModel.h>
#include <TestFixtures.h>
#include <XML_Settings.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// A stitcher settings document named "Bench" whose root holds body (after the Name element).
QString documentText(const QString& body, const QString& versionAttribute = QStringLiteral(" ConfigVersion=\"1.2\""))
{
    // The version attribute brings its own leading space, so an empty one still leaves a
    // well-formed tag. The two-argument arg fills both places in one pass, so a percent sign
    // inside body is not taken for a marker.
    return QStringLiteral("<?xml version='1.0' encoding='UTF-8' ?>\n<ImageStitcherSettings Application=\"zelvorin\"%1>\n"
                          " <Name>\n  <Name>Bench</Name>\n </Name>\n%2</ImageStitcherSettings>\n")
        .arg(versionAttribute, body);
}

QString area(double x, double y, double w, double h, double angle = 0.0)
{
    // Each arg call fills the lowest marker left, so the calls must stay in the order of the
    // parameters.
    return QStringLiteral("<SearchArea><PosX>%1</PosX><PosY>%2</PosY><SizeX>%3</SizeX><SizeY>%4</SizeY>"
                          "<Angle>%5</Angle></SearchArea>")
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h)
        .arg(angle);
}

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    // A write returns -1 on failure and the byte count otherwise. The test is for >= 0 because the
    // "empty" row writes a text of 0 bytes, which must count as success.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers cannot
    // tell the two apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A record far from the defaults in every part.
ImageStitcherSettingsData editedData()
{
    // The name stays empty here. Tests that compare whole records set it themselves, because
    // saving and loading change it.
    ImageStitcherSettingsData data;
    data.DistanceCameraToCrossPlane = 250.5;
    data.DistancePointsPlaneToAgarPlane = -3.25;
    data.DistanceCrossPlaneToPointsPlane = 11.75;
    data.CrossModel.Analyse.MinimumScore = 0.55;
    data.CrossModel.Model.ROI = {{ModelMatchingRoi::Type_Ellipse, 20.0, 15.5, 30.0, 25.0, 12.5}};
    data.CrossModel.Filter.Median = {true, 4};
    // Positions shift with i so that no two pictures hold equal areas and a mix-up of pictures
    // shows. For the third picture, i = 2, Area1 gets PosX 3.5 and angle -1.5, and Area2 gets PosX
    // 78.
    for (int i = 0; i < 6; ++i) {
        data.ReferencePoints[size_t(i)].Area1 = SearchAreaSettings(1.5 + i, 2.25, 11.0, 9.5, -3.5 + i);
        data.ReferencePoints[size_t(i)].Area2 = SearchAreaSettings(80.0 - i, 60.5, 12.0, 13.0, 1.0);
    }
    return data;
}

// The record's cross model with the tray's template picture.
struct CrossModel : StitcherCrossModel {
    explicit CrossModel(const ImageStitcherSettingsData& data)
    {
        settings.takeData(data);
        // The template is drawn on the first call only and shared by later models, since the
        // mutation test may build one for each damaged file.
        static const Halcon::Hobject crossTemplate =
            PlateScenes::trayCrossTemplate(StitcherTestSetup::trayOptions());
        picture.SetModelPicture(crossTemplate);
    }
};

// The stitcher's next steps with a record it read: its cross model made from the tray's
// template, then searched as a run searches the first picture's first cross. A model that is
// made must be found or refused at once; one never found keeps each search waiting for its
// time-out.
QString crossSearch(const ImageStitcherSettings& record, bool* found = nullptr)
{
    // The values read are judged before a model is made with them, so a value out of bounds is
    // reported as such and not as some later failure. An empty text means no fault.
    if (const QString fault = CrossModelAnswers::readFault(record.data().CrossModel); !fault.isEmpty())
        return fault;
    CrossModel model(record.data());
    ModelMatchingCreateResult made;
    const Errors::Type_Error created = model.facade.CreateModel(PictureCrossSearch::createParameters(), made);
    if (const QString fault = CrossModelAnswers::creationFault(model.facade, created); !fault.isEmpty())
        return fault;
    // A model refused with an error code that creationFault accepts is a proper outcome for
    // damaged settings. There is nothing to search then, and found keeps the caller's value.
    if (created != 0)
        return QString();
    const Halcon::Hobject& picture = StitcherTestSetup::tray().views.front().image;
    // The areas are stored relative to the picture size, so the converter must be built from the
    // same picture that is searched below.
    PictureUnitConverter units(picture);
    const SearchAreaSettings& area = record.data().ReferencePoints.front().Area1;
    const Halcon::Hobject region =
        GenerateRotatedRectangleContour(&units, area.PosX, area.PosY, area.SizeX, area.SizeY, area.Angle);
    ModelMatchingSearchResult result;
    // The search runs on the same facade that made the model, with only the first picture's first
    // area as its region.
    const Errors::Type_Error code = model.facade.SearchModel(PictureCrossSearch::searchParameters(picture, region), result);
    if (found)
        *found = code == 0 && result.Found;
    // Only the return code is judged. A cross that was searched for but not found is told through
    // found alone, because damaged settings may well miss it.
    return CrossModelAnswers::searchFault(code);
}

} // namespace

// Lets a Mutation travel in a QVariant, which addColumn and QFETCH need. It has to stand at global
// scope and before its first use in the tests.
Q_DECLARE_METATYPE(MutationLoop::Mutation)

class tst_ImageStitcherSettings : public QObject {
    Q_OBJECT
private slots:
    void defaults_data();
    void defaults();
    void saveAndLoadKeepEveryValue();
    void fileLayout();
    void agarDistanceFallbacks_data();
    void agarDistanceFallbacks();
    void alwaysSixPicturePositions();
    void searchRectangleOfTheCrossModelIsTheWholeTemplate();
    void configVersions_data();
    void configVersions();
    void missingSecondAreaKeepsItsDefault();
    void refusedLoadLeavesTheRecordUntouched_data();
    void refusedLoadLeavesTheRecordUntouched();
    void failedSaveLeavesFileAndRecord();
    void snapshotsDuringLoadsAreWholeRecords();
    void mutatedFiles_data();
    void mutatedFiles();
};

// Each row gives a zero-based picture index and its two areas as PosX, PosY, SizeX, SizeY. Indexes
// 0 to 2 run down the left column and 3 to 5 down the right. The four corner pictures have one
// area of 12 by 10 beside one of 10 by 12, the middle ones two of 10 by 12.
void tst_ImageStitcherSettings::defaults_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<QList<double>>("area1");
    QTest::addColumn<QList<double>>("area2");
    QTest::newRow("1 top left") << 0 << QList<double>{86, 1, 12, 10} << QList<double>{1, 55, 10, 12};
    QTest::newRow("2") << 1 << QList<double>{1, 3, 10, 12} << QList<double>{1, 60, 10, 12};
    QTest::newRow("3 bottom left") << 2 << QList<double>{1, 7, 10, 12} << QList<double>{85, 61, 12, 10};
    QTest::newRow("4 top right") << 3 << QList<double>{6, 1, 12, 10} << QList<double>{90, 55, 10, 12};
    QTest::newRow("5") << 4 << QList<double>{90, 3, 10, 12} << QList<double>{90, 60, 10, 12};
    QTest::newRow("6 bottom right") << 5 << QList<double>{90, 7, 10, 12} << QList<double>{6, 61, 12, 10};
}

void tst_ImageStitcherSettings::defaults()
{
    QFETCH(int, picture);
    QFETCH(QList<double>, area1);
    QFETCH(QList<double>, area2);
    ImageStitcherSettings settings;
    // The angle and the name are changed first, so the test shows that setDefaults restores an
    // edited record and not merely that a new one starts right.
    settings.data().ReferencePoints[size_t(picture)].Area1.Angle = 7.0;
    settings.data().name = QStringLiteral("edited");
    settings.setDefaults();
    const ImageStitcherSettingsData& data = settings.data();
    QVERIFY(data.name.isEmpty());
    QCOMPARE(data.DistanceCameraToCrossPlane, 246.1);
    QCOMPARE(data.DistancePointsPlaneToAgarPlane, -2.5);
    QCOMPARE(data.DistanceCrossPlaneToPointsPlane, 10.8);
    QCOMPARE(data.CrossModel.Analyse.PyramidLevels, 5);
    // The score is compared with the matcher's own default, so it may change there without
    // touching this test. The pyramid levels are fixed at 5 for the stitcher.
    QCOMPARE(data.CrossModel.Analyse.MinimumScore, ModelMatchingSettings().Analyse.MinimumScore);
    const SearchAreaSettings& a1 = data.ReferencePoints[size_t(picture)].Area1;
    const SearchAreaSettings& a2 = data.ReferencePoints[size_t(picture)].Area2;
    QCOMPARE((QList<double>{a1.PosX, a1.PosY, a1.SizeX, a1.SizeY}), area1);
    QCOMPARE((QList<double>{a2.PosX, a2.PosY, a2.SizeX, a2.SizeY}), area2);
    QCOMPARE(a1.Angle, 0.0);
    QCOMPARE(a2.Angle, 0.0);
}

void tst_ImageStitcherSettings::saveAndLoadKeepEveryValue()
{
    QTemporaryDir dir;
    ImageStitcherSettings written;
    written.data() = editedData();
    // The path has no extension on purpose. Saving appends it, takes the record's name from the
    // file name, and loading accepts the same short path.
    const QString path = dir.filePath(QStringLiteral("Tray A"));
    QVERIFY(written.saveToFile(path));
    QCOMPARE(written.data().name, QStringLiteral("Tray A"));
    QVERIFY(QFile::exists(path + ImageStitcherSettings::fileExtension()));

    ImageStitcherSettings read;
    QVERIFY(read.loadFromFile(path));
    // The expected record is built afresh and not copied from written, so a value altered during
    // the save would show as a difference too.
    ImageStitcherSettingsData expected = editedData();
    expected.name = QStringLiteral("Tray A");
    // The search rectangle is not taken from the file: a load sets it to the whole template,
    // whatever the record held.
    expected.CrossModel.SearchPosition = {0.0, 0.0, 100.0, 100.0, 0.0};
    QVERIFY(read.data() == expected);
}

void tst_ImageStitcherSettings::fileLayout()
{
    ImageStitcherSettings settings;
    settings.data() = editedData();
    QDomDocument document;
    // Parsing the text with QDomDocument also shows that the output is well-formed before its
    // parts are looked at.
    QVERIFY(document.setContent(settings.toXmlString()));
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("ImageStitcherSettings"));
    QCOMPARE(root.attribute(QStringLiteral("ConfigVersion")), QStringLiteral("1.2"));
    QStringList tags;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    // The comparison covers the order of the root's children as well as their names, with one
    // ReferencePoints element for each of the six pictures.
    QCOMPARE(tags, (QStringList{"Name", "DistanceCameraToCrossPlane", "DistancePointsPlaneToAgarPlane",
                                "DistanceCrossPlaneToPointsPlane", "PicturesCount", "ModelMatching", "ReferencePoints",
                                "ReferencePoints", "ReferencePoints", "ReferencePoints", "ReferencePoints",
                                "ReferencePoints"}));
    QCOMPARE(root.firstChildElement(QStringLiteral("PicturesCount")).text(), QStringLiteral("6"));
    // elementsByTagName lists matches in document order, so index 2 is the third picture and index
    // 1 below is its Area2.
    const QDomElement third = root.elementsByTagName(QStringLiteral("ReferencePoints")).at(2).toElement();
    const QDomElement second = third.elementsByTagName(QStringLiteral("SearchArea")).at(1).toElement();
    QStringList leaves;
    for (QDomElement e = second.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        leaves << e.tagName() + QLatin1Char('=') + e.text();
    // editedData gives this area PosX 80 - 2 = 78. Whole numbers are written without decimals, so
    // the text reads "78" and not "78.0".
    QCOMPARE(leaves, (QStringList{"PosX=78", "PosY=60.5", "SizeX=12", "SizeY=13", "Angle=1"}));
}

// The agar distance has three sources, tried in turn: its own key, the older key measured from the
// cross plane minus the points distance, and last 0 minus the points distance. The points distance
// has to be settled first, because the other two sources subtract it.
void tst_ImageStitcherSettings::agarDistanceFallbacks_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<double>("crossToPoints");
    QTest::addColumn<double>("pointsToAgar");
    QTest::newRow("both keys") << "<DistanceCrossPlaneToPointsPlane>9</DistanceCrossPlaneToPointsPlane>"
                                  "<DistancePointsPlaneToAgarPlane>-1.5</DistancePointsPlaneToAgarPlane>"
                               << 9.0 << -1.5;
    // The older key holds the way from cross plane to agar, so the points distance comes off: 8.3
    // - 10.8 = -2.5.
    QTest::newRow("older key measured from the cross plane")
        << "<DistanceCrossPlaneToAgarPlane>8.3</DistanceCrossPlaneToAgarPlane>"
           "<DistanceCrossPlaneToPointsPlane>10.8</DistanceCrossPlaneToPointsPlane>"
        << 10.8 << 8.3 - 10.8;
    // Without either agar key the older distance counts as 0, which gives 0 - 12 = -12 and not the
    // record's default of -2.5.
    QTest::newRow("no agar key at all") << "<DistanceCrossPlaneToPointsPlane>12</DistanceCrossPlaneToPointsPlane>"
                                        << 12.0 << -12.0;
    QTest::newRow("nothing: the points distance falls back, the agar follows") << "" << 10.8 << -10.8;
    // Text that is no number falls back to the default 10.8, and that fallback is then used in the
    // subtraction, again giving -2.5.
    QTest::newRow("unreadable points distance") << "<DistanceCrossPlaneToPointsPlane>far</DistanceCrossPlaneToPointsPlane>"
                                                   "<DistanceCrossPlaneToAgarPlane>8.3</DistanceCrossPlaneToAgarPlane>"
                                                << 10.8 << 8.3 - 10.8;
    // Qt's number parser accepts "nan", so a successful conversion is not enough. The value must
    // be finite, or the older key is used: 9.8 - 10.8 = -1.
    QTest::newRow("agar distance that is no number uses the older key")
        << "<DistancePointsPlaneToAgarPlane>nan</DistancePointsPlaneToAgarPlane>"
           "<DistanceCrossPlaneToAgarPlane>9.8</DistanceCrossPlaneToAgarPlane>"
        << 10.8 << 9.8 - 10.8;
}

void tst_ImageStitcherSettings::agarDistanceFallbacks()
{
    QFETCH(QString, body);
    QFETCH(double, crossToPoints);
    QFETCH(double, pointsToAgar);
    ImageStitcherSettings settings;
    QVERIFY(settings.fromXmlString(documentText(body)));
    QCOMPARE(settings.data().DistanceCrossPlaneToPointsPlane, crossToPoints);
    QCOMPARE(settings.data().DistancePointsPlaneToAgarPlane, pointsToAgar);
    // The body never names the camera distance, so it must stay at its default whatever the other
    // two fall back to.
    QCOMPARE(settings.data().DistanceCameraToCrossPlane, 246.1);
}

void tst_ImageStitcherSettings::alwaysSixPicturePositions()
{
    // The file claims 4 pictures but holds 6. The count must not limit the reading, and the next
    // save writes 6 again.
    QString body = QStringLiteral("<PicturesCount>4</PicturesCount>");
    for (int i = 0; i < 6; ++i)
        body += QStringLiteral("<ReferencePoints>%1%2</ReferencePoints>").arg(area(i, 1, 2, 3), area(50 + i, 4, 5, 6));
    ImageStitcherSettings settings;
    QVERIFY(settings.fromXmlString(documentText(body)));
    // The last picture is the one a count of 4 would have cut off. With i = 5 its areas start at 5
    // and at 50 + 5 = 55.
    QCOMPARE(settings.data().ReferencePoints[5].Area1.PosX, 5.0);
    QCOMPARE(settings.data().ReferencePoints[5].Area2.PosX, 55.0);
    QDomDocument document;
    QVERIFY(document.setContent(settings.toXmlString()));
    QCOMPARE(document.documentElement().firstChildElement(QStringLiteral("PicturesCount")).text(), QStringLiteral("6"));
    QCOMPARE(document.elementsByTagName(QStringLiteral("ReferencePoints")).size(), 6);
}

void tst_ImageStitcherSettings::searchRectangleOfTheCrossModelIsTheWholeTemplate()
{
    // The rectangle in this file is valid but must be dropped, while the pyramid levels from the
    // same ModelMatching element must be kept. This tells a reset rectangle from a cross model
    // that was skipped altogether.
    const QString body = QStringLiteral(
        "<ModelMatching><SearchPosition><PositionX>10</PositionX><PositionY>10</PositionY><SizeX>30</SizeX>"
        "<SizeY>30</SizeY><Angle>15</Angle></SearchPosition><Analyse><PyramidLevels>3</PyramidLevels></Analyse>"
        "</ModelMatching>");
    ImageStitcherSettings settings;
    QVERIFY(settings.fromXmlString(documentText(body)));
    const ModelMatchingSettings::SearchPositionData whole{0.0, 0.0, 100.0, 100.0, 0.0};
    QVERIFY(settings.data().CrossModel.SearchPosition == whole);
    QCOMPARE(settings.data().CrossModel.Analyse.PyramidLevels, 3);
}

void tst_ImageStitcherSettings::configVersions_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("accepted");
    // Files up to version 1.2 are read and anything above is refused, since a newer layout may
    // hold values this reader does not know.
    QTest::newRow("1.3 is newer") << " ConfigVersion=\"1.3\"" << false;
    QTest::newRow("1.2") << " ConfigVersion=\"1.2\"" << true;
    QTest::newRow("1.0") << " ConfigVersion=\"1.0\"" << true;
    QTest::newRow("no attribute reads as 1.2") << "" << true;
}

void tst_ImageStitcherSettings::configVersions()
{
    QFETCH(QString, attribute);
    QFETCH(bool, accepted);
    ImageStitcherSettings settings;
    // Name and distance start with values that differ from both the file and the defaults, so a
    // refused load, an accepted one and a reset to defaults can be told apart.
    settings.data().name = QStringLiteral("Before");
    settings.data().DistanceCameraToCrossPlane = 300.0;
    const QString body = QStringLiteral("<DistanceCameraToCrossPlane>240</DistanceCameraToCrossPlane>");
    QCOMPARE(settings.fromXmlString(documentText(body, attribute)), accepted);
    QCOMPARE(settings.data().name, accepted ? QStringLiteral("Bench") : QStringLiteral("Before"));
    QCOMPARE(settings.data().DistanceCameraToCrossPlane, accepted ? 240.0 : 300.0);
}

void tst_ImageStitcherSettings::missingSecondAreaKeepsItsDefault()
{
    // The first picture has only one area, the second has an area with a single leaf, and the
    // other four are absent. Each gap must be filled from the defaults of that same picture, not
    // from a neighbour or with zeros.
    const QString body = QStringLiteral("<ReferencePoints>%1</ReferencePoints>").arg(area(40, 41, 5, 6, 2))
        + QStringLiteral("<ReferencePoints>%1</ReferencePoints>").arg(QStringLiteral("<SearchArea><PosY>33</PosY></SearchArea>"));
    ImageStitcherSettings settings;
    QVERIFY(settings.fromXmlString(documentText(body)));
    const ImageStitcherSettingsData defaults;
    QVERIFY(settings.data().ReferencePoints[0].Area1 == SearchAreaSettings(40, 41, 5, 6, 2));
    QVERIFY(settings.data().ReferencePoints[0].Area2 == defaults.ReferencePoints[0].Area2);
    // A missing leaf keeps the area's default value.
    QCOMPARE(settings.data().ReferencePoints[1].Area1.PosX, defaults.ReferencePoints[1].Area1.PosX);
    QCOMPARE(settings.data().ReferencePoints[1].Area1.PosY, 33.0);
    // A picture with no element in the file keeps both of its default areas.
    QVERIFY(settings.data().ReferencePoints[2] == defaults.ReferencePoints[2]);
}

void tst_ImageStitcherSettings::refusedLoadLeavesTheRecordUntouched_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not XML") << "<ImageStitcherSettings><Name>";
    // The distance of 1 is a readable value in a document that must be refused. If it were stored
    // before the check for the name, the record would lose its 250.5.
    QTest::newRow("no Name element")
        << "<?xml version='1.0' encoding='UTF-8' ?>\n<ImageStitcherSettings ConfigVersion=\"1.2\">"
           "<DistanceCameraToCrossPlane>1</DistanceCameraToCrossPlane></ImageStitcherSettings>";
    QTest::newRow("newer version") << documentText(QStringLiteral("<DistanceCameraToCrossPlane>1</DistanceCameraToCrossPlane>"),
                                                   QStringLiteral(" ConfigVersion=\"2.0\""));
    QTest::newRow("empty") << "";
    const QString region = QStringLiteral("<ROI><Type>1</Type><PositionX>40</PositionX><SizeX>5</SizeX><SizeY>5</SizeY></ROI>");
    // One region above the limit has to refuse the whole file, not just the cross model. The
    // distance in front of it is fine and must still not reach the record.
    QTest::newRow("cross model with more regions than a model takes")
        << documentText(QStringLiteral("<DistanceCameraToCrossPlane>1</DistanceCameraToCrossPlane><ModelMatching><Model>")
                        + region.repeated(ModelMatchingSettings::MaximumRoiCount + 1)
                        + QStringLiteral("</Model></ModelMatching>"));
}

void tst_ImageStitcherSettings::refusedLoadLeavesTheRecordUntouched()
{
    QFETCH(QString, text);
    ImageStitcherSettings settings;
    settings.data() = editedData();
    // The name is set as well, because editedData leaves it empty and an unwanted reset of the
    // name would not be noticed.
    settings.data().name = QStringLiteral("Kept");
    QVERIFY(!settings.fromXmlString(text));
    ImageStitcherSettingsData expected = editedData();
    expected.name = QStringLiteral("Kept");
    QVERIFY(settings.data() == expected);

    QTemporaryDir dir;
    // The same text is now refused as a file. Loading takes the record's name from a file, so
    // "Kept" must also survive this path and that of a file which does not exist.
    const QString path = dir.filePath(QStringLiteral("Damaged.ImageStitcherSettings"));
    QVERIFY(writeText(path, text));
    QVERIFY(!settings.loadFromFile(path));
    QVERIFY(!settings.loadFromFile(dir.filePath(QStringLiteral("Missing"))));
    QVERIFY(settings.data() == expected);
}

void tst_ImageStitcherSettings::failedSaveLeavesFileAndRecord()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kept.ImageStitcherSettings"));
    ImageStitcherSettings settings;
    // A first save that works leaves a good file on disk, whose bytes are the reference for the
    // failed one.
    QVERIFY(settings.saveToFile(path));
    const QByteArray before = readBytes(path);
    // The record now differs from the file, so a save that got through, even in part, would change
    // the bytes.
    settings.data() = editedData();
    settings.data().name = QStringLiteral("Edited");
    // The replacement reports failure as a QIODevice does, with -1. It is set on the class and not
    // on one record, so it holds for later saves until it is taken out again.
    XML_Settings::setWriteFunction([](QIODevice&, const QByteArray&) -> qint64 { return -1; });
    // The result is kept and checked only after the write function is restored. A failing QVERIFY
    // returns from the test at once and would leave the replacement in place for the tests that
    // follow.
    const bool saved = settings.saveToFile(path);
    XML_Settings::setWriteFunction(nullptr);
    QVERIFY(!saved);
    QCOMPARE(readBytes(path), before);
    // A save that works renames the record after its file, here to "Kept". After a failed one the
    // edited name must still be there.
    QCOMPARE(settings.data().name, QStringLiteral("Edited"));
}

// The cross model's workers copy its settings from the stitcher's thread while the GUI thread
// loads files into the record: each copy must be one whole record, never half of each.
void tst_ImageStitcherSettings::snapshotsDuringLoadsAreWholeRecords()
{
    ImageStitcherSettings settings;
    // The model works on the settings inside the record through this pointer, so the record is
    // declared first and outlives it.
    ModelMatching crossModel(QStringLiteral("CrossModel"), &settings.data().CrossModel);
    settings.setCrossModel(&crossModel);
    ImageStitcherSettingsData first = editedData();
    ImageStitcherSettingsData second = editedData();
    // The two records differ in a single number and in the length of a list, so a mixed copy, such
    // as a score of 0.55 with two regions, equals neither.
    second.CrossModel.Analyse.MinimumScore = 0.85;
    second.CrossModel.Model.ROI.append({ModelMatchingRoi::Type_Rectangle, 1.0, 2.0, 3.0, 4.0, 0.0});
    ImageStitcherSettings writer;
    writer.data() = first;
    const QString firstText = writer.toXmlString();
    writer.data() = second;
    const QString secondText = writer.toXmlString();
    QVERIFY(settings.fromXmlString(firstText));
    // The references are taken after a load and not from first and second, because loading resets
    // the search rectangle. Compared with the unsaved records, a whole copy could count as torn.
    ModelMatchingSettings whole[2];
    whole[0] = settings.data().CrossModel;
    QVERIFY(settings.fromXmlString(secondText));
    whole[1] = settings.data().CrossModel;

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> taken{0};
    // The reader only counts. Qt Test checks belong on the test's own thread, so the result is
    // compared after the join.
    std::thread reader([&] {
        while (!done.load()) {
            ModelMatchingSettings snapshot;
            crossModel.GetSettingsSnapshot(snapshot);
            if (!(snapshot == whole[0]) && !(snapshot == whole[1]))
                torn.fetch_add(1);
            taken.fetch_add(1);
        }
    });
    // At least 200 loads run, and more until 10 copies were taken, so a reader thread that starts
    // late cannot let the test pass without any overlap. Both texts take turns to make each load
    // change the record.
    for (int i = 0; i < 200 || taken.load() < 10; ++i)
        QVERIFY(settings.fromXmlString(i % 2 ? firstText : secondText));
    // The flag must be set before the join, or the reader would loop on and the join never return.
    done.store(true);
    reader.join();
    QCOMPARE(torn.load(), 0);
}

// Seeded damage of the demo settings file, its cross model included: each copy is refused
// without a trace or read within the bounds of every reader, what it read comes back exactly
// after a save, and the cross model made and searched with it stays within those bounds.
void tst_ImageStitcherSettings::mutatedFiles_data()
{
    QTest::addColumn<MutationLoop::Mutation>("mutation");
    // Both rows run the same checks and differ only in the function that does the damage, which is
    // passed on as a value.
    QTest::newRow("damaged bytes") << MutationLoop::Mutation(&FileMutations::mutated);
    QTest::newRow("damaged values") << MutationLoop::Mutation(&FileMutations::mutatedValues);
}

void tst_ImageStitcherSettings::mutatedFiles()
{
    QFETCH(MutationLoop::Mutation, mutation);
    // The shared mutation loop knows nothing of this record type and reaches it only through these
    // functions for making, loading, saving and comparing it.
    SettingsFileMutations::Access<ImageStitcherSettings> access;
    // Each record starts with known values away from the defaults, so a refused load that left a
    // trace can be seen by comparison.
    access.make = [] {
        auto record = std::make_unique<ImageStitcherSettings>();
        record->data() = editedData();
        record->data().name = QStringLiteral("Kept");
        return record;
    };
    access.load = [](ImageStitcherSettings& record, const QString& path) { return record.loadFromFile(path); };
    access.save = [](ImageStitcherSettings& record, const QString& path) { return record.saveToFile(path); };
    access.text = [](ImageStitcherSettings& record) { return record.toXmlString(); };
    access.equal = [](const ImageStitcherSettings& a, const ImageStitcherSettings& b) { return a.data() == b.data(); };
    // found is not asked for here, since a damaged file may hold a model that is not in the
    // picture. Only faults are returned.
    access.use = [](ImageStitcherSettings& record) { return crossSearch(record); };
    ImageStitcherSettings demo;
    QVERIFY(demo.loadFromFile(TestFixtures::sourceDir() + QStringLiteral("/") + ImageStitcherSettings::demoFolder()
                              + QStringLiteral("/Demo_QTray-Plate")));
    // The cross model and the areas of the tray the search runs on.
    ImageStitcherSettingsData data = demo.data();
    data.CrossModel.Model.ROI = {{ModelMatchingRoi::Type_Rectangle, 30.0, 17.5, 40.0, 40.0, 0.0}};
    // The default areas fit the tray picture that crossSearch uses, whatever areas the demo file
    // brings.
    data.ReferencePoints = ImageStitcherSettingsData().ReferencePoints;
    demo.takeData(data);
    bool found = false;
    // The undamaged settings must find the cross first. Otherwise the damaged copies would say
    // little about the search, and each would wait for its time-out.
    QVERIFY(crossSearch(demo, &found).isEmpty());
    QVERIFY(found);
    const QString fileName = QStringLiteral("Damaged") + ImageStitcherSettings::fileExtension();
    // The bytes to be damaged come from the adjusted demo record, not from the demo file itself.
    // An empty result means that no usable file could be made.
    const QByteArray valid = SettingsFileMutations::validFile(demo, access, fileName);
    QVERIFY(!valid.isEmpty());
    const QString fault = SettingsFileMutations::run(valid, fileName, access, MutationLoop::Bounds(), mutation);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The class with Q_OBJECT lives in this source file, so its moc output has to be included below
// for the program to link.
QTEST_MAIN(tst_ImageStitcherSettings)
#include "tst_ImageStitcherSettings.moc"
