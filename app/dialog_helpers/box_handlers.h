#pragma once

// The handlers the key and text boxes of the encrypt, decrypt and key-pair dialogs share.

#include "platform/vcl/vcl_types.h"

class TEdit;
class TMemo;

// A key box's key-down: Ctrl pressed while the key is masked shows it in clear. hidden is
// the dialog's own mark of the mask.
void reveal_key_on_ctrl(TEdit* box, WORD key, bool& hidden);
// A key box's key-up: releasing any key masks a key shown in clear again.
void mask_key_again(TEdit* box, bool& hidden);
// The Paste button of a text box: the box is emptied, then takes the clipboard's text.
void paste_into_empty(TMemo* box);
