// The encrypt dialog on its real widgets: each kind under each method, decrypted again by
// the engine; the history, the extra copy, the flags; every refusal as its balloon.

#include <gtest/gtest.h>

#include <fstream>

#include "app/encrypt/original_told.h"
#include "crypto/textblock/text_block.h"
#include "foundation/diag/message_table.h"
#include "foundation/passwords/password_checks.h"
#include "foundation/ui/program_globals.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"
#include "tests/app/dialog_peers.h"
#include "tests/app/encrypt_fixture.h"
#include "tests/support/balloon_room_check.h"
#include "tests/support/form_control.h"

namespace {

// Takes the expected wording from the program's own message table by number, so the tests below
// check which message was shown and need no change when only its wording does.
std::u16string msg(int id) { return str(emsG[id]); }

// Each case opens its own dialog, encrypts through the Encrypt button and then decrypts what came
// out with the key that belongs to the method. The two letters of a code are the kind (f file, F
// folder, T text) and the method (S secret key, A public key, C creation key); the same two
// letters are expected as the action in the history, so "FC" is a folder under a creation key.
TEST_F(TEncryptTest, EachKindUnderEachMethodDecryptsToTheSameBytes) {
    struct Case {
        char kind;
        char method;
        const char* code;
    };
    const Case cases[] = {
        {'f', 'S', "fS"}, {'f', 'A', "fA"}, {'f', 'C', "fC"}, {'F', 'S', "FS"}, {'F', 'A', "FA"},
        {'F', 'C', "FC"}, {'T', 'S', "TS"}, {'T', 'A', "TA"}, {'T', 'C', "TC"},
    };
    make_pair("Bob-1");
    // Method C encrypts with a public key created from CREATION, so what opens the container is
    // not CREATION itself but the private key derived from it. It is derived once here, before the
    // loop, and used for the three C cases.
    const std::string creation_private = derived_private(CREATION);
    const std::string bob_private = (folder / "Bob-1_vkey.zve").string();
    // With this false, a press under method A ends in the backup reminder and nothing is
    // encrypted, as the refusal test further down shows.
    KEYS_backed_up = true;
    // Counted before the first dialog and compared after the last, so a folder left by any of the
    // C cases shows up as a difference at the end.
    const int temp_before = creation_folders();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ENCRYPT_type = c.method;
        // A fresh name for each case (item1, item2 and so on) keeps the containers apart: a
        // container already standing under the same name would bring up the question about
        // replacing it.
        const std::string name = "item" + std::to_string(++n);
        std::string item;
        if (c.kind == 'f')
            item = write_file(name + ".txt", CONTENT_TEXT);
        else if (c.kind == 'F') {
            write_file(name + "/a.txt", CONTENT_TEXT);
            // The path returned for b.bin is overwritten on the next line, because the item to
            // encrypt is the folder that holds both files. The file in a subfolder makes the case
            // cover nested content too.
            item = write_file(name + "/sub/b.bin", "second");
            item = (folder / name).string();
        }
        TEncryptDialog* d = open(c.kind, item);
        if (c.kind == 'T')
            control<TMemo>(d, u"pText")->SetCaption(u"A line of text to keep secret");
        // Under A no key is typed, since the public key comes from the list; Bob-1 is the only
        // pair made here, which is why the checks below can expect its name.
        if (c.method != 'A')
            type_key(d, c.method == 'S' ? SECRET : CREATION);
        // Clearing here makes boxes[0] the result box of this press. Only a minimum of one box is
        // asked for afterwards, because the first success of a run is followed by a second box
        // about losing the key.
        ui_->boxes.clear();
        press_ok(d);
        ASSERT_EQ(balloon(d), String()) << shown();
        ASSERT_GE(ui_->boxes.size(), 1u);
        // What decryption is given differs by method: the typed key itself for S, but the path of
        // a private key file for A and C.
        const std::u16string key = c.method == 'S'   ? std::u16string(SECRET)
                                   : c.method == 'A' ? std::filesystem::path(bob_private).u16string()
                                                     : std::filesystem::path(creation_private).u16string();
        const std::u16string result = ui_->boxes[0].text;
        if (c.kind == 'T') {
            // Text leaves the dialog open, with the encrypted block standing in the memo in place
            // of what was typed; a file or a folder closes it with mrOk.
            EXPECT_EQ(d->ModalResult(), mrNone);
            EXPECT_EQ(result.rfind(u"The text has been encrypted", 0), 0u) << to_utf8(result);
            EXPECT_NE(result.find(u"\nand copied to the clipboard"), std::u16string::npos);
            const String block = control<TMemo>(d, u"pText")->Caption();
            EXPECT_EQ(Clipboard()->AsText(), block);
            // decrypt_str works in place: the string goes in as the block and comes out as the
            // plain text, so it is given a copy and not the caption.
            TString text(block.c_str());
            TString k(key.c_str());
            TString error;
            ASSERT_TRUE(decrypt_str(text, k, error)) << to_utf8(str(error));
            EXPECT_EQ(str(text), u"A line of text to keep secret");
        } else {
            EXPECT_EQ(d->ModalResult(), mrOk);
            const std::u16string encrypted = str(TDialogPeer::from_path(*d));
            EXPECT_NE(result.find(u":\n   " + std::filesystem::path(item).u16string() +
                                  u"\nhas been encrypted to:\n   " + encrypted),
                      std::u16string::npos)
                << to_utf8(result);
            const std::string back = decrypt(encrypted, key);
            if (c.kind == 'f') {
                EXPECT_EQ(read_file(back), CONTENT_TEXT);
            } else {
                EXPECT_EQ(read_file(std::filesystem::path(back) / "a.txt"), CONTENT_TEXT);
                EXPECT_EQ(read_file(std::filesystem::path(back) / "sub/b.bin"), "second");
            }
            EXPECT_TRUE(std::filesystem::exists(item)) << "the original stays without the erase box";
        }
        const std::u16string how = c.method == 'S'   ? u"\nwith the secret key"
                                   : c.method == 'A' ? u"\nwith the public key: Bob-1"
                                                     : u"\nwith the public key created from a creation key";
        EXPECT_NE(result.find(how), std::u16string::npos) << to_utf8(result);

        const TEntry last = history().back();
        // The newest entry is the last one. Building the string from the two char pointers widens
        // the two letters of the code to 16 bits, for comparison with the stored action.
        EXPECT_EQ(last.action, std::u16string(c.code, c.code + 2));
        EXPECT_EQ(last.path, c.kind == 'T' ? u"" : std::filesystem::path(item).u16string());
        if (c.method == 'A') {
            EXPECT_EQ(last.key, u"Bob-1");
        } else {
            // A typed key must not stand in the history as it was typed, yet it must be
            // recoverable: the first check asks for a stored form that differs, the second that
            // deciphering it gives the key back. A public key is stored by its plain name instead.
            EXPECT_NE(last.key, c.method == 'S' ? SECRET : CREATION);
            EXPECT_EQ(deciphered(last.key), c.method == 'S' ? SECRET : CREATION);
        }
        destroy_object(d);
    }
    EXPECT_EQ(creation_folders(), temp_before) << "a creation-key public key was left behind";
}

