// The developer's public-key round trip under the sample pair of the working folder: text
// files as text blocks, other files as files, and nothing lost when it cannot finish.

#include "tests/app/main_fixture.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/developer_checks/developer_tests.h"
#include "crypto/container/container.h"
#include "crypto/random/random_source.h"
#include "foundation/diag/messages.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "records/program/sample_pair.h"

namespace {

namespace fs = std::filesystem;

// Puts a text file and a binary file into the work folder and runs test_enc_dec on them. The key
// pair is not made here but by make_pair(), so that a test can also run without one.
class TEncDecTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        prepare_sort(37500);
        master_pW = u"Master-pw-2026";
        // The generator takes these digits at once instead of waiting for the entropy timer.
        std::memcpy(rng_timeR, "0123456789abcdef0fedcba98765", sizeof rng_timeR);
        // The string above holds 28 digits, and this count marks them all as ready.
        rng_nexT = 28;
        note = folder / "note.txt";
        data = folder / "data.bin";
        write(note, "Dear Ann,\nthe keys are in the drawer.\n\nSee you on Friday.\n");
        std::string bytes(70000, '\0');
        // Spreads the bytes over the whole value range, so the file is not plain text: byte 1 is
        // 7919 >> 5 = 247, byte 2 is 15838 >> 5 = 494, cut to 238.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 5);
        write(data, bytes);
    }
    void make_pair() {
        TString err;
        ASSERT_EQ(make_sample_pair(TString(folder.u16string().c_str()), err), 'Y') << to_utf8(str(err));
    }
    static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string bytes_of(const fs::path& p) {
        std::stringstream s;
        s << std::ifstream(p, std::ios::binary).rdbuf();
        return s.str();
    }
    // The report of a run, "" when it was refused.
    std::string run(const fs::path& p) {
        TString path(p.u16string().c_str()), report;
        // Each run uses up the digits and leaves the count at 0, so it is set again every time.
        // The check after the call covers refused runs as well.
        rng_nexT = 28;
        const bool ran = test_enc_dec(path, &report);
        EXPECT_EQ(rng_nexT, 0) << "the generator was not re-keyed from the timer's digits";
        return ran ? to_utf8(str(report)) : "";
    }

    fs::path note, data;
};

const std::regex ROUND_TRIP("Encryption time=\\d+ OK\nDecryption time=\\d+ OK\nSame");

TEST_F(TEncDecTest, TextsAndFilesComeBackWithThePlainAndTheSealedSampleKey) {
    make_pair();
    const std::string text = bytes_of(note), content = bytes_of(data);
    for (const char* form : {"plain", "sealed"}) {
        SCOPED_TRACE(form);
        if (std::string(form) == "sealed") {
            // Sealing removes the plain Ntru.vkey, so the plain pass has to come first.
            TString vkey((folder / "Ntru.vkey").u16string().c_str()), err;
            ASSERT_TRUE(encrypt_private(vkey, err)) << to_utf8(str(err));
            ASSERT_FALSE(fs::exists(folder / "Ntru.vkey"));
            // The first pass left this copy of the source behind, and a run is refused while a
            // file of that name exists.
            fs::remove(folder / "data-orig.bin");
        }
        const std::string text_report = run(note);
        EXPECT_TRUE(std::regex_match(text_report, ROUND_TRIP)) << text_report;
        EXPECT_EQ(bytes_of(note), text);

        const std::string file_report = run(data);
        EXPECT_TRUE(std::regex_match(file_report, ROUND_TRIP)) << file_report;
        EXPECT_EQ(bytes_of(data), content);
        // The source was set aside under this name, so data.bin is the decrypted result and both
        // must equal the original. The container between them is gone.
        EXPECT_EQ(bytes_of(folder / "data-orig.bin"), content);
        EXPECT_FALSE(fs::exists(folder / "data_bin.zve"));
    }
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
}

TEST_F(TEncDecTest, WhatCannotFinishLeavesTheSourceWhereItWas) {
    const std::string text = bytes_of(note), content = bytes_of(data);
    // Without the pair nothing is encrypted.
    const std::regex refused("Encryption time=\\d+ Failed\n[\\s\\S]+");
    for (const fs::path& p : {note, data}) {
        const std::string report = run(p);
        // The pattern ends in [\s\S]+ because a dot would not match the line breaks a longer
        // message may hold.
        EXPECT_TRUE(std::regex_match(report, refused)) << report;
    }
    EXPECT_EQ(bytes_of(note), text);
    EXPECT_EQ(bytes_of(data), content);
    EXPECT_FALSE(fs::exists(folder / "data-orig.bin"));

    // A file of the aside name is never overwritten; a missing source is refused.
    make_pair();
    write(folder / "data-orig.bin", "kept");
    EXPECT_EQ(run(data), "");
    EXPECT_EQ(bytes_of(folder / "data-orig.bin"), "kept");
    EXPECT_FALSE(fs::exists(folder / "data_bin.zve"));
    EXPECT_EQ(run(folder / "absent.bin"), "");
    // With this file still there the next run would be refused at once and never reach the missing
    // key.
    fs::remove(folder / "data-orig.bin");

    // Without the private key the source goes back to its place.
    fs::remove(folder / "Ntru.vkey");
    // Encryption needs only the public key and succeeds; the failure comes in decryption, when the
    // source has already been moved aside.
    const std::string report = run(data);
    EXPECT_TRUE(std::regex_match(report, std::regex("Encryption time=\\d+ OK\nDecryption time=\\d+ Failed\n"
                                                    "Cannot read the sample private key")))
        << report;
    EXPECT_EQ(bytes_of(data), content);
    EXPECT_FALSE(fs::exists(folder / "data-orig.bin"));
}

TEST_F(TEncDecTest, TheReportShowsOnlyInTestMode) {
    make_pair();
    set_test_mode(true);
    const std::string report = run(note);
    // Switched off before the first assertion, so a failure cannot leave test mode on for later
    // tests.
    set_test_mode(false);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(to_utf8(ui_->boxes[0].text), report);
}

} // namespace
