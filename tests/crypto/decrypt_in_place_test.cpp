// Decrypting a folder back where it came from: what the container holds replaces only its
// namesakes there, and everything else in the folder (what encryption left, what the user put
// there since) stays as it is. A namesake that cannot give way safely stops the decrypt with
// the folder and the container as they were. The questions before anything is replaced have
// No as their default.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "crypto/container/container.h"
#include "crypto/zipstep/namesake_question.h"
#include "foundation/ui/ui_service.h"
#include "platform/zip/merge_preview.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

using DecryptInPlace = ZveTest;
using TEntries = std::map<std::string, std::string>;

// Every entry below root, links not followed and FIFOs not opened: a file's bytes and mode,
// "/" for a folder, "@" and the target for a link, "|" for a FIFO.
TEntries entries(const fs::path& root) {
    TEntries out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().lexically_relative(root).string();
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        if (S_ISLNK(st.st_mode)) {
            out[name] = "@" + fs::read_symlink(e.path()).string();
        } else if (S_ISDIR(st.st_mode)) {
            out[name] = "/";
        } else if (S_ISREG(st.st_mode)) {
            const auto bytes = read_bytes(e.path());
            char mode[8];
            std::snprintf(mode, sizeof mode, " %03o", static_cast<unsigned>(st.st_mode & 0777));
            out[name] = std::string(bytes.begin(), bytes.end()) + mode;
        } else {
            out[name] = S_ISFIFO(st.st_mode) ? "|" : "?";
        }
    }
    return out;
}

// The folder Docs encrypted with its original erased: the link and the FIFO cannot be packed
// and stay where they are.
class InPlaceFolder {
public:
    explicit InPlaceFolder(const std::string& dir) : folder(dir + "/Docs"), outside(dir + "/outside") {
        fs::create_directories(folder / "sub");
        fs::create_directories(outside);
        write_text(folder / "a.txt", "alpha");
        write_text(folder / "sub/b.txt", "bravo");
        fs::create_symlink("a.txt", folder / "to_a");
        EXPECT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
        write_text(outside / "target.txt", "not the folder's own");
    }
    fs::path folder, outside;
};

// What the folder holds once decrypted in place, before a case adds what it changed.
const TEntries decrypted = {
    {"a.txt", "alpha 600"}, {"sub", "/"}, {"sub/b.txt", "bravo 600"}, {"to_a", "@a.txt"}, {"pipe", "|"}};

TEntries with(TEntries base, const TEntries& changes) {
    for (const auto& [name, content] : changes)
        base[name] = content;
    return base;
}

