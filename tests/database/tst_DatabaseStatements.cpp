// Statement texts of every table object per database kind, checked without a server.

#include "DatabaseTestSupport.h"

#include "DatabaseTableAll.h"
#include "DatabaseTableSupport.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "DatabaseTableZelvorinImageStitcher.h"
#include "DatabaseTableZelvorinImageStitcherPicture.h"
#include "DatabaseTableZelvorinRack.h"

#include <QtTest>

using namespace DatabaseTestSupport;

namespace {

// The 19 data columns of the rack table in the order the statements write them. RackID is left out
// because an insert doesn't name the key; selects put it in front themselves. The expected values
// below must follow the same order: one date, then the 18 entries of rackValues.
const QString RackColumns = QStringLiteral(
    "[CreatedDate],[RackBarcode],[XMLSettings],[XMLCameraSettings],[XMLColonySettings],[ReferencePointsCorrection],"
    "[PictureFilePath],[ColorModel],[ErrorCode],[Description],[ImageStitcherID],[ReferenzPos1X],[ReferenzPos1Y],"
    "[ReferenzPos2X],[ReferenzPos2Y],[ReferenzPos3X],[ReferenzPos3Y],[ReferenzPos4X],[ReferenzPos4Y]");

// The 29 data columns of the colony table, again without the key ColonyID. colonyValues() lists
// its values in this order and the prepared insert expects 29 markers, so a new column has to be
// added in all of these places. No column name contains a comma, which lets colonyAssignments()
// split the text at commas.
const QString ColonyColumns = QStringLiteral(
    "[ContainerID],[PosX_px],[PosY_px],[PosX_mm],[PosY_mm],[Area_mm2],[Circularity],[ClearanceNeighbor_mm],"
    "[ClearanceMargin_mm],[LoadingArea_pct],[LoadingCircularity_pct],[LoadingClearanceNeighbor_pct],"
    "[LoadingClearanceMargin_pct],[LoadingTotal_pct],[ColorHue],[ColorSaturation],[ColorIntensity],[ColorArea_pct],"
    "[ColorRed],[ColorGreen],[ColorBlue],[PickingDate],[PickingState],[IsExcluded],[IsGoodColony],[PickingOrder],"
    "[IsUserEdited],[ErrorCode],[Description]");

DatabaseTableZelvorinRack::Dataset sampleRack()
{
    // The barcode carries an apostrophe so that the literal has to come out with it doubled, as
    // 'O''Neil'. The one-digit hour and second show that the date is padded with zeros: 09:30:05.
    DatabaseTableZelvorinRack::Dataset row = rackRow(QStringLiteral("O'Neil"), QDateTime(QDate(2016, 10, 17), QTime(9, 30, 5)));
    // The key shows up only in the WHERE part of the update; the insert text doesn't contain it.
    row.RackID = 17;
    // The four XML columns appear as ? markers in the insert and update texts, so this content
    // must not turn up in them. If a table wrote it as a literal, the comparison would fail.
    row.XMLSettings = QStringLiteral("<never in the text/>");
    row.PictureFilePath = QStringLiteral("pictures/17.png");
    row.ColorModel = 2;
    row.ErrorCode = -1;
    row.ReferenzPos1X = 1.23456789;   // rounded to six digits
    row.ReferenzPos1Y = 0.0;
    // Six significant digits drop the fraction and the number has seven digits before the point,
    // so the text becomes 1e+06. 12345678.0 on the next line becomes 1.23457e+07 in the same way.
    row.ReferenzPos2X = 1000000.5;    // exponent notation
    row.ReferenzPos2Y = 12345678.0;
    row.ReferenzPos3X = -0.5;
    // Whole numbers are written without a decimal point, so 3.0, 4.0 and 5.0 end the value list as
    // 3,4,5.
    row.ReferenzPos3Y = 3.0;
    row.ReferenzPos4X = 4.0;
    row.ReferenzPos4Y = 5.0;
    return row;
}

DatabaseTableZelvorinContainer::Dataset sampleContainer()
{
    // ErrorCode and Description keep the values of a new Dataset, which the expected texts show as
    // 0 and ''. The two negative numbers check that a minus sign is written plainly, without
    // quotes or brackets.
    DatabaseTableZelvorinContainer::Dataset row;
    row.ContainerID = 7;
    row.RackID = 12;
    row.ContainerNumber = -3;
    row.ContainerName = QStringLiteral("A'1");
    row.PickingOrder = -1;
    return row;
}

DatabaseTableZelvorinColony::Dataset sampleColony()
{
    DatabaseTableZelvorinColony::Dataset row;
    row.ColonyID = 17;
    row.ContainerID = 5;
    // Pointers to the 20 floating point members, in the order of their columns in ColonyColumns.
    // The order matters: each member gets a value of its own, so two columns swapped by a table
    // show up as swapped numbers in the text.
    double* const fields[] = {&row.PosX_px, &row.PosY_px, &row.PosX_mm, &row.PosY_mm, &row.Area_mm2, &row.Circularity,
                              &row.ClearanceNeighbor_mm, &row.ClearanceMargin_mm, &row.LoadingArea_pct,
                              &row.LoadingCircularity_pct, &row.LoadingClearanceNeighbor_pct,
                              &row.LoadingClearanceMargin_pct, &row.LoadingTotal_pct, &row.ColorHue, &row.ColorSaturation,
                              &row.ColorIntensity, &row.ColorArea_pct, &row.ColorRed, &row.ColorGreen, &row.ColorBlue};
    // Field i gets i + 0.5, so PosY_px is 1.5 and ColorBlue, the last one, is 19.5. The bound 20
    // has to match the length of the array above.
    for (int i = 0; i < 20; ++i)
        *fields[i] = i + 0.5;
    // Replaces the 0.5 from the loop, so it has to come after it. The large value puts exponent
    // notation into the colony texts too: 1234567.8 is written as 1.23457e+06.
    row.PosX_px = 1234567.8;
    row.PickingDate = QDateTime(QDate(2016, 10, 17), QTime(9, 30, 5));
    row.PickingState = 1;
    // The flags are expected as 0 and 1, not as words. This one differs from the two that are
    // true, so mixing up IsExcluded and IsGoodColony changes the text.
    row.IsExcluded = false;
    row.IsGoodColony = true;
    row.PickingOrder = 3;
    row.IsUserEdited = true;
    row.ErrorCode = -2;
    row.Description = QStringLiteral("it's");
    return row;
}

// textPrefix: "N" where text literals are unicode literals (MS SQL Server).
QString colonyValues(const QString& date, const QString& textPrefix = QString())
{
    // The value list that belongs to sampleColony(): ContainerID 5, then the 20 floating point
    // values, the date, the six whole numbers and flags, and the description. The caller passes
    // the date already quoted, since its form depends on the database kind. Any change to
    // sampleColony() must be repeated here by hand.
    return QStringLiteral("5,1.23457e+06,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,10.5,11.5,12.5,13.5,14.5,15.5,16.5,17.5,18.5,19.5,")
        + date + QStringLiteral(",1,0,1,3,1,-2,") + textPrefix + QStringLiteral("'it''s'");
}

QString colonyAssignments(const QString& date, const QString& textPrefix = QString())
{
    // Builds the SET part of an update by pairing the n-th column with the n-th value, for example
    // [ContainerID]=5 and [PosX_px]=1.23457e+06. This works only while no value contains a comma.
    // A date written as TO_DATE('...','...') would be cut in two and shift every pair after it.
    const QStringList columns = ColonyColumns.split(QLatin1Char(','));
    const QStringList values = colonyValues(date, textPrefix).split(QLatin1Char(','));
    QStringList pairs;
    for (int i = 0; i < columns.size(); ++i)
        pairs.append(columns.at(i) + QLatin1Char('=') + values.at(i));
    return pairs.join(QLatin1Char(','));
}

DatabaseTableZelvorinImageStitcher::Dataset sampleStitcher()
{
    // Only the key, date and barcode are set. The expected texts show the remaining plain columns
    // as '' and 0, and the two settings columns as ? markers.
    DatabaseTableZelvorinImageStitcher::Dataset row;
    row.ImageStitcherID = 17;
    row.CreatedDate = QDateTime(QDate(2016, 10, 17), QTime(9, 30, 5));
    row.RackBarcode = QStringLiteral("R0815");
    return row;
}

DatabaseTableZelvorinImageStitcherPicture::Dataset samplePicture()
{
    // The picture path stays empty, which the insert writes as ''. Position 0 is a real value and
    // has to appear as 0.
    DatabaseTableZelvorinImageStitcherPicture::Dataset row;
    row.ImageStitcherPictureID = 4;
    row.ImageStitcherID = 17;
    row.PositionIndex = 0;
    return row;
}

// Every statement text the tables write, by the names statement() knows.
const char* const StatementNames[] = {
    "rack.delete", "rack.select", "rack.selectShort", "rack.insert", "rack.update", "rack.ids.browser", "rack.ids.all",
    "rack.ids.barcode", "rack.ids.wildcards", "rack.qualified", "rack.qualified.wildcards", "container.insert",
    "container.insert.cleared", "container.update", "container.delete", "container.select", "container.byRack",
    "container.byNumber", "container.byName", "container.byPickingOrder", "container.select.prepared", "colony.insert",
    "colony.update", "colony.insert.prepared", "colony.select.prepared", "colony.byContainer.prepared",
    "colony.rowsByContainer", "colony.rowsByRack", "colony.delete", "colony.select", "colony.byContainer", "colony.pick",
    "colony.notGood", "stitcher.insert", "stitcher.update", "stitcher.delete", "stitcher.select", "stitcher.ids.browser",
    "stitcher.ids.barcode", "picture.insert", "picture.insert.unicode", "picture.update", "picture.delete",
    "picture.select", "picture.byStitcher", "picture.byPosition", "all.version", "all.updateVersion", "all.racks",
    "all.stitchers"};

// The pinned texts: one line a statement, "kind<TAB>name<TAB>text", UTF-8.
QHash<QString, QString> pinnedStatements()
{
    // Keys are the kind and the name with the tab between them, exactly as
    // everyStatementAsPinned() builds them. Should a key occur twice in the file, the later line
    // replaces the earlier one.
    QHash<QString, QString> pinned;
    const QByteArray bytes =
        TestFixtures::fileBytes(TestFixtures::sourceDir() + QStringLiteral("/tests/database/statement_texts.txt"));
    // Splitting after decoding keeps non-ASCII paths intact. Empty lines are dropped, so a line
    // break at the end of the file does no harm. If no bytes were read, the hash stays empty and
    // each pinned row fails with its "no pinned text" message.
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Finds the second tab by searching from just behind the first. For
        // "kind<TAB>rack.delete<TAB>DELETE ..." the key is everything before the second tab and
        // the text is everything after it, including further tabs. Without any tab the inner
        // search gives -1, the outer one starts at 0 and finds nothing either, so the line is
        // skipped.
        const qsizetype second = line.indexOf(QLatin1Char('\t'), line.indexOf(QLatin1Char('\t')) + 1);
        if (second > 0)
            pinned.insert(line.left(second), line.mid(second + 1));
    }
    return pinned;
}

