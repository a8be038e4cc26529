// The mixedness measure of text files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "crypto/scrambler/base64_text.h"
#include "foundation/files/disk_file.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/support/work_folder.h"

namespace {

class EntropyTest : public EngineTest {
protected:
    float of(const std::string& content) {
        const auto path = test_work_root() / "entropy.txt";
        // The unnamed stream is destroyed at the end of this statement, so the content is on file
        // before Open reads it.
        std::ofstream(path, std::ios::binary) << content;
        TDiskFile file;
        const std::u16string name = path.u16string();
        EXPECT_TRUE(file.Open(name.c_str(), u"r"));
        const float e = entropy(file);
        EXPECT_EQ(file.Get_pos(), 0) << "rewound";
        file.Close();
        std::filesystem::remove(path);
        return e;
    }
};

TEST_F(EntropyTest, ShortUnopenedAndVersionFiles) {
    // A text too short to judge gets the middle value 0.5, as does a file that is not open. A
    // first line with *VERSION gives 0, however mixed the next line is.
    EXPECT_FLOAT_EQ(of("abc def\n  gh\n"), 0.5f);
    EXPECT_FLOAT_EQ(of("*VERSION 3\nA1b2C3d4E5f6G7h8\n"), 0.0f);
    TDiskFile closed;
    EXPECT_FLOAT_EQ(entropy(closed), 0.5f);
}

TEST_F(EntropyTest, MixedTextScoresHigherThanPlainWords) {
    const float words = of("the quiet river ran along the old stone wall every morning\n");
    const float mixed = of("x7#Qa9!Lm2@Zr5$Kp8%Wd3^Ty6&Hb1*\n");
    // The two bounds with the comparison between them also hold both scores within 0 to 1.
    EXPECT_GE(words, 0.0f);
    EXPECT_GT(mixed, words);
    EXPECT_LE(mixed, 1.0f);
}

} // namespace
