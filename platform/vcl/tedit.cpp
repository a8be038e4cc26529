/*
 * Implements the one-line and multi-line edit boxes over QLineEdit and QPlainTextEdit. The text
 * lives in the Qt widget: Caption reads it there, SetCaption writes it there, and the classes keep
 * beside it only flags and limits. The widget's change signals lead back to OnChange and the
 * Modified flag. A memo's line list is a view that splits the whole text on reading and writes the
 * whole text back on a change. The widget must be attached in the constructor before any setter
 * runs, because the setters reach it through the host.
 */
#include "platform/vcl/tedit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/vcl/event_call.h"
#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/text_metrics.h"

namespace {

// The casts are unchecked; they hold because each constructor attaches exactly this widget type.
QLineEdit* line_of(const TControl* c) { return static_cast<QLineEdit*>(widget_of(c)); }
QPlainTextEdit* memo_of(const TControl* c) { return static_cast<QPlainTextEdit*>(widget_of(c)); }

// Qt's plain text has a bare LF per break, so "a\nb" (3 characters) comes out as "a\r\nb" (4).
String with_crlf(const QString& text) {
    String out;
    for (QChar c : text) {
        if (c == u'\n')
            out += u"\r\n";
        else
            out += static_cast<char16_t>(c.unicode());
    }
    return out;
}

// Reduces breaks to LF: "a\r\nb\rc" becomes "a\nb\nc". The CR of a pair is skipped and its LF
// copied on the next pass; a lone CR turns into LF itself.
QString without_cr(const String& text) {
    String out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            out += u'\n';
        } else {
            out += text[i];
        }
    }
    return qstr(out);
}

// Holds no lines of its own. Each call fetches the memo's lines afresh, so edits by the user are
// seen at once, but a loop over Strings splits the full text on every step. Changes go through
// SetLines and so also clear the memo's Modified.
class TMemoLines : public TStrings {
public:
    explicit TMemoLines(TMemo* memo) : memo_(memo) {}
    String ClassName() const override { return u"TMemoStrings"; }
    int Count() const override { return static_cast<int>(memo_->CurrentLines().size()); }
    String Strings(int index) const override {
        const auto lines = memo_->CurrentLines();
        check_index(index, static_cast<int>(lines.size()));
        return lines[static_cast<size_t>(index)];
    }
    void SetStrings(int index, const String& text) override {
        auto lines = memo_->CurrentLines();
        check_index(index, static_cast<int>(lines.size()));
        lines[static_cast<size_t>(index)] = text;
        memo_->SetLines(lines);
    }
    void Insert(int index, const String& text) override {
        auto lines = memo_->CurrentLines();
        // An index equal to the count is let through and appends; check_index is reached only for
        // values outside 0..count.
        if (index < 0 || index > static_cast<int>(lines.size()))
            check_index(index, static_cast<int>(lines.size()));
        lines.insert(lines.begin() + index, text);
        memo_->SetLines(lines);
    }
    void Delete(int index) override {
        auto lines = memo_->CurrentLines();
        check_index(index, static_cast<int>(lines.size()));
        lines.erase(lines.begin() + index);
        memo_->SetLines(lines);
    }
    void Clear() override { memo_->SetLines({}); }

private:
    // Not owned; the memo owns this object and outlives it.
    TMemo* memo_;
};

} // namespace

// ---- TEdit

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    auto* edit = new QLineEdit;
    // A click into the box is a click of the control (a folder box opens its picker).
    auto* host = new TWidgetHost(this, edit);
    host->clicks_from_mouse = true;
    AttachHost(host);
    // textChanged comes for typing and for setText alike, while textEdited below comes for the
    // user's edits but not for setText. That difference keeps Modified apart from OnChange. host_
    // is the connection's context, so it must already be attached here.
    QObject::connect(edit, &QLineEdit::textChanged, host_, [this] { fire(OnChange, this); });
    QObject::connect(edit, &QLineEdit::textEdited, host_, [this] { modified_ = true; });
    edit->setFocusPolicy(Qt::StrongFocus);
    SetColor(clWindow);
    SetAutoSize(true);
    SetBounds(0, 0, 121, 21);
}

