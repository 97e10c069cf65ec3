/*
 * Checks how settings are written to XML, saved, read back and parsed, down to exact bytes,
 * damaged input and saves that fail or are killed. The usual path is createDocument, addValue and
 * save, then readFile, parse and getValue on the handles that parse returns. A handle remembers
 * how far it has read for a tag, so the order of reads matters throughout. The clock and the write
 * function are static hooks: init pins the clock before each run of a slot and cleanup resets
 * both. Most slots that write files share one temporary folder; those that compare its listing
 * empty it first, and the kill test has its own.
 */
#include "ReplacingFile.h"
#include "XML_Settings.h"
#include "XML_Settings_Element.h"

#include <MutationLoop.h>
#include <TestFixtures.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stands in for the clock, so that ModifyDate is the same in each written document and expected
// texts can be compared as a whole.
QDateTime fixedClock()
{
    // A local time, whose ISO form has no zone suffix. The single-digit parts also check the
    // padding: 3, 5, 7 and 9 must appear as 03, 05, 07 and 09.
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
}

// Reads without text mode, so line ends arrive as they are on disk. An empty result stands both
// for an empty file and for one that cannot be opened.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// WriteOnly truncates what was there, so a shorter content leaves no tail of the old one. The
// destructor closes the file and so flushes it before the caller reads the path.
bool writeBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Simulates a disk that fills up half-way through the write.
qint64 failingWrite(QIODevice& device, const QByteArray& data)
{
    // Half of the data really goes out first: with 101 bytes, 50 are written. The save then has a
    // partial file to get rid of, not just an empty one.
    device.write(data.left(data.size() / 2));
    // The value QIODevice::write itself returns on an error.
    return -1;
}

// A small record as the settings classes build them: defaults first, then each value that is
// present and converts.
struct SampleRecord {
    // The presets differ from the values in c_goodSample (Plate, 42, 0.25, read, true), so a test
    // can tell a value that was read from one that stayed. The name is not filled by read():
    // XML_Settings gets a pointer to it and sets it in readFile and parse.
    QString name = QStringLiteral("unchanged");
    int count = 7;
    double ratio = 1.5;
    QString label = QStringLiteral("default");
    bool flag = false;

    void write(XML_Settings& xml) const
    {
        XML_Settings_Element root = xml.createDocument();
        XML_Settings_Element group = root.addElement(QStringLiteral("Group"));
        group.addValue(QStringLiteral("Count"), count);
        group.addValue(QStringLiteral("Ratio"), ratio, QStringLiteral("mm"));
        group.addValue(QStringLiteral("Label"), label);
        group.addValue(QStringLiteral("Flag"), flag);
    }

    // Ignores the results of getValue on purpose of the preset rule: a value that is missing or
    // does not convert leaves its field alone, and the next one is still read. The handle comes by
    // value, so the caller's read position does not move.
    void read(XML_Settings_Element root)
    {
        // If the group is missing this is a null handle. Reads through it fail, so the four fields
        // keep their presets without a check here.
        XML_Settings_Element group = root.getElement(QStringLiteral("Group"));
        group.getValue(QStringLiteral("Count"), count);
        group.getValue(QStringLiteral("Ratio"), ratio);
        group.getValue(QStringLiteral("Label"), label);
        group.getValue(QStringLiteral("Flag"), flag);
    }
};

// The base text that badFiles_data damages with replace(). The search strings there must match
// this text exactly, indentation and line ends included; a replace that finds nothing changes
// nothing, and its row would then test the undamaged text.
const char* const c_goodSample =
    "<?xml version='1.0' encoding='UTF-8' ?>\n"
    "<Sample Application=\"app\" ApplicationVersion=\"1.0\" ConfigVersion=\"2.1\" ModifyDate=\"2024-03-05T14:07:09\">\n"
    " <Name>\n"
    "  <Name>Plate</Name>\n"
    " </Name>\n"
    " <Group>\n"
    "  <Count>42</Count>\n"
    "  <Ratio Unit=\"mm\">0.25</Ratio>\n"
    "  <Label>read</Label>\n"
    "  <Flag>true</Flag>\n"
    " </Group>\n"
    "</Sample>\n";

// Reads one value into a variable preset to 99, so an untouched value shows as 99.
template <typename T>
bool readNumber(XML_Settings_Element& handle, const QString& tag, QString& result)
{
    // 99 fits the range of each type this is used with, char included.
    T v = T(99);
    const bool ok = handle.getValue(tag, v);
    // 17 significant digits tell any two doubles apart, while -2.5 still prints as "-2.5".
    // Integers are widened first, so a char holding 44 prints as "44" and not as a comma.
    if constexpr (std::is_same_v<T, double>)
        result = QString::number(v, 'g', 17);
    else if constexpr (std::is_signed_v<T>)
        result = QString::number(qlonglong(v));
    else
        result = QString::number(qulonglong(v));
    return ok;
}

// Reads a value of the named type from <V>text</V>; returns the outcome and the value as text.
bool readAs(const QString& type, const QString& text, QString& result)
{
    // The tree is built by hand rather than parsed, so the text reaches getValue exactly as given,
    // with leading blanks or empty.
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("R"));
    document.appendChild(root);
    QDomElement value = document.createElement(QStringLiteral("V"));
    value.appendChild(document.createTextNode(text));
    root.appendChild(value);
    XML_Settings_Element handle(root);
    const QString tag = QStringLiteral("V");
    // A bool has no third value to serve as a preset. When the result is "false", only the
    // returned outcome tells a value that was read from one left untouched.
    if (type == QLatin1String("bool")) {
        bool v = false;
        const bool ok = handle.getValue(tag, v);
        result = v ? QStringLiteral("true") : QStringLiteral("false");
        return ok;
    }
    // The same variable type as "double", but read through getFiniteValue, which refuses
    // infinities and NaN where getValue takes "-inf".
    if (type == QLatin1String("finite")) {
        double v = 99.0;
        const bool ok = handle.getFiniteValue(tag, v);
        result = QString::number(v, 'g', 17);
        return ok;
    }
    if (type == QLatin1String("QString")) {
        QString v = QStringLiteral("99");
        const bool ok = handle.getValue(tag, v);
        result = v;
        return ok;
    }
    using Reader = bool (*)(XML_Settings_Element&, const QString&, QString&);
    // Built once, on the first call. Each instantiation of readNumber has the same signature, so
    // plain function pointers can be looked up by the type name of the data row.
    static const QHash<QString, Reader> readers = {
        {QStringLiteral("char"), &readNumber<char>},
        {QStringLiteral("uchar"), &readNumber<unsigned char>},
        {QStringLiteral("short"), &readNumber<short>},
        {QStringLiteral("ushort"), &readNumber<unsigned short>},
        {QStringLiteral("int"), &readNumber<int>},
        {QStringLiteral("uint"), &readNumber<unsigned int>},
        {QStringLiteral("long"), &readNumber<long>},
        {QStringLiteral("ulong"), &readNumber<unsigned long>},
        {QStringLiteral("double"), &readNumber<double>},
    };
    // value() gives a null pointer for a name that is not in the table. The call is then skipped
    // and the result stays empty, so a mistyped type in a row fails the comparison instead of
    // crashing.
    const Reader reader = readers.value(type);
    return reader && reader(handle, tag, result);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a _data slot to fill
// the table for its partner. One object serves the whole run, so members live on from slot to
// slot.
class tst_XML_Settings : public QObject {
    Q_OBJECT
private slots:
    // Called around each data row too, not just once for each test slot.
    void init();
    void cleanup();

