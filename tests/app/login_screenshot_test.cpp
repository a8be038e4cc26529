// Pictures of the password dialog in each of its looks, written into the build folder.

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
};

class TLoginPictureTest : public TLoginTest {};

TEST_F(TLoginPictureTest, EachLookOfTheDialog) {
    use_real_metrics();
    const TScene scenes[] = {
        {"login_pick", PICK, false, false, nullptr},
        {"login_confirm", u"Please re-enter your master password", true, false, nullptr},
        {"login_ask", u"", true, false, nullptr},
        {"login_refused", u"", true, false, type_enter(u"Zq7#mK2p!X")},
        {"login_strength", PICK, false, false, type(u"Zq7#mK2p!")},
        {"login_caps_lock", u"", true, true, nullptr},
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
        screenshot(*d, s.name);
        destroy_object(d);
    }
}

} // namespace
