/*
 * Loads a shape model from disk into both workers, and looks for that model once in a given
 * picture. A search first copies settings, template and model, then builds the search region,
 * filters the picture, and narrows it to the places where the model's reference point may lie. One
 * find call follows, and its match must pass MatchPasses before the result gets a contour and a
 * transform. The result is filled step by step, so an early return leaves the parts made so far,
 * with Found still unset.
 */
#include "ModelMatching_Analyse_SearchModel.h"

#include "Halcon_Helper.h"
#include "ModelMatching.h"
#include "ModelMatchingContours.h"
#include "ModelMatchingErrors.h"
#include "ModelMatchingPrefilter.h"
#include "ModelMatchingSearchArea.h"
#include "ModelMatching_Analyse_CreateModel.h"
#include "PictureUnitConverter.h"

#include <Halcon.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <numbers>

using namespace Halcon;

namespace {

// Settings, parameters and results hold angles in degrees, while the find takes and returns
// radians; multiply on the way in, divide on the way out.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The find's sub-pixel mode; null for a value outside the list.
const char* subPixelName(int mode)
{
    // The mode value is the index, so the order of the names must not change: 3 gives
    // "least_squares".
    static const char* const names[] = {"", "none", "interpolation", "least_squares", "least_squares_high",
                                        "least_squares_very_high"};
    return mode >= 0 && mode < int(std::size(names)) ? names[mode] : nullptr;
}

} // namespace

ModelMatching_Analyse_SearchModel::ModelMatching_Analyse_SearchModel(ModelMatching* facade, const QString& name,
                                                                     Hobject_View_Gui* viewer, QObject* parent)
    : ModelMatching_Analyse_Worker(facade, name, viewer, parent)
{
    if (facade)
        facade->SetSearchWorker(this);
}

ModelMatching_Analyse_SearchModel::~ModelMatching_Analyse_SearchModel() = default;

// Both workers are emptied before anything is read, so every failure leaves neither with a model
// from earlier settings.
Errors::Type_Error ModelMatching_Analyse_SearchModel::ReadModel(const QString& folder, const QString& baseName)
{
    ModelMatching_Analyse_CreateModel* creator = m_facade ? m_facade->GetCreateWorker() : nullptr;
    ClearModel();
    if (creator) {
        creator->ClearModel();
        creator->SetUnreadModelFile(QString(), ModelMatchingSettings());
    }
    ModelMatchingSettings settings;
    const bool withSettings = m_facade && m_facade->GetSettingsSnapshot(settings);
    ModelMatchingShapeModelPtr model;
    // Also leaves with 0 when there is no error but no model either, as both workers are already
    // empty by then.
    if (const Errors::Type_Error error = ReadModelFile(folder, baseName, withSettings ? &settings : nullptr, model);
        error != 0 || !model)
        return error;
    SetModel(model);
    // The same shared model goes to both workers, not a second read of the file.
    if (creator)
        creator->SetModel(model);
    return ModelMatchingErrors::NoError;
}

Errors::Type_Error ModelMatching_Analyse_SearchModel::ReadModelFile(const QString& folder, const QString& baseName,
                                                                   const ModelMatchingSettings* settings,
                                                                   ModelMatchingShapeModelPtr& model) const
{
    // A pointer the caller passed in must not outlast an early return as if it had been read here.
    model.reset();
    const QString path = ModelDataFilePath(folder, baseName);
    // Without settings both shortcuts are skipped, and an empty file then goes to the reader like
    // any other.
    if (settings) {
        if (settings->Model.ROI.isEmpty())
            return ModelMatchingErrors::NoError;
        // A missing file is not isFile, so it passes this check and fails in the read below with
        // CannotLoadModel; an empty file ends here without an error.
        const QFileInfo file(path);
        if (file.isFile() && file.size() == 0)
            return ModelMatchingErrors::NoError;
    }
    HTuple handle;
    int status = kSuccess;
    if (ModelMatchingErrors::LayerFailed(read_shape_model(QFile::encodeName(path).toStdString(), &handle), status))
        return ModelMatchingErrors::CannotLoadModel;
    model = std::make_shared<const ModelMatchingShapeModel>(handle.L(), settings);
    return ModelMatchingErrors::NoError;
}

