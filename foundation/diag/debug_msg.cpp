/*
 * Logs an internal problem, shows it in a dialog and tells the caller whether to go on. The
 * debug_msg overloads prepare a text and end in problem, which takes the wording around it from a
 * block of entries in emsG, given by problem_msG and num_problem_msG. Without a usable block the
 * bare text is shown. The report is logged before the dialog opens and the answer after it, so the
 * report is not lost if the program ends while the dialog is up.
 */
#include "foundation/diag/debug_msg.h"

#include <string>

#include "foundation/build_variant.h"
#include "foundation/diag/debug_log.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/text/format_text.h"
#include "foundation/text/tstring.h"
#include "platform/os/state_resets.h"

bool probleM = false;
TListN<TString> emsG("emsG");
short problem_msG = 0;
short num_problem_msG = 0;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(probleM, problem_msG, num_problem_msG);
[[maybe_unused]] const bool messages_reset = plat::os::add_state_reset([] { emsG.Destroy(); });

namespace {

const char16_t* const INSTALLER_BLOCK[3] = {
    u"The software has encountered a problem:\n\n   %s\n\nTo help resolve this please:\n"
    u"1. Write down the above error message.\n2. Make a note of what you were doing before\n",
    u"      this \"Debug\" window appeared.\n3. Report the problem to Tech Support at\n      *TEL so they\n"
    u"      can begin to resolve it.\n",
    u"\nTry to continue?",
};

// The installer has no message table; its first report installs a block of its own.
void install_installer_block() {
    // On failure problem_msG stays 0, so dialog_text falls back to the bare text.
    if (!emsG.Stretch(3))
        return;
    emsG[1] = INSTALLER_BLOCK[0];
    set_reseller(emsG[2], INSTALLER_BLOCK[1]);
    emsG[3] = INSTALLER_BLOCK[2];
    problem_msG = 1;
    num_problem_msG = 3;
}

// Only a block that lies wholly inside the table is used: a look-up outside it would
// itself be reported, and that report would come straight back here.
bool block_in_table() {
    if (problem_msG == 0 || num_problem_msG < 1 || emsG.Num_ele() < 1)
        return false;
    // For a block of 7 entries from 301 the table must reach 301 + 7 - 1 = 307.
    return problem_msG >= emsG.Lower() && problem_msG + num_problem_msG - 1 <= emsG.Upper();
}

void dialog_text(TString& out, const char16_t* text, unsigned mode) {
    if (!block_in_table()) {
        out = text;
        return;
    }
    const auto entry = [](int k) -> TString& { return emsG[problem_msG + k - 1]; };
    // In the 7-entry form the text goes into entry 4 by plain replacement, so a % in the report is
    // not read as a format. Entry 2 is left out, and entry 7 appears only with mode 1.
    if (num_problem_msG == 7) {
        std::u16string details(entry(4).Str_ptr() ? entry(4).Str_ptr() : u"");
        const auto at = details.find(u"%s");
        if (at != std::u16string::npos)
            details.replace(at, 2, text ? text : u"");
        out = entry(1);
        out << entry(3) << details.c_str() << entry(5) << entry(6);
        if (mode == 1)
            out << entry(7);
        return;
    }
    // A block of another size, such as the installer's 3 entries, has its placeholder in entry 1;
    // the rest follow unchanged whatever the mode.
    out = u"";
    append_format(out, entry(1).Str_ptr(), {TFormatArg(text ? text : u"")});
    for (int k = 2; k <= num_problem_msG; ++k)
        out << entry(k);
}

} // namespace

bool problem(const char16_t* text, unsigned mode) {
    // Has to come before dialog_text, which reads the block. Once the block is in place, later
    // reports skip this step.
    if (is_installer_build() && problem_msG == 0 && emsG.Num_ele() < 1)
        install_installer_block();
    TString shown;
    dialog_text(shown, text, mode);
    append_debug(text);
    bool ok = false;
    if (main_forM) {
        const int answer = ui().form_msg_box(main_forM, ui().foreground_window(), shown.Str_ptr(), u"Debug:", u"OK",
                                             nullptr, mode == 1 ? u"Cancel" : nullptr, TBoxAlign::centre, 0, true);
        ok = answer == 3;
    } else {
        ok = msg_box(nullptr, shown.Str_ptr(), u"Debug:", mode) == mb::IDOK;
    }
    append_debug(ok ? u"OK" : u"X");
    probleM = true;
    // In other modes the report returns true even when the answer was not OK; the log still shows
    // the X.
    if (mode == 1 && !ok) {
        ui().post_quit(0);
        return false;
    }
    return true;
}

bool debug_msg(const char16_t* text, unsigned mode) { return problem(text, mode); }

void debug_msg(short id, unsigned mode) { problem(emsG[id].Str_ptr(), mode); }

bool debug_msg(const char16_t* format, const char16_t* s, unsigned mode) {
    TString text;
    return problem(format_text(text, format, s ? s : u"").Str_ptr(), mode);
}

bool debug_msg(const char16_t* format, int a, int b, unsigned mode) {
    TString text;
    return problem(format_text(text, format, a, b).Str_ptr(), mode);
}

bool debug_msg(short id, int a, int b, unsigned mode) {
    TString format(emsG[id]);
    return debug_msg(format.Str_ptr(), a, b, mode);
}

bool debug_msg(const char16_t* format, double a, double b, unsigned mode) {
    TString text;
    return problem(format_text(text, format, a, b).Str_ptr(), mode);
}

bool debug_msg(const char16_t* format, unsigned long a, unsigned long b, unsigned mode) {
    TString text;
    return problem(format_text(text, format, a, b).Str_ptr(), mode);
}