    void roundTripEveryValueKind();
    void valueText_data();
    void valueText();
    void doublesReadBackBitForBit();
    void readConversion_data();
    void readConversion();
    void variantRead_data();
    void variantRead();
    void nthReadTakesNthSibling();
    void longListsReadInOneWalk();
    void handleCopiesKeepTheirOwnCounters();
    void unwritableCharactersStayReadable();
    void badFiles_data();
    void badFiles();
    void fileNameRule_data();
    void fileNameRule();
    void recordWithoutName();
    void strayTextDoesNotGrow();
    void mutatedFilesReadBackAlike();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void killedSaveLeavesNothingBehind_data();
    void killedSaveLeavesNothingBehind();
    void escapeText_data();
    void escapeText();

private:
    // Created with the test object and removed with it. Files stay here between slots and rows, so
    // a slot that needs a clean start has to remove them itself.
    QTemporaryDir m_dir;
};

// A failed check here keeps the slot from running, so no test goes on without its folder. The
// clock has to be set again each time because cleanup takes it away.
void tst_XML_Settings::init()
{
    QVERIFY(m_dir.isValid());
    XML_Settings::setClockFunction(&fixedClock);
}

// Also runs after a slot that stopped at a failed check. Without this, a failing write function
// left by failedSaveKeepsOldFile would break the saves of later slots.
void tst_XML_Settings::cleanup()
{
    XML_Settings::setClockFunction(nullptr);
    XML_Settings::setWriteFunction(nullptr);
}

// Goes round the full path: the text in memory, the bytes on disk, the parsed document written out
// again, the single values, and at last a second save over the same file.
void tst_XML_Settings::roundTripEveryValueKind()
{
    // Attributes are expected in alphabetic order, TypeName before Unit for instance, so the
    // output may not follow the hash order of the DOM. A carriage return must appear as &#xd;
    // since an XML parser turns a bare one into a line feed. In an attribute the line feed is
    // escaped as well, because parsers turn it into a blank there. Double quotes are escaped in
    // attributes and left alone in text.
    const QString expected = QString::fromUtf8(
        "<?xml version='1.0' encoding='UTF-8' ?>\n"
        "<ColonySettings Application=\"zelvorin\" ApplicationVersion=\"1.1.0\" ConfigVersion=\"2.1\" ModifyDate=\"2024-03-05T14:07:09\">\n"
        " <Name>\n"
        "  <Name>Every kind</Name>\n"
        " </Name>\n"
        " <Values>\n"
        "  <Bool>true</Bool>\n"
        "  <Char>-5</Char>\n"
        "  <UChar>200</UChar>\n"
        "  <Short>-32768</Short>\n"
        "  <UShort>65535</UShort>\n"
        "  <Int Unit=\"px\">-2147483648</Int>\n"
        "  <UInt>4294967295</UInt>\n"
        "  <Long>-123456</Long>\n"
        "  <ULong>123456</ULong>\n"
        "  <Double Unit=\"mm\">0.5</Double>\n"
        "  <Big>2.5e+06</Big>\n"
        "  <Text>a &lt;b&gt; &amp; \"c\" 'd' \u00e4\u20ac\U0001F600\ttab\n"
        "line&#xd;</Text>\n"
        "  <Blank>  </Blank>\n"
        "  <Empty/>\n"
        "  <Unit Unit=\"a&quot;b&#xa;\">1</Unit>\n"
        " </Values>\n"
        " <Outer>\n"
        "  <Inner>\n"
        "   <Deep>3</Deep>\n"
        "  </Inner>\n"
        " </Outer>\n"
        " <List>\n"
        "  <Item>1</Item>\n"
        "  <Item>2</Item>\n"
        "  <Item>3</Item>\n"
        " </List>\n"
        " <Variants>\n"
        "  <V TypeName=\"bool\">false</V>\n"
        "  <V TypeName=\"int\" Unit=\"s\">-3</V>\n"
        "  <V TypeName=\"uint\">4000000000</V>\n"
        "  <V TypeName=\"double\">1234567</V>\n"
        "  <V TypeName=\"QString\">text</V>\n"
        "  <V TypeName=\"QDate\"/>\n"
        " </Variants>\n"
        "</ColonySettings>\n");

    // save() sets this variable to the base name of the file. It already equals the name of the
    // file used below, so the text before the save and the bytes after it can be compared with the
    // same expected string.
    QString name = QStringLiteral("Every kind");
    XML_Settings writer(QStringLiteral("zelvorin"), QStringLiteral("1.1.0"),
                        QStringLiteral("ColonySettings"), QStringLiteral("2.1"),
                        QStringLiteral(".ColonySettings"), &name);
    const QString text = QString::fromUtf8("a <b> & \"c\" 'd' \u00e4\u20ac\U0001F600\ttab\nline\r");
    // Called twice, here and at the end. createDocument starts a new document each time, so the
    // second call may not add to the first one's elements.
    const auto write = [&]() {
        XML_Settings_Element root = writer.createDocument();
        XML_Settings_Element values = root.addElement(QStringLiteral("Values"));
        values.addValue(QStringLiteral("Bool"), true);
        // A char is written as a number, "-5", not as a character.
        values.addValue(QStringLiteral("Char"), char(-5));
        values.addValue(QStringLiteral("UChar"), static_cast<unsigned char>(200));
        values.addValue(QStringLiteral("Short"), short(-32768));
        values.addValue(QStringLiteral("UShort"), static_cast<unsigned short>(65535));
        // Written as a subtraction because 2147483648 does not fit an int, so a minus sign before
        // it would apply to a wider type.
        values.addValue(QStringLiteral("Int"), int(-2147483647 - 1), QStringLiteral("px"));
        values.addValue(QStringLiteral("UInt"), 4294967295u);
        // Stays within 32 bits, since the reader refuses a long beyond that even where the type is
        // wider.
        values.addValue(QStringLiteral("Long"), -123456L);
        values.addValue(QStringLiteral("ULong"), 123456UL);
        values.addValue(QStringLiteral("Double"), 0.5, QStringLiteral("mm"));
        // An empty unit writes no attribute: Big has none in the expected text, unlike Double
        // above it.
        values.addValue(QStringLiteral("Big"), 2500000.0, QString());
        values.addValue(QStringLiteral("Text"), text);
        values.addValue(QStringLiteral("Blank"), QStringLiteral("  "));
        values.addValue(QStringLiteral("Empty"), QString());
        values.addValue(QStringLiteral("Unit"), 1, QStringLiteral("a\"b\n"));
        // addElement returns a handle on the new child, so calls can be chained to go down a level
        // each.
        root.addElement(QStringLiteral("Outer")).addElement(QStringLiteral("Inner"))
            .addValue(QStringLiteral("Deep"), 3);
        XML_Settings_Element list = root.addElement(QStringLiteral("List"));
        for (int item : {1, 2, 3})
            list.addValue(QStringLiteral("Item"), item);
        // A QVariant carries its type into the file as TypeName, which the reader needs to choose
        // the conversion.
        XML_Settings_Element variants = root.addElement(QStringLiteral("Variants"));
        variants.addValue(QStringLiteral("V"), QVariant(false));
        variants.addValue(QStringLiteral("V"), QVariant(-3), QStringLiteral("s"));
        // 4000000000 is above the largest int, 2147483647, so it comes back right only through the
        // unsigned type.
        variants.addValue(QStringLiteral("V"), QVariant(4000000000u));
        variants.addValue(QStringLiteral("V"), QVariant(1234567.0));
        variants.addValue(QStringLiteral("V"), QVariant(QStringLiteral("text")));
        // A type the writer has no text for: the element is still written, with its TypeName and
        // no content.
        variants.addValue(QStringLiteral("V"), QVariant(QDate(2024, 1, 1)));
    };
    write();
    QCOMPARE(writer.toString(), expected);

    const QString path = m_dir.filePath(QStringLiteral("Every kind.ColonySettings"));
    QVERIFY(writer.save(path));
    const QByteArray saved = readBytes(path);
    QCOMPARE(saved, expected.toUtf8());

    // Read back through a second record object.
    QString readName;
    // A separate object with an empty name, so nothing the writer holds in memory can stand in for
    // what the file should supply.
    XML_Settings reader(QStringLiteral("zelvorin"), QStringLiteral("1.1.0"),
                        QStringLiteral("ColonySettings"), QStringLiteral("2.1"),
                        QStringLiteral(".ColonySettings"), &readName);
    QString fileText;
    QVERIFY(reader.readFile(fileText, path));
    QString version;
    XML_Settings_Element root = reader.parse(fileText, version);
    // parse reports failure through a null handle; there is no separate error result.
    QVERIFY(!root.isNull());
    QCOMPARE(version, QStringLiteral("2.1"));
    QCOMPARE(readName, QStringLiteral("Every kind"));
    // The parsed document serialises to the very same bytes.
    QCOMPARE(reader.toString().toUtf8(), saved);

    XML_Settings_Element values = root.getElement(QStringLiteral("Values"));
    // The presets differ from the values written, so a read that reports success without storing
    // anything is caught. That is why empty starts as "x" although the others start at zero or
    // empty.
    bool b = false;
    char c = 0;
    unsigned char uc = 0;
    short s = 0;
    unsigned short us = 0;
    int i = 0;
    unsigned int ui = 0;
    long l = 0;
    unsigned long ul = 0;
    double d = 0;
    double big = 0;
    QString t, blank, empty = QStringLiteral("x");
    QVERIFY(values.getValue(QStringLiteral("Bool"), b));
    QVERIFY(values.getValue(QStringLiteral("Char"), c));
    QVERIFY(values.getValue(QStringLiteral("UChar"), uc));
    QVERIFY(values.getValue(QStringLiteral("Short"), s));
    QVERIFY(values.getValue(QStringLiteral("UShort"), us));
    QVERIFY(values.getValue(QStringLiteral("Int"), i));
    QVERIFY(values.getValue(QStringLiteral("UInt"), ui));
    QVERIFY(values.getValue(QStringLiteral("Long"), l));
    QVERIFY(values.getValue(QStringLiteral("ULong"), ul));
    QVERIFY(values.getValue(QStringLiteral("Double"), d));
    QVERIFY(values.getValue(QStringLiteral("Big"), big));
    QVERIFY(values.getValue(QStringLiteral("Text"), t));
    QVERIFY(values.getValue(QStringLiteral("Blank"), blank));
    // An element without text reads as an empty string and succeeds. A missing element would fail
    // and leave the "x".
    QVERIFY(values.getValue(QStringLiteral("Empty"), empty));
    QCOMPARE(b, true);
    QCOMPARE(c, char(-5));
    QCOMPARE(uc, static_cast<unsigned char>(200));
    QCOMPARE(s, short(-32768));
    QCOMPARE(us, static_cast<unsigned short>(65535));
    QCOMPARE(i, int(-2147483647 - 1));
    QCOMPARE(ui, 4294967295u);
    QCOMPARE(l, -123456L);
    QCOMPARE(ul, 123456UL);
    QCOMPARE(d, 0.5);
    QCOMPARE(big, 2500000.0);
    QCOMPARE(t, text);
    QCOMPARE(blank, QStringLiteral("  "));
    QCOMPARE(empty, QString());

    int deep = 0;
    // Each getElement returns a handle on the group found, so a nested value is reached by
    // chaining.
    QVERIFY(root.getElement(QStringLiteral("Outer")).getElement(QStringLiteral("Inner"))
                .getValue(QStringLiteral("Deep"), deep));
    QCOMPARE(deep, 3);

    XML_Settings_Element list = root.getElement(QStringLiteral("List"));
    QList<int> items;
    // Each call takes the next Item. After 1, 2 and 3 the fourth call finds none and returns
    // false, which ends the loop.
    for (int item = 0; list.getValue(QStringLiteral("Item"), item);)
        items.append(item);
    QCOMPARE(items, QList<int>({1, 2, 3}));

    XML_Settings_Element variants = root.getElement(QStringLiteral("Variants"));
    // One variable for the six reads: each call moves to the next V, so the order of the checks
    // has to follow the order of writing.
    QVariant v;
    QVERIFY(variants.getValue(QStringLiteral("V"), v));
    QCOMPARE(v, QVariant(false));
    QVERIFY(variants.getValue(QStringLiteral("V"), v));
    QCOMPARE(v, QVariant(-3));
    QVERIFY(variants.getValue(QStringLiteral("V"), v));
    QCOMPARE(v, QVariant(4000000000u));
    QVERIFY(variants.getValue(QStringLiteral("V"), v));
    QCOMPARE(v, QVariant(1234567.0));
    QVERIFY(variants.getValue(QStringLiteral("V"), v));
    QCOMPARE(v, QVariant(QStringLiteral("text")));
    QVERIFY(!variants.getValue(QStringLiteral("V"), v)); // a type without text is not read
    QCOMPARE(v, QVariant(QStringLiteral("text")));

    // Writing what was read gives the same file again.
    write();
    // The same bytes are possible only because the clock is pinned; otherwise ModifyDate would
    // differ. This save also replaces an existing file.
    QVERIFY(writer.save(path));
    QCOMPARE(readBytes(path), saved);
}

