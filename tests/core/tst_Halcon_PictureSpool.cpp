// Spool files: every pixel of every channel back bit for bit, a torn or damaged file never
// taken for a picture, and a promotion that writes the picture before it lets the spool go,
// takes up work a kill left half done, never replaces a file that has the picture's name and
// writes nothing for a picture discarded while it waited.

#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"
#include "PrivateFileRecords.h"
#include "HalconTestPictures.h"
#include "TestFixtures.h"

#include <Halcon.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

using Halcon::Hobject;

namespace {

// Pixels of a one-channel image made from values of the given C type.
template <typename T>
Hobject planeOf(const char* type, int width, int height, const std::vector<T>& values)
{
    // The pixel buffer goes in as an integer address and gen_image1 copies it, so the vector may
    // be gone once this returns. Nothing here checks that T fits the type name or that values
    // holds width * height entries; the caller must see to both.
    Hobject image;
    Halcon::gen_image1(&image, type, width, height, Halcon::Hlong(reinterpret_cast<std::uintptr_t>(values.data())));
    return image;
}

// Every channel's pixels as bytes, with the pixel type and size in front.
QList<QByteArray> pixelBytes(const Hobject& image)
{
    // An empty list stands for failure, both when the channels can't be counted and when one
    // channel gives no pixel pointer, so a caller has to rule it out before comparing two results.
    QList<QByteArray> planes;
    Halcon::Hlong channels = 0;
    if (Halcon::count_channels(image, &channels) != Halcon::kSuccess)
        return planes;
    // Halcon numbers channels from 1, so the count itself is a valid index.
    for (int channel = 1; channel <= channels; ++channel) {
        Hobject single;
        Halcon::Hlong pointer = 0, width = 0, height = 0;
        char type[16] = {};
        Halcon::access_channel(image, &single, channel);
        if (Halcon::get_image_pointer1(single, &pointer, type, &width, &height) != Halcon::kSuccess)
            return {};
        // Bytes per pixel. Anything but byte and uint2 counts as four, which fits the real
        // pictures used here; a new row whose pixels have another size needs a branch of its own.
        const int bytes = std::strcmp(type, "byte") == 0 ? 1 : std::strcmp(type, "uint2") == 0 ? 2 : 4;
        // A deep copy, since the pointer belongs to single, which goes at the end of each round. A
        // 31 x 17 grey picture gives "byte 31x17:" followed by 527 bytes. Comparing bytes instead
        // of numbers lets not-a-number match itself and keeps -0.0 apart from 0.0.
        planes.append(QByteArray(type) + ' ' + QByteArray::number(width) + 'x' + QByteArray::number(height) + ':'
                      + QByteArray(reinterpret_cast<const char*>(pointer), int(width * height * bytes)));
    }
    return planes;
}

} // namespace

// Tests write, read, promote, placeEncoded and discard of Halcon_PictureSpool on real files. A
// slot ending in _data supplies the rows of the slot named without it. The tests share one folder,
// so each works with file names of its own and clears away what an earlier row may have left under
// them.
class tst_Halcon_PictureSpool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pixelsComeBackBitForBit_data();
    void pixelsComeBackBitForBit();
    void promotionWritesThePictureThenDropsTheSpool();
    void damagedSpoolsAreNeverPromoted_data();
    void damagedSpoolsAreNeverPromoted();
    void promotionTakesUpWhatAKillLeft_data();
    void promotionTakesUpWhatAKillLeft();
    void promotionNeverReplacesAFileOfThatName();
    void discardedPictureIsNeverWritten_data();
    void discardedPictureIsNeverWritten();
    void refusedPicturesLeaveNoFile_data();
    void refusedPicturesLeaveNoFile();
    void existingFileIsNeverOverwritten();

private:
    // The spool of a gradient for pictureName, under a private name; empty on failure.
    QString spoolOfGradient(const QString& pictureName);

    // Shared by the tests and removed with everything in it when the test object goes.
    QTemporaryDir m_dir;
};

void tst_Halcon_PictureSpool::initTestCase()
{
    // A failure here makes Qt Test skip the tests that follow, so they can rely on the folder.
    QVERIFY(m_dir.isValid());
}

