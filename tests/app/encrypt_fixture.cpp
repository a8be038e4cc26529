/*
 * Gives the encrypt-dialog tests their surroundings: SetUp points TMPDIR at a scratch folder
 * inside the working folder, makes the program records and sets the globals, and TearDown puts the
 * environment back. The key helpers build pairs with the program's own key routines. The dialog
 * helpers open a form, fill its boxes and press its button, and decrypt() and history() then read
 * the outcome back from disk rather than from the dialog. The base SetUp runs first because the
 * paths here start from folder.
 */
#include "tests/app/encrypt_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/encrypt/creation_key.h"
#include "crypto/container/container.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/pubkey/keypair/key_pair.h"
#include "forms/dialogs/blink_dialog.h"
#include "forms/strings/message_table_load.h"
#include "foundation/files/file_utils.h"
#include "foundation/ui/program_globals.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "records/physical_file.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"
#include "tests/app/dialog_peers.h"
#include "tests/forms/shown_texts.h"
#include "tests/support/base_form_peer.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

void TEncryptTest::SetUp() {
    TAppTest::SetUp();
    // The value is copied because setenv may invalidate the pointer getenv returned. An unset
    // variable leaves the optional empty, so TearDown can tell unset from empty.
    if (const char* t = std::getenv("TMPDIR"))
        saved_tmpdir_ = t;
    temp_ = folder / "scratch";
    std::filesystem::create_directory(temp_);
    ::setenv("TMPDIR", temp_.c_str(), 1);
    make_program_records(folder);
    exe_namE = (folder / "zelvane").u16string().c_str();
    // A fatal failure here makes gtest skip the test body but still run TearDown, so TMPDIR has
    // already been saved by this point.
    ASSERT_TRUE(read_perm());
    TString h(u"History.phf");
    ASSERT_TRUE(write_history_record(h));
    load_string_table();
    // The same password is used by deciphered(), which is how a test can compare a stored history
    // key with the one it typed.
    master_pW = MASTER;
    profile_namE = u"Ann Lee";
    lost_msg_showN = false;
}

void TEncryptTest::TearDown() {
    lost_msg_showN = false;
    profile_namE = u"";
    if (saved_tmpdir_)
        ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    TAppTest::TearDown();
}

std::vector<TEncryptTest::TEntry> TEncryptTest::history() const {
    TPhysicalFile f;
    std::vector<TEntry> entries;
    // A history that cannot be opened reads as no entries, with no failure reported.
    if (!f.Open((folder / "History.phf").u16string().c_str(), 'I', nullptr))
        return entries;
    TString action, where, key;
    f.LinkVar(action, "ACTION", NO_SCREEN_FIELD, nullptr, nullptr);
    f.LinkVar(where, "PATH", NO_SCREEN_FIELD, nullptr, nullptr);
    f.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
    // Each read refills the three linked strings, so their text is copied into an entry before the
    // next read.
    while (f.Read(NEXT_REC))
        entries.push_back({str(action), str(where), str(key)});
    f.Close();
    return entries;
}

std::u16string TEncryptTest::deciphered(const std::u16string& stored) {
    TString text(stored.c_str());
    TString key(MASTER);
    // The key is deciphered in place. The marker makes a refused key fail a comparison visibly.
    return decrypt_key(text, key, true) ? str(text) : u"<refused>";
}

void TEncryptTest::make_pair(const std::string& name, const char16_t* creation_key) {
    TKeyPair pair;
    TString error;
    TString key(creation_key ? creation_key : u"");
    // A null pointer, not an empty key, is what asks for a random pair.
    ASSERT_TRUE(make_key_pair(pair, creation_key ? &key : nullptr, error)) << to_utf8(str(error));
    ASSERT_GT(save_public_key(pair, (folder / (name + ".bkey")).u16string().c_str()), 0);
    ASSERT_GT(save_private_key(pair, u""), 0);
    TString priv((folder / (name + ".vkey")).u16string().c_str());
    ASSERT_TRUE(encrypt_private(priv, error)) << to_utf8(str(error));
}

std::string TEncryptTest::derived_private(const char16_t* creation_key) {
    TKeyPair pair;
    TString error;
    // EXPECT is used because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(creation_key_pair(pair, TString(creation_key), error));
    EXPECT_GT(save_private_key(pair, u""), 0);
    TString priv((folder / "derived.vkey").u16string().c_str());
    EXPECT_TRUE(encrypt_private(priv, error)) << to_utf8(str(error));
    // The container's name turns the dot into an underscore: derived.vkey gives derived_vkey.zve.
    return (folder / "derived_vkey.zve").string();
}

