/*
 * Moves values between program variables and controls through the controls' Caption. In the
 * getters and setters, usable or which_ptr stands in front of the access and reports a bad
 * pointer. Text goes through the main set_item, which checks the kind, applies set_custom and
 * repairs line breaks; numbers take the shorter way through set_number_text, and lists are joined
 * into memo text by set_memo_lines. Casts to a concrete class rely on a class-name test made just
 * before, which must stay in front of them.
 */
#include "forms/controls/control_values.h"

#include <string>

#include "forms/controls/control_kinds.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/char_utils.h"
#include "foundation/text/number_text.h"
#include "foundation/text/text_compare.h"
#include "foundation/ui/program_hooks.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlabel.h"

namespace {

// The numbers are positions in SET_ITEM_KINDS, TLabel being the ninth entry there and sLabel 9
// here; reordering one without the other breaks the label case in set_item.
enum SetKind { sEdit = 1, sMemo, sCheck, sRadio, sButton, sBitBtn, sGroup, sCombo, sLabel, sDialog };
enum GetKind { gEdit = 1, gMemo };

bool report_if_null(const TControl* control, const char16_t* where) {
    if (control)
        return false;
    TString m(u"Invalid control at: ");
    m << where << u" ptr=null";
    debug_msg(m.Str_ptr(), 1);
    return true;
}

// Null and dead pointers are reported; a live control passes.
bool usable(TControl* control, const char16_t* where) {
    if (report_if_null(control, where))
        return false;
    return which_ptr(control, where, nullptr) == 0;
}

// Gives false without a diagnostic for a null or dead control, since object_alive is asked before
// which_ptr. The control's own class name is compared, so an object of a derived class with
// another name does not match.
bool is_class(const TControl* control, const char16_t* name) {
    return control && object_alive(control) && which_ptr(control, u"", nullptr) == 0 &&
           kind_entry_matches(name, static_cast<int>(std::char_traits<char16_t>::length(name)),
                              control->ClassName().c_str());
}

String replace_all(String text, const String& find, const String& repl) {
    // The search goes on behind the inserted text; otherwise turning "&" into "&&" would find its
    // own output and never end. In "a&b" the match is at 1 and the next search starts at 3. find
    // must not be empty.
    for (std::size_t pos = text.find(find); pos != String::npos; pos = text.find(find, pos + repl.size()))
        text.replace(pos, find.size(), repl);
    return text;
}

template <class List> int non_blank_of(List& list) {
    for (int i = list.Upper(); i >= list.Lower(); --i)
        if (list[i].IsAny())
            return i;
    return 0;
}

template <class List> void set_memo_lines(TControl* control, List& list, int n, int first, const char16_t* where) {
    if (report_if_null(control, where) || !is_tmemo(control, list.Name()))
        return;
    const int last = non_blank_of(list);
    // n is an upper limit and 0 means no limit: with text in elements 1 to 4, n = 6 or 0 gives 4
    // and n = 3 gives 3.
    const int count = n == 0 || last < n ? last : n;
    // Elements past the list's end are not read, whatever the first index.
    String text;
    for (int i = first; i < first + count && i <= list.Upper(); ++i) {
        if (i > first)
            text += u"\r\n";
        // The line break is already added, so an element with no text still takes its own line in
        // the memo.
        if (const char16_t* s = list[i].Str_ptr())
            text += s;
    }
    static_cast<TMemo*>(control)->SetCaption(text);
}

void set_number_text(TControl* control, const char16_t* where, const char16_t* digits) {
    if (usable(control, where))
        control->SetCaption(digits);
}

} // namespace

double get_item(TControl* control) {
    if (!usable(control, u"get_item"))
        return 0.0;
    // The number is read from the first 39 characters, as far as any caller types one.
    const String text = control->Caption().substr(0, 39);
    return str_float(text.c_str());
}

