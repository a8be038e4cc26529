// The drawing commands of the layout: squares (check boxes), pictures and postal bar codes.
// They draw in either pass whenever they are handed to ShowText.

#include <memory>

#include "forms/images/image_loading.h"
#include "forms/layout/layout_boxes.h"
#include "forms/layout/layout_render.h"
#include "forms/layout/wtext1.h"
#include "forms/metrics/text_measure.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/text/char_utils.h"

namespace {

// The divisor of a picture's size for its spec: a number n, or "B", "H", "h" and n. A spec
// without a usable number, or one that would divide by nothing, shows the picture as it is.
float picture_divisor(const TString& spec, float height, float marked) {
    if (spec.IsEmpty())
        return 1.0f;
    const char16_t letter = spec.Str_ptr()[0];
    const bool lettered = letter == u'B' || letter == u'H' || letter == u'h';
    TString number(lettered ? spec.Str_ptr() + 1 : spec.Str_ptr());
    const float n = static_cast<float>(number.Get_num());
    if (n <= 0)
        return 1.0f;
    float s = n;
    if (letter == u'H' || (letter == u'B' && marked <= 0))
        s = (height / n) / 100.0f;
    else if (letter == u'B')
        s = (marked / n) / 100.0f;
    else if (letter == u'h')
        s = static_cast<float>(static_cast<int>(2.0f * height / n / 100.0f + 0.999f)) * 0.5f;
    return s > 0 ? s : 1.0f;
}

// Where a picture of W by H pixels, shrunk by the divisor s, is drawn: in the units of the
// screen, the device or the printer, placed by the item's alignment (a lower-case one puts
// the picture above the line, by its marked height when it has one).
TRect picture_place(const TWtext1& item, float W, float H, float s, int marked, long top, char16_t mode) {
    int ux = 100, uy = 100;
    int x = item.x1, y = item.y1;
    if (mode == u'S') {
        ux = screen_xunitS;
        uy = screen_yunitS;
        y = item.y1 - static_cast<int>(top);
    } else if (mode == u'D') {
        ux = prt_xunitS;
        uy = prt_yunitS;
    } else if (mode == u'P') {
        ux = prt_xunitS;
        uy = prt_yunitS;
        x = item.x1 * prt_xunitS / screen_xunitS;
        y = printer_y(item.y1, top);
    }
    const float Wd = W * static_cast<float>(ux) / 100.0f;
    const float Hd = H * static_cast<float>(uy) / 100.0f;
    int Rd = marked * uy / 100;
    if (Rd > 0)
        Rd = static_cast<int>(static_cast<float>(Rd) / s);
    const int w = static_cast<int>(Wd / s);
    const int h = static_cast<int>(Hd / s);
    if (islower(item.align))
        y -= Rd < 1 ? h : Rd + units_y(mode) * 6 / 100;
    const char16_t across = toupper(item.align);
    if (across == u'C')
        x -= w / 2;
    else if (across == u'R')
        x -= w;
    return TRect{x, y, x + w, y + h};
}

// Draws the picture; on paper an empty or transparent one is reported, and one that cannot
// be drawn is told to the user.
bool draw_picture(TCanvas* canvas, TGraphic* picture, const TRect& place, const TString& file, char16_t mode) {
    try {
        canvas->SetCopyMode(cmSrcCopy);
        canvas->StretchDraw(place, picture);
        if (mode == u'P' || mode == u'D') {
            if (picture->Empty())
                debug_msg(u"Graphics file: %s is empty", file.Str_ptr(), 1);
            else if (picture->Transparent())
                debug_msg(u"Graphics file: %s is transparent", file.Str_ptr(), 1);
        }
    } catch (const Exception& e) {
        TString msg(u"Cannot show graphics file:\n   ");
        msg << file << u"\n   (" << e.Message.c_str() << u")\nPlease check the file or contact *SELLER";
        set_reseller(msg, nullptr);
        info_box(msg.Str_ptr(), nullptr);
        return false;
    }
    return true;
}

} // namespace

bool TWtext1::show_square(long top, TCanvas* canvas, char16_t mode, long left) {
    TString args;
    IsCommand(nullptr, &args);
    int side = static_cast<int>(args.Get_num() * LINE_HEIGHT / 100.0);
    int fh = canvas->Font()->Height();
    if (fh < 0)
        fh = -fh;
    fh -= fh / 10;
    int x = x1;
    int y = y1 + fh;
    if (mode == u'P') {
        // The line height is in layout units, the printer font's height already in printer
        // pixels: only the first is scaled, so the square keeps its size and its baseline.
        side = side * prt_yunitS / screen_yunitS;
        x = printer_x(x1, left);
        y = printer_y(y1, top) + fh;
    } else if (mode == u'S') {
        y -= static_cast<int>(top);
    }
    draw_square(canvas, x, y, side);
    return true;
}

bool TWtext1::show_image(const TString& args, long top, TCanvas* canvas, char16_t mode, bool frames) {
    const int semi = args.FindStr(u";");
    TString spec;
    TString file(args);
    if (semi >= 0) {
        spec.Copy(args, semi);
        file = args.Str_ptr() + semi + 1;
    }
    JPEGDefaults.Performance = mode == u'S' ? jpBestSpeed : jpBestQuality;
    const bool marks = !spec.IsEmpty() && spec.Str_ptr()[0] == u'B';
    int marked = 0;
    std::unique_ptr<TGraphic> picture(
        load_graphic(file.Str_ptr(), marks ? "Displaying BMP Image" : "Displaying Image", marks ? &marked : nullptr));
    if (!picture)
        return false;
    const float W = static_cast<float>(picture->Width());
    const float H = static_cast<float>(picture->Height());
    const float s = picture_divisor(spec, H, static_cast<float>(marked));
    x2 = static_cast<int>(static_cast<float>(x1) + W / s);
    y2 = static_cast<int>(static_cast<float>(y1) + H / s);

    const TRect place = picture_place(*this, W, H, s, marked, top, mode);
    if (frames)
        report_to_box(place.Left, place.Top, place.Right, place.Bottom, mode, false);
    return draw_picture(canvas, picture.get(), place, file, mode);
}

bool TWtext1::show_postnet(const TString& args, long top, long left, TCanvas* canvas, char16_t mode) {
    const int ux = units_x(mode);
    const int uy = units_y(mode);
    canvas->Pen()->SetWidth(static_cast<int>(0.02 * ux));
    double pitch = ux / 22.0;
    if (!args.IsEmpty() && args.Str_ptr()[0] == u'L')
        pitch *= 0.9;
    // On paper the bars stand where the item lies on the printed page.
    const bool printer = mode == u'P';
    const long centre = printer ? printer_y((y1 + y2) / 2, top) : (y1 + y2) / 2 - top;
    const int start = printer ? printer_x(x1, left) : x1;
    const int baseline = static_cast<int>(uy * 0.0625 + static_cast<double>(centre));
    // The first two characters name the code; one bar follows per character after them.
    for (int i = 0; i + 2 < args.Length(); ++i) {
        const double tall = args.Str_ptr()[i + 2] == u'A' ? uy * 0.125 : uy * 0.05;
        const int x = static_cast<int>(start + i * pitch);
        draw_line(canvas, x, baseline, x, static_cast<int>(baseline - tall));
    }
    return true;
}
