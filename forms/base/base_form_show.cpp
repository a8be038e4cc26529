// Show-time preparation of the base form: scaling, colours and the text hook.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "forms/base/base_form.h"
#include "forms/text/layout_measures.h"
#include "foundation/ui/program_hooks.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tmenus.h"

namespace {

// Products in single precision, truncated toward zero or rounded half away from zero.
int times(int value, float f) { return static_cast<int>(static_cast<float>(value) * f); }
// The two differ by up to one unit: 7 at a factor of 1.25 is 8.75, which times cuts to 8 and this
// one rounds to 9.
int times_rounded(int value, float f) { return static_cast<int>(std::round(static_cast<float>(value) * f)); }

// Position stays as it is, so a caller scales Left and Top itself. The factor applies to the
// current size, so a second call would multiply it again.
void scale_size(TControl* c, float f) {
    c->SetBounds(c->Left(), c->Top(), times(c->Width(), f), times(c->Height(), f));
}

// Passes one text through the program's hook and back.
String through_hook(const String& text) {
    // The hook edits the shared control_texT in place, so the result is copied out before the next
    // text overwrites it. A null pointer afterwards becomes an empty string.
    control_texT = text.c_str();
    set_custom(control_texT);
    return control_texT.Str_ptr() ? String(control_texT.Str_ptr()) : String();
}

void hook_hint(TControl* c) { c->SetHint(through_hook(c->Hint())); }

} // namespace

// At 120 pixels per inch and a scaling of 1, ScaleWindow would still compute 128/120, about 1.07;
// the test skips it so that the form keeps its designed size there. Scaling comes before SetCustom
// because the label fitting there measures the scaled font and height.
void TBaseForm::FormShow(TObject* sender) {
    // Scaled once: a form shown again keeps the size its first show gave it.
    if (!scaled_ && !(win_scalinG == 1.0f && PixelsPerInch() == 120) && !is_class(sender, u"TLabel")) {
        ScaleWindow();
        scaled_ = true;
    }
    SetColor(back_coloR);
    // This loop reaches direct children only, and is_class compares the object's own class name,
    // so a box inside a group box or of a derived class with another name keeps its colour.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (is_class(c, u"TEdit") || is_class(c, u"TMemo") || is_class(c, u"TComboBox") || is_class(c, u"TListBox") ||
            is_class(c, u"TCheckListBox"))
            c->SetColor(control_coloR);
    }
    SetCustom();
}

namespace {

// Frames, backgrounds and labels may overlap a button by design, so touching one of them does not
// count as a collision.
bool lies_under_others(const TControl* c) {
    return is_class(c, u"TBevel") || is_class(c, u"TShape") || is_class(c, u"TImage") || is_class(c, u"TGroupBox") ||
           is_class(c, u"TPageControl") || is_class(c, u"TPanel") || is_class(c, u"TLabel");
}

// The comparisons are strict: a rectangle ending at 100 and one starting at 100 do not meet.
bool meet(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A button grows more than the rest of its form, to give its caption room. Where buttons were
// laid side by side or close to the form's edge, that growth runs a button into its neighbour
// or past the edge; such a button keeps the form's own factor, like every other control.
class TButtonRoom {
public:
    // Has to be constructed before any scaling, since it records the designed sizes that keep()
    // multiplies later.
    explicit TButtonRoom(const TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (TControl* c = parent->Controls(i); is_class(c, u"TButton"))
                designed_.push_back({c, c->Width(), c->Height()});
    }

    // Runs after scaling, when Left and Top are final. It rebuilds the size the plain factor would
    // have given and falls back to it where the extra growth does harm.
    void keep(const TWinControl* parent, float f) const {
        for (const TDesigned& d : designed_) {
            TControl* b = d.button;
            const TRect at_f{b->Left(), b->Top(), b->Left() + times(d.width, f), b->Top() + times(d.height, f)};
            if (fits(parent, b, at_f))
                continue;
            b->SetBounds(b->Left(), b->Top(), at_f.Right - at_f.Left, at_f.Bottom - at_f.Top);
        }
    }

private:
    static bool fits(const TWinControl* parent, const TControl* b, const TRect& at_f) {
        const TRect grown = b->BoundsRect();
        // The edge counts only if the extra growth is what crosses it. A button that would cross
        // it at the plain factor too gains nothing from shrinking and is not rejected here.
        if (grown.Right > parent->ClientWidth() - OBJ_GAP && at_f.Right <= parent->ClientWidth() - OBJ_GAP)
            return false;
        if (grown.Bottom > parent->ClientHeight() - OBJ_GAP && at_f.Bottom <= parent->ClientHeight() - OBJ_GAP)
            return false;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            const TControl* c = parent->Controls(i);
            // Neighbours are measured as they stand now, so a button already cut back by keep()
            // leaves more room for those tested after it.
            if (c != b && !lies_under_others(c) && meet(grown, c->BoundsRect()) && !meet(at_f, c->BoundsRect()))
                return false;
        }
        return true;
    }

    struct TDesigned {
        TControl* button;
        int width;
        int height;
    };
    std::vector<TDesigned> designed_;
};

} // namespace