Errors::Type_Error ModelMatching_Analyse_SearchModel::SaveFiles(const QString&, const QString&)
{
    return ModelMatchingErrors::NoError;
}

Errors::Type_Error ModelMatching_Analyse_SearchModel::SearchModel(const ModelMatchingSearchParameters& p,
                                                                  ModelMatchingSearchResult& r)
{
    r.Reset();
    ModelMatchingSettings settings;
    Hobject modelPicture;
    // A template that cannot be had does not end the search: this code goes on to TemplateUnits,
    // which then takes the viewer's picture for the size.
    Errors::Type_Error pictureError = ModelMatchingErrors::GeneralError;
    if (!m_facade || !m_viewer || !m_facade->TakeSnapshot(settings, modelPicture, pictureError))
        return ModelMatchingErrors::GeneralError;
    // This local shared pointer keeps the handle valid until the search ends, even if another
    // thread clears or replaces the worker's model meanwhile.
    const ModelMatchingShapeModelPtr model = GetModel();
    if (!model)
        return ModelMatchingErrors::NoModel;
    PictureUnitConverter converter =
        ModelMatching_Analyse_CreateModel::TemplateUnits(pictureError, modelPicture, m_viewer);
    if (m_snapshotHook)
        m_snapshotHook();

    const ModelMatchingSettings::SearchToleranceData& tolerance = settings.SearchTolerance;
    // Tolerances in use in the settings replace those of the caller altogether; the two are not
    // combined.
    const double angleTolerance = tolerance.Used ? tolerance.AngleTolerance : p.AngleTolerance;
    const double scaleTolerance = tolerance.Used ? tolerance.ScaleTolerance : p.ScaleTolerance;

    // The search region.
    int objectClass = Halcon_Helper::ObjectClass_Other;
    if (const Errors::Type_Error error = Halcon_Helper::GetObjectClass(p.SearchContour, objectClass); error != 0)
        return error;
    // A contour from the caller is taken as it is, in pixels; any other object, such as none,
    // selects the search rectangle of the settings, which the converter turns into pixels.
    if (objectClass == Halcon_Helper::ObjectClass_XldContour) {
        r.SearchContour = p.SearchContour;
    } else {
        const ModelMatchingSettings::SearchPositionData& area = settings.SearchPosition;
        ModelMatchingContours::RoiToContour(converter, area.PositionX, area.PositionY, area.SizeX, area.SizeY,
                                            area.Angle, r.SearchContour);
    }
    // The transforms work on each other's output, so the first must be applied before the second.
    // One that is not set is skipped.
    for (const ModelMatchingTransform* transform : {&p.SearchTransform1, &p.SearchTransform2}) {
        if (transform->IsSet())
            ModelMatchingContours::TransformContour(r.SearchContour, *transform, r.SearchContour);
    }
    // Each contour becomes a region of its own; union1 merges them into the single region that the
    // following steps work with.
    Hobject filled, region;
    if (ModelMatchingErrors::LayerFailed(gen_region_contour_xld(r.SearchContour, &filled, "filled"), r.Status)
        || ModelMatchingErrors::LayerFailed(union1(filled, &region), r.Status))
        return ModelMatchingErrors::GeneralError;

    // The picture, filtered near the region.
    if (const Errors::Type_Error error = Halcon_Helper::CheckImage(p.Picture); error != 0)
        return error;
    Hobject picture;
    if (const Errors::Type_Error error = ModelMatchingPrefilter::Apply(p.Picture, region, settings.Filter, picture, r.Status);
        error != 0)
        return error;
    // The value is checked here because the test below would treat an unknown metric as one that
    // needs a gray picture.
    const int metric = settings.Model.MatchMetric;
    if (metric < ModelMatchingSettings::MatchMetric_UsePolarity
        || metric > ModelMatchingSettings::MatchMetric_IgnoreColorPolarity)
        return ModelMatchingErrors::GeneralError;
    // Only the colour metric compares several channels, so for the others the picture is reduced
    // to gray.
    if (metric != ModelMatchingSettings::MatchMetric_IgnoreColorPolarity) {
        if (const Errors::Type_Error error = Halcon_Helper::ToGray(picture, picture); error != 0)
            return error;
    }
    if (ModelMatchingErrors::LayerFailed(reduce_domain(picture, region, &r.SearchPicture), r.Status))
        return ModelMatchingErrors::GeneralError;

    // Where the model's reference point may lie.
    HTuple originRow, originColumn;
    if (ModelMatchingErrors::LayerFailed(get_shape_model_origin(model->Handle(), &originRow, &originColumn), r.Status))
        return ModelMatchingErrors::GeneralError;
    ModelMatchingSearchArea::Box box;
    // The regions of interest give the model's extent when they can be made. Their failure is kept
    // in roiStatus, apart from the result's status, because the model's own edges then take their
    // place.
    Hobject roiContours;
    int roiStatus = kSuccess;
    if (!settings.Model.ROI.isEmpty()
        && ModelMatching_Analyse_CreateModel::BuildRoiContours(settings.Model.ROI, converter, roiContours, roiStatus)
            == 0
        && !roiContours.IsEmpty()) {
        if (const Errors::Type_Error error = ModelMatchingSearchArea::RoiExtent(
                roiContours, p.Angle, angleTolerance, !p.QuadrantRotation, box, r.Status);
            error != 0)
            return error;
    } else {
        Hobject edges, placed;
        if (ModelMatchingErrors::LayerFailed(get_shape_model_contours(&edges, model->Handle(), 1), r.Status))
            return ModelMatchingErrors::GeneralError;
        // Model contours are relative to the reference point. Shifting them by twice the origin
        // puts them in template pixels: with an origin at column 100 and row 80 they move by 200
        // and 160.
        ModelMatchingContours::TransformContour(
            edges, {0.0, 0.0, 2.0 * originColumn.D(), 2.0 * originRow.D(), 1.0, 0.0, false}, placed);
        if (const Errors::Type_Error error = ModelMatchingSearchArea::ContourExtent(placed, box, r.Status); error != 0)
            return error;
    }
    // The caller's level count goes in as given, negative or not, together with the count of the
    // settings.
    const double margin = ModelMatchingSearchArea::Margin(p.SearchMargin, p.PyramidLevels, settings.Analyse.PyramidLevels);
    if (const Errors::Type_Error error = ModelMatchingSearchArea::ReferenceRectangle(
            region, box, originRow.D(), originColumn.D(), margin, r.SearchRectangle, r.Status);
        error != 0)
        return error;
    // The find's domain limits where the reference point may lie, not where the edges may lie. The
    // narrowed picture is a separate object, so the result's SearchPicture keeps the whole search
    // region.
    Hobject searchPicture;
    if (const Errors::Type_Error error = Halcon_Helper::ReduceDomain(r.SearchPicture, r.SearchRectangle, searchPicture);
        error != 0)
        return error;

    // The find.
    const double minimumScore = p.MinimumScore >= 0.0 ? p.MinimumScore : settings.Analyse.MinimumScore;
    const int levels = p.PyramidLevels >= 0 ? p.PyramidLevels : settings.Analyse.PyramidLevels;
    const char* subPixel = subPixelName(p.SubPixel);
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // divisors; isfinite refuses infinity, which would bring the find's minimum score down to 0.
    if (!subPixel || !(p.ScoreDivisor > 0.0) || !std::isfinite(p.ScoreDivisor))
        return ModelMatchingErrors::GeneralError;
    // The timeout is stored in the model and not passed to the find, so it is set before each
    // search. Without "false", the limit of an earlier search would still hold.
    if (ModelMatchingErrors::LayerFailed(set_shape_model_param(model->Handle(), "timeout",
                                     p.Timeout >= 1 ? HTuple(p.Timeout) : HTuple("false")),
               r.Status))
        return ModelMatchingErrors::GeneralError;
    HTuple row, column, angle, scale, score;
    // The find takes a start angle and an extent: angle 10 with tolerance 30 gives -20 and 60
    // degrees, and a scale tolerance of 0.1 gives 0.9 to 1.1. The divisor lowers the score asked
    // of the find, for example 0.8 / 2 = 0.4; MatchPasses compares with the undivided 0.8 again.
    // At most one match is asked for.
    const Herror found = find_scaled_shape_model(
        searchPicture, model->Handle(), (p.Angle - angleTolerance) * kRadiansPerDegree,
        2.0 * angleTolerance * kRadiansPerDegree, 1.0 - scaleTolerance, 1.0 + scaleTolerance,
        minimumScore / p.ScoreDivisor, 1, p.MaxOverlap, subPixel, levels, p.Greediness, &row, &column, &angle, &scale,
        &score);
    if (ModelMatchingErrors::LayerFailed(found, r.Status))
        return found == kErrTimeout ? ModelMatchingErrors::FindTimeout : ModelMatchingErrors::CannotFindModel;
    // No match is a normal outcome: 0 is returned and Found stays unset.
    if (score.Length() != 1)
        return ModelMatchingErrors::NoError;

    const double matchAngle = angle.D() / kRadiansPerDegree;
    if (!MatchPasses(tolerance, p, minimumScore, angleTolerance, scaleTolerance, score.D(), matchAngle, scale.D()))
        return ModelMatchingErrors::NoError;

    Hobject edges;
    if (ModelMatchingErrors::LayerFailed(get_shape_model_contours(&edges, model->Handle(), 1), r.Status))
        return ModelMatchingErrors::GeneralError;
    // The contours lie around the reference point, so the found position serves directly as their
    // shift.
    ModelMatchingContours::TransformContour(edges, {0.0, 0.0, column.D(), row.D(), scale.D(), matchAngle, false},
                                            r.ModelContour);
    // The shift here is counted from twice the origin, the reference point's place in template
    // pixels: with an origin column of 100 and a match at column 250 it is 250 - 200 = 50.
    r.Transform = ModelMatchingTransform(originColumn.D(), originRow.D(), column.D() - 2.0 * originColumn.D(),
                                         row.D() - 2.0 * originRow.D(), scale.D(), matchAngle, true);
    r.Score = score.D();
    // Set after the last call that can fail, so Found implies that contour, transform and score
    // are filled.
    r.Found = true;
    return ModelMatchingErrors::NoError;
}

// Works on its arguments alone, with angles in degrees and minimumScore before the division by
// ScoreDivisor. The score check does not depend on the tolerances being in use.
bool ModelMatching_Analyse_SearchModel::MatchPasses(const ModelMatchingSettings::SearchToleranceData& tolerance,
                                                    const ModelMatchingSearchParameters& p, double minimumScore,
                                                    double angleTolerance, double scaleTolerance, double score,
                                                    double angle, double scale)
{
    if (p.CheckScore && score < minimumScore)
        return false;
    if (!tolerance.Used)
        return true;
    // CheckTolerance 10 gives the factor 1.1: an angle tolerance of 20 around angle 5 then accepts
    // -17 to 27, and a scale tolerance of 0.1 accepts 0.89 to 1.11.
    const double widening = tolerance.CheckTolerance / 100.0 + 1.0;
    const double angleBound = widening * angleTolerance, scaleBound = widening * scaleTolerance;
    if (p.CheckAngle && (angle < p.Angle - angleBound || angle > p.Angle + angleBound))
        return false;
    if (p.CheckScale && (scale < 1.0 - scaleBound || scale > 1.0 + scaleBound))
        return false;
    return true;
}
