// Every name a container gives its output, of either version, under a secret or a public
// key, stored or deciphered from a random name, is asked about before anything is written
// when it is hidden, came with a folder part, or names something already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/container/key_block.h"
#include "foundation/files/disk_file.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/ui/program_globals.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* MASTER = u"Test-Master-1!";

class GivenNameTest : public ZveTest {
protected:
    void SetUp() override {
        ZveTest::SetUp();
        prepare_sort(37500); // the key block's format sorts coefficients
        master_pW = MASTER;
        fs::copy_file(pubkey_data("mary_vkey.zve"), keys_ / "mary_vkey.zve");
    }
    void TearDown() override {
        master_pW = u"";
        delete_sort();
        ZveTest::TearDown();
    }

    // A container of content_ whose stored name is `stored`, written by the engine (type
    // 'S', 's', 'A' or 'a') in the work folder; the file key comes back in file_key.
    std::string engine_container(char type, const std::u16string& stored, TString& file_key) {
        const std::string source = work_ / "content.bin";
        write_bytes(source, content_);
        const bool public_key = type == 'A' || type == 'a';
        TString path = wide(source), none, err, name(stored.c_str());
        file_key = public_key ? wide(pubkey_data("mary.bkey")) : TString(KEY);
        EXPECT_TRUE(encrypt_file(none, path, file_key, type, true, err, true, &name)) << narrow(err);
        return narrow(path);
    }

    // The key a decryption of a container of that type is given.
    TString key_for(char type) const { return type == 'A' || type == 'a' ? wide(keys_ / "mary_vkey.zve") : KEY; }

    TTempDir work_, keys_, home_;
    const std::vector<unsigned char> content_ = noise(5000, 4);
};

// The container as the old writer laid it out: both headers of version "0" and no stored
// name between the (second) header and the body.
std::vector<unsigned char> as_version0(const std::string& container, bool public_key, const std::string& private_key) {
    auto bytes = read_bytes(container);
    size_t header = 0;
    if (public_key) {
        // The key block ends where the file key is recovered: open the private key first.
        TString none, vkey = wide(private_key), master(MASTER), err;
        EXPECT_TRUE(decrypt_file(none, vkey, master, true, err, nullptr)) << narrow(err);
        TDiskFile in;
        EXPECT_TRUE(in.Open(wide(container).Str_ptr(), u"rb"));
        unsigned char h[3];
        EXPECT_EQ(in.Get_block(h, 3), 3u);
        TString file_key;
        EXPECT_EQ(read_key_block(in, file_key), 'Y');
        header = static_cast<size_t>(in.Get_pos());
        (void)in.Close();
    }
    size_t end = header + 3;
    while (end < bytes.size() && bytes[end] != 0)
        ++end;
    bytes.erase(bytes.begin() + static_cast<long>(header + 3), bytes.begin() + static_cast<long>(end + 1));
    bytes[0] = '0';
    bytes[header] = '0';
    return bytes;
}

struct TNameCase {
    const char* what;
    char version;       // '0' or '1'
    char type;          // 'S', 's', 'A', 'a' (lower case: random name)
    const char* name;   // the name the container gives: stored (version 1), enciphered in its own
                        // name (version 0 random), or its own name (version 0 otherwise)
    const char* output; // the output's name in the home folder
    bool existing;      // something of that name is there already
    const char* title;  // the question asked, or nullptr: none, the output is written
    const char* reason; // what the question names
};

