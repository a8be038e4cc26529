/*
 * Carries out the foundation library's user-interface calls with the class library's application,
 * screen, clipboard and controls. Most methods forward to a free function or a global object and
 * give a neutral answer while that object does not exist. Message boxes take one of three ways:
 * put off until a window request is answered, shown as the program's own box, or shown as a plain
 * box whose answer is translated to the same button codes. Installing starts the application first
 * and then registers the service.
 */
#include "forms/ui/vcl_ui_service.h"

#include "forms/controls/control_values.h"
#include "forms/message/message_box.h"
#include "forms/progress/progress_window.h"
#include "foundation/diag/messages.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/ui_service.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/window_messages.h"

namespace {

// A null pointer becomes an empty String, so callers may leave out a text or title.
String text_of(const char16_t* s) { return s ? String(s) : String(); }

TAlignment vcl_alignment(TBoxAlign align) {
    switch (align) {
    case TBoxAlign::left: return TAlignment::taLeftJustify;
    case TBoxAlign::right: return TAlignment::taRightJustify;
    case TBoxAlign::centre: break;
    }
    // The centred case leaves the switch and ends here, as would a value outside the enumeration.
    return TAlignment::taCenter;
}

class TVclUiService final : public TUiService {
public:
    short message_box(HWND owner, const char16_t* text, const char16_t* title, unsigned type) override {
        // The :: selects the free function; the bare name would find this member instead.
        return static_cast<short>(::message_box(owner, text_of(text), text_of(title), type));
    }

    // The program's own box once the main form exists; before that, and for a report raised
    // while such a box is being laid out, the plain box stands in with the buttons its count
    // of names asks for: 3, 4, 5 for the first to third, 2 for Cancel.
    int form_msg_box(TBaseForm* owner, HWND corner, const char16_t* text, const char16_t* title,
                     const char16_t* button1, const char16_t* button2, const char16_t* button3, TBoxAlign alignment,
                     int default_button, bool beep) override {
        // Tested before anything else, so neither a box nor a beep comes while the request is
        // still open.
        if (in_window_request()) {
            // Another process waits for the request's answer: the box follows it, and the
            // call takes the first button.
            defer_form_box(owner, corner, text, title, button1, button2, button3, alignment, default_button, beep);
            return 3;
        }
        // An owner that no longer exists is passed on as null, so the box is shown without it.
        if (main_forM && object_alive(main_forM) && !message_box_laying_out())
            return ::msg_box(owner && object_alive(owner) ? owner : nullptr, corner, text, title, button1, button2,
                             button3, vcl_alignment(alignment), default_button, beep);
        if (beep)
            message_beep(0x10);
        // Only the number of names matters to the plain box, not their wording: two names give OK
        // and Cancel, and no name at all still gives OK.
        const int buttons = (button1 ? 1 : 0) + (button2 ? 1 : 0) + (button3 ? 1 : 0);
        const unsigned type = buttons >= 3 ? mb::YESNOCANCEL : buttons == 2 ? mb::OKCANCEL : mb::OK;
        const int answer = ::message_box(corner, text_of(text), text_of(title), type);
        switch (answer) {
        case mb::IDOK:
        case mb::IDYES: return 3;
        case mb::IDNO: return 4;
        // Cancel stands for the last named button: the third (5) when there are three names, the
        // second (4) when there are two. With a single name it matches no button and gives 2.
        case mb::IDCANCEL: return button3 ? 5 : button2 ? 4 : 2;
        default: return 2;
        }
    }

