// What the encrypt, decrypt and key-pair dialogs share in judging what the user gave them.

#include <gtest/gtest.h>

#include "app/dialog_helpers/dialog_helpers.h"

namespace {

TEST(TDialogHelpersTest, AKeyIsRefusedByItsLengthAtTheSameBoundsEverywhere) {
    const struct {
        int length;
        int refusal;
    } cases[] = {{0, 319}, {1, 320}, {8, 320}, {9, 0}, {45, 0}, {46, 321}, {200, 321}};
    for (const auto& c : cases) {
        const TString key(std::u16string(static_cast<std::size_t>(c.length), u'k').c_str());
        EXPECT_EQ(key_length_refusal(key), c.refusal) << c.length;
    }
}

TEST(TDialogHelpersTest, OnlyTheContainersSuffixInAnyCaseIsAContainer) {
    const struct {
        const char16_t* path;
        bool container;
    } cases[] = {{u"/home/a/report.zve", true}, {u"report.ZvE", true},  {u"report.zve.txt", false},
                 {u"report.zvex", false},       {u"report_zve", false}, {u"/home/a.zve/report", false}};
    for (const auto& c : cases)
        EXPECT_EQ(is_zve(TString(c.path)), c.container) << "case " << (&c - cases);
}

TEST(TDialogHelpersTest, AClickInProgressRefusesEveryPressUntilItEnds) {
    bool busy = false;
    {
        const TClickInProgress first(busy);
        EXPECT_FALSE(first.Refused());
        EXPECT_TRUE(busy);
        {
            const TClickInProgress second(busy);
            EXPECT_TRUE(second.Refused());
        }
        // A refused press leaves the running click's mark alone: a third one is refused too.
        EXPECT_TRUE(busy);
        const TClickInProgress third(busy);
        EXPECT_TRUE(third.Refused());
    }
    EXPECT_FALSE(busy);
    const TClickInProgress next(busy);
    EXPECT_FALSE(next.Refused());
}

} // namespace
