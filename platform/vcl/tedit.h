#pragma once

// One-line and multi-line edit boxes. Setting the text by program fires OnChange (as the
// class library does) and clears Modified; typing sets it.

#include <memory>

#include "platform/vcl/tcontrol.h"
#include "platform/vcl/tstrings.h"

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner);
    String ClassName() const override { return u"TEdit"; }

    String Caption() const override;
    void SetCaption(const String& text) override;
    // 0 shows the text; any other character hides it.
    char16_t PasswordChar() const { return password_char_; }
    void SetPasswordChar(char16_t c);
    int MaxLength() const { return max_length_; }
    void SetMaxLength(int length);
    bool Modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    int SelStart() const;
    void SetSelStart(int pos);
    int SelLength() const;
    void SetSelLength(int length);
    String SelText() const;
    // Replaces the selection (or inserts at the caret).
    void SetSelText(const String& text);
    void SelectAll();

    TNotifyEvent OnChange;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;

protected:
    bool ColorIsField() const override { return true; }
    void AdjustSize() override;

private:
    char16_t password_char_ = 0;
    int max_length_ = 0;
    bool modified_ = false;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    String ClassName() const override { return u"TMemo"; }

    // The lines; Lines()->Text() joins them with CR LF and has no trailing break.
    TStrings* Lines() { return lines_.get(); }
    // The whole text with CR LF line breaks.
    String Caption() const override;
    void SetCaption(const String& text) override;
    int LineCount() const;
    int MaxLength() const { return max_length_; }
    void SetMaxLength(int length);
    TScrollStyle ScrollBars() const { return scroll_bars_; }
    void SetScrollBars(TScrollStyle style);
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool on);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    bool Modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }
    // The first line shown (the vertical scroll position) and scrolling to a line.
    int ScrollPos() const;
    void SetScrollPos(int line);
    int SelStart() const;
    void SetSelStart(int pos);

    TNotifyEvent OnChange;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;

    // Used by the lines: the text as lines, and back.
    std::vector<String> CurrentLines() const;
    void SetLines(const std::vector<String>& lines);

protected:
    bool ColorIsField() const override { return true; }

private:
    std::unique_ptr<TStrings> lines_;
    int max_length_ = 0;
    TScrollStyle scroll_bars_ = ssNone;
    bool word_wrap_ = true;
    bool modified_ = false;
    bool setting_ = false;
};