// The writer first tries six significant digits and keeps them if they read back to the same
// double. Otherwise it needs the shortest text that does.
void tst_XML_Settings::valueText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Values that 6 significant digits hold keep their usual look.
    QTest::newRow("half") << 0.5 << QStringLiteral("0.5");
    QTest::newRow("whole") << 90.0 << QStringLiteral("90");
    QTest::newRow("decimal") << 239.8 << QStringLiteral("239.8");
    QTest::newRow("ordinary") << 12.5 << QStringLiteral("12.5");
    // Six-digit general format changes to an exponent from one million on, so 100000 below stays
    // plain and 2500000 does not.
    QTest::newRow("millions") << 2500000.0 << QStringLiteral("2.5e+06");
    QTest::newRow("hundred thousand") << 100000.0 << QStringLiteral("100000");
    QTest::newRow("small") << 0.0001 << QStringLiteral("0.0001");
    // At the lower end the format changes to an exponent below 0.0001, which is the row before.
    QTest::newRow("tiny") << 0.00001 << QStringLiteral("1e-05");
    QTest::newRow("negative") << -3.25 << QStringLiteral("-3.25");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // Others get the digits that read back to the same double, and no more.
    QTest::newRow("seventh digit kept") << 1.2345678 << QStringLiteral("1.2345678");
    QTest::newRow("channel offset") << 12.345678 << QStringLiteral("12.345678");
    QTest::newRow("two to the 31st") << 2147483648.0 << QStringLiteral("2147483648");
    // With six digits this would be 1.23457e+06, which reads back as 1234570. The seventh digit is
    // needed, and the shortest form that holds it is plain.
    QTest::newRow("seven digits") << 1234567.0 << QStringLiteral("1234567");
    // The sum is not the double nearest to 0.3, and it takes all 17 digits to say so.
    QTest::newRow("sum with a binary tail") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
    QTest::newRow("many digits, large") << 1.2345678e+20 << QStringLiteral("1.2345678e+20");
    QTest::newRow("many digits, small") << -1.2345678e-05 << QStringLiteral("-1.2345678e-05");
    // -0.0 equals 0.0 in a comparison, so the sign gets lost unless the writer keeps it and the
    // test compares bits.
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("-0");
    // Rounded to six digits this is 1.79769e+308, a smaller double, so the long form is needed.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << QStringLiteral("1.7976931348623157e+308");
    // Six digits would give 4.94066e-324, which also reads back to this value. The expected 5e-324
    // shows that subnormals get the shortest text instead of the six-digit one.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << QStringLiteral("5e-324");
}

