// The layout text reader: every kind of value, and where a broken value is reported.

#include <gtest/gtest.h>

#include "platform/vcl/form_layout.h"
#include "platform/vcl/text_convert.h"

namespace {

// The value of one property as "kind:number:text|item|item", or the reader's error.
std::string read_one(const std::string& value) {
    TLayoutNode root;
    String error;
    if (!parse_layout("object a: TX\n  P = " + value + "\nend\n", root, error))
        return "error " + to_utf8(error);
    // A value that splits into several properties, or is lost, has to show up here; looking only
    // at properties[0] would hide it.
    if (root.properties.size() != 1)
        return "properties " + std::to_string(root.properties.size());
    const TLayoutValue& v = root.properties[0].second;
    // Indexed by v.kind, so the order must match the enumeration of kinds; a new kind needs its
    // name here in the same place.
    const char* kinds[] = {"number", "text", "ident", "set", "list"};
    // Number and text are shown for every kind, so a field the kind does not use appears as 0 or
    // as nothing between the colons.
    std::string shown = std::string(kinds[v.kind]) + ":" + std::to_string(v.number) + ":" + to_utf8(v.text);
    for (const String& item : v.items)
        shown += "|" + to_utf8(item);
    return shown;
}

TEST(LayoutText, EveryKindOfValueAndItsErrors) {
    struct Case {
        const char* value;
        const char* read;
    };
    const Case cases[] = {
        {"12", "number:12:"},
        {"-12", "number:-12:"},
        {"0", "number:0:"},
        {"007", "number:7:"},
        {"99999999999", "number:99999999999:"},
        {"$1F", "number:31:"},
        {"-$ff", "number:-255:"},
        {"$", "number:0:"}, // the '$' alone counts as the number's digits
        {"-", "error line 2: number expected"},
        {"-x", "error line 2: number expected"},
        {"$xyz", "error line 3: '=' expected"},
        {"12abc", "error line 3: '=' expected"},
        {"'abc'", "text:0:abc"},
        {"'it''s'", "text:0:it's"},
        {"'a'#13#10'b'", "text:0:a\r\nb"},
        {"'a' + 'b'", "text:0:ab"},
        {"'a' +\n 'b'", "text:0:ab"},
        {"'a' + ", "text:0:a"},
        {"'a'  #66", "text:0:aB"},
        {"#65", "text:0:A"},
        {"#65#66", "text:0:AB"},
        {"#", "error line 2: character code expected after #"},
        {"#70000", "error line 2: character code expected after #"},
        {"'abc", "error line 2: unterminated text"},
        {"True", "ident:0:True"},
        {"clBtnFace", "ident:0:clBtnFace"},
        {"fsBold.x", "ident:0:fsBold.x"},
        {"=", "error line 2: value expected"},
        {"", "error line 4: property, object or end expected"}, // "end" is taken as the value
        {"[]", "set:0:"},
        {"[fsBold]", "set:0:|fsBold"},
        {"[fsBold, fsItalic]", "set:0:|fsBold|fsItalic"},
        {"[fsBold fsItalic]", "set:0:|fsBold|fsItalic"},
        {"[a,,b]", "error line 2: name or ] expected in a set"},
        {"[,]", "error line 2: name or ] expected in a set"},
        {"['x']", "error line 2: name or ] expected in a set"},
        {"[a", "error line 4: name or ] expected in a set"},
        {"[", "error line 4: name or ] expected in a set"},
        {"()", "list:0:"},
        {"('a')", "list:0:|a"},
        {"('a' 'b')", "list:0:|ab"},
        {"('a'#66 'c')", "list:0:|aBc"},
        {"('a', 'b')", "error line 2: text or ) expected in a list"},
        {"(x)", "error line 2: text or ) expected in a list"},
        {"('a'", "error line 3: text or ) expected in a list"},
        {"(", "error line 3: text or ) expected in a list"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_one(c.value), c.read) << c.value;
}

} // namespace
