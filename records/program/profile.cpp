#include "records/program/profile.h"

#include "foundation/diag/debug_msg.h"
#include "platform/os/state_resets.h"
#include "records/program/settings_vars.h"

TString profile_emaiL;
TString profile_tel_nuM;
TString profile_smtp_serveR;
TString profile_useR;
TString profile_pW;
int profile_porT = 0;
char profile_encrypT = 0;

TPhysicalFile profilE;
[[maybe_unused]] const bool profile_reset = plat::os::add_state_reset(close_profile);

namespace {

bool link_profile(TPhysicalFile& f) {
    TControl* const none = NO_SCREEN_FIELD;
    return f.LinkVar(profile_namE, "NAME", none, nullptr, nullptr) &&
           f.LinkVar(profile_emaiL, "EMAIL", none, nullptr, nullptr) &&
           f.LinkVar(profile_tel_nuM, "TEL#", none, nullptr, nullptr) &&
           f.LinkVar(profile_smtp_serveR, "SMTP_SERVER", none, nullptr, nullptr) &&
           f.LinkVar(profile_useR, "SMTP_USER", none, nullptr, nullptr) &&
           f.LinkVar(profile_pW, "SMTP_PW", none, nullptr, nullptr) && f.LinkVar(profile_porT, "SMTP_PORT", none) &&
           f.LinkVar(profile_encrypT, "SMTP_ENCRYPT", none, nullptr);
}

} // namespace

bool read_profile() {
    if (profilE.FileMode() != ' ') {
        debug_msg(u"Profile is already open", 1);
        return true;
    }
    if (!profilE.Open(filE[1], update_modE, nullptr)) {
        debug_msg(u"Cannot open profile", 1);
        return false;
    }
    // A profile that could not be read is not left open: a second try would take it for
    // one that is.
    if (link_profile(profilE) && profilE.Read(NEXT_REC))
        return true;
    profilE.Close();
    return false;
}

bool save_profile() {
    if (profilE.FileMode() == ' ') {
        debug_msg(u"Profile is closed", 1);
        return false;
    }
    // Into the file at once: a program ended by force must not lose what the user saved.
    return profilE.Update(1) && profilE.Flush();
}

void close_profile() {
    profilE.Close();
    profile_namE = profile_emaiL = profile_tel_nuM = profile_smtp_serveR = profile_useR = profile_pW = u"";
    profile_porT = 0;
    profile_encrypT = 0;
}