// Nothing is reset between the two rounds except the list of boxes, so the second round sees the
// state the first success left: two boxes in round 0, the result and the lost-key warning, and
// just the result in round 1.
TEST_F(TEncryptTest, TheLostKeyBoxComesOnlyAfterTheFirstSuccessOfARun) {
    ENCRYPT_type = 'S';
    for (int run = 0; run < 2; ++run) {
        TEncryptDialog* d = open('T');
        control<TMemo>(d, u"pText")->SetCaption(u"text");
        type_key(d, SECRET);
        ui_->boxes.clear();
        press_ok(d);
        ASSERT_EQ(ui_->boxes.size(), run == 0 ? 2u : 1u) << shown();
        if (run == 0) {
            EXPECT_EQ(ui_->boxes[1].text, msg(351) + msg(346));
        }
        destroy_object(d);
    }
}

// Overwritten on a copy-on-write disk, the original's old blocks may stay: the result says so,
// once in a run, of the folder the original was in.
TEST_F(TEncryptTest, AnEraseOnACopyOnWriteDiskSaysOnceThatOldCopiesMayStay) {
    ENCRYPT_type = 'S';
    ERASE_passes = 2;
    std::vector<std::string> asked;
    bool copy_on_write = false;
    // Answers in place of the real disk and keeps each path it was asked about. It reads
    // copy_on_write by reference, so setting the variable in the loop changes the answer for the
    // next encryption.
    copy_on_write_seam = [&](const std::string& path) {
        asked.push_back(path);
        return copy_on_write;
    };
    const std::u16string note = u"old copies of the original may stay on it";
    // The order matters. The first run is on an ordinary disk, gets no note and must not use up
    // the one telling; the second is the first on a copy-on-write disk and is told; the third has
    // the same disk and stays silent because the second already spoke.
    const struct {
        bool copy_on_write;
        bool told;
    } runs[] = {{false, false}, {true, true}, {true, false}};
    int n = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(n);
        copy_on_write = run.copy_on_write;
        const std::string file = write_file("plain" + std::to_string(++n) + ".txt", CONTENT_TEXT);
        TEncryptDialog* d = open('f', file);
        EXPECT_EQ(control<TLabel>(d, u"NumPasses")->Caption(), u"(with 2 passes)") << "hidden, it is read as well";
        control<TCheckBox>(d, u"pEraseOriginal")->SetChecked(true);
        type_key(d, SECRET);
        ui_->boxes.clear();
        press_ok(d);
        ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
        ASSERT_GE(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text.find(note) != std::u16string::npos, run.told) << to_utf8(ui_->boxes[0].text);
        destroy_object(d);
    }
    ASSERT_FALSE(asked.empty());
    // The question is put about the containing folder and not about the file, which an erase has
    // removed.
    EXPECT_EQ(asked[0], folder.string());
}

