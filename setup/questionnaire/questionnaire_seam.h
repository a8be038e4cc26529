#pragma once

// Where the uninstaller hands over to the uninstall questionnaire. The questionnaire is
// offered only while a host to send the answers to is set; without one nothing could be
// sent, so none is shown. The questionnaire installs its own runner; until it does, none
// is shown either.

#include "foundation/text/tstring.h"

class TForm;

// What the questionnaire starts with.
struct TQuestionnaireStart {
    TForm* owner = nullptr;
    float version = 0; // the installed version
    TString user_name; // from the profile; empty when unreadable
    TString text1, text2;
};

// The per-user setting that names the host; empty by default.
extern const char* const QUESTIONNAIRE_KEY;
extern const char* const QUESTIONNAIRE_HOST_NAME;
// The host from the settings store; empty when unset or unreadable.
TString questionnaire_host();

// Runs the questionnaire modally. Null (the default): no questionnaire.
using TQuestionnaireRunner = void (*)(const TQuestionnaireStart& start);
extern TQuestionnaireRunner questionnaire_runneR;

// The user's name: the field NAME of record 1 of the profile, read-only; empty when the
// file is missing or cannot be read.
TString profile_user_name(const TString& profile);