// Writes and reads through one handle on a tree in memory, so neither file nor parser is involved.
// Adding a value does not use up the handle's read position: the first read finds the element just
// added.
void tst_XML_Settings::valueText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("R"));
    document.appendChild(root);
    XML_Settings_Element handle(root);
    // addValue returns a handle on the new element, which gives access to the exact text written.
    QCOMPARE(handle.addValue(QStringLiteral("D"), value).element().text(), text);
    double read = 99.0;
    QVERIFY(handle.getValue(QStringLiteral("D"), read));
    // Compares the bytes because == would accept 0.0 in place of -0.0.
    QVERIFY(std::memcmp(&read, &value, sizeof read) == 0);
}

// Any finite double, whatever its bits, comes back as the very same double: seeded random
// bit patterns (every exponent, subnormals) and decimals of up to 17 digits. Those that 6
// significant digits hold are written as before.
void tst_XML_Settings::doublesReadBackBitForBit()
{
    // One tree serves the whole loop; each pass adds one element and removes it again.
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("R"));
    document.appendChild(root);
    // With a fixed seed the generator gives the same bits in each run, so a failure can be
    // repeated.
    std::mt19937_64 random(32);
    std::uniform_int_distribution<int> digits(1, 17);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // Even numbers take the random bit patterns and odd ones the decimals, 10000 passes each.
    for (int n = 0; n < 20000; ++n) {
        double value = 0.0;
        if (n % 2 == 0) {
            // A pattern with all exponent bits set is an infinity or NaN. About one in 2048 is,
            // and it is skipped, since the promise covers finite values only.
            const quint64 bits = random();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        } else {
            // Takes the leading 1 to 17 digits of a random number and appends an exponent. Digits
            // 48213 with exponent -3, for instance, give "48213e-3", which is 48.213.
            const QString mantissa = QString::number(random() % 100000000000000000ULL).left(digits(random));
            value = (mantissa + QStringLiteral("e%1").arg(exponent(random))).toDouble();
        }
        // A new handle for each pass, and another for the read below, so both start at the first
        // D.
        XML_Settings_Element handle(root);
        const QString text = handle.addValue(QStringLiteral("D"), value).element().text();
        // Values that 6 digits hold look as they always did.
        if (QString::number(value, 'g', 6).toDouble() == value && std::isnormal(value))
            QCOMPARE(text, QString::number(value, 'g', 6));
        double read = 0.0;
        QVERIFY(XML_Settings_Element(root).getValue(QStringLiteral("D"), read));
        QVERIFY2(std::memcmp(&read, &value, sizeof read) == 0,
                 qPrintable(QStringLiteral("%1 came back as %2").arg(text, QString::number(read, 'g', 17))));
        // Without this, the fresh handle of the next pass would read this value again, as it
        // always takes the first D. A skipped pass has added nothing and so needs no removal.
        root.removeChild(root.firstChild());
    }
}

// Each row names a type, the text in the element, whether the read succeeds, and what the variable
// holds afterwards.
void tst_XML_Settings::readConversion_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result"); // "99" (or "false") is the untouched preset

    // The words true and false are recognised in any case, but nothing is trimmed and digits do
    // not count, as the next rows show.
    QTest::newRow("bool capitals") << "bool" << "TRUE" << true << "true";
    QTest::newRow("bool mixed") << "bool" << "False" << true << "false";
    QTest::newRow("bool leading blank") << "bool" << " true" << false << "false";
    QTest::newRow("bool number") << "bool" << "1" << false << "false";
    // The text is converted through a wider type and then cut to one byte: 300 - 256 = 44.
    QTest::newRow("char keeps low byte") << "char" << "300" << true << "44";
    QTest::newRow("char negative") << "char" << "-1" << true << "-1";
    // 40000 is above 32767, so the conversion to the wider type fails before any cutting, and the
    // preset stays.
    QTest::newRow("char beyond short") << "char" << "40000" << false << "99";
    // The unsigned case works alike: 256 keeps a low byte of 0, while a negative number is
    // refused.
    QTest::newRow("uchar keeps low byte") << "uchar" << "256" << true << "0";
    QTest::newRow("uchar negative") << "uchar" << "-1" << false << "99";
    QTest::newRow("short max") << "short" << "32767" << true << "32767";
    QTest::newRow("short overflow") << "short" << "32768" << false << "99";
    QTest::newRow("ushort negative") << "ushort" << "-1" << false << "99";
    QTest::newRow("int overflow") << "int" << "2147483648" << false << "99";
    // Only decimal digits are taken; a prefix does not change the base.
    QTest::newRow("int hex") << "int" << "0x10" << false << "99";
    QTest::newRow("int fraction") << "int" << "1.5" << false << "99";
    QTest::newRow("int empty") << "int" << "" << false << "99";
    QTest::newRow("int words") << "int" << "seven" << false << "99";
    QTest::newRow("uint max") << "uint" << "4294967295" << true << "4294967295";
    QTest::newRow("uint negative") << "uint" << "-1" << false << "99";
    // One more than the 32-bit maximum. It is refused even where long has 64 bits, so the limit
    // does not depend on the platform.
    QTest::newRow("long beyond 32 bits") << "long" << "2147483648" << false << "99";
    QTest::newRow("long min") << "long" << "-2147483648" << true << "-2147483648";
    QTest::newRow("ulong beyond 32 bits") << "ulong" << "4294967296" << false << "99";
    QTest::newRow("double exponent") << "double" << "2.5e+06" << true << "2500000";
    // The decimal separator is the point.
    QTest::newRow("double comma") << "double" << "1,5" << false << "99";
    QTest::newRow("double words") << "double" << "abc" << false << "99";
    // An infinity is a valid double for getValue. Callers that cannot use one read through
    // getFiniteValue, tested in the rows below.
    QTest::newRow("double infinite") << "double" << "-inf" << true << "-inf";
    QTest::newRow("finite double") << "finite" << "-2.5" << true << "-2.5";
    QTest::newRow("finite double, infinite") << "finite" << "inf" << false << "99";
    QTest::newRow("finite double, not a number") << "finite" << "nan" << false << "99";
    // The largest double is about 1.8e308, so this text has no finite value.
    QTest::newRow("finite double, beyond the range") << "finite" << "1e400" << false << "99";
    QTest::newRow("string kept as is") << "QString" << " a b " << true << " a b ";
}

// Checks the value as well as the outcome: a refused text has to leave the variable as it was.
void tst_XML_Settings::readConversion()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, result);
    QString value;
    QCOMPARE(readAs(type, text, value), ok);
    QCOMPARE(value, result);
}

// Reads of a QVariant follow other rules than typed reads: the TypeName attribute picks the
// conversion, and a bad number does not count as a failure.
void tst_XML_Settings::variantRead_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("result");
    // A string, so that it differs from the numeric and bool results in type as well as in value.
    const QVariant untouched(QStringLiteral("preset"));
    QTest::newRow("int") << "<V TypeName=\"int\">12</V>" << true << QVariant(12);
    // The typed read of an int would fail here. The variant read succeeds with 0, so callers
    // cannot tell a damaged number from a real 0.
    QTest::newRow("bad int reads 0") << "<V TypeName=\"int\">x</V>" << true << QVariant(0);
    QTest::newRow("bad uint reads 0") << "<V TypeName=\"uint\">-4</V>" << true << QVariant(0u);
    QTest::newRow("bad double reads 0") << "<V TypeName=\"double\">x</V>" << true << QVariant(0.0);
    QTest::newRow("bool capitals") << "<V TypeName=\"bool\">TRUE</V>" << true << QVariant(true);
    // Bool is stricter than the numbers: a word other than true or false fails and leaves the
    // variant untouched.
    QTest::newRow("bad bool") << "<V TypeName=\"bool\">yes</V>" << false << untouched;
    // Puts Unit first, so TypeName has to be found by its name and not by its place.
    QTest::newRow("string") << "<V Unit=\"u\" TypeName=\"QString\">s</V>" << true << QVariant(QStringLiteral("s"));
    // The text is a good date, but a type the reader does not handle is refused whatever the text.
    QTest::newRow("unknown type") << "<V TypeName=\"QDate\">2024-01-01</V>" << false << untouched;
    QTest::newRow("no type") << "<V>12</V>" << false << untouched;
    QTest::newRow("missing") << "<W TypeName=\"int\">1</W>" << false << untouched;
}

