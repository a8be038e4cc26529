#pragma once

// Reading and writing the value of any control without the caller knowing its kind: texts,
// numbers, one-character fields, memo lines as lists, flags and field widths. Every helper
// reports a null or dead control and a kind it does not support, and then does nothing.

#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"

class TControl;
class TEdit;
class TMemo;
class TButton;

double get_item(TControl* control);
// The first n characters of an edit's text as bytes (low byte of each unit), NUL-ended, then
// stripped of white space; buf holds n + 1 bytes.
void get_char_item(char* buf, int n, TControl* control);
void get_string_item(TString& result, TControl* control, bool strip_cr);
bool get_string_item(TListN<TString>& list, TControl* memo);
// The text's lines into the list (1-based); false when it had more lines than the list.
bool copy_to_array(TListN<TString>& list, const char16_t* text);
bool is_empty(TEdit* edit);
bool is_empty(TMemo* memo);

void set_item(TControl* control, const char16_t* text, const char16_t* where = nullptr);
void set_item(TControl* control, int value);
void set_item(TControl* control, long value);
void set_item(TControl* control, long long value);
void set_item(TControl* control, double value);
void set_item(TControl* control, char c);
void set_item(TControl* control, const char* text);
void set_item(TControl* control, TListN<TString>& list, int n, int first);
void set_item(TControl* control, TListR<TString>& list, int n, int first);
// Every '&' shows as itself; no letter is underlined.
void set_item_noUL(TControl* control, const char16_t* text);

bool is_tmemo(TControl* control, const char* list_name);
// Index of the last element holding more than blanks and tabs; 0 when none.
int non_blank(TListN<TString>& list);
int non_blank(TListR<TString>& list);
void set_multi_button(TButton* button);
void set_max_size(TControl* control, int n);

void show_item(TControl* control);
void hide_item(TControl* control);
void enable_item(TControl* control);
void disable_item(TControl* control);
// 0/1: checked state of a check box or radio button, and enabled; 2 disabled; 4 hidden.
void set_button_state(TControl* control, int state);
bool is_checked(TControl* control);
bool is_edit_box(TControl* control);