void get_char_item(char* buf, int n, TControl* control) {
    if (which_ptr(control, u"get_char_item", u"TEdit") != 1 || !buf || n < 0)
        return;
    const String text = control->Caption();
    int i = 0;
    // Just the low byte is kept: U+0141 arrives as 0x41, the letter A.
    for (; i < n && i < static_cast<int>(text.size()); ++i)
        buf[i] = static_cast<char>(text[i] & 0xFF);
    buf[i] = '\0';
    remove_ws(buf);
}

void get_string_item(TString& result, TControl* control, bool strip_cr) {
    if (which_ptr(control, u"get_string_item", GET_STRING_KINDS) < 0)
        return;
    // A memo's Caption is its whole text with CR LF between the lines.
    result = control->Caption().c_str();
    result.TrimBlanks();
    if (strip_cr)
        result.TakeoutAll(u"\r");
}

bool get_string_item(TListN<TString>& list, TControl* memo) {
    if (which_ptr(memo, u"get_string_item(memo)", u"TMemo") != 1)
        return false;
    return copy_to_array(list, memo->Caption().c_str());
}

bool copy_to_array(TListN<TString>& list, const char16_t* text) {
    // Growth is how the caller learns of too many lines: with 3 elements and 5 lines the list is
    // stretched to 4 and then 5, all lines are stored, and the result is false.
    const int before = list.Num_ele();
    for (int i = list.Lower(); i <= list.Upper(); ++i)
        list[i] = u"";
    if (!text)
        text = u"";
    int k = 1;
    for (const char16_t* p = text;; ++k) {
        const char16_t* end = p;
        while (*end && *end != u'\n' && *end != u'\r')
            ++end;
        TString line;
        line = String(p, end).c_str();
        line.RemoveWS();
        if (k > list.Upper())
            list.Stretch(k, list.Lower());
        list[k] = line;
        if (!*end)
            break;
        // CR LF counts as one break, a lone CR or LF as one too. A break at the very end opens a
        // further empty line, so "a" plus CR LF gives two lines.
        p = end[0] == u'\r' && end[1] == u'\n' ? end + 2 : end + 1;
    }
    return list.Num_ele() == before;
}

bool is_empty(TEdit* edit) { return !edit || edit->Caption().empty(); }
bool is_empty(TMemo* memo) { return !memo || memo->Caption().empty(); }

void set_item(TControl* control, const char16_t* text, const char16_t* where) {
    if (!text)
        text = u"";
    TString here;
    if (where && where[0])
        here << where;
    else
        here << u"set_item";
    // The value is put into the place name, so a diagnostic reads like set_item(abc) and shows
    // what was being written.
    here << u"(" << text << u")";
    const int kind = which_ptr(control, here.Str_ptr(), SET_ITEM_KINDS);
    if (kind < 0 || !control) // a null control is reported as no kind
        return;
    TString custom(text);
    set_custom(custom);
    String value = custom.Str_ptr() ? custom.Str_ptr() : u"";
    if (value.find(u'\n') != String::npos) {
        // Bare LFs become CR LF; a pair already there is kept as one break.
        String out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The test looks at value and not at out, so with two bare LFs in a row the second
            // also gets its own CR.
            if (value[i] == u'\n' && (i == 0 || value[i - 1] != u'\r'))
                out += u'\r';
            out += value[i];
        }
        value = out;
    }
    if (kind == sLabel)
        value = replace_all(value, u"&&", u"&");
    control->SetCaption(value);
}

void set_item(TControl* control, int value) {
    char16_t digits[40] = {};
    append(digits, value);
    set_number_text(control, u"set_item(int)", digits);
}

void set_item(TControl* control, long value) {
    char16_t digits[40] = {};
    append(digits, value);
    set_number_text(control, u"set_item(long)", digits);
}

void set_item(TControl* control, long long value) {
    char16_t digits[40] = {};
    append(digits, value);
    set_number_text(control, u"set_item(long)", digits);
}

void set_item(TControl* control, double value) {
    char16_t digits[80] = {};
    append(digits, value);
    set_number_text(control, u"set_item(double)", digits);
}

