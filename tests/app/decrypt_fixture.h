#pragma once

// Decrypt-dialog tests: containers and text blocks made through the real encrypt dialog,
// the decrypt dialog opened on them through its picker, and what it showed on the way.

#include <string>
#include <vector>

#include "app/decrypt/decrypt_dialog.h"
#include "tests/app/encrypt_fixture.h"
#include "tests/support/form_control.h"

class TDecryptTest : public TEncryptTest {
protected:
    void TearDown() override;

    // Encrypts the item (a path, or the text for 'T') with the encrypt dialog: method 'S'
    // under the key, 'A' under the public key of that name, 'C' under the creation key.
    // The container's path, or the text block.
    std::string encrypt_item(char kind, const std::string& item, char method, const std::u16string& key);
    // A dialog of the kind on the item, chosen in its own picker first (none for text).
    TDecryptDialog* open_decrypt(char kind, const std::string& item = "");
    static void type_decrypt_key(TDecryptDialog* d, const String& key);
    using TEncryptTest::press_ok;
    static void press_ok(TDecryptDialog* d) { control<TButton>(d, u"pOk")->Click(); }
    // The texts pMessage held whenever the dialog let pending messages through.
    std::vector<std::u16string> sliced_messages;
    void watch_messages(TDecryptDialog* d);
    // Every file below the folder, relative paths, sorted.
    std::vector<std::string> files_below(const std::filesystem::path& where) const;
};

inline constexpr char TEXT_LINE[] = "A line of text to keep secret";
