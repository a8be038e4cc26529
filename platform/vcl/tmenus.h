#pragma once

// Menus: the main menu of a form, pop-up menus and their items. Items belong to the form
// (so the text hook sees them among its components) and sit in their menu's tree.

#include <memory>
#include <vector>

#include "platform/vcl/tobject.h"

class TMenuItemAction;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    String ClassName() const override { return u"TMenuItem"; }

    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    TShortCut ShortCut() const { return short_cut_; }
    void SetShortCut(TShortCut short_cut);

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out of this menu without freeing it.
    void Remove(TMenuItem* item);
    int IndexOf(const TMenuItem* item) const;
    // Runs the item as a choice of the user would.
    void Click();

    TNotifyEvent OnClick;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;
    bool AddLayoutChild(TComponent* child) override;

    // Used by the menus: adds the item's entry to a toolkit menu or menu bar.
    void FillMenu(void* menu);

private:
    void changed();

    String caption_;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    TShortCut short_cut_ = 0;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
    std::unique_ptr<TMenuItemAction> action_;
    friend class TMenu;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    String ClassName() const override { return u"TMenu"; }
    // The root item whose items are the menu's entries.
    TMenuItem* Items() { return root_.get(); }
    bool AddLayoutChild(TComponent* child) override;
    // Builds the toolkit menus again after the items changed.
    virtual void Rebuild() = 0;
    // Runs the item whose shortcut is the key with these shift keys, when it and the items
    // above it are visible and enabled; false when no such item took the key.
    bool IsShortCut(WORD key, TShiftState shift);

private:
    std::unique_ptr<TMenuItem> root_;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
    String ClassName() const override { return u"TMainMenu"; }
    // Used by the form: the toolkit's menu bar that shows this menu.
    void FillBar(void* bar);
    void Rebuild() override;

private:
    void* bar_ = nullptr;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    String ClassName() const override { return u"TPopupMenu"; }
    // Shows the menu at a point of the screen (returns once the menu has closed).
    void Popup(int x, int y);
    void Rebuild() override {}
    TNotifyEvent OnPopup;
};

// "Ctrl+S", "Shift+Ins", "F1" and the like; 0 for a text that names no key.
TShortCut text_to_short_cut(const String& text);
