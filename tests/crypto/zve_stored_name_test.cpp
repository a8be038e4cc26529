// The output name a container holds is shown before anything is written, and asked about
// when it starts with a dot or names something already there; No writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

class StoredNameTest : public ZveTest {
protected:
    // A container of `content` whose stored name is `name`, made by the real encryption of
    // a file of that name elsewhere and then sent to the home folder as `sent_as`.
    std::string container_holding(const std::string& name, const std::string& sent_as, char type = 'S') {
        const std::string file = source_.path() + "/" + name;
        write_bytes(file, content_);
        TString path = wide(file), key(KEY), err;
        EXPECT_TRUE(encrypt(path, key, type, true, err)) << narrow(err);
        const std::string sent = home_.path() + "/" + sent_as;
        fs::rename(narrow(path), sent);
        return sent;
    }
    // Decrypts in the container's own folder (or into target) with the answers given.
    bool decrypt(const std::string& container, std::vector<int> answers, TString& err, const std::string& target = "") {
        for (int a : answers)
            ui_->answers.push_back(a);
        TString folder = wide(target), enc = wide(container), key(KEY);
        return decrypt_file(folder, enc, key, false, err, nullptr);
    }
    std::u16string question() {
        for (const auto& box : ui_->boxes)
            if (box.title == u"Check the Name:")
                return box.text;
        return u"";
    }

    TTempDir source_, home_;
    // Three runs of the body, so a question between the first run and the rest is crossed.
    const std::vector<unsigned char> content_ = noise(70000, 9);
};

TEST_F(StoredNameTest, ADotNameSentUnderAnotherNameWritesNothingUntilTheUserAgrees) {
    const std::string sent = container_holding(".bash_login", "holiday_jpg.zve");
    const auto before = names_in(home_.path());
    TString err;
    EXPECT_FALSE(decrypt(sent, {mb::IDNO}, err));
    EXPECT_EQ(narrow(err), "");
    EXPECT_EQ(names_in(home_.path()), before); // no output, and the container is kept
    ASSERT_EQ(boxes(), 1u);
    const std::u16string asked = question();
    EXPECT_NE(
        asked.find(u"The encrypted file was originally named:\n   " + wide_u(source_.path() + "/.bash_login.zve")),
        std::u16string::npos)
        << narrow(TString(asked.c_str()));
    EXPECT_NE(asked.find(u"but has been renamed to:\n   " + wide_u(sent)), std::u16string::npos);
    EXPECT_NE(asked.find(u"starts with a dot"), std::u16string::npos);
    EXPECT_NE(asked.find(u"Decrypt it as:\n   " + wide_u(home_.path() + "/.bash_login")), std::u16string::npos);

    ui_->boxes.clear();
    EXPECT_TRUE(decrypt(sent, {mb::IDYES}, err)) << narrow(err);
    EXPECT_EQ(read_bytes(home_.path() + "/.bash_login"), content_);
    EXPECT_EQ(boxes(), 1u); // asked once, not told again afterwards
}

TEST_F(StoredNameTest, WhatIsAskedAndWhatIsOnlyShown) {
    struct Case {
        const char* name;
        const char* stored;
        const char* sent_as;
        char type;
        bool existing;    // a file of the stored name is in the home folder already
        bool into_target; // decrypted into a chosen folder
        bool asked;       // the name question comes
        bool told;        // the renamed notice is shown (before the writing)
    };
    const Case cases[] = {
        {"an ordinary name, renamed", "minutes.txt", "other_doc.zve", 'S', false, false, false, true},
        {"the name it was sent under", "minutes.txt", "minutes_txt.zve", 'S', false, false, false, false},
        {"a name already there, renamed", "notes.txt", "holiday_jpg.zve", 'S', true, false, true, false},
        {"a dot name under a random name", ".profile", "K3J9Q.zve", 's', false, false, true, false},
        {"a dot name into a chosen folder", ".bashrc", "photos_zip.zve", 'S', false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_->boxes.clear();
        ui_->answers.clear();
        const std::string sent = container_holding(c.stored, c.sent_as, c.type);
        TTempDir chosen;
        const std::string where = c.into_target ? chosen.path() : home_.path();
        const std::string output = where + "/" + c.stored;
        if (c.existing)
            write_text(output, "already here");
        const auto before = names_in(where);
        TString err;
        const bool done = decrypt(sent, {mb::IDNO}, err, c.into_target ? chosen.path() : "");
        EXPECT_EQ(question().empty(), !c.asked);
        EXPECT_EQ(reported(u"has been renamed to:") && question().empty(), c.told);
        if (c.asked) {
            EXPECT_FALSE(done);
            EXPECT_EQ(names_in(where), before);
            EXPECT_TRUE(exists(sent));
            if (c.existing) {
                const auto kept = read_bytes(output);
                EXPECT_EQ(std::string(kept.begin(), kept.end()), "already here");
            }
            ui_->boxes.clear();
            ASSERT_TRUE(decrypt(sent, {mb::IDYES}, err, c.into_target ? chosen.path() : "")) << narrow(err);
            EXPECT_EQ(boxes(), 1u) << "one question, no second one about replacing";
        } else {
            ASSERT_TRUE(done) << narrow(err);
        }
        EXPECT_EQ(read_bytes(output), content_);
        fs::remove(output);
        fs::remove(sent);
    }
}

// A folder's container holds the folder's name, and a folder of that name is there: the
// question about the name says the folder would be merged into, and the merge's own question
// then names what it replaces.
TEST_F(StoredNameTest, AFolderOfANameAlreadyThereIsAskedAboutAsAMerge) {
    const std::string folder = source_.path() + "/trip";
    fs::create_directories(folder);
    write_bytes(folder + "/day1.txt", content_);
    TString path = wide(folder + "/"), key(KEY), err;
    ASSERT_TRUE(encrypt(path, key, 'S', true, err)) << narrow(err);
    const std::string sent = home_.path() + "/holiday_jpg.zve";
    fs::rename(narrow(path), sent);
    fs::create_directories(home_.path() + "/trip");
    write_text(home_.path() + "/trip/old.txt", "older");

    EXPECT_FALSE(decrypt(sent, {mb::IDNO}, err));
    EXPECT_EQ(boxes(), 1u);
    EXPECT_NE(question().find(u"A folder of that name is already there: what the encrypted folder holds would be "
                              u"merged into it."),
              std::u16string::npos);
    EXPECT_EQ(names_in(home_.path() + "/trip"), std::vector<std::string>{"old.txt"});

    ui_->boxes.clear();
    ASSERT_TRUE(decrypt(sent, {mb::IDYES, mb::IDYES}, err)) << narrow(err);
    ASSERT_EQ(boxes(), 2u);
    EXPECT_EQ(ui_->boxes[1].title, u"Already Exists:");
    EXPECT_NE(ui_->boxes[1].text.find(u"is added to it;\nnothing in it is replaced."), std::u16string::npos);
    EXPECT_EQ(read_bytes(home_.path() + "/trip/day1.txt"), content_);
}

} // namespace
