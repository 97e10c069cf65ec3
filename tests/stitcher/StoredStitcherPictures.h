#pragma once

// Whether a stored stitcher result has its own pictures: the stitched one and one per position,
// each pixel for pixel the picture of the result number it was saved from.

#include "StitcherResultFixture.h"

#include <ApplicationDatabase.h>
#include <DatabaseTableZelvorinImageStitcher.h>
#include <DatabaseTableZelvorinImageStitcherPicture.h>
#include <Halcon_Helper.h>

#include <QFileInfo>
#include <QSet>
#include <QString>

namespace StoredStitcherPictures {

inline bool pictureIs(const QString& file, const Halcon::Hobject& expected)
{
    Halcon::Hobject loaded;
    return Halcon_Helper::LoadImageFile(file, loaded) == 0 && HalconTestPictures::maxPixelDifference(loaded, expected) == 0;
}

// Empty when the result row has the pictures of result number; else what is wrong. The files its
// rows name go into named.
inline QString troubleWith(ApplicationDatabase& database, const DatabaseTableZelvorinImageStitcher::Dataset& row,
                           int number, QSet<QString>& named)
{
    if (!pictureIs(row.PictureFilePath, StitcherResultFixture::stitchedPicture(number)))
        return QStringLiteral("stitched picture ") + row.PictureFilePath;
    named.insert(QFileInfo(row.PictureFilePath).fileName());
    QList<Database::ID> pictureIds;
    if (database.tableImageStitcherPicture()->SelectIdsByImageStitcher(row.ImageStitcherID, pictureIds) != 0
        || pictureIds.size() != StitcherResult::PositionsCount)
        return QStringLiteral("%1 position rows").arg(pictureIds.size());
    for (const Database::ID pictureId : std::as_const(pictureIds)) {
        DatabaseTableZelvorinImageStitcherPicture::Dataset picture;
        if (database.tableImageStitcherPicture()->Select(pictureId, picture) != 0
            || !pictureIs(picture.PictureFilePath, StitcherResultFixture::positionPicture(picture.PositionIndex, number)))
            return QStringLiteral("position picture ") + picture.PictureFilePath;
        named.insert(QFileInfo(picture.PictureFilePath).fileName());
    }
    return QString();
}

} // namespace StoredStitcherPictures
