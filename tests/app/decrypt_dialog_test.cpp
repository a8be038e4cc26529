// The decrypt dialog on its real widgets, on containers and blocks the encrypt dialog made:
// each kind under each method back to its bytes, the private keys in turn, the creation
// key, the refusals, and the engine's failures that write nothing.

#include <gtest/gtest.h>

#include <fstream>

#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"
#include "platform/os/folder_space.h"
#include "platform/os/utf.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/settings_vars.h"
#include "tests/app/decrypt_fixture.h"

#include "platform/os/folder_space.h"
#include "platform/os/utf.h"
#include "tests/app/dialog_peers.h"
#include "tests/support/balloon_room_check.h"
#include "tests/support/form_control.h"

namespace {

// Balloon and label texts are checked against the message table by number, so a change of wording
// in the table needs no change here.
std::u16string msg(int id) { return str(emsG[id]); }
// The conversion goes through a path, but nothing looks the path up on disk, so it serves for
// encrypted blocks and plain lines of text as well as for file names.
std::u16string u16(const std::string& s) { return std::filesystem::path(s).u16string(); }

// The headings' captions change with the kind: each is moved to end two gaps before its box.
TEST_F(TDecryptTest, EachHeadingEndsAGapBeforeItsBoxInBothDialogs) {
    const std::string file = write_file("plain.txt", CONTENT_TEXT);
    write_file("docs/a.txt", CONTENT_TEXT);
    // The comparison is exact, not a minimum: with a gap of 4, a heading at 10 that is 50 wide
    // ends at 60, and its box must start at 68. One pixel more or less fails.
    auto ends_before = [](const TLabel* heading, const TControl* box) {
        return heading->Left() + heading->Width() + 2 * OBJ_GAP == box->Left();
    };
    for (char kind : {'f', 'F'}) {
        // The folder "docs" exists because a.txt was written into it above; the lower case kind
        // takes the plain file instead.
        const std::string item = kind == 'f' ? file : (folder / "docs").string();
        TEncryptDialog* e = open(kind, item);
        EXPECT_TRUE(ends_before(control<TLabel>(e, u"FromHeading"), control<TEdit>(e, u"pFromName"))) << kind;
        EXPECT_TRUE(ends_before(control<TLabel>(e, u"ToHeading"), control<TEdit>(e, u"pToFolder"))) << kind;
        destroy_object(e);
        // The decrypt picker lists files only, a folder's container among them.
        TDecryptDialog* d = open_decrypt(kind, file);
        EXPECT_TRUE(ends_before(control<TLabel>(d, u"FromHeading"), control<TEdit>(d, u"pFromName"))) << kind;
        destroy_object(d);
    }
}

// Nine round trips, three kinds by three methods. Each encrypts an item with the encrypt dialog,
// removes the source where there is one on disk, decrypts with this dialog and compares both the
// result and the wording of the closing box.
TEST_F(TDecryptTest, EachKindUnderEachMethodDecryptsToTheSourceBytes) {
    const struct {
        char kind;
        char method;
    } cases[] = {{'f', 'S'}, {'f', 'A'}, {'f', 'C'}, {'F', 'S'}, {'F', 'A'},
                 {'F', 'C'}, {'T', 'S'}, {'T', 'A'}, {'T', 'C'}};
    // The 'A' cases encrypt to this pair by its name, so it must exist before the loop. It is also
    // present in the 'C' cases, where the typed creation key has to be used in spite of it.
    make_pair("Bob-1");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + c.method);
        // A fresh name for each case, item1 to item9, keeps one case's files from being met by the
        // next.
        const std::string name = "item" + std::to_string(++n);
        std::string item;
        if (c.kind == 'f') {
            item = write_file(name + ".bin", CONTENT_TEXT);
        } else if (c.kind == 'F') {
            write_file(name + "/a.txt", CONTENT_TEXT);
            // The second file lies one level deeper, so a folder that came back without its
            // subfolders would fail.
            write_file(name + "/sub/b.bin", "second");
            item = (folder / name).string();
        } else {
            item = TEXT_LINE;
        }
        // What counts as the key depends on the method: the secret itself, the name of a key pair,
        // or the creation key's text.
        const std::u16string key = c.method == 'S' ? SECRET : c.method == 'A' ? u"Bob-1" : CREATION;
        // The helper gives back the container's path for a file or folder and the block itself for
        // a text. An empty string means that nothing was made, and the rest of the test would have
        // nothing to open.
        const std::string encrypted = encrypt_item(c.kind, item, c.method, key);
        ASSERT_FALSE(encrypted.empty());
        // The source goes, so the result cannot be taken for it.
        if (c.kind != 'T')
            std::filesystem::remove_all(item);

