// View/Edit of an item encrypted with a creation key, against the suite's test application:
// the edit is encrypted again with the public key made from the creation key, and nothing of
// the creation key is kept anywhere.

#include "platform/vcl/tedit.h"
#include "records/program/settings_vars.h"
#include "tests/app/dialog_peers.h"
#include "tests/app/view_edit_fixture.h"
#include "tests/support/form_control.h"

namespace {

TEST_F(TViewEditRunTest, AnEditOfACreationKeyItemIsEncryptedAgainForTheSameKey) {
    const std::string source = write_file("docs/notes.txt", "first draft\n");
    const std::string encrypted = encrypt_item('f', source, 'C', CREATION);
    std::filesystem::remove(source);
    set_viewer("edit 400 rewritten");
    TDecryptDialog* d = open_decrypt('f', encrypted);
    type_decrypt_key(d, CREATION);
    control<TButton>(d, u"pViewEdit")->Click();
    EXPECT_EQ(d->ModalResult(), mrOk) << shown() << to_utf8(control<TLabel>(d, u"pMessage")->Caption());
    destroy_object(d);
    // The edited file decrypts with the private key of the same creation key.
    EXPECT_EQ(read_file(decrypt(std::filesystem::path(encrypted).u16string(),
                                std::filesystem::path(derived_private(CREATION)).u16string())),
              "rewritten");
    EXPECT_TRUE(work_folders().empty());
    EXPECT_FALSE(std::filesystem::exists(source));
    const std::string settings = settings_bytes();
    const std::u16string key(CREATION);
    EXPECT_EQ(settings.find(std::string(key.begin(), key.end())), std::string::npos);
    EXPECT_TRUE(OPEN_file.IsEmpty());
}

} // namespace