// Version 1 stores a full path (only its last part counts, so "a folder part" is every
// stored name's); version 0 gives a bare name, and one with a folder part is not what the
// old writer made. Without a random name a version-0 output is named after the container
// itself: no folder part can come from there, and a name that is already there gets the
// ordinary replace question, the user having chosen a container of that name.
const TNameCase NAME_CASES[] = {
    {"v1 secret, renamed, dot name", '1', 'S', "/elsewhere/.bash_login", ".bash_login", false,
     "Check the Name:", "starts with a dot"},
    {"v1 secret, random, dot name", '1', 's', "/elsewhere/.bash_login", ".bash_login", false,
     "Check the Name:", "starts with a dot"},
    {"v1 secret, random, name there", '1', 's', "/elsewhere/notes.txt", "notes.txt", true,
     "Check the Name:", "already there"},
    {"v1 secret, random, other system's path", '1', 's', "C:\\docs\\notes.txt", "notes.txt", false, nullptr, ""},
    {"v1 public, renamed, name there", '1', 'A', "/elsewhere/notes.txt", "notes.txt", true,
     "Check the Name:", "already there"},
    {"v1 public, random, dot name", '1', 'a', "/elsewhere/.bash_login", ".bash_login", false,
     "Check the Name:", "starts with a dot"},
    {"v0 secret, random, dot name", '0', 's', ".bash_login", ".bash_login", false,
     "Check the Name:", "starts with a dot"},
    {"v0 secret, random, folder part", '0', 's', "mail\\notes.txt", "notes.txt", false,
     "Check the Name:", "folder part: mail\\notes.txt"},
    {"v0 secret, random, name there", '0', 's', "notes.txt", "notes.txt", true, "Check the Name:", "already there"},
    {"v0 secret, random, plain name", '0', 's', "notes.txt", "notes.txt", false, nullptr, ""},
    {"v0 secret, own dot name", '0', 'S', ".notes_txt.zve", ".notes.txt", false,
     "Check the Name:", "starts with a dot"},
    {"v0 secret, own name there", '0', 'S', "notes_txt.zve", "notes.txt", true, "File Exists:", "already exists"},
    {"v0 public, random, dot name", '0', 'a', ".ssh", ".ssh", false, "Check the Name:", "starts with a dot"},
    {"v0 public, random, folder part", '0', 'a', ".ssh\\authorized_keys", "authorized_keys", false,
     "Check the Name:", "folder part"},
    {"v0 public, random, name there", '0', 'a', "notes.txt", "notes.txt", true, "Check the Name:", "already there"},
    {"v0 public, own dot name", '0', 'A', ".profile_sh.zve", ".profile.sh", false,
     "Check the Name:", "starts with a dot"},
};

TEST_F(GivenNameTest, AHiddenFolderedOrExistingNameIsAskedAndNothingIsWrittenOnNo) {
    for (const TNameCase& c : NAME_CASES) {
        SCOPED_TRACE(c.what);
        const bool public_key = c.type == 'A' || c.type == 'a';
        const bool random_name = c.type == 's' || c.type == 'a';
        // Version 1 stores the name; version 0 gets it into its own file name.
        TString file_key;
        const std::u16string stored = c.version == '1' ? wide_u(c.name) : u"/elsewhere/content.bin";
        const std::string made = engine_container(c.type, stored, file_key);
        std::string sent = home_ / (random_name ? "K3J9Q.zve" : "holiday_jpg.zve");
        if (c.version == '0') {
            const auto old = as_version0(made, public_key, keys_ / "mary_vkey.zve");
            if (random_name) {
                TString out, path = wide(home_ / c.name), err;
                ASSERT_TRUE(encrypt_ff_name(out, path, file_key, err, true)) << narrow(err);
                sent = narrow(out);
            } else {
                sent = home_ / c.name;
            }
            write_bytes(sent, old);
            fs::remove(made);
        } else {
            fs::rename(made, sent);
        }
        const std::string output = home_ / c.output;
        if (c.existing)
            write_text(output, "already here");
        const auto before = names_in(home_.path());

        ui_->boxes.clear();
        ui_->answers = {mb::IDNO};
        TString none, enc = wide(sent), key = key_for(c.type), err;
        const bool done = decrypt_file(none, enc, key, true, err, nullptr);
        if (!c.title) {
            ASSERT_TRUE(done) << narrow(err);
            EXPECT_EQ(boxes(), 0u);
            EXPECT_EQ(read_bytes(output), content_);
        } else {
            EXPECT_FALSE(done);
            EXPECT_EQ(narrow(err), "");
            ASSERT_EQ(boxes(), 1u);
            EXPECT_EQ(ui_->boxes[0].title, wide_u(c.title));
            EXPECT_NE(ui_->boxes[0].text.find(wide_u(c.reason)), std::u16string::npos)
                << narrow(TString(ui_->boxes[0].text.c_str()));
            EXPECT_EQ(names_in(home_.path()), before);
            if (c.existing) {
                const auto kept = read_bytes(output);
                EXPECT_EQ(std::string(kept.begin(), kept.end()), "already here");
            }
            // Yes writes it, with no second question.
            ui_->boxes.clear();
            ui_->answers = {mb::IDYES};
            enc = wide(sent);
            key = key_for(c.type);
            ASSERT_TRUE(decrypt_file(none, enc, key, true, err, nullptr)) << narrow(err);
            EXPECT_EQ(boxes(), 1u);
            EXPECT_EQ(read_bytes(output), content_);
        }
        for (const TTempDir* d : {&home_, &work_})
            for (const std::string& name : names_in(d->path()))
                fs::remove_all(d->path() + "/" + name);
    }
}

