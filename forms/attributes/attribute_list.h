#pragma once

// TAttributeList: the choices of a record field that the user picks from a list. The user
// sees names, the record keeps one-letter codes: a single code from a combo or list box,
// several from a check-list box (its ticks are the check states). It validates what is typed,
// writes a legend, and unfolds a folded check-list box when the pointer stays over it.

#include <cstdint>
#include <memory>

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "platform/os/window_handle.h"

class TCheckedState;
class TControl;
class TLabel;
class TWinControl;

class TAttributeList {
public:
    TAttributeList();
    ~TAttributeList();
    TAttributeList(const TAttributeList&) = delete;
    TAttributeList& operator=(const TAttributeList&) = delete;

    // ---- setting up
    void Setup(const char* codes, const char16_t* const* names, bool multi, bool with_all);
    // Choices first..n of a parallel pair (n: count, or the codes' length when 0).
    void Setup(const char* codes, TListN<TString>& names, int first, int count, bool multi, bool with_all);
    void Setup(bool multi, bool with_all);
    void SetupMulti();
    void Setup(const TAttributeList& other);
    void Release();

    // ---- looking up (1-based places; neutral answers outside the list)
    int Which(char code) const;
    int IsValid(const char16_t* text, bool prefix) const;
    char Abbrev(int index) const;
    char Abbrev(const char16_t* text, bool prefix) const;
    const char16_t* NameCh(char code) const;
    const char16_t* NameInt(int index) const;
    // Keeps only codes in the text; true when nothing but blanks, punctuation and ignored
    // characters had to go. The refused characters are appended to bad.
    bool AreValid(TString& text, const char16_t* ignore, TString* bad) const;
    // The codes of the names the list holds (in reverse order); the list keeps the refused ones.
    bool AreValid(TListN<TString>& list, TString& found_codes, const char16_t* ignore, TString* bad) const;
    // The legend "   c=Name" of the given codes; the number of lines.
    int ShowDesc(TString& result, const char* shown_codes) const;

    // ---- on screen
    void Display(TControl* list, char code, bool first_when_absent);
    void Display(TControl* list, const TString& selected_codes, TLabel* label, int selection_limit);
    void Show(int first_item);
    void ReDisplay();
    void Shrink();
    void ShowFirst();
    bool ToggleItem(int index);
    void SelectAllNone();
    // Called repeatedly while the form runs: opens the collapsed check-list box from the
    // second call in a row that finds the mouse over it, and closes it when the mouse leaves.
    void AutoOpen();
    char GetValue();
    TString GetName();
    void GetValue(TString& result) const;
    void NoDuplicates(TAttributeList& other);
    void SetHint(TLabel*, TControl*) {}

    int Count() const { return codes.Length(); }
    // How many choices are checked; never more than the selection limit.
    int CheckedCount() const { return selected; }

private:
    // The names run parallel to the codes, with an empty one after the last.
    TListN<TString> names{"AttributeNames"};
    TString codes;
    // The "All" entry's text after the names; empty when the list has none.
    TString setup_text;
    std::unique_ptr<TCheckedState> checks; // the marks of a multiple choice; null for a single one
    int selected = 0;                      // the marks set in checks
    TControl* linked = nullptr;            // the list control the choices were last shown in
    int limit = 0;                         // the most marks the user may set
    int hover = 0;                         // calls in a row that found the mouse over the collapsed box

    char code_at(int index) const;
    bool has_code(const TString& text, char code) const;
    void stretch_checks();
    int first_checked() const;
    void collapse(int item_height);
};

// ---- scrolling a list opened over its form with the wheel and the keys: the focus moves to
// the list while it is open and goes back when the mouse leaves it.
extern uint32_t window_createD;
extern HWND prev_focuS;
extern TControl* list_controL;

void init_scroll();
void focus_scroll();
bool exit_scroll(TWinControl* control);
bool key_scroll(int key);
