#pragma once

// Texts from the program's string tables, controls created at run time with counted names,
// and opening a help page.

#include "forms/base/base_form.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"

// out := string resources first .. first + count - 1 joined, at most 299 characters of
// each; a missing or empty one stops the reading with "Cannot load string # %d".
void load_string(TString& out, int first, int count);

// The name counters, one per creatable kind, and their saved copies.
extern TString TLabel_namE, TEdit_namE, TMemo_namE, TButton_namE, TRadioButton_namE, TCheckBox_namE, TComboBox_namE;
extern TString prevTLabel_namE, prevTEdit_namE, prevTMemo_namE, prevTButton_namE, prevTRadioButton_namE,
    prevTCheckBox_namE, prevTComboBox_namE;
// -1: new controls keep the class library's TabStop; 0 or 1 overrides it.
extern signed char tab_stoP;
extern int cpu_bitS;

void new_control_names();
void restore_control_names();
// The number from the text's first digit on; its position to pos (may be null); -1 when none.
int get_number(const char16_t* text, int* pos);
// The name for a new control from its kind's counter (see the creators).
const char16_t* create_name(TString& counter, const char16_t* name);
// A 0 colour means clWindow.
void set_colors(TColor back, TColor control);

TLabel* create_TLabel(TBaseForm* form, const char16_t* caption, int left, int top, int width, int height,
                      const char16_t* name, bool visible);
TMemo* create_TMemo(TBaseForm* form, int left, int top, int width, int height, const char16_t* name,
                    const char16_t* text);
TEdit* create_TEdit(TBaseForm* form, int left, int top, int width, int height, const char16_t* name,
                    const char16_t* text, bool visible);
TButton* create_TButton(TBaseForm* form, const char16_t* caption, int left, int top, int width, int height,
                        const char16_t* name);
TRadioButton* create_TRadioButton2(TBaseForm* form, const char16_t* caption, int left, int top, int& width, int height,
                                   const char16_t* name);
TRadioButton* create_TRadioButton(TBaseForm* form, const char16_t* caption, int left, int top, int width, int height,
                                  const char16_t* name);
TCheckBox* create_TCheckBox(TBaseForm* form, const char16_t* caption, int left, int top, int width, int height,
                            const char16_t* name);
TComboBox* create_TComboBox(TBaseForm* form, int left, int top, int width, int height, int drop_down_count,
                            const char16_t* name);
// Exchanges the two controls' places (and tab orders unless a is a label).
void swap(TControl* a, TControl* b);
// Opens a help page (the file path) with the desktop's URL opener; the page id has no
// counterpart in the help pages of this platform.
void run_help(HWND window, const TString& file, int id);
