// The installer's seams that tests replace come back as the installer starts with them.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/os/state_resets.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/setup_manifest.h"
#include "setup/questionnaire/questionnaire_seam.h"
#include "setup/questionnaire/web_form.h"
#include "setup/startup/start_up.h"
#include "setup/wizard/setup_form.h"

namespace {

bool no_pick(TString&, TComponent*, const char16_t*) { return false; }
bool no_folder(const TString&) { return false; }
int64_t no_size(const TString&) { return -1; }
plat::os::TOsResult no_start(const std::string&, const std::vector<std::string>&, const std::string&, int&) {
    return {};
}
plat::net::TReply no_post(const std::string&, const std::string&, const std::string&,
                          const plat::net::TRequestOptions&) {
    return {};
}
void no_questionnaire(const TQuestionnaireStart&) {}

TEST(SetupSeamReset, TheInstallersSeamsComeBackAsItStartsWithThem) {
    // These values are read before anything is replaced, so the test need not know the real
    // defaults.
    const TPickFolder pick = pick_folderP;
    const TMakeFolder make = make_private_foldersP;
    const TFileSize size = package_sizeP;
    const TStartCopy start = start_copyP;
    const int probe = probe_limit_mS;
    const auto timeout = question_post_options().timeout;

    pick_folderP = no_pick;
    make_private_foldersP = no_folder;
    package_sizeP = no_size;
    start_copyP = no_start;
    probe_limit_mS = 300;
    post_formP = no_post;
    questionnaire_runneR = no_questionnaire;
    question_post_options().timeout = std::chrono::milliseconds(1);
    uninstalL = true;
    SU_DISK_type = 'U';
    FILE_name.Stretch(2);

    // One call has to undo all the changes above, so a new hook belongs in three places here:
    // saved, replaced and compared.
    plat::os::reset_process_state();
    EXPECT_EQ(pick_folderP, pick);
    EXPECT_EQ(make_private_foldersP, make);
    EXPECT_EQ(package_sizeP, size);
    EXPECT_EQ(start_copyP, start);
    EXPECT_EQ(probe_limit_mS, probe);
    // This hook and the next are compared with named values: the real HTTPS post, and no
    // questionnaire at all.
    EXPECT_EQ(post_formP, plat::net::https_post_form);
    EXPECT_EQ(questionnaire_runneR, nullptr);
    EXPECT_EQ(question_post_options().timeout, timeout);
    EXPECT_FALSE(uninstalL);
    EXPECT_EQ(SU_DISK_type, 0);
    EXPECT_EQ(FILE_name.Num_ele(), 0);
}

} // namespace