void tst_Halcon_PictureSpool::pixelsComeBackBitForBit_data()
{
    QTest::addColumn<Hobject>("picture");
    QTest::newRow("grey bytes") << HalconTestPictures::gradientGray(31, 17);
    QTest::newRow("colour bytes") << HalconTestPictures::gradientRgb(40, 30);
    std::vector<quint16> words(6 * 5);
    // The products pass 65535 and wrap in the cast: entry 23 is 62813, while entry 24 would be
    // 65544 and becomes 8. Both bytes of the words thus vary.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = quint16(i * 2731u);
    QTest::newRow("uint2") << planeOf("uint2", 6, 5, words);
    // Values that a detour through arithmetic or text could change: the sign of zero, two numbers
    // below the smallest normal float (1e-38f is one of them), the largest float and a
    // not-a-number.
    const std::vector<float> reals{-0.0f, 1e-38f, std::numeric_limits<float>::denorm_min(),
                                   std::numeric_limits<float>::max(), -3.25f, std::numeric_limits<float>::quiet_NaN()};
    QTest::newRow("real, extremes and not-a-number") << planeOf("real", 3, 2, reals);
    Hobject red, green, blue, planes, four;
    // The colour picture is split so that a fourth plane can join it. All planes must be 8 x 4,
    // because the channels of one image share their size, and the order of joining becomes the
    // channel order.
    Halcon::decompose3(HalconTestPictures::gradientRgb(8, 4), &red, &green, &blue);
    for (const Hobject& plane : {red, green, blue, HalconTestPictures::gradientGray(8, 4)})
        Halcon::concat_obj(planes, plane, &planes);
    Halcon::channels_to_image(planes, &four);
    QTest::newRow("four channels") << four;
    Hobject reduced;
    // reduce_domain narrows the domain but leaves the pixel matrix alone, so the full 20 x 10
    // pixels are expected back, also those outside the rectangle. Only pixels are compared, not
    // the domain.
    Halcon::reduce_domain(HalconTestPictures::gradientRgb(20, 10), HalconTestPictures::rectangleRegion(2, 2, 5, 9),
                          &reduced);
    QTest::newRow("reduced domain: every pixel all the same") << reduced;
}

void tst_Halcon_PictureSpool::pixelsComeBackBitForBit()
{
    QFETCH(Hobject, picture);
    // One file for each row, as write refuses a name that is already in use.
    const QString file = m_dir.filePath(QStringLiteral("%1.spool").arg(QTest::currentDataTag()));
    QCOMPARE(Halcon_PictureSpool::write(file, picture, QStringLiteral("tiff")), Errors::Type_Error(0));
    Hobject back;
    QString format;
    QCOMPARE(Halcon_PictureSpool::read(file, back, format), Errors::Type_Error(0));
    QCOMPARE(format, QStringLiteral("tiff"));
    const QList<QByteArray> expected = pixelBytes(picture);
    // Without this, two failed reads of the pixels would give two empty lists and pass as equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(pixelBytes(back), expected);
}

QString tst_Halcon_PictureSpool::spoolOfGradient(const QString& pictureName)
{
    // For "promoted.png" this gives ".private_promoted.png.spool" in the shared folder. The tests
    // rely on this pattern when they work out the name of the encoded file.
    const QString spool = m_dir.filePath(QStringLiteral(".private_") + pictureName + QStringLiteral(".spool"));
    // Rows of one test use the same name again. An old spool would make write fail with 55, and an
    // old encoded file would be taken up by promote as finished work.
    QFile::remove(spool);
    QFile::remove(Halcon_PictureSpool::encodedFileFor(spool, pictureName));
    if (Halcon_PictureSpool::write(spool, HalconTestPictures::gradientRgb(64, 48), QStringLiteral("png fastest")) != 0)
        return QString();
    return spool;
}

void tst_Halcon_PictureSpool::promotionWritesThePictureThenDropsTheSpool()
{
    const QString picture = m_dir.filePath(QStringLiteral("promoted.png"));
    const QString spool = spoolOfGradient(QStringLiteral("promoted.png"));
    QVERIFY(!spool.isEmpty());
    QCOMPARE(Halcon_PictureSpool::promote(spool, picture), Errors::Type_Error(0));
    // Both stages in between must be gone after success: the spool and the encoded file made from
    // it.
    QVERIFY(!QFile::exists(spool));
    QVERIFY(!QFile::exists(Halcon_PictureSpool::encodedFileFor(spool, picture)));

    // The same file the picture written at once gives.
    const QString direct = m_dir.filePath(QStringLiteral("direct.png"));
    // Picture and format string must be the same as in spoolOfGradient, or the byte comparison
    // below would compare two different encodings.
    QCOMPARE(Halcon_Helper::SaveImageFile(direct, HalconTestPictures::gradientRgb(64, 48), QStringLiteral("png fastest"),
                                          false, false),
             Errors::Type_Error(0));
    QCOMPARE(TestFixtures::fileBytes(picture), TestFixtures::fileBytes(direct));

    // Nothing left to promote.
    QCOMPARE(Halcon_PictureSpool::promote(spool, picture), Errors::Type_Error(51));
    QCOMPARE(TestFixtures::fileBytes(picture), TestFixtures::fileBytes(direct));
}