void tst_XML_Settings::variantRead()
{
    QFETCH(QString, element);
    QFETCH(bool, ok);
    QFETCH(QVariant, result);
    // With a null name pointer the parser does not ask for a Name element, so this bare root is
    // accepted. With a pointer it is refused, as the "no name element" row of badFiles shows.
    XML_Settings xml(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("R"),
                     QStringLiteral("1.0"), QStringLiteral(".r"), nullptr);
    QString version;
    XML_Settings_Element root = xml.parse(QStringLiteral("<R>%1</R>").arg(element), version);
    QVERIFY(!root.isNull());
    QVariant value(QStringLiteral("preset"));
    QCOMPARE(root.getValue(QStringLiteral("V"), value), ok);
    QCOMPARE(value, result);
    // QVariant compares numbers across types, so an int 0 equals an unsigned 0. The type has to be
    // checked apart.
    QCOMPARE(value.typeId(), result.typeId());
}

// The contract that list reading rests on: the n-th read of a tag through one handle gives the
// n-th child with that tag.
void tst_XML_Settings::nthReadTakesNthSibling()
{
    XML_Settings xml(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("R"),
                     QStringLiteral("1.0"), QStringLiteral(".r"), nullptr);
    QString version;
    // Mixes tags on purpose: the P elements are parted by Q, G and Other, and the first N has a
    // text that is not a number.
    XML_Settings_Element root = xml.parse(QStringLiteral(
        "<R><P>1</P><Q>x</Q><P>2</P><G><K>a</K></G><Other/><P>3</P><G><K>b</K></G>"
        "<N>bad</N><N>5</N></R>"), version);
    QVERIFY(!root.isNull());

    // Values: other tags in between do not count; a fourth read fails.
    int p = 0;
    for (int expected : {1, 2, 3}) {
        QVERIFY(root.getValue(QStringLiteral("P"), p));
        QCOMPARE(p, expected);
    }
    // The failed read leaves the last value, 3, in place.
    QVERIFY(!root.getValue(QStringLiteral("P"), p));
    QCOMPARE(p, 3);

    // A text that does not convert still moves on to the next sibling.
    int n = 0;
    // Fails on "bad" but uses it up. If it did not, a loop over the list would hang on the same
    // element or end too early.
    QVERIFY(!root.getValue(QStringLiteral("N"), n));
    QVERIFY(root.getValue(QStringLiteral("N"), n));
    QCOMPARE(n, 5);

    // Groups count apart from values; a child group starts with fresh counters.
    QString k;
    QVERIFY(root.getElement(QStringLiteral("G")).getValue(QStringLiteral("K"), k));
    QCOMPARE(k, QStringLiteral("a"));
    // Kept in a variable because a further getElement on root would move on to a third G.
    XML_Settings_Element second = root.getElement(QStringLiteral("G"));
    QVERIFY(second.getValue(QStringLiteral("K"), k));
    QCOMPARE(k, QStringLiteral("b"));
    // There are two G elements, so the position does not wrap round to the first.
    QVERIFY(root.getElement(QStringLiteral("G")).isNull());

    // A missing group stays missing, and reads through its null handle fail.
    for (int i = 0; i < 3; ++i) {
        // Asked three times, since a failed search must not change what the next one finds.
        XML_Settings_Element missing = root.getElement(QStringLiteral("Missing"));
        QVERIFY(missing.isNull());
        QString untouched = QStringLiteral("keep");
        QVERIFY(!missing.getValue(QStringLiteral("K"), untouched));
        QCOMPARE(untouched, QStringLiteral("keep"));
        // Groups asked of a null handle are null too, so a chain of getElement calls needs a check
        // only at its end.
        QVERIFY(missing.getElement(QStringLiteral("K")).isNull());
    }
}

// Each read of a tag continues where the last one stopped: reading a list of 100,001
// groups and as many values takes one walk, not one walk per item (which took minutes). The
// bound leaves a loaded or sanitized run ample time and still tells the two apart.
void tst_XML_Settings::longListsReadInOneWalk()
{
    // Groups and values alternate under one root, which makes 200,002 children. Starting from the
    // first child for each read would take about ten billion steps for each of the two lists.
    constexpr int count = 100001;
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("R"));
    document.appendChild(root);
    XML_Settings_Element writer(root);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        writer.addElement(QStringLiteral("G")).addValue(QStringLiteral("K"), i);
        writer.addValue(QStringLiteral("V"), i);
    }
    // restart() returns the time so far and starts again from zero, so writing does not count
    // against the bound for reading.
    const qint64 writing = timer.restart();

    XML_Settings_Element reader(root);
    int groups = 0;
    // The null handle after the last group ends the loop.
    for (XML_Settings_Element group = reader.getElement(QStringLiteral("G")); !group.isNull();
         group = reader.getElement(QStringLiteral("G"))) {
        int k = -1;
        QVERIFY(group.getValue(QStringLiteral("K"), k));
        // Comparing with a running number checks the order too: an item skipped or read twice
        // shows at once.
        QCOMPARE(k, groups++);
    }
    int values = 0;
    for (int v = -1; reader.getValue(QStringLiteral("V"), v);)
        QCOMPARE(v, values++);
    const qint64 reading = timer.elapsed();
    QVERIFY2(reading < 30000, qPrintable(QStringLiteral("%1 ms to read, %2 ms to write").arg(reading).arg(writing)));
    // A loop that ended early would pass each comparison inside it, so the totals are checked as
    // well.
    QCOMPARE(groups, count);
    QCOMPARE(values, count);
}

// Handles are passed by value in this code, so what a copy shares with its source matters.
void tst_XML_Settings::handleCopiesKeepTheirOwnCounters()
{
    XML_Settings xml(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("R"),
                     QStringLiteral("1.0"), QStringLiteral(".r"), nullptr);
    QString version;
    XML_Settings_Element root = xml.parse(QStringLiteral("<R><P>1</P><P>2</P></R>"), version);
    int value = 0;
    QVERIFY(root.getValue(QStringLiteral("P"), value));
    // Taken after one read, so the copy starts with the first P already used.
    XML_Settings_Element copy = root;
    QVERIFY(copy.getValue(QStringLiteral("P"), value));
    QCOMPARE(value, 2); // the copy continues where the original was
    QVERIFY(root.getValue(QStringLiteral("P"), value));
    QCOMPARE(value, 2); // and the original did not move with the copy
}

// Some characters cannot stand in an XML 1.0 file, not even escaped. Writing them raw would make
// the whole file unreadable, so they have to be replaced on the way out.
void tst_XML_Settings::unwritableCharactersStayReadable()
{
    QString name = QStringLiteral("N");
    XML_Settings xml(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("R"),
                     QStringLiteral("1.0"), QStringLiteral(".r"), &name);
    // U+0001 is a control character outside what XML 1.0 allows; U+D800 is half of a surrogate
    // pair without its partner.
    const QString control = QStringLiteral("a") + QChar(0x01) + QChar(0xD800) + QStringLiteral("b");
    xml.createDocument().addValue(QStringLiteral("T"), control);
    const QString path = m_dir.filePath(QStringLiteral("control.r"));
    QVERIFY(xml.save(path));

    QString text;
    QVERIFY(xml.readFile(text, path));
    QString version;
    XML_Settings_Element root = xml.parse(text, version);
    QVERIFY(!root.isNull());
    QString value;
    QVERIFY(root.getValue(QStringLiteral("T"), value));
    // One replacement character for each bad one, so the length stays 4 and the neighbours are
    // unharmed.
    QCOMPARE(value, QStringLiteral("a\uFFFD\uFFFDb"));
}