// The container's own name is held against the name its content gives as the encrypt step
// would derive it: a suffix of five letters or more is not restored from "story_novel.zve",
// yet that container was never renamed, and beside its original it gets the ordinary replace
// question. A container that was renamed says so, naming both names.
struct TOwnNameCase {
    const char* what;
    const char* sent;     // the container's name in the home folder
    const char* stored;   // the path it holds
    const char* output;   // the output's name in the home folder
    bool existing;        // the original is there beside it
    const char* title;    // the one box shown, or nullptr
    const char* says;     // what that box says
    const char* not_said; // what it must not say
};

const TOwnNameCase OWN_NAME_CASES[] = {
    {"long suffix, beside its original", "story_novel.zve", "/elsewhere/story.novel", "story.novel", true,
     "File Exists:", "already exists", "renamed"},
    {"long suffix, alone", "story_novel.zve", "/elsewhere/story.novel", "story.novel", false, nullptr, "", ""},
    {"short suffix, beside its original", "notes_txt.zve", "/elsewhere/notes.txt", "notes.txt", true,
     "File Exists:", "already exists", "renamed"},
    {"renamed, alone", "holiday_jpg.zve", "/elsewhere/story.novel", "story.novel", false,
     "Info:", "story_novel.zve\nbut has been renamed to:", "Decrypt it as"},
    {"renamed, beside the original", "holiday_jpg.zve", "/elsewhere/story.novel", "story.novel", true,
     "Check the Name:", "story_novel.zve\nbut has been renamed to:", "starts with a dot"},
};

TEST_F(GivenNameTest, ANeverRenamedContainerIsNotToldAsRenamed) {
    for (const TOwnNameCase& c : OWN_NAME_CASES) {
        SCOPED_TRACE(c.what);
        TString file_key;
        const std::string made = engine_container('S', wide_u(c.stored), file_key);
        const std::string sent = home_ / c.sent;
        fs::rename(made, sent);
        const std::string output = home_ / c.output;
        if (c.existing)
            write_text(output, "already here");
        ui_->boxes.clear();
        ui_->answers = {c.existing ? mb::IDNO : mb::IDOK};
        TString none, enc = wide(sent), key(KEY), err;
        const bool done = decrypt_file(none, enc, key, true, err, nullptr);
        EXPECT_EQ(done, !c.existing) << narrow(err);
        ASSERT_EQ(boxes(), c.title ? 1u : 0u);
        if (c.title) {
            const std::u16string& text = ui_->boxes[0].text;
            EXPECT_EQ(ui_->boxes[0].title, wide_u(c.title));
            EXPECT_NE(text.find(wide_u(c.says)), std::u16string::npos) << narrow(TString(text.c_str()));
            EXPECT_EQ(text.find(wide_u(c.not_said)), std::u16string::npos) << narrow(TString(text.c_str()));
        }
        if (c.existing) {
            const auto kept = read_bytes(output);
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "already here");
        } else {
            EXPECT_EQ(read_bytes(output), content_);
        }
        for (const TTempDir* d : {&home_, &work_})
            for (const std::string& name : names_in(d->path()))
                fs::remove_all(d->path() + "/" + name);
    }
}

} // namespace