void tst_Halcon_PictureSpool::damagedSpoolsAreNeverPromoted_data()
{
    QTest::addColumn<int>("offset"); // negative: from the end
    QTest::addColumn<int>("cutTo");  // -1: not cut, else the bytes kept (negative: less than all)
    QTest::addColumn<QByteArray>("appended");
    // Header: magic 0, version 8, width 12, height 16, channels 20, type 24, format length 28.
    QTest::newRow("empty") << 0 << 0 << QByteArray();
    // Twenty bytes end right behind the height field, so the channel count at offset 20 is already
    // missing.
    QTest::newRow("cut in the header") << 0 << 20 << QByteArray();
    // The picture has 64 * 48 * 3 = 9216 bytes of pixels behind a short header, so a cut at 2000
    // and the changed byte at 1000 both fall among the pixels.
    QTest::newRow("cut in the pixels") << 0 << 2000 << QByteArray();
    // Since -1 means not cut, negative values are shifted by one: -2 keeps size - 2 + 1 bytes,
    // which is all but the last.
    QTest::newRow("last checksum byte missing") << 0 << -2 << QByteArray();
    QTest::newRow("one byte more") << 0 << -1 << QByteArray(1, '\0');
    QTest::newRow("magic") << 0 << -1 << QByteArray();
    QTest::newRow("width") << 12 << -1 << QByteArray();
    QTest::newRow("channels") << 20 << -1 << QByteArray();
    QTest::newRow("pixel type") << 24 << -1 << QByteArray();
    QTest::newRow("format") << 33 << -1 << QByteArray();
    // Length and header still agree here, so only a check of the content can notice the damage.
    QTest::newRow("a pixel") << 1000 << -1 << QByteArray();
    QTest::newRow("pixel checksum") << -2 << -1 << QByteArray();
}

void tst_Halcon_PictureSpool::damagedSpoolsAreNeverPromoted()
{
    QFETCH(int, offset);
    QFETCH(int, cutTo);
    QFETCH(QByteArray, appended);
    const QString name = QStringLiteral("damaged.png");
    const QString picture = m_dir.filePath(name);
    QFile::remove(picture);
    const QString spool = spoolOfGradient(name);
    QVERIFY(!spool.isEmpty());
    QByteArray bytes = TestFixtures::fileBytes(spool);
    // One kind of damage for each row: a cut goes first, then an appended tail, and only a row
    // with neither gets a changed byte. The offset therefore means nothing in the first two cases.
    if (cutTo != -1)
        bytes.truncate(cutTo >= 0 ? cutTo : bytes.size() + cutTo + 1);
    else if (!appended.isEmpty())
        bytes.append(appended);
    else {
        const qsizetype at = offset >= 0 ? offset : bytes.size() + offset;
        // Flipping one bit changes the byte whatever its value was, which writing a fixed value
        // would not ensure.
        bytes[at] = char(bytes[at] ^ 0x10);
    }
    QVERIFY(TestFixtures::writeFileBytes(spool, bytes));

    // Both outputs start filled, to show that a failed read empties them and leaves no stale
    // picture or format behind.
    Hobject back = HalconTestPictures::gradientGray(2, 2);
    QString format = QStringLiteral("stale");
    QCOMPARE(Halcon_PictureSpool::read(spool, back, format), Errors::Type_Error(54));
    QVERIFY(back.IsEmpty());
    QVERIFY(format.isEmpty());
    // The damaged spool is refused with 54, no picture appears, and the spool keeps its bytes, so
    // promote neither repairs nor deletes it.
    QCOMPARE(Halcon_PictureSpool::promote(spool, picture), Errors::Type_Error(54));
    QVERIFY(!QFile::exists(picture));
    QCOMPARE(TestFixtures::fileBytes(spool), bytes);
}

void tst_Halcon_PictureSpool::promotionTakesUpWhatAKillLeft_data()
{
    QTest::addColumn<bool>("spoolLeft");
    QTest::addColumn<bool>("encodedLeft");
    QTest::addColumn<bool>("encodedCutOff"); // the encoded file's write cut off beside it
    // The rows follow the stages of a promotion: first only the spool exists, then spool and
    // encoded file, then only the encoded file, which still has to get the picture's name.
    QTest::newRow("killed before the encoding") << true << false << false;
    QTest::newRow("killed while encoding") << true << false << true;
    QTest::newRow("killed after the encoding") << true << true << false;
    QTest::newRow("killed after the spool went") << false << true << false;
}