// Each row gives the file content, whether readFile and parse succeed, the version handed out, and
// the five fields of SampleRecord afterwards.
void tst_XML_Settings::badFiles_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readOk");
    QTest::addColumn<bool>("parseOk");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("flag");

    const QByteArray good(c_goodSample);
    // Values of a failed load: the defaults; the name is the file's base name from readFile.
    const auto defaults = [](const char* row, bool exists, const QByteArray& content, bool readOk,
                             const QString& name, const QString& version = QString()) {
        // The 7, 1.5, "default" and false repeat the presets of SampleRecord and have to change
        // together with them. The parse result is fixed to false, so this helper serves only files
        // that are refused.
        QTest::newRow(row) << exists << content << readOk << false << version << name
                           << 7 << 1.5 << QStringLiteral("default") << false;
    };

    QTest::newRow("good") << true << good << true << true << "2.1" << "Plate"
                          << 42 << 0.25 << "read" << true;
    // The three bytes are the UTF-8 form of the mark. They have to be dropped or skipped before
    // the XML declaration.
    QTest::newRow("byte-order mark") << true << (QByteArray("\xEF\xBB\xBF") + good) << true << true
                                     << "2.1" << "Plate" << 42 << 0.25 << "read" << true;
    QTest::newRow("windows line ends") << true << QByteArray(good).replace("\n", "\r\n") << true
                                       << true << "2.1" << "Plate" << 42 << 0.25 << "read" << true;
    // The root tag is not compared with the expected one.
    QTest::newRow("wrong root parses") << true << QByteArray(good).replace("Sample", "Other")
                                       << true << true << "2.1" << "Plate" << 42 << 0.25 << "read" << true;
    // The default is the version given to the constructor, which is "1.0" in badFiles.
    QTest::newRow("no version gives default")
        << true << QByteArray(good).replace(" ConfigVersion=\"2.1\"", "") << true << true
        << "1.0" << "Plate" << 42 << 0.25 << "read" << true;
    // A version above the known one is no reason to refuse; it is passed on and the caller
    // decides.
    QTest::newRow("newer version is handed out")
        << true << QByteArray(good).replace("ConfigVersion=\"2.1\"", "ConfigVersion=\"9.9\"")
        << true << true << "9.9" << "Plate" << 42 << 0.25 << "read" << true;
    // Three values are damaged and fall back to their presets, while the label between them is
    // still read.
    QTest::newRow("values that do not convert")
        << true
        << QByteArray(good).replace(">42<", ">4x2<").replace(">0.25<", ">0,25<").replace(">true<", "> true<")
        << true << true << "2.1" << "Plate" << 7 << 1.5 << "read" << false;
    QTest::newRow("missing values")
        << true << QByteArray(good).replace("  <Count>42</Count>\n", "").replace("  <Label>read</Label>\n", "")
        << true << true << "2.1" << "Plate" << 7 << 0.25 << "default" << true;
    QTest::newRow("missing group") << true << QByteArray(good).replace("Group", "Elsewhere")
                                   << true << true << "2.1" << "Plate" << 7 << 1.5 << "default" << false;

    // Here readFile fails, so the name is not touched. In the rows below the file is read and
    // refused later by the parser, by which time the name is already "sample".
    defaults("missing file", false, QByteArray(), false, QStringLiteral("unchanged"));
    defaults("empty", true, QByteArray(), true, QStringLiteral("sample"));
    defaults("blank", true, QByteArray("  \n"), true, QStringLiteral("sample"));
    defaults("not xml", true, QByteArray("Count=42\nRatio=0.25\n"), true, QStringLiteral("sample"));
    // The length is given because the literal contains zero bytes; without it the array would end
    // at the first one and be empty.
    defaults("binary", true, QByteArray("\x00\x01\xff\xfe<\x00", 6), true, QStringLiteral("sample"));
    defaults("truncated", true, good.left(good.size() / 2), true, QStringLiteral("sample"));
    defaults("end tag missing", true, good.left(good.lastIndexOf("</Sample>")), true,
             QStringLiteral("sample"));
    defaults("declaration only", true, QByteArray("<?xml version='1.0' encoding='UTF-8' ?>\n"), true,
             QStringLiteral("sample"));
    // XML allows a single root element, so a further one after it makes the text invalid.
    defaults("two roots", true, good + "<Sample/>\n", true, QStringLiteral("sample"));
    // The version is handed out although the parse fails: it is taken from the root before the
    // missing name is noticed.
    defaults("no name element", true,
             QByteArray(good).replace(" <Name>\n  <Name>Plate</Name>\n </Name>\n", ""), true,
             QStringLiteral("sample"), QStringLiteral("2.1"));
    defaults("name group without value", true,
             QByteArray(good).replace("  <Name>Plate</Name>\n", ""), true, QStringLiteral("sample"),
             QStringLiteral("2.1"));
    // Settings files are a few levels deep; a deeper nesting is refused before it is built.
    const auto nested = [&](int depth) {
        // Root and group are two levels.
        return QByteArray(good).replace("<Label>read</Label>",
                                        QByteArray("<D>").repeated(depth - 2) + QByteArray("</D>").repeated(depth - 2)
                                            + "<Label>read</Label>");
    };
    // 62 nested D elements plus root and group make exactly 64 levels, the most that is accepted.
    QTest::newRow("nested 64 deep") << true << nested(64) << true << true << "2.1" << "Plate" << 42 << 0.25 << "read"
                                    << true;
    defaults("nested 65 deep", true, nested(65), true, QStringLiteral("sample"));
    defaults("nested 40000 deep", true, nested(40000), true, QStringLiteral("sample"));
    // Settings files are a few kilobytes: a file above the bound is not even read.
    const auto padded = [&](qint64 size) { return good + QByteArray(size - good.size(), ' '); };
    // Blanks after the root element are allowed in XML, so padding changes the size and nothing
    // else.
    QTest::newRow("at the size bound") << true << padded(XML_Settings::MaximumFileSize) << true << true << "2.1"
                                       << "Plate" << 42 << 0.25 << "read" << true;
    // One byte more, and readFile refuses the file; the name stays untouched as for a missing
    // file.
    defaults("beyond the size bound", true, padded(XML_Settings::MaximumFileSize + 1), false,
             QStringLiteral("unchanged"));
    // Thousands of attributes on one element cost the parser seconds; settings carry a few.
    const auto attributes = [&](int count, const QByteArray& value = QByteArray()) {
        // The leading blank makes the replace below match only the opening tag, since the closing
        // one reads " </Group".
        QByteArray tag = " <Group";
        // The names a0, a1 and so on have to differ, because an attribute given twice is an error
        // of its own.
        for (int i = 0; i < count; ++i)
            tag += " a" + QByteArray::number(i) + "=\"" + value + "\"";
        return QByteArray(good).replace(" <Group", tag);
    };
    QTest::newRow("64 attributes") << true << attributes(64) << true << true << "2.1" << "Plate" << 42 << 0.25
                                   << "read" << true;
    defaults("65 attributes", true, attributes(65), true, QStringLiteral("sample"));
    defaults("60000 attributes", true, attributes(60000), true, QStringLiteral("sample"));
    // Has one real attribute, but over a hundred equal signs in its value and another hundred in a
    // comment. A check that merely counted the signs would refuse this good file.
    QTest::newRow("signs of equality in values and comments")
        << true
        << attributes(1, QByteArray("=>'").repeated(100))
               .replace(" <Group", "<!-- <x " + QByteArray("a=1 ").repeated(100) + "> -->\n <Group")
        << true << true << "2.1" << "Plate" << 42 << 0.25 << "read" << true;
    // Each entity repeats the one before it 16 times, so e stands for 16 to the fifth, 1048576
    // characters, and the name for four times that, all from a few hundred bytes. It has to be
    // refused instead of expanded.
    defaults("entity expansion bomb", true,
             QByteArray("<?xml version='1.0'?>\n<!DOCTYPE S [\n<!ENTITY a \"aaaaaaaaaaaaaaaa\">\n"
                        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                        "]>\n<S><Name><Name>&e;&e;&e;&e;</Name></Name></S>\n"),
             true, QStringLiteral("sample"));
}