String TEdit::Caption() const { return ustr(line_of(this)->text()); }

void TEdit::SetCaption(const String& text) {
    QLineEdit* edit = line_of(this);
    // Equal text is not set again, because setText would move the caret and drop the undo history.
    // Modified is cleared in either case.
    if (ustr(edit->text()) != text)
        edit->setText(qstr(text));
    modified_ = false;
}

void TEdit::SetPasswordChar(char16_t c) {
    password_char_ = c;
    line_of(this)->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetMaxLength(int length) {
    max_length_ = std::max(0, length);
    // A limit of 0 means none was asked for, and the widget gets QLineEdit's own default of 32767.
    // A negative length counts as 0.
    line_of(this)->setMaxLength(max_length_ > 0 ? max_length_ : 32767);
}

bool TEdit::ReadOnly() const { return line_of(this)->isReadOnly(); }
void TEdit::SetReadOnly(bool on) { line_of(this)->setReadOnly(on); }

int TEdit::SelStart() const {
    QLineEdit* e = line_of(this);
    // With a selection the caret may stand at either end, so the left end is taken; without one
    // selectionStart() is -1 and the caret position serves.
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TEdit::SetSelStart(int pos) { line_of(this)->setCursorPosition(pos); }

int TEdit::SelLength() const { return static_cast<int>(line_of(this)->selectedText().size()); }

// Selects from the caret, so SelStart has to be set first: SetSelStart(2), then SetSelLength(3) on
// "abcdef" selects "cde".
void TEdit::SetSelLength(int length) {
    QLineEdit* e = line_of(this);
    e->setSelection(e->cursorPosition(), length);
}

String TEdit::SelText() const { return ustr(line_of(this)->selectedText()); }

void TEdit::SetSelText(const String& text) { line_of(this)->insert(qstr(text)); }

void TEdit::SelectAll() { line_of(this)->selectAll(); }

// Only the height follows the font; the width stays. An empty string is measured, so the content
// has no influence: a text height of 13 gives 21.
void TEdit::AdjustSize() {
    if (AutoSize() && host_)
        SetBounds(Left(), Top(), Width(), text_metrics().TextExtent(*Font(), u"").cy + 8);
}

bool TEdit::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    // An empty value turns hiding off, otherwise the first character counts. A value of another
    // kind falls through to the base class.
    if (name == u"PasswordChar" && v.kind == TLayoutValue::Text)
        SetPasswordChar(v.text.empty() ? 0 : v.text[0]);
    else if (name == u"MaxLength" && v.kind == TLayoutValue::Number)
        SetMaxLength(v.as_int());
    else if (name == u"ReadOnly")
        SetReadOnly(v.is_true());
    else
        return TWinControl::SetLayoutProperty(name, v);
    return true;
}

bool TEdit::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnChange")
        return bind_handler(OnChange, h);
    return TWinControl::SetLayoutEvent(name, h);
}

// ---- TMemo

