#include "ClientRecordOutputs.h"

// Unlike colony, there is no validity check here, so a default record overwrites all six outputs.
// The error code is a field of the record, copied like the others, and says nothing about this
// copy.
void ClientRecordOutputs::rack(const DatabaseQueries::Rack& rack, QString& barcode, QString& pictureFilePath,
                               int& columnsCount, int& rowsCount, int& errorCode, QString& description)
{
    barcode = rack.rackBarcode;
    pictureFilePath = rack.pictureFilePath;
    columnsCount = rack.containerGridColumnsCount;
    rowsCount = rack.containerGridRowsCount;
    errorCode = rack.errorCode;
    description = rack.description;
}

// Copies without asking whether the row was read, so a client that must keep its old values needs
// that decision made before this call.
void ClientRecordOutputs::container(const DatabaseTableZelvorinContainer::Dataset& row, int& number, QString& name,
                                    int& pickOrder, int& errorCode, QString& description)
{
    number = row.ContainerNumber;
    name = row.ContainerName;
    pickOrder = row.PickingOrder;
    errorCode = row.ErrorCode;
    description = row.Description;
}

void ClientRecordOutputs::containerWithoutPickOrder(const DatabaseTableZelvorinContainer::Dataset& row, int& number,
                                                    QString& name, int& errorCode, QString& description)
{
    // Takes the pick order that container insists on writing and is dropped on return, so this
    // client's outputs stay in step with the full variant.
    int pickOrder = 0;
    container(row, number, name, pickOrder, errorCode, description);
}

ColonyPickList::HandOut ClientRecordOutputs::handOutFrom(const QString& usedChannelPattern, int usedNumberOfColonies,
                                                         int totalNumberOfColonies, const QVariantList& colonyIds,
                                                         const QVariantList& channelToContainer,
                                                         const QVariantList& positionX_mm,
                                                         const QVariantList& positionY_mm)
{
    // The braces fill the record by position, so this order has to match the member order of
    // HandOut. The four lists share one type, and so do the two counts: swapping two of them would
    // still compile and mix up the client's data.
    return { usedChannelPattern, usedNumberOfColonies, totalNumberOfColonies, colonyIds,
             channelToContainer, positionX_mm,         positionY_mm };
}

// The counterpart of handOutFrom: fields that nobody changed in between return with the values
// they came with. ColonyPickList::retrieve clears its record first, so carried-over values last
// only where an operation ends before reaching it.
void ClientRecordOutputs::handOut(const ColonyPickList::HandOut& out, QString& usedChannelPattern,
                                  int& usedNumberOfColonies, int& totalNumberOfColonies, QVariantList& colonyIds,
                                  QVariantList& channelToContainer, QVariantList& positionX_mm,
                                  QVariantList& positionY_mm)
{
    usedChannelPattern = out.usedChannelPattern;
    usedNumberOfColonies = out.usedNumberOfColonies;
    totalNumberOfColonies = out.totalNumberOfColonies;
    colonyIds = out.colonyIds;
    channelToContainer = out.channelToContainer;
    positionX_mm = out.positionX_mm;
    positionY_mm = out.positionY_mm;
}

void ClientRecordOutputs::colony(const DatabaseTableZelvorinColony::Dataset& row, double& positionX_mm,
                                 double& positionY_mm, double& area_mm2, double& circularity,
                                 double& clearanceNeighbor_mm, double& clearanceMargin_mm, double& loadingArea_pct,
                                 double& loadingCircularity_pct, double& loadingClearanceNeighbor_pct,
                                 double& loadingClearanceBorder_pct, double& loadingTotal_pct, double& colorHue,
                                 double& colorSaturation, double& colorIntensity, int& pickingState, bool& isExcluded,
                                 bool& isGoodColony, int& pickOrder, bool& isUserEdited, QString& pickingDate,
                                 double& colorRed, double& colorGreen, double& colorBlue)
{
    // Has to come before the first assignment, as a partly written set of outputs would mix an old
    // colony with a new one.
    if (!row.isValid())
        return;
    positionX_mm = row.PosX_mm;
    positionY_mm = row.PosY_mm;
    area_mm2 = row.Area_mm2;
    circularity = row.Circularity;
    clearanceNeighbor_mm = row.ClearanceNeighbor_mm;
    clearanceMargin_mm = row.ClearanceMargin_mm;
    loadingArea_pct = row.LoadingArea_pct;
    loadingCircularity_pct = row.LoadingCircularity_pct;
    loadingClearanceNeighbor_pct = row.LoadingClearanceNeighbor_pct;
    // The row says margin where the client's output says border; both mean the same loading value.
    loadingClearanceBorder_pct = row.LoadingClearanceMargin_pct;
    loadingTotal_pct = row.LoadingTotal_pct;
    colorHue = row.ColorHue;
    colorSaturation = row.ColorSaturation;
    colorIntensity = row.ColorIntensity;
    pickingState = row.PickingState;
    isExcluded = row.IsExcluded;
    isGoodColony = row.IsGoodColony;
    pickOrder = row.PickingOrder;
    isUserEdited = row.IsUserEdited;
    // In a Qt format MM is the month and mm the minutes, and hh without an AM/PM mark counts 24
    // hours, so five past two in the afternoon reads 14:05:00. An invalid date gives an empty
    // text.
    pickingDate = row.PickingDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    colorRed = row.ColorRed;
    colorGreen = row.ColorGreen;
    colorBlue = row.ColorBlue;
}

void ClientRecordOutputs::colonyFirstVariant(const DatabaseTableZelvorinColony::Dataset& row, double& positionX_mm,
                                             double& positionY_mm, double& area_mm2, double& circularity,
                                             double& clearanceNeighbor_mm, double& clearanceMargin_mm,
                                             double& loadingArea_pct, double& loadingCircularity_pct,
                                             double& loadingClearanceNeighbor_pct, double& loadingClearanceBorder_pct,
                                             double& loadingTotal_pct, double& colorHue, double& colorSaturation,
                                             double& colorIntensity, int& pickingState, bool& isExcluded,
                                             bool& isGoodColony, int& pickOrder, bool& isUserEdited)
{
    QString pickingDate;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    // Going through colony keeps its check for an unread row in force here too. Most arguments are
    // neighbouring doubles, so a swapped pair would compile unnoticed.
    colony(row, positionX_mm, positionY_mm, area_mm2, circularity, clearanceNeighbor_mm, clearanceMargin_mm,
           loadingArea_pct, loadingCircularity_pct, loadingClearanceNeighbor_pct, loadingClearanceBorder_pct,
           loadingTotal_pct, colorHue, colorSaturation, colorIntensity, pickingState, isExcluded, isGoodColony,
           pickOrder, isUserEdited, pickingDate, red, green, blue);
}
