/*
 * Checks the camera settings record by itself, with no window and no camera: what a save writes,
 * what a read takes over, and what stays untouched when the input is damaged. Text comes from a
 * small XML builder or from the record's own save. Many tests then compare the whole data block
 * with an expected copy, so a stray change in an unrelated field fails too. The class-wide default
 * data is shared state, and the test that replaces it puts it back.
 */
#include "Camera_Settings.h"

#include <SettingsFileMutations.h>

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A record that differs from the defaults in every field.
void fillEveryField(Camera_Settings_Data& d)
{
    // The braces fill members by position, so these lists follow the declaration order in
    // Camera_Settings_Data. A member added there needs a value here that is not its default, or
    // the round trip would pass even if the member were never written.
    d.Device = {2, QStringLiteral("gige"), QStringLiteral("cam7"), QStringLiteral("SN 42"), 3, true,
                QStringLiteral("settings/camera/x.ini")};
    // 33.3 and 2.2 have no exact binary form, so they come back equal only if the text carries
    // enough digits.
    d.Settings = {2, 33.3, 12.5, false, 30, 3, 7, 2.2, 4, 11, 22, 33};
    d.Picture = {true, true, 4, 5};
    d.ExternalTrigger = {true, 2, 9, 0.25};
    d.ExternalFlash = {true, false, 0.125, 1.5};
}

// A missing group or tag gives a null element and so an empty text. Comparing with an empty string
// could not tell a missing tag from an empty one.
QString textOf(const QDomDocument& document, const QString& group, const QString& tag)
{
    return document.documentElement().firstChildElement(group).firstChildElement(tag).text();
}

// The name is a group with a tag of the same name inside. It belongs to the header because a text
// without it is refused, see the "no name" row.
const char* const kHeader = "<?xml version='1.0' encoding='UTF-8' ?>\n"
                            "<CameraSettings Application=\"x\" ApplicationVersion=\"1\" ConfigVersion=\"%1\">\n"
                            " <Name><Name>%2</Name></Name>\n";

QString document(const QString& body, const QString& version = QStringLiteral("1.2"),
                 const QString& name = QStringLiteral("stored"))
{
    // The two-string arg replaces both markers in one pass, so a "%1" inside the name would stay
    // as it is.
    return QString::fromLatin1(kHeader).arg(version, name) + body + QStringLiteral("</CameraSettings>\n");
}

} // namespace

class tst_Camera_Settings : public QObject {
    Q_OBJECT
private slots:
    void defaultFileValues();
    void everyFieldRoundTrips();
    void missingGroupsKeepDefaults();
    void anyConfigVersionReads_data();
    void anyConfigVersionReads();
    void unreadableValueKeepsItsDefault_data();
    void unreadableValueKeepsItsDefault();
    void refusedTextChangesNothing_data();
    void refusedTextChangesNothing();
    void unreadableFileChangesNothing();
    void saveNamesTheFile_data();
    void saveNamesTheFile();
    void classDefaultsApplyOnReset();
    void changeNotices();
    void readNameOfStoredText();
    void mutatedFiles();
};

