// View/Edit from the real decrypt dialog against the suite's test application: what the
// dialog says for each end of the run, and what becomes of the encrypted file.

#include "platform/vcl/tedit.h"
#include "records/program/settings_vars.h"
#include "tests/app/dialog_peers.h"
#include "tests/app/view_edit_fixture.h"
#include "tests/support/form_control.h"

namespace {

struct TDialogCase {
    const char* name;
    char method;        // how the file was encrypted: 'S' secret key, 'A' Ann's public key
    const char* file;   // the plain file's name
    const char* viewer; // the test application's mode
    int file_idle;
    TModalResult closed;  // mrOk: the dialog closes
    const char16_t* told; // what the dialog blinks, if anything
    bool edited;
};

class TViewEditDialog : public TViewEditRunTest, public ::testing::WithParamInterface<TDialogCase> {};

TEST_P(TViewEditDialog, TheRunEndsAsTheViewerDidAndTheDialogSaysSo) {
    const TDialogCase& c = GetParam();
    const std::string source = write_file(std::string("docs/") + c.file, "first draft\n");
    const std::string encrypted =
        encrypt_item('f', source, c.method, c.method == 'S' ? std::u16string(SECRET) : u"Ann-Lee-");
    std::filesystem::remove(source);
    const std::string before = read_file(encrypted);
    set_viewer(c.viewer);
    FILE_idle = c.file_idle;
    TDecryptDialog* d = open_decrypt('f', encrypted);
    if (c.method == 'S')
        type_decrypt_key(d, SECRET);
    control<TButton>(d, u"pViewEdit")->Click();
    EXPECT_EQ(d->ModalResult(), c.closed) << shown();
    if (c.told) {
        EXPECT_EQ(str(control<TLabel>(d, u"pMessage")->Caption().c_str()), c.told);
    }
    if (c.edited) {
        const std::u16string key = c.method == 'S' ? std::u16string(SECRET) : u"Ann-Lee-_vkey.zve";
        EXPECT_EQ(read_file(decrypt(std::filesystem::path(encrypted).u16string(), key)), "rewritten");
    } else {
        EXPECT_EQ(read_file(encrypted), before);
    }
    // The plain copy went wherever the run ended; nothing of it is left in the open.
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_TRUE(work_folders().empty());
    EXPECT_TRUE(OPEN_file.IsEmpty());
    destroy_object(d);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TViewEditDialog,
    ::testing::Values(TDialogCase{"unchanged", 'S', "notes.txt", "view 300", 0, mrOk, nullptr, false},
                      TDialogCase{"edited", 'S', "notes.txt", "edit 400 rewritten", 0, mrOk, nullptr, true},
                      TDialogCase{"editedPublicKey", 'A', "notes.txt", "edit 400 rewritten", 0, mrOk, nullptr, true},
                      TDialogCase{"tooLong", 'S', "notes.txt", "wait", 1, mrNone,
                                  u"The view/edit window has been closed because it was open too long.", false},
                      TDialogCase{"notOpenable", 'S', "tool.sh", "view 300", 0, mrNone, u"", false}),
    [](const ::testing::TestParamInfo<TDialogCase>& i) { return std::string(i.param.name); });

} // namespace
