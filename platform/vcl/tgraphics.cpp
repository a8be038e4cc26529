/*
 * Loads BMP and JPEG files and embedded resources into Qt images, and keeps each image in the data
 * block of a graphic object. A picture picks the graphic class from the file's extension, lets it
 * load, then takes ownership of it. Bitmaps hold their loaded, resized and assigned pixels as
 * 32-bit ARGB and record the nominal pixel format separately. A bitmap's canvas is made on first
 * request and draws through a pointer to the bitmap's own image, so methods that replace the image
 * set that pointer again.
 */
#include "platform/vcl/tgraphics.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>

#include <jpeglib.h>

#include "platform/os/state_resets.h"
#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/resources.h"
#include "platform/vcl/text_convert.h"

namespace {

// Gives the extension without its dot, with ASCII letters lowered: "/x/Photo.JPG" yields "jpg". A
// dot that stands before the last slash belongs to a directory, so "a.b/c" yields an empty string.
std::string lower_suffix(const String& path) {
    const size_t dot = path.rfind(u'.');
    const size_t slash = path.rfind(u'/');
    if (dot == String::npos || (slash != String::npos && dot < slash))
        return {};
    std::string s = to_utf8(path.substr(dot + 1));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

struct TJpegError {
    // Must stay the first member: jpeg_fail casts the library's pointer to this base back to the
    // whole TJpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// because decode_jpeg reads it after landing.
void jpeg_fail(j_common_ptr info) {
    TJpegError* err = reinterpret_cast<TJpegError*>(info->err);
    info->err->format_message(info, err->message);
    std::longjmp(err->jump, 1);
}

// Decodes a JPEG file into 32-bit pixels; false with the decoder's reason on failure.
bool decode_jpeg(const std::string& path, bool fast, QImage& out, std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = "cannot open the file";
        return false;
    }
    jpeg_decompress_struct info{};
    TJpegError err{};
    info.err = jpeg_std_error(&err.base);
    // Set after jpeg_std_error, which fills in the whole table and would overwrite it.
    err.base.error_exit = jpeg_fail;
    // Everything the decoder's failure jump passes over lives outside the jump.
    QImage image;
    std::vector<unsigned char> row;
    if (setjmp(err.jump)) {
        // Reached by a jump from any failing library call below, including jpeg_create_decompress;
        // the zeroed info lets the destroy call cope with a decoder that was never fully set up.
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        reason = err.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Output settings go between jpeg_read_header, which resets them to defaults, and
    // jpeg_start_decompress, which acts on them.
    info.out_color_space = JCS_RGB;
    if (fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    } else {
        info.dct_method = JDCT_ISLOW;
        info.do_fancy_upsampling = TRUE;
    }
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
    row.resize(static_cast<size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, since jpeg_read_scanlines advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        unsigned char* rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        QRgb* dest = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (unsigned x = 0; x < info.output_width; ++x) {
            // Three bytes per source pixel: x = 2 reads bytes 6, 7 and 8.
            const size_t at = size_t{x} * 3;
            dest[x] = qRgb(row[at], row[at + 1], row[at + 2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    out = std::move(image);
    return true;
}

TPixelFormat format_of_bits(int bits) {
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
    }
}

} // namespace

// Returns 0 when the file can't be opened, is shorter than 30 bytes or lacks the "BM" mark. The
// count is little-endian: bytes 24 and 0 give 24.
int bmp_bit_count(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[30] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M')
        return 0;
    // BITMAPFILEHEADER (14 bytes), then the info header: size (4), width (4), height (4),
    // planes (2), bit count (2).
    return header[28] | (header[29] << 8);
}

// ---- TGraphic

TGraphic::TGraphic() : data_(std::make_unique<TImageData>()) {}
TGraphic::~TGraphic() = default;

bool TGraphic::Empty() const { return data_->image.isNull(); }
int TGraphic::Width() const { return data_->image.width(); }
int TGraphic::Height() const { return data_->image.height(); }

// ---- TBitmap

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::LoadFromFile(const String& path) {
    const std::string native = to_utf8(path);
    const int bits = bmp_bit_count(native);
    if (bits == 0)
        throw Exception(u"Bitmap image is not valid");
    QImage image;
    if (!image.load(QString::fromStdString(native), "BMP"))
        throw Exception(u"Bitmap image is not valid");
    // Replaced only after a successful load, so a failure leaves the previous image in place.
    data_->image = image.convertToFormat(QImage::Format_ARGB32);
    pixel_format_ = format_of_bits(bits);
    if (canvas_)
        canvas_->Target()->image = &data_->image;
}

// The format is recorded as pf32bit whatever depth the resource had, unlike LoadFromFile, which
// keeps the file's own.
void TBitmap::LoadFromResource(const String& name) {
    const std::string* bytes = find_resource(name);
    QImage image;
    if (!bytes || !image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size())))
        throw Exception(u"Picture resource not found or not valid: " + name);
    data_->image = image.convertToFormat(QImage::Format_ARGB32);
    pixel_format_ = pf32bit;
    if (canvas_)
        canvas_->Target()->image = &data_->image;
}

// Keeps the old pixels at the top left and fills new area with white: going from 10x10 to 20x5
// keeps the top five rows and adds ten white columns. A zero or negative dimension empties the
// bitmap.
void TBitmap::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        data_->image = QImage();
    } else if (width != Width() || height != Height()) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        if (!data_->image.isNull()) {
            QPainter p(&image);
            p.drawImage(0, 0, data_->image);
        }
        data_->image = std::move(image);
    }
    if (canvas_)
        canvas_->Target()->image = &data_->image;
}