// Saves an untouched record, checks the raw file tag by tag, then reads it into a second record.
// The raw look is needed because a round trip alone would accept a wrong tag name shared by writer
// and reader.
void tst_Camera_Settings::defaultFileValues()
{
    QTemporaryDir folder;
    Camera_Settings record;
    QVERIFY(record.SaveToFile(folder.filePath(QStringLiteral("plain"))));
    QFile file(folder.filePath(QStringLiteral("plain.camerasettings.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("<?xml version='1.0' encoding='UTF-8' ?>\n"));
    QDomDocument dom;
    QVERIFY(bool(dom.setContent(bytes)));
    QCOMPARE(dom.documentElement().tagName(), QStringLiteral("CameraSettings"));
    QCOMPARE(dom.documentElement().attribute(QStringLiteral("ConfigVersion")), QStringLiteral("1.2"));
    QCOMPARE(textOf(dom, QStringLiteral("Name"), QStringLiteral("Name")), QStringLiteral("plain"));
    const QList<std::pair<const char*, const char*>> settings = {
        {"ExposureTime", "200"}, {"FrameRate", "4"}, {"FrameRateMaxMode", "true"}, {"PixelClock", "18"},
        {"GammaCorrection", "1.6"}, {"WhiteBalanceR", "5"}, {"WhiteBalanceG", "0"}, {"WhiteBalanceB", "3"}};
    for (const auto& [tag, text] : settings)
        QCOMPARE(textOf(dom, QStringLiteral("Settings"), QLatin1String(tag)), QLatin1String(text));
    QCOMPARE(textOf(dom, QStringLiteral("ExternalFlash"), QStringLiteral("StrobeInvert")), QStringLiteral("true"));
    QVERIFY(dom.documentElement().elementsByTagName(QStringLiteral("ExposureTime")).item(0).toElement().attributes().isEmpty());

    Camera_Settings read;
    // Moved off the default 200, so the comparison below shows that the value really came from the
    // file.
    read.Settings.ExposureTime = 1.0;
    QVERIFY(read.LoadFromFile(folder.filePath(QStringLiteral("plain"))));
    Camera_Settings_Data expected = Camera_Settings::DefaultData();
    expected.Name = QStringLiteral("plain");
    expected.ConfigVersion = QStringLiteral("1.2");
    QVERIFY(read.data() == expected);
}

void tst_Camera_Settings::everyFieldRoundTrips()
{
    Camera_Settings written;
    fillEveryField(written.data());
    written.Name = QStringLiteral("every field");
    Camera_Settings read;
    QVERIFY(read.ReadXml(written.ToXmlString()));
    Camera_Settings_Data expected = written.data();
    // Set in the expected copy because the reader takes the version from the text, where the
    // writer put 1.2.
    expected.ConfigVersion = QStringLiteral("1.2");
    QVERIFY(read.data() == expected);
}

void tst_Camera_Settings::missingGroupsKeepDefaults()
{
    Camera_Settings record;
    QVERIFY(record.ReadXml(document(QStringLiteral(" <Device><CameraInterface>2</CameraInterface>"
                                                   "<CameraDevice>7</CameraDevice></Device>\n"))));
    Camera_Settings_Data expected = Camera_Settings::DefaultData();
    expected.Name = QStringLiteral("stored");
    expected.ConfigVersion = QStringLiteral("1.2");
    expected.Device.CameraInterface = 2;
    expected.Device.CameraDevice = QStringLiteral("7");
    QVERIFY(record.data() == expected);
}

void tst_Camera_Settings::anyConfigVersionReads_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("older") << QStringLiteral("1.0");
    QTest::newRow("newer") << QStringLiteral("7.5");
    QTest::newRow("not a number") << QStringLiteral("draft");
}

void tst_Camera_Settings::anyConfigVersionReads()
{
    QFETCH(QString, version);
    Camera_Settings record;
    QVERIFY(record.ReadXml(document(QStringLiteral(" <Settings><PixelClock>30</PixelClock></Settings>\n"), version)));
    // The version is kept as the text gives it, even "draft", and does not decide whether the rest
    // is read. 30 differs from the default 18.
    QCOMPARE(record.ConfigVersion, version);
    QCOMPARE(record.Settings.PixelClock, 30);
}

void tst_Camera_Settings::unreadableValueKeepsItsDefault_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the field afterwards, as the file would write it

    // Taken, not defaulted: capitals do not matter for a bool. The next row shows that a digit is
    // no bool, so the default false stays.
    QTest::newRow("bool in capitals") << "Picture" << "MirrorUpDown" << "TRUE" << "true";
    QTest::newRow("bool as digit") << "Picture" << "MirrorUpDown" << "1" << "false";
    QTest::newRow("word for a number") << "Settings" << "PixelClock" << "fast" << "18";
    // Qt's number conversion accepts "nan", so a successful conversion is not enough; the value
    // has to be finite as well.
    QTest::newRow("not a number") << "Settings" << "ExposureTime" << "nan" << "200";
    QTest::newRow("infinite") << "ExternalFlash" << "StrobeDelay" << "1e999" << "0";
    QTest::newRow("negative unsigned") << "Picture" << "Multiples" << "-3" << "1";
    // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464. The expected 0 shows that it is
    // dropped instead of wrapped.
    QTest::newRow("beyond 16 bits") << "Settings" << "GainMaster" << "70000" << "0";
    QTest::newRow("enumeration out of range taken") << "Picture" << "Rotate" << "9" << "9";
}

void tst_Camera_Settings::unreadableValueKeepsItsDefault()
{
    QFETCH(QString, group);
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Camera_Settings record;
    // A group after the damaged value is still read.
    const QString body = QStringLiteral(" <%1><%2>%3</%2></%1>\n <Device><CameraIniFile>ok.ini</CameraIniFile></Device>\n")
                             .arg(group, tag, text);
    QVERIFY(record.ReadXml(document(body)));
    QCOMPARE(record.Device.CameraIniFile, QStringLiteral("ok.ini"));
    QDomDocument dom;
    // Going through the saved text lets one string column check a bool, an integer and a double
    // alike.
    QVERIFY(bool(dom.setContent(record.ToXmlString())));
    QCOMPARE(textOf(dom, group, tag), expected);
}

void tst_Camera_Settings::refusedTextChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("not XML") << QStringLiteral("ExposureTime = 20");
    // The header takes 40 + 76 + 34 = 150 characters, so the cut falls right after the complete
    // name group. The name is there; what makes the text invalid is the root element that is never
    // closed.
    QTest::newRow("cut off") << document(QStringLiteral(" <Settings><ExposureTime>20</ExposureTime></Settings>\n"))
                                    .left(150);
    QTest::newRow("no name") << QStringLiteral("<CameraSettings><Settings><ExposureTime>20</ExposureTime>"
                                               "</Settings></CameraSettings>");
    // The length is given because the data starts with a zero byte, where a length taken from a C
    // string would be 0.
    QTest::newRow("binary") << QString::fromLatin1(QByteArray("\x00\x01\xff<\x02", 5));
}

