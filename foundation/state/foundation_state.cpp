// Puts the foundation's process-wide state back as module initialisation leaves it.
#include "foundation/state/foundation_state.h"

#include "foundation/build_variant.h"
#include "foundation/dates/date_locale.h"
#include "foundation/dates/date_parse.h"
#include "foundation/dates/date_text.h"
#include "foundation/dates/fiscal_year.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/event_history.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/numeric/elapsed_time.h"
#include "foundation/numeric/random_order.h"
#include "foundation/os/os_helpers.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "foundation/ui/program_hooks.h"
#include "foundation/ui/ui_service.h"

namespace {

// The build variant, the user-interface service and the hooks go back through their setters, not
// by assignment; the (void) casts discard what the last two setters return.
void reset_program_globals() {
    ERASE_passes = 0;
    master_pW = u"";
    EN_master_pw = u"";
    profile_namE = u"";
    PASSWORD_LEN = 10;
    is_linuX = false;
    set_build_variant(TBuildVariant::main_program);
    (void)set_ui_service(nullptr);
    (void)set_program_hooks(nullptr);
}

void reset_texts() {
    append_ptR = nullptr;
    TOO_LONG_FILE = u"";
    DECIMALS = -1;
    GROUPING_SYMBOL = u',';
    GROUPING_SYMBOL_INT = 0;
    // Both decimal symbols go back to the point together with the grouping comma above. Restoring
    // only some of them could leave one character in both roles, and a text such as 1,234 would
    // then be ambiguous.
    DECIMAL_SYMBOL = u'.';
    DECIMAL_SYMBOL_WTOF = u'.';
    CURRENCY_SYMBOL = u"$";
}

void reset_reports() {
    probleM = false;
    emsG.Destroy();
    problem_msG = 0;
    num_problem_msG = 0;
    product_NAME = u"";
    // The seller texts fall back to the MAKER_ values, whereas product_NAME becomes empty.
    reseller_NAME = MAKER_NAME;
    reseller_TEL = MAKER_TEL;
    reseller_EMAIL = MAKER_EMAIL;
    reseller_WWW = MAKER_WWW;
    main_forM = nullptr;
    main_wiN = nullptr;
    num_callS = 0;
    prev_cursoR = CURSOR_DEFAULT;
    enable_tracE = false;
    current_tracE = u"";
    beep_timE = 0;
    set_test_mode(false);
    // Clears the whole array, not just its first element, so no older characters remain once nexT
    // is back at 0.
    for (char16_t& c : historY)
        c = 0;
    nexT = 0;
}

void reset_files() {
    exe_namE = u"";
    home_path_WUMC = u"";
    open_historY = u"";
    reset_file_search();
    drive_msG = false;
    data_foldeR = u"";
    app_foldeR = u"";
    phf_file_lisT = nullptr;
    MAX_FILE_NESTING = 3;
    overide_OS = u"";
    shift_key_downP = nullptr;
    overide_detailS = u"";
    prog_running_wait_mS = 200;
}

void reset_dates_and_numbers() {
    DATE_formatP = nullptr;
    prev_daY = 0;
    prev_montH = 0;
    prev_edit_boXP = nullptr;
    curr_edit_boXP = nullptr;
    show_date_formaT = ' ';
    forget_months();
    year_enD = 0;
    prev_timE = 0;
    time_lisT = u"";
    seeD = 0;
    sys_srand(1);
    delete_sort();
    MAX_CLASSES = 25;
    // These three belong together: the range is the maximum less the minimum, 99000 - 0 = 99000.
    // It is written as a number, so changing one bound means changing it too.
    min_valuE = 0;
    max_valuE = 99000;
    value_rangE = 99000;
    // Both counts are derived from MAX_CLASSES, so they must follow its assignment: 25 gives 25
    // and 24.
    num_classeS = MAX_CLASSES;
    num_classeS1 = MAX_CLASSES - 1;
    list_infO.Destroy();
}

} // namespace

// Each group assigns its variables one by one, so a new process-wide variable needs its own line
// in one of them, or its value survives the reset.
void reset_foundation_state() {
    reset_program_globals();
    reset_texts();
    reset_reports();
    reset_files();
    reset_dates_and_numbers();
}
