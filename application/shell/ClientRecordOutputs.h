#pragma once

#include "ColonyPickList.h"
#include "DatabaseQueries.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"

#include <QString>
#include <QVariantList>

// The records the database methods read (a rack, a container or colony row, the hand-out),
// spread over the client's outputs, one output a field.
class ClientRecordOutputs {
public:
    static void rack(const DatabaseQueries::Rack& rack, QString& barcode, QString& pictureFilePath, int& columnsCount,
                     int& rowsCount, int& errorCode, QString& description);
    // An empty row holds the presets.
    static void container(const DatabaseTableZelvorinContainer::Dataset& row, int& number, QString& name,
                          int& pickOrder, int& errorCode, QString& description);
    static void containerWithoutPickOrder(const DatabaseTableZelvorinContainer::Dataset& row, int& number,
                                          QString& name, int& errorCode, QString& description);
    // The record starts as the client passed the outputs: the hand-out has no presets, and what
    // the operation does not write goes back as it came.
    static ColonyPickList::HandOut handOutFrom(const QString& usedChannelPattern, int usedNumberOfColonies,
                                               int totalNumberOfColonies, const QVariantList& colonyIds,
                                               const QVariantList& channelToContainer,
                                               const QVariantList& positionX_mm, const QVariantList& positionY_mm);
    static void handOut(const ColonyPickList::HandOut& out, QString& usedChannelPattern, int& usedNumberOfColonies,
                        int& totalNumberOfColonies, QVariantList& colonyIds, QVariantList& channelToContainer,
                        QVariantList& positionX_mm, QVariantList& positionY_mm);
    // A row that was not read leaves every output as it came.
    static void colony(const DatabaseTableZelvorinColony::Dataset& row, double& positionX_mm, double& positionY_mm,
                       double& area_mm2, double& circularity, double& clearanceNeighbor_mm,
                       double& clearanceMargin_mm, double& loadingArea_pct, double& loadingCircularity_pct,
                       double& loadingClearanceNeighbor_pct, double& loadingClearanceBorder_pct,
                       double& loadingTotal_pct, double& colorHue, double& colorSaturation, double& colorIntensity,
                       int& pickingState, bool& isExcluded, bool& isGoodColony, int& pickOrder, bool& isUserEdited,
                       QString& pickingDate, double& colorRed, double& colorGreen, double& colorBlue);
    // Only the second variant hands out the picking date and the colour's red, green and blue.
    static void colonyFirstVariant(const DatabaseTableZelvorinColony::Dataset& row, double& positionX_mm,
                                   double& positionY_mm, double& area_mm2, double& circularity,
                                   double& clearanceNeighbor_mm, double& clearanceMargin_mm, double& loadingArea_pct,
                                   double& loadingCircularity_pct, double& loadingClearanceNeighbor_pct,
                                   double& loadingClearanceBorder_pct, double& loadingTotal_pct, double& colorHue,
                                   double& colorSaturation, double& colorIntensity, int& pickingState,
                                   bool& isExcluded, bool& isGoodColony, int& pickOrder, bool& isUserEdited);
};