// Turns a statement name into the text the matching table object writes for the dialect currently
// set on the holder. The arguments are fixed here, so they are part of the expectations: changing
// an ID or a search text means changing the rows in text_data() and the pinned file as well.
QString statement(ApplicationDatabase& holder, const QString& which)
{
    DatabaseTableZelvorinRack* rack = holder.tableRack();
    DatabaseTableZelvorinContainer* container = holder.tableContainer();
    DatabaseTableZelvorinColony* colony = holder.tableColony();
    DatabaseTableZelvorinImageStitcher* stitcher = holder.tableImageStitcher();
    DatabaseTableZelvorinImageStitcherPicture* picture = holder.tableImageStitcherPicture();
    DatabaseTableAll* all = holder.tableAll();

    if (which == QLatin1String("rack.delete")) return rack->sqlDelete(17);
    if (which == QLatin1String("rack.select")) return rack->sqlSelect(17);
    if (which == QLatin1String("rack.selectShort")) return rack->sqlSelectShort(17);
    if (which == QLatin1String("rack.insert")) return rack->sqlInsert(sampleRack());
    if (which == QLatin1String("rack.update")) return rack->sqlUpdate(sampleRack());
    // An empty barcode means no filter. The limit of 500 is expected as 501 in the text, one row
    // more than asked for.
    if (which == QLatin1String("rack.ids.browser")) return rack->sqlSelectIdsByBarcode(QString(), 500);
    // A limit of -1 leaves the row limit out of the text altogether.
    if (which == QLatin1String("rack.ids.all")) return rack->sqlSelectIdsByBarcode(QString(), -1);
    // The apostrophe can't be seen in the expected text, because the barcode is bound to a marker
    // and not written as a literal. likePattern_data() checks the value that is bound.
    if (which == QLatin1String("rack.ids.barcode")) return rack->sqlSelectIdsByBarcode(QStringLiteral("R0'815"), -1);
    // A limit of 0 also gives no TOP or LIMIT. The underscore and percent sign are wildcards in
    // LIKE; the text has to stay the same as for a plain barcode, since only the bound value
    // changes.
    if (which == QLatin1String("rack.ids.wildcards")) return rack->sqlSelectIdsByBarcode(QStringLiteral("A_1%"), 0);
    if (which == QLatin1String("rack.qualified")) return rack->sqlSelectIdsByBarcodeQualified(QStringLiteral("abc"));
    if (which == QLatin1String("rack.qualified.wildcards"))
        return rack->sqlSelectIdsByBarcodeQualified(QStringLiteral("5%_[x\\"));
    if (which == QLatin1String("container.insert")) return container->sqlInsert(sampleContainer());
    // A row with nothing set, to fix what a new Dataset writes into each column.
    if (which == QLatin1String("container.insert.cleared"))
        return container->sqlInsert(DatabaseTableZelvorinContainer::Dataset());
    if (which == QLatin1String("container.update")) return container->sqlUpdate(sampleContainer());
    if (which == QLatin1String("container.delete")) return container->sqlDelete(7);
    if (which == QLatin1String("container.select")) return container->sqlSelect(7);
    if (which == QLatin1String("container.byRack")) return container->sqlSelectIdsByRack(12);
    if (which == QLatin1String("container.byNumber")) return container->sqlSelectIdByNumber(12, 5);
    if (which == QLatin1String("container.byName")) return container->sqlSelectIdByName(12, QStringLiteral("B'2"));
    if (which == QLatin1String("container.byPickingOrder")) return container->sqlSelectIdByPickingOrder(12, 3);
    if (which == QLatin1String("colony.insert")) return colony->sqlInsert(sampleColony());
    if (which == QLatin1String("colony.update")) return colony->sqlUpdate(sampleColony());
    if (which == QLatin1String("colony.insert.prepared")) return colony->sqlInsertPrepared();
    if (which == QLatin1String("colony.select.prepared")) return colony->sqlSelectPrepared();
    if (which == QLatin1String("colony.byContainer.prepared")) return colony->sqlSelectIdsByContainerPrepared();
    if (which == QLatin1String("colony.rowsByContainer")) return colony->sqlSelectByContainerPrepared();
    if (which == QLatin1String("colony.rowsByRack")) return colony->sqlSelectByRackPrepared();
    if (which == QLatin1String("container.select.prepared")) return container->sqlSelectPrepared();
    if (which == QLatin1String("colony.delete")) return colony->sqlDelete(17);
    if (which == QLatin1String("colony.select")) return colony->sqlSelect(17);
    if (which == QLatin1String("colony.byContainer")) return colony->sqlSelectIdsByContainer(5);
    if (which == QLatin1String("colony.pick")) return colony->sqlSelectPickIds(5);
    if (which == QLatin1String("colony.notGood")) return colony->sqlSelectNotGoodIds(5);
    if (which == QLatin1String("stitcher.insert")) return stitcher->sqlInsert(sampleStitcher());
    if (which == QLatin1String("stitcher.update")) return stitcher->sqlUpdate(sampleStitcher());
    if (which == QLatin1String("stitcher.delete")) return stitcher->sqlDelete(17);
    if (which == QLatin1String("stitcher.select")) return stitcher->sqlSelect(17);
    if (which == QLatin1String("stitcher.ids.browser")) return stitcher->sqlSelectIdsByBarcode(QString(), 500);
    if (which == QLatin1String("stitcher.ids.barcode")) return stitcher->sqlSelectIdsByBarcode(QStringLiteral("R_1"), -1);
    if (which == QLatin1String("picture.insert")) return picture->sqlInsert(samplePicture());
    // A path with a Chinese character, an umlaut and apostrophes. It covers the doubling of the
    // apostrophes together with the way each dialect marks a text literal that isn't plain ASCII.
    if (which == QLatin1String("picture.insert.unicode")) {
        DatabaseTableZelvorinImageStitcherPicture::Dataset row = samplePicture();
        row.PictureFilePath = QStringLiteral("Bilder/菌 'ü'.png");
        return picture->sqlInsert(row);
    }
    if (which == QLatin1String("picture.update")) return picture->sqlUpdate(samplePicture());
    if (which == QLatin1String("picture.delete")) return picture->sqlDelete(4);
    // sqlRaiseKeys() gives a list of statements that have to run in order, so they are joined with
    // line breaks to compare them as one text. Such a text spans several lines and doesn't fit the
    // pinned file, which holds one line a statement.
    if (which == QLatin1String("picture.raiseKeys")) return picture->sqlRaiseKeys(4, 3001).join(QLatin1Char('\n'));
    if (which == QLatin1String("stitcher.raiseKeys")) return stitcher->sqlRaiseKeys(17, 3001).join(QLatin1Char('\n'));
    if (which == QLatin1String("rack.raiseKeys")) return rack->sqlRaiseKeys(17, 3001).join(QLatin1Char('\n'));
    if (which == QLatin1String("picture.select")) return picture->sqlSelect(4);
    if (which == QLatin1String("picture.byStitcher")) return picture->sqlSelectIdsByImageStitcher(17);
    if (which == QLatin1String("picture.byPosition")) return picture->sqlSelectIdByPosition(17, 2);
    if (which == QLatin1String("all.version")) return all->sqlSelectVersion();
    if (which == QLatin1String("all.updateVersion")) return all->sqlUpdateVersion(4);
    if (which == QLatin1String("all.racks")) return all->sqlSelectRacksNewestFirst();
    if (which == QLatin1String("all.stitchers")) return all->sqlSelectImageStitchersNewestFirst();
    // A name missing above doesn't pass silently: this text matches no expected statement, and the
    // failure message shows the name.
    return QStringLiteral("unknown statement ") + which;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot named like a
// test plus _data first, to fill its table. The test then runs once for each row. Renaming one
// half of such a pair therefore cuts the test off from its rows.
class tst_DatabaseStatements : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    // Runs the same statement() lookup as text(), but takes the expected texts from the pinned
    // file and covers each listed name in all four kinds. text() has selected cases whose expected
    // text can be read right here in the code.
    void everyStatementAsPinned_data();
    void everyStatementAsPinned();
    void likePattern_data();
    void likePattern();
    void quotesFollowTheConnection();
};