TEST_F(DecryptInPlace, OnlyNamesakesAreReplacedAndTheRestStays) {
    struct TCase {
        const char* what;
        std::function<void(const InPlaceFolder&)> change; // what the user did after encrypting
        TEntries after;                // empty: the decrypt is refused and everything stays as it was
        const char16_t* refusal = u""; // the line of the box that names what cannot be replaced
        bool needs_other_user = false; // another user's file can be made only by the superuser
    };
    const auto file = [](const fs::path& path, const char* text, fs::perms mode) {
        write_text(path, text);
        fs::permissions(path, mode);
    };
    const TCase cases[] = {
        {"a link, a FIFO and newer files stay, with their modes",
         [&](const InPlaceFolder& f) {
             file(f.folder / "new.txt", "mine", fs::perms(0640));
             fs::create_directories(f.folder / "sub");
             file(f.folder / "sub/newer.txt", "mine too", fs::perms(0604));
         },
         with(decrypted, {{"new.txt", "mine 640"}, {"sub/newer.txt", "mine too 604"}})},
        {"a namesake file is replaced",
         [&](const InPlaceFolder& f) { file(f.folder / "a.txt", "changed by the user", fs::perms(0644)); }, decrypted},
        {"a namesake link is replaced itself, never followed",
         [](const InPlaceFolder& f) { fs::create_symlink(f.outside / "target.txt", f.folder / "a.txt"); }, decrypted},
        {"a file where the container holds a folder gives way",
         [&](const InPlaceFolder& f) { file(f.folder / "sub", "a file now", fs::perms(0644)); }, decrypted},
        {"an empty folder where the container holds a file gives way",
         [](const InPlaceFolder& f) { fs::create_directories(f.folder / "a.txt"); }, decrypted},
        {"a folder with content where the container holds a file stops the decrypt",
         [&](const InPlaceFolder& f) {
             fs::create_directories(f.folder / "a.txt");
             file(f.folder / "a.txt/inside.txt", "kept", fs::perms(0600));
             file(f.folder / "new.txt", "mine", fs::perms(0600));
         },
         {},
         u"\n   a.txt   (a folder with files in it)"},
        {"a read-only namesake of the user's is replaced",
         [&](const InPlaceFolder& f) { file(f.folder / "a.txt", "read-only", fs::perms(0400)); }, decrypted},
        {"another user's namesake stops the decrypt",
         [&](const InPlaceFolder& f) {
             file(f.folder / "a.txt", "theirs", fs::perms(0644));
             ASSERT_EQ(::chown((f.folder / "a.txt").c_str(), 65534, 65534), 0);
         },
         {},
         u"\n   a.txt   (not yours)",
         true},
    };
    std::string passed_over;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_other_user && ::geteuid() != 0) {
            passed_over += std::string("\n  ") + c.what;
            continue;
        }
        TTempDir dir;
        const InPlaceFolder f(dir.path());
        TString path = wide(f.folder), key(KEY), err, none, stays;
        ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, false, nullptr, &stays)) << narrow(err);
        ASSERT_EQ(entries(f.folder), (TEntries{{"to_a", "@a.txt"}, {"pipe", "|"}}));
        c.change(f);
        const TEntries before = entries(f.folder), outside = entries(f.outside);
        ui_->boxes.clear();
        ui_->answers.push_back(mb::IDYES);

        TString enc = path;
        key = KEY;
        const bool ok = decrypt_file(none, enc, key, false, err, nullptr);
        ASSERT_FALSE(ui_->boxes.empty());
        EXPECT_EQ(ui_->boxes[0].title, u"Already Exists:");
        if (c.after.empty()) {
            // Told before anything is unpacked, and not asked: the folder cannot take the merge.
            EXPECT_FALSE(ok);
            ASSERT_EQ(boxes(), 1u);
            EXPECT_NE(ui_->boxes[0].text.find(c.refusal), std::u16string::npos)
                << narrow(TString(ui_->boxes[0].text.c_str()));
            EXPECT_NE(ui_->boxes[0].text.find(u"Nothing was decrypted into it."), std::u16string::npos);
            EXPECT_EQ(entries(f.folder), before);
            EXPECT_TRUE(exists(dir / "Docs.zve"));
        } else {
            EXPECT_TRUE(ok) << narrow(err);
            EXPECT_EQ(entries(f.folder), c.after);
            EXPECT_FALSE(exists(dir / "Docs.zve"));
        }
        EXPECT_EQ(entries(f.outside), outside);
        EXPECT_EQ(names_in(dir.path()).size(), ok ? 2u : 3u) << "nothing left beside the folder";
    }
    if (!passed_over.empty())
        GTEST_SKIP() << "another user's file can be made only by root; these rows did not run:" << passed_over;
}

// The question names what yes replaces in the folder, marks a copy the user changed after the
// encrypt, and Enter alone answers No: the folder and the container stay as they were.
TEST_F(DecryptInPlace, TheQuestionNamesWhatTheMergeReplacesAndNoIsItsDefault) {
    const InPlaceFolder f(dir_.path());
    fs::last_write_time(f.folder / "a.txt", fs::file_time_type::clock::now() - std::chrono::hours(1));
    TString path = wide(f.folder), key(KEY), err, none, stays;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, false, nullptr, &stays)) << narrow(err);
    write_text(f.folder / "new.txt", "mine");
    write_text(f.folder / "a.txt", "rewritten since");
    const TEntries before = entries(f.folder);
    ui_->boxes.clear();
    ui_->answers.push_back(mb::IDNO);
    TString enc = path;
    key = KEY;
    EXPECT_FALSE(decrypt_file(none, enc, key, false, err, nullptr));
    EXPECT_EQ(narrow(err), "");
    ASSERT_EQ(boxes(), 1u);
    const TShownBox& box = ui_->boxes[0];
    EXPECT_EQ(box.title, u"Already Exists:");
    EXPECT_EQ(box.text, u"The folder: " + wide_u(f.folder.string()) +
                            u"\nalready exists\n\nWhat the encrypted folder holds replaces this file in it\nwith "
                            u"its own copy; everything else in the folder is kept:\n   a.txt   (newer in the "
                            u"folder)\n\nDo you want to replace this file?");
    EXPECT_EQ(box.type & mb::DEFBUTTON2, mb::DEFBUTTON2);
    EXPECT_EQ(entries(f.folder), before);
    EXPECT_TRUE(exists(dir_ / "Docs.zve"));
}

