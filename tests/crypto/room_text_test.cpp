// The words of a disk without room: its three figures agree with one another and with the disk,
// on a nearly full memory stick as on a large disk.
#include <gtest/gtest.h>

#include <string>

#include "crypto/container/room_check.h"
#include "foundation/text/tstring.h"
#include "tests/crypto/zve_support.h"

namespace {

constexpr unsigned long long KB = 1024, MB = 1024 * KB, GB = 1024 * MB;

struct TRoomWordsCase {
    const char* what;
    unsigned long long needed, free, reserve;
    const char* says; // from "It needs" to "must stay free."
};

// What is needed and what must stay free are rounded up, what is free down: the box never
// shows less free than the disk has in the unit shown, nor a reserve larger than the free
// space when the disk keeps it.
const TRoomWordsCase ROOM_WORDS[] = {
    {"a small disk, nearly full", 2 * MB, 680 * KB, 136 * KB,
     "It needs 2 MB, but only 680 KB are free there, of which 136 KB must stay free."},
    {"a reserve of a fraction of a MB", 1536 * KB, 1331 * KB, 131 * KB + 200,
     "It needs 1.5 MB, but only 1.2 MB are free there, of which 132 KB must stay free."},
    {"tenths rounded each its own way", 3 * MB + 1, 2 * MB - 1, MB + 1,
     "It needs 3.1 MB, but only 1.9 MB are free there, of which 1.1 MB must stay free."},
    {"whole tenths drop the decimal", 4 * MB, 2 * MB, 1 * MB,
     "It needs 4 MB, but only 2 MB are free there, of which 1 MB must stay free."},
    {"less than a KB", 700, 300, 1,
     "It needs 700 bytes, but only 300 bytes are free there, of which 1 byte must stay free."},
    {"a full disk", 5 * KB, 0, 10 * KB,
     "It needs 5 KB, but only 0 bytes are free there, of which 10 KB must stay free."},
    {"a large disk in whole MB", 2000 * MB, 2030 * MB + 512 * KB, 102 * MB + 1,
     "It needs 2000 MB, but only 2030 MB are free there, of which 103 MB must stay free."},
    {"ten MB and over", 10 * MB - 1, 12 * MB, GB,
     "It needs 10 MB, but only 12 MB are free there, of which 1024 MB must stay free."},
};

TEST(RoomWordsTest, TheFiguresAgreeOnSmallAndLargeDisks) {
    for (const TRoomWordsCase& c : ROOM_WORDS) {
        SCOPED_TRACE(c.what);
        TString err;
        room_text(err, u"/media/stick/plan_txt.zve", c.needed, c.free, c.reserve);
        const std::string text = narrow(err);
        EXPECT_EQ(text.rfind("There is not enough room on the disk for:\n   /media/stick/plan_txt.zve\nin the folder:\n"
                             "   /media/stick\n",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(std::string("\n") + c.says + "\nNothing of yours was changed."), std::string::npos) << text;
    }
}

} // namespace
