/*
 * Creates a form's controls in code and gives them numbered names, and also loads resource strings
 * and opens help pages. Each creator goes through start_control, which takes the name from
 * create_name and the counter of that control kind, then sets caption or text, size, visibility
 * and tab stop. new_control_names must run before the first control, since it gives the counters
 * their starting names. Colours, the tab stop setting and the layout measures are shared state,
 * read at the moment a control is made.
 */
#include "forms/strings/string_resources.h"

#include <cstdlib>
#include <string>

#include "forms/text/layout_measures.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/last_error.h"
#include "platform/os/open_url.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/resources.h"
#include "platform/vcl/text_convert.h"

TString TLabel_namE, TEdit_namE, TMemo_namE, TButton_namE, TRadioButton_namE, TCheckBox_namE, TComboBox_namE;
TString prevTLabel_namE, prevTEdit_namE, prevTMemo_namE, prevTButton_namE, prevTRadioButton_namE, prevTCheckBox_namE,
    prevTComboBox_namE;
// -1 leaves a new control's tab stop as the control has it, 0 turns it off, and other values turn
// it on.
signed char tab_stoP = 1;
[[maybe_unused]] const bool tab_stop_reset = plat::os::keep_initial(tab_stoP);
int cpu_bitS = 64;

namespace {

// Ties a control kind's live counter to its saved copy and its starting name, so that starting and
// restoring can run over all kinds in one loop.
struct TCounter {
    TString* current;
    TString* saved;
    const char16_t* start;
};

// The starting names end in 0 because create_name adds one before use: the first label is
// Heading1.
const TCounter counterS[] = {
    {&TLabel_namE, &prevTLabel_namE, u"Heading0"},
    {&TEdit_namE, &prevTEdit_namE, u"EditBox0"},
    {&TMemo_namE, &prevTMemo_namE, u"MemoBox0"},
    {&TButton_namE, &prevTButton_namE, u"PushButton0"},
    {&TRadioButton_namE, &prevTRadioButton_namE, u"RButton0"},
    {&TCheckBox_namE, &prevTCheckBox_namE, u"ChkBox0"},
    {&TComboBox_namE, &prevTComboBox_namE, u"ComboBox0"},
};

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A String must not be built from a null pointer, so null becomes an empty one.
String text_of(const char16_t* s) { return s ? String(s) : String(); }

// Runs the custom text hook on a copy, so the caller's text is untouched.
String hooked(const char16_t* text) {
    TString t(text ? text : u"");
    set_custom(t);
    return text_of(t.Str_ptr());
}

// The steps every creator shares: owned by the form, hidden, on the form, named, placed.
template <typename Control>
Control* start_control(TBaseForm* form, TString& counter, const char16_t* name, int left, int top) {
    auto* c = new Control(form);
    // Hidden before it gets its parent, so it does not appear on the form half set up; each
    // creator decides on visibility later.
    c->SetVisible(false);
    c->SetParent(form);
    c->SetName(text_of(create_name(counter, name)));
    c->SetLeft(left);
    c->SetTop(top);
    return c;
}

void apply_tab_stop(TWinControl* c) {
    if (tab_stoP != -1)
        c->SetTabStop(tab_stoP != 0);
}

} // namespace

// Joins the texts of consecutive ids: 301 with a count of 2 gives 301 followed by 302. At the
// first id that cannot be loaded it reports and stops, and out keeps what was joined so far.
void load_string(TString& out, int first, int count) {
    out = u"";
    for (int id = first; id < first + count; ++id) {
        char16_t buffer[300];
        if (id < 0 || load_resource_string(static_cast<unsigned>(id), buffer, 300) == 0) {
            debug_msg(u"Cannot load string # %d", id, 0, 1);
            return;
        }
        out << buffer;
    }
}

// There is one saved set, so calls do not nest: a second call before restore_control_names
// overwrites the names saved by the first.
void new_control_names() {
    for (const TCounter& c : counterS) {
        *c.saved = *c.current;
        *c.current = c.start;
    }
}

void restore_control_names() {
    for (const TCounter& c : counterS)
        *c.current = *c.saved;
}