// The factor is relative to 128 pixels per inch: with win_scalinG at 1, a 96 dpi screen gives
// about 1.33. Group boxes and page controls get their font, size and contents here, and the last
// loop over the direct children then only moves them.
void TBaseForm::ScaleWindow() {
    const float f = win_scalinG * 128.0f / static_cast<float>(PixelsPerInch());
    const TButtonRoom button_room(this);
    // The form is resized first, so the client area that button_room checks at the end is already
    // the scaled one.
    SetBounds(Left(), Top(), times(Width(), f), times(Height(), f));
    for (int i = ControlCount() - 1; i >= 0; --i) {
        TControl* c = Controls(i);
        if (!is_class(c, u"TGroupBox"))
            continue;
        auto* box = static_cast<TWinControl*>(c);
        box->Font()->SetSize(times(box->Font()->Size(), f));
        scale_size(box, f);
        for (int k = box->ControlCount() - 1; k >= 0; --k)
            scale_control(box->Controls(k), f);
    }
    for (int i = ControlCount() - 1; i >= 0; --i) {
        TControl* c = Controls(i);
        if (!is_class(c, u"TPageControl"))
            continue;
        auto* pages = static_cast<TWinControl*>(c);
        pages->Font()->SetSize(times(pages->Font()->Size(), f));
        scale_size(pages, f);
        for (int k = pages->ControlCount() - 1; k >= 0; --k)
            scale_control(pages->Controls(k), f);
        // scale_control has just moved the tab sheets without sizing them; this pass sizes each
        // sheet and scales the controls on it.
        for (int k = pages->ControlCount() - 1; k >= 0; --k) {
            auto* page = dynamic_cast<TWinControl*>(pages->Controls(k));
            if (!page)
                continue;
            scale_size(page, f);
            for (int m = page->ControlCount() - 1; m >= 0; --m)
                scale_control(page->Controls(m), f);
        }
    }
    for (int i = ControlCount() - 1; i >= 0; --i)
        scale_control(Controls(i), f);
    button_room.keep(this, f);
}

