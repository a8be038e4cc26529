#include "foundation/ui/ui_service.h"

#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"

namespace {

class TSilentUiService final : public TUiService {
public:
    short message_box(HWND, const char16_t*, const char16_t*, unsigned type) override {
        // The first button: OK for OK-boxes, Yes for question boxes.
        const unsigned buttons = type & 0x0F;
        return (buttons == mb::YESNO || buttons == mb::YESNOCANCEL) ? mb::IDYES : mb::IDOK;
    }
    int form_msg_box(TBaseForm*, HWND, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                     const char16_t*, TBoxAlign, int, bool) override {
        return 3;
    }
    void slice() override {}
    HWND focus_window() override { return nullptr; }
    void set_focus(HWND) override {}
    HWND foreground_window() override { return nullptr; }
    HWND parent_window(HWND) override { return nullptr; }
    bool is_visible(HWND) override { return false; }
    void window_title(HWND, TString& title) override { title = u""; }
    HWND form_window(TForm*) override { return nullptr; }
    short screen_cursor() override { return cursor_; }
    void set_screen_cursor(short cursor) override { cursor_ = cursor; }
    void set_clipboard_text(const char16_t*) override {}
    void beep(unsigned) override {}
    void post_quit(int) override {}
    void set_item(TControl*, const char16_t*, const char16_t*) override {}
    void get_string_item(TString&, TControl*, bool) override {}

private:
    short cursor_ = CURSOR_DEFAULT;
};

std::unique_ptr<TUiService>& current_service() {
    static std::unique_ptr<TUiService> service = make_silent_ui_service();
    return service;
}

} // namespace

std::unique_ptr<TUiService> make_silent_ui_service() { return std::make_unique<TSilentUiService>(); }

TUiService& ui() { return *current_service(); }

std::unique_ptr<TUiService> set_ui_service(std::unique_ptr<TUiService> service) {
    if (!service)
        service = make_silent_ui_service();
    current_service().swap(service);
    return service;
}
[[maybe_unused]] const bool service_reset = plat::os::add_state_reset([] { (void)set_ui_service(nullptr); });
