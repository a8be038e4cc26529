#pragma once

// Combo boxes, list boxes and check-list boxes. Items are counted from 0 here, as the class
// library counts them; ItemIndex -1 means no item.

#include <memory>

#include "platform/vcl/tcontrol.h"
#include "platform/vcl/tstrings.h"

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;
    String ClassName() const override { return u"TComboBox"; }

    TStrings* Items() { return items_.get(); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    String Caption() const override;
    void SetCaption(const String& text) override;
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    int DropDownCount() const;
    void SetDropDownCount(int count);
    bool DroppedDown() const;
    void SetDroppedDown(bool on);
    // The grey text the box shows while no item is chosen.
    String TextHint() const;
    void SetTextHint(const String& hint);

    // The user picked an item or typed (not fired for changes by program).
    TNotifyEvent OnChange;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;

protected:
    bool ColorIsField() const override { return true; }

private:
    std::unique_ptr<TStrings> items_;
    TComboBoxStyle style_ = csDropDown;
};

class TListBox : public TWinControl {
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;
    String ClassName() const override { return u"TListBox"; }

    TStrings* Items() { return items_.get(); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on);
    int TopIndex() const;
    // Scrolls so that the item is the top one shown.
    void SetTopIndex(int index);
    // The height of one item row in pixels.
    int ItemHeight() const;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

protected:
    bool ColorIsField() const override { return true; }
    bool sorted_ = false;
    std::unique_ptr<TStrings> items_;
};

class TCheckListBox : public TListBox {
public:
    explicit TCheckListBox(TComponent* owner);
    String ClassName() const override { return u"TCheckListBox"; }
    bool Checked(int index) const;
    void SetChecked(int index, bool on);
    // The user ticked or cleared a box.
    TNotifyEvent OnClickCheck;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;
};