// Changes only the recorded format; the stored pixels are not converted.
void TBitmap::SetPixelFormat(TPixelFormat format) { pixel_format_ = format; }

// Points into the bitmap's own pixels, so the pointer must not be kept across a load, resize or
// assignment. A row out of range gives null.
unsigned char* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= Height())
        return nullptr;
    return data_->image.scanLine(y);
}

void TBitmap::Assign(const TGraphic& other) {
    data_->image = other.Data()->image.convertToFormat(QImage::Format_ARGB32);
    transparent_ = other.Transparent();
    // A source that isn't a bitmap has no format to copy, so the present one stays.
    if (const TBitmap* b = dynamic_cast<const TBitmap*>(&other))
        pixel_format_ = b->pixel_format_;
    if (canvas_)
        canvas_->Target()->image = &data_->image;
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>();
        canvas_->Target()->image = &data_->image;
    }
    return canvas_.get();
}

// Uses the bottom-left pixel: with a height of 100, that is row 99.
TColor TBitmap::TransparentColor() const {
    if (Empty())
        return clNone;
    const QRgb p = data_->image.pixel(0, Height() - 1);
    return rgb_color(qRed(p), qGreen(p), qBlue(p));
}

// ---- TJPEGImage

TJPEGDefaults JPEGDefaults;
[[maybe_unused]] const bool jpeg_reset = plat::os::keep_initial(JPEGDefaults);

void TJPEGImage::LoadFromFile(const String& path) {
    QImage image;
    std::string reason;
    if (!decode_jpeg(to_utf8(path), performance_ == jpBestSpeed, image, reason))
        throw Exception(u"JPEG error: " + from_utf8(reason));
    data_->image = std::move(image);
}

// ---- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const String& path) {
    const std::string suffix = lower_suffix(path);
    std::unique_ptr<TGraphic> graphic;
    if (suffix == "bmp")
        graphic = std::make_unique<TBitmap>();
    else if (suffix == "jpg" || suffix == "jpeg")
        graphic = std::make_unique<TJPEGImage>();
    else
        throw Exception(u"Unknown picture file extension (." + from_utf8(suffix) + u")");
    // Loading precedes SetGraphic, so if it throws, the picture keeps its old graphic and OnChange
    // isn't called.
    graphic->LoadFromFile(path);
    SetGraphic(std::move(graphic));
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    if (OnChange)
        OnChange(this);
}

// Never returns null: an absent or non-bitmap graphic is replaced by an empty bitmap, discarding
// what was there without calling OnChange. The picture keeps ownership.
TBitmap* TPicture::Bitmap() {
    TBitmap* bitmap = dynamic_cast<TBitmap*>(graphic_.get());
    if (!bitmap) {
        auto fresh = std::make_unique<TBitmap>();
        bitmap = fresh.get();
        graphic_ = std::move(fresh);
    }
    return bitmap;
}
