// The boxes that tell a folder that could not be read, as the user sees them: the real boxes,
// with a screenshot of each.

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "app/dialog_helpers/dialog_helpers.h"
#include "crypto/keys/key_names.h"
#include "foundation/os/os_helpers.h"
#include "foundation/os/program_close.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_faults.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/main_fixture.h"

namespace {

class TListingBoxesTest : public TAppTest {};

// Each case makes the listing of one folder fail, calls one function that needs it, and compares
// the title and the full text of the box. What the function returns is checked inside the case's
// own lambda.
TEST_F(TListingBoxesTest, AFolderThatCannotBeReadIsToldWithItsReason) {
    profile_namE = u"Test User";
    // The reason is taken from strerror, as its wording for EIO differs between platforms.
    const std::u16string reason = u": " + plat::os::from_utf8(std::strerror(EIO));
    const std::string registry = runtime.string() + "/zelvane";
    // Both questions about a running program, is_prog_running and ask_to_close_program, must give
    // this same text. They differ in the answer: the first returns true, the second IDCANCEL, so
    // neither lets the caller go on as if no copy were running.
    const std::u16string unknown = u"Cannot tell whether another copy of the program, or its installer, is running:\n"
                                   u"   cannot list " +
                                   plat::os::from_utf8(registry) + reason +
                                   u"\n\nIt does not go on while it cannot tell.";
    const std::u16string keys_folder = u"cannot list " + plat::os::from_utf8(plat::os::current_folder()) + reason;
    struct TCase {
        const char* png;
        std::string folder; // the folder whose listing fails
        std::function<void()> show;
        const char16_t* title;
        std::u16string text;
        int answer = 1; // the button pressed: OK, or Cancel where the box asks
    };
    const TCase cases[] = {
        {"listing_running_unknown.png", registry,
         [] { EXPECT_TRUE(is_prog_running(u"TZVMainForm", u"Already started", u"Duplicate Program:")); },
         u"Duplicate Program:", unknown},
        {"listing_close_unknown.png", registry,
         [] { EXPECT_EQ(ask_to_close_program(u"TZVMainForm", u"Close it", u"Duplicate Program:"), mb::IDCANCEL); },
         u"Duplicate Program:", unknown, mb::IDCANCEL},
        {"listing_key_name.png", plat::os::current_folder(),
         [] {
             // The return value of -1 tells the caller that no name was chosen, as opposed to a
             // name that was found.
             TString path;
             EXPECT_EQ(get_key_name(path, "bkey"), -1);
         },
         u"Info:", u"Cannot choose a name for the new key: the keys could not be listed.\n   " + keys_folder},
        {"listing_key_list.png", plat::os::current_folder(),
         [] {
             // The result is 0, as it would be for an empty folder, so the box is what tells the
             // user that the keys were not read.
             TListN<TString> keys("keys");
             EXPECT_EQ(get_bv_keys(keys, u"*.bkey"), 0);
         },
         u"Info:", u"The keys could not be listed:\n   " + keys_folder},
    };
    const TRealBoxes real_boxes;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.png);
        // The fault belongs to this round alone: it is armed for the one folder just before the
        // call and goes out of scope with the round.
        plat::os::TFailingFiles faults;
        faults.fail_next_listing(EIO, c.folder);
        // The box waits for a button inside show(), so the answer and the path of the screenshot
        // must be handed over first.
        TBoxAnswers boxes({{c.answer, (build_folder / c.png).string()}});
        c.show();
        // Exactly one box: a failure told twice would be as wrong as one not told, and the next
        // lines read the first entry.
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, c.title);
        EXPECT_EQ(boxes.seen()[0].text, c.text);
    }
}

} // namespace
