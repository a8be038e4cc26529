/*
 * Reads what the uninstaller needs before it can start the questionnaire: the host from the
 * per-user settings and the user's name from the profile. Both come back empty on failure, without
 * an error to handle.
 */
#include "setup/questionnaire/questionnaire_seam.h"

#include <string>

#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/settings_store.h"
#include "platform/os/state_resets.h"
#include "records/physical_file.h"
#include "records/record_types.h"

const char* const QUESTIONNAIRE_KEY = "Software\\Quenor\\Data Zelvane";
const char* const QUESTIONNAIRE_HOST_NAME = "QuestionnaireHost";
TQuestionnaireRunner questionnaire_runneR = nullptr;
[[maybe_unused]] const bool runner_reset = plat::os::keep_initial(questionnaire_runneR);

TString questionnaire_host() {
    std::string value;
    bool found = false;
    TString host;
    if (plat::os::read_setting(QUESTIONNAIRE_KEY, QUESTIONNAIRE_HOST_NAME, value, found) && found)
        append_native(host, value);
    return host;
}

TString profile_user_name(const TString& profile) {
    TString name;
    // A missing profile is no problem worth a report: the name is simply unknown.
    if (!file_exists(profile.Str_ptr()))
        return name;
    TPhysicalFile file;
    if (!file.Open(profile.Str_ptr(), 'I'))
        return name;
    // The link has to come before the read, which fills name through it. If either fails, name is
    // emptied so that nothing half read is returned.
    if (!file.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr) || !file.Read(1))
        name = u"";
    file.Close();
    return name;
}
