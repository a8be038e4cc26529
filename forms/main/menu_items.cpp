/*
 * Switches top-level menu items on and off by their position, and draws a polygon shifted by an
 * offset. set_menu and add_menu both get the root item from top_items and do nothing when it
 * returns null.
 */
#include "forms/main/menu_items.h"

#include <algorithm>
#include <initializer_list>

#include "platform/vcl/tform.h"
#include "platform/vcl/tmenus.h"

namespace {

TMenuItem* top_items(TForm* form) {
    if (!form || !object_alive(form) || !form->Menu())
        return nullptr;
    return form->Menu()->Items();
}

bool listed(int position, std::initializer_list<short> numbers) {
    // Callers pass i + 1, which is never 0, so unused arguments of 0 match nothing. With 1, 3 and
    // zeros, set_menu shows the first and third items.
    return std::find(numbers.begin(), numbers.end(), position) != numbers.end();
}

} // namespace

int num_submenus(TMenuItem* item) { return item ? item->Count() : 0; }

void set_menu(TForm* form, short m1, short m2, short m3, short m4, short m5, short m6, short m7, short m8) {
    TMenuItem* root = top_items(form);
    if (!root)
        return;
    for (int i = 0; i < root->Count(); ++i)
        root->Items(i)->SetVisible(listed(i + 1, {m1, m2, m3, m4, m5, m6, m7, m8}));
}

void add_menu(TForm* form, short m1, short m2, short m3, short m4, short m5, short m6) {
    TMenuItem* root = top_items(form);
    if (!root)
        return;
    for (int i = 0; i < root->Count(); ++i)
        if (listed(i + 1, {m1, m2, m3, m4, m5, m6}))
            root->Items(i)->SetVisible(true);
}

void draw_poly(TCanvas* canvas, const TPoint* points, int n, TPoint offset) {
    if (!canvas || !points || n < 1)
        return;
    // The shift is made in a copy, leaving the caller's points unchanged: (10, 20) with offset (5,
    // -3) is drawn at (15, 17).
    std::vector<TPoint> moved;
    moved.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        moved.push_back({points[i].x + offset.x, points[i].y + offset.y});
    canvas->Polygon(moved);
}
