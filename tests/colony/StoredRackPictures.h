#pragma once

// Numbered racks, each with pixels of its own, and what the next open of their database must
// find after a save went wrong: every stored rack with its own picture and nothing else.

#include "../database/DatabaseTestSupport.h"
#include "RackRecordFixture.h"

#include "ApplicationDatabase.h"
#include "ColonyRackRecord.h"
#include "DatabaseTableZelvorinPicturePlan.h"
#include "DatabaseTableZelvorinRack.h"
#include "Halcon_Helper.h"

#include <HalconTestPictures.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QtTest>

namespace StoredRackPictures {

// Each rack its own pixels, so a picture under another rack's name shows.
inline Halcon::Hobject rackPicture(int number)
{
    return HalconTestPictures::grayImage(96, 64, [number](int row, int column) { return (row * 3 + column * 5 + number * 11) % 256; });
}

inline ColonyRackRecord rackOf(int number)
{
    return RackRecordFixture::numberedRack(rackPicture(number), number);
}

// What the next start finds: every rack has its own picture and every file of the folder is
// a picture a rack names, or one of others (another database's); no plan is left. The racks'
// numbers by key.
inline void checkFolderAfterOpen(const AppSettings::DatabaseSettings& settings, QHash<Database::ID, int>& racks,
                                 const QStringList& others = {})
{
    racks.clear();
    DatabaseTestSupport::RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("restart"));
    QCOMPARE(database.openDatabase(settings), Errors::Type_Error(0));
    QList<Database::ID> stored;
    bool more = false;
    QCOMPARE(database.tableRack()->SelectIdsByBarcode(QString(), -1, stored, more), Errors::Type_Error(0));
    QStringList named;
    for (const Database::ID rackId : std::as_const(stored)) {
        DatabaseTableZelvorinRack::Dataset rack;
        QCOMPARE(database.tableRack()->Select(rackId, rack), Errors::Type_Error(0));
        const int number = rack.RackBarcode.mid(1).toInt();
        Halcon::Hobject loaded;
        QVERIFY2(Halcon_Helper::LoadImageFile(rack.PictureFilePath, loaded) == 0, qPrintable(rack.RackBarcode));
        QVERIFY2(HalconTestPictures::maxPixelDifference(loaded, rackPicture(number)) == 0, qPrintable(rack.RackBarcode));
        named.append(QFileInfo(rack.PictureFilePath).fileName());
        racks.insert(rackId, number);
    }
    named += others;
    named.sort();
    QCOMPARE(QDir(settings.PicturePath).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), named);
    // Nothing of the save is left where its private files, claims and lock were.
    QCOMPARE(DatabaseTestSupport::workFolderEntries(settings.PicturePath).join(QStringLiteral(", ")), QString());
    QList<DatabaseTableZelvorinPicturePlan::Dataset> plans;
    QCOMPARE(database.tablePicturePlan()->SelectAll(plans), Errors::Type_Error(0));
    QCOMPARE(plans.size(), 0);
}

} // namespace StoredRackPictures