void tst_DatabaseStatements::text_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("expected");

    // Held as int because the "kind" column is declared as int and Qt Test checks the type of each
    // value against its column.
    const int access = Database::KindMSAccess;
    const int server = Database::KindMSSQLServer;
    const int oracle = Database::KindSequenceDialect;
    const int sqlite = Database::KindSQLite3;
    // Access gets the date with a blank between date and time, SQL Server and SQLite get the ISO
    // form with a T. The sequence dialect wraps the blank form in TO_DATE with an explicit format.
    const QString accessDate = QStringLiteral("'2016-10-17 09:30:05'");
    const QString isoDate = QStringLiteral("'2016-10-17T09:30:05'");
    // The values of sampleRack() after the date. The four markers stand for the XML columns, which
    // are bound when the statement runs. The literals have no N prefix, so this list fits Access,
    // SQLite and the sequence dialect; the SQL Server row spells out its own.
    const QString rackValues = QStringLiteral("'O''Neil',?,?,?,?,'pictures/17.png',2,-1,'',-1,1.23457,0,1e+06,1.23457e+07,-0.5,3,4,5");

    // Rack table
    QTest::newRow("rack delete") << access << "rack.delete" << "DELETE FROM [ZelvorinRack] WHERE [RackID]=17";
    QTest::newRow("rack select") << sqlite << "rack.select"
                                 << "SELECT [RackID]," + RackColumns + " FROM [ZelvorinRack] WHERE [RackID]=17";
    // The short form leaves out the four XML columns, the only ones that are bound on writing, and
    // also the eight reference positions.
    QTest::newRow("rack select short") << server << "rack.selectShort"
        << "SELECT [RackID],[CreatedDate],[RackBarcode],[PictureFilePath],[ColorModel],[ErrorCode],[Description],"
           "[ImageStitcherID] FROM [ZelvorinRack] WHERE [RackID]=17";
    QTest::newRow("rack insert access") << access << "rack.insert"
        << "INSERT INTO [ZelvorinRack] (" + RackColumns + ") VALUES (" + accessDate + "," + rackValues + ")";
    QTest::newRow("rack insert sqlite") << sqlite << "rack.insert"
        << "INSERT INTO [ZelvorinRack] (" + RackColumns + ") VALUES (" + isoDate + "," + rackValues + ")";
    // SQL Server marks each text literal with N, even the empty description, while the date
    // literal stays without it. The key is used only in the WHERE part and never in SET.
    QTest::newRow("rack update server") << server << "rack.update"
        << "UPDATE [ZelvorinRack] SET [CreatedDate]=" + isoDate
               + ",[RackBarcode]=N'O''Neil',[XMLSettings]=?,[XMLCameraSettings]=?,[XMLColonySettings]=?,"
                 "[ReferencePointsCorrection]=?,[PictureFilePath]=N'pictures/17.png',[ColorModel]=2,[ErrorCode]=-1,"
                 "[Description]=N'',[ImageStitcherID]=-1,[ReferenzPos1X]=1.23457,[ReferenzPos1Y]=0,"
                 "[ReferenzPos2X]=1e+06,[ReferenzPos2Y]=1.23457e+07,[ReferenzPos3X]=-0.5,[ReferenzPos3Y]=3,"
                 "[ReferenzPos4X]=4,[ReferenzPos4Y]=5 WHERE [RackID]=17";
    // This dialect writes names without brackets. They are removed from a copy of the column list,
    // since remove() changes the string it is called on and RackColumns is constant.
    QTest::newRow("rack insert sequence dialect") << oracle << "rack.insert"
        << QString(QStringLiteral("INSERT INTO ZelvorinRack (") + QString(RackColumns).remove(QLatin1Char('[')).remove(QLatin1Char(']'))
                   + ") VALUES (TO_DATE('2016-10-17 09:30:05','YYYY-MM-DD HH24:MI:SS')," + rackValues + ")");
    // Spacing counts: the comparison is exact, so the double blanks after SELECT and FROM and the
    // blank at the end belong to the expected text. A tidier text from the table would fail here.
    QTest::newRow("rack browser access") << access << "rack.ids.browser"
        << "SELECT  TOP 501 [RackID] FROM  [ZelvorinRack] ORDER BY [CreatedDate] DESC ";
    QTest::newRow("rack browser server") << server << "rack.ids.browser"
        << "SELECT  TOP 501 [RackID] FROM  [ZelvorinRack] ORDER BY [CreatedDate] DESC ";
    // SQLite has no TOP, so the limit moves behind the sort order as LIMIT 501. The double blank
    // after SELECT stays where TOP would have been.
    QTest::newRow("rack browser sqlite") << sqlite << "rack.ids.browser"
        << "SELECT  [RackID] FROM  [ZelvorinRack] ORDER BY [CreatedDate] DESC LIMIT 501 ";
    QTest::newRow("rack all sqlite") << sqlite << "rack.ids.all"
        << "SELECT  [RackID] FROM  [ZelvorinRack] ORDER BY [CreatedDate] DESC ";
    QTest::newRow("rack barcode access") << access << "rack.ids.barcode"
        << "SELECT  [RackID] FROM  [ZelvorinRack] WHERE [RackBarcode] LIKE ? ORDER BY [CreatedDate] DESC ";
    // Access gets no ESCAPE clause, because its wildcards are made literal by brackets inside the
    // bound value. The other three kinds use a backslash and have to name it in the statement. In
    // C++ the single backslash is written as two.
    QTest::newRow("rack barcode wildcards access") << access << "rack.ids.wildcards"
        << "SELECT  [RackID] FROM  [ZelvorinRack] WHERE [RackBarcode] LIKE ? ORDER BY [CreatedDate] DESC ";
    QTest::newRow("rack barcode wildcards sqlite") << sqlite << "rack.ids.wildcards"
        << "SELECT  [RackID] FROM  [ZelvorinRack] WHERE [RackBarcode] LIKE ? ESCAPE '\\' ORDER BY [CreatedDate] DESC ";
    // Each column carries its table name here, and the text has neither a sort order nor a limit.
    QTest::newRow("rack qualified access") << access << "rack.qualified"
        << "SELECT [ZelvorinRack].[RackID] FROM  [ZelvorinRack] WHERE [ZelvorinRack].[RackBarcode] LIKE ?";
    QTest::newRow("rack qualified wildcards access") << access << "rack.qualified.wildcards"
        << "SELECT [ZelvorinRack].[RackID] FROM  [ZelvorinRack] WHERE [ZelvorinRack].[RackBarcode] LIKE ?";
    QTest::newRow("rack qualified wildcards server") << server << "rack.qualified.wildcards"
        << "SELECT [ZelvorinRack].[RackID] FROM  [ZelvorinRack] WHERE [ZelvorinRack].[RackBarcode] LIKE ? ESCAPE '\\'";
    QTest::newRow("rack qualified wildcards sqlite") << sqlite << "rack.qualified.wildcards"
        << "SELECT [ZelvorinRack].[RackID] FROM  [ZelvorinRack] WHERE [ZelvorinRack].[RackBarcode] LIKE ? ESCAPE '\\'";
    // The ESCAPE clause is there although the searched text "abc" has no wildcard. The statement
    // thus doesn't depend on the text being searched, only on the database kind.
    QTest::newRow("rack qualified sequence dialect") << oracle << "rack.qualified"
        << "SELECT ZelvorinRack.RackID FROM  ZelvorinRack WHERE ZelvorinRack.RackBarcode LIKE ? ESCAPE '\\'";

    // Container table
    QTest::newRow("container insert") << access << "container.insert"
        << "INSERT INTO [ZelvorinContainer] ([RackID],[ContainerNumber],[ContainerName],[PickingOrder],[ErrorCode],"
           "[Description]) VALUES (12,-3,'A''1',-1,0,'')";
    QTest::newRow("container update") << sqlite << "container.update"
        << "UPDATE [ZelvorinContainer] SET [RackID]=12,[ContainerNumber]=-3,[ContainerName]='A''1',[PickingOrder]=-1,"
           "[ErrorCode]=0,[Description]='' WHERE [ContainerID]=7";
    QTest::newRow("container delete") << access << "container.delete" << "DELETE FROM [ZelvorinContainer] WHERE [ContainerID]=7";
    // The expected column list starts with the key, which a select returns while insert and update
    // don't write it.
    QTest::newRow("container select") << server << "container.select"
        << "SELECT  [ContainerID],[RackID],[ContainerNumber],[ContainerName],[PickingOrder],[ErrorCode],[Description] "
           "FROM [ZelvorinContainer] WHERE [ContainerID]=7";
    QTest::newRow("container by rack") << access << "container.byRack"
        << "SELECT [ContainerID] FROM  [ZelvorinContainer] WHERE [RackID] = 12 ORDER BY [PickingOrder] ASC";
    QTest::newRow("container by number") << sqlite << "container.byNumber"
        << "SELECT [ContainerID] FROM  [ZelvorinContainer] WHERE [RackID] = 12 AND [ContainerNumber] = 5 ORDER BY "
           "[PickingOrder] ASC";
    // Unlike the rack barcode, the container name is written into the text as a literal. The
    // apostrophe in B'2 therefore has to be doubled, and SQL Server adds its N prefix.
    QTest::newRow("container by name") << server << "container.byName"
        << "SELECT [ContainerID] FROM  [ZelvorinContainer] WHERE [RackID] = 12 AND [ContainerName] = N'B''2' ORDER BY "
           "[PickingOrder] ASC";
    QTest::newRow("container by picking order") << access << "container.byPickingOrder"
        << "SELECT [ContainerID] FROM  [ZelvorinContainer] WHERE [RackID] = 12 AND [PickingOrder] = 3";
    QTest::newRow("container by rack sequence dialect") << oracle << "container.byRack"
        << "SELECT ContainerID FROM  ZelvorinContainer WHERE RackID = 12 ORDER BY PickingOrder ASC";

    // Colony table
    QTest::newRow("colony insert sqlite") << sqlite << "colony.insert"
        << "INSERT INTO [ZelvorinColony] (" + ColonyColumns + ") VALUES (" + colonyValues(isoDate) + ")";
    QTest::newRow("colony insert access") << access << "colony.insert"
        << "INSERT INTO [ZelvorinColony] (" + ColonyColumns + ") VALUES (" + colonyValues(accessDate) + ")";
    // The only row built with colonyAssignments(). Its ISO date contains no comma, which the
    // pairing of columns and values needs.
    QTest::newRow("colony update") << server << "colony.update"
        << "UPDATE [ZelvorinColony] SET " + colonyAssignments(isoDate, QStringLiteral("N")) + " WHERE [ColonyID]=17";
    // One marker for each of the 29 columns, so the values have to be bound in the order of
    // ColonyColumns.
    QTest::newRow("colony insert prepared") << server << "colony.insert.prepared"
        << "INSERT INTO [ZelvorinColony] (" + ColonyColumns + ") VALUES (" + QStringList(29, QStringLiteral("?")).join(QLatin1Char(',')) + ")";
    QTest::newRow("colony select prepared") << sqlite << "colony.select.prepared"
        << "SELECT [ColonyID]," + ColonyColumns + " FROM [ZelvorinColony] WHERE [ColonyID]=?";
    QTest::newRow("colony by container prepared") << access << "colony.byContainer.prepared"
        << "SELECT [ColonyID] FROM  [ZelvorinColony] WHERE [ContainerID] = ? ORDER BY [PickingOrder] DESC";
    // Colonies with the same picking order are sorted by their key, which makes the order of the
    // rows definite. The query for the IDs alone has no such second criterion.
    QTest::newRow("colony rows by container") << sqlite << "colony.rowsByContainer"
        << "SELECT [ColonyID]," + ColonyColumns + " FROM [ZelvorinColony] WHERE [ContainerID]=? ORDER BY [PickingOrder] DESC,"
           "[ColonyID] ASC";
    // Both joined tables have a ContainerID, so each column needs its table name. The replacement
    // acts on ",[" and therefore misses the first column, which has no comma before it; its prefix
    // is the one at the end of the literal above. The result starts
    // [ZelvorinColony].[ContainerID],[ZelvorinColony].[PosX_px].
    QTest::newRow("colony rows by rack") << access << "colony.rowsByRack"
        << "SELECT [ZelvorinColony].[ColonyID],[ZelvorinColony]."
               + QString(ColonyColumns).replace(QStringLiteral(",["), QStringLiteral(",[ZelvorinColony].["))
               + " FROM [ZelvorinColony] INNER JOIN [ZelvorinContainer] ON [ZelvorinColony].[ContainerID]="
                 "[ZelvorinContainer].[ContainerID] WHERE [ZelvorinContainer].[RackID]=? ORDER BY "
                 "[ZelvorinContainer].[PickingOrder] ASC,[ZelvorinContainer].[ContainerID] ASC,"
                 "[ZelvorinColony].[PickingOrder] DESC,[ZelvorinColony].[ColonyID] ASC";
    // The brackets have to go first here, so that a plain comma is all that is left to mark the
    // start of a column name. As above, the first column gets its prefix from the literal.
    QTest::newRow("colony rows by rack sequence dialect") << oracle << "colony.rowsByRack"
        << "SELECT ZelvorinColony.ColonyID,ZelvorinColony."
               + QString(ColonyColumns).remove(QLatin1Char('[')).remove(QLatin1Char(']'))
                     .replace(QStringLiteral(","), QStringLiteral(",ZelvorinColony."))
               + " FROM ZelvorinColony INNER JOIN ZelvorinContainer ON ZelvorinColony.ContainerID="
                 "ZelvorinContainer.ContainerID WHERE ZelvorinContainer.RackID=? ORDER BY "
                 "ZelvorinContainer.PickingOrder ASC,ZelvorinContainer.ContainerID ASC,"
                 "ZelvorinColony.PickingOrder DESC,ZelvorinColony.ColonyID ASC";
    QTest::newRow("container select prepared") << sqlite << "container.select.prepared"
        << "SELECT  [ContainerID],[RackID],[ContainerNumber],[ContainerName],[PickingOrder],[ErrorCode],[Description] "
           "FROM [ZelvorinContainer] WHERE [ContainerID]=?";
    QTest::newRow("colony delete") << access << "colony.delete" << "DELETE FROM [ZelvorinColony] WHERE [ColonyID]=17";
    QTest::newRow("colony select") << sqlite << "colony.select"
        << "SELECT [ColonyID]," + ColonyColumns + " FROM [ZelvorinColony] WHERE [ColonyID]=17";
    QTest::newRow("colony by container") << access << "colony.byContainer"
        << "SELECT [ColonyID] FROM  [ZelvorinColony] WHERE [ContainerID] = 5 ORDER BY [PickingOrder] DESC";
    // Takes only colonies that are good and not excluded. They come in ascending picking order,
    // unlike the descending order of the other colony queries, and with equal picking order the
    // higher total loading comes first.
    QTest::newRow("colony pick ids") << sqlite << "colony.pick"
        << "SELECT [ColonyID] FROM [ZelvorinColony] WHERE [ContainerID]=5 AND [IsExcluded]=0 AND [IsGoodColony]=1 "
           "ORDER BY [PickingOrder] ASC ,[LoadingTotal_pct] DESC ";
    QTest::newRow("colony not good") << server << "colony.notGood"
        << "SELECT [ColonyID] FROM [ZelvorinColony] WHERE [ContainerID]=5 AND [IsGoodColony]=0";
    QTest::newRow("colony not good sequence dialect") << oracle << "colony.notGood"
        << "SELECT ColonyID FROM ZelvorinColony WHERE ContainerID=5 AND IsGoodColony=0";

    // Image stitcher tables
    QTest::newRow("stitcher insert") << access << "stitcher.insert"
        << "INSERT INTO [ZelvorinImageStitcher] ([CreatedDate],[RackBarcode],[ImageStitcherSettings],"
           "[ReferencePointsCorrection],[PictureFilePath],[ErrorCode],[Description]) VALUES "
           "('2016-10-17 09:30:05','R0815',?,?,'',0,'')";
    QTest::newRow("stitcher update") << sqlite << "stitcher.update"
        << "UPDATE [ZelvorinImageStitcher] SET [CreatedDate]='2016-10-17T09:30:05',[RackBarcode]='R0815',"
           "[ImageStitcherSettings]=?,[ReferencePointsCorrection]=?,[PictureFilePath]='',[ErrorCode]=0,[Description]='' "
           "WHERE [ImageStitcherID]=17";
    // Keys raised past the pictures of another database: a copy of the row with the last taken
    // key, removed again; SQL Server inserts a key only while it is told so.
    const QString stitcherColumns = QStringLiteral(
        "[CreatedDate],[RackBarcode],[ImageStitcherSettings],[ReferencePointsCorrection],[PictureFilePath],[ErrorCode],"
        "[Description]");
    // The row with key 17 is copied under key 3001 and the copy is deleted again. The order is
    // essential, as the delete finds nothing before the insert has run. The column list is used
    // twice, so the values land in the columns they came from.
    QTest::newRow("stitcher raise keys access") << access << "stitcher.raiseKeys"
        << "INSERT INTO [ZelvorinImageStitcher] ([ImageStitcherID]," + stitcherColumns + ") SELECT 3001," + stitcherColumns
               + " FROM [ZelvorinImageStitcher] WHERE [ImageStitcherID]=17\n"
                 "DELETE FROM [ZelvorinImageStitcher] WHERE [ImageStitcherID]=3001";
    // The two SET lines have to enclose the insert. ON must come before the explicit key is
    // written, and OFF at the end returns the table to giving out its own keys.
    QTest::newRow("stitcher raise keys server") << server << "stitcher.raiseKeys"
        << "SET IDENTITY_INSERT [ZelvorinImageStitcher] ON\n"
           "INSERT INTO [ZelvorinImageStitcher] ([ImageStitcherID]," + stitcherColumns + ") SELECT 3001," + stitcherColumns
               + " FROM [ZelvorinImageStitcher] WHERE [ImageStitcherID]=17\n"
                 "DELETE FROM [ZelvorinImageStitcher] WHERE [ImageStitcherID]=3001\n"
                 "SET IDENTITY_INSERT [ZelvorinImageStitcher] OFF";
    // An empty list of statements is expected for this dialect; joined, it gives an empty text.
    QTest::newRow("rack raise keys sequence dialect") << oracle << "rack.raiseKeys" << "";
    QTest::newRow("stitcher delete") << server << "stitcher.delete" << "DELETE FROM [ZelvorinImageStitcher] WHERE [ImageStitcherID]=17";
    QTest::newRow("stitcher select") << access << "stitcher.select"
        << "SELECT [ImageStitcherID],[CreatedDate],[RackBarcode],[ImageStitcherSettings],[ReferencePointsCorrection],"
           "[PictureFilePath],[ErrorCode],[Description] FROM [ZelvorinImageStitcher] WHERE [ImageStitcherID]=17";
    QTest::newRow("stitcher browser access") << access << "stitcher.ids.browser"
        << "SELECT  TOP 501 [ImageStitcherID] FROM  [ZelvorinImageStitcher] ORDER BY [CreatedDate] DESC ";
    QTest::newRow("stitcher browser sqlite") << sqlite << "stitcher.ids.browser"
        << "SELECT  [ImageStitcherID] FROM  [ZelvorinImageStitcher] ORDER BY [CreatedDate] DESC LIMIT 501 ";
    // Stitchers are searched by the barcode of their rack, with the same marker and ESCAPE clause
    // as the rack table uses.
    QTest::newRow("stitcher barcode server") << server << "stitcher.ids.barcode"
        << "SELECT  [ImageStitcherID] FROM  [ZelvorinImageStitcher] WHERE [RackBarcode] LIKE ? ESCAPE '\\' "
           "ORDER BY [CreatedDate] DESC ";
    QTest::newRow("picture insert") << access << "picture.insert"
        << "INSERT INTO [ZelvorinImageStitcherPicture] ([ImageStitcherID],[PositionIndex],[PictureFilePath]) VALUES (17,0,'')";
    // The picture's own key stands only behind WHERE, while the key of its stitcher is an ordinary
    // column in SET.
    QTest::newRow("picture update") << sqlite << "picture.update"
        << "UPDATE [ZelvorinImageStitcherPicture] SET [ImageStitcherID]=17,[PositionIndex]=0,[PictureFilePath]='' "
           "WHERE [ImageStitcherPictureID]=4";
    QTest::newRow("picture delete") << server << "picture.delete"
        << "DELETE FROM [ZelvorinImageStitcherPicture] WHERE [ImageStitcherPictureID]=4";
    QTest::newRow("picture select") << access << "picture.select"
        << "SELECT [ImageStitcherPictureID],[ImageStitcherID],[PositionIndex],[PictureFilePath] FROM "
           "[ZelvorinImageStitcherPicture] WHERE [ImageStitcherPictureID]=4";
    QTest::newRow("picture by stitcher") << access << "picture.byStitcher"
        << "SELECT [ImageStitcherPictureID] FROM  [ZelvorinImageStitcherPicture] WHERE [ImageStitcherID] = 17 ORDER BY "
           "[PositionIndex] ASC";
    QTest::newRow("picture by position") << sqlite << "picture.byPosition"
        << "SELECT [ImageStitcherPictureID] FROM  [ZelvorinImageStitcherPicture] WHERE [ImageStitcherID] = 17 AND "
           "[PositionIndex] = 2";

    // Whole database
    QTest::newRow("version") << access << "all.version" << "SELECT [Version] FROM [ZelvorinDatabaseVersion]";
    QTest::newRow("version sequence dialect") << oracle << "all.version" << "SELECT Version FROM ZelvorinDatabaseVersion";
    QTest::newRow("update version") << sqlite << "all.updateVersion" << "UPDATE [ZelvorinDatabaseVersion] SET [Version] = 4";
    QTest::newRow("old racks") << server << "all.racks" << "SELECT [RackID] FROM  [ZelvorinRack] ORDER BY [CreatedDate] DESC";
    QTest::newRow("old stitchers") << sqlite << "all.stitchers"
        << "SELECT [ImageStitcherID] FROM  [ZelvorinImageStitcher] ORDER BY [CreatedDate] DESC";
}

