#pragma once

// A scripted stand-in for the user interface: it records every box it is asked to show and
// answers from a queue (the first button when the queue is empty).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/text/tstring.h"
#include "foundation/ui/ui_service.h"

struct TShownBox {
    std::u16string text;
    std::u16string title;
    unsigned type = 0;
    bool own_form = false; // shown through the program's own message box
    std::u16string buttons[3];
    HWND owner = nullptr;
};

class TUiDouble : public TUiService {
public:
    std::vector<TShownBox> boxes;
    std::deque<int> answers; // box results to hand out in order
    std::vector<std::u16string> clipboard;
    std::vector<unsigned> beeps;
    std::vector<std::u16string> items_set;
    int slices = 0;
    std::function<void()> on_slice;               // runs at each slice, to look at a form meanwhile
    std::function<void(const TShownBox&)> on_box; // runs as each box shows, to look at its owner meanwhile
    int quits = 0;
    short cursor = CURSOR_DEFAULT;
    HWND focus = nullptr;
    HWND foreground = nullptr;
    std::u16string foreground_title;

    short message_box(HWND owner, const char16_t* text, const char16_t* title, unsigned type) override;
    int form_msg_box(TBaseForm* owner, HWND corner, const char16_t* text, const char16_t* title,
                     const char16_t* button1, const char16_t* button2, const char16_t* button3, TBoxAlign alignment,
                     int default_button, bool beep) override;
    void slice() override {
        ++slices;
        if (on_slice)
            on_slice();
    }
    HWND focus_window() override { return focus; }
    void set_focus(HWND window) override { focus = window; }
    HWND foreground_window() override { return foreground; }
    HWND parent_window(HWND) override { return nullptr; }
    bool is_visible(HWND window) override { return window != nullptr; }
    void window_title(HWND, TString& title) override { title = foreground_title.c_str(); }
    HWND form_window(TForm*) override { return nullptr; }
    short screen_cursor() override { return cursor; }
    void set_screen_cursor(short c) override { cursor = c; }
    void set_clipboard_text(const char16_t* text) override { clipboard.emplace_back(text ? text : u""); }
    void beep(unsigned type) override { beeps.push_back(type); }
    void post_quit(int) override { ++quits; }
    void set_item(TControl*, const char16_t* text, const char16_t*) override {
        items_set.emplace_back(text ? text : u"");
    }
    void get_string_item(TString&, TControl*, bool) override {}

    // The texts of all boxes shown so far, in order.
    std::vector<std::u16string> texts() const;
    bool any_text_contains(const std::u16string& part) const;
};

// Installs a fresh double for the lifetime of a test and restores the previous service.
class TScopedUiDouble {
public:
    TScopedUiDouble();
    ~TScopedUiDouble();
    TScopedUiDouble(const TScopedUiDouble&) = delete;
    TScopedUiDouble& operator=(const TScopedUiDouble&) = delete;
    TUiDouble* operator->() { return double_; }
    TUiDouble& operator*() { return *double_; }

private:
    TUiDouble* double_;
    std::unique_ptr<TUiService> previous_;
};
