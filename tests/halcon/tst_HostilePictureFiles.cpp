/*
 * Feeds oversized, malformed and randomly damaged picture files to read_image and checks that each
 * is either read within the size bound or refused with a fitting error, at little cost in memory.
 * Small builders assemble just enough of a PNG, BMP, JPEG, TIFF or JPEG 2000 file to declare a
 * size, with junk for pixels. Data rows pair such bytes with an expected error, and one test
 * writes and reads them. The other tests start from valid files and tighten the bound or damage
 * the bytes. The bound outlives a test, so it is reset after each.
 */
#include "Halcon.h"
#include "PictureHeader_p.h"

#include <FileMutations.h>
#include <ProcessMemory.h>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

using namespace Halcon;
using Halcon::Detail::PictureSizeBound;

namespace {

// What a hostile file may make the reader hold beyond its own resident size.
constexpr qint64 kMemoryAllowanceKB = 256 * 1024;

QByteArray bytes(std::initializer_list<char> values)
{
    return QByteArray(values.begin(), qsizetype(values.size()));
}
QByteArray be16(quint32 v)
{
    return bytes({char(v >> 8), char(v)});
}
QByteArray be32(quint32 v)
{
    return be16(v >> 16) + be16(v & 0xffff);
}
QByteArray le16(quint32 v)
{
    return bytes({char(v), char(v >> 8)});
}
QByteArray le32(quint32 v)
{
    return le16(v & 0xffff) + le16(v >> 16);
}

// Headers as a hostile file would carry them, followed by a little junk instead of pixels.
const QByteArray kJunk(64, '\x5a');

// IHDR holds 13 bytes: width, height, depth, colour type and three zeros. Its checksum is a plain
// zero, not computed, and IDAT carries none.
QByteArray png(quint32 width, quint32 height, int depth = 8, int colour = 2)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) + char(depth)
        + char(colour) + QByteArray(3, '\0') + be32(0) + be32(quint32(kJunk.size())) + "IDAT" + kJunk;
}

// A file header of 14 bytes and an info header of 40 put the pixels at offset 54. A negative
// height, which marks rows stored top-down, keeps its bits through the cast to quint32.
QByteArray bmp(qint32 width, qint32 height, int bits = 24)
{
    return QByteArray("BM") + le32(54 + quint32(kJunk.size())) + le32(0) + le32(54) + le32(40) + le32(quint32(width))
        + le32(quint32(height)) + le16(1) + le16(quint32(bits)) + QByteArray(24, '\0') + kJunk;
}

// The JFIF segment ends at offset 20, so the frame marker stands at 20, its length at 22 and the
// sample precision at 24, the byte that one data row patches. Three components make the length 8 +
// 3 * 3 = 17. The default marker 0xC2 is a progressive frame.
QByteArray jpeg(quint32 width, quint32 height, int frameMarker = 0xC2, int components = 3)
{
    QByteArray bytes("\xFF\xD8\xFF\xE0", 4);
    bytes += be16(16) + QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
    bytes += QByteArray(1, '\xFF') + char(frameMarker) + be16(quint32(8 + 3 * components)) + char(8) + be16(height)
        + be16(width) + char(components);
    for (int c = 0; c < components; ++c)
        bytes += ::bytes({char(c + 1), '\x11', '\0'});
    return bytes + kJunk;
}

// Each directory entry takes 12 bytes: tag, type, count and value. Tags have to rise, so the tile
// size (322, 323) goes last; a tileWidth of zero leaves it out. Type 3 values are 16 bits wide,
// and in little-endian order le32 still puts them in the right two bytes.
QByteArray tiff(quint32 width, quint32 height, quint32 tileWidth = 0, quint32 tileHeight = 0)
{
    QList<QByteArray> entries{le16(256) + le16(4) + le32(1) + le32(width), le16(257) + le16(4) + le32(1) + le32(height),
                              le16(258) + le16(3) + le32(1) + le32(8), le16(277) + le16(3) + le32(1) + le32(3)};
    if (tileWidth != 0)
        entries << le16(322) + le16(4) + le32(1) + le32(tileWidth) << le16(323) + le16(4) + le32(1) + le32(tileHeight);
    QByteArray bytes = QByteArray("II*\0", 4) + le32(8) + le16(quint32(entries.size()));
    for (const QByteArray& entry : entries)
        bytes += entry;
    return bytes + le32(0) + kJunk;
}

