#pragma once

// The start screen's painting: the product banner and the verse of the run.

#include "foundation/text/tstring.h"
#include "platform/vcl/tcanvas.h"

// -1 until the first splash paint, then the verse colour of the whole run, 0 to 3.
extern int color_indeX;
// The verse colours: purple, blue, green and red, in blue-green-red order.
extern const TColor verse_coloR[4];
// The size of "AgyM" in the window's font, measured at the first splash paint.
extern TSize font_sizE;
// The maker's slogan under its logo, in double quotes.
extern TString maker_slogaN;
// The maker's logo, painted on the banner when the seller is the maker.
extern const char16_t* const MAKER_LOGO;

// Paints the product banner: logo and slogan when the seller is the maker, the version,
// the product line and the kind line.
void prog_info(TCanvas& canvas, const char* version, char markStyle, const char16_t* kind);