// Reads the first run of digits and ignores what follows: "RButton12a7" gives 12 and sets pos to
// 7. Without a digit the result is -1, which keeps it apart from a real 0, and pos is not written.
int get_number(const char16_t* text, int* pos) {
    if (!text || !*text)
        return -1;
    for (int i = 0; text[i]; ++i) {
        if (!is_digit(text[i]))
            continue;
        if (pos)
            *pos = i;
        long long n = 0;
        for (int k = i; is_digit(text[k]); ++k) {
            n = n * 10 + (text[k] - u'0');
            if (n > 0x7FFFFFFF)
                n = 0x7FFFFFFF; // as the C library's reading of an int stops at its limit
        }
        return static_cast<int>(n);
    }
    return -1;
}

// A name that does not end in a digit is used as it is, and the counter stays. Otherwise the
// counter moves on: "EditBox4" with no name gives "EditBox5". The result points into the counter
// or at the caller's name, so it has to be copied before the counter changes again, as
// start_control does.
const char16_t* create_name(TString& counter, const char16_t* name) {
    if (name && *name) {
        int length = 0;
        while (name[length])
            ++length;
        if (!is_digit(name[length - 1]))
            return name;
        const int counter_number = get_number(counter.Str_ptr(), nullptr);
        const int name_number = get_number(name, nullptr);
        // A numbered name takes over the counter if that has not counted yet or is behind: "Age3"
        // against "EditBox0" gives "Age4", but against "EditBox7" the counter wins and gives
        // "EditBox8".
        if (counter_number <= 0 || counter_number < name_number)
            counter = name;
    }
    if (counter.IsEmpty()) {
        debug_msg(u"Control names not initialized", 1);
        // Returned without adding one; the next call then gives "Unknown2".
        counter = u"Unknown1";
        return counter.Str_ptr();
    }
    int digit = -1;
    const int number = get_number(counter.Str_ptr(), &digit);
    if (number >= 0) {
        // Built in a separate string, because the counter is still being read.
        TString next;
        next.Copy(counter.Str_ptr(), digit);
        next << (number + 1);
        counter = next;
    }
    return counter.Str_ptr();
}

void set_colors(TColor back, TColor control) {
    // 0 stands for the default window colour, so black, whose value is also 0, cannot be chosen.
    back_coloR = back == 0 ? clWindow : back;
    control_coloR = control == 0 ? clWindow : control;
}

TLabel* create_TLabel(TBaseForm* form, const char16_t* caption, int left, int top, int width, int height,
                      const char16_t* name, bool visible) {
    auto* label = start_control<TLabel>(form, TLabel_namE, name, left, top);
    // Without this an '&' in the caption would be taken as a shortcut mark and not be shown.
    label->SetShowAccelChar(false);
    label->SetCaption(hooked(caption));
    // The size is fixed only when both measures are given; with either at 0 the label keeps its
    // automatic sizing.
    if (width != 0 && height != 0) {
        label->SetAutoSize(false);
        label->SetWidth(width);
        label->SetHeight(height);
    }
    label->SetVisible(visible);
    return label;
}

TMemo* create_TMemo(TBaseForm* form, int left, int top, int width, int height, const char16_t* name,
                    const char16_t* text) {
    auto* memo = start_control<TMemo>(form, TMemo_namE, name, left, top);
    // The text goes in as given; only captions pass through the custom text hook.
    memo->SetText(text_of(text));
    memo->SetWidth(width);
    memo->SetHeight(height);
    memo->SetVisible(true);
    apply_tab_stop(memo);
    memo->SetColor(control_coloR);
    return memo;
}

TEdit* create_TEdit(TBaseForm* form, int left, int top, int width, int height, const char16_t* name,
                    const char16_t* text, bool visible) {
    auto* edit = start_control<TEdit>(form, TEdit_namE, name, left, top);
    edit->SetText(text_of(text));
    edit->SetWidth(width);
    edit->SetHeight(height);
    edit->SetVisible(visible);
    apply_tab_stop(edit);
    edit->SetColor(control_coloR);
    return edit;
}

TButton* create_TButton(TBaseForm* form, const char16_t* caption, int left, int top, int width, int height,
                        const char16_t* name) {
    auto* button = start_control<TButton>(form, TButton_namE, name, left, top);
    button->SetCaption(hooked(caption));
    button->SetDefault(false);
    if (width == 0 || height == 0) {
        // Measured on the caption after the hook, since that is the text the button shows. Only a
        // measure given as 0 is replaced.
        const TSize size = button_size(button->Caption(), form->Canvas());
        if (width == 0)
            width = size.cx;
        if (height == 0)
            height = size.cy;
    }
    button->SetWidth(width);
    button->SetHeight(height);
    button->SetVisible(true);
    apply_tab_stop(button);
    return button;
}

