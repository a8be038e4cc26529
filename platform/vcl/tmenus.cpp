/*
 * Keeps a tree of menu items apart from the toolkit's menus and builds those from it on demand.
 * Each item owns one action for its whole life; changed() copies the item's state to it, and the
 * action's trigger leads back to Click(). FillMenu() walks the tree and places the actions in a
 * bar or menu, which TMainMenu does on each Rebuild() and TPopupMenu on each Popup(). Shortcuts
 * can also be resolved without the toolkit, by IsShortCut() searching the tree.
 */
#include "platform/vcl/tmenus.h"

#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/vcl/event_call.h"
#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/text_convert.h"

// The item owns this action, so the pointer captured for the click stays valid as long as the
// action can be triggered.
class TMenuItemAction : public QAction {
public:
    explicit TMenuItemAction(TMenuItem* item) {
        connect(this, &QAction::triggered, this, [item] { item->Click(); });
    }
    // An item with items of its own shows as a submenu, whose entry in the bar or parent
    // menu is the submenu's own action: it must follow the item's state too.
    QPointer<QAction> submenu_entry;
};

namespace {

// Letters and digits have the same codes on both sides; function keys are shifted, so VK_F1 + 4
// becomes Qt::Key_F5. 0 means the key has no counterpart here.
int qt_key_of_vk(WORD vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_BACK: return Qt::Key_Backspace;
    default: return 0;
    }
}

QKeySequence sequence_of(TShortCut sc) {
    // The low 12 bits hold the key and the modifier flags lie above them. An unknown key gives an
    // empty sequence, which clears the action's shortcut.
    const int key = qt_key_of_vk(sc & 0x0FFF);
    if (!key)
        return {};
    int mods = 0;
    if (sc & scShift)
        mods |= Qt::SHIFT;
    if (sc & scCtrl)
        mods |= Qt::CTRL;
    if (sc & scAlt)
        mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

} // namespace

// Strips modifier prefixes in any order, then reads the key: "Ctrl+Shift+F5" leaves "F5" and gives
// VK_F1 + 4 with both flags. Matching is case-sensitive, and a key that is not recognised gives 0
// even when modifiers were found.
TShortCut text_to_short_cut(const String& text) {
    TShortCut mods = 0;
    String rest = text;
    for (;;) {
        if (rest.rfind(u"Ctrl+", 0) == 0) {
            mods |= scCtrl;
            rest = rest.substr(5);
        } else if (rest.rfind(u"Shift+", 0) == 0) {
            mods |= scShift;
            rest = rest.substr(6);
        } else if (rest.rfind(u"Alt+", 0) == 0) {
            mods |= scAlt;
            rest = rest.substr(4);
        } else
            break;
    }
    WORD vk = 0;
    if (rest.size() == 1 && ((rest[0] >= u'A' && rest[0] <= u'Z') || (rest[0] >= u'0' && rest[0] <= u'9')))
        vk = rest[0];
    else if (rest == u"Ins")
        vk = VK_INSERT;
    else if (rest == u"Del")
        vk = VK_DELETE;
    else if (rest == u"Enter")
        vk = VK_RETURN;
    else if (rest == u"Esc")
        vk = VK_ESCAPE;
    else if (rest.size() >= 2 && rest[0] == u'F') {
        // Anything but a digit sets 99, which keeps the number above 12 and so rejects names such
        // as "F1x".
        int n = 0;
        for (size_t i = 1; i < rest.size(); ++i)
            n = rest[i] >= u'0' && rest[i] <= u'9' ? n * 10 + (rest[i] - u'0') : 99;
        if (n >= 1 && n <= 12)
            vk = static_cast<WORD>(VK_F1 + n - 1);
    }
    return vk ? static_cast<TShortCut>(vk | mods) : 0;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(std::make_unique<TMenuItemAction>(this)) {}

// Unlinks both ways: children lose their pointer to this item but are not deleted, and the parent
// drops it from its list. Otherwise either side would keep a dangling pointer.
TMenuItem::~TMenuItem() {
    for (TMenuItem* item : items_)
        item->parent_ = nullptr;
    if (parent_)
        parent_->Remove(this);
}

void TMenuItem::changed() {
    action_->setText(qstr(caption_));
    action_->setVisible(visible_);
    action_->setEnabled(enabled_);
    // An unchecked item is not checkable, so a click does not tick it by itself; the program
    // decides through SetChecked().
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
    action_->setShortcut(sequence_of(short_cut_));
    action_->setSeparator(caption_ == u"-");
    // The entry belongs to the toolkit's submenu; the guarded pointer turns null when that menu is
    // destroyed.
    if (QAction* entry = action_->submenu_entry)
        entry->setVisible(visible_);
}

void TMenuItem::SetCaption(const String& caption) {
    caption_ = caption;
    changed();
}
void TMenuItem::SetVisible(bool on) {
    visible_ = on;
    changed();
}
void TMenuItem::SetEnabled(bool on) {
    enabled_ = on;
    changed();
}
void TMenuItem::SetChecked(bool on) {
    checked_ = on;
    changed();
}
void TMenuItem::SetShortCut(TShortCut sc) {
    short_cut_ = sc;
    changed();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        throw Exception(u"Menu index out of bounds (" + to_string16(index) + u")");
    return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// Moves the item if it already has a parent, so it is never listed under two. A null item, or the
// menu itself, is ignored.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this)
        return;
    if (item->parent_)
        item->parent_->Remove(item);
    // Clamped after the removal, which may have shortened this very list: with A, B, C, inserting
    // A at 3 first leaves two items, so 3 becomes 2 and the order is B, C, A.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    std::erase(items_, item);
    if (item && item->parent_ == this)
        item->parent_ = nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// The enabled test is made here so that it also holds for calls that do not come through the
// action.
void TMenuItem::Click() {
    if (enabled_)
        fire(OnClick, this);
}

// The target must be a QMenuBar or a QMenu, as the cast below is unchecked for the latter. An item
// without children adds its own action; one with children makes a submenu and fills it by
// recursion.
void TMenuItem::FillMenu(void* target) {
    auto* widget = static_cast<QWidget*>(target);
    changed();
    if (items_.empty()) {
        widget->addAction(action_.get());
        return;
    }
    QMenu* sub = nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(widget))
        sub = bar->addMenu(qstr(caption_));
    else
        sub = static_cast<QMenu*>(widget)->addMenu(qstr(caption_));
    // Set anew on each filling, since each one creates a new submenu. Its visibility is copied
    // next because changed() ran before this entry existed.
    action_->submenu_entry = sub->menuAction();
    sub->menuAction()->setVisible(visible_);
    for (TMenuItem* item : items_)
        item->FillMenu(sub);
}

bool TMenuItem::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Caption" && v.kind == TLayoutValue::Text)
        SetCaption(v.text);
    else if (name == u"Visible")
        SetVisible(v.is_true());
    else if (name == u"Enabled")
        SetEnabled(v.is_true());
    else if (name == u"Checked")
        SetChecked(v.is_true());
    else if (name == u"ShortCut" && v.kind == TLayoutValue::Number)
        SetShortCut(static_cast<TShortCut>(v.number));
    else if (name == u"ShortCut" && v.kind == TLayoutValue::Text)
        SetShortCut(text_to_short_cut(v.text));
    else if (name == u"Hint" || name == u"ImageIndex" || name == u"GroupIndex" || name == u"RadioItem")
        return true;
    else
        return TComponent::SetLayoutProperty(name, v);
    return true;
}

