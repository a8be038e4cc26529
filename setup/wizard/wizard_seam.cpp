/*
 * Runs the setup form as the application's main form and reads its outcome before destroying it;
 * without an Application, or after an exception during the run, the answer is false.
 */
#include "setup/wizard/wizard_seam.h"

#include "platform/vcl/tapplication.h"
#include "setup/wizard/setup_form.h"

bool run_setup_wizard() {
    if (!Application)
        return false;
    bool done = false;
    try {
        TpSetupForm* form = create_form<TpSetupForm>(nullptr);
        Application->SetMainForm(form);
        Application->Run();
        done = form->Completed();
        destroy_object(form);
    } catch (const Exception& failure) {
        Application->ShowException(failure.Message);
    }
    return done;
}
