/*
 * Turns a file name into a loaded picture and writes the text command that refers to one.
 * load_graphic lets image_exists settle which spelling of the name is on disk, picks the graphic
 * class from that name's suffix, loads it and, on request, has the marked rows counted.
 */
#include "forms/images/image_loading.h"

#include <memory>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/number_text.h"

namespace {

bool exists(const TString& name) { return file_exists(name.Str_ptr()); }

// The other spelling of a JPEG suffix, in place of the first occurrence of s.
TString other_jpeg(const TString& file, const TString& s) {
    TString name(file);
    const bool is_jpg = s == u".jpg";
    name.Replace(s.Str_ptr(), is_jpg ? u".jpeg" : u".jpg", 1);
    return name;
}

std::unique_ptr<TGraphic> graphic_for(const TString& suffix) {
    if (suffix == u"bmp")
        return std::make_unique<TBitmap>();
    if (suffix == u"jpg" || suffix == u"jpeg")
        return std::make_unique<TJPEGImage>();
    return nullptr;
}

void tell_missing(const char16_t* file, const char* context) {
    TString msg(u"Graphics file:\n   ");
    // A null or empty name is shown as "Blank", so the box never has a gap there.
    msg << (file && *file ? file : u"Blank") << u"\ndoes not exist";
    if (context && *context)
        msg << u" (while " << context << u")";
    info_box(msg.Str_ptr(), nullptr);
}

} // namespace

// The smallest byte alone decides: white gives 0, bytes of 200, 180 and 255 give 75, and pure red
// gives 255 just as black does.
int darkness(const RGBTRIPLE& pixel) {
    int low = pixel.rgbtBlue;
    if (pixel.rgbtGreen < low)
        low = pixel.rgbtGreen;
    if (pixel.rgbtRed < low)
        low = pixel.rgbtRed;
    return 255 - low;
}

// For "a.jpg" the names tried are "a.jpg", "a.jpg.jpg", "a.jpeg" and "a.jpeg.jpg", in that order;
// other types get only the first two. The first hit wins. Even without a hit, file comes back as
// fix_path left it.
bool image_exists(TString& file) {
    fix_path(file);
    TString suffix;
    get_suffix(suffix, file);
    TString s(u".");
    s << suffix;
    TString doubled(file);
    doubled << s;
    if (exists(file))
        return true;
    if (exists(doubled)) {
        file = doubled;
        return true;
    }
    if (s != u".jpg" && s != u".jpeg")
        return false;
    TString other = other_jpeg(file, s);
    if (exists(other)) {
        file = other;
        return true;
    }
    other << s;
    if (exists(other)) {
        file = other;
        return true;
    }
    return false;
}

TGraphic* load_graphic(const char16_t* file, const char* context, int* row_count) {
    TString name(file ? file : u"");
    if (name.IsEmpty() || !image_exists(name)) {
        tell_missing(file, context);
        return nullptr;
    }
    TString suffix;
    // The suffix comes from the name that was found, which can differ from the one the caller
    // passed.
    get_suffix(suffix, name);
    // The unique_ptr owns the graphic until the release at the end, so each early return and the
    // catch below free it.
    std::unique_ptr<TGraphic> graphic = graphic_for(suffix);
    if (!graphic) {
        TString msg(u"The file: ");
        msg << file << u"\n   is not a valid image type.\n   (Image files should be bitmap or JPEG)";
        info_box(msg.Str_ptr(), nullptr);
        return nullptr;
    }
    try {
        graphic->LoadFromFile(String(name.Str_ptr()));
    } catch (const Exception& e) {
        TString msg(u"Cannot open graphics file:\n   ");
        msg << file << u"\n   (" << e.Message.c_str() << u")\nPlease check the file or contact *SELLER";
        set_reseller(msg, nullptr);
        info_box(msg.Str_ptr(), nullptr);
        return nullptr;
    }
    if (graphic->Empty()) {
        debug_msg(u"Graphics file: %s cannot be loaded", name.Str_ptr(), 1);
        return nullptr;
    }
    // A bitmap that cannot be counted is still returned, with 0 rows. The null returns above leave
    // the caller's count untouched.
    if (row_count) {
        if (auto* bitmap = dynamic_cast<TBitmap*>(graphic.get())) {
            if (!marked_rows(*bitmap, *row_count)) {
                TString msg(u"Cannot analyze BMP image: ");
                msg << file << u"\nMake sure it is a 24-bit image";
                info_box(msg.Str_ptr(), nullptr);
                *row_count = 0;
            }
        } else {
            *row_count = 0;
        }
    }
    return graphic.release();
}

void image_command(TString& out, float scale, const TString& file, char mode) {
    // DECIMALS is shared beyond this call, so the old value is put back once the number is
    // written.
    const short saved = DECIMALS;
    DECIMALS = 3;
    out << u"$IMAGE=";
    // A scale of 4 writes the value 0.25; a scale of -2 writes the mode and then the value 2. Zero
    // takes the second branch, which avoids dividing by it.
    if (scale > 0) {
        out << 1.0 / static_cast<double>(scale);
    } else {
        out << mode << -static_cast<double>(scale);
    }
    out << u';' << file;
    DECIMALS = saved;
}