void tst_Camera_Settings::refusedTextChangesNothing()
{
    QFETCH(QString, text);
    Camera_Settings record;
    // With the fields off their defaults, a read that resets the record before it fails is
    // noticed, as well as one that takes over a part.
    fillEveryField(record.data());
    record.Name = QStringLiteral("in use");
    const Camera_Settings_Data before = record.data();
    QSignalSpy changed(&record, &Camera_Settings::signal_changed);
    QVERIFY(!record.ReadXml(text));
    QVERIFY(record.data() == before);
    // A notice can arrive later than the call that caused it, so the event loop runs for 150 ms
    // before the test concludes that none was sent.
    QVERIFY(!changed.wait(150));
}

void tst_Camera_Settings::unreadableFileChangesNothing()
{
    QTemporaryDir folder;
    QFile damaged(folder.filePath(QStringLiteral("damaged.camerasettings.xml")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("<CameraSettings><Name><Na");
    damaged.close();
    Camera_Settings record;
    fillEveryField(record.data());
    record.Name = QStringLiteral("in use");
    const Camera_Settings_Data before = record.data();
    QVERIFY(!record.LoadFromFile(folder.filePath(QStringLiteral("damaged"))));
    QVERIFY(!record.LoadFromFile(folder.filePath(QStringLiteral("missing"))));
    QVERIFY(record.data() == before);
}

void tst_Camera_Settings::saveNamesTheFile_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("bare name") << "abc" << "abc.camerasettings.xml" << "abc";
    QTest::newRow("extension given") << "abc.camerasettings.xml" << "abc.camerasettings.xml" << "abc";
    // The ending is recognised in this other case, so nothing is appended, but it is cut from the
    // name only in the exact spelling.
    QTest::newRow("extension in other case") << "abc.CameraSettings.XML" << "abc.CameraSettings.XML"
                                             << "abc.CameraSettings.XML";
    QTest::newRow("dots in the name") << "v1.2" << "v1.2.camerasettings.xml" << "v1.2";
}

void tst_Camera_Settings::saveNamesTheFile()
{
    QFETCH(QString, given);
    QFETCH(QString, file);
    QFETCH(QString, name);
    QTemporaryDir folder;
    Camera_Settings record;
    QVERIFY(record.SaveToFile(folder.filePath(given)));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{file});
    QCOMPARE(record.Name, name);
}

