#pragma once

// What the questionnaire's tests read of the dialog beyond its controls: the page it shows,
// the reason chosen, the report it built and what it was given. Reading only.

#include "setup/questionnaire/question_dialog.h"

struct TQuestionDialogPeer {
    static int page(const TQuestionDialog& d) { return d.page; }
    static int reason(const TQuestionDialog& d) { return d.reason; }
    static const TString& report(const TQuestionDialog& d) { return d.report; }
    static float version(const TQuestionDialog& d) { return d.version; }
    static const TString& text1(const TQuestionDialog& d) { return d.text1; }
    static const TString& text2(const TQuestionDialog& d) { return d.text2; }
};