// Follows the order of a real load: readFile, then parse, then the values. parse is called even
// after a failed read, to show that it copes with the empty text.
void tst_XML_Settings::badFiles()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(bool, readOk);
    QFETCH(bool, parseOk);
    QFETCH(QString, version);
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(double, ratio);
    QFETCH(QString, label);
    QFETCH(bool, flag);

    const QString path = m_dir.filePath(QStringLiteral("sample.Sample"));
    // The rows share this path, so the file of the row before has to go, above all for "missing
    // file". The result is ignored because there may be nothing to remove.
    QFile::remove(path);
    if (exists)
        QVERIFY(writeBytes(path, content));

    // Declared before xml, which gets a pointer to its name, so the record outlives the object
    // that writes to it.
    SampleRecord record;
    XML_Settings xml(QStringLiteral("app"), QStringLiteral("1.0"), QStringLiteral("Sample"),
                     QStringLiteral("1.0"), QStringLiteral(".Sample"), &record.name);
    // Not empty at first, so a failed readFile has to clear it rather than just leave it.
    QString text = QStringLiteral("stale");
    // Asks for "sample" without the extension; readFile has to add ".Sample" to find the file.
    QCOMPARE(xml.readFile(text, m_dir.filePath(QStringLiteral("sample"))), readOk);
    if (!readOk)
        QVERIFY(text.isEmpty());
    // A refused text must replace this too, with an empty version in most rows.
    QString configVersion = QStringLiteral("stale");
    XML_Settings_Element root = xml.parse(text, configVersion);
    QCOMPARE(!root.isNull(), parseOk);
    // After a failed parse the values are not read, so the record shows the presets.
    if (parseOk)
        record.read(root);
    QCOMPARE(configVersion, version);
    QCOMPARE(record.name, name);
    QCOMPARE(record.count, count);
    QCOMPARE(record.ratio, ratio);
    QCOMPARE(record.label, label);
    QCOMPARE(record.flag, flag);
    if (exists)
        QCOMPARE(readBytes(path), content); // reading never touches the file
}

// Two rules with different care for case: the extension is added unless it is there in any case,
// but it is cut from the name only if it matches exactly.
void tst_XML_Settings::fileNameRule_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("name");
    QTest::newRow("extension added") << "A" << "A.ColonySettings" << "A";
    QTest::newRow("extension present") << "A.ColonySettings" << "A.ColonySettings" << "A";
    // Counts as having the extension, so none is added, yet the name keeps it because the case
    // differs.
    QTest::newRow("extension in other case")
        << "A.colonysettings" << "A.colonysettings" << "A.colonysettings";
    // A foreign extension is part of the name and is neither replaced nor cut.
    QTest::newRow("other extension kept") << "A.xml" << "A.xml.ColonySettings" << "A.xml";
    QTest::newRow("blank in name") << "My plate" << "My plate.ColonySettings" << "My plate";
}

void tst_XML_Settings::fileNameRule()
{
    QFETCH(QString, fileName);
    QFETCH(QString, written);
    QFETCH(QString, name);

    // Files of earlier slots would spoil the listing below. This removes the folder itself too, so
    // it has to be made again.
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    QString recordName = QStringLiteral("before");
    XML_Settings xml(QStringLiteral("zelvorin"), QStringLiteral("1.1.0"),
                     QStringLiteral("ColonySettings"), QStringLiteral("2.1"),
                     QStringLiteral(".ColonySettings"), &recordName);
    xml.createDocument();
    QVERIFY(xml.save(m_dir.filePath(fileName)));
    // Compares the full listing, so an extra file, such as one under the bare name, fails the test
    // as well.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(recordName, name);

    // The file carries the new name, and reading it again gives the same name.
    recordName = QStringLiteral("other");
    QString text;
    QVERIFY(xml.readFile(text, m_dir.filePath(fileName)));
    QCOMPARE(recordName, name);
    // Reset once more because the name has two sources: readFile took it from the file name, and
    // parse has to take it from the Name element.
    recordName = QStringLiteral("other");
    QString version;
    QVERIFY(!xml.parse(text, version).isNull());
    QCOMPARE(recordName, name);
}

// With a null name pointer no Name group is written, and parse accepts the file without one.
void tst_XML_Settings::recordWithoutName()
{
    XML_Settings xml(QStringLiteral("zelvorin"), QStringLiteral("1.1.0"),
                     QStringLiteral("InstrumentSettings"), QStringLiteral("1.0"),
                     QStringLiteral(".xml"), nullptr);
    // Values may stand directly under the root, without a group.
    xml.createDocument().addValue(QStringLiteral("X"), 1.25, QStringLiteral("mm"));
    QCOMPARE(xml.toString(),
             QStringLiteral("<?xml version='1.0' encoding='UTF-8' ?>\n"
                            "<InstrumentSettings Application=\"zelvorin\" ApplicationVersion=\"1.1.0\" "
                            "ConfigVersion=\"1.0\" ModifyDate=\"2024-03-05T14:07:09\">\n"
                            " <X Unit=\"mm\">1.25</X>\n"
                            "</InstrumentSettings>\n"));
    const QString path = m_dir.filePath(QStringLiteral("Instrument.xml"));
    QVERIFY(xml.save(path));
    QString text;
    QVERIFY(xml.readFile(text, path));
    QString version;
    // Parses with the object that wrote the file; the parsed document takes the place of the
    // written one.
    XML_Settings_Element root = xml.parse(text, version);
    QVERIFY(!root.isNull());
    double x = 0;
    QVERIFY(root.getValue(QStringLiteral("X"), x));
    QCOMPARE(x, 1.25);
}

// Text between elements (a damaged or hand-edited file) stays as it is through load and save,
// rather than gaining a level of indentation with every save.
void tst_XML_Settings::strayTextDoesNotGrow()
{
    QString name, version;
    XML_Settings xml(QStringLiteral("app"), QStringLiteral("1.0"), QStringLiteral("R"), QStringLiteral("1.0"),
                     QStringLiteral(".R"), &name);
    // The stray text sits between two elements and holds an escaped sign, which has to stay
    // escaped when written.
    QVERIFY(!xml.parse(QStringLiteral("<R><Name><Name>n</Name></Name>\n  stray &lt;\n <V>1</V></R>"), version).isNull());
    // The first writing may still move the text, so the comparison is between the first and the
    // second writing, not with the input.
    const QString once = xml.toString();
    QVERIFY(!xml.parse(once, version).isNull());
    QCOMPARE(xml.toString(), once);
    // The input has two blanks before the text and the output one, the indent of V beside it. A
    // further round adds nothing.
    QVERIFY(once.contains(QStringLiteral("\n stray &lt;\n <V>")));
}

