#pragma once

// Pictures: the abstract graphic, the bitmap (BMP files, with pixel rows to read) and the
// JPEG image. Loading failures raise the class library's Exception with a readable text.

#include <memory>
#include <string>

#include "platform/vcl/tcanvas.h"

struct TImageData; // the pixels, held by the toolkit's image

class TGraphic : public TObject {
public:
    TGraphic();
    ~TGraphic() override;
    String ClassName() const override { return u"TGraphic"; }

    virtual void LoadFromFile(const String& path) = 0;
    bool Empty() const;
    int Width() const;
    int Height() const;
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }

    TImageData* Data() const { return data_.get(); }

protected:
    std::unique_ptr<TImageData> data_;
    bool transparent_ = false;
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    String ClassName() const override { return u"TBitmap"; }

    // BMP files; the pixel format is the bit count of the file's header.
    void LoadFromFile(const String& path) override;
    // A picture embedded from resources/ (PNG, BMP or JPEG), found by its path there
    // ("images/main_buttons.png"); the pixel format is 32 bits.
    void LoadFromResource(const String& name);
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    TPixelFormat PixelFormat() const { return pixel_format_; }
    void SetPixelFormat(TPixelFormat format);
    // Row y of the pixels, 32 bits per pixel (blue, green, red, alpha); null outside.
    unsigned char* ScanLine(int y);
    void Assign(const TGraphic& other);
    // Draws on the bitmap itself.
    TCanvas* Canvas();
    TColor TransparentColor() const;

private:
    TPixelFormat pixel_format_ = pfDevice;
    std::unique_ptr<TCanvas> canvas_;
};

// How a JPEG picture is decoded: the exact transform and smooth colour sampling, or the
// fast integer transform without the smoothing (for pictures shown on the screen).
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

// The settings a new JPEG picture starts with.
struct TJPEGDefaults {
    TJPEGPerformance Performance = jpBestQuality;
};
extern TJPEGDefaults JPEGDefaults;

class TJPEGImage : public TGraphic {
public:
    String ClassName() const override { return u"TJPEGImage"; }
    void LoadFromFile(const String& path) override;
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance performance) { performance_ = performance; }

private:
    TJPEGPerformance performance_ = JPEGDefaults.Performance;
};

// A picture holder as an image control shows it; owns its graphic.
class TPicture : public TObject {
public:
    TPicture();
    ~TPicture() override;
    String ClassName() const override { return u"TPicture"; }
    // Chooses the graphic by the file's suffix (.bmp, .jpg, .jpeg).
    void LoadFromFile(const String& path);
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The graphic as a bitmap, made empty when it is none.
    TBitmap* Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    TNotifyEvent OnChange;

private:
    std::unique_ptr<TGraphic> graphic_;
};

// The bit count a BMP file's header gives (1, 4, 8, 16, 24, 32); 0 when it is no BMP.
int bmp_bit_count(const std::string& path);
