/*
 * Turns rack rows into SQL and reads them back through two constexpr column lists, one for the
 * whole row and one for the short row. The sql methods only build statement texts. The operations
 * other than RaiseKeys hand shared helpers a lambda that builds the text, and return the helper's
 * code. Text and row of one operation must use the same list, or columns and members no longer
 * match. No begin or commit is written here, so a caller whose steps must succeed or fail together
 * has to bracket them with a DatabaseTransaction.
 */
#include "DatabaseTableZelvorinRack.h"

#include "DatabaseTableSupport.h"

using namespace DatabaseTableSupport;

namespace {

using Row = DatabaseTableZelvorinRack::Dataset;
using Short = DatabaseTableZelvorinRack::ShortDataset;
using Kind = DatabaseColumnKind;

// Column order of every statement; the long texts are bound, never written as literals.
constexpr DatabaseColumn<Row> RackColumns[] = {
    {Kind::Key, "RackID", &Row::RackID},
    {Kind::Value, "CreatedDate", &Row::CreatedDate},
    {Kind::IndexedText, "RackBarcode", &Row::RackBarcode},
    {Kind::BoundText, "XMLSettings", &Row::XMLSettings},
    {Kind::BoundText, "XMLCameraSettings", &Row::XMLCameraSettings},
    {Kind::BoundText, "XMLColonySettings", &Row::XMLColonySettings},
    {Kind::BoundText, "ReferencePointsCorrection", &Row::ReferencePointsCorrection},
    {Kind::Text, "PictureFilePath", &Row::PictureFilePath},
    {Kind::Value, "ColorModel", &Row::ColorModel},
    {Kind::Value, "ErrorCode", &Row::ErrorCode},
    {Kind::Text, "Description", &Row::Description},
    {Kind::ForeignKey, "ImageStitcherID", &Row::ImageStitcherID},
    {Kind::Value, "ReferenzPos1X", &Row::ReferenzPos1X},
    {Kind::Value, "ReferenzPos1Y", &Row::ReferenzPos1Y},
    {Kind::Value, "ReferenzPos2X", &Row::ReferenzPos2X},
    {Kind::Value, "ReferenzPos2Y", &Row::ReferenzPos2Y},
    {Kind::Value, "ReferenzPos3X", &Row::ReferenzPos3X},
    {Kind::Value, "ReferenzPos3Y", &Row::ReferenzPos3Y},
    {Kind::Value, "ReferenzPos4X", &Row::ReferenzPos4X},
    {Kind::Value, "ReferenzPos4Y", &Row::ReferenzPos4Y},
};
// Shared by clear, select, insert, update, delete and the raising of keys. A member added to
// Dataset takes part in them only once it has an entry in the list above.
constexpr DatabaseColumns<Row> Columns(RackColumns);

// Names and kinds repeat those of the full list, so both views treat a column alike; a change to
// one of these entries belongs in both lists.
constexpr DatabaseColumn<Short> ShortRackColumns[] = {
    {Kind::Key, "RackID", &Short::RackID},
    {Kind::Value, "CreatedDate", &Short::CreatedDate},
    {Kind::IndexedText, "RackBarcode", &Short::RackBarcode},
    {Kind::Text, "PictureFilePath", &Short::PictureFilePath},
    {Kind::Value, "ColorModel", &Short::ColorModel},
    {Kind::Value, "ErrorCode", &Short::ErrorCode},
    {Kind::Text, "Description", &Short::Description},
    {Kind::ForeignKey, "ImageStitcherID", &Short::ImageStitcherID},
};
constexpr DatabaseColumns<Short> ShortColumns(ShortRackColumns);

} // namespace

void DatabaseTableZelvorinRack::Dataset::clear()
{
    // Dataset's numbers and keys have no initialisers of their own, and its constructor relies on
    // this call. A plain number without a column entry would stay uninitialised.
    Columns.clear(*this);
}

void DatabaseTableZelvorinRack::ShortDataset::clear()
{
    ShortColumns.clear(*this);
}

DatabaseTableZelvorinRack::DatabaseTableZelvorinRack(ApplicationDatabase* owner, QObject* parent)
    : DatabaseTable(owner, "ZelvorinRack", parent)
{
}

DatabaseTableZelvorinRack::~DatabaseTableZelvorinRack() = default;

// ---------------------------------------------------------------------------------------------
// Statement texts

QString DatabaseTableZelvorinRack::sqlDelete(Database::ID rackId) const
{
    return deleteText(Columns, rackId);
}