        // A text has no path to open with: the dialog starts empty and the block is put into its
        // box afterwards.
        TDecryptDialog* d = open_decrypt(c.kind, c.kind == 'T' ? "" : encrypted);
        if (c.kind == 'T')
            control<TMemo>(d, u"pText")->SetCaption(u16(encrypted));
        // A container made with a creation key reports 'A' as well, so the type tells symmetric
        // from asymmetric and not which of the two asymmetric ways was used.
        EXPECT_EQ(TDialogPeer::enc_type(*d), c.method == 'S' ? 'S' : 'A');
        // For 'A' the key box stays empty on purpose, which makes the dialog try the private keys
        // it has listed.
        if (c.method != 'A')
            type_decrypt_key(d, c.method == 'S' ? SECRET : CREATION);
        press_ok(d);
        ASSERT_EQ(balloon(d), String()) << to_utf8(control<TLabel>(d, u"pMessage")->Caption());
        ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
        const std::u16string told = ui_->boxes[0].text;
        const std::u16string how = c.method == 'S'   ? u"\nwith the secret key"
                                   : c.method == 'A' ? u"\nwith the private key: Bob-1"
                                                     : u"\nwith the private key created from a creation key";
        EXPECT_NE(told.find(how), std::u16string::npos) << to_utf8(told);
        if (c.kind == 'T') {
            // A text leaves the dialog open, hence mrNone even on success: the plain text replaces
            // the block in the box and also goes to the clipboard. A file or folder closes the
            // dialog with mrOk.
            EXPECT_EQ(told, u"The text has been decrypted" + how + u"\nand copied to the clipboard.");
            EXPECT_EQ(d->ModalResult(), mrNone);
            EXPECT_EQ(control<TMemo>(d, u"pText")->Caption(), u16(TEXT_LINE));
            EXPECT_EQ(Clipboard()->AsText(), u16(TEXT_LINE));
        } else {
            EXPECT_EQ(d->ModalResult(), mrOk);
            EXPECT_EQ(told, std::u16string(u"The ") + (c.kind == 'f' ? u"file" : u"folder") + u":\n   " +
                                u16(encrypted) + u"\nhas been decrypted to:\n   " + u16(item) + how);
            // After a success the dialog's path is that of the restored item, no longer that of
            // the container.
            EXPECT_EQ(str(TDialogPeer::from_path(*d)), u16(item));
            if (c.kind == 'f') {
                EXPECT_EQ(read_file(item), CONTENT_TEXT);
            } else {
                EXPECT_EQ(read_file(folder / name / "a.txt"), CONTENT_TEXT);
                EXPECT_EQ(read_file(folder / name / "sub/b.bin"), "second");
            }
            EXPECT_TRUE(std::filesystem::exists(encrypted)) << "kept without the erase box";
        }
        // The check above wants exactly one box, so the list is emptied for each case; otherwise
        // the second case would find two.
        ui_->boxes.clear();
        destroy_object(d);
    }
    // Nine entries come from the nine encryptions of the loop and one was there besides. A
    // decryption that wrote an entry would raise the total above ten.
    EXPECT_EQ(history().size(), 1u + 9u) << "a decryption writes no history entry";
}

