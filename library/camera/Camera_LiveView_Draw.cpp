/*
 * Draws named marks over the live picture and takes them away again by name. A drawing method
 * folds its argument checks into one flag and hands place() a lambda that turns percent into
 * pixels and adds the mark. place() refuses bad arguments at once, else it waits through
 * WaitForPictureThen, runs the lambda and repaints. The conversion sits inside the lambda because
 * it needs the picture that the wait brings. A mark's name starts with its object's name, which is
 * how Draw_Clear finds it again.
 */
#include "Camera_LiveView_Draw.h"

#include "Camera_LiveView_Aids.h"
#include "Camera_LiveView_Timing.h"
#include "ErrorCodes.h"
#include "HalconFunctions.h"

#include <Hobject_View_Gui.h>

#include <HalconXldOps.h>

#include <QPointF>
#include <QStringList>

#include <cmath>
#include <numbers>

namespace {

constexpr Errors::Type_Error kInvalidValue = 3;

// Built on the first call and shared by later ones, so the returned reference stays valid while
// the program runs.
const QStringList& colorNames()
{
    static const QStringList names{QStringLiteral("blue"),        QStringLiteral("light blue"),
                                   QStringLiteral("cadet blue"),  QStringLiteral("red"),
                                   QStringLiteral("orange"),      QStringLiteral("green"),
                                   QStringLiteral("dark green"),  QStringLiteral("spring green"),
                                   QStringLiteral("cyan"),        QStringLiteral("magenta"),
                                   QStringLiteral("yellow"),      QStringLiteral("pink"),
                                   QStringLiteral("gray"),        QStringLiteral("dim gray"),
                                   QStringLiteral("light gray"),  QStringLiteral("black"),
                                   QStringLiteral("white")};
    return names;
}

// Negative values pass, as a mark may begin left of or above the picture: -1000 and 1000 are
// accepted, 1000.5 and NaN are not.
bool isPictureUnit(double value)
{
    return std::isfinite(value) && std::abs(value) <= Camera_LiveView_Aids::MaximumPictureUnits;
}

bool isSize(double value)
{
    return isPictureUnit(value) && value > 0.0;
}

bool isLineSize(int lineSize)
{
    return lineSize >= 1 && lineSize <= Camera_LiveView_Draw::MaximumLineSize;
}

bool isPoint(double x, double y)
{
    return isPictureUnit(x) && isPictureUnit(y);
}

// A point or extent given in percent of the picture, in picture pixels.
QPointF pixelsOf(const Hobject_View_Gui* view, double xPercent, double yPercent)
{
    double x = 0.0;
    double y = 0.0;
    // Callers run this after the wait for a picture, from inside the lambda they give to place();
    // percent has no pixel value without a picture.
    view->convertPercentToPixel(xPercent, yPercent, x, y);
    return {x, y};
}

// Object "A" and kind "Cross" give "LiveImage.Draw.A.Cross.". The dot after the object name keeps
// "A" apart from "AB" when marks are removed by the start of their name.
QString markName(const QString& objectName, const char* kind)
{
    return Camera_LiveView_Draw::prefix() + objectName + QLatin1Char('.') + QLatin1String(kind) + QLatin1Char('.');
}

} // namespace

// The viewer may be null here and come later through setView(). Until then the drawings with valid
// arguments answer kNoPicture and the clearing methods do nothing.
Camera_LiveView_Draw::Camera_LiveView_Draw(Hobject_View_Gui* view)
    : m_view(view)
{
}

bool Camera_LiveView_Draw::IsColorName(const QString& color)
{
    return colorNames().contains(color, Qt::CaseSensitive);
}

bool Camera_LiveView_Draw::IsDrawModeName(const QString& drawMode)
{
    return drawMode == QLatin1String("margin") || drawMode == QLatin1String("fill");
}

bool Camera_LiveView_Draw::IsFontName(const QString& fontName)
{
    return fontName.isEmpty() || fontName == QLatin1String("Arial");
}

bool Camera_LiveView_Draw::IsObjectName(const QString& objectName)
{
    return !objectName.contains(QLatin1Char('.'));
}