void tst_DatabaseStatements::text()
{
    QFETCH(int, kind);
    QFETCH(QString, which);
    QFETCH(QString, expected);
    // The handler is declared before the holder, which gets a pointer to it. Locals are destroyed
    // in reverse order, so the handler outlives the holder.
    RecordingErrorHandler handler;
    ApplicationDatabase holder(&handler, QStringLiteral("statements"), nullptr, seamFactory());
    // Has to run before statement() is called, because quotes, date form, row limit and text
    // prefix all follow the kind set here.
    setDialect(holder, kind);
    QCOMPARE(statement(holder, which), expected);
}

// Every statement of every table, for every database kind, exactly as the tables have always
// written it: stored databases and their indexes rely on these texts.
void tst_DatabaseStatements::everyStatementAsPinned_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("which");
    const QList<QPair<int, const char*>> kinds = {{Database::KindMSAccess, "access"},
                                                  {Database::KindMSSQLServer, "server"},
                                                  {Database::KindSequenceDialect, "sequence dialect"},
                                                  {Database::KindSQLite3, "sqlite"}};
    // 50 names times four kinds give 200 rows. A new name in StatementNames therefore needs four
    // new lines in the pinned file, one for each kind.
    for (const auto& kind : kinds) {
        for (const char* which : StatementNames)
            QTest::addRow("%s %s", which, kind.second) << kind.first << QString::fromLatin1(which);
    }
}

