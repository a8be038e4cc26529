/*
 * Turns the text of a form's layout into live components in two separate steps. parse_layout runs
 * TLayoutReader over the text, a recursive descent that yields a tree of TLayoutNode and touches
 * no component. apply_layout then walks that tree with TLayoutBuilder, which creates components
 * from a table of class names, sets their properties and event handlers and descends into the
 * children. Properties that name another component wait in a list until the whole tree stands, and
 * are then linked by finish. Either step stops at the first error and reports it with a line
 * number.
 */
#include "platform/vcl/form_layout.h"

#include <functional>
#include <map>

#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tcalendar.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tprogressbar.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/ttimer.h"

namespace {

// ---- reading the text

class TLayoutReader {
public:
    explicit TLayoutReader(const std::string& text) : text_(text) {}

    bool read(TLayoutNode& root, String& error) {
        skip_space();
        if (!read_object(root))
            return fail(error);
        skip_space();
        if (pos_ < text_.size()) {
            message_ = u"text after the last end";
            return fail(error);
        }
        return true;
    }

private:
    // Adds the line the reader had reached to the message left by whichever method failed, so a
    // method that returns false has to set message_ first.
    bool fail(String& error) {
        error = u"line " + to_string16(line_) + u": " + message_;
        return false;
    }

    void skip_space() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                // Stops in front of the line break, so that the next turn of the outer loop counts
                // it in line_. A "//" inside a quoted text never gets here, because read_text
                // takes those characters itself.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    // The dot belongs to a name, so "Font.Height" arrives as one property name.
    static bool name_char(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    }

    // Gives an empty name, without an error, when no name character follows; each caller decides
    // whether that is allowed.
    String read_name() {
        skip_space();
        const size_t start = pos_;
        while (pos_ < text_.size() && name_char(text_[pos_]))
            ++pos_;
        return from_utf8(text_.substr(start, pos_ - start));
    }

    bool expect(char c) {
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        message_ = String(u"'") + static_cast<char16_t>(c) + u"' expected";
        return false;
    }

    // Reads from the word "object" or "inherited" to the matching "end", calling itself for nested
    // objects. Callers have skipped the white space already, so node.line is the line of that
    // first word. The component's name may be empty, the class name may not. Properties and
    // children go to separate lists: the order within each is kept, the order between the two is
    // not.
    bool read_object(TLayoutNode& node) {
        node.line = line_;
        const String word = read_name();
        if (word != u"object" && word != u"inherited") {
            message_ = u"object or inherited expected";
            return false;
        }
        node.inherited = word == u"inherited";
        node.name = read_name();
        if (!expect(':'))
            return false;
        node.class_name = read_name();
        if (node.class_name.empty()) {
            message_ = u"class name expected";
            return false;
        }
        for (;;) {
            skip_space();
            // Whether a property, a child or the end follows shows only once the word is read. For
            // a child the reader goes back to this mark, since read_object wants to read the word
            // itself.
            const size_t mark = pos_;
            const int mark_line = line_;
            const String name = read_name();
            if (name.empty()) {
                message_ = u"property, object or end expected";
                return false;
            }
            if (name == u"end")
                return true;
            if (name == u"object" || name == u"inherited") {
                pos_ = mark;
                line_ = mark_line;
                TLayoutNode child;
                if (!read_object(child))
                    return false;
                node.children.push_back(std::move(child));
                continue;
            }
            if (!expect('='))
                return false;
            TLayoutValue value;
            if (!read_value(value))
                return false;
            node.properties.emplace_back(name, std::move(value));
        }
    }

    // A quoted text with #n pieces and + joins.
    bool read_text(String& out) {
        std::string bytes;
        String result;
        for (;;) {
            skip_space();
            if (pos_ >= text_.size())
                break;
            if (text_[pos_] == '\'') {
                ++pos_;
                // Collects the raw bytes up to the closing quote and converts them in one go, so
                // that a UTF-8 character of several bytes is not torn apart.
                std::string piece;
                for (;;) {
                    if (pos_ >= text_.size() || text_[pos_] == '\n') {
                        message_ = u"unterminated text";
                        return false;
                    }
                    if (text_[pos_] == '\'') {
                        // Two quotes in a row stand for one: 'It''s' reads as It's.
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                            piece += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    piece += text_[pos_++];
                }
                result += from_utf8(piece);
            } else if (text_[pos_] == '#') {
                ++pos_;
                long code = 0;
                const size_t start = pos_;
                while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                    code = code * 10 + (text_[pos_++] - '0');
                // The code becomes a single char16_t, so #65 gives "A" and #65536 is refused, as
                // is a # without digits.
                if (pos_ == start || code > 0xFFFF) {
                    message_ = u"character code expected after #";
                    return false;
                }
                result += static_cast<char16_t>(code);
            } else {
                break;
            }
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == '+') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#'))
                continue;
            break;
        }
        out = std::move(result);
        return true;
    }

