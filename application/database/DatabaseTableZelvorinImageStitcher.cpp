/*
 * Stores, reads and finds saved stitching results through the shared helpers of DatabaseTable. The
 * column list drives the reset of a row and the insert, update and select texts, and the
 * operations pass their helper a lambda that builds the text. Two further paths go beyond single
 * rows: raising the keys that later inserts get, and a search by barcode with a row limit.
 */
#include "DatabaseTableZelvorinImageStitcher.h"

#include "DatabaseTableSupport.h"

namespace {

using Row = DatabaseTableZelvorinImageStitcher::Dataset;
using Kind = DatabaseColumnKind;

// The settings texts are bound, never written as literals.
constexpr DatabaseColumn<Row> StitcherColumns[] = {
    {Kind::Key, "ImageStitcherID", &Row::ImageStitcherID},
    {Kind::Value, "CreatedDate", &Row::CreatedDate},
    {Kind::IndexedText, "RackBarcode", &Row::RackBarcode},
    {Kind::BoundText, "ImageStitcherSettings", &Row::ImageStitcherSettings},
    {Kind::BoundText, "ReferencePointsCorrection", &Row::ReferencePointsCorrection},
    {Kind::Text, "PictureFilePath", &Row::PictureFilePath},
    {Kind::Value, "ErrorCode", &Row::ErrorCode},
    {Kind::Text, "Description", &Row::Description},
};
// Reset, insert, update and select all take their columns from this object, so an entry added to
// the list above reaches each of them.
constexpr DatabaseColumns<Row> Columns(StitcherColumns);

} // namespace

void DatabaseTableZelvorinImageStitcher::Dataset::clear()
{
    Columns.clear(*this);
}

DatabaseTableZelvorinImageStitcher::DatabaseTableZelvorinImageStitcher(ApplicationDatabase* owner, QObject* parent)
    : DatabaseTable(owner, "ZelvorinImageStitcher", parent)
{
}

DatabaseTableZelvorinImageStitcher::~DatabaseTableZelvorinImageStitcher() = default;

// ---------------------------------------------------------------------------------------------
// Statement texts

QString DatabaseTableZelvorinImageStitcher::sqlInsert(const Dataset& row) const
{
    // The two BoundText values are not part of this text; they come from the row that Insert hands
    // to the helper along with it.
    return insertText(Columns, Columns.literals(*database, row));
}

QString DatabaseTableZelvorinImageStitcher::sqlUpdate(const Dataset& row) const
{
    // As with the insert, the settings values are missing from the text and are taken from the row
    // given to updateRecord.
    return updateText(Columns, Columns.literals(*database, row), row.ImageStitcherID);
}

QString DatabaseTableZelvorinImageStitcher::sqlDelete(Database::ID key) const
{
    return deleteText(Columns, key);
}

// Returns several statements that belong together and have to run in the order of the list.
QStringList DatabaseTableZelvorinImageStitcher::sqlRaiseKeys(Database::ID row, Database::ID last) const
{
    return raiseKeysTexts(Columns, row, last);
}

DatabaseTable::KeyRaise DatabaseTableZelvorinImageStitcher::RaiseKeys(Database::ID row, Database::ID last)
{
    // With last = 500, for example, the next insert is to get 501 or more. The argument row is the
    // key of the record that is copied on the way.
    return raiseKeys(sqlRaiseKeys(row, last));
}

QString DatabaseTableZelvorinImageStitcher::sqlSelect(Database::ID key) const
{
    return selectByKey(Columns, database->sqlID(key));
}

QString DatabaseTableZelvorinImageStitcher::sqlSelectIdsByBarcode(const QString& barcode, int maxRows) const
{
    // The key column is named here because this helper, unlike the others used in this class, does
    // not get Columns.
    return newestByBarcodeText("ImageStitcherID", barcode, maxRows);
}

// ---------------------------------------------------------------------------------------------
// Operations

Errors::Type_Error DatabaseTableZelvorinImageStitcher::Insert(Dataset& row)
{
    return insertRecord(Columns, row, [&] { return sqlInsert(row); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcher::Update(const Dataset& row)
{
    return updateRecord(Columns, row, [&] { return sqlUpdate(row); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcher::Delete(Database::ID key)
{
    return deleteRecord([&] { return sqlDelete(key); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcher::Select(Database::ID key, Dataset& row)
{
    // Runs the literal text, built anew for each call; this table keeps no prepared statements.
    return selectRecord(Columns, key, row, [&] { return sqlSelect(key); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcher::SelectIdsByBarcode(const QString& barcode, int maxRows,
                                                                          QList<Database::ID>& ids, bool& more)
{
    // An empty barcode makes the third argument false, which is the case that lists every row.
    // maxRows goes both to the helper and into the text, and the two have to agree, since the
    // helper fills ids and more from the rows that the text lets through.
    return searchIds(barcode, false, !barcode.isEmpty(), maxRows, ids, more,
                     [&] { return sqlSelectIdsByBarcode(barcode, maxRows); });
}