void tst_Halcon_PictureSpool::promotionTakesUpWhatAKillLeft()
{
    QFETCH(bool, spoolLeft);
    QFETCH(bool, encodedLeft);
    QFETCH(bool, encodedCutOff);
    const QString name = QStringLiteral("resumed.png");
    const QString picture = m_dir.filePath(name);
    QFile::remove(picture);
    const QString spool = spoolOfGradient(name);
    QVERIFY(!spool.isEmpty());
    const QString encoded = Halcon_PictureSpool::encodedFileFor(spool, picture);
    // The encoded name is the spool's name with ".spool" replaced by the picture's suffix:
    // ".private_resumed.png.spool" becomes ".private_resumed.png.png".
    QCOMPARE(encoded, m_dir.filePath(QStringLiteral(".private_resumed.png.png")));
    if (encodedLeft)
        QCOMPARE(Halcon_Helper::SaveImageFile(encoded, HalconTestPictures::gradientRgb(64, 48),
                                              QStringLiteral("png fastest"), false, false),
                 Errors::Type_Error(0));
    // A private name as an interrupted write of the encoded file would leave it: the stem for that
    // file name plus six characters. privateStem works on encoded file names, hence the conversion
    // there and back.
    const QString cutOff = m_dir.filePath(
        QFile::decodeName(PrivateFileRecords::privateStem(QFile::encodeName(QFileInfo(encoded).fileName()))) + QStringLiteral("Ab12Cd"));
    if (encodedCutOff)
        QVERIFY(TestFixtures::writeFileBytes(cutOff, "\x89PNG cut"));
    // spoolOfGradient always makes a spool, so the row without one has to remove it again.
    // Promotion must then manage with the encoded file alone.
    if (!spoolLeft)
        QVERIFY(QFile::remove(spool));

    QCOMPARE(Halcon_PictureSpool::promote(spool, picture), Errors::Type_Error(0));
    QVERIFY(!QFile::exists(spool));
    QVERIFY(!QFile::exists(encoded));
    Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(picture, loaded), Errors::Type_Error(0));
    // PNG loses nothing, so a difference of 0 is due whichever of the leftovers the promotion
    // started from.
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, HalconTestPictures::gradientRgb(64, 48)), 0);
    // Whether promote clears the cut-off file itself is not checked; it is removed here so that
    // later rows start without it.
    QFile::remove(cutOff);
}

void tst_Halcon_PictureSpool::promotionNeverReplacesAFileOfThatName()
{
    // Another database that shares the folder may have given the name a moment before.
    const QString name = QStringLiteral("taken.png");
    const QString picture = m_dir.filePath(name);
    QVERIFY(TestFixtures::writeFileBytes(picture, "another database's picture"));
    const QString spool = spoolOfGradient(name);
    QVERIFY(!spool.isEmpty());
    const QString encoded = Halcon_PictureSpool::encodedFileFor(spool, picture);
    // The encoding is done before the name turns out to be taken, so 55 leaves the finished
    // encoded file behind for a later attempt.
    QCOMPARE(Halcon_PictureSpool::promote(spool, picture), Errors::Type_Error(55));
    QCOMPARE(TestFixtures::fileBytes(picture), QByteArray("another database's picture"));
    // Not a pixel lost: the encoded picture waits beside it.
    Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(encoded, loaded), Errors::Type_Error(0));
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, HalconTestPictures::gradientRgb(64, 48)), 0);

    // A link of that name holds it too, and its target stays as it is.
    QVERIFY(QFile::remove(picture));
    const QString target = m_dir.filePath(QStringLiteral("target.bin"));
    QVERIFY(TestFixtures::writeFileBytes(target, "target"));
    // The link is made at picture and points to target. Writing through it would change the target
    // and replacing it would remove the link, so both are checked after the refusal.
    QVERIFY(QFile::link(target, picture));
    QCOMPARE(Halcon_PictureSpool::placeEncoded(encoded, picture), Errors::Type_Error(55));
    QCOMPARE(TestFixtures::fileBytes(target), QByteArray("target"));
    QVERIFY(QFileInfo(picture).isSymLink());

    QVERIFY(QFile::remove(picture));
    // The refusal above must have kept the encoded file, since the same call now succeeds with it.
    // Once the name is free it moves there and leaves nothing under its private name.
    QCOMPARE(Halcon_PictureSpool::placeEncoded(encoded, picture), Errors::Type_Error(0));
    QCOMPARE(Halcon_Helper::LoadImageFile(picture, loaded), Errors::Type_Error(0));
    QVERIFY(!QFile::exists(encoded));
}

