// Drive letters of plugged-in volumes are kept across runs by their file systems' UUIDs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/os/volumes.h"
#include "tests/platform/os/temp_folder.h"

namespace {

using plat::os::TVolume;

class VolumeLetters : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // One run: the home volume, then the devices in mount order, lettered as parse_mountinfo
    // does before the memory is asked.
    std::map<std::string, char> run(const std::vector<std::string>& devices) {
        std::vector<TVolume> table(1);
        table[0].letter = 'C';
        table[0].device = "/dev/home";
        char letter = 'D';
        for (const std::string& d : devices) {
            TVolume v;
            v.device = d;
            v.letter = letter++;
            table.push_back(v);
        }
        plat::os::keep_volume_letters(table, [](const std::string& device) {
            return device == "/dev/net" ? std::string() : "uuid-of-" + device;
        });
        std::map<std::string, char> letters;
        for (const TVolume& v : table)
            letters[v.device] = v.letter;
        return letters;
    }

    TTempFolder config;
};

TEST_F(VolumeLetters, AStickKeepsItsLetterInANewRun) {
    EXPECT_EQ(run({"/dev/a", "/dev/b"}),
              (std::map<std::string, char>{{"/dev/home", 'C'}, {"/dev/a", 'D'}, {"/dev/b", 'E'}}));
    // Without a, b is still E; a new stick takes neither a's letter nor b's.
    EXPECT_EQ(run({"/dev/b", "/dev/c"}),
              (std::map<std::string, char>{{"/dev/home", 'C'}, {"/dev/b", 'E'}, {"/dev/c", 'F'}}));
    // Every stick back, in another mount order.
    EXPECT_EQ(run({"/dev/c", "/dev/net", "/dev/a", "/dev/b"}),
              (std::map<std::string, char>{
                  {"/dev/home", 'C'}, {"/dev/a", 'D'}, {"/dev/b", 'E'}, {"/dev/c", 'F'}, {"/dev/net", 'G'}}));
}

} // namespace