TEST_F(TEncryptTest, TheFlagsGoToTheirOwnSettingAndTheEraseBoxErases) {
    ENCRYPT_type = 'S';
    // The two random-name settings start out different so that the box shows which one it reads:
    // for a file it must open cleared although the folder setting is true.
    RANDOM_fname = false;
    RANDOM_dir_name = true;
    OVER_write = false;
    // A file with the random-name box set leaves the folder setting alone.
    const std::string file = write_file("plain.txt", CONTENT_TEXT);
    TEncryptDialog* d = open('f', file);
    TCheckBox* random_name = control<TCheckBox>(d, u"pRandomFFName");
    EXPECT_FALSE(random_name->Checked());
    random_name->SetChecked(true);
    control<TCheckBox>(d, u"pEraseOriginal")->SetChecked(true);
    // Ticking the erase box is enough to show the label with the number of passes; OK has not been
    // pressed yet.
    EXPECT_TRUE(control<TLabel>(d, u"NumPasses")->Visible());
    type_key(d, SECRET);
    ui_->boxes.clear();
    press_ok(d);
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
    // The boxes reach the settings through OK: the random-name tick in RANDOM_fname, the erase
    // tick in OVER_write.
    EXPECT_TRUE(RANDOM_fname);
    EXPECT_TRUE(RANDOM_dir_name);
    EXPECT_TRUE(OVER_write);
    EXPECT_FALSE(std::filesystem::exists(file));
    // With a random name the container must not give away the original's name, so "plain" may not
    // occur in it anywhere. The decryption below shows that the content is still recovered from
    // it.
    EXPECT_EQ(std::filesystem::path(str(TDialogPeer::from_path(*d))).filename().string().find("plain"),
              std::string::npos);
    EXPECT_NE(ui_->boxes[0].text.find(u"\nand the original one was securely erased."), std::u16string::npos);
    EXPECT_EQ(read_file(decrypt(str(TDialogPeer::from_path(*d)), SECRET)), CONTENT_TEXT);
    destroy_object(d);

    // A folder with the box cleared leaves the file setting alone.
    write_file("docs/a.txt", CONTENT_TEXT);
    d = open('F', (folder / "docs").string());
    random_name = control<TCheckBox>(d, u"pRandomFFName");
    EXPECT_TRUE(random_name->Checked());
    random_name->SetChecked(false);
    control<TCheckBox>(d, u"pEraseOriginal")->SetChecked(false);
    type_key(d, SECRET);
    press_ok(d);
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
    // Both settings were true when this dialog opened, so clearing the box must turn off the
    // folder's one and leave the file's one on. The container is then named after the folder,
    // docs.zve.
    EXPECT_FALSE(RANDOM_dir_name);
    EXPECT_TRUE(RANDOM_fname);
    EXPECT_TRUE(std::filesystem::exists(folder / "docs/a.txt"));
    EXPECT_EQ(std::filesystem::path(str(TDialogPeer::from_path(*d))).filename().string(), "docs.zve");
    destroy_object(d);
}

// Erasing the original is chosen for one encryption at a time: after a ticked erase, the next
// dialog for a file or a folder opens with it cleared, and its original stays.
TEST_F(TEncryptTest, ATickedEraseIsNotCarriedToTheNextDialog) {
    ENCRYPT_type = 'S';
    for (const char kind : {'f', 'F'}) {
        SCOPED_TRACE(kind);
        const std::string name = kind == 'f' ? "once.txt" : "once";
        // Makes the item anew on each call, since the first dialog erases it. For a folder the
        // comma operator first writes the file inside and then yields the folder's path, so both
        // branches give the string to open.
        const auto item = [&] {
            return kind == 'f' ? write_file(name, CONTENT_TEXT)
                               : (write_file(name + "/a.txt", CONTENT_TEXT), (folder / name).string());
        };
        TEncryptDialog* d = open(kind, item());
        control<TCheckBox>(d, u"pEraseOriginal")->SetChecked(true);
        type_key(d, SECRET);
        press_ok(d);
        ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
        EXPECT_FALSE(std::filesystem::exists(folder / name));
        // Takes the container away so that the second encryption of the same name does not meet it
        // and stop at the question about replacing it.
        std::filesystem::remove(std::filesystem::path(str(TDialogPeer::from_path(*d))));
        destroy_object(d);

        d = open(kind, item());
        EXPECT_FALSE(control<TCheckBox>(d, u"pEraseOriginal")->Checked());
        EXPECT_FALSE(control<TLabel>(d, u"NumPasses")->Visible());
        type_key(d, SECRET);
        press_ok(d);
        ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
        EXPECT_TRUE(std::filesystem::exists(folder / name));
        // The cleared box is what the second encryption leaves in the setting, so the true stored
        // by the first one does not survive it.
        EXPECT_FALSE(OVER_write);
        std::filesystem::remove(std::filesystem::path(str(TDialogPeer::from_path(*d))));
        destroy_object(d);
    }
}