void scale_control(TControl* c, float f) {
    if (!c)
        return;
    c->SetTop(times(c->Top(), f));
    if (is_class(c, u"TLabel")) {
        auto* label = static_cast<TLabel*>(c);
        // An auto-sized, right-justified label keeps its right edge in proportion: Left 100 and
        // Width 50 at 1.25 put the edge at 187, so Left becomes 137.
        if (label->Alignment() == TAlignment::taRightJustify && label->AutoSize())
            label->SetLeft(static_cast<int>(static_cast<float>(label->Left() + label->Width()) * f) - label->Width());
        else
            label->SetLeft(times(label->Left(), f));
        label->Font()->SetSize(times(label->Font()->Size(), f));
        // The width and height of an auto-sized label follow its font, so scaling them as well
        // would count the factor twice.
        if (label->AutoSize())
            return;
        scale_size(label, f);
        return;
    }
    c->SetLeft(times(c->Left(), f));
    if (is_class(c, u"TEdit")) {
        // Auto-sizing goes off before the font changes; otherwise the new font could alter the
        // height that scale_size is about to multiply.
        c->SetAutoSize(false);
        c->Font()->SetSize(times_rounded(c->Font()->Size(), f));
        scale_size(c, f);
        return;
    }
    // Containers are only moved here, because ScaleWindow sizes them itself.
    if (is_class(c, u"TGroupBox") || is_class(c, u"TPageControl") || is_class(c, u"TTabSheet"))
        return;
    c->Font()->SetSize(times_rounded(c->Font()->Size(), f));
    // Buttons take 1.4 times the change: at f = 1.25, g is 1.35, so a width of 75 becomes 101
    // instead of 93.
    const float g = is_class(c, u"TButton") ? (f - 1.0f) * 1.4f + 1.0f : f;
    scale_size(c, g);
}

void TBaseForm::SetCustom() {
    SetCaption(through_hook(Caption()));
    // Walks the owned components rather than the child controls, which also reaches menu items and
    // controls nested in group boxes or pages.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (is_class(c, u"TLabel")) {
            SetCustom(static_cast<TLabel*>(c));
        } else if (is_class(c, u"TButton")) {
            SetCustom(static_cast<TButton*>(c));
        } else if (is_class(c, u"TEdit") || is_class(c, u"TCheckBox") || is_class(c, u"TRadioButton")) {
            auto* control = static_cast<TControl*>(c);
            hook_hint(control);
            control->SetCaption(through_hook(control->Caption()));
        } else if (is_class(c, u"TComboBox")) {
            // Only the hint of a combo box goes through the hook; its text is left alone.
            hook_hint(static_cast<TControl*>(c));
        } else if (is_class(c, u"TMenuItem")) {
            auto* item = static_cast<TMenuItem*>(c);
            item->SetCaption(through_hook(item->Caption()));
        } else if (is_class(c, u"TTabSheet")) {
            auto* page = static_cast<TControl*>(c);
            page->SetCaption(through_hook(page->Caption()));
        }
    }
}

void TBaseForm::SetCustom(TButton* button) {
    if (!button)
        return;
    hook_hint(button);
    button->SetCaption(through_hook(button->Caption()));
}

void TBaseForm::SetCustom(TLabel* label) {
    if (!label)
        return;
    hook_hint(label);
    // Looked up before the hook runs, because the hook may replace the caption that holds the
    // asterisk.
    const bool had_key = label->Caption().find(u'*') != String::npos;
    label->SetCaption(through_hook(label->Caption()));
    if (had_key && label->Caption().find(u' ') == String::npos) {
        // A key that came back as one word: the label is made one line high, bottom kept.
        const int h = static_cast<int>(static_cast<float>(std::abs(label->Font()->Height())) * 1.25f);
        if (h < label->Height())
            label->SetBounds(label->Left(), label->Top() + label->Height() - h, label->Width(), h);
    }
}

void TBaseForm::CenterControls() {
    if (WindowState() == wsMinimized || Application->Minimized())
        return;
    // -1 stands for "no visible control seen yet".
    int left = -1, top = -1, right = -1, bottom = -1;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible())
            continue;
        left = left == -1 ? c->Left() : std::min(left, c->Left());
        top = top == -1 ? c->Top() : std::min(top, c->Top());
        right = right == -1 ? c->Left() + c->Width() : std::max(right, c->Left() + c->Width());
        bottom = bottom == -1 ? c->Top() + c->Height() : std::max(bottom, c->Top() + c->Height());
    }
    // Half the difference between the right and left margins: in a client width of 400, controls
    // spanning 20 to 300 move by 40 and end with 60 on both sides.
    const int dx = (ClientWidth() - (left + right)) / 2;
    const int dy = (ClientHeight() - (top + bottom)) / 2;
    // Hidden controls were not measured but move along, so they keep their place relative to the
    // visible ones.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
}
