// The hidden cipher test behind the main window's corners.
//
// Each try encrypts the test file into "File-Small_txt.zve" and then renames the file to
// "Backup.txt", so that a near-miss key that wrongly decrypts has a free place to write
// "File-Small.txt" to; the file is renamed back after each try and when the test stops,
// and the container is removed, so the working folder ends as it began.

#include "app/self_test/self_test.h"

#include "app/self_test/near_miss_keys.h"
#include "crypto/bank/generator_bank.h"
#include "crypto/bank/random_draws.h"
#include "crypto/charset/character_sets.h"
#include "crypto/container/container.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tlabel.h"

bool running_tesT = false;
[[maybe_unused]] const bool self_test_reset = plat::os::keep_initial(running_tesT);

namespace {

constexpr int CORNER = 20;

int groups_of_nine(const TString& key) { return (key.Length() + 8) / 9; }

// A file of the working folder by its full path, as the engine's names are made from it.
TString in_work_folder(const char16_t* name) {
    TString path(plat::os::from_utf8(plat::os::current_folder()).c_str());
    if (!path.IsEmpty() && path.Str_ptr()[path.Length() - 1] != u'/')
        path << u'/';
    path << name;
    return path;
}

class TCornerTest {
public:
    explicit TCornerTest(TLabel* out)
        : results(out), source(in_work_folder(SELF_TEST_FILE)), zve(in_work_folder(SELF_TEST_ZVE)),
          backup(in_work_folder(SELF_TEST_BACKUP)) {}

    void run() {
        int tries = 0;
        while (running_tesT) {
            ++tries;
            if (!one_try(tries))
                break;
        }
        (void)delete_file(zve.Str_ptr()); // the test's own container of random text
        report << u"\n\n*** TEST STOPPED ***";
        show();
    }

private:
    // False when the test ends with this try.
    bool one_try(int tries) {
        setup_charset(allowed_charS, ALLOWED_SIZE);
        TString base;
        random_str(base, 9, 45, false, "corner test");
        TString base_shown;
        format_pw(base_shown, base);

        (void)delete_file(zve.Str_ptr()); // the last try's container; encrypt_file replaces it anyway
        TString none, from(source), key(base), error;
        if (!encrypt_file(none, from, key, 'S', true, error, true, nullptr)) {
            report = u"Could not encrypt file - error:\n";
            report << error << u"\n#" << tries;
            return false;
        }
        if (!rename_file(source.Str_ptr(), backup.Str_ptr())) {
            report = u"Could not rename the test file to ";
            report << SELF_TEST_BACKUP << u"\n#" << tries;
            return false;
        }
        begin_pw(base);
        TString variant;
        int count = 0;
        bool go_on = true;
        while (running_tesT && next_pw(variant, base)) {
            TString container(zve), near_key(variant), failure;
            const bool opened = decrypt_file(none, container, near_key, true, failure, nullptr);
            TString variant_shown;
            format_pw(variant_shown, variant);
            report = u"     Base pw: ";
            report << base_shown << u" #G=" << groups_of_nine(base);
            report << (opened ? u"\nand sym pw: " : u"\nbut sym pw: ") << variant_shown << u" #G="
                   << groups_of_nine(variant);
            if (opened)
                report << u"\n => both succeeded";
            else
                report << u"\n => failed with error:\n" << failure;
            report << u"\nTry#" << tries << u" Type: " << static_cast<char16_t>(pw_changE) << u" pos: " << pw_indeX
                   << u" new: " << new_indeX << u" #pws: " << count;
            if (opened) {
                // The decrypted copy now stands under the test file's own name; the spare
                // of random text may stay.
                (void)delete_file(backup.Str_ptr());
                go_on = false;
                break;
            }
            show();
            // Once per try, so that a stop click and the window's painting get through.
            Application->ProcessMessages();
            ++count;
        }
        if (go_on && !rename_file(backup.Str_ptr(), source.Str_ptr())) {
            report << u"\nCould not rename the test file back from " << SELF_TEST_BACKUP;
            return false;
        }
        return go_on;
    }

    void show() { results->SetCaption(report.Str_ptr()); }

    TLabel* results;
    TString report;
    const TString source, zve, backup;
};

} // namespace

void run_corner_test(TForm& form) {
    // A second start click while the test lets messages run would run a test inside it on
    // the same files.
    auto* results = find_component<TLabel>(&form, u"pResults");
    if (running_tesT || !results)
        return;
    running_tesT = true;
    results->SetCaption(u"");
    results->SetTransparent(false);
    results->SetVisible(true);
    // The label lies under the buttons that follow it in the layout; the report is to be read.
    results->BringToFront();
    TCornerTest(results).run();
    running_tesT = false;
}

void FormMouseDown(TForm& form, TObject*, TMouseButton, TShiftState, int x, int y) {
    const int bottom = form.ClientHeight() - CORNER;
    if (x >= form.ClientWidth() - CORNER && y >= bottom) {
        running_tesT = false;
        return;
    }
    if (x <= CORNER && y >= bottom)
        run_corner_test(form);
}