// Waits without an automation call; the continuation hands the outcome of the wait straight back
// as the answer.
Errors::Type_Error Camera_LiveView_Draw::WaitForPicture()
{
    return WaitForPictureThen(nullptr, [](Errors::Type_Error error) { return error; });
}

Errors::Type_Error Camera_LiveView_Draw::WaitForPictureThen(
    Automation_Call* call, const std::function<Errors::Type_Error(Errors::Type_Error)>& next)
{
    // Without a viewer there is nothing to wait for, yet next still runs, so the caller's rest
    // hears of the failure in the same way as after a wait that ran out.
    if (!m_view)
        return next(kNoPicture);
    // The condition below holds this pointer itself, so it goes on asking the same viewer even if
    // m_view is changed during the wait.
    Hobject_View_Gui* view = m_view;
    return Errors::Type_Error(Camera_LiveView_Timing::waitThen(
        call,
        [view] {
            int width = 0;
            int height = 0;
            view->getPictureSize(width, height);
            // A size of 0 x 0 stands for no picture; one side other than 0 is enough to end the
            // wait.
            return width != 0 || height != 0;
        },
        [next](bool shown) { return next(shown ? kNoError : kNoPicture); }));
}

Errors::Type_Error Camera_LiveView_Draw::place(Automation_Call* call, bool argumentsValid,
                                               const std::function<bool()>& add)
{
    if (!argumentsValid)
        return kInvalidValue;
    // add is copied into the continuation, which may run after place() has returned. This object
    // is held by pointer and has to outlive the wait.
    return WaitForPictureThen(call, [this, add](Errors::Type_Error error) {
        if (error != kNoError)
            return error;
        // A mark that could not be built leaves the view as it was: the answer is kHalconFailed
        // and the repaint is skipped.
        if (!add())
            return kHalconFailed;
        m_view->updateView(true);
        return kNoError;
    });
}

Errors::Type_Error Camera_LiveView_Draw::Draw_ClearAll()
{
    if (m_view)
        m_view->removeObjects(prefix(), true);
    return kNoError;
}

Errors::Type_Error Camera_LiveView_Draw::Draw_Clear(const QString& objectName)
{
    // With "A.Cross" the prefix below would become "LiveImage.Draw.A.Cross." and take away the
    // cross of object "A".
    if (!IsObjectName(objectName))
        return kInvalidValue;
    // Whether a mark of that name existed is not looked at: clearing an unknown object also gives
    // kNoError.
    if (m_view)
        m_view->removeObjects(prefix() + objectName + QLatin1Char('.'), true);
    return kNoError;
}

Errors::Type_Error Camera_LiveView_Draw::Draw_Cross(const QString& objectName, double positionX, double positionY,
                                                    double size, double angle, const QString& color, int lineSize,
                                                    Automation_Call* call)
{
    const bool valid = IsObjectName(objectName) && IsColorName(color) && isLineSize(lineSize)
        && isPoint(positionX, positionY) && isSize(size) && std::isfinite(angle);
    // Copies the arguments, as the caller's strings may be gone when the lambda runs after a wait.
    return place(call, valid, [=, this] {
        const QPointF at = pixelsOf(m_view, positionX, positionY);
        // Percent refers to the longer side for both directions, so the x part alone gives the
        // length.
        const double sizePixels = pixelsOf(m_view, size, size).x();
        m_view->addCross(at.x(), at.y(), sizePixels, angle, color, lineSize, markName(objectName, "Cross"), false,
                         false);
        return true;
    });
}

Errors::Type_Error Camera_LiveView_Draw::Draw_Ellipse(const QString& objectName, double positionX, double positionY,
                                                      double sizeX, double sizeY, double angle, const QString& color,
                                                      int lineSize, const QString& drawMode, Automation_Call* call)
{
    return drawShape(Shape::Ellipse, objectName, positionX, positionY, sizeX, sizeY, angle, color, lineSize,
                     drawMode, call);
}

Errors::Type_Error Camera_LiveView_Draw::Draw_Rectangle(const QString& objectName, double positionX,
                                                        double positionY, double sizeX, double sizeY, double angle,
                                                        const QString& color, int lineSize, const QString& drawMode,
                                                        Automation_Call* call)
{
    return drawShape(Shape::Rectangle, objectName, positionX, positionY, sizeX, sizeY, angle, color, lineSize,
                     drawMode, call);
}

