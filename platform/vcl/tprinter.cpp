/*
 * Produces a PDF through a QSaveFile, which collects the output aside and replaces the target only
 * on commit. BeginDoc builds the file, writer and painter and lends the painter to the canvas;
 * EndDoc and Abort take it back before tearing the three down. A document is open exactly while
 * device_ is set.
 */
#include "platform/vcl/tprinter.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include "platform/vcl/qt_bridge.h"

// Members are destroyed in reverse order: the painter before the writer it draws on, and the
// writer before its file.
struct TPrinterDevice {
    QSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
};

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() { Abort(); }

void TPrinter::Setup(const String& pdf_path, int pixels_per_inch, double width_inch, double height_inch) {
    path_ = pdf_path;
    if (pixels_per_inch > 0)
        pixels_per_inch_ = pixels_per_inch;
    // The page size changes only as a pair; a zero or negative value in either keeps the former
    // size.
    if (width_inch > 0 && height_inch > 0) {
        width_inch_ = width_inch;
        height_inch_ = height_inch;
    }
}

bool TPrinter::BeginDoc() {
    Abort();
    error_.clear();
    // Held locally until the painter has started, so a failed start leaves device_ null and
    // Printing false.
    auto device = std::make_unique<TPrinterDevice>();
    device->file.setFileName(qstr(path_));
    if (path_.empty() || !device->file.open(QIODevice::WriteOnly)) {
        error_ = u"cannot write " + path_ + u": " + ustr(device->file.errorString());
        return false;
    }
    device->writer = std::make_unique<QPdfWriter>(&device->file);
    device->writer->setResolution(pixels_per_inch_);
    device->writer->setPageSize(QPageSize(QSizeF(width_inch_, height_inch_), QPageSize::Inch));
    device->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!device->painter.begin(device->writer.get())) {
        error_ = u"cannot start the document " + path_;
        device->file.cancelWriting();
        return false;
    }
    device_ = std::move(device);
    // The font keeps its point size; in printer pixels it is taller.
    const int points = canvas_.Font()->Size();
    // The point size is read before the resolution changes and set again after it: 10 points at
    // 600 pixels per inch are about 83 pixels.
    canvas_.Font()->SetPixelsPerInch(pixels_per_inch_);
    canvas_.Font()->SetSize(points);
    canvas_.Target()->painter = &device_->painter;
    page_number_ = 1;
    return true;
}

void TPrinter::NewPage() {
    if (device_ && device_->writer->newPage())
        ++page_number_;
}

bool TPrinter::EndDoc() {
    if (!device_)
        return false;
    // The order matters: the canvas lets go of the painter, the painter finishes the last page,
    // and the writer goes before the file is committed. If the painter fails, commit is skipped
    // and the file is discarded with the device.
    canvas_.Target()->painter = nullptr;
    const bool drawn = device_->painter.end();
    device_->writer.reset();
    const bool ok = drawn && device_->file.commit();
    if (!ok)
        error_ = u"cannot write " + path_ + u": " + ustr(device_->file.errorString());
    device_.reset();
    page_number_ = 0;
    return ok;
}

void TPrinter::Abort() {
    if (!device_)
        return;
    canvas_.Target()->painter = nullptr;
    device_->painter.end();
    device_->writer.reset();
    device_->file.cancelWriting();
    device_.reset();
    page_number_ = 0;
}

bool TPrinter::Printing() const { return device_ != nullptr; }

// Fractions of a pixel are cut off; the default page is 8.5 * 600 = 5100 pixels wide.
int TPrinter::PageWidth() const { return static_cast<int>(width_inch_ * pixels_per_inch_); }
int TPrinter::PageHeight() const { return static_cast<int>(height_inch_ * pixels_per_inch_); }