    // Queues the same call for later with its own copies of the texts, because the caller's
    // pointers need not outlive this call. The queued call goes through form_msg_box again, so the
    // kind of box is chosen by the state at that time, and its answer is dropped.
    static void defer_form_box(TBaseForm* owner, HWND corner, const char16_t* text, const char16_t* title,
                               const char16_t* button1, const char16_t* button2, const char16_t* button3,
                               TBoxAlign alignment, int default_button, bool beep) {
        // Remembers whether the pointer was null, since form_msg_box counts buttons by non-null
        // names: a missing button2 turned into an empty text would add a button.
        struct TCopy {
            bool set;
            String text;
            const char16_t* get() const { return set ? text.c_str() : nullptr; }
        };
        auto copy = [](const char16_t* s) { return TCopy{s != nullptr, text_of(s)}; };
        // The address alone could later belong to another form, so the serial is kept with it; 0
        // stands for no owner.
        const std::uint64_t serial = owner && object_alive(owner) ? owner->Serial() : 0;
        after_window_request([owner, serial, corner, t = copy(text), h = copy(title), b1 = copy(button1),
                              b2 = copy(button2), b3 = copy(button3), alignment, default_button, beep] {
            TBaseForm* alive = serial && object_alive(owner, serial) ? owner : nullptr;
            (void)ui().form_msg_box(alive, corner, t.get(), h.get(), b1.get(), b2.get(), b3.get(), alignment,
                                    default_button, beep);
        });
    }

    // Handlers of waiting messages run inside this call, so a caller's state may have changed when
    // it returns.
    void slice() override {
        if (Application)
            Application->ProcessMessages();
    }
    HWND focus_window() override { return focus_handle(); }
    void set_focus(HWND window) override { ::focus_window(window); }
    HWND foreground_window() override { return active_form_handle(); }
    HWND parent_window(HWND window) override {
        // A window that belongs to no control, or a control without a parent, gives null.
        TWinControl* c = find_handle(window);
        return c && c->Parent() ? c->Parent()->Handle() : nullptr;
    }
    bool is_visible(HWND window) override { return window_visible(window); }
    void window_title(HWND window, TString& title) override {
        TWinControl* c = find_handle(window);
        title = c ? c->Caption().c_str() : u"";
    }
    HWND form_window(TForm* form) override {
        // The order matters: the form is asked for its state only after it is known to exist. A
        // hidden or disabled form counts as having no window.
        if (!form || !object_alive(form) || !form->Showing() || !form->EffectiveEnabled())
            return nullptr;
        return form->Handle();
    }
    short screen_cursor() override { return Screen ? Screen->Cursor() : crDefault; }
    void set_screen_cursor(short cursor) override {
        if (Screen)
            Screen->SetCursor(cursor);
    }
    void set_clipboard_text(const char16_t* text) override { Clipboard()->SetAsText(text_of(text)); }
    void beep(unsigned type) override { message_beep(type); }
    // The exit code is ignored; the application is only told to end.
    void post_quit(int) override {
        if (Application)
            Application->Terminate();
    }
    void set_item(TControl* control, const char16_t* text, const char16_t* caller) override {
        ::set_item(control, text, caller);
    }
    void get_string_item(TString& result, TControl* control, bool no_cr) override {
        ::get_string_item(result, control, no_cr);
    }
    void progress_msg(const char16_t* text, int ms, bool stay) override { show_progress_msg(text, ms, stay, nullptr); }
    void progress_end() override { end_progress_msg(); }
    int progress_min_visible() override { return MIN_VISIBLE; }
    int screen_font_count() override { return Screen ? static_cast<int>(Screen->Fonts().size()) : 0; }
    bool screen_font_name(int number, TString& name) override {
        if (!Screen)
            return false;
        const std::vector<String> fonts = Screen->Fonts();
        // Fonts are numbered from 1: number 1 reads fonts[0], and with five fonts number 6 is
        // refused, leaving name untouched.
        if (number < 1 || number > static_cast<int>(fonts.size()))
            return false;
        name = fonts[static_cast<size_t>(number - 1)].c_str();
        return true;
    }
};

} // namespace

void install_vcl_ui_service() {
    start_application();
    set_ui_service(std::make_unique<TVclUiService>());
    // The start's checks ask the keyboard whether Shift is held before any window is shown.
    shift_key_downP = shift_key_held;
}
