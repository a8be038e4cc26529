// The installer of the Data Zelvane, which also removes it when installed as `uninstall`.

#include <cstdio>
#include <string>
#include <vector>

#include "forms/ui/vcl_ui_service.h"
#include "foundation/build_variant.h"
#include "foundation/diag/debug_log.h"
#include "platform/os/secrets.h"
#include "platform/os/user_dirs.h"
#include "platform/vcl/platform_choice.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tform.h"
#include "records/copy/record_upgrade.h"
#include "setup/common/setup_globals.h"
#include "setup/questionnaire/question_dialog.h"
#include "setup/questionnaire/questionnaire_seam.h"
#include "setup/startup/start_up.h"

int main(int argc, char** argv) {
    // The installer reads and rewrites the user's records, which hold paths and key names.
    (void)plat::os::refuse_core_dumps();
    use_debug_log_for_layer_notes();
    // Before anything reads a record file: the installer's settings rules and renames.
    set_build_variant(TBuildVariant::installer);
    SPECIFIC_CONVERSION = SETUP_CONVERSION;
    // The uninstaller offers the questionnaire through its seam; this program brings it.
    questionnaire_runneR = [](const TQuestionnaireStart& start) {
        TString name = start.user_name;
        run_questionnaire(dynamic_cast<TBaseForm*>(start.owner), start.version, name);
    };
    // The boxes need the window system, and other installers must see our windows. Started
    // from a terminal without a desktop, or with a display that is gone, the installer says
    // so and ends as a failed install.
    if (const TSessionFacts facts = session_facts(); !display_at_hand(facts)) {
        const std::string line =
            "setup: the installer of Data Zelvane needs a desktop session: " + missing_display(facts) + "\n";
        std::fputs(line.c_str(), stderr);
        return SETUP_NOT_DONE;
    }
    start_application();
    install_vcl_ui_service();
    install_user_window_directory();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return setup_main(plat::os::program_path(), args);
}