// Seeded damage of a shipped settings file: whatever parses serialises to a text that parses
// again to the very same text, and no damage costs more than a fixed allowance of memory.
void tst_XML_Settings::mutatedFilesReadBackAlike()
{
    QFile shipped(TestFixtures::sourceDir() + QStringLiteral("/settings/Colony/default.ColonySettings"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray valid = shipped.readAll();
    QVERIFY(!valid.isEmpty());

    // Counts the cases that got past the parser.
    int parsed = 0;
    MutationLoop::Bounds bounds;
    bounds.cases = 400;
    bounds.memoryMegabytes = 64;
    // The callback returns an empty string when a case is fine and a description of the fault
    // otherwise.
    const QString fault = MutationLoop::run(valid, [&parsed](const QByteArray& damaged) -> QString {
        QString name, version;
        XML_Settings xml(QStringLiteral("zelvorin"), QStringLiteral("1.1.0"), QStringLiteral("ColonySettings"),
                         QStringLiteral("2.1"), QStringLiteral(".ColonySettings"), &name);
        // Refusing a damaged text is a good outcome, so there is nothing more to check.
        if (xml.parse(QString::fromUtf8(damaged), version).isNull())
            return QString();
        ++parsed;
        const QString written = xml.toString();
        QString againName, againVersion;
        // A second object, so the text alone has to carry the content.
        XML_Settings again(QStringLiteral("zelvorin"), QStringLiteral("1.1.0"), QStringLiteral("ColonySettings"),
                           QStringLiteral("2.1"), QStringLiteral(".ColonySettings"), &againName);
        if (again.parse(written, againVersion).isNull())
            return QStringLiteral("what was written does not parse");
        const QString rewritten = again.toString();
        if (rewritten != written) {
            // Finds the first place where the two texts differ, or the end of the shorter one.
            qsizetype differ = 0;
            while (differ < rewritten.size() && differ < written.size() && rewritten.at(differ) == written.at(differ))
                ++differ;
            // Shows 40 characters on either side of the difference. Near the start the position is
            // negative and mid() shortens the piece: a difference at 10 gives the first 50
            // characters.
            return QStringLiteral("\"%1\" became \"%2\"").arg(written.mid(differ - 40, 80), rewritten.mid(differ - 40, 80));
        }
        if (againName != name || againVersion != version)
            return QStringLiteral("name or version changed");
        return QString();
    }, bounds);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // If each case were refused, the loop would report no fault without having compared anything.
    QVERIFY(parsed > 0);
}

// Covers one failure during the writing, through the hook, and three that come from the target
// path itself.
void tst_XML_Settings::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to the temporary folder
    QTest::addColumn<bool>("failWrite");
    QTest::newRow("write fails half-way") << "Plate" << true;
    // Blocker is created as a file in the test, so no path can lead through it.
    QTest::newRow("folder is a regular file") << "Blocker/Plate" << false;
    // A save does not create missing folders.
    QTest::newRow("folder does not exist") << "Nowhere/Plate" << false;
    // The extension is already there, so the path stays as given and hits the folder of that name.
    QTest::newRow("target is a folder") << "Folder.ColonySettings" << false;
}

// A save that fails has to leave three things as they were: the old file, the name variable and
// the document in memory.
void tst_XML_Settings::failedSaveKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, failWrite);

    QDir(m_dir.path()).removeRecursively();
    // mkpath also makes the temporary folder again, which the line before removed.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Folder.ColonySettings"))));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("Blocker")), "not a folder"));

    QString name = QStringLiteral("Old");
    XML_Settings xml(QStringLiteral("zelvorin"), QStringLiteral("1.1.0"),
                     QStringLiteral("ColonySettings"), QStringLiteral("2.1"),
                     QStringLiteral(".ColonySettings"), &name);
    xml.createDocument().addValue(QStringLiteral("Value"), 1);
    const QString oldPath = m_dir.filePath(QStringLiteral("Plate.ColonySettings"));
    QVERIFY(xml.save(oldPath));
    const QByteArray oldBytes = readBytes(oldPath);
    // The successful save has changed the name from "Old", so the check after the failed one
    // starts from a known value.
    QCOMPARE(name, QStringLiteral("Plate"));

    // A new content, so that the old file and the new document can be told apart below.
    xml.createDocument().addValue(QStringLiteral("Value"), 2);
    // Taken before the failed save because saving writes the file's name into the document. In the
    // folder row that would leave "Folder" there if it were not put back.
    const QString documentBefore = xml.toString();
    if (failWrite)
        XML_Settings::setWriteFunction(&failingWrite);
    // The first row aims at the old file itself, so the half-written data must not reach it.
    QVERIFY(!xml.save(m_dir.filePath(target)));

    QCOMPARE(readBytes(oldPath), oldBytes);
    QCOMPARE(name, QStringLiteral("Plate"));
    QCOMPARE(xml.toString(), documentBefore);
    // No half-written or temporary file is left beside the old one.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("Blocker"), QStringLiteral("Plate.ColonySettings")}));

    // Once the cause is gone the same document saves.
    XML_Settings::setWriteFunction(nullptr);
    // Shows that the failed attempt left no state that blocks a later one.
    QVERIFY(xml.save(oldPath));
    QVERIFY(readBytes(oldPath).contains("<Value>2</Value>"));
}

// Two ways to clear the remains, each tried on a fresh folder.
void tst_XML_Settings::killedSaveLeavesNothingBehind_data()
{
    QTest::addColumn<bool>("saveAgain");
    QTest::newRow("next save") << true;
    QTest::newRow("next read") << false;
}

namespace {

// Takes the place of the writer in the child process and ends it in the middle of a save. SIGKILL
// cannot be caught, so no destructor and no other cleanup gets to run.
qint64 writeHalfAndDie(QIODevice& device, const QByteArray& data)
{
    device.write(data.left(data.size() / 2));
    ::raise(SIGKILL);
    // Not reached; the return type asks for it.
    return -1;
}

} // namespace

// A save killed while it writes leaves no file that a list of settings files shows, and the
// next start's first save or read of that file removes what it left.
void tst_XML_Settings::killedSaveLeavesNothingBehind()
{
    QFETCH(bool, saveAgain);
    // A folder of its own, because the hidden files in it are counted exactly.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Plate.ColonySettings"));
    XML_Settings xml(QStringLiteral("zelvorin"), QStringLiteral("1.1.0"), QStringLiteral("ColonySettings"),
                     QStringLiteral("2.1"), QStringLiteral(".ColonySettings"), nullptr);
    xml.createDocument().addValue(QStringLiteral("Value"), 1);
    QVERIFY(xml.save(path));
    // The child gets a copy of the memory, so the hook it sets does not affect the parent, whose
    // later save writes normally.
    const pid_t child = ::fork();
    if (child == 0) {
        XML_Settings::setWriteFunction(&writeHalfAndDie);
        // Does not return. If it did, _exit would end the child without running destructors, so
        // its copy of folder would not delete the parent's files, and the signal check below would
        // fail.
        xml.save(path);
        ::_exit(1);
    }
    QVERIFY(child > 0);
    int status = 0;
    // Waits until the child is gone, so the listings below see a folder that no longer changes.
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Proves that the child died by the signal during the save and did not come to its normal end.
    QVERIFY(WIFSIGNALED(status));
    const QDir dir(folder.path());
    QCOMPARE(dir.entryList(QDir::Files), QStringList{QStringLiteral("Plate.ColonySettings")});
    // With hidden files included there are two: the old settings file and what the killed save
    // left.
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden).size(), 2);

    // What a killed program left, the next start's save or read of the file takes away.
    ReplacingFile::forgetReadFolders();
    QString text;
    // One row saves and the other reads; either must both succeed and clear the leftover file.
    QVERIFY(saveAgain ? xml.save(path) : xml.readFile(text, path));
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Plate.ColonySettings")});
}

// Each row is used in both directions, so the escaped text has to lead back to the plain one.
void tst_XML_Settings::escapeText_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    // Each of the three control characters becomes a backslash and a letter, so six characters
    // turn into nine.
    QTest::newRow("controls") << "a\r\nb\tc" << "a\\r\\nb\\tc";
    // A backslash is not doubled, and on the way back one followed by b is left alone.
    QTest::newRow("backslash kept") << "a\\b" << "a\\b";
    QTest::newRow("nothing to do") << "abc" << "abc";
}

void tst_XML_Settings::escapeText()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QCOMPARE(XML_Settings::escapeText(plain), escaped);
    QCOMPARE(XML_Settings::unescapeText(escaped), plain);
}

// Makes a main() with a core application only, so the tests run without a display. The moc output
// is included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_XML_Settings)
#include "tst_XML_Settings.moc"
