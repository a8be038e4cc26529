/*
 * Checks two helpers of the main window: one that chooses which top-level menu items are visible,
 * and one that draws a polygon shifted by an offset. The menu is judged by the captions still
 * visible, the polygon by single pixels of a bitmap.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/main/menu_items.h"
#include "platform/vcl/tgraphics.h"
#include "platform/vcl/tmenus.h"

namespace {

using TMenuItemsTest = TFormsTest;

TEST_F(TMenuItemsTest, SetShowsOnlyTheListedItemsAndAddKeepsTheRest) {
    auto* form = create_form<TTestDialog>(nullptr);
    auto* menu = new TMainMenu(form);
    for (int i = 0; i < 5; ++i) {
        auto* item = new TMenuItem(form);
        item->SetCaption(String(1, static_cast<char16_t>(u'A' + i)));
        menu->Items()->Add(item);
    }
    menu->Items()->Items(0)->Add(new TMenuItem(form));
    form->SetMenu(menu);
    EXPECT_EQ(num_submenus(menu->Items()->Items(0)), 1);
    // Items are given by position from 1, and zeros fill the unused places. Of A to E, positions 1
    // and 3 leave A and C.
    set_menu(form, 1, 3, 0, 0, 0, 0, 0, 0);
    const auto shown = [menu] {
        String s;
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (menu->Items()->Items(i)->Visible())
                s += menu->Items()->Items(i)->Caption();
        return s;
    };
    EXPECT_EQ(shown(), u"AC");
    // Position 5 brings back E without hiding A and C.
    add_menu(form, 5, 0, 0, 0, 0, 0);
    EXPECT_EQ(shown(), u"ACE");
}

TEST_F(TMenuItemsTest, PolygonPointsAreMovedByTheOffset) {
    TBitmap bitmap;
    bitmap.SetSize(20, 20);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect({0, 0, 20, 20});
    c->Brush()->SetColor(clBlack);
    c->Pen()->SetColor(clBlack);
    const TPoint square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    draw_poly(c, square, 4, {10, 10});
    // A pixel takes four bytes, so this is the pixel at 12, 12. The square from 0 to 4 moved by 10
    // covers 10 to 14 and includes it.
    const unsigned char* inside = bitmap.ScanLine(12) + 12 * 4;
    // The pixel at 2, 2 would be dark if the offset were ignored.
    const unsigned char* outside = bitmap.ScanLine(2) + 2 * 4;
    EXPECT_LT(inside[0], 128);
    EXPECT_GT(outside[0], 128);
}

} // namespace