    // A decimal number, or a hexadecimal one after '$'; either may have a '-'.
    bool read_number(TLayoutValue& v) {
        v.kind = TLayoutValue::Number;
        bool negative = false;
        // Reading without a bounds check is possible because read_value has already seen a
        // character here.
        if (text_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        long long n = 0;
        const size_t start = pos_;
        if (pos_ < text_.size() && text_[pos_] == '$') {
            ++pos_;
            while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
                const char d = text_[pos_++];
                // Setting bit 0x20 makes a letter lower case, so both cases count alike: $1F is 1
                // * 16 + 15 = 31.
                n = n * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
            }
        } else {
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                n = n * 10 + (text_[pos_++] - '0');
        }
        if (pos_ == start) {
            message_ = u"number expected";
            return false;
        }
        v.number = negative ? -n : n;
        return true;
    }

    // Names in brackets, with or without commas between them.
    bool read_set(TLayoutValue& v) {
        v.kind = TLayoutValue::Set;
        // Steps over the bracket that read_value recognised. Each turn of the loop then takes a
        // name, ends at "]" or fails, so a set that is never closed ends in an error at the end of
        // the text.
        ++pos_;
        for (;;) {
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            const String item = read_name();
            if (item.empty()) {
                message_ = u"name or ] expected in a set";
                return false;
            }
            v.items.push_back(item);
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == ',')
                ++pos_;
        }
    }

    // Texts in parentheses, one after the other.
    bool read_list(TLayoutValue& v) {
        v.kind = TLayoutValue::List;
        ++pos_;
        for (;;) {
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == ')') {
                ++pos_;
                return true;
            }
            String item;
            if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '#')) {
                message_ = u"text or ) expected in a list";
                return false;
            }
            if (!read_text(item))
                return false;
            v.items.push_back(std::move(item));
        }
    }

    // Chooses the reader by the first character and leaves that character for it to consume.
    // Digits have to be tested before the name case, because name_char accepts them as well and 12
    // would become an Ident.
    bool read_value(TLayoutValue& v) {
        skip_space();
        if (pos_ >= text_.size()) {
            message_ = u"value expected";
            return false;
        }
        const char c = text_[pos_];
        if (c == '\'' || c == '#') {
            v.kind = TLayoutValue::Text;
            return read_text(v.text);
        }
        if (c == '-' || (c >= '0' && c <= '9') || c == '$')
            return read_number(v);
        if (c == '[')
            return read_set(v);
        if (c == '(')
            return read_list(v);
        v.kind = TLayoutValue::Ident;
        v.text = read_name();
        if (v.text.empty()) {
            message_ = u"value expected";
            return false;
        }
        return true;
    }

    // Only a reference: the text must outlive the reader.
    const std::string& text_;
    size_t pos_ = 0;
    // Goes together with pos_: code that moves pos_ past a line break must count it here, or later
    // messages name the wrong line.
    int line_ = 1;
    String message_;
};

// ---- building

using TComponentMaker = std::function<TComponent*(TComponent* owner)>;

// One table for the whole program, created at the first call and so usable whatever the order of
// static initialisation.
std::map<String, TComponentMaker>& makers() {
    static std::map<String, TComponentMaker> table;
    return table;
}

// The name must be spelled exactly as the layout spells it, and T needs a constructor that takes
// its owner.
template <typename T> void add_class(const char16_t* name) {
    makers()[name] = [](TComponent* owner) -> TComponent* { return new T(owner); };
}

// Fills the table at the first layout applied and finds it filled from then on. As the test is
// only for an empty table, a class added elsewhere beforehand would keep all of these out. A
// layout naming a class that is not listed fails with "unknown class".
void register_standard_classes() {
    if (!makers().empty())
        return;
    add_class<TLabel>(u"TLabel");
    add_class<TEdit>(u"TEdit");
    add_class<TMemo>(u"TMemo");
    add_class<TButton>(u"TButton");
    add_class<TBitBtn>(u"TBitBtn");
    add_class<TCheckBox>(u"TCheckBox");
    add_class<TRadioButton>(u"TRadioButton");
    add_class<TComboBox>(u"TComboBox");
    add_class<TListBox>(u"TListBox");
    add_class<TCheckListBox>(u"TCheckListBox");
    add_class<TGroupBox>(u"TGroupBox");
    add_class<TPanel>(u"TPanel");
    add_class<TPageControl>(u"TPageControl");
    add_class<TTabSheet>(u"TTabSheet");
    add_class<TBevel>(u"TBevel");
    add_class<TShape>(u"TShape");
    add_class<TImage>(u"TImage");
    add_class<TImageList>(u"TImageList");
    add_class<TTimer>(u"TTimer");
    add_class<TMainMenu>(u"TMainMenu");
    add_class<TPopupMenu>(u"TPopupMenu");
    add_class<TMenuItem>(u"TMenuItem");
    add_class<TMonthCalendar>(u"TMonthCalendar");
    add_class<TProgressBar>(u"TProgressBar");
}