void tst_Camera_Settings::classDefaultsApplyOnReset()
{
    const Camera_Settings_Data builtIn = Camera_Settings::DefaultData();
    Camera_Settings_Data defaults = builtIn;
    defaults.Name = QStringLiteral("template");
    defaults.Settings.EdgeEnhancement = 2;
    defaults.Picture.Multiples = 3;
    Camera_Settings::SetDefaultData(defaults);
    Camera_Settings record;
    record.Name = QStringLiteral("bench");
    record.Settings.EdgeEnhancement = 3;
    record.SetDefaults();
    const Camera_Settings_Data reset = record.data();
    // Put back before the first check. A failed QCOMPARE leaves the function at once, and the
    // changed defaults would then reach the tests that follow.
    Camera_Settings::SetDefaultData(builtIn);
    QCOMPARE(reset.Settings.EdgeEnhancement, 2);
    QCOMPARE(reset.Picture.Multiples, 3);
    QVERIFY(reset.Name.isEmpty()); // a reset never names the record
}

void tst_Camera_Settings::changeNotices()
{
    Camera_Settings record;
    QSignalSpy changed(&record, &Camera_Settings::signal_changed);
    QVERIFY(!changed.wait(120)); // a new record announces nothing
    record.SetDefaults();
    // Both changes happen without the event loop running in between, so they can be joined into
    // one notice.
    QVERIFY(record.ReadXml(document(QString())));
    QVERIFY(changed.wait(2000));
    QCOMPARE(changed.count(), 1); // one notice for the burst
}

void tst_Camera_Settings::readNameOfStoredText()
{
    QString name = QStringLiteral("before");
    QVERIFY(!Camera_Settings::ReadName(QStringLiteral("not xml <"), name));
    QCOMPARE(name, QStringLiteral("before"));
    // The euro sign is outside Latin-1, so it would be lost if the name passed through such a
    // conversion.
    QVERIFY(Camera_Settings::ReadName(document(QString(), QStringLiteral("1.0"), QStringLiteral("Kamera \u20ac 1")), name));
    QCOMPARE(name, QStringLiteral("Kamera \u20ac 1"));
}

// Seeded damage of a settings file: each copy is refused without a trace or read within the
// bounds of every reader, and what it read comes back exactly after a save.
void tst_Camera_Settings::mutatedFiles()
{
    SettingsFileMutations::Access<Camera_Settings> access;
    access.make = [] {
        auto record = std::make_unique<Camera_Settings>();
        // Starts off the defaults, so that a refused load which still changed something can be
        // told from one that did not.
        fillEveryField(record->data());
        record->Name = QStringLiteral("before");
        return record;
    };
    access.load = [](Camera_Settings& record, const QString& path) { return record.LoadFromFile(path); };
    access.save = [](Camera_Settings& record, const QString& path) { return record.SaveToFile(path); };
    access.text = [](Camera_Settings& record) { return record.ToXmlString(); };
    // The version is that of the text read last, and a save writes the record's own.
    access.equal = [](const Camera_Settings& a, const Camera_Settings& b) {
        Camera_Settings_Data other = b.data();
        other.ConfigVersion = a.ConfigVersion;
        return a.data() == other;
    };
    Camera_Settings written;
    // Values that are hard to carry as text: 2147483648 is one above the largest 32-bit int, and
    // 0.1 + 0.2 is 0.30000000000000004, which needs 17 digits to come back exactly.
    written.Settings = {2, 12.345678, 2147483648.0, false, 30, 3, 7, 0.1 + 0.2, 4, 11, 22, 33};
    // Small enough that a fixed six decimals would write it as 0.
    written.ExternalTrigger.TriggerDelay = 1e-7;
    written.ExternalFlash.StrobeDuration = 123456.789;
    const QString fileName = QStringLiteral("damaged.camerasettings.xml");
    const QByteArray valid = SettingsFileMutations::validFile(written, access, fileName);
    QVERIFY(!valid.isEmpty());
    const QString fault = SettingsFileMutations::run(valid, fileName, access);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// No widgets are used, so a QCoreApplication is enough; it provides the event loop that
// QSignalSpy::wait needs.
QTEST_GUILESS_MAIN(tst_Camera_Settings)
#include "tst_Camera_Settings.moc"
