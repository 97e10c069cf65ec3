#pragma once

#include "Errors.h"

#include <Hobject.h>

// Scaling of byte pictures for export and saving ("constant" interpolation: each target
// pixel takes its nearest source pixel).
namespace PictureScaling {

// Larger factors would ask for pictures of many gigabytes.
constexpr double MaximumFactor = 10.0;

// The largest picture a client's single request may have read or written.
constexpr double MaximumPixels = 100e6;
// Whether a picture of width × height pixels, scaled by factor in both directions, stays
// within MaximumPixels.
inline bool fitsPixelBound(double width, double height, double factor = 1.0)
{
    return width * factor * height * factor <= MaximumPixels;
}

// 0 with the scaled picture; 3 "General application error" for a picture that is not one
// of byte pixels, a factor that is not above 0 or beyond MaximumFactor, or a failing
// vision-layer call (recorded as the last vision error).
Errors::Type_Error scaleByFactor(const Halcon::Hobject& picture, double factor, Halcon::Hobject& scaled);

} // namespace PictureScaling
