/*
 * Wraps the toolkit's combo box and list widget as controls with string lists. The items live in
 * the widgets themselves: the two TStrings adapters hold just a pointer to their control and read
 * or write the widget on each call, so there is no second copy to keep in step. Changes by program
 * mostly run under a QSignalBlocker, while the user's actions reach the events through signals
 * connected in the constructors and in SetStyle(). Each control must therefore attach its host
 * before its items are used.
 */
#include "platform/vcl/tlists.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/vcl/event_call.h"
#include "platform/vcl/qt_bridge.h"

namespace {

// The cast is unchecked: it relies on the constructor having attached a widget of exactly this
// kind.
QComboBox* combo_of(const TControl* c) { return static_cast<QComboBox*>(widget_of(c)); }
QListWidget* list_of(const TControl* c) { return static_cast<QListWidget*>(widget_of(c)); }

class TComboItems : public TStrings {
public:
    explicit TComboItems(TComboBox* box) : box_(box) {}
    String ClassName() const override { return u"TComboBoxStrings"; }
    int Count() const override { return combo_of(box_)->count(); }
    String Strings(int i) const override {
        check_index(i, Count());
        return ustr(combo_of(box_)->itemText(i));
    }
    void SetStrings(int i, const String& t) override {
        check_index(i, Count());
        combo_of(box_)->setItemText(i, qstr(t));
    }
    void Insert(int i, const String& t) override {
        // An index equal to Count() is allowed and appends; check_index() is called just for the
        // positions outside that range.
        if (i < 0 || i > Count())
            check_index(i, Count());
        QComboBox* c = combo_of(box_);
        const QSignalBlocker block(c);
        // Text and selection are read before the insertion, because the toolkit may change both
        // when the first item arrives.
        const QString text = c->currentText();
        const int before = c->currentIndex();
        c->insertItem(i, qstr(t));
        // The toolkit selects the first item it gets; a new combo box has none selected.
        if (before < 0)
            c->setCurrentIndex(-1);
        // Dropping the selection also empties the edit field, so text the user had typed is put
        // back.
        if (c->isEditable() && before < 0)
            c->setEditText(text);
    }
    void Delete(int i) override {
        check_index(i, Count());
        const QSignalBlocker block(combo_of(box_));
        combo_of(box_)->removeItem(i);
    }
    void Clear() override {
        const QSignalBlocker block(combo_of(box_));
        combo_of(box_)->clear();
    }

private:
    TComboBox* box_;
};

// The string list of a list box; with checkable set, each inserted item also gets a check box,
// cleared at first.
class TListItems : public TStrings {
public:
    TListItems(TListBox* box, bool checkable) : box_(box), checkable_(checkable) {}
    String ClassName() const override { return u"TListBoxStrings"; }
    int Count() const override { return list_of(box_)->count(); }
    String Strings(int i) const override {
        check_index(i, Count());
        return ustr(list_of(box_)->item(i)->text());
    }
    void SetStrings(int i, const String& t) override {
        check_index(i, Count());
        list_of(box_)->item(i)->setText(qstr(t));
    }
    void Insert(int i, const String& t) override {
        if (i < 0 || i > Count())
            check_index(i, Count());
        // The item is completed before it joins the list, so setting its flags and check state
        // sends no itemChanged. The list widget owns it once inserted.
        auto* item = new QListWidgetItem(qstr(t));
        if (checkable_) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        const QSignalBlocker block(list_of(box_));
        list_of(box_)->insertItem(i, item);
        // Sorting moves the new item to its place, so in a sorted box the index asked for does not
        // decide where it ends up.
        if (box_->Sorted())
            list_of(box_)->sortItems();
    }
    void Delete(int i) override {
        check_index(i, Count());
        // takeItem() gives the item's ownership back to the caller, hence the delete.
        delete list_of(box_)->takeItem(i);
    }
    void Clear() override { list_of(box_)->clear(); }

private:
    TListBox* box_;
    bool checkable_;
};

} // namespace

// ---- TComboBox

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TComboItems>(this)) {
    auto* box = new QComboBox;
    box->setFocusPolicy(Qt::StrongFocus);
    AttachHost(new TWidgetHost(this, box));
    // The activated signal comes for a choice by the user, not for setCurrentIndex(), which keeps
    // OnChange quiet for changes by program.
    QObject::connect(box, &QComboBox::activated, host_, [this] {
        fire(OnChange, this);
        // The OnChange handler may destroy this box, so Click() runs only if the object is still
        // there.
        if (object_alive(this))
            guarded([this] { Click(); });
    });
    // Must follow AttachHost(): an editable style creates the line edit, which SetStyle() ties to
    // host_.
    SetStyle(csDropDown);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

int TComboBox::ItemIndex() const { return combo_of(this)->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
    QComboBox* c = combo_of(this);
    const QSignalBlocker block(c);
    // An index past the end selects nothing: 5 in a box of 3 items becomes -1.
    c->setCurrentIndex(index < c->count() ? index : -1);
}

String TComboBox::Caption() const { return ustr(combo_of(this)->currentText()); }

void TComboBox::SetCaption(const String& text) {
    QComboBox* c = combo_of(this);
    const QSignalBlocker block(c);
    if (c->isEditable()) {
        c->setEditText(qstr(text));
    } else {
        // A drop-down list shows only its items: the text selects the item that has it.
        c->setCurrentIndex(items_->IndexOf(text));
    }
}

String TComboBox::TextHint() const { return ustr(combo_of(this)->placeholderText()); }

void TComboBox::SetTextHint(const String& hint) { combo_of(this)->setPlaceholderText(qstr(hint)); }

// Every style but csDropDownList is editable. The toolkit makes a line edit when the box becomes
// editable and discards it when it stops being so, so each new one has to be tied to the host and
// to OnChange.
void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    QComboBox* c = combo_of(this);
    c->setEditable(style != csDropDownList);
    // The property marks a line edit already connected; without it a second SetStyle() call would
    // make OnChange fire twice for each keystroke.
    if (QLineEdit* edit = c->lineEdit(); edit && !edit->property("zelvane.tied").toBool()) {
        edit->setProperty("zelvane.tied", true);
        host_->watch(edit);
        // textEdited reports typing by the user; setting the text by program does not send it.
        QObject::connect(edit, &QLineEdit::textEdited, host_, [this] { fire(OnChange, this); });
    }
}