// A block keeps the CR LF breaks it was encrypted with; what the user gets ends lines in LF.
TEST_F(TDecryptTest, ADecryptedTextOfSeveralLinesEndsItsLinesInLineFeeds) {
    const std::string block = encrypt_item('T', "first line\r\nsecond line", 'S', SECRET);
    TDecryptDialog* d = open_decrypt('T');
    control<TMemo>(d, u"pText")->SetCaption(u16(block));
    type_decrypt_key(d, SECRET);
    press_ok(d);
    ASSERT_EQ(balloon(d), String()) << to_utf8(control<TLabel>(d, u"pMessage")->Caption());
    // The two places get different line ends: the clipboard a bare LF, the box CR LF. Passing the
    // block's own breaks on unchanged would fail the first check.
    EXPECT_EQ(Clipboard()->AsText(), u"first line\nsecond line");
    EXPECT_EQ(control<TMemo>(d, u"pText")->Caption(), u"first line\r\nsecond line")
        << "two lines in the box, no stray CR";
    destroy_object(d);
}

// The order in which the dialog lists the keys is not known beforehand, so a first dialog is
// opened just to read it. The container under test is then made for the last key of that list,
// which forces two failures before the success.
TEST_F(TDecryptTest, ThePrivateKeysAreTriedInTurnAndTheOneThatFitsIsNamed) {
    make_pair("Al-1");
    make_pair("Bo-1");
    make_pair("Cy-1");
    const std::string source = write_file("plain.txt", CONTENT_TEXT);
    // The key that fits is the last of the dialog's list, whatever order the folder gives.
    TDecryptDialog* probe = open_decrypt('f', encrypt_item('f', source, 'A', u"Al-1"));
    const std::vector<std::u16string> keys = TDialogPeer::private_keys(*probe);
    ASSERT_EQ(keys.size(), 3u);
    const std::u16string third = keys[2];
    const std::u16string first = keys[0], second = keys[1];
    // With several keys the wording is "one of your private keys"; a single key has a wording of
    // its own, checked in a later test.
    EXPECT_EQ(str(control<TLabel>(probe, u"DecryptionType")->Caption().c_str()),
              u"Asymmetric decryption using\none of your private keys");
    EXPECT_EQ(str(control<TLabel>(probe, u"pPwHeading")->Caption().c_str()),
              u"Or One Created With an Asymmetric creation key:");
    destroy_object(probe);
    // The probe's container goes before the same source is encrypted again. Its name comes from
    // the source's: plain.txt gives plain_txt.zve.
    std::filesystem::remove(folder / "plain_txt.zve");

    const std::string encrypted = encrypt_item('f', source, 'A', third);
    // With the source gone, the plain.txt read at the end can only have come from the decryption.
    std::filesystem::remove(source);
    TDecryptDialog* d = open_decrypt('f', encrypted);
    watch_messages(d);
    press_ok(d);
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
    // Three keys with the last one fitting give two failure messages, in the order of the list;
    // the key that fits adds none.
    ASSERT_EQ(sliced_messages.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with". What follows the colon is the engine's and is not compared.
    EXPECT_EQ(sliced_messages[0].rfind(u"Failed with private key " + first + u":\n", 0), 0u)
        << to_utf8(sliced_messages[0]);
    EXPECT_EQ(sliced_messages[1].rfind(u"Failed with private key " + second + u":\n", 0), 0u)
        << to_utf8(sliced_messages[1]);
    EXPECT_GT(sliced_messages[0].size(), (u"Failed with private key " + first + u":\n").size())
        << "the engine's reason";
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"\nwith the private key: " + third), std::u16string::npos);
    // The history names the key by its file, so the extension is added: Al-1 would be kept as
    // Al-1.bkey.
    EXPECT_EQ(str(TDialogPeer::history_key(*d)), third + u".bkey");
    EXPECT_TRUE(control<TLabel>(d, u"pMessage")->Caption().empty())
        << "the other keys' failures stay after the one that fitted: "
        << to_utf8(control<TLabel>(d, u"pMessage")->Caption());
    EXPECT_EQ(read_file(source), CONTENT_TEXT);
    destroy_object(d);
}