// Builds one form from one tree. apply calls itself for each child and gathers the deferred links
// of all levels; finish must run once, after the outermost apply has succeeded.
class TLayoutBuilder {
public:
    TLayoutBuilder(TForm* form, int design_ppi) : form_(form), design_ppi_(design_ppi) {}

    // Sets the properties of target in the order the text gives them, then makes or finds each
    // child and fills it the same way. What was set or created before an error stays as it is.
    bool apply(TComponent* target, const TLayoutNode& node, String& error) {
        // Sizes go in first, then the rest, so a control's auto-size sees its final font.
        for (const auto& [name, value] : node.properties) {
            // An event is a name that starts with "On" and has a plain identifier as its value.
            // The handler is looked up in the form even when target is a control deep inside it;
            // with any other kind of value the name is treated as an ordinary property.
            if (name.rfind(u"On", 0) == 0 && value.kind == TLayoutValue::Ident) {
                const THandler* h = form_->FindHandler(value.text);
                if (!h) {
                    error = where(node) + u"no handler " + value.text + u" for " + name;
                    return false;
                }
                if (!target->SetLayoutEvent(name, *h)) {
                    error = where(node) + u"cannot bind " + value.text + u" to " + name;
                    return false;
                }
                continue;
            }
            if (name == u"Menu" || name == u"PopupMenu" || name == u"ActivePage" || name == u"FocusControl" ||
                name == u"PageControl" || name == u"Images" || name == u"ActiveControl") {
                // The component named may stand further down in the text and not exist yet, as
                // when a form's Menu line comes before the menu object itself.
                deferred_.push_back({target, name, value, node.line});
                continue;
            }
            if (!target->SetLayoutProperty(name, scaled(name, value))) {
                error = where(node) + u"unknown property " + name + u" of " + node.class_name;
                return false;
            }
        }
        for (const TLayoutNode& child : node.children) {
            TComponent* made = nullptr;
            if (child.inherited) {
                // Nothing is created for an inherited child, so whatever makes it has to run
                // before this layout is applied. It is found by name alone; the class in the text
                // is not compared.
                made = form_->FindComponent(child.name);
                if (!made) {
                    error = where(child) + u"inherited " + child.name + u" was never created";
                    return false;
                }
            } else {
                auto it = makers().find(child.class_name);
                if (it == makers().end()) {
                    error = where(child) + u"unknown class " + child.class_name;
                    return false;
                }
                // The form is the owner at every depth, whatever the parent is. The searches by
                // name through the form, here and in finish, rely on that.
                made = it->second(form_);
                made->SetName(child.name);
                if (auto* control = dynamic_cast<TControl*>(made)) {
                    auto* parent = dynamic_cast<TWinControl*>(target);
                    if (!parent) {
                        error = where(child) + child.name + u" needs a windowed parent";
                        return false;
                    }
                    // The parent is set before the child's own properties are applied by the
                    // nested call below.
                    control->SetParent(parent);
                } else if (target != form_ && !dynamic_cast<TControl*>(target) && !target->AddLayoutChild(made)) {
                    error = where(child) + child.class_name + u" cannot stand inside " + node.class_name;
                    return false;
                }
            }
            if (!apply(made, child, error))
                return false;
            // Comes after the child's whole subtree, so inner components are told before outer
            // ones. The deferred links are not set yet at this point.
            made->Loaded();
        }
        return true;
    }

