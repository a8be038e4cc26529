// The start screen: while the start-up state is 1 the window hides its buttons and paints
// the product banner and the verse of the run; the start timer's first tick ends it.
#include "app/main/splash.h"

#include <memory>

#include "app/main/main_form.h"
#include "app/main/main_globals.h"
#include "app/main/verses.h"
#include "forms/base/base_form.h"
#include "forms/images/image_loading.h"
#include "forms/main/main_window_base.h"
#include "forms/metrics/stylus.h"
#include "forms/metrics/text_measure.h"
#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/numeric/random_order.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tcontrol.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/window_messages.h"
#include "records/program/settings_record.h"
#include "records/settings/perm_vars.h"

int color_indeX = -1;
const TColor verse_coloR[4] = {0x800080, 0xFF0000, 0x008000, 0x0000FF};
TSize font_sizE{0, 0};
TString maker_slogaN(u"\"Your data, your keys\"");
[[maybe_unused]] const bool splash_reset = plat::os::keep_initial(color_indeX, font_sizE);
const char16_t* const MAKER_LOGO = u"quenor.jpg";

namespace {

// The logo is loaded once per run: a missing file is reported once, not at every repaint.
enum class TLogoState { not_tried, loading, loaded, failed };
TLogoState logo_statE = TLogoState::not_tried;
std::unique_ptr<TGraphic> logO;
[[maybe_unused]] const bool logo_reset = plat::os::add_state_reset([] {
    logO.reset();
    logo_statE = TLogoState::not_tried;
});

// A box cannot show inside a paint: the load, and what it may have to say, come after it.
void load_logo_after_paint() {
    logo_statE = TLogoState::loading;
    after_window_request([] {
        logO.reset(load_graphic(MAKER_LOGO, "Displaying Main Window", nullptr));
        logo_statE = logO ? TLogoState::loaded : TLogoState::failed;
        if (logO && main_wiN)
            if (auto* window = dynamic_cast<TWinControl*>(find_handle(main_wiN)))
                window->Invalidate();
    });
}

void banner_size(int& w, int& h) {
    w = W_WINDOW;
    h = H_WINDOW;
    if (!main_wiN)
        return;
    if (auto* window = dynamic_cast<TControl*>(find_handle(main_wiN))) {
        w = window->Width();
        h = window->Height();
    }
}

} // namespace

void prog_info(TCanvas& canvas, const char* version, char, const char16_t* kind) {
    TFont before;
    before.Assign(*canvas.Font());
    TFont small;
    small.Assign(before);
    small.SetSize(10);
    canvas.Font()->Assign(small);
    // The text is written straight onto the window's own background.
    canvas.Brush()->SetColor(back_coloR);
    canvas.Brush()->SetStyle(bsClear);
    TStylus pen(&canvas, 0);
    const int font_h = canvas.Font()->Height();
    const int lh = (font_h < 0 ? -font_h : font_h) + 2;
    const int cw = lh * 5 / 7;

    int w = 0, h = 0;
    banner_size(w, h);
    int y = h / 3;

    if (reseller_NAME.Contains(u"Quenor")) {
        if (logo_statE == TLogoState::not_tried)
            load_logo_after_paint();
        if (logO) {
            canvas.Draw(w / 2 - logO->Width() / 2, y - logO->Height(), logO.get());
            const TColor colour = canvas.Font()->Color();
            canvas.Font()->SetColor(0xC10503);
            pen.TextOutW(w / 2 - logO->Width() / 3, y, maker_slogaN.Str_ptr());
            canvas.Font()->SetColor(colour);
            y += 2 * lh;
        }
    }

    TString v(version);
    int x = w * 4 / 5;
    if (is_beta(v))
        x -= 2 * lh;
    TString line(u"Version ");
    line << v;
    pen.TextOutW(x, lh, line.Str_ptr());

    const int x2 = w / 2 - 3 * lh;
    TString product(u"*PROD");
    set_reseller(product, nullptr);
    pen.SetFont(small);
    pen.TextOutW(x2, y, product.Str_ptr());
    pen.SetDefFont();

    y += lh;
    TString kind_line(kind);
    kind_line << u" Software";
    pen.TextOutW(x2 + 8 * cw - kind_line.Length() * cw / 2, y, kind_line.Str_ptr());

    canvas.Font()->Assign(before);
}

void TZVMainForm::FormPaint(TObject* sender) {
    TBaseMain::FormPaint(sender);
    if (startup_state == 1) {
        Interface(false);
        if (file_to_opeN.IsAny())
            return;
        TCanvas& canvas = *Canvas();
        if (color_indeX < 0) {
            font_sizE = text_size(u"AgyM", &canvas, 0);
            color_indeX = sys_rand() * 4 / (SYS_RAND_MAX + 1);
        }
        const int h = font_sizE.cy;
        TStylus pen(&canvas, 2 * h);
        prog_info(canvas, PROG_version(), ' ', u"Encryption");

        const TString text = verse_text(verse_number);
        // Long enough to read: 30 ms a character, never less than two seconds, counted from
        // the first splash paint. A desktop repaints a splash often; a repaint sets the same
        // interval again, which restarts nothing, so the verse stays its time once.
        pVersion->SetInterval(static_cast<unsigned>(std::max(2000, 30 * text.Length())));

        const TColor colour = canvas.Font()->Color();
        canvas.Font()->SetColor(verse_coloR[color_indeX & 3]);
        pen.TextOutW(2 * h, ClientHeight() - 4 * h, text.Str_ptr());
        pen.Move(2 * h, 0);
        pen.TextOutW(verse_reference(verse_number).Str_ptr());
        pen.TextOutW(VERSE_source);
        canvas.Font()->SetColor(colour);
    } else if (startup_state == 0) {
        if (!balloon_label || !balloon_label->Visible())
            Interface(true);
    }
}