void set_item(TControl* control, char c) {
    // char may be signed, so the code is taken unsigned before the range test. Codes 33 to 127 are
    // passed on as they are; a blank, a NUL or 200 gives an empty text instead.
    const auto code = static_cast<unsigned char>(c);
    const char16_t text[2] = {code >= 33 && code <= 127 ? static_cast<char16_t>(code) : u'\0', u'\0'};
    set_item(control, text, nullptr);
}

void set_item(TControl* control, const char* text) {
    TString note(u"Control ");
    if (control && object_alive(control))
        note << control->Name().c_str();
    note << u" being set from a char*";
    test_box(note.Str_ptr());
    TString wide(text ? text : "");
    set_item(control, wide.Str_ptr() ? wide.Str_ptr() : u"", nullptr);
}

void set_item(TControl* control, TListN<TString>& list, int n, int first) {
    set_memo_lines(control, list, n, first, u"set_item(TListN)");
}

void set_item(TControl* control, TListR<TString>& list, int n, int first) {
    set_memo_lines(control, list, n, first, u"set_item(TListR)");
}

void set_item_noUL(TControl* control, const char16_t* text) {
    // "R&D" is stored as "R&&D", the VCL way of writing a plain ampersand.
    if (usable(control, u"set_item_noUL"))
        control->SetCaption(replace_all(text ? text : u"", u"&", u"&&"));
}

bool is_tmemo(TControl* control, const char* list_name) {
    if (!usable(control, u"is_tmemo"))
        return false;
    if (is_class(control, u"TMemo"))
        return true;
    TString m(u"Field: ");
    m << control->Name().c_str() << u" should be a TMemo\n   when setting with array " << (list_name ? list_name : "")
      << u"[]";
    debug_msg(m.Str_ptr(), 1);
    return false;
}

int non_blank(TListN<TString>& list) { return non_blank_of(list); }
int non_blank(TListR<TString>& list) { return non_blank_of(list); }

void set_multi_button(TButton* button) {
    if (!usable(button, u"set_multi_button"))
        return;
    String caption = button->Caption();
    // The first ~ alone marks the line break; a later one stays in the caption.
    if (const auto pos = caption.find(u'~'); pos != String::npos)
        caption[pos] = u'\n';
    button->SetCaption(caption);
    button->SetWordWrap(true);
}

void set_max_size(TControl* control, int n) {
    if (!usable(control, u"set_max_size"))
        return;
    if (is_class(control, u"TEdit"))
        static_cast<TEdit*>(control)->SetMaxLength(n);
    else if (is_class(control, u"TMemo"))
        static_cast<TMemo*>(control)->SetMaxLength(n);
}

void show_item(TControl* control) {
    if (usable(control, u"show_item"))
        control->SetVisible(true);
}
void hide_item(TControl* control) {
    if (usable(control, u"hide_item"))
        control->SetVisible(false);
}
void enable_item(TControl* control) {
    if (usable(control, u"enable_item"))
        control->SetEnabled(true);
}
void disable_item(TControl* control) {
    if (usable(control, u"disable_item"))
        control->SetEnabled(false);
}

void set_button_state(TControl* control, int state) {
    if (!usable(control, u"set_button_state"))
        return;
    // 0 and 1 also enable the control again after a 2, but they do not bring back one hidden by 4.
    // For a control that is neither check box nor radio button they do nothing but enable it.
    switch (state) {
    case 0:
    case 1:
        if (is_class(control, u"TCheckBox"))
            static_cast<TCheckBox*>(control)->SetChecked(state == 1);
        else if (is_class(control, u"TRadioButton"))
            static_cast<TRadioButton*>(control)->SetChecked(state == 1);
        control->SetEnabled(true);
        break;
    case 2: control->SetEnabled(false); break;
    case 4: control->SetVisible(false); break;
    default: break;
    }
}

bool is_checked(TControl* control) {
    if (is_class(control, u"TCheckBox"))
        return static_cast<TCheckBox*>(control)->Checked();
    if (is_class(control, u"TRadioButton"))
        return static_cast<TRadioButton*>(control)->Checked();
    return false;
}

// A memo counts as an edit box here as well.
bool is_edit_box(TControl* control) { return is_class(control, u"TEdit") || is_class(control, u"TMemo"); }