// width works both ways. 0 uses the automatic width and stays 0; a positive value is used for the
// button and then replaced by the automatic width, so the caller can compare. With CHAR_W 12 and a
// caption 60 wide, 80 goes in and 96 comes back.
TRadioButton* create_TRadioButton2(TBaseForm* form, const char16_t* caption, int left, int top, int& width, int height,
                                   const char16_t* name) {
    auto* button = start_control<TRadioButton>(form, TRadioButton_namE, name, left, top);
    button->SetCaption(hooked(caption));
    const TSize text = form->Canvas()->TextExtent(button->Caption());
    const int automatic = 3 * CHAR_W + text.cx;
    button->SetWidth(width == 0 ? automatic : width);
    if (width > 0)
        width = automatic;
    button->SetHeight(height == 0 ? text.cy : height);
    button->SetVisible(true);
    apply_tab_stop(button);
    return button;
}

TRadioButton* create_TRadioButton(TBaseForm* form, const char16_t* caption, int left, int top, int width, int height,
                                  const char16_t* name) {
    // Takes the width written back, which this version does not pass on.
    int copy = width;
    return create_TRadioButton2(form, caption, left, top, copy, height, name);
}

TCheckBox* create_TCheckBox(TBaseForm* form, const char16_t* caption, int left, int top, int width, int height,
                            const char16_t* name) {
    auto* box = start_control<TCheckBox>(form, TCheckBox_namE, name, left, top);
    box->SetCaption(hooked(caption));
    if (width == 0 || height == 0) {
        const TSize text = form->Canvas()->TextExtent(box->Caption());
        // Adds 15 percent to the room for box and caption: with CHAR_W 12 and a caption 60 wide,
        // 96 becomes 110.
        if (width == 0)
            width = (3 * CHAR_W + text.cx) * 23 / 20;
        if (height == 0)
            height = text.cy + OBJ_GAP;
    }
    box->SetWidth(width);
    box->SetHeight(height);
    box->SetVisible(true);
    apply_tab_stop(box);
    return box;
}

TComboBox* create_TComboBox(TBaseForm* form, int left, int top, int width, int height, int drop_down_count,
                            const char16_t* name) {
    auto* box = start_control<TComboBox>(form, TComboBox_namE, name, left, top);
    box->SetWidth(width);
    box->SetHeight(height);
    // The user can only pick from the list, not type a text.
    box->SetStyle(csDropDownList);
    box->SetDropDownCount(drop_down_count);
    box->SetVisible(true);
    apply_tab_stop(box);
    box->SetColor(control_coloR);
    return box;
}

// Exchanges the places of two controls and, where both are windowed, their tab order, so the
// keyboard follows the new arrangement. Sizes stay as they are, and a null on either side changes
// nothing.
void swap(TControl* a, TControl* b) {
    if (!a || !b)
        return;
    const int left = a->Left();
    const int top = a->Top();
    a->SetLeft(b->Left());
    a->SetTop(b->Top());
    b->SetLeft(left);
    b->SetTop(top);
    // A wide control moved to the right may stick out of its parent, so a is pulled back: width 80
    // at left 250 in a parent of 300, with a gap of 3, moves to 217.
    if (a->Parent() && a->Left() + a->Width() > a->Parent()->Width())
        a->SetLeft(a->Parent()->Width() - a->Width() - OBJ_GAP);
    // Labels are not windowed controls and have no tab order.
    if (!is_class(a, u"TLabel")) {
        auto* wa = dynamic_cast<TWinControl*>(a);
        auto* wb = dynamic_cast<TWinControl*>(b);
        if (wa && wb) {
            const int order = wa->TabOrder();
            wa->SetTabOrder(wb->TabOrder());
            wb->SetTabOrder(order);
        }
    }
}

void run_help(HWND, const TString& file, int id) {
    // The page is a plain page shown by the desktop's URL opener; a topic is its anchor.
    const std::string path = to_utf8(file.Str_ptr() ? file.Str_ptr() : u"");
    // An id of 0 or less opens the page without an anchor.
    const std::string topic = id > 0 ? std::to_string(id) : std::string();
    if (!plat::os::open_url(plat::os::file_url(path, topic)))
        debug_msg(u"Cannot open the help page (error %d)", static_cast<int>(plat::os::last_error()), 0, 1);
}
