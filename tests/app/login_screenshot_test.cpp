// Pictures of the password dialog in each of its looks, written into the build folder, each
// once the dialog shows what that look tells the user.

#include <gtest/gtest.h>

#include "app/login/login.h"
#include "foundation/ui/program_globals.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/login_fixture.h"

namespace {

constexpr char16_t PICK[] = u"Since this is the first time using the software,\nPick a master password\n"
                            u"of 9-20 characters (no blanks or {}%()\\=)";

struct TScene {
    const char* name;
    const char16_t* prompt;
    bool master_exists;
    bool caps_lock;
    std::function<void(TpAuthorize&)> act;
    const char16_t* shown; // what the dialog tells the user in this look
};

class TLoginPictureTest : public TLoginTest {};

TEST_F(TLoginPictureTest, EachLookOfTheDialog) {
    use_real_metrics();
    const TScene scenes[] = {
        {"login_pick", PICK, false, false, nullptr, u"Since this is the first time using the software"},
        {"login_confirm", u"Please re-enter your master password", true, false, nullptr, u"Please re-enter"},
        {"login_ask", u"", true, false, nullptr, u"Give password:"},
        {"login_refused", u"", true, false, type_enter(u"Zq7#mK2p!X"), u"Try again - 4 more attempts left"},
        {"login_strength", PICK, false, false, type(u"Zq7#mK2p!"), u"Then press ENTER."},
        {"login_caps_lock", u"", true, true, nullptr, u"Caps Lock is on"},
    };
    for (const TScene& s : scenes) {
        EN_master_pw = u"";
        if (s.master_exists)
            choose_master(u"Kx8$vQ2#nL");
        set_caps_lock(s.caps_lock);
        TpAuthorize* d = make_dialog(s.prompt);
        d->Show();
        if (s.act)
            s.act(*d);
        screenshot(*d, s.name, {u"User Authorization:", s.shown});
        destroy_object(d);
    }
}

} // namespace
