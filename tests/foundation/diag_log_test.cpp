/*
 * Checks what append_debug, problem and the platform layer's notes leave in Debug.txt. Entries are
 * added at the end of the file, so the tests compare its whole content, read back through log(),
 * and thereby also catch lost or reordered entries. The UI double shows whether a log entry raised
 * a box on the way.
 */
#include "foundation/diag/debug_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/os/layer_notes.h"
#include "tests/foundation/diag_test_support.h"

namespace {

using DiagLog = DiagWorld;

TEST_F(DiagLog, EntryFormsInBothBuilds) {
    struct Case {
        TBuildVariant build;
        const char16_t* text;
        std::string entry;
    };
    // The main program puts the time before each entry, while the installer writes the bare text.
    // A null text counts as an empty one and still leaves an entry.
    const Case cases[] = {
        {TBuildVariant::main_program, u"OK", "Mar 10, 2026  02:07pm   OK\n"},     // 2 characters: one line
        {TBuildVariant::main_program, u"abc", "Mar 10, 2026  02:07pm\n   abc\n"}, // 3: two lines
        {TBuildVariant::main_program, u"X", "Mar 10, 2026  02:07pm   X\n"},
        {TBuildVariant::main_program, nullptr, "Mar 10, 2026  02:07pm   \n"},
        {TBuildVariant::installer, u"abc", "abc\n"},
        {TBuildVariant::installer, u"OK", "OK\n"},
    };
    std::string want;
    // The build changes between entries of one file, so want grows with every case and the earlier
    // entries must survive.
    for (const Case& c : cases) {
        set_build_variant(c.build);
        append_debug(c.text);
        want += c.entry;
        EXPECT_EQ(log(), want);
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(DiagLog, LogIsPrivateUtf8) {
    append_debug(u"Gr\u00fc\u00dfe \u20ac \U0001F600 line\nnext");
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows: \x9fe would be read as one number.
    EXPECT_EQ(log(), "Mar 10, 2026  02:07pm\n   Gr\xc3\xbc\xc3\x9f"
                     "e \xe2\x82\xac \xf0\x9f\x98\x80 line\nnext\n");
    struct stat st {};
    ASSERT_EQ(::stat((folder_ + "/Debug.txt").c_str(), &st), 0);
    // The mask keeps just the permission bits, since st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DiagLog, UnwritableLogLosesTheEntrySilently) {
    append_debug(u"first");
    ASSERT_EQ(::chmod((folder_ + "/Debug.txt").c_str(), 0400), 0);
    append_debug(u"second"); // the owner's write bit is clear: refused even for root
    EXPECT_EQ(log(), "Mar 10, 2026  02:07pm\n   first\n");
    EXPECT_TRUE(ui_->boxes.empty());
    // The report still reaches the user when the log cannot be written.
    EXPECT_TRUE(problem(u"cannot log this", 0));
    // Exactly one box: the failed write of the log does not raise a report of its own.
    EXPECT_EQ(ui_->boxes.size(), 1u);
}

} // namespace

namespace {

TEST_F(DiagLog, OverLongTextIsReportedFirstThenLoggedWhole) {
    const std::u16string big(73001, u'a');
    append_debug(big.c_str());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"Max string length in str_len()");
    // Measuring the text raises a report, which logs its own message and the answer OK before the
    // outer call writes its entry. The long text therefore comes last, and uncut.
    const std::string want = "Mar 10, 2026  02:07pm\n   Max string length in str_len()\n"
                             "Mar 10, 2026  02:07pm   OK\n"
                             "Mar 10, 2026  02:07pm\n   " +
                             std::string(73001, 'a') + "\n";
    EXPECT_EQ(log(), want);
}

// The sink is no state the resets around a test know of: put back as it was found.
class DiagLayerNotes : public DiagLog {
protected:
    void TearDown() override {
        (void)plat::os::set_layer_note_sink(sink_before_);
        DiagLog::TearDown();
    }
    // This initialiser runs while the fixture is constructed, before SetUp: it removes the current
    // sink and keeps it for TearDown. Each test thus starts with no listener.
    plat::os::TLayerNoteSink sink_before_ = plat::os::set_layer_note_sink(nullptr);
};

TEST_F(DiagLayerNotes, ReachTheLogOnlyOnceTheProgramSaysSo) {
    plat::os::layer_note_once("before", "nobody listens yet");
    EXPECT_EQ(log(), "");
    use_debug_log_for_layer_notes();
    // The repeated note adds no second entry. The earlier note is not delivered later either, as
    // the log holds this one alone.
    plat::os::layer_note_once("disk", "no folder flush on /media/stick");
    plat::os::layer_note_once("disk", "no folder flush on /media/stick");
    EXPECT_EQ(log(), "Mar 10, 2026  02:07pm\n   no folder flush on /media/stick\n");
}

} // namespace