TMemo::TMemo(TComponent* owner) : TWinControl(owner), lines_(std::make_unique<TMemoLines>(this)) {
    auto* memo = new QPlainTextEdit;
    auto* host = new TWidgetHost(this, memo);
    // In a Qt scroll area the mouse events arrive at the viewport, not at the outer widget, so the
    // viewport is watched too.
    host->watch(memo->viewport());
    AttachHost(host);
    QObject::connect(memo, &QPlainTextEdit::textChanged, host_, [this] {
        QPlainTextEdit* m = memo_of(this);
        // The limit counts a line break as one character: with 5, "ab\ncdef" is cut to "ab\ncd".
        // Text set through SetCaption is exempt, since setting_ is on then.
        if (max_length_ > 0 && m->toPlainText().size() > max_length_ && !setting_) {
            // A typed or pasted text beyond the limit is cut back to it.
            setting_ = true;
            const QString cut = m->toPlainText().left(max_length_);
            m->setPlainText(cut);
            // setPlainText puts the caret at the start, so it is moved back to the end for further
            // typing.
            m->moveCursor(QTextCursor::End);
            setting_ = false;
        }
        if (!setting_)
            modified_ = true;
        fire(OnChange, this);
    });
    memo->setFocusPolicy(Qt::StrongFocus);
    SetColor(clWindow);
    SetScrollBars(ssNone);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

String TMemo::Caption() const { return with_crlf(memo_of(this)->toPlainText()); }

// Always replaces the whole document, so caret and undo history are reset. setting_ stays on
// during the call so that the change signal does not count as typing.
void TMemo::SetCaption(const String& text) {
    setting_ = true;
    memo_of(this)->setPlainText(without_cr(text));
    setting_ = false;
    modified_ = false;
}

std::vector<String> TMemo::CurrentLines() const { return split_lines(Caption()); }

void TMemo::SetLines(const std::vector<String>& lines) {
    String text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Breaks go only between lines, so {"a", "b"} gives "a\nb" with none at the end. An empty
        // list and a single empty line both give an empty text.
        if (i > 0)
            text += u"\n";
        text += lines[i];
    }
    SetCaption(text);
}

int TMemo::LineCount() const { return static_cast<int>(CurrentLines().size()); }

// Only stores the limit; text already present is left alone until the next edit.
void TMemo::SetMaxLength(int length) { max_length_ = std::max(0, length); }

void TMemo::SetScrollBars(TScrollStyle style) {
    scroll_bars_ = style;
    QPlainTextEdit* m = memo_of(this);
    // Both policies are set each time, as Qt's default would show a bar whenever the text
    // overflows.
    m->setVerticalScrollBarPolicy(style == ssVertical || style == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
    m->setHorizontalScrollBarPolicy(style == ssHorizontal || style == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                             : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool on) {
    word_wrap_ = on;
    memo_of(this)->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::ReadOnly() const { return memo_of(this)->isReadOnly(); }
void TMemo::SetReadOnly(bool on) { memo_of(this)->setReadOnly(on); }

// QPlainTextEdit scrolls vertically by lines rather than pixels, so the bar's value serves as a
// line number, even while the bar is hidden.
int TMemo::ScrollPos() const { return memo_of(this)->verticalScrollBar()->value(); }
void TMemo::SetScrollPos(int line) { memo_of(this)->verticalScrollBar()->setValue(line); }

// Positions count a line break as one character, unlike Caption: in "a\r\nb" the "b" is at 2.
int TMemo::SelStart() const { return memo_of(this)->textCursor().selectionStart(); }

void TMemo::SetSelStart(int pos) {
    QTextCursor c = memo_of(this)->textCursor();
    // Out-of-range positions go to the nearest end: with 5 characters, 9 becomes 5 and -1 becomes
    // 0. textCursor() returns a copy, so it must be handed back to take effect.
    c.setPosition(std::clamp(pos, 0, static_cast<int>(memo_of(this)->toPlainText().size())));
    memo_of(this)->setTextCursor(c);
}

bool TMemo::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Lines.Strings" && v.kind == TLayoutValue::List) {
        SetLines(v.items);
    } else if (name == u"MaxLength" && v.kind == TLayoutValue::Number) {
        SetMaxLength(v.as_int());
    } else if (name == u"ScrollBars" && v.kind == TLayoutValue::Ident) {
        // An unknown name falls back to no scroll bars.
        SetScrollBars(v.text == u"ssVertical"     ? ssVertical
                      : v.text == u"ssHorizontal" ? ssHorizontal
                      : v.text == u"ssBoth"       ? ssBoth
                                                  : ssNone);
    } else if (name == u"WordWrap") {
        SetWordWrap(v.is_true());
    } else if (name == u"ReadOnly") {
        SetReadOnly(v.is_true());
    } else {
        return TWinControl::SetLayoutProperty(name, v);
    }
    return true;
}

bool TMemo::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnChange")
        return bind_handler(OnChange, h);
    return TWinControl::SetLayoutEvent(name, h);
}
