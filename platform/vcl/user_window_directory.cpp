#include "platform/os/window_registry.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/tform.h"

namespace {

// Top-level forms as other processes of this user find them: by class name and caption,
// in the per-user window registry.
class TUserWindowDirectory final : public TWindowDirectory {
public:
    void join(HWND window, const String& class_name, const String& title) override {
        (void)plat::os::register_window(id_of(window), to_utf8(class_name), to_utf8(title));
    }
    void retitle(HWND window, const String& title) override {
        (void)plat::os::update_window_title(id_of(window), to_utf8(title));
    }
    void leave(HWND window) override { plat::os::unregister_window(id_of(window)); }

private:
    static uint32_t id_of(HWND window) { return static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(window)); }
};

} // namespace

void install_user_window_directory() { set_window_directory(std::make_unique<TUserWindowDirectory>()); }
