// The main window's first show: either this copy hands its start file to the copy that
// runs and closes, or it starts the machinery of a run and asks for the master password.
#include "app/login/login.h"
#include "app/main/cut_off_merges.h"
#include "app/main/handover.h"
#include "app/main/later_steps.h"
#include "app/main/main_form.h"
#include "app/main/main_globals.h"
#include "app/main/main_timers.h"
#include "crypto/bank/generator_bank.h"
#include "forms/progress/progress_window.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/messages.h"
#include "foundation/os/os_helpers.h"
#include "platform/os/clock.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/window_messages.h"
#include "records/program/profile.h"

void TZVMainForm::FormShow(TObject*) {
    main_wiN = Handle();
    global_DCP = Canvas();
    RG_SEND_BLOCK = register_window_message(u"RG_SEND_BLOCK");

    if (dup_handlE) {
        // Letting another program take the foreground needs no permission here. The close
        // is queued whatever the send gave: this copy has done its part.
        send_msg_string(dup_handlE, file_to_opeN);
        queue_close();
        return;
    }

    init_progress_msg(this);
    setup_random();
    if (pFileMenu)
        pFileMenu->SetVisible(false);
    if (pHelpMenu)
        pHelpMenu->SetVisible(false);
    file_assoc(u"zve", u"Quenor.DataZelvane.v1");
    LayoutButtons();

    if (!read_profile() || !run_login(this, ' ', login_window)) {
        queue_close();
        return;
    }

    idle_timE = plat::os::now();
    Application->OnIdle = [this](TObject* s, bool& done) { IdleHandler(s, done); };
    Application->OnMessage = [this](tagMSG& m, bool& handled) { MsgHandler(m, handled); };
    hooks_installed = true;
    // The start's sweep found them before the login; they name the user's folders and files.
    tell_cut_off_merges();
    finish_interrupted_view();

    startup_state = 1;
    pVersion->SetEnabled(true);
    main_forM = this;
}