// Between two private keys the dialog lets waiting input through, and a press of OK may arrive
// there. The test makes that press from inside the slice, while the first press is still running.
TEST_F(TDecryptTest, ASecondPressWhileThePrivateKeysAreTriedDoesNothing) {
    make_pair("Al-1");
    make_pair("Bo-1");
    const std::string source = write_file("plain.txt", CONTENT_TEXT);
    TDecryptDialog* probe = open_decrypt('f', encrypt_item('f', source, 'A', u"Al-1"));
    const std::vector<std::u16string> keys = TDialogPeer::private_keys(*probe);
    destroy_object(probe);
    std::filesystem::remove(folder / "plain_txt.zve");
    // Two keys are the least that give a pause between tries, and keys[1] below depends on this
    // count.
    ASSERT_EQ(keys.size(), 2u);
    // The second key tried is the one that fits: the first one's failure lets the press in.
    const std::string encrypted = encrypt_item('f', source, 'A', keys[1]);
    std::filesystem::remove(source);
    TDecryptDialog* d = open_decrypt('f', encrypted);
    int slices = 0;
    // The hook runs inside the outer press_ok, so this call enters the dialog's OK handler a
    // second time.
    ui_->on_slice = [&] {
        ++slices;
        press_ok(d);
    };
    press_ok(d);
    // The hook holds references to the local counter and the dialog pointer, so it is taken off
    // before either goes away.
    ui_->on_slice = nullptr;
    // One failed key makes one slice. If the inner press had started its own round of keys, more
    // slices would have been counted, and perhaps a second box shown.
    EXPECT_EQ(slices, 1);
    EXPECT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    EXPECT_NE(ui_->boxes[0].text.find(u"\nwith the private key: " + keys[1]), std::u16string::npos);
    EXPECT_EQ(read_file(source), CONTENT_TEXT);
    destroy_object(d);
}

// This container was made from a creation key that matches neither pair, so both tries fail. The
// dialog then changes state: its label asks for a creation key, and from there on an empty key box
// is an error instead of a request to try the list.
TEST_F(TDecryptTest, NoPrivateKeyFitsAsksForACreationKey) {
    make_pair("Al-1");
    make_pair("Bo-1");
    const std::string source = write_file("plain.txt", CONTENT_TEXT);
    const std::string encrypted = encrypt_item('f', source, 'C', CREATION);
    std::filesystem::remove(source);
    TDecryptDialog* d = open_decrypt('f', encrypted);
    press_ok(d);
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_EQ(str(balloon(d).c_str()), msg(326));
    EXPECT_EQ(str(control<TLabel>(d, u"DecryptionType")->Caption().c_str()), msg(340));
    EXPECT_TRUE(TDialogPeer::key_needed(*d));
    // Two failed tries must not leave a file under the source's name, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(source));
    // Now a key is needed: an empty box is refused before any key is tried.
    ui_->slices = 0;
    press_ok(d);
    EXPECT_EQ(str(balloon(d).c_str()), msg(319));
    // The counter was set to zero just before the press, since the first round had already added
    // to it. Zero now shows that the private keys were not gone through again.
    EXPECT_EQ(ui_->slices, 0);
    type_decrypt_key(d, CREATION);
    press_ok(d);
    EXPECT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
    EXPECT_EQ(read_file(source), CONTENT_TEXT);
    destroy_object(d);
}

// The first half runs before any pair exists, so an empty key box is refused at the first press.
// The second half opens the same container again after a pair was made, and follows the label as
// the box is filled and cleared.
TEST_F(TDecryptTest, WithoutPrivateKeysTheCreationKeyIsAskedForAndTheLabelFollowsTheBox) {
    const std::string source = write_file("plain.txt", CONTENT_TEXT);
    const std::string encrypted = encrypt_item('f', source, 'C', CREATION);
    std::filesystem::remove(source);
    const auto how = [](TDecryptDialog* d) { return str(control<TLabel>(d, u"DecryptionType")->Caption().c_str()); };
    TDecryptDialog* d = open_decrypt('f', encrypted);
    // The heading changes with the label: "Use One Created" when there is no private key to fall
    // back on, "Or One Created" when there is.
    EXPECT_EQ(how(d), u"No private keys");
    EXPECT_EQ(str(control<TLabel>(d, u"pPwHeading")->Caption().c_str()),
              u"Use One Created With an Asymmetric creation key:");
    press_ok(d);
    EXPECT_EQ(str(balloon(d).c_str()), msg(319));
    EXPECT_FALSE(std::filesystem::exists(source));
    destroy_object(d);

    // One private key: typing says a creation key will be used, clearing restores the list.
    make_pair("Al-1");
    d = open_decrypt('f', encrypted);
    const std::u16string one = u"Asymmetric decryption using\nyour private key";
    EXPECT_EQ(how(d), one);
    type_decrypt_key(d, u"abc");
    EXPECT_EQ(how(d), msg(340));
    // Setting the caption empties the box in one step, and the label must follow that as it
    // follows typing.
    control<TEdit>(d, u"pPassword")->SetCaption(u"");
    EXPECT_EQ(how(d), one);
    type_decrypt_key(d, CREATION);
    press_ok(d);
    EXPECT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
    EXPECT_NE(ui_->boxes.back().text.find(u"created from a creation key"), std::u16string::npos);
    EXPECT_EQ(read_file(source), CONTENT_TEXT);
    destroy_object(d);
}

