// How far down a scanned picture its dense dark marks reach: each pixel row counts the places
// where the darkness, scaled to the row's own contrast, rises above the middle; the lowest row
// that holds more than 60 % of the busiest row's marks ends the marked area.

#include "forms/images/image_loading.h"
#include "foundation/lists/tlistn.h"

#include <cstddef>

namespace {

// Row pixels of the bitmap as colour triples; the layer keeps four bytes per pixel.
RGBTRIPLE pixel_at(const unsigned char* row, int x) {
    const unsigned char* p = row + std::ptrdiff_t{4} * x;
    return {p[0], p[1], p[2]};
}

int count_marks(const unsigned char* row, int width, int min_gap) {
    int lo = 255, hi = 0;
    for (int x = 0; x < width; ++x) {
        const int d = darkness(pixel_at(row, x));
        if (d < lo)
            lo = d;
        if (d > hi)
            hi = d;
    }
    if (hi - lo < 65)
        return 0;
    int marks = 0;
    int last = -1;
    int previous = 0;
    for (int x = 0; x < width; ++x) {
        const int p = (darkness(pixel_at(row, x)) - lo) * 100 / (hi - lo);
        if (p >= 51 && previous <= 50 && x - last > min_gap) {
            ++marks;
            last = x;
        }
        previous = p;
    }
    return marks;
}

} // namespace

bool marked_rows(TBitmap& bitmap, int& row_count) {
    if (bitmap.PixelFormat() != pf24bit)
        return false;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    TListN<int> counts("row_count");
    counts.Stretch(height);
    const int min_gap = width >= 100 ? width / 50 : 2;
    int best = 0;
    for (int r = 1; r <= height; ++r) {
        const unsigned char* row = bitmap.ScanLine(r - 1);
        if (!row)
            return false;
        counts.Init(r, count_marks(row, width, min_gap));
        if (counts[r] > best)
            best = counts[r];
    }
    if (best < 6)
        return true;
    const int threshold = static_cast<int>(best * 0.6);
    for (int r = height; r >= 1; --r)
        if (counts[r] > threshold) {
            row_count = r;
            break;
        }
    return true;
}
