#pragma once

// Form layouts in the class library's object/end text style:
//
//   object pDemo: TDemoForm
//     Caption = 'Demo'
//     Font.Height = -12
//     Font.Style = [fsBold]
//     PixelsPerInch = 115
//     OnShow = FormShow
//     object pOk: TButton
//       Left = 8
//       Caption = 'OK'#13#10'now'
//       Default = True
//       OnClick = pOkClick
//     end
//   end
//
// `inherited Name: TClass` applies properties to a component an earlier layout created.
// Texts are quoted with ', '' stands for one quote, #n for the character n, and + joins
// pieces; lists of texts stand in parentheses, sets of names in brackets. Sizes are
// scaled from the layout's PixelsPerInch (the design resolution) to the screen's.

#include <string>
#include <vector>

#include "platform/vcl/layout_value.h"

class TComponent;
class TForm;

struct TLayoutNode {
    String name;
    String class_name;
    bool inherited = false;
    int line = 0;
    std::vector<std::pair<String, TLayoutValue>> properties;
    std::vector<TLayoutNode> children;
};

bool parse_layout(const std::string& text, TLayoutNode& root, String& error);
// Builds the components the layout names on the form (or finds them for `inherited`), sets
// their properties and binds their events to the form's published handlers.
bool apply_layout(TForm* form, const TLayoutNode& root, String& error);
