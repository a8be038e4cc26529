/*
 * Measures text through one replaceable provider, the toolkit's being created on first use.
 * Callers reach it through text_metrics(), while set_text_metrics() swaps in another and hands the
 * old one back. A reference from text_metrics() must not be kept across a swap, since the replaced
 * provider may be destroyed.
 */
#include "platform/vcl/text_metrics.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include "platform/vcl/qt_bridge.h"

namespace {

class TToolkitMetrics final : public TTextMetrics {
public:
    TSize TextExtent(const TFont& font, std::u16string_view text) override {
        // QFontMetrics needs the application object, so until it exists each UTF-16 unit counts 7
        // pixels: three units give 21 by 16.
        if (!QGuiApplication::instance())
            return {static_cast<int>(text.size()) * 7, 16}; // before the application starts
        const QFontMetrics metrics(qfont_of(font));
        const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
        return {metrics.horizontalAdvance(s), metrics.height()};
    }
    int LineSpacing(const TFont& font) override {
        if (!QGuiApplication::instance())
            return 16;
        // Measured as a label sets a text: each line starts on a whole pixel, so the step can
        // exceed lineSpacing() by the fraction that the integer metrics round away.
        const QFontMetrics metrics(qfont_of(font));
        const QRect room(0, 0, 1 << 20, 1 << 20);
        // Subtracting one line's height from that of two leaves just the step: 35 less 16 would
        // give 19.
        return metrics.boundingRect(room, Qt::AlignLeft, QStringLiteral("X\nX")).height() -
               metrics.boundingRect(room, Qt::AlignLeft, QStringLiteral("X")).height();
    }
};

class TFixedMetrics final : public TTextMetrics {
public:
    TFixedMetrics(int char_width, int line_height) : char_width_(char_width), line_height_(line_height) {}
    TSize TextExtent(const TFont&, std::u16string_view text) override {
        return {static_cast<int>(text.size()) * char_width_, line_height_};
    }
    int LineSpacing(const TFont&) override { return line_height_; }

private:
    int char_width_;
    int line_height_;
};

std::unique_ptr<TTextMetrics>& current_metrics() {
    static std::unique_ptr<TTextMetrics> metrics = make_toolkit_metrics();
    return metrics;
}

} // namespace

TTextMetrics& text_metrics() { return *current_metrics(); }

std::unique_ptr<TTextMetrics> set_text_metrics(std::unique_ptr<TTextMetrics> metrics) {
    if (!metrics)
        metrics = make_toolkit_metrics();
    // After the swap the parameter holds the former provider, which the caller now owns; dropping
    // the result destroys it.
    current_metrics().swap(metrics);
    return metrics;
}

std::unique_ptr<TTextMetrics> make_fixed_metrics(int char_width, int line_height) {
    return std::make_unique<TFixedMetrics>(char_width, line_height);
}

std::unique_ptr<TTextMetrics> make_toolkit_metrics() { return std::make_unique<TToolkitMetrics>(); }

TScopedFixedMetrics::TScopedFixedMetrics(int char_width, int line_height)
    : previous_(set_text_metrics(make_fixed_metrics(char_width, line_height))) {}

// The fixed provider handed back here is destroyed at once. Overlapping scopes must end in reverse
// order, or the wrong provider stays in force.
TScopedFixedMetrics::~TScopedFixedMetrics() { set_text_metrics(std::move(previous_)); }
