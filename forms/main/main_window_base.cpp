/*
 * Keeps a main window's scroll bars and outer size in step with a virtual drawing area. FormShow
 * derives that area from the design size and win_scalinG, sizes the window for it and then sets
 * the scroll bars; later resizes only refresh the bars. AdjustSettings merely stores a new size,
 * so AdjustWindow or AdjustScrollers must follow for it to take effect.
 */
#include "forms/main/main_window_base.h"

#include "forms/base/handler_table.h"
#include "forms/main/placement.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/resources.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tshapes.h"

int W_WINDOW = 570;
int H_WINDOW = 400;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(W_WINDOW, H_WINDOW);

namespace {

// The largest vertical range the scroll bar takes in pixels; a taller area scrolls in units
// of several pixels.
constexpr std::int64_t kVerticalLimit = std::int64_t{1} << 30;

} // namespace

TBaseMain::TBaseMain(TComponent* owner) : TBaseForm(owner) { pMain = this; }

TBaseMain::~TBaseMain() {
    // A timed wait after this returns at once.
    if (pMain == this)
        pMain = nullptr;
}

void TBaseMain::PublishHandlers() {
    TBaseForm::PublishHandlers();
    static const THandlerRow<TBaseMain> rows[] = {
        {u"FormResize", &TBaseMain::FormResize},
        {u"ExitForm", &TBaseMain::ExitForm},
    };
    publish_handlers<TBaseMain>(*this, rows);
}

void TBaseMain::ReadLayouts() {
    ReadLayout(u"TBaseForm");
    ReadLayout(u"TBaseMain");
    const String own = ClassName();
    // A derived class without a layout resource of its own simply keeps the two layouts read
    // above.
    if (own != u"TBaseMain" && find_resource(u"forms/" + own + u".txt"))
        ReadLayout(own);
}

void TBaseMain::Create() {
    TBaseForm::Create();
    // The lookups need the components that the base call sets up. The casts leave null for a
    // component of another type, so test a pointer before using it, as FormResize does with
    // Bevel1.
    pMainMenu = dynamic_cast<TMainMenu*>(FindComponent(u"pMainMenu"));
    pFileMenu = dynamic_cast<TMenuItem*>(FindComponent(u"pFileMenu"));
    pExitMenu = dynamic_cast<TMenuItem*>(FindComponent(u"pExitMenu"));
    pHelpMenu = dynamic_cast<TMenuItem*>(FindComponent(u"pHelpMenu"));
    ContentsMN = dynamic_cast<TMenuItem*>(FindComponent(u"ContentsMN"));
    AboutMN = dynamic_cast<TMenuItem*>(FindComponent(u"AboutMN"));
    Bevel1 = dynamic_cast<TBevel*>(FindComponent(u"Bevel1"));
}

bool TBaseMain::minimized() const { return WindowState() == wsMinimized || (Application && Application->Minimized()); }

void TBaseMain::FormShow(TObject* sender) {
    TBaseForm::FormShow(sender);
    const int width = static_cast<int>(static_cast<float>(W_WINDOW) * win_scalinG);
    virtual_width = width < 0 ? ClientWidth() - 5 : width;
    virtual_height = static_cast<int>(static_cast<float>(H_WINDOW) * win_scalinG);
    place_window();
    AdjustScrollers(1);
}

void TBaseMain::FormResize(TObject*) {
    // The line under the menu spans the window, as a control aligned to the top would.
    if (Bevel1 && object_alive(Bevel1) && ClientWidth() > 0)
        Bevel1->SetBounds(0, 0, ClientWidth(), Bevel1->Height());
    if (!minimized())
        AdjustScrollers(0);
}

void TBaseMain::ExitForm(TObject*) { Close(); }

void TBaseMain::AdjustSettings(int height, int width) {
    // Height comes first in the parameter list, unlike in center_window.
    virtual_height = height;
    virtual_width = width < 0 ? ClientWidth() - 5 : width;
}

void TBaseMain::AdjustWindow() { place_window(); }

void TBaseMain::place_window() {
    // Outer size less client size is the frame: an area 570 wide in a window with 16 pixels of
    // frame asks for 570 + 5 + 16 = 591.
    center_window(Handle(), virtual_width + 5 + Width() - ClientWidth(),
                  virtual_height + 5 + Height() - ClientHeight());
}

void TBaseMain::AdjustScrollers(std::uint16_t step) {
    if (minimized())
        return;
    if (step != 0)
        scroll_step = step;
    HorzScrollBar()->SetRange(virtual_width);
    HorzScrollBar()->SetIncrement(virtual_width > 19 ? virtual_width / 20 : 1);
    if (virtual_height < kVerticalLimit) {
        scroll_unit = 1;
        VertScrollBar()->SetRange(virtual_height);
    } else {
        // In 64 bits: with a client of a pixel or two the sums pass the int range.
        const std::int64_t c = ClientHeight();
        const std::int64_t h = virtual_height;
        // Picks the unit so that the range stays under the limit. With c = 1000 and h = 1073741824
        // the division gives 1, so the unit is 2.
        const std::int64_t unit = (h - c) / (kVerticalLimit - 1 - c) + 1;
        scroll_unit = static_cast<int>(unit);
        // The client height stays in pixels and only the hidden part is divided, rounded up so the
        // last pixels remain reachable. In the same example the range is 1000 + 536870412 =
        // 536871412.
        VertScrollBar()->SetRange(static_cast<int>(c + (h - 1 - c + unit) / unit));
    }
    // Rounded up, so a step of 1 pixel with a unit of 2 still moves the bar by 1 instead of 0.
    VertScrollBar()->SetIncrement((scroll_unit - 1 + scroll_step) / scroll_unit);
    Invalidate();
}