void tst_DatabaseStatements::everyStatementAsPinned()
{
    QFETCH(int, kind);
    QFETCH(QString, which);
    // Static, so the file is read and parsed once, on the first row, and all later rows share the
    // result.
    static const QHash<QString, QString> pinned = pinnedStatements();
    const QString key = QString::number(kind) + QLatin1Char('\t') + which;
    // Checked first because value() returns an empty string for an unknown key. The comparison
    // below would then show a confusing difference instead of saying that the line is missing.
    // QVERIFY2 leaves the test on failure, so nothing after it runs.
    QVERIFY2(pinned.contains(key), qPrintable(QStringLiteral("no pinned text for ") + key));
    RecordingErrorHandler handler;
    ApplicationDatabase holder(&handler, QStringLiteral("pinned"), nullptr, seamFactory());
    setDialect(holder, kind);
    QCOMPARE(statement(holder, which), pinned.value(key));
}

// The value bound to a barcode search's marker: the text with its wildcards taken literally.
void tst_DatabaseStatements::likePattern_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<QString>("expected");

    const int access = Database::KindMSAccess;
    const int server = Database::KindMSSQLServer;
    const int oracle = Database::KindSequenceDialect;
    const int sqlite = Database::KindSQLite3;
    // With contains set, the text is put between two percent signs and is found anywhere in the
    // barcode; without it, the barcode has to match as a whole.
    QTest::newRow("plain filter") << access << "abc" << true << "%abc%";
    // The value is bound, not written into the statement, so the apostrophe must not be doubled as
    // it is in a literal.
    QTest::newRow("apostrophe is no special") << sqlite << "R0'815" << false << "R0'815";
    // Access takes a wildcard literally when it stands in brackets, so A_1% becomes A[_]1[%].
    // SQLite puts a backslash before it instead.
    QTest::newRow("wildcards access") << access << "A_1%" << false << "A[_]1[%]";
    QTest::newRow("wildcards sqlite") << sqlite << "A_1%" << false << "A\\_1\\%";
    // The opening bracket is itself special in Access and has to be enclosed as [[]. The backslash
    // has no special meaning there and stays single.
    QTest::newRow("filter access") << access << "5%_[x\\" << true << "%5[%][_][[]x\\%";
    // SQL Server also treats the opening bracket as a wildcard, so it gets a backslash, and the
    // backslash itself is doubled. The pattern really reads %5\%\_\[x\\% once the C++ escapes are
    // resolved.
    QTest::newRow("filter server") << server << "5%_[x\\" << true << "%5\\%\\_\\[x\\\\%";
    // Same text as for SQL Server, but the bracket stays as it is, because it isn't a wildcard in
    // SQLite's LIKE. This is the one difference between the two rows.
    QTest::newRow("filter sqlite") << sqlite << "5%_[x\\" << true << "%5\\%\\_[x\\\\%";
    QTest::newRow("filter sequence dialect") << oracle << "a_b" << true << "%a\\_b%";
    // Only the two enclosing percent signs are left, with nothing between them.
    QTest::newRow("empty filter matches all") << sqlite << "" << true << "%%";
    QTest::newRow("unicode unchanged") << server << QStringLiteral("菌_ü") << false << QStringLiteral("菌\\_ü");
}