void tst_Halcon_PictureSpool::discardedPictureIsNeverWritten_data()
{
    QTest::addColumn<bool>("pendingWhenDiscarded");
    QTest::newRow("discarded while waiting") << true;
    QTest::newRow("discarded after it was written") << false;
}

void tst_Halcon_PictureSpool::discardedPictureIsNeverWritten()
{
    QFETCH(bool, pendingWhenDiscarded);
    const QString name = QStringLiteral("discarded.png");
    const QString picture = m_dir.filePath(name);
    QFile::remove(picture);
    const QString spool = spoolOfGradient(name);
    QVERIFY(!spool.isEmpty());
    // The pending mark is kept by path outside this object, so it outlives a row. Both paths
    // through the test end with it cleared.
    Halcon_PictureSpool::setPending(picture, true);
    if (!pendingWhenDiscarded) {
        QCOMPARE(Halcon_PictureSpool::promote(spool, picture), Errors::Type_Error(0));
        QVERIFY(!Halcon_PictureSpool::isPending(picture));
        // Nothing of this process writes it any more: the caller removes the file.
        QVERIFY(!Halcon_PictureSpool::discard(picture));
        QVERIFY(QFile::exists(picture));
        return;
    }
    // Through a relative spelling of the same file.
    QVERIFY(Halcon_PictureSpool::discard(m_dir.filePath(QStringLiteral("./") + name)));
    // A discarded picture counts as success: promote returns 0, writes no picture, removes the
    // spool and clears the pending mark.
    QCOMPARE(Halcon_PictureSpool::promote(spool, picture), Errors::Type_Error(0));
    QVERIFY(!QFile::exists(picture));
    QVERIFY(!QFile::exists(spool));
    QVERIFY(!QFile::exists(Halcon_PictureSpool::encodedFileFor(spool, picture)));
    QVERIFY(!Halcon_PictureSpool::isPending(picture));
}

void tst_Halcon_PictureSpool::refusedPicturesLeaveNoFile_data()
{
    QTest::addColumn<Hobject>("picture");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty object") << Hobject() << 41;
    // A region is a valid iconic object but has no pixels of its own; it gets the same answer as
    // an empty object.
    QTest::newRow("region") << HalconTestPictures::rectangleRegion(0, 0, 3, 3) << 41;
    Hobject two;
    // Two images in one object are not a two-channel image. A spool holds a single picture, so
    // this is refused as well.
    Halcon::concat_obj(HalconTestPictures::gradientGray(4, 4), HalconTestPictures::gradientGray(4, 4), &two);
    QTest::newRow("two images") << two << 41;
}

void tst_Halcon_PictureSpool::refusedPicturesLeaveNoFile()
{
    QFETCH(Hobject, picture);
    QFETCH(int, expected);
    const QString file = m_dir.filePath(QStringLiteral("refused.spool"));
    QCOMPARE(int(Halcon_PictureSpool::write(file, picture, QStringLiteral("png"))), expected);
    // The rows share one file name, so a file left by one refusal would also disturb the next row.
    QVERIFY(!QFile::exists(file));
    Hobject back;
    QString format;
    // A missing file gives 51, which keeps it apart from a damaged one with 54.
    QCOMPARE(Halcon_PictureSpool::read(file, back, format), Errors::Type_Error(51));
}

void tst_Halcon_PictureSpool::existingFileIsNeverOverwritten()
{
    // A spool is written in one go under a name of its own; a file there is somebody else's.
    const QString file = m_dir.filePath(QStringLiteral("taken.spool"));
    QVERIFY(TestFixtures::writeFileBytes(file, "somebody's"));
    // The answer is 55, the same as for a promotion whose picture name is taken.
    QCOMPARE(Halcon_PictureSpool::write(file, HalconTestPictures::gradientGray(4, 4), QStringLiteral("png")),
             Errors::Type_Error(55));
    QCOMPARE(TestFixtures::fileBytes(file), QByteArray("somebody's"));
}

// Runs with a QCoreApplication only, so no display is needed. The moc file has to be included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_Halcon_PictureSpool)
#include "tst_Halcon_PictureSpool.moc"
