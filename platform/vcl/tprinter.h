#pragma once

// A printer that writes its pages into a PDF file: its canvas draws in printer pixels of its
// own resolution, so a page laid out in screen units is scaled to paper by the ratio of the
// two. The file appears only when the document ends complete; an aborted or failed
// document leaves whatever was at that path before.

#include <memory>

#include "platform/vcl/tcanvas.h"

struct TPrinterDevice; // the toolkit's PDF writer and painter

class TPrinter : public TObject {
public:
    TPrinter();
    ~TPrinter() override;
    String ClassName() const override { return u"TPrinter"; }

    // Where the document goes and its page: pixels per inch, width and height in inches.
    void Setup(const String& pdf_path, int pixels_per_inch, double width_inch = 8.5, double height_inch = 11.0);
    // Starts the first page; false when the file cannot be written.
    bool BeginDoc();
    void NewPage();
    // Finishes the last page and puts the file in place; false when that fails.
    bool EndDoc();
    // Drops the document; nothing is written.
    void Abort();
    bool Printing() const;

    // The canvas of the page being drawn; its font is in printer pixels.
    TCanvas* Canvas() { return &canvas_; }
    int PixelsPerInch() const { return pixels_per_inch_; }
    int PageWidth() const;
    int PageHeight() const;
    int PageNumber() const { return page_number_; }
    // Why the last BeginDoc or EndDoc failed.
    const String& Error() const { return error_; }

private:
    TCanvas canvas_;
    std::unique_ptr<TPrinterDevice> device_;
    String path_;
    String error_;
    int pixels_per_inch_ = 600;
    double width_inch_ = 8.5;
    double height_inch_ = 11.0;
    int page_number_ = 0;
};