// The segment length is 38 fixed bytes plus 3 for each of the 3 components, 47 in all. Offsets are
// zero, so a tile of the picture's own size means a single tile.
QByteArray codestream(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight)
{
    QByteArray bytes = QByteArray("\xFF\x4F\xFF\x51", 4) + be16(38 + 9) + be16(0) + be32(width) + be32(height)
        + be32(0) + be32(0) + be32(tileWidth) + be32(tileHeight) + be32(0) + be32(0) + be16(3);
    for (int c = 0; c < 3; ++c)
        bytes += ::bytes({'\x07', '\x01', '\x01'});
    return bytes + kJunk;
}

// A signature box of 12 bytes and a file type box of 20 come first, so the first 32 bytes are all
// that precedes the codestream box. That box's length counts its own 8 header bytes.
QByteArray jp2(quint32 width, quint32 height)
{
    const QByteArray stream = codestream(width, height, width, height);
    return QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12) + be32(20) + "ftyp" + "jp2 " + be32(0) + "jp2 "
        + be32(quint32(8 + stream.size())) + "jp2c" + stream;
}

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Values wrap at 256: x * y at (63, 47) is 2961 and is stored as 145. The planes are local while
// the picture is returned, so they must not be needed once gen_image3 is done.
Hobject colourPicture(int width, int height)
{
    std::vector<unsigned char> r, g, b;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            r.push_back(uchar(x * 5));
            g.push_back(uchar(y * 7));
            b.push_back(uchar(x * y));
        }
    const auto address = [](const std::vector<unsigned char>& plane) {
        return Hlong(reinterpret_cast<std::intptr_t>(plane.data()));
    };
    Hobject picture;
    gen_image3(&picture, "byte", width, height, address(r), address(g), address(b));
    return picture;
}

} // namespace

class tst_HostilePictureFiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void declaredSizeDecidesBeforeDecoding_data();
    void declaredSizeDecidesBeforeDecoding();
    void boundEdges();
    void mutatedPictures_data();
    void mutatedPictures();

private:
    QTemporaryDir m_dir;
};

// Runs after each data row, even a failed one, so a narrow bound can't make the next test refuse
// its files.
void tst_HostilePictureFiles::cleanup()
{
    Detail::setPictureSizeBound(PictureSizeBound());
}