bool TMenuItem::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnClick")
        return bind_handler(OnClick, h);
    return TComponent::SetLayoutEvent(name, h);
}

bool TMenuItem::AddLayoutChild(TComponent* child) {
    auto* item = dynamic_cast<TMenuItem*>(child);
    if (!item)
        return false;
    Add(item);
    return true;
}

// ---- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), root_(std::make_unique<TMenuItem>(nullptr)) {}
TMenu::~TMenu() = default;

bool TMenu::AddLayoutChild(TComponent* child) {
    auto* item = dynamic_cast<TMenuItem*>(child);
    if (!item)
        return false;
    root_->Add(item);
    // A main menu already tied to a bar shows the new item at once.
    Rebuild();
    return true;
}

namespace {

// Searches depth first and returns the first match. A hidden or disabled item shuts off its whole
// subtree, and an item with children is not matched itself.
TMenuItem* shortcut_item(TMenuItem* menu, TShortCut sc) {
    for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem* item = menu->Items(i);
        if (!item->Visible() || !item->Enabled())
            continue;
        if (item->Count() == 0 && item->ShortCut() == sc)
            return item;
        if (TMenuItem* found = shortcut_item(item, sc))
            return found;
    }
    return nullptr;
}

} // namespace

bool TMenu::IsShortCut(WORD key, TShiftState shift) {
    // Key 0 would match items that have no shortcut, and a key above 0x0FFF would run into the
    // modifier bits.
    if (key == 0 || key > 0x0FFF)
        return false;
    TShortCut sc = key;
    if (shift & ssShift)
        sc |= scShift;
    if (shift & ssCtrl)
        sc |= scCtrl;
    if (shift & ssAlt)
        sc |= scAlt;
    TMenuItem* item = shortcut_item(root_.get(), sc);
    if (!item)
        return false;
    // True tells the caller that the key was used; the click runs through guarded().
    guarded([item] { item->Click(); });
    return true;
}

void TMainMenu::FillBar(void* bar) {
    // The bar is remembered, not owned, so that later rebuilds can refill it; it must outlive
    // them.
    bar_ = bar;
    Rebuild();
}

void TMainMenu::Rebuild() {
    auto* bar = static_cast<QMenuBar*>(bar_);
    if (!bar)
        return;
    // Emptied first, or every rebuild would add the entries again. The items' own actions survive,
    // as the bar does not own them.
    bar->clear();
    for (int i = 0; i < Items()->Count(); ++i)
        Items()->Items(i)->FillMenu(bar);
}

// ---- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y) {
    // Fired before the menu is built, so the handler can still change, hide or add items for this
    // showing.
    fire(OnPopup, this);
    QMenu menu;
    for (int i = 0; i < Items()->Count(); ++i)
        Items()->Items(i)->FillMenu(&menu);
    // Takes screen coordinates and blocks until the menu closes; the chosen item's Click() runs
    // meanwhile.
    menu.exec(QPoint(x, y));
    // The actions belong to the items; the menu must not take them along.
    for (QAction* a : menu.actions())
        menu.removeAction(a);
}