QStringList DatabaseTableZelvorinRack::sqlRaiseKeys(Database::ID row, Database::ID last) const
{
    return raiseKeysTexts(Columns, row, last);
}

DatabaseTable::KeyRaise DatabaseTableZelvorinRack::RaiseKeys(Database::ID row, Database::ID last)
{
    // The texts are built before the helper runs, as a finished list, because this takes several
    // statements instead of one.
    return raiseKeys(sqlRaiseKeys(row, last));
}

QString DatabaseTableZelvorinRack::sqlSelect(Database::ID rackId) const
{
    return selectByKey(Columns, database->sqlID(rackId));
}

QString DatabaseTableZelvorinRack::sqlSelectShort(Database::ID rackId) const
{
    return selectByKey(ShortColumns, database->sqlID(rackId));
}

QString DatabaseTableZelvorinRack::sqlInsert(const Dataset& row) const
{
    return insertText(Columns, Columns.literals(*database, row));
}

QString DatabaseTableZelvorinRack::sqlUpdate(const Dataset& row) const
{
    // The row to change is found by the RackID inside the row itself, so the caller must have
    // filled it, for example by a Select.
    return updateText(Columns, Columns.literals(*database, row), row.RackID);
}

QString DatabaseTableZelvorinRack::sqlSelectIdsByBarcode(const QString& barcode, int maximumCount) const
{
    return newestByBarcodeText("RackID", barcode, maximumCount);
}

// The text itself is bound; the statement is the same for every filter.
QString DatabaseTableZelvorinRack::sqlSelectIdsByBarcodeQualified(const QString& /*text*/) const
{
    // Joins to SELECT table.RackID FROM table WHERE table.RackBarcode, followed by the comparison
    // for this connection's dialect. Nothing added here sorts or limits the racks, unlike the
    // search above.
    return QStringLiteral("SELECT ") + tableName() + QLatin1Char('.') + q("RackID") + QStringLiteral(" FROM  ") + tableName()
        + QStringLiteral(" WHERE ") + tableName() + QLatin1Char('.') + q("RackBarcode") + likeClause(*database);
}

// ---------------------------------------------------------------------------------------------
// Operations

Errors::Type_Error DatabaseTableZelvorinRack::Delete(Database::ID rackId)
{
    // The lambda borrows rackId by reference, as those below borrow their arguments, so it may
    // only run before this method returns.
    return deleteRecord([&] { return sqlDelete(rackId); });
}

Errors::Type_Error DatabaseTableZelvorinRack::Select(Database::ID rackId, Dataset& row)
{
    // The list given here reads the row and must be the one sqlSelect builds its text from.
    return selectRecord(Columns, rackId, row, [&] { return sqlSelect(rackId); });
}

Errors::Type_Error DatabaseTableZelvorinRack::SelectShort(Database::ID rackId, ShortDataset& row)
{
    return selectRecord(ShortColumns, rackId, row, [&] { return sqlSelectShort(rackId); });
}

Errors::Type_Error DatabaseTableZelvorinRack::Insert(Dataset& row)
{
    // The row is not const, unlike in Update, so the helper can write to it. The text shows the
    // row as it is when the lambda runs, not as it was at the call.
    return insertRecord(Columns, row, [&] { return sqlInsert(row); });
}

Errors::Type_Error DatabaseTableZelvorinRack::Update(const Dataset& row)
{
    return updateRecord(Columns, row, [&] { return sqlUpdate(row); });
}

Errors::Type_Error DatabaseTableZelvorinRack::SelectIdsByBarcode(const QString& barcode, int maximumCount,
                                                                 QList<Database::ID>& ids, bool& more)
{
    // An empty barcode turns the third argument false, since that search lists every rack and has
    // no text to compare. The qualified search below passes true even for an empty text, because
    // its statement always holds the comparison.
    return searchIds(barcode, false, !barcode.isEmpty(), maximumCount, ids, more,
                     [&] { return sqlSelectIdsByBarcode(barcode, maximumCount); });
}

Errors::Type_Error DatabaseTableZelvorinRack::SelectIdsByBarcodeQualified(const QString& text, QList<Database::ID>& ids)
{
    // The browser's filter text travels as a bound value, never inside the statement.
    bool more = false;
    // A maximum of 0 means no limit, so more has nothing to tell the caller and stays local.
    return searchIds(text, true, true, 0, ids, more, [&] { return sqlSelectIdsByBarcodeQualified(text); });
}