// The rows expect kErrImageTooLarge where the header is usable but the size is not, and
// kErrNotAPicture where the header itself can't be used.
void tst_HostilePictureFiles::declaredSizeDecidesBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");

    QTest::newRow("png 30000 x 30000") << png(30000, 30000) << int(kErrImageTooLarge);
    // 32768 * 32767 is 1073709056 pixels, which fits a signed 32-bit number; three bytes a pixel
    // make 3221127168, which does not.
    QTest::newRow("png 32768 x 32767") << png(32768, 32767) << int(kErrImageTooLarge);
    // One grey row of 20001 bytes is tiny, so only a limit on the side can refuse it.
    QTest::newRow("png one column too wide") << png(20001, 1, 8, 0) << int(kErrImageTooLarge);
    QTest::newRow("png one row too high") << png(1, 20001, 8, 0) << int(kErrImageTooLarge);
    // 14000 * 14000 pixels * 3 channels * 2 bytes is 1176000000 bytes, so the byte count has to
    // include the depth.
    QTest::newRow("png 16-bit colour over 1 GB") << png(14000, 14000, 16, 2) << int(kErrImageTooLarge);
    QTest::newRow("png zero width") << png(0, 100) << int(kErrNotAPicture);
    QTest::newRow("png impossible depth") << png(100, 100, 3, 2) << int(kErrNotAPicture);
    QTest::newRow("png cut in its header") << png(100, 100).left(20) << int(kErrNotAPicture);

    QTest::newRow("bmp 30000 x 30000") << bmp(30000, 30000) << int(kErrImageTooLarge);
    QTest::newRow("bmp top-down 30000 rows") << bmp(100, -30000) << int(kErrImageTooLarge);
    // INT_MIN has no positive counterpart in 32 bits, so the row count can't be had by negating it
    // as an int.
    QTest::newRow("bmp most negative height") << bmp(100, INT_MIN) << int(kErrImageTooLarge);
    QTest::newRow("bmp zero width") << bmp(0, 100) << int(kErrNotAPicture);
    QTest::newRow("bmp 7 bits a pixel") << bmp(100, 100, 7) << int(kErrNotAPicture);

    QTest::newRow("jpeg 32768 x 32767") << jpeg(32768, 32767) << int(kErrImageTooLarge);
    // Within the side bound, but a progressive picture keeps every coefficient.
    QTest::newRow("jpeg progressive 18000 x 18000") << jpeg(18000, 18000) << int(kErrImageTooLarge);
    // A frame height of zero leaves the row count to a later marker, so the header declares no
    // size to judge.
    QTest::newRow("jpeg height after the data") << jpeg(1000, 0) << int(kErrNotAPicture);
    QTest::newRow("jpeg data before the frame") << QByteArray("\xFF\xD8\xFF\xDA\0\x02", 6) + kJunk
                                                << int(kErrNotAPicture);
    QTest::newRow("jpeg 12-bit samples") << jpeg(100, 100, 0xC1).replace(24, 1, "\x0C") << int(kErrNotAPicture);

    QTest::newRow("tiff 30000 x 30000") << tiff(30000, 30000) << int(kErrImageTooLarge);
    // The picture is small but its tiles are not: 65536 * 65536 is 2^32, which wraps to zero in 32
    // bits.
    QTest::newRow("tiff small picture, huge tiles") << tiff(16, 16, 65536, 65536) << int(kErrImageTooLarge);
    QTest::newRow("tiff directory beyond the end") << tiff(16, 16).replace(4, 4, le32(100000)) << int(kErrNotAPicture);

    QTest::newRow("j2k codestream 30000 x 30000") << codestream(30000, 30000, 30000, 30000) << int(kErrImageTooLarge);
    QTest::newRow("jp2 32768 x 32767") << jp2(32768, 32767) << int(kErrImageTooLarge);
    // Tiles of one pixel make 1000 * 1000 = 1000000 of them, more than the format's 16-bit tile
    // index can number.
    QTest::newRow("j2k a million tiles") << codestream(1000, 1000, 1, 1) << int(kErrNotAPicture);
    QTest::newRow("jp2 without codestream") << jp2(100, 100).left(32) << int(kErrNotAPicture);

    QTest::newRow("other format") << QByteArray("P5\n30000 30000\n255\n") + kJunk << int(kErrNotAPicture);
}

// The output starts out sharing its elements with another picture, and it must still do so after
// the refusal. The file name has no extension, so only the content can tell the format.
void tst_HostilePictureFiles::declaredSizeDecidesBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    const QString path = m_dir.filePath(QStringLiteral("hostile"));
    QVERIFY(writeBytes(path, bytes));
    Hobject before;
    QCOMPARE(gen_image_const(&before, "byte", 2, 2), kSuccess);
    Hobject image = before;
    // Created after the set-up so that only the read counts. Decoding 30000 x 30000 in colour
    // would take 2.7 GB, far over the 64 MB allowed.
    const ProcessMemory::PeakGrowth growth;
    QCOMPARE(int(read_image(&image, local(path))), expected);
    QVERIFY(image.SharesElementsWith(before));
    const qint64 grownKB = growth.kilobytes();
    QVERIFY2(grownKB < 64 * 1024 + ProcessMemory::sanitizerAllowanceKB(),
             qPrintable(QStringLiteral("%1 kB more").arg(grownKB)));
}

