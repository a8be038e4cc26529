/*
 * Shows a caption in a plain-text QLabel and keeps the control's size in step with it. Setters
 * store a value and call apply(), which pushes text, wrapping and alignment to the widget in one
 * go; those that can change the space the text needs also call AdjustSize(). Both work from
 * DisplayText(), so what is measured is what is drawn. Layout files reach the same setters through
 * SetLayoutProperty().
 */
#include "platform/vcl/tlabel.h"

#include <QLabel>

#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/text_metrics.h"

// Scans left to right and takes pairs first, so "Save && E&xit" gives "Save & Exit" and "&&&"
// gives "&". A lone mark at the very end is dropped as well.
String strip_accelerators(const String& caption) {
    String out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                // Steps over the second mark of the pair, which would otherwise be read as the
                // start of another.
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    auto* label = new QLabel;
    // Plain text keeps a caption that looks like markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    auto* host = new TWidgetHost(this, label);
    host->clicks_from_mouse = true;
    // The host must be attached before apply(), which finds the QLabel through it and returns
    // early without one.
    AttachHost(host);
    SetAutoSize(true);
    SetBounds(0, 0, 65, 13);
    apply();
}

String TLabel::DisplayText() const { return show_accel_char_ ? strip_accelerators(caption_) : caption_; }

void TLabel::apply() {
    auto* label = static_cast<QLabel*>(widget_of(this));
    if (!label)
        return;
    label->setText(qstr(DisplayText()));
    label->setWordWrap(word_wrap_);
    Qt::Alignment a = alignment_ == TAlignment::taRightJustify ? Qt::AlignRight
                      : alignment_ == TAlignment::taCenter     ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    a |= layout_ == tlCenter ? Qt::AlignVCenter : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    label->setAlignment(a);
}

void TLabel::CaptionChanged() { apply(); }

// A label sets its lines a line spacing apart, which a font with leading makes more than the
// height of one line: sized by the line height alone, the last line of a block is cut off.
int TLabel::block_height(int lines, int line_height) const {
    // With 3 lines of height 13 and a line spacing of 15 this gives 13 + 2 * 15 = 43.
    return line_height + (lines - 1) * std::max(line_height, text_metrics().LineSpacing(*Font()));
}

void TLabel::AdjustSize() {
    if (!AutoSize() || !host_)
        return;
    // Every line measured through the metrics in force, so tests see fixed sizes.
    const String text = DisplayText();
    int width = 0;
    int lines = 0;
    // The height is taken from an empty string, so an empty caption still keeps the height of one
    // line.
    int line_height = text_metrics().TextExtent(*Font(), u"").cy;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(u'\n', start);
        String line = text.substr(start, end == String::npos ? String::npos : end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        width = std::max(width, text_metrics().TextExtent(*Font(), line).cx);
        // Counted before the end test, so text without a break is one line and a trailing break
        // adds an empty last line.
        ++lines;
        if (end == String::npos)
            break;
        start = end + 1;
    }
    if (word_wrap_) {
        // The width stays; the height follows the wrapped lines.
        const int w = std::max(1, Width());
        int wrapped = 0;
        size_t s = 0;
        for (;;) {
            size_t e = text.find(u'\n', s);
            const String line = text.substr(s, e == String::npos ? String::npos : e - s);
            const int lw = text_metrics().TextExtent(*Font(), line).cx;
            wrapped += std::max(1, (lw + w - 1) / w);
            if (e == String::npos)
                break;
            s = e + 1;
        }
        SetBounds(Left(), Top(), Width(), block_height(wrapped, line_height));
        return;
    }
    const int height = block_height(lines, line_height);
    // The right edge stays put: at left 100 and width 60, a new width of 40 moves the left to 120.
    if (alignment_ == TAlignment::taRightJustify)
        SetBounds(Left() + Width() - width, Top(), width, height);
    else
        SetBounds(Left(), Top(), width, height);
}

// A transparent label skips the inherited colouring, as filling the background would hide what
// lies behind the text.
void TLabel::ColorChanged() {
    if (transparent_) {
        if (QWidget* w = widget_of(this))
            w->setAutoFillBackground(false);
        return;
    }
    TGraphicControl::ColorChanged();
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    apply();
}

void TLabel::SetLayout(TTextLayout layout) {
    layout_ = layout;
    apply();
}

void TLabel::SetWordWrap(bool on) {
    word_wrap_ = on;
    apply();
    AdjustSize();
}

void TLabel::SetShowAccelChar(bool on) {
    show_accel_char_ = on;
    apply();
    AdjustSize();
}

void TLabel::SetTransparent(bool on) {
    transparent_ = on;
    ColorChanged();
}

// An unknown identifier falls back to left or top; an Alignment or Layout value of another kind
// goes to the base class.
bool TLabel::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Alignment" && v.kind == TLayoutValue::Ident) {
        SetAlignment(v.text == u"taRightJustify" ? TAlignment::taRightJustify
                     : v.text == u"taCenter"     ? TAlignment::taCenter
                                                 : TAlignment::taLeftJustify);
    } else if (name == u"Layout" && v.kind == TLayoutValue::Ident) {
        SetLayout(v.text == u"tlCenter" ? tlCenter : v.text == u"tlBottom" ? tlBottom : tlTop);
    } else if (name == u"WordWrap") {
        SetWordWrap(v.is_true());
    } else if (name == u"ShowAccelChar") {
        SetShowAccelChar(v.is_true());
    } else if (name == u"Transparent") {
        SetTransparent(v.is_true());
    } else {
        return TGraphicControl::SetLayoutProperty(name, v);
    }
    return true;
}
