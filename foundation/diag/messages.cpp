/*
 * Puts messages, the hourglass and beeps through the UI service and keeps the state they share.
 * The box functions end in msg_box, which lifts the hourglass while the box is up and then gives
 * the focus back. num_callS counts nested hourglass requests and prev_cursoR holds the cursor from
 * before the first of them, so each show_hourglass needs its remove_hourglass. Test boxes and
 * trace markers depend on switches that start off.
 */
#include "foundation/diag/messages.h"

#include "foundation/diag/message_table.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/clock.h"
#include "platform/os/state_resets.h"

TBaseForm* main_forM = nullptr;
HWND main_wiN = nullptr;
int num_callS = 0;
short prev_cursoR = CURSOR_DEFAULT;
bool enable_tracE = false;
TString current_tracE;
uint32_t beep_timE = 0;
// Stands below the variables it takes because initialisation within a file runs from top to
// bottom, and current_tracE has to be constructed first.
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(main_forM, main_wiN, num_callS, prev_cursoR, enable_tracE, current_tracE, beep_timE);

namespace {

bool test_modE = false;
[[maybe_unused]] const bool test_mode_reset = plat::os::keep_initial(test_modE);

const char16_t* or_missing(const char16_t* text) { return text && text[0] ? text : u"Missing message"; }

bool contains_progress(const TString& title) {
    static const char16_t word[] = u"PROGRESS";
    const char16_t* s = title.Str_ptr() ? title.Str_ptr() : u"";
    for (int i = 0; s[i]; ++i) {
        int k = 0;
        // Only a to z are folded to capitals, by taking 32 off: 'p' is 112 and becomes 80, 'P'.
        // The closing zero of the title stops the match before it runs past the end.
        while (word[k] && s[i + k] && (s[i + k] >= u'a' && s[i + k] <= u'z' ? s[i + k] - 32 : s[i + k]) == word[k])
            ++k;
        if (!word[k])
            return true;
    }
    return false;
}

} // namespace

bool test_mode() { return test_modE; }
void set_test_mode(bool on) { test_modE = on; }

void show_hourglass() {
    // Only the outermost call saves the cursor; a nested one would save the hourglass itself.
    if (num_callS++ == 0) {
        prev_cursoR = ui().screen_cursor();
        ui().set_screen_cursor(CURSOR_HOURGLASS);
    }
}

void remove_hourglass() {
    // Depth 1 means this call ends the outermost request. A surplus call at depth 0 changes
    // nothing.
    if (num_callS == 1)
        ui().set_screen_cursor(prev_cursoR);
    if (num_callS > 0)
        --num_callS;
}

void cursor_msgbox() {
    if (num_callS > 0)
        ui().set_screen_cursor(prev_cursoR);
}

void restore_hourglass() {
    if (num_callS > 0)
        ui().set_screen_cursor(CURSOR_HOURGLASS);
}

short msg_box(HWND owner, const char16_t* text, const char16_t* title, unsigned type) {
    TUiService& service = ui();
    // Read before the box opens, since the box takes the focus itself.
    const HWND focus = service.focus_window();
    cursor_msgbox();
    HWND shown_owner = nullptr;
    if (owner && service.is_visible(owner)) {
        shown_owner = owner;
    } else if (focus) {
        const HWND parent = service.parent_window(focus);
        if (parent && service.is_visible(parent))
            shown_owner = parent;
    }
    const short result = service.message_box(shown_owner, set_custom(text), set_custom(title), type);
    restore_hourglass();
    service.set_focus(focus);
    return result;
}

short msg_box(const char16_t* text, const char16_t* title, unsigned type) {
    return msg_box(nullptr, text, title, type);
}

short info_box(const char16_t* text, TForm* form) {
    const HWND owner = form ? ui().form_window(form) : nullptr;
    return msg_box(owner, or_missing(text), u"Info:", mb::ICONINFORMATION);
}

short info_box(short id, TForm* form) { return info_box(emsG[id].Str_ptr(), form); }

short error_box(const char16_t* text, const char16_t* title, TForm* form) {
    const HWND owner = form ? ui().form_window(form) : nullptr;
    return msg_box(owner, or_missing(text), title, mb::ICONSTOP);
}

void test_box(const char16_t* text) {
    if (!test_modE)
        return;
    HWND owner = nullptr;
    if (main_forM) {
        const HWND front = ui().foreground_window();
        TString title;
        ui().window_title(front, title);
        if (title.Length() > 100)
            title.Set_string(title.Str_ptr(), 100);
        // A progress window in front would otherwise carry the box away with it.
        owner = contains_progress(title) ? main_wiN : front;
    }
    msg_box(owner, or_missing(text), u"Testing:", mb::ICONINFORMATION);
}

void test_box(char16_t c) {
    if (c == u' ') {
        test_box(u"' '");
        return;
    }
    const char16_t one[2] = {c, 0};
    test_box(one);
}

void trace(const char16_t* text) {
    if (!enable_tracE)
        return;
    if (text && text[0]) {
        current_tracE = text;
    } else if (current_tracE.Length() == 0) {
        current_tracE = u"A";
    } else {
        // Only the first character moves on, in the order A to Z, a to z, 0 to 9. After 9 an A
        // goes in front: "9" becomes "A9", then "B9". A marker set by text is stepped the same
        // way, so "load" gives "moad".
        char16_t& first = current_tracE.Str_ptr()[0];
        if (first == u'Z')
            first = u'a';
        else if (first == u'z')
            first = u'0';
        else if (first == u'9')
            current_tracE.InsertAt(u'A', 0);
        else
            ++first;
    }
    msg_box(nullptr, or_missing(current_tracE.Str_ptr()), u"Info:", mb::ICONINFORMATION);
}

void debug_hex(const char* label, const unsigned char* bytes, int n) {
    static const char16_t digits[] = u"0123456789abcdef";
    TString text(label ? label : "");
    text << u':';
    // The high half of the byte comes first: 0x3f gives " 3f". With null bytes only the label and
    // the colon are written.
    for (int i = 0; bytes && i < n; ++i)
        text << u' ' << digits[bytes[i] >> 4] << digits[bytes[i] & 0x0F];
    ui().set_clipboard_text(text.Str_ptr());
    test_box(text.Str_ptr());
}

void debugarray(TListN<TString>& list) {
    TString text(list.Name() ? list.Name() : "");
    text << u':';
    if (list.Num_ele() < 1)
        text << u"empty";
    for (int i = list.Lower(); i <= list.Upper(); ++i)
        text << u"\n   " << list[i];
    test_box(text.Str_ptr());
}

void beep(unsigned type) { ui().beep(type); }

void beep1(unsigned type) {
    const uint32_t now = plat::os::tick_count();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFF00 to 0x00000200 it
    // is 768, so there is no sound yet.
    if (static_cast<uint32_t>(now - beep_timE) < 1001)
        return;
    beep(type);
    // Set only when a beep sounds, so ignored calls do not lengthen the wait.
    beep_timE = now;
}
