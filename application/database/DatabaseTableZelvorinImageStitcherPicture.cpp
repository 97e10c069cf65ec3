/*
 * Stores the source pictures of a stitching result, each row holding the key of that result, a
 * position and a file path. The column list feeds the helpers of DatabaseTable that reset, insert,
 * update and select a row. The two searches go from a stitching result to the keys of its
 * pictures, either all of them by position or those at one position, and Select then reads a row
 * by its key. Dataset also has two members that live in memory only and are handled apart from the
 * column list.
 */
#include "DatabaseTableZelvorinImageStitcherPicture.h"

#include "DatabaseTableSupport.h"

namespace {

using Row = DatabaseTableZelvorinImageStitcherPicture::Dataset;
using Kind = DatabaseColumnKind;

// rowOpticalAxis and colOpticalAxis have no entry on purpose, so no statement here writes or reads
// them.
constexpr DatabaseColumn<Row> PictureColumns[] = {
    {Kind::Key, "ImageStitcherPictureID", &Row::ImageStitcherPictureID},
    {Kind::ForeignKey, "ImageStitcherID", &Row::ImageStitcherID},
    {Kind::Value, "PositionIndex", &Row::PositionIndex},
    {Kind::Text, "PictureFilePath", &Row::PictureFilePath},
};
constexpr DatabaseColumns<Row> Columns(PictureColumns);

} // namespace

void DatabaseTableZelvorinImageStitcherPicture::Dataset::clear()
{
    Columns.clear(*this);
    // Columns.clear knows only the listed columns. Without these two lines the axis values of a
    // new Dataset would be indeterminate, as the constructor does nothing but call clear().
    rowOpticalAxis = 0.0;
    colOpticalAxis = 0.0;
}

DatabaseTableZelvorinImageStitcherPicture::DatabaseTableZelvorinImageStitcherPicture(ApplicationDatabase* owner,
                                                                                     QObject* parent)
    : DatabaseTable(owner, "ZelvorinImageStitcherPicture", parent)
{
}

DatabaseTableZelvorinImageStitcherPicture::~DatabaseTableZelvorinImageStitcherPicture() = default;

// ---------------------------------------------------------------------------------------------
// Statement texts

QString DatabaseTableZelvorinImageStitcherPicture::sqlInsert(const Dataset& row) const
{
    return insertText(Columns, Columns.literals(*database, row));
}

QString DatabaseTableZelvorinImageStitcherPicture::sqlUpdate(const Dataset& row) const
{
    // The record is picked by the row's own key, not by stitching result and position, so both of
    // these can be changed by an update.
    return updateText(Columns, Columns.literals(*database, row), row.ImageStitcherPictureID);
}

QString DatabaseTableZelvorinImageStitcherPicture::sqlDelete(Database::ID key) const
{
    return deleteText(Columns, key);
}

QStringList DatabaseTableZelvorinImageStitcherPicture::sqlRaiseKeys(Database::ID row, Database::ID last) const
{
    // The texts form one sequence: RaiseKeys passes the whole list on in this order.
    return raiseKeysTexts(Columns, row, last);
}

DatabaseTable::KeyRaise DatabaseTableZelvorinImageStitcherPicture::RaiseKeys(Database::ID row, Database::ID last)
{
    return raiseKeys(sqlRaiseKeys(row, last));
}

QString DatabaseTableZelvorinImageStitcherPicture::sqlSelect(Database::ID key) const
{
    return selectByKey(Columns, database->sqlID(key));
}

QString DatabaseTableZelvorinImageStitcherPicture::sqlSelectIdsByImageStitcher(Database::ID imageStitcherId) const
{
    // The lowest PositionIndex comes first, so the list follows the positions even when the
    // pictures were inserted in another order.
    return QStringLiteral("SELECT ") + q("ImageStitcherPictureID") + QStringLiteral(" FROM  ") + tableName()
        + QStringLiteral(" WHERE ") + q("ImageStitcherID") + QStringLiteral(" = ") + database->sqlID(imageStitcherId)
        + QStringLiteral(" ORDER BY ") + q("PositionIndex") + QStringLiteral(" ASC");
}

QString DatabaseTableZelvorinImageStitcherPicture::sqlSelectIdByPosition(Database::ID imageStitcherId, qint16 position) const
{
    // Needs no ORDER BY, as all matches have the same position. There is no row limit either: a
    // position stored twice gives two ids.
    return QStringLiteral("SELECT ") + q("ImageStitcherPictureID") + QStringLiteral(" FROM  ") + tableName()
        + QStringLiteral(" WHERE ") + q("ImageStitcherID") + QStringLiteral(" = ") + database->sqlID(imageStitcherId)
        + QStringLiteral(" AND ") + q("PositionIndex") + QStringLiteral(" = ") + database->sqlShort(position);
}

// ---------------------------------------------------------------------------------------------
// Operations

Errors::Type_Error DatabaseTableZelvorinImageStitcherPicture::Insert(Dataset& row)
{
    return insertRecord(Columns, row, [&] { return sqlInsert(row); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcherPicture::Update(const Dataset& row)
{
    return updateRecord(Columns, row, [&] { return sqlUpdate(row); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcherPicture::Delete(Database::ID key)
{
    // Only the record goes; nothing here touches the file that PictureFilePath names.
    return deleteRecord([&] { return sqlDelete(key); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcherPicture::Select(Database::ID key, Dataset& row)
{
    // The axis values cannot come back from the table, so whoever needs them after a Select has to
    // set them again.
    return selectRecord(Columns, key, row, [&] { return sqlSelect(key); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcherPicture::SelectIdsByImageStitcher(Database::ID imageStitcherId,
                                                                                       QList<Database::ID>& ids)
{
    // A stitching result without pictures is no error of the statement; it just yields no ids.
    return selectIdList(ids, [&] { return sqlSelectIdsByImageStitcher(imageStitcherId); });
}

Errors::Type_Error DatabaseTableZelvorinImageStitcherPicture::SelectIdByPosition(Database::ID imageStitcherId,
                                                                                 qint16 position, QList<Database::ID>& ids)
{
    return selectIdList(ids, [&] { return sqlSelectIdByPosition(imageStitcherId, position); });
}