void tst_DatabaseStatements::likePattern()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, contains);
    QFETCH(QString, expected);
    RecordingErrorHandler handler;
    ApplicationDatabase holder(&handler, QStringLiteral("patterns"), nullptr, seamFactory());
    setDialect(holder, kind);
    // The function needs the database only to learn the dialect; no statement is run. Its result
    // has to fit the ESCAPE clause that text_data() expects for the same kind.
    QCOMPARE(DatabaseTableSupport::likePattern(*holder.database(), text, contains), expected);
}

void tst_DatabaseStatements::quotesFollowTheConnection()
{
    RecordingErrorHandler handler;
    ApplicationDatabase holder(&handler, QStringLiteral("quotes"), nullptr, seamFactory());
    // Before a dialect is set the quote is empty, so names would be written without brackets.
    QCOMPARE(holder.tableRack()->identifierQuoteBegin(), QString());
    setDialect(holder, Database::KindSequenceDialect);
    QCOMPARE(holder.tableRack()->sqlDelete(1), QStringLiteral("DELETE FROM ZelvorinRack WHERE RackID=1"));
    // The same holder is switched to a second dialect on purpose. A table that kept the quotes of
    // the first one would still write the names without brackets and fail the next comparison.
    setDialect(holder, Database::KindSQLite3);
    QCOMPARE(holder.tableRack()->sqlDelete(1), QStringLiteral("DELETE FROM [ZelvorinRack] WHERE [RackID]=1"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_DatabaseStatements)
#include "tst_DatabaseStatements.moc"
