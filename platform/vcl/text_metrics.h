#pragma once

// How wide and high a text is in a font. Canvases, auto-sized labels and the layout code
// all measure through the provider in force, so tests can swap in fixed metrics and check
// relations that do not depend on the fonts of the machine.

#include <memory>
#include <string_view>

#include "platform/vcl/tfont.h"

class TTextMetrics {
public:
    virtual ~TTextMetrics() = default;
    // The extent of one line of text (no line breaks); an empty text has the line height.
    virtual TSize TextExtent(const TFont& font, std::u16string_view text) = 0;
    // How far apart a label sets the lines of a multi-line text: the line height, the font's
    // leading and the rounding to whole pixels, which TextExtent's height leaves out.
    virtual int LineSpacing(const TFont& font) = 0;
};

// The provider in force: the toolkit's own font metrics unless one was installed.
TTextMetrics& text_metrics();
// Installs a provider (null: the toolkit's again) and returns the one it replaces.
std::unique_ptr<TTextMetrics> set_text_metrics(std::unique_ptr<TTextMetrics> metrics);
// Every character char_width wide, every line line_height high, whatever the font.
std::unique_ptr<TTextMetrics> make_fixed_metrics(int char_width, int line_height);
std::unique_ptr<TTextMetrics> make_toolkit_metrics();

// Installs fixed metrics for one scope and restores the previous provider after it.
class TScopedFixedMetrics {
public:
    TScopedFixedMetrics(int char_width, int line_height);
    ~TScopedFixedMetrics();
    TScopedFixedMetrics(const TScopedFixedMetrics&) = delete;
    TScopedFixedMetrics& operator=(const TScopedFixedMetrics&) = delete;

private:
    std::unique_ptr<TTextMetrics> previous_;
};
