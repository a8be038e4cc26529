// The tests of the layer alone run with a journal that keeps nothing, as the program runs with
// its own: the layer refuses to write clear text under a work name without one.
#include <gtest/gtest.h>

#include "tests/platform/zip/told_journal.h"

namespace {

class TJournalEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { previous_ = plat::os::set_work_path_journal(&journal_); }
    void TearDown() override { (void)plat::os::set_work_path_journal(previous_); }

private:
    TToldJournal journal_;
    plat::os::TWorkPathJournal* previous_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environmenT =
    ::testing::AddGlobalTestEnvironment(new TJournalEnvironment);

} // namespace