// A single file's namesake is asked about with No as the default too, whether the container
// holds the file itself or its archive; No keeps the file that is there.
TEST_F(DecryptInPlace, AFilesNamesakeQuestionHasNoAsItsDefault) {
    struct TCase {
        const char* what;
        std::string content;
        const char16_t* title;
    };
    const TCase cases[] = {
        {"stored as it is", "short", u"File Exists:"},
        {"packed", std::string(60000, 'r'), u"Already Exists:"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string file = dir / "note.txt";
        write_text(file, c.content);
        TString path = wide(file), key(KEY), err, none;
        ASSERT_TRUE(encrypt_file(none, path, key, 'S', false, err, false, nullptr)) << narrow(err);
        write_text(file, "the user's own");
        ui_->boxes.clear();
        ui_->answers.push_back(mb::IDNO);
        TString enc = path;
        key = KEY;
        EXPECT_FALSE(decrypt_file(none, enc, key, false, err, nullptr));
        EXPECT_EQ(narrow(err), "");
        ASSERT_EQ(boxes(), 1u);
        EXPECT_EQ(ui_->boxes[0].title, c.title);
        EXPECT_NE(ui_->boxes[0].text.find(u"Do you want to over-write it?"), std::u16string::npos);
        EXPECT_EQ(ui_->boxes[0].type & mb::DEFBUTTON2, mb::DEFBUTTON2);
        EXPECT_EQ(read_bytes(file).size(), 14u);
        EXPECT_TRUE(exists(dir / "note_txt.zve"));
    }
}

// A single file decrypted where a link of the user's stands: the question says it is a link and
// where to, and yes puts the content into the file it leads to in the same folder, the link kept.
// A link that leads out of the folder, to nothing, or that others could have made is refused
// with its reason, and nothing changes.
TEST_F(DecryptInPlace, AFileDecryptedOverALinkReplacesOnlyTheFileItLeadsToInTheFolder) {
    struct TRow {
        const char* what;
        const char* link;    // what in/note.txt leads to
        mode_t folder_mode;  // of in/
        int answer;          // to the question, 0 when none is asked
        const char* refusal; // in the failure, "" when none
    };
    const TRow rows[] = {
        {"a link to a file beside it", "real.txt", 0700, mb::IDYES, ""},
        {"a link spelled through its own folder", "../in/./real.txt", 0700, mb::IDYES, ""},
        {"a link whose question is declined", "real.txt", 0700, mb::IDNO, ""},
        {"a link out of the folder", "../elsewhere.txt", 0700, 0, "outside its folder"},
        {"a link to nothing", "gone.txt", 0700, 0, "is not there"},
        {"a link in a folder others can write to", "real.txt", 0777, 0, "others can write to"},
    };
    // The file's content stored as it is, and packed, which the archive's own step unpacks.
    const std::string stored = "short", packed(60000, 'r');
    for (const TRow& row : rows)
        for (const std::string* content : {&stored, &packed}) {
            SCOPED_TRACE(std::string(row.what) + (content == &packed ? ", packed" : ""));
            TTempDir dir;
            const fs::path in = fs::path(dir.path()) / "in";
            fs::create_directories(in);
            const fs::path note = in / "note.txt";
            write_text(note, *content);
            ::chmod(note.c_str(), 0600);
            TString path = wide(note.string()), key(KEY), err, none;
            ASSERT_TRUE(encrypt_file(none, path, key, 'S', true, err, false, nullptr)) << narrow(err);
            fs::remove(note);
            write_text(in / "real.txt", "old");
            write_text(fs::path(dir.path()) / "elsewhere.txt", "not in the folder");
            fs::create_symlink(row.link, note);
            ::chmod(in.c_str(), row.folder_mode);
            const TEntries before = entries(dir.path());
            ui_->boxes.clear();
            if (row.answer != 0)
                ui_->answers.push_back(row.answer);
            TString enc = wide((in / "note_txt.zve").string());
            key = KEY;
            const bool done = decrypt_file(none, enc, key, false, err, nullptr);
            ::chmod(in.c_str(), 0700);
            EXPECT_EQ(done, row.answer == mb::IDYES);
            ASSERT_EQ(boxes(), row.answer != 0 ? 1u : 0u);
            if (row.answer != 0) {
                EXPECT_EQ(ui_->boxes[0].text, u"The file: " + wide_u(note.string()) + u"\nis a link to:\n   " +
                                                  wide_u((in / "real.txt").string()) +
                                                  u"\n\nDo you want to over-write the file it links to?\nThe link "
                                                  u"itself stays as it is.");
            }
            EXPECT_NE(narrow(err).find(row.refusal), std::string::npos) << narrow(err);
            if (!done) {
                EXPECT_EQ(entries(dir.path()), before) << "nothing changed";
                continue;
            }
            TEntries after = before;
            after["in/real.txt"] = *content + " 600";
            after.erase("in/note_txt.zve");
            EXPECT_EQ(entries(dir.path()), after);
        }
}

// Every copy a yes loses is named, however many: those newer in the folder first, then the
// read-only ones; only the copies nobody changed are cut with a count, once the box is full.
TEST_F(DecryptInPlace, EveryChangedCopyIsNamedAndOnlyTheUnchangedAreCounted) {
    struct TRow {
        const char* what;
        int files;
        std::function<bool(int)> newer;
        std::function<bool(int)> read_only;
        std::u16string names;
        std::function<bool(int)> link = [](int) { return false; };
    };
    const auto none = [](int) { return false; };
    const TRow rows[] = {
        {"a few changed, the box filled up with the others", 16, [](int i) { return i % 5 == 4; },
         [](int i) { return i == 3; },
         u"\n   f4.txt   (newer in the folder)\n   f9.txt   (newer in the folder)"
         u"\n   f14.txt   (newer in the folder)\n   f3.txt   (read-only)\n   f0.txt\n   f1.txt\n   f2.txt"
         u"\n   f5.txt\n   f6.txt\n   f7.txt\n   f8.txt\n   f10.txt"
         u"\n   ... and 4 more, none of them newer in the folder, read-only or a link"},
        {"more changed than the box shows of the others", 21, [](int i) { return i >= 1 && i <= 12; },
         [](int i) { return i == 0 || i == 20; },
         u"\n   f1.txt   (newer in the folder)\n   f2.txt   (newer in the folder)"
         u"\n   f3.txt   (newer in the folder)\n   f4.txt   (newer in the folder)"
         u"\n   f5.txt   (newer in the folder)\n   f6.txt   (newer in the folder)"
         u"\n   f7.txt   (newer in the folder)\n   f8.txt   (newer in the folder)"
         u"\n   f9.txt   (newer in the folder)\n   f10.txt   (newer in the folder)"
         u"\n   f11.txt   (newer in the folder)\n   f12.txt   (newer in the folder)"
         u"\n   f0.txt   (read-only)\n   f20.txt   (read-only)"
         u"\n   ... and 7 more, none of them newer in the folder, read-only or a link"},
        {"links the user made, among many others", 14, none, none,
         u"\n   f13.txt   (a link: the link is replaced, not what it leads to)\n   f0.txt\n   f1.txt\n   f2.txt"
         u"\n   f3.txt\n   f4.txt\n   f5.txt\n   f6.txt\n   f7.txt\n   f8.txt\n   f9.txt\n   f10.txt"
         u"\n   ... and 2 more, none of them newer in the folder, read-only or a link",
         [](int i) { return i == 13; }},
        {"no more than the box shows", 12, none, none,
         u"\n   f0.txt\n   f1.txt\n   f2.txt\n   f3.txt\n   f4.txt\n   f5.txt\n   f6.txt\n   f7.txt"
         u"\n   f8.txt\n   f9.txt\n   f10.txt\n   f11.txt"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<plat::zip::TNamesake> namesakes;
        for (int i = 0; i < row.files; ++i)
            namesakes.push_back({"f" + std::to_string(i) + ".txt", row.newer(i), row.read_only(i), {}, row.link(i)});
        ui_->boxes.clear();
        ui_->answers.push_back(mb::IDYES);
        EXPECT_TRUE(agree_to_merge_into(u"/home/u/Docs", namesakes));
        ASSERT_EQ(boxes(), 1u);
        EXPECT_EQ(ui_->boxes[0].text,
                  u"The folder: /home/u/Docs\nalready exists\n\nWhat the encrypted folder holds replaces these files "
                  u"in it\nwith its own copies; everything else in the folder is kept:" +
                      row.names + u"\n\nDo you want to replace these files?");
    }
}

} // namespace