// The bound is inclusive: a 64 x 48 colour picture of 64 * 48 * 3 = 9216 bytes is read under
// exactly that bound and refused once a limit is one lower. At 9215 bytes the grey file, with
// 3072, still passes.
void tst_HostilePictureFiles::boundEdges()
{
    Hobject grey;
    QCOMPARE(gen_image_const(&grey, "byte", 64, 48), kSuccess);
    const Hobject colour = colourPicture(64, 48);
    QCOMPARE(write_image(colour, "png", -1, local(m_dir.filePath("colour.png"))), kSuccess);
    QCOMPARE(write_image(grey, "png", -1, local(m_dir.filePath("grey.png"))), kSuccess);
    QCOMPARE(write_image(colour, "bmp", -1, local(m_dir.filePath("colour.bmp"))), kSuccess);

    const auto readsAs = [&](const char* name) {
        Hobject image;
        return int(read_image(&image, local(m_dir.filePath(QLatin1String(name)))));
    };
    Detail::setPictureSizeBound({64, 48, 64 * 48 * 3});
    QCOMPARE(readsAs("colour.png"), int(kSuccess));
    QCOMPARE(readsAs("colour.bmp"), int(kSuccess));
    Detail::setPictureSizeBound({63, 48, 64 * 48 * 3});
    QCOMPARE(readsAs("colour.png"), int(kErrImageTooLarge));
    Detail::setPictureSizeBound({64, 47, 64 * 48 * 3});
    QCOMPARE(readsAs("colour.bmp"), int(kErrImageTooLarge));
    // The byte bound counts channels: grey fits where colour does not.
    Detail::setPictureSizeBound({64, 48, 64 * 48 * 3 - 1});
    QCOMPARE(readsAs("colour.png"), int(kErrImageTooLarge));
    QCOMPARE(readsAs("colour.bmp"), int(kErrImageTooLarge));
    QCOMPARE(readsAs("grey.png"), int(kSuccess));
}

void tst_HostilePictureFiles::mutatedPictures_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << "png";
    QTest::newRow("tiff") << "tiff";
    QTest::newRow("bmp") << "bmp";
    QTest::newRow("jpeg") << "jpeg";
    QTest::newRow("jpeg progressive") << "progressive";
    QTest::newRow("jp2") << "jp2";
}

// Seeded damage of a valid file: every result is a picture within the bound or a refusal,
// and the loop stays within a fixed allowance of resident memory.
void tst_HostilePictureFiles::mutatedPictures()
{
    QFETCH(QString, format);
    const QString validPath = m_dir.filePath(QStringLiteral("valid_") + format);
    const Hobject picture = colourPicture(40, 32);
    if (format == QLatin1String("progressive")) {
        QImageWriter writer(validPath, "jpeg");
        writer.setProgressiveScanWrite(true);
        QImage image(40, 32, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 220));
        QVERIFY(writer.write(image));
    } else {
        QCOMPARE(write_image(picture, format.toStdString(), -1, local(validPath)), kSuccess);
    }
    // write_image may have added an extension to the path, so the likely one is tried when the
    // bare name does not exist.
    const QString written = QFile::exists(validPath) ? validPath
        : format == QLatin1String("tiff")             ? validPath + ".tif"
        : format == QLatin1String("jpeg")             ? validPath + ".jpg"
                                                      : validPath + "." + format;
    const QByteArray valid = fileBytes(written);
    Hobject original;
    // Shows that the undamaged file is readable; otherwise each seed could be refused and the loop
    // would still pass.
    QCOMPARE(read_image(&original, local(written)), kSuccess);

    const PictureSizeBound bound{256, 256, 4 * 1024 * 1024};
    Detail::setPictureSizeBound(bound);
    const QString path = m_dir.filePath(QStringLiteral("mutated"));
    const ProcessMemory::PeakGrowth growth;
    for (quint32 seed = 1; seed <= 150; ++seed) {
        QVERIFY(writeBytes(path, FileMutations::mutated(valid, seed)));
        Hobject image;
        const Herror result = read_image(&image, local(path));
        QVERIFY2(result == kSuccess || result == kErrNotAPicture || result == kErrImageTooLarge,
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(result)));
        if (result != kSuccess)
            continue;
        Hlong width = 0, height = 0;
        QCOMPARE(get_image_size(image, &width, &height), kSuccess);
        QVERIFY2(width <= bound.maxWidth && height <= bound.maxHeight, qPrintable(QString::number(seed)));
    }
    // One peak covers the whole loop, including whatever the 150 reads may leave behind.
    const qint64 grownKB = growth.kilobytes();
    QVERIFY2(grownKB < kMemoryAllowanceKB + ProcessMemory::sanitizerAllowanceKB(),
             qPrintable(QStringLiteral("%1 kB more").arg(grownKB)));
}

QTEST_GUILESS_MAIN(tst_HostilePictureFiles)
#include "tst_HostilePictureFiles.moc"
