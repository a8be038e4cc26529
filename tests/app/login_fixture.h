#pragma once

// Login tests run the real password dialog headless and answer it with real key events: a
// watcher hands each dialog that comes on screen the next scripted step, and cancels one
// that the script leaves open so that no test hangs in a modal loop.

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/login/authorize_dialog.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/form_control.h"

class TLoginTest : public TFormsTest {
protected:
    using TStep = std::function<void(TpAuthorize&)>;

    void SetUp() override;
    void TearDown() override;

    // The next dialogs on screen get these steps, one each.
    void script(std::vector<TStep> steps);
    // A dialog of the program's check function, as the login makes it.
    TpAuthorize* make_dialog(const char16_t* prompt, int idle_minutes = 0);
    // Makes `password` the master password of the run (its verifier in EN_master_pw).
    void choose_master(const char16_t* password);

    static String message(const TpAuthorize& d) { return control<TLabel>(&d, u"pMessage")->Caption(); }
    static String typed(const TpAuthorize& d) { return control<TEdit>(&d, u"pPassword")->Caption(); }
    // Steps that type a text, and then press Enter.
    static TStep type(const String& text);
    static TStep type_enter(const String& text);
    static TStep escape();
    // The build folder's PNG of the dialog as it shows now, once it shows each of the texts.
    static void screenshot(TpAuthorize& d, const std::string& name, std::initializer_list<std::u16string> texts);

    int dialogs_seen = 0;
    bool left_open = false;

private:
    void watch();

    std::deque<TStep> steps_;
    TTimer* watcher_ = nullptr;
    TpAuthorize* current_ = nullptr;
    std::uint64_t current_serial_ = 0;
    int open_ticks_ = 0;
};
