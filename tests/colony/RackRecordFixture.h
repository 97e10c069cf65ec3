#pragma once

// A rack record as a save takes it: a picture, a barcode "K<number>", and one container with
// one colony.

#include "ColonyRackRecord.h"

#include <Hobject.h>

#include <QString>

#include <memory>

namespace RackRecordFixture {

inline ColonyRackRecord numberedRack(const Halcon::Hobject& picture, int number)
{
    ColonyRackRecord rack;
    rack.picture = picture;
    rack.row.RackBarcode = QStringLiteral("K%1").arg(number);
    rack.row.XMLColonySettings = QStringLiteral("<ColonySettings/>");
    rack.containers.push_back(std::make_unique<ColonyRackRecord::Container>());
    rack.containers.back()->row.ContainerNumber = 1;
    rack.containers.back()->colonies.push_back(std::make_unique<ColonyRackRecord::Colony>());
    return rack;
}

// The number of the barcode such a rack was stored with.
inline int numberOf(const QString& barcode)
{
    return barcode.mid(1).toInt();
}

} // namespace RackRecordFixture
