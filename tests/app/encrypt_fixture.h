#pragma once

// Encrypt-dialog tests: the program's records in a working folder below the build folder,
// a master password, the message table, and helpers that make key pairs, items to
// encrypt and read back what the engine and the history hold.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/encrypt/encrypt_dialog.h"
#include "tests/app/main_fixture.h"

class TEncryptTest : public TAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    struct TEntry {
        std::u16string action, path, key;
    };
    std::vector<TEntry> history() const;
    // The history key deciphered under the master password.
    static std::u16string deciphered(const std::u16string& stored);

    // A key pair of that name in the working folder ("<name>.bkey", "<name>_vkey.zve"),
    // from the creation key or at random.
    void make_pair(const std::string& name, const char16_t* creation_key = nullptr);
    // The private-key container of a creation key, made again from the key.
    std::string derived_private(const char16_t* creation_key);
    std::string write_file(const std::string& relative, const std::string& bytes);
    static std::string read_file(const std::filesystem::path& p);
    // Decrypts an encrypted file or folder into a new folder; the result's path, empty on
    // failure (with the reason in the trace).
    std::string decrypt(const std::u16string& encrypted, const std::u16string& key);

    // A dialog of the kind on the item, chosen in its own picker first (none for text).
    TEncryptDialog* open(char kind, const std::string& item = "");
    // A dialog of the kind with the item typed into its name box: what a user gives that the
    // picker cannot show, a missing file or a link's own path.
    TEncryptDialog* open_typed(char kind, const std::string& item);
    static void type_key(TEncryptDialog* d, const String& key);
    static void press_ok(TEncryptDialog* d);
    static String balloon(TBaseForm* d);
    // Entries of the temporary folder that a creation-key run leaves.
    int creation_folders() const;
    // The build folder's PNG of the form, once it shows each of the texts.
    // The band the dialog keeps above its buttons for a balloon it may show is no empty strip.
    void screenshot(TForm* form, const std::string& name, std::initializer_list<std::u16string> texts) const;

private:
    // The temporary folder is the test's own, so what it counts there is what this test left.
    std::filesystem::path temp_;
    std::optional<std::string> saved_tmpdir_;
};

inline constexpr char16_t MASTER[] = u"Master-pw-2026";
inline constexpr char16_t SECRET[] = u"Zq7#mK2p!Xw9";
inline constexpr char16_t CREATION[] = u"Kx8$vQ2#nLr4";
inline constexpr char CONTENT_BYTES[] = "The quick brown fox\x00\x01\xff jumps over the lazy dog.\n";
inline const std::string CONTENT_TEXT(CONTENT_BYTES, sizeof CONTENT_BYTES - 1);