std::string TEncryptTest::write_file(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p = folder / relative;
    std::filesystem::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are written before the
    // path is returned.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

std::string TEncryptTest::read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    // A missing file and an empty one both come back as an empty string.
    out << in.rdbuf();
    return out.str();
}

std::string TEncryptTest::decrypt(const std::u16string& encrypted, const std::u16string& key) {
    // The counter lasts for the whole process, so results of the same name never meet: the first
    // call uses decrypted-1, the next decrypted-2.
    static int n = 0;
    const std::filesystem::path out = folder / ("decrypted-" + std::to_string(++n));
    std::filesystem::create_directories(out);
    TString to(out.u16string().c_str());
    TString path(encrypted.c_str());
    TString k(key.c_str());
    TString error;
    // path goes in as the encrypted item and comes out as the decrypted one.
    if (!decrypt_file(to, path, k, true, error, nullptr)) {
        ADD_FAILURE() << "decrypt: " << to_utf8(str(error));
        return "";
    }
    return std::filesystem::path(str(path)).string();
}

TEncryptDialog* TEncryptTest::open(char kind, const std::string& item) {
    auto* d = create_form<TEncryptDialog>(nullptr, kind);
    // Without an item no picker runs, which open_typed relies on to fill the name box itself.
    if (!item.empty()) {
        EXPECT_TRUE(pick([d] { return d->Browse(); }, item)) << "the picker did not take " << item;
    }
    d->Show();
    Application->ProcessMessages();
    return d;
}

TEncryptDialog* TEncryptTest::open_typed(char kind, const std::string& item) {
    TEncryptDialog* d = open(kind);
    control<TEdit>(d, u"pFromName")->SetCaption(std::filesystem::path(item).u16string());
    return d;
}

void TEncryptTest::type_key(TEncryptDialog* d, const String& key) {
    d->SetActiveControl(control<TEdit>(d, u"pPassword"));
    type_text(control<TEdit>(d, u"pPassword"), key);
}

void TEncryptTest::press_ok(TEncryptDialog* d) { control<TButton>(d, u"pOk")->Click(); }

String TEncryptTest::balloon(TBaseForm* d) {
    if (!d->BalloonShown() || !TBaseFormPeer::balloon_label(*d))
        return String();
    // The balloon's own close mark follows the message.
    String text;
    for (char16_t c : TBaseFormPeer::balloon_label(*d)->Caption())
        if (c != u'\r')
            text += c;
    const String mark = u"     [Close]";
    // The size test keeps the unsigned subtraction from wrapping on a short text. The mark is 12
    // characters, so a caption of 30 is cut to 18.
    if (text.size() >= mark.size() && text.compare(text.size() - mark.size(), mark.size(), mark) == 0)
        text.resize(text.size() - mark.size());
    return text;
}

int TEncryptTest::creation_folders() const {
    int n = 0;
    std::error_code ec;
    // With the error code, a folder that cannot be listed counts as zero instead of throwing.
    // rfind from position 0 is a prefix test, and each match adds 1.
    for (const auto& e : std::filesystem::directory_iterator(temp_, ec))
        n += e.path().filename().string().rfind("zv-key-", 0) == 0;
    return n;
}

void TEncryptTest::screenshot(TForm* form, const std::string& name, std::initializer_list<std::u16string> texts) const {
    Application->ProcessMessages();
    // The picture is of the message as it stays once its blinking is over: a busy machine
    // would otherwise take it in whatever blink its timer was at.
    if (auto* blink = dynamic_cast<TBlinkMsgDialog*>(form))
        for (int tick = 0;
             tick < 100 && control<TTimer>(blink, u"pTimer") && control<TTimer>(blink, u"pTimer")->Enabled(); ++tick)
            control<TTimer>(blink, u"pTimer")->Tick();
    EXPECT_TRUE(shows(form, texts)) << name;
    // A form not derived from TBaseForm has no such band and keeps the bare 40; a band of 30 would
    // make it 70.
    const auto* base = dynamic_cast<TBaseForm*>(form);
    expect_finished_look(form, name, (build_folder / (name + ".png")).string(), {},
                         40 + (base ? TBaseFormPeer::floor_band(*base) : 0));
}