TEST_F(TEncryptTest, TheResultIsCopiedToTheExtraFolder) {
    ENCRYPT_type = 'S';
    std::filesystem::create_directories(folder / "extra");
    EXTRA_folder = (folder / "extra").u16string().c_str();
    ASSERT_TRUE(save_zelvane_perm()); // the dialog reads the settings again
    TEncryptDialog* d = open('f', write_file("report.txt", CONTENT_TEXT));
    type_key(d, SECRET);
    press_ok(d);
    ASSERT_EQ(d->ModalResult(), mrOk);
    // The copy keeps the container's file name, which is read from the dialog because the dialog
    // chooses it. Comparing the bytes of both files shows they are the same container, without
    // decrypting either.
    const std::filesystem::path copy =
        folder / "extra" / std::filesystem::path(str(TDialogPeer::from_path(*d))).filename();
    EXPECT_EQ(read_file(copy), read_file(std::filesystem::path(str(TDialogPeer::from_path(*d)))))
        << shown() << to_utf8(str(EXTRA_folder));
    destroy_object(d);
}

// A container that is there already is replaced only when the user says Yes: Enter at the
// real question keeps it as it was.
TEST_F(TEncryptTest, EnterAtTheQuestionBeforeAContainerIsReplacedKeepsIt) {
    use_real_metrics();
    ENCRYPT_type = 'S';
    const std::string source = write_file("report.txt", CONTENT_TEXT);
    // This first encryption finds out which path the dialog chooses for the container, kept in
    // made. It also runs before the real boxes are switched on below, so its result and the
    // lost-key box do not wait for an answer.
    TEncryptDialog* d = open('f', source);
    type_key(d, SECRET);
    press_ok(d);
    ASSERT_EQ(d->ModalResult(), mrOk) << shown();
    const std::filesystem::path made(str(TDialogPeer::from_path(*d)));
    destroy_object(d);
    const TRealBoxes real_boxes;
    struct TCase {
        const char* what;
        int answer;
        bool replaced;
    };
    const TCase cases[] = {{"Enter", PRESS_ENTER, false}, {"Yes", mb::IDYES, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // What stands there is the user's, whatever it holds.
        const std::string before = "the user's file";
        // Written again for each case, so both start from the same known content and a changed
        // file can only come from that case's press. Enter must leave these exact bytes; Yes must
        // put something else there.
        std::ofstream(made, std::ios::binary | std::ios::trunc) << before;
        // A picture is asked for only in the Enter case, where the question is left on its
        // default; an empty name means none for Yes.
        const std::string png = c.answer == PRESS_ENTER ? (build_folder / "encrypt_file_exists_box.png").string() : "";
        TBoxAnswers boxes({{c.answer, png}});
        d = open('f', source);
        type_key(d, SECRET);
        press_ok(d);
        ASSERT_FALSE(boxes.seen().empty());
        EXPECT_EQ(boxes.seen()[0].title, u"File Exists:");
        EXPECT_NE(boxes.seen()[0].text.find(made.u16string()), String::npos);
        EXPECT_EQ(read_file(made) != before, c.replaced);
        destroy_object(d);
    }
}

// Once the checks have passed, the boxes that follow stand over a dialog that no longer
// warns about the key: the balloon of an earlier try has gone and the red note on typing a
// key stands aside. A dialog that stays after No has its note back and no balloon.
TEST_F(TEncryptTest, TheBoxesAfterTheChecksStandOverNoWarningAboutTheKey) {
    ENCRYPT_type = 'S';
    const std::string source = write_file("report.txt", CONTENT_TEXT);
    // The name the container of report.txt gets here, with the dot before txt turned into an
    // underscore. A file put there before OK is what makes the dialog ask.
    const std::filesystem::path there = folder / "report_txt.zve";
    struct TCase {
        const char* what;
        int answer;
        bool replaced;
    };
    const TCase cases[] = {{"No", mb::IDNO, false}, {"Yes", mb::IDYES, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the lost-key box back for each case, so that the count of three boxes after Yes
        // does not depend on what was encrypted earlier in the run.
        lost_msg_showN = false;
        std::ofstream(there, std::ios::binary | std::ios::trunc) << "the user's file";
        TEncryptDialog* d = open('f', source);
        const auto* note = control<TLabel>(d, u"pMessage");
        const String hint = note->Caption();
        ASSERT_NE(hint.find(msg(319)), String::npos);
        // OK without a key, then the key typed and OK again while that balloon still shows.
        press_ok(d);
        ASSERT_EQ(balloon(d), msg(319));
        // With the timer stopped, the balloon cannot go away on its own. If none is seen under the
        // boxes later, its delay running out is not the reason.
        control<TTimer>(d, u"pDelay")->SetEnabled(false);
        type_key(d, SECRET);

        // The dialog as it stands under each box, looked at while the box waits for its answer.
        struct TSeen {
            String text;
            bool balloon;
            String note;
        };
        std::vector<TSeen> seen;
        const auto* setup = control<TTimer>(d, u"Setup");
        bool looking = false;
        // press_ok does not return while a real box waits, so the looking is done from a timer
        // that runs inside the box's message loop. The dialog owns the timer, and it is switched
        // off once the press has returned.
        auto* look = new TTimer(d);
        look->SetInterval(5);
        look->OnTimer = [&](TObject*) {
            const String text = modal_box_text();
            // Three reasons to skip a tick: an earlier tick is still inside settle, which lets
            // this timer fire again; no box is up; or the box is the one already recorded, which
            // was answered but has not gone yet.
            if (looking || text.empty() || (!seen.empty() && seen.back().text == text))
                return;
            // Under the boxes that follow the work, the dialog's start-up step (still due when
            // OK came at once) gets its chance to run, as it would on a slow machine.
            looking = true;
            if (!seen.empty())
                (void)settle([&] { return !setup->Enabled(); });
            looking = false;
            // Recorded before the box is answered, because the answer closes it and lets the
            // dialog change.
            seen.push_back({text, d->BalloonShown(), note->Caption()});
            // The entry was just added, so a size of 1 means this is the first box, the question,
            // and it gets the case's answer. The boxes after it are simply acknowledged.
            answer_next_box(seen.size() == 1 ? c.answer : mb::IDOK);
        };
        {
            const TRealBoxes real_boxes;
            press_ok(d);
        }
        look->SetEnabled(false);
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(seen[0].text.find(u"already exists"), String::npos) << to_utf8(seen[0].text);
        for (const TSeen& s : seen) {
            EXPECT_FALSE(s.balloon) << "a balloon under: " << to_utf8(s.text);
            EXPECT_EQ(s.note, u"") << "the note under: " << to_utf8(s.text);
        }
        EXPECT_EQ(read_file(there) != "the user's file", c.replaced);
        if (c.replaced) {
            EXPECT_EQ(d->ModalResult(), mrOk);
            // After Yes the boxes are checked by number too, as the loop above would pass just as
            // well if one of them had never been seen.
            EXPECT_EQ(seen.size(), 3u) << "the question, the result and the lost-key box";
        } else {
            EXPECT_NE(d->ModalResult(), mrOk);
            // After No the dialog stays open for another try, so the hint must read exactly as it
            // did before the first press, and the balloon about the missing key must not return
            // with it.
            EXPECT_FALSE(d->BalloonShown()) << "the balloon came back after No";
            EXPECT_EQ(note->Caption(), hint);
        }
        destroy_object(d);
    }
}

TEST_F(TEncryptTest, EveryRefusalIsABalloonAndEncryptsNothing) {
    struct Case {
        const char* what;
        char kind;
        char method;
        const char16_t* key;
        std::u16string expected;
    };
    const std::u16string note = u"\nDon't type blanks or\nthese characters: {}%()\\=";
    // The backup message is one text with a five-character placeholder, *WHAT, that is filled with
    // the kind of item. The three expected texts are built the same way from the table.
    std::u16string backup_file = msg(387), backup_folder = msg(387), backup_text = msg(387);
    backup_file.replace(backup_file.find(u"*WHAT"), 5, u"file");
    backup_folder.replace(backup_folder.find(u"*WHAT"), 5, u"folder");
    backup_text.replace(backup_text.find(u"*WHAT"), 5, u"text block");
    // Each row is meant to fail for one reason. The lengths sit just outside the accepted 9 to 45:
    // 8 is too short and 46 too long. "abcd1234A" has exactly 9 characters, so it passes the
    // length and is refused for its strength. The last three rows use SECRET, a good key, so that
    // only the item or the text can be refused.
    const Case cases[] = {
        {"empty key", 'f', 'S', u"", msg(319)},
        {"8 characters", 'f', 'S', u"Zq7#mK2p", msg(320)},
        {"46 characters", 'f', 'C', u"Zq7#mK2p!Xw9Zq7#mK2p!Xw9Zq7#mK2p!Xw9Zq7#mK2p!X", msg(321)},
        {"strength 5", 'f', 'S', u"abcd1234A", msg(344)},
        {"no backup, file", 'f', 'A', u"", backup_file},
        {"no backup, folder", 'F', 'A', u"", backup_folder},
        {"no backup, text", 'T', 'A', u"", backup_text},
        {"empty text", 'T', 'S', SECRET, msg(343)},
        {"empty folder", 'F', 'S', SECRET, msg(342)},
        {"encrypted file", 'f', 'S', SECRET, msg(359)},
    };
    std::filesystem::create_directories(folder / "empty");
    write_file("full/a.txt", CONTENT_TEXT);
    const std::string zve = write_file("old.zve", "x");
    const std::string file = write_file("plain.txt", CONTENT_TEXT);
    TString five(u"abcd1234A");
    // Holds the strength row to its premise: if the scoring changes and this key no longer rates
    // 5, the test stops here and not at a puzzling balloon further down.
    ASSERT_EQ(pw_strength(five), 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ENCRYPT_type = c.method;
        KEYS_backed_up = false;
        // The expected message also picks the item: the empty folder for 342 and the existing
        // container for 359. Other rows get an ordinary file or a folder with a file in it, and
        // text has no path.
        const std::string item = c.kind == 'T'            ? ""
                                 : c.expected == msg(342) ? (folder / "empty").string()
                                 : c.expected == msg(359) ? zve
                                 : c.kind == 'F'          ? (folder / "full").string()
                                                          : file;
        TEncryptDialog* d = open(c.kind, item);
        if (c.method != 'A')
            type_key(d, c.key);
        // The hint is read before OK. It asks for a key and lists the characters not to type, so
        // under a public key, where nothing is typed, it is blank.
        EXPECT_EQ(str(control<TLabel>(d, u"pMessage")->Caption().c_str()), c.method == 'A' ? u"" : msg(319) + note);
        ui_->boxes.clear();
        // Taken before the press, so that the layout with the balloon can be compared with the
        // layout without it.
        const TFormLook before = look_of(*d);
        press_ok(d);
        EXPECT_EQ(balloon(d), c.expected);
        // The backup reminder is long: it stands in room of its own, over no field or row.
        if (c.method == 'A') {
            expect_nothing_covered(*d, before);
        }
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_TRUE(ui_->boxes.empty()) << shown();
        // The count stays at one through every row, so no refused attempt has added an entry.
        EXPECT_EQ(history().size(), 1u);
        destroy_object(d);
    }
    EXPECT_FALSE(std::filesystem::exists(file + ".zve"));
    EXPECT_FALSE(std::filesystem::exists(folder / "plain.zve"));
}

// Until the keys are backed up, the dialog is laid out with the room of the balloon that asks
// for the backup: the Encrypt button stands where it stood before that balloon, for each kind.
TEST_F(TEncryptTest, TheBackupBalloonMovesNoButtonTheFirstTimeItShows) {
    std::filesystem::create_directories(folder / "full");
    write_file("full/a.txt", CONTENT_TEXT);
    const std::string file = write_file("plain.txt", CONTENT_TEXT);
    for (const char kind : {'f', 'F', 'T'}) {
        SCOPED_TRACE(kind);
        ENCRYPT_type = 'A';
        // Set before the dialog is opened, because the room for the balloon has to be in the
        // layout from the start. Both the position of the button and the height of the window are
        // then compared with what they were before the press.
        KEYS_backed_up = false;
        TEncryptDialog* d = open(kind, kind == 'f' ? file : kind == 'F' ? (folder / "full").string() : "");
        if (kind == 'T')
            control<TMemo>(d, u"pText")->SetCaption(u"text");
        auto* ok = control<TButton>(d, u"pOk");
        const int top = ok->Top(), height = d->ClientHeight();
        const TFormLook before = look_of(*d);
        press_ok(d);
        ASSERT_NE(balloon(d), u"");
        expect_nothing_covered(*d, before);
        EXPECT_EQ(ok->Top(), top);
        EXPECT_EQ(d->ClientHeight(), height);
        // Runs the balloon's timer by hand instead of waiting for it, to check that the button
        // does not move at that moment either.
        control<TTimer>(d, u"pDelay")->Tick();
        EXPECT_EQ(ok->Top(), top);
        destroy_object(d);
    }
}

// A file or folder given as a link is refused in plain words at the name box, not with a
// diagnostic from the packing; the link and what it leads to stay as they were.
TEST_F(TEncryptTest, ASourceGivenAsALinkIsRefusedInPlainWords) {
    struct Case {
        const char* what;
        char kind;
        std::string target;
        std::u16string expected;
    };
    write_file("real/a.txt", CONTENT_TEXT);
    const std::string real_file = write_file("real.txt", CONTENT_TEXT);
    const Case cases[] = {
        {"a folder", 'F', (folder / "real").string(),
         u"This is a link, not the folder itself.\nChoose the folder it leads to."},
        {"a file", 'f', real_file, u"This is a link, not the file itself.\nChoose the file it leads to."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path link = folder / (std::string("link-") + c.kind);
        std::filesystem::create_symlink(c.target, link);
        ENCRYPT_type = 'S';
        // The folder is given with a trailing slash on purpose: a path that ends in one is
        // resolved through the link to the folder behind it, so the link is harder to notice than
        // without the slash. The file's path has none.
        TEncryptDialog* d = open_typed(c.kind, link.string() + (c.kind == 'F' ? "/" : ""));
        type_key(d, SECRET);
        ui_->boxes.clear();
        press_ok(d);
        EXPECT_EQ(balloon(d), c.expected);
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_TRUE(ui_->boxes.empty()) << shown();
        destroy_object(d);
        // The refusal must leave the link a link and its target in place, with no container
        // written beside it.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_TRUE(std::filesystem::exists(c.target));
        EXPECT_FALSE(std::filesystem::exists(link.string() + ".zve"));
    }
    EXPECT_EQ(read_file(real_file), CONTENT_TEXT);
}

TEST_F(TEncryptTest, AnEncryptedItemIsToldAHundredMillisecondsAfterOpening) {
    ENCRYPT_type = 'S';
    // The upper-case suffix counts as a container too. OK is never pressed here: there is no
    // balloon right after opening, and it then comes by itself. The 20000 is a limit for a slow
    // machine, not a delay, as the wait ends once the balloon shows.
    TEncryptDialog* d = open('f', write_file("old.ZVE", "x"));
    EXPECT_EQ(balloon(d), String());
    EXPECT_TRUE(wait_until([&] { return !balloon(d).empty(); }, 20000));
    EXPECT_EQ(str(balloon(d).c_str()), msg(359));
    destroy_object(d);
}

TEST_F(TEncryptTest, EngineRefusalsFollowTheCantEncryptMessage) {
    // Gets the press past the backup reminder, so that it reaches the engine.
    KEYS_backed_up = true;
    // No public key to choose: the engine is handed an empty key path.
    ENCRYPT_type = 'A';
    TEncryptDialog* d = open('f', write_file("plain.txt", CONTENT_TEXT));
    press_ok(d);
    // In a box, whole, with no balloon over the fields.
    ASSERT_FALSE(ui_->boxes.empty());
    const std::u16string told = ui_->boxes.back().text;
    // A match at position 0 means the box begins with the general message; the size check then
    // asks for something after it, the reason for this particular failure.
    EXPECT_EQ(told.rfind(msg(324), 0), 0u) << to_utf8(told);
    EXPECT_GT(told.size(), msg(324).size());
    EXPECT_EQ(balloon(d), String());
    EXPECT_EQ(d->ModalResult(), mrNone);
    destroy_object(d);
    ui_->boxes.clear();

    // A file that is not there.
    ENCRYPT_type = 'S';
    d = open_typed('f', (folder / "missing.txt").string());
    type_key(d, SECRET);
    press_ok(d);
    // Exactly one box, the refusal: no result and no lost-key warning follow a failed encryption,
    // and the history does not grow.
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_EQ(ui_->boxes[0].text.rfind(msg(324), 0), 0u);
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_EQ(history().size(), 1u);
    destroy_object(d);
}

TEST_F(TEncryptTest, NoPublicKeysIsSaidOnceAndTwoKeysDropTheListDown) {
    ENCRYPT_type = 'S';
    TEncryptDialog* d = open('f', write_file("plain.txt", CONTENT_TEXT));
    TRadioButton* public_key = control<TRadioButton>(d, u"pAsymmetricKey");
    // Read before the public key is chosen for the first time, since choosing it with no keys
    // there widens the button to fit the longer caption.
    const int width = public_key->Width();
    // Goes back and forth three times before the last choice. Were the addition made at each
    // choice, four of them would repeat "(No public keys)" four times and double the width to 16
    // times the original; the checks allow one addition and twice the width.
    for (int i = 0; i < 3; ++i) {
        public_key->SetChecked(true);
        control<TRadioButton>(d, u"pSymmetric")->SetChecked(true);
    }
    public_key->SetChecked(true);
    const String caption = public_key->Caption();
    EXPECT_EQ(caption, u"Use an 'Asymmetric' Public Key:    (No public keys)");
    EXPECT_EQ(public_key->Width(), 2 * width);
    EXPECT_FALSE(control<TEdit>(d, u"pPassword")->Visible());
    screenshot(d, "encrypt_no_public_keys", {u"Encrypt A File:", u"(No public keys)"});
    destroy_object(d);

    make_pair("Bob-1");
    make_pair("Cy-1");
    make_pair("Ntru");
    ENCRYPT_type = 'A';
    d = open('f', write_file("other.txt", CONTENT_TEXT));
    TComboBox* keys = control<TComboBox>(d, u"pPublicKeyDX");
    // Three pairs were made but two are offered: the list leaves out the one named Ntru.
    EXPECT_EQ(keys->Items()->Count(), 2);
    // The list drops down by itself some time after opening, so it is waited for, and it is closed
    // again before the dialog is destroyed.
    EXPECT_TRUE(wait_until([&] { return keys->DroppedDown(); }, 60000));
    keys->SetDroppedDown(false);
    destroy_object(d);
}

TEST_F(TEncryptTest, TheKeyBoxShowsTheKeyWhileCtrlIsDownAndDropsForbiddenCharacters) {
    ENCRYPT_type = 'S';
    TEncryptDialog* d = open('f', write_file("plain.txt", CONTENT_TEXT));
    TEdit* box = control<TEdit>(d, u"pPassword");
    // Of the eight characters typed, the two braces and the blank are dropped and the other five
    // stay in order.
    type_key(d, u"ab{c d}e");
    EXPECT_EQ(box->Caption(), u"abcde");
    EXPECT_EQ(box->PasswordChar(), u'*');
    TShiftState none = 0;
    WORD ctrl = VK_CONTROL;
    // The handlers are called directly, with no real keyboard involved. A password character of 0
    // means the text is shown as it is.
    box->OnKeyDown(box, ctrl, none);
    EXPECT_EQ(box->PasswordChar(), 0);
    WORD a = 'A';
    // The key released is A and not Ctrl: letting go of another key is enough to mask the text
    // again.
    box->OnKeyUp(box, a, none);
    EXPECT_EQ(box->PasswordChar(), u'*');
    EXPECT_EQ(box->Hint(), u"To see the password, press 'Ctrl'\nwith the cursor in the box");
    destroy_object(d);
}

TEST_F(TEncryptTest, PicturesOfEachKindUnderEachMethod) {
    use_real_metrics();
    make_pair("Bob-1");
    const std::string file = write_file("plain.txt", CONTENT_TEXT);
    write_file("docs/a.txt", CONTENT_TEXT);
    // Nine pictures, named after kind and method, such as encrypt_folder_C. The same file and
    // folder serve all of them because OK is not pressed in this loop.
    for (char kind : {'f', 'F', 'T'})
        for (char method : {'S', 'A', 'C'}) {
            ENCRYPT_type = method;
            TEncryptDialog* d = open(kind, kind == 'f' ? file : kind == 'F' ? (folder / "docs").string() : "");
            // Closes the list in case it has dropped down by itself, so that it does not cover the
            // dialog in the picture.
            control<TComboBox>(d, u"pPublicKeyDX")->SetDroppedDown(false);
            const std::string word = kind == 'f' ? "file" : kind == 'F' ? "folder" : "text";
            const std::u16string title = kind == 'f'   ? u"Encrypt A File:"
                                         : kind == 'F' ? u"Encrypt A Folder:"
                                                       : u"Encrypt Some Text:";
            // The public-key list names the key; the other methods ask for a key to be typed.
            const std::u16string key = method == 'A' ? u"Bob-1" : u"Type a key of 9-45 characters";
            screenshot(d, "encrypt_" + word + "_" + std::string(1, method), {title, key, u"Cancel"});
            destroy_object(d);
        }
    ENCRYPT_type = 'S';
    TEncryptDialog* d = open('f', file);
    // Five characters, below the minimum of nine, to get the balloon about the length.
    type_key(d, u"short");
    press_ok(d);
    screenshot(d, "encrypt_balloon", {u"A key must be at least 9 characters"});
    destroy_object(d);

    // The backup reminder under a public key: a tall balloon in room of its own below the
    // key's row, over no field or row.
    make_pair("Bob-1");
    ENCRYPT_type = 'A';
    KEYS_backed_up = false;
    d = open('f', file);
    press_ok(d);
    // Stops the test if no balloon came up, so that a picture without one is not taken under this
    // name.
    ASSERT_TRUE(d->BalloonShown());
    screenshot(d, "encrypt_balloon_backup_first", {u"Do a backup before encrypting asymmetrically"});
    destroy_object(d);
}

} // namespace
