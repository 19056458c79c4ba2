/*
 * Turns a page's size in points and the requested pixel width, height or dpi into the scale and
 * pixel size the renderers draw at, and refuses a page whose pixel count would pass
 * kPdf2BmpMaxPixels.
 */
#include "pdf2bmp/PageScale.h"

#include "pdf2bmp/Pdf2BmpReason.h"
#include "pdf2bmp/pdf2bmp.h"

#include <cmath>
#include <string>

namespace {

// Round up as the renderers do, ignoring the last thousandth of a pixel
// that floating-point error leaves on exact sizes.
double pixelsFor(double points, double scale)
{
    // Example: 612 points at 150 dpi gives 612 × 150/72 = 1275; a product that comes out as
    // 1275.0000001 would round up to 1276, but with the 0.001 taken off it stays 1275.
    return std::ceil(points * scale - 0.001);
}

} // namespace

int ComputePageScale(double pageWidth, double pageHeight, int width, int height, int dpi,
                     PageScale* out)
{
    if (width < 0 || height < 0)
        return PDF2BMP_ERR_ARGUMENT;
    if (width == 0 && height == 0 && dpi < 1)
        return PDF2BMP_ERR_ARGUMENT;
    if (!(pageWidth > 0.0) || !(pageHeight > 0.0) || !std::isfinite(pageWidth) || !std::isfinite(pageHeight)) {
        pdf2bmp_reason::Set("the page has no area");
        return PDF2BMP_ERR_RENDER;
    }

    double sx = 0.0;
    double sy = 0.0;
    // Both sizes given stretch each axis on its own, one size keeps the page's proportions, and
    // neither falls back to dpi/72 because a point is 1/72 inch (150 dpi gives a scale of about
    // 2.083).
    if (width > 0 && height > 0) {
        sx = width / pageWidth;
        sy = height / pageHeight;
    } else if (width > 0) {
        sx = sy = width / pageWidth;
    } else if (height > 0) {
        sx = sy = height / pageHeight;
    } else {
        sx = sy = dpi / 72.0;
    }

    // A requested size is kept exactly, while a derived one is at least one pixel, even for a
    // sliver of a page.
    const double w = width > 0 ? width : std::max(1.0, pixelsFor(pageWidth, sx));
    const double h = height > 0 ? height : std::max(1.0, pixelsFor(pageHeight, sy));
    // The product is taken in double, so two large ints cannot overflow before the check.
    if (w * h > static_cast<double>(kPdf2BmpMaxPixels)) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("the page would be %1 x %2 pixels, more than %3 in all",
                                                 static_cast<long long>(w), static_cast<long long>(h),
                                                 kPdf2BmpMaxPixels));
        return PDF2BMP_ERR_TOO_LARGE;
    }

    out->scaleX = sx;
    out->scaleY = sy;
    out->pixelWidth = static_cast<int>(w);
    out->pixelHeight = static_cast<int>(h);
    // The dpi is read back from the scale, so 1275 pixels across 612 points reports 150; the floor
    // of 1 keeps a tiny scale from reporting 0 dpi.
    out->dpiX = std::max(1, static_cast<int>(std::lround(sx * 72.0)));
    out->dpiY = std::max(1, static_cast<int>(std::lround(sy * 72.0)));
    return PDF2BMP_OK;
}