int TComboBox::DropDownCount() const { return combo_of(this)->maxVisibleItems(); }
// At least one row is kept, so a count of 0 or less cannot leave a list with no rows to show.
void TComboBox::SetDropDownCount(int count) { combo_of(this)->setMaxVisibleItems(std::max(1, count)); }

bool TComboBox::DroppedDown() const {
    QComboBox* c = combo_of(this);
    return c->view() && c->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool on) {
    if (on) {
        // The list opens from the box; a box laid under a neighbour would open a list that
        // seems to float over that neighbour and lose the chosen item behind it.
        combo_of(this)->raise();
        combo_of(this)->showPopup();
    } else {
        combo_of(this)->hidePopup();
    }
}

bool TComboBox::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Items.Strings" && v.kind == TLayoutValue::List) {
        // The layout's strings replace the present items instead of adding to them.
        items_->Clear();
        items_->AddStrings(v.items);
    } else if (name == u"ItemIndex" && v.kind == TLayoutValue::Number) {
        // The items have to be loaded first: an index of 2 set on a box that is still empty ends
        // as -1.
        SetItemIndex(v.as_int());
    } else if (name == u"Style" && v.kind == TLayoutValue::Ident) {
        SetStyle(v.text == u"csDropDownList" ? csDropDownList : v.text == u"csSimple" ? csSimple : csDropDown);
    } else if (name == u"DropDownCount" && v.kind == TLayoutValue::Number) {
        SetDropDownCount(v.as_int());
    } else if (name == u"ItemHeight" || name == u"Sorted") {
        // Accepted without effect, so that a layout naming them does not fall through to the base
        // class.
        return true;
    } else {
        return TWinControl::SetLayoutProperty(name, v);
    }
    return true;
}

bool TComboBox::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnChange")
        return bind_handler(OnChange, h);
    return TWinControl::SetLayoutEvent(name, h);
}

// ---- TListBox

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
    auto* list = new QListWidget;
    list->setFocusPolicy(Qt::StrongFocus);
    auto* host = new TWidgetHost(this, list);
    // In an item view the mouse events go to the viewport, not to the list widget, so the host has
    // to watch it too.
    host->watch(list->viewport());
    AttachHost(host);
    items_ = std::make_unique<TListItems>(this, false);
    QObject::connect(list, &QListWidget::itemClicked, host_, [this] { guarded([this] { Click(); }); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, host_, [this] { fire(OnDblClick, this); });
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() = default;

int TListBox::ItemIndex() const { return list_of(this)->currentRow(); }

void TListBox::SetItemIndex(int index) {
    QListWidget* l = list_of(this);
    const QSignalBlocker block(l);
    l->setCurrentRow(index < l->count() ? index : -1);
}

// Turning sorting on orders the present items at once, and later insertions sort again; turning it
// off leaves the order as it is.
void TListBox::SetSorted(bool on) {
    sorted_ = on;
    if (on)
        list_of(this)->sortItems();
}

int TListBox::TopIndex() const {
    QListWidget* l = list_of(this);
    // Looks up the item at the viewport's top left corner; with none there, as in an empty list,
    // the result is 0.
    QListWidgetItem* item = l->itemAt(0, 0);
    return item ? l->row(item) : 0;
}

void TListBox::SetTopIndex(int index) {
    QListWidget* l = list_of(this);
    // An index outside the list gives no item, and the scroll position stays.
    if (QListWidgetItem* item = l->item(index))
        l->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

int TListBox::ItemHeight() const {
    // From the font, so that it is the same before and after the list is filled.
    return list_of(this)->fontMetrics().height() + 2;
}

bool TListBox::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Items.Strings" && v.kind == TLayoutValue::List) {
        items_->Clear();
        items_->AddStrings(v.items);
    } else if (name == u"Sorted") {
        SetSorted(v.is_true());
    } else if (name == u"ItemHeight" || name == u"MultiSelect") {
        return true;
    } else {
        return TWinControl::SetLayoutProperty(name, v);
    }
    return true;
}

// ---- TCheckListBox

TCheckListBox::TCheckListBox(TComponent* owner) : TListBox(owner) {
    // Replaces the adapter made by the base constructor with one that adds check boxes. The list
    // is still empty here, so no item without a box is left behind.
    items_ = std::make_unique<TListItems>(this, true);
    QObject::connect(list_of(this), &QListWidget::itemChanged, host_, [this] { fire(OnClickCheck, this); });
}

// Throws for an index outside the list, where item() returns null.
bool TCheckListBox::Checked(int index) const {
    QListWidgetItem* item = list_of(this)->item(index);
    if (!item)
        throw Exception(u"List index out of bounds (" + String(index < 0 ? u"-" : u"") + u")");
    return item->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool on) {
    QListWidgetItem* item = list_of(this)->item(index);
    if (!item)
        throw Exception(u"List index out of bounds");
    // Without the blocker, itemChanged would fire OnClickCheck for a tick set by program.
    const QSignalBlocker block(list_of(this));
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool TCheckListBox::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnClickCheck")
        return bind_handler(OnClickCheck, h);
    return TListBox::SetLayoutEvent(name, h);
}
