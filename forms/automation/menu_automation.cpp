// A main window also answers another process of ours that runs a menu item by its name:
// the item found is posted to the window itself and runs when that message arrives, so the
// sender has its answer before the item's handler starts.

#include <string>

#include "forms/main/main_window_base.h"
#include "foundation/text/text_compare.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/window_messages.h"

void TBaseMain::Dispatch(TMessage& message) {
    if (message.Msg != 0 && message.Msg == RG_FIND_MENU)
        FindMenu(message);
    else if (message.Msg != 0 && message.Msg == RG_RUN_MENU)
        RunMenu(message);
    else
        TBaseForm::Dispatch(message);
}

TMenuItem* TBaseMain::FindMenu(TMenuItem* item, const char* name) {
    if (!item || !name || !*name)
        return nullptr;
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* sub = item->Items(i);
        if (!sub)
            continue;
        // A heading opens its items; it never runs as one.
        if (sub->Count() > 0) {
            if (TMenuItem* found = FindMenu(sub, name))
                return found;
        } else if (match(name, sub->Name().c_str(), 0) == match_code::equal) {
            return sub;
        }
    }
    return nullptr;
}

void TBaseMain::FindMenu(TMessage& message) {
    if (!BlockReceived(message.LParam)) {
        message.Result = -5;
        return;
    }
    const std::string name = ReceivedName();
    TMenuItem* item = Menu() ? FindMenu(Menu()->Items(), name.c_str()) : nullptr;
    if (!item && PopupMenu())
        item = FindMenu(PopupMenu()->Items(), name.c_str());
    if (!item) {
        message.Result = -4;
        return;
    }
    posted_menu_item = item;
    (void)post_message(Handle(), RG_RUN_MENU, 0, reinterpret_cast<std::intptr_t>(item));
    message.Result = 1;
}

void TBaseMain::RunMenu(TMessage& message) {
    // Only the item this window posted itself runs: any other value is never touched.
    if (!posted_menu_item || message.LParam != reinterpret_cast<std::intptr_t>(posted_menu_item))
        return;
    TMenuItem* item = posted_menu_item;
    posted_menu_item = nullptr;
    if (item->OnClick)
        item->OnClick(this);
}