// Ellipse and rectangle share the checks and the geometry; they differ in the Halcon operator and
// in the kind within the mark's name.
Errors::Type_Error Camera_LiveView_Draw::drawShape(Shape shape, const QString& objectName, double positionX,
                                                   double positionY, double sizeX, double sizeY, double angle,
                                                   const QString& color, int lineSize, const QString& drawMode,
                                                   Automation_Call* call)
{
    const bool valid = IsObjectName(objectName) && IsColorName(color) && IsDrawModeName(drawMode)
        && isLineSize(lineSize) && isPoint(positionX, positionY) && isSize(sizeX) && isSize(sizeY)
        && std::isfinite(angle);
    return place(call, valid, [=, this] {
        const QPointF at = pixelsOf(m_view, positionX, positionY);
        const QPointF extent = pixelsOf(m_view, sizeX, sizeY);
        const double width = extent.x();
        const double height = extent.y();
        // The position is the left and top edge, while Halcon wants the centre, row (y) first. A
        // left edge at 100 and a width of 40 pixels give column 120.
        const double row = at.y() + height / 2.0;
        const double column = at.x() + width / 2.0;
        // Degrees to the radians that Halcon expects: 90 becomes about 1.571.
        const double phi = angle * std::numbers::pi / 180.0;
        Halcon::Hobject contour;
        // Both operators take half lengths, so a width of 40 goes in as 20. The ellipse also needs
        // its arc, here from 0 to 2 pi for a closed outline.
        const Halcon::Herror result = shape == Shape::Ellipse
            ? Halcon::gen_ellipse_contour_xld(&contour, row, column, phi, width / 2.0, height / 2.0, 0.0,
                                              2.0 * std::numbers::pi, "positive", 2.0)
            : Halcon::gen_rectangle2_contour_xld(&contour, row, column, phi, width / 2.0, height / 2.0);
        HalconRecordError(result);
        // false makes place() answer kHalconFailed, before the unfinished contour could reach the
        // viewer.
        if (result != Halcon::kSuccess)
            return false;
        m_view->addObject(contour, color, drawMode, lineSize,
                          markName(objectName, shape == Shape::Ellipse ? "Ellipse" : "Rectangle"), false, false);
        return true;
    });
}

Errors::Type_Error Camera_LiveView_Draw::Draw_Line(const QString& objectName, double position1X, double position1Y,
                                                   double position2X, double position2Y, const QString& color,
                                                   int lineSize, Automation_Call* call)
{
    // The two ends are checked one by one, not against each other: a line whose ends coincide is
    // accepted.
    const bool valid = IsObjectName(objectName) && IsColorName(color) && isLineSize(lineSize)
        && isPoint(position1X, position1Y) && isPoint(position2X, position2Y);
    return place(call, valid, [=, this] {
        const QPointF from = pixelsOf(m_view, position1X, position1Y);
        const QPointF to = pixelsOf(m_view, position2X, position2Y);
        m_view->addLine(from.x(), from.y(), to.x(), to.y(), color, lineSize, markName(objectName, "Line"), false,
                        false);
        return true;
    });
}

Errors::Type_Error Camera_LiveView_Draw::Draw_Text(const QString& objectName, double positionX, double positionY,
                                                   const QString& text, const QString& color, const QString& fontName,
                                                   int textSize, Automation_Call* call)
{
    // The text itself is not checked, so an empty one is passed on to the viewer as well.
    const bool valid = IsObjectName(objectName) && IsColorName(color) && IsFontName(fontName) && textSize >= 1
        && textSize <= MaximumTextSize && isPoint(positionX, positionY);
    return place(call, valid, [=, this] {
        const QPointF at = pixelsOf(m_view, positionX, positionY);
        // Needs a name of its own: constData() points into this array, which must live until
        // addText has returned. Latin-1 loses nothing, as IsFontName lets through just "Arial" or
        // an empty name.
        const QByteArray font = fontName.toLatin1();
        m_view->addText(text, at.x(), at.y(), color, font.constData(), textSize, markName(objectName, "Text"), false,
                        false);
        return true;
    });
}