    // Resolves the links put aside by apply, in the order they were met. Each one needs a
    // component of that name on the form and fitting types on both sides, or the layout fails.
    bool finish(String& error) {
        for (const TDeferred& d : deferred_) {
            TComponent* other = form_->FindComponent(d.value.text);
            if (!other) {
                error = u"line " + to_string16(d.line) + u": no component " + d.value.text;
                return false;
            }
            bool ok = false;
            if (d.name == u"Menu") {
                // Only the form itself takes a main menu; the same property on another component
                // is an error.
                if (auto* m = dynamic_cast<TMainMenu*>(other); m && d.target == form_) {
                    form_->SetMenu(m);
                    ok = true;
                }
            } else if (d.name == u"PopupMenu") {
                auto* m = dynamic_cast<TPopupMenu*>(other);
                auto* c = dynamic_cast<TControl*>(d.target);
                if (m && c) {
                    c->SetPopupMenu(m);
                    ok = true;
                }
            } else if (d.name == u"ActivePage") {
                auto* p = dynamic_cast<TPageControl*>(d.target);
                auto* s = dynamic_cast<TTabSheet*>(other);
                if (p && s) {
                    p->SetActivePage(s);
                    ok = true;
                }
            } else if (d.name == u"FocusControl") {
                auto* l = dynamic_cast<TLabel*>(d.target);
                auto* w = dynamic_cast<TWinControl*>(other);
                if (l && w) {
                    l->SetFocusControl(w);
                    ok = true;
                }
            } else if (d.name == u"ActiveControl") {
                if (auto* w = dynamic_cast<TWinControl*>(other)) {
                    // Goes to the form whichever component carried the property.
                    form_->SetActiveControl(w);
                    ok = true;
                }
            } else {
                // Images and PageControl end here. They set nothing, yet the component they name
                // must exist, as the search above has already failed otherwise.
                ok = true; // links the layer keeps no use for
            }
            if (!ok) {
                error = u"line " + to_string16(d.line) + u": " + d.value.text + u" cannot be " + d.name;
                return false;
            }
        }
        return true;
    }

private:
    struct TDeferred {
        TComponent* target;
        String name;
        TLayoutValue value;
        // The line where the object begins, not the one of the property.
        int line;
    };

    static String where(const TLayoutNode& node) { return u"line " + to_string16(node.line) + u": "; }

    // Converts positions and sizes from the resolution the form was designed at to the screen's: a
    // Width of 200 designed at 96 becomes 200 * 144 / 96 = 300 on a screen of 144. Without a known
    // design resolution, or when both are equal, the value passes unchanged.
    TLayoutValue scaled(const String& name, const TLayoutValue& v) const {
        const int screen_ppi = Screen ? Screen->PixelsPerInch() : 96;
        if (v.kind != TLayoutValue::Number || design_ppi_ <= 0 || design_ppi_ == screen_ppi)
            return v;
        // Whole names are compared, so a property missing from this list, such as Font.Size, keeps
        // its number.
        static const char16_t* const sized[] = {u"Left",
                                                u"Top",
                                                u"Width",
                                                u"Height",
                                                u"ClientWidth",
                                                u"ClientHeight",
                                                u"Font.Height",
                                                u"HorzScrollBar.Range",
                                                u"VertScrollBar.Range"};
        for (const char16_t* s : sized)
            if (name == s) {
                TLayoutValue out = v;
                out.number = mul_div(v.as_int(), screen_ppi, design_ppi_);
                return out;
            }
        return v;
    }

    TForm* form_;
    int design_ppi_;
    std::vector<TDeferred> deferred_;
};

// Looked up before anything is applied, because scaling needs it from the first property on,
// wherever it stands in the text. Only the root's own properties count; 0 means unknown and turns
// scaling off.
int design_resolution(const TLayoutNode& root) {
    for (const auto& [name, value] : root.properties)
        if (name == u"PixelsPerInch" && value.kind == TLayoutValue::Number)
            return value.as_int();
    return 0;
}

} // namespace

// The root should be a fresh node, since reading appends to its lists without clearing them. After
// a failure it holds the part read so far.
bool parse_layout(const std::string& text, TLayoutNode& root, String& error) {
    TLayoutReader reader(text);
    return reader.read(root, error);
}

namespace {

// The name a form takes from its layout, made unique among what its owner holds, as the
// class library names a second form of one layout with one owner ("MessageBox_1"): every box
// and dialog built on the base form's layout is called after it, and a box opened over a
// dialog of the same owner would otherwise fail to be made at all.
String unique_form_name(const TForm* form, const String& name) {
    const TComponent* owner = form->Owner();
    const auto taken = [&](const String& candidate) {
        const TComponent* other = owner ? owner->FindComponent(candidate) : nullptr;
        // The form itself does not count as a holder of the name, so applying the name it already
        // has adds no number.
        return other && other != form;
    };
    if (!taken(name))
        return name;
    // Tries the numbers upwards until one is free: with "Box" and "Box_1" taken, the form becomes
    // "Box_2".
    for (int k = 1;; ++k)
        if (String candidate = name + u"_" + to_string16(k); !taken(candidate))
            return candidate;
}

} // namespace

bool apply_layout(TForm* form, const TLayoutNode& root, String& error) {
    register_standard_classes();
    // An inherited root leaves the form the name it already has.
    if (!root.inherited && !root.name.empty())
        form->SetName(unique_form_name(form, root.name));
    TLayoutBuilder builder(form, design_resolution(root));
    if (!builder.apply(form, root, error) || !builder.finish(error))
        return false;
    // The form is told last, when all children are built and the links between them are set; a
    // failed layout never gets this far.
    form->Loaded();
    return true;
}
