#pragma once

// The copies between a record field, the program variable bound to it and the control that
// shows it, for one field, a whole record and an open record file. They live on the form
// side, with the controls; a program whose records show fields on screen links this library
// (the record code itself reaches them only through the record hooks, install_screen_fields).
// control: the control to use instead of the field's own screen field (null: the screen
// field); controls: control i for field i (null: every field's screen field).

#include "foundation/lists/tlistn.h"

class TControl;
class TPhfField;
class TPhysicalFile;
class TRecord;

// --- one field
void CopyVarToScreen(TPhfField& field, TControl* control);
// Null when fine; "*SHOWN" when a box already told the user; else the text to show.
const char16_t* CopyScreenToVar(TPhfField& field, TControl* control);
// Through the bound variable, or a stand-in of the field's kind when there is none.
void CopyFieldToScreen(TPhfField& field, TControl* control);
void CopyScreenToField(TPhfField& field, TControl* control);
// Toggles the selected item of the field's attribute list; false without one.
bool ToggleItem(TPhfField& field);
// Limits the screen field's text to the field's text length.
void SetMaxChars(TPhfField& field);

// --- every field of a record, from the last to the first
const char16_t* CopyScreenToVars(TRecord& record, TListN<TControl*>* controls);
void CopyVarsToScreen(TRecord& record, TListN<TControl*>* controls);
// Then clears the record's changed flag.
void CopyRecToScreen(TRecord& record, TListN<TControl*>* controls);
// Then sets the record's changed flag.
void CopyScreenToRec(TRecord& record, TListN<TControl*>* controls);
// 255: no text field shows that control; else the field's toggle (0 or 1).
int ToggleItem(TRecord& record, TControl* control);
void SetMaxChars(TRecord& record);

// --- an open record file's bound variables; a file without any is reported ("*SHOWN", false)
const char16_t* CopyScreenToVars(TPhysicalFile& file, TListN<TControl*>* controls);
bool CopyVarsToScreen(TPhysicalFile& file, TListN<TControl*>* controls);
