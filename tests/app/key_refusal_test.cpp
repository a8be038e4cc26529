// The dialogs that take a key refuse one the cipher cannot take in the words of the key
// box's note, never with a report from the engine; a damaged public key is refused in plain
// words and nothing is written; the decrypt dialog asks about a name the container holds
// before anything is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/decrypt/decrypt_dialog.h"
#include "app/encrypt/create_keys_dialog.h"
#include "forms/ui/vcl_ui_service.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_vars.h"
#include "tests/app/decrypt_fixture.h"
#include "tests/app/dialog_peers.h"
#include "tests/support/form_control.h"

namespace {

namespace fs = std::filesystem;

// The checks compare the whole balloon text with this, so the table entry and the list of
// characters after it must both match to the letter, line breaks included.
std::u16string bad_key_words() { return str(emsG[319]) + u"\nDon't type blanks or\nthese characters: {}%()\\="; }

// Puts text into a key box as it stands, past the box's own cleaning as a text that the
// platform hands over in one piece could come.
void put_key(TEdit* box, const String& text) {
    // With the handler off, SetCaption cannot run it, and the blank or the tab in the text is
    // still there when OK is pressed. The handler goes back on afterwards, so the box works as
    // usual for whatever follows.
    const TNotifyEvent handler = box->OnChange;
    box->OnChange = nullptr;
    box->SetCaption(text);
    box->OnChange = handler;
}

// The three keys differ only in their ninth character: a blank, a letter outside ASCII and a tab.
// The other twelve are the same, so a difference in the outcome comes from that character.
const char16_t* const BAD_KEYS[] = {u"Zq7#mK2p Xw9!", u"Zq7#mK2p\u00e9Xw9!", u"Zq7#mK2p\tXw9!"};

class TKeyRefusalTest : public TDecryptTest {};

// Two kinds of item, two methods and three keys make twelve dialogs, each opened afresh. One
// plain.txt serves all the file rounds, because a refused key must leave it as it was.
TEST_F(TKeyRefusalTest, TheEncryptDialogRefusesAKeyTheCipherCannotTake) {
    const std::string file = write_file("plain.txt", CONTENT_TEXT);
    for (const char kind : {'f', 'T'}) {
        for (const char method : {'S', 'C'}) {
            for (const char16_t* key : BAD_KEYS) {
                SCOPED_TRACE(std::string(1, kind) + method + " " + to_utf8(key));
                // The method is a global setting, so it is set before the dialog is opened.
                ENCRYPT_type = method;
                // A text item has no file: the dialog opens without a path and takes its text from
                // the pText box.
                TEncryptDialog* d = open(kind, kind == 'T' ? "" : file);
                if (kind == 'T')
                    control<TMemo>(d, u"pText")->SetCaption(u"a line to keep");
                put_key(control<TEdit>(d, u"pPassword"), key);
                // Boxes told before this point must not count; after this, an empty list speaks
                // for the press of OK alone.
                ui_->boxes.clear();
                press_ok(d);
                EXPECT_EQ(str(balloon(d).c_str()), bad_key_words());
                // mrNone means that the dialog is still open, so the user can mend the key and
                // press OK again.
                EXPECT_EQ(d->ModalResult(), mrNone);
                EXPECT_TRUE(ui_->boxes.empty()) << shown();
                if (kind == 'T') {
                    // The refusal must not cost the user the text already typed.
                    EXPECT_EQ(control<TMemo>(d, u"pText")->Caption(), u"a line to keep");
                }
                destroy_object(d);
            }
        }
    }
    // One look after the loops is enough, since nothing in them removes a container: plain.txt
    // would have become plain_txt.zve in any of the file rounds. The history count is the same one
    // the damaged key test expects, where nothing is encrypted either.
    EXPECT_FALSE(fs::exists(folder / "plain_txt.zve"));
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(TKeyRefusalTest, TheDecryptAndKeyPairDialogsRefuseItToo) {
    // encrypt_item gives back the path of the container it made. These three are made with good
    // keys before the loop, so that a refusal below is about the typed key and not about the item.
    const std::string secret = encrypt_item('f', write_file("docs/report.txt", CONTENT_TEXT), 'S', SECRET);
    const std::string block = encrypt_item('T', TEXT_LINE, 'S', SECRET);
    make_pair("Al-1");
    const std::string asym = encrypt_item('f', write_file("letter.txt", CONTENT_TEXT), 'A', u"Al-1");
    // The originals are removed while their containers stay. A file found under either name at the
    // end could then only have come from a decryption.
    fs::remove(folder / "docs/report.txt");
    fs::remove(folder / "letter.txt");
    for (const char16_t* key : BAD_KEYS) {
        SCOPED_TRACE(to_utf8(key));
        // A secret key, for a file and for a text block; a creation key typed where the
        // stored private keys would be tried.
        for (const std::string& item : {secret, std::string(), asym}) {
            // The entry without a path stands for the text block: that dialog opens in text mode,
            // and the path of the block is put into its pText box instead.
            TDecryptDialog* d = item.empty() ? open_decrypt('T') : open_decrypt('f', item);
            if (item.empty())
                control<TMemo>(d, u"pText")->SetCaption(fs::path(block).u16string());
            put_key(control<TEdit>(d, u"pPassword"), key);
            ui_->boxes.clear();
            press_ok(d);
            // The item's path goes into the failure message, because the trace names only the key
            // and three items share it.
            EXPECT_EQ(str(balloon(d).c_str()), bad_key_words()) << item;
            EXPECT_EQ(d->ModalResult(), mrNone);
            EXPECT_TRUE(ui_->boxes.empty()) << shown();
            destroy_object(d);
        }
        // The key pair dialog has no owner, so it has to be destroyed by hand at the end of the
        // round.
        auto* k = create_form<TCreateKeysDialog>(nullptr);
        k->Show();
        // The creation key is chosen before the text is put in, so that the press of OK meets a
        // key typed for that choice.
        control<TRadioButton>(k, u"pCreationKey")->SetChecked(true);
        put_key(control<TEdit>(k, u"pPassword"), key);
        control<TButton>(k, u"pOk")->Click();
        EXPECT_EQ(str(balloon(k).c_str()), bad_key_words());
        EXPECT_EQ(k->ModalResult(), mrNone);
        destroy_object(k);
    }
    // Nothing was written in any round: neither of the removed originals is back, and there is no
    // new .bkey file, the kind in which a public key is kept.
    EXPECT_FALSE(fs::exists(folder / "docs/report.txt"));
    EXPECT_FALSE(fs::exists(folder / "letter.txt"));
    EXPECT_FALSE(fs::exists(folder / "Ann-Lee-1.bkey"));
}

// Here the typed key plays no part: the fault lies in the stored public key, so it is told in a
// message box and the key box gets no balloon.
TEST_F(TKeyRefusalTest, ADamagedPublicKeyIsToldAndNothingIsWritten) {
    make_pair("Bob-1");
    KEYS_backed_up = true;
    ENCRYPT_type = 'A';
    const fs::path pub = folder / "Bob-1.bkey";
    std::string bytes = read_file(pub);
    // Flipping the lowest bit of the middle byte, 0x41 to 0x40 for instance, changes the content
    // but not the length, so the damage cannot be told from the size of the file.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
    // Binary mode keeps the bytes exactly as they are. The unnamed stream is closed at the end of
    // this statement, so the whole file is on disk before a dialog reads it.
    std::ofstream(pub, std::ios::binary | std::ios::trunc) << bytes;
    const std::string file = write_file("plain.txt", CONTENT_TEXT);
    for (const char kind : {'f', 'T'}) {
        SCOPED_TRACE(kind);
        TEncryptDialog* d = open(kind, kind == 'T' ? "" : file);
        if (kind == 'T')
            control<TMemo>(d, u"pText")->SetCaption(u"a line to keep");
        else
            control<TCheckBox>(d, u"pEraseOriginal")->SetChecked(true); // the original must stay all the same
        ui_->boxes.clear();
        press_ok(d);
        // This has to stop the test when it fails, as the next line reads the first box.
        ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
        const std::u16string told = ui_->boxes[0].text;
        // rfind with a start position of 0 finds a match only at the very beginning, so this asks
        // whether the text starts so. What follows the opening bracket, the reason, is left free.
        EXPECT_EQ(told.rfind(str(emsG[324]) + u"The public key file:\n   Bob-1.bkey\nis damaged (", 0), 0u)
            << to_utf8(told);
        EXPECT_NE(told.find(u"nothing has been encrypted"), std::u16string::npos);
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(balloon(d), String());
        if (kind == 'T') {
            EXPECT_EQ(control<TMemo>(d, u"pText")->Caption(), u"a line to keep");
        }
        destroy_object(d);
    }
    // Reading back the full content shows both that the file is still there and that it was not
    // overwritten.
    EXPECT_EQ(read_file(file), CONTENT_TEXT); // the erase box was on
    EXPECT_FALSE(fs::exists(folder / "plain_txt.zve"));
    EXPECT_EQ(history().size(), 1u);
}

// A container sent as "holiday_jpg.zve" that holds ".bash_login", decrypted beside itself:
// the question comes first, on the real message box, and No writes nothing.
TEST_F(TKeyRefusalTest, TheDecryptDialogAsksAboutADotNameBeforeWriting) {
    use_real_metrics();
    fs::create_directories(folder / "mail");
    const std::string made = encrypt_item('f', write_file("mail/.bash_login", "echo hello\n"), 'S', SECRET);
    fs::remove(folder / "mail/.bash_login");
    fs::create_directories(folder / "home");
    // By the naming seen above, plain.txt to plain_txt.zve, this name promises a holiday.jpg,
    // while the name stored in the container is still .bash_login. That difference is what the
    // question is about.
    const fs::path sent = folder / "home/holiday_jpg.zve";
    fs::rename(made, sent);
    OVER_write_zve = false;

    // The scripted service is taken out and kept, and the real one is installed in its place, so
    // that the question appears as a real box.
    std::unique_ptr<TUiService> scripted = set_ui_service(nullptr);
    install_vcl_ui_service();
    // The destructor puts the scripted service back on every way out, a failed ASSERT included. It
    // holds a reference, which is good because the pointer is declared before it and so outlives
    // it.
    struct TBack {
        std::unique_ptr<TUiService>& service;
        ~TBack() { (void)set_ui_service(std::move(service)); }
    } back{scripted};
    // These are the standard button codes, 7 for No and 6 for Yes. No has to go first: it expects
    // the container to be alone in the folder, and Yes leaves a decrypted file there.
    for (const int answer : {7, 6}) {
        SCOPED_TRACE(answer);
        TDecryptDialog* d = open_decrypt('f', sent.string());
        type_decrypt_key(d, SECRET);
        // The screenshot is taken in the No round; the question is the same in both.
        const std::string png = answer == 7 ? (build_folder / "decrypt_stored_name_question.png").string() : "";
        // The answers must be in place before OK is pressed, because the box opens and is answered
        // within that call.
        TBoxAnswers boxes({{answer, png}});
        press_ok(d);
        // The lines below read the first box, so the test cannot go on without one.
        ASSERT_FALSE(boxes.seen().empty());
        EXPECT_EQ(boxes.seen()[0].title, u"Check the Name:");
        const String& seen = boxes.seen()[0].text;
        EXPECT_NE(seen.find(u"The encrypted file was originally named:"), String::npos) << to_utf8(seen);
        EXPECT_NE(seen.find(u"but has been renamed to:\n   " + sent.u16string()), String::npos);
        EXPECT_NE(seen.find(u"starts with a dot"), String::npos);
        EXPECT_NE(seen.find(u"Decrypt it as:\n   " + (folder / "home/.bash_login").u16string()), String::npos);
        if (answer == 7) {
            // After No there must be no second question and no new file, and the dialog stays
            // open. After Yes the number of boxes is not checked, just the decrypted content.
            EXPECT_EQ(boxes.seen().size(), 1u);
            EXPECT_EQ(files_below(folder / "home"), std::vector<std::string>{"holiday_jpg.zve"});
            EXPECT_EQ(d->ModalResult(), mrNone);
        } else {
            EXPECT_EQ(read_file(folder / "home/.bash_login"), "echo hello\n");
        }
        destroy_object(d);
    }
}

} // namespace