TEST_F(TDecryptTest, WhatIsNotAContainerIsToldAtOnceAndOnOk) {
    // Three ways of being no container: ordinary text, a file with the right extension but wrong
    // contents, and a file without any bytes. They must end in the same message.
    const std::string plain = write_file("plain.txt", CONTENT_TEXT);
    const std::string damaged = write_file("damaged.zve", "9Zq and then some bytes");
    const std::string empty = write_file("empty.zve", "");
    for (const std::string& item : {plain, damaged, empty}) {
        SCOPED_TRACE(item);
        TDecryptDialog* d = open_decrypt('f', item);
        // The balloon is there right after opening, before any press.
        EXPECT_EQ(str(balloon(d).c_str()), msg(329));
        EXPECT_EQ(TDialogPeer::enc_type(*d), '?');
        // The first balloon is put away so that the one checked below can only come from the
        // press. The key typed next is a good one, so the refusal cannot be about the key.
        d->BalloonClicked(d);
        type_decrypt_key(d, SECRET);
        press_ok(d);
        EXPECT_EQ(str(balloon(d).c_str()), msg(329));
        EXPECT_EQ(d->ModalResult(), mrNone);
        destroy_object(d);
    }
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(TDecryptTest, AMissingOrUnnamedItemIsRefused) {
    // An empty name and a name that leads nowhere are told apart: 338 for the first, 339 for the
    // second.
    TDecryptDialog* d = open_decrypt('f', "");
    d->BalloonClicked(d);
    press_ok(d);
    EXPECT_EQ(str(balloon(d).c_str()), msg(338));
    control<TEdit>(d, u"pFromName")->SetCaption(u16((folder / "gone.zve").string()));
    press_ok(d);
    EXPECT_EQ(str(balloon(d).c_str()), msg(339));
    destroy_object(d);
}

TEST_F(TDecryptTest, AWrongKeyOrADamagedBodyWritesNothingAndKeepsTheContainer) {
    make_pair("Al-1");
    const std::string source = write_file("plain.txt", CONTENT_TEXT);
    const std::string secret = encrypt_item('f', source, 'S', SECRET);
    // Renaming frees the name plain.txt, so a decryption that wrote its result would show up as a
    // new file in the listing.
    std::filesystem::rename(source, folder / "kept.txt");
    const std::string secret_bytes = read_file(secret);
    // The same container with its last bytes changed.
    std::string body = secret_bytes;
    // The exclusive or with a value other than zero changes every byte it touches. In a container
    // of 100 bytes these are positions 94 to 99; one shorter than 6 bytes would make the start
    // wrap round, which a real container does not come near.
    for (size_t i = body.size() - 6; i < body.size(); ++i)
        body[i] = static_cast<char>(body[i] ^ 0x5a);
    const std::string damaged = write_file("damaged_txt.zve", body);
    // The private key Al-1 would open this one. The third case types a wrong creation key all the
    // same, and the dialog must report the failure and not fall back on the list.
    const std::string asymmetric = encrypt_item('f', write_file("other.txt", CONTENT_TEXT), 'A', u"Al-1");
    std::filesystem::remove(folder / "other.txt");
    OVER_write_zve = true; // the erase box is checked and still nothing goes

    const struct {
        const char* what;
        std::string item;
        const char16_t* key;
    } cases[] = {
        {"wrong secret key", secret, u"Wrong-key-42"},
        {"damaged body", damaged, SECRET},
        {"wrong creation key", asymmetric, u"Not-the-key-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The listing and the bytes are taken before the dialog opens, so they also catch partial
        // results left beside the container.
        const std::vector<std::string> before = files_below(folder);
        const std::string bytes = read_file(c.item);
        TDecryptDialog* d = open_decrypt('f', c.item);
        EXPECT_TRUE(control<TCheckBox>(d, u"pEraseOriginal")->Checked());
        type_decrypt_key(d, c.key);
        press_ok(d);
        EXPECT_EQ(d->ModalResult(), mrNone);
        // A wrong key and a damaged body end in the same balloon; the difference, if there is one,
        // is left to the engine's reason in the message label.
        EXPECT_EQ(str(balloon(d).c_str()), msg(327));
        EXPECT_FALSE(control<TLabel>(d, u"pMessage")->Caption().empty()) << "the engine's reason blinks";
        EXPECT_EQ(files_below(folder), before);
        EXPECT_EQ(read_file(c.item), bytes);
        EXPECT_TRUE(ui_->boxes.empty()) << shown();
        destroy_object(d);
    }
}

// The key's balloons stand where they cover none of the dialog's lines (the kind of
// decryption, the algorithms, the boxes), for a file and for a text, and keep their room
// when they go, so that the buttons stay put: the wrong key's and the short key's.
TEST_F(TDecryptTest, ItsKeyBalloonsCoverNoLineOfTheDialogAndKeepTheirRoom) {
    const std::string secret = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'S', SECRET);
    const std::string block = encrypt_item('T', TEXT_LINE, 'S', SECRET);
    const struct {
        const char* what;
        char kind;
        const char16_t* key;
        std::u16string balloon;
    } cases[] = {
        {"wrong key, file", 'f', u"Wrong-key-42", msg(327)},
        {"short key, file", 'f', u"short", msg(320)},
        {"wrong key, text", 'T', u"Wrong-key-42", msg(327)},
        {"short key, text", 'T', u"short", msg(320)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDecryptDialog* d = open_decrypt(c.kind, c.kind == 'f' ? secret : "");
        if (c.kind == 'T')
            control<TMemo>(d, u"pText")->SetCaption(u16(block));
        type_decrypt_key(d, c.key);
        // The look is taken after the key is typed and before the press, so what differs
        // afterwards is the balloon's doing.
        const TFormLook before = look_of(*d);
        press_ok(d);
        ASSERT_EQ(str(balloon(d).c_str()), c.balloon);
        expect_nothing_covered(*d, before);
        const TFormLook with_balloon = look_of(*d);
        d->BalloonClicked(nullptr);
        // The buttons stay where the user aims; a second try makes the same room again.
        expect_room_kept(*d, with_balloon);
        press_ok(d);
        ASSERT_EQ(str(balloon(d).c_str()), c.balloon);
        // The room is made once: if the second balloon added its own on top of what was kept, the
        // tops and the height would grow with each press.
        EXPECT_EQ(look_of(*d).tops, with_balloon.tops);
        EXPECT_EQ(d->ClientHeight(), with_balloon.height);
        destroy_object(d);
    }
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

// A failure that is not the key's (here a disk without room) is read whole in one box: the
// key is not blamed, no balloon comes, and the container stays as it was.
TEST_F(TDecryptTest, AFailureThatIsNotTheKeysIsToldWholeWithoutTheKeyBalloon) {
    const std::string secret = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'S', SECRET);
    // The right key is typed below and the target name is free, which leaves the lack of room as
    // the cause of the failure.
    std::filesystem::remove(folder / "plain.txt");
    TDecryptDialog* d = open_decrypt('f', secret);
    type_decrypt_key(d, SECRET);
    // The disk's figures are replaced only around the press. Set any earlier, they could have
    // stopped the encryption that prepares the test.
    plat::os::set_mounted_spaces(std::vector<plat::os::TMountedSpace>{{folder.string(), {1024, 100ULL << 20}}});
    press_ok(d);
    plat::os::set_mounted_spaces(std::nullopt);
    EXPECT_EQ(balloon(d), u"");
    ASSERT_EQ(ui_->boxes.size(), 1u) << shown();
    // Only the beginning is fixed, the sentence and the path of the file to be written; what the
    // box says after that is left open.
    EXPECT_EQ(ui_->boxes[0].text.rfind(u"There is not enough room on the disk for:\n   " +
                                           plat::os::from_utf8((folder / "plain.txt").string()),
                                       0),
              0u)
        << shown();
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_TRUE(std::filesystem::exists(secret));
    EXPECT_FALSE(std::filesystem::exists(folder / "plain.txt"));
    destroy_object(d);
}

TEST_F(TDecryptTest, TheEraseBoxErasesTheContainerAfterACompleteDecryption) {
    const std::string source = write_file("plain.txt", CONTENT_TEXT);
    const std::string encrypted = encrypt_item('f', source, 'S', SECRET);
    std::filesystem::remove(source);
    // Both settings are given before the dialog opens, because its box and the number of passes
    // are expected to show them from the start.
    OVER_write_zve = false;
    ERASE_passes = 2;
    TDecryptDialog* d = open_decrypt('f', encrypted);
    const TLabel* passes = control<TLabel>(d, u"NumPasses");
    EXPECT_FALSE(control<TCheckBox>(d, u"pEraseOriginal")->Checked());
    EXPECT_FALSE(passes->Visible());
    EXPECT_EQ(passes->Caption(), u"(with 2 passes)") << "hidden, it is read all the same";
    control<TCheckBox>(d, u"pEraseOriginal")->SetChecked(true);
    // Ticking the box writes the setting at once, without waiting for OK.
    EXPECT_TRUE(OVER_write_zve);
    EXPECT_TRUE(passes->Visible());
    EXPECT_EQ(passes->Caption(), u"(with 2 passes)");
    type_decrypt_key(d, SECRET);
    press_ok(d);
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
    EXPECT_FALSE(std::filesystem::exists(encrypted));
    EXPECT_EQ(read_file(source), CONTENT_TEXT);
    const std::u16string told = ui_->boxes.at(0).text;
    // The sentence is 52 characters long with its line feed, so this compares the end of the
    // message. On a shorter message the subtraction would wrap and substr would throw.
    EXPECT_EQ(told.substr(told.size() - 52), u"\nand the original encrypted one was securely erased.");
    destroy_object(d);
}

// The source stays where it is here, since the result goes to another folder and is read from
// there.
TEST_F(TDecryptTest, AChosenFolderIsAskedForAndUsed) {
    const std::string source = write_file("plain.txt", CONTENT_TEXT);
    const std::string encrypted = encrypt_item('f', source, 'S', SECRET);
    TDecryptDialog* d = open_decrypt('f', encrypted);
    TEdit* to_folder = control<TEdit>(d, u"pToFolder");
    EXPECT_TRUE(control<TCheckBox>(d, u"pSameEncrypted")->Checked());
    EXPECT_FALSE(to_folder->Enabled());
    // The two boxes exclude each other, but unticking this one does not bring the other back. That
    // leaves no destination chosen, which is the state the press below must refuse.
    control<TCheckBox>(d, u"pOriginal")->SetChecked(true);
    EXPECT_FALSE(control<TCheckBox>(d, u"pSameEncrypted")->Checked());
    control<TCheckBox>(d, u"pOriginal")->SetChecked(false);
    type_decrypt_key(d, SECRET);
    press_ok(d);
    EXPECT_EQ(str(balloon(d).c_str()), u"Choose a folder to save to");
    std::filesystem::create_directories(folder / "out");
    // The folder box starts disabled, so it is enabled by hand and filled directly, standing in
    // for the choice of a folder.
    to_folder->SetEnabled(true);
    to_folder->SetCaption(u16((folder / "out").string()));
    // The key typed before the refusal is still in its box, so the second press needs no new one.
    press_ok(d);
    ASSERT_EQ(d->ModalResult(), mrOk) << to_utf8(balloon(d));
    EXPECT_EQ(read_file(folder / "out/plain.txt"), CONTENT_TEXT);
    destroy_object(d);
}

TEST_F(TDecryptTest, TextModeDecryptsAPastedBlockAndTellsDamagedText) {
    const std::string block = encrypt_item('T', TEXT_LINE, 'S', SECRET);
    TDecryptDialog* d = open_decrypt('T');
    EXPECT_FALSE(control<TEdit>(d, u"pFromName")->Visible());
    EXPECT_TRUE(control<TButton>(d, u"pPaste")->Visible());
    EXPECT_FALSE(control<TButton>(d, u"pViewEdit")->Visible());
    EXPECT_EQ(d->Caption(), u"Decrypt Some Text:");
    // Setting the text is enough to have it judged: type and message change before any button is
    // pressed.
    control<TMemo>(d, u"pText")->SetCaption(u"1Zq#this is no block");
    EXPECT_EQ(TDialogPeer::enc_type(*d), '?');
    EXPECT_EQ(control<TLabel>(d, u"pMessage")->Caption(), u"Invalid encrypted text");
    type_decrypt_key(d, SECRET);
    press_ok(d);
    EXPECT_EQ(str(balloon(d).c_str()), msg(329));

    // Wrapped as a mail program would, and pasted.
    std::string wrapped = "\n";
    // Pieces of 20 characters, the last one shorter: a block of 45 would give lines of 20, 20 and
    // 5. With the line feed put in front, the dialog has to see past breaks that are not part of
    // the block.
    for (size_t i = 0; i < block.size(); i += 20)
        wrapped += block.substr(i, 20) + "\r\n";
    Clipboard()->SetAsText(u16(wrapped));
    d->BalloonClicked(d);
    // The paste has to replace the damaged text; added to it, the block would not be recognised as
    // 'S'.
    control<TButton>(d, u"pPaste")->Click();
    EXPECT_EQ(TDialogPeer::enc_type(*d), 'S');
    EXPECT_EQ(str(control<TLabel>(d, u"DecryptionType")->Caption().c_str()), u"Symmetric decryption");
    // The key was typed while the damaged text was still in the box and must have outlived the
    // paste.
    press_ok(d);
    ASSERT_EQ(str(balloon(d).c_str()), u"") << to_utf8(control<TLabel>(d, u"pMessage")->Caption());
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_EQ(control<TMemo>(d, u"pText")->Caption(), u16(TEXT_LINE));
    EXPECT_EQ(Clipboard()->AsText(), u16(TEXT_LINE));
    EXPECT_EQ(ui_->boxes.at(0).text, u"The text has been decrypted\nwith the secret key\nand copied to the clipboard.");
    destroy_object(d);
}

TEST_F(TDecryptTest, TheKeyBoxShowsTheKeyWhileCtrlIsDown) {
    const std::string encrypted = encrypt_item('f', write_file("plain.txt", CONTENT_TEXT), 'S', SECRET);
    TDecryptDialog* d = open_decrypt('f', encrypted);
    TEdit* box = control<TEdit>(d, u"pPassword");
    EXPECT_EQ(box->Hint(), u"To see the key, press 'Ctrl'\nwith the cursor in the box");
    EXPECT_EQ(str(control<TLabel>(d, u"pPwHeading")->Caption().c_str()), u"Give the secret key:");
    type_decrypt_key(d, u"ab{c d}e");
    // The braces and the blank do not reach the box: eight characters typed, five kept.
    EXPECT_EQ(box->Caption(), u"abcde");
    TShiftState none = 0;
    // The handlers take the key by reference, so it has to be a variable and not the constant
    // itself.
    WORD ctrl = VK_CONTROL;
    box->OnKeyDown(box, ctrl, none);
    // A password character of 0 means that the box shows its text as it is; releasing the key must
    // bring the asterisk back, or the key would stay readable.
    EXPECT_EQ(box->PasswordChar(), 0);
    box->OnKeyUp(box, ctrl, none);
    EXPECT_EQ(box->PasswordChar(), u'*');
    destroy_object(d);
}

} // namespace
