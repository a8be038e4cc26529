#pragma once

// Pictures for painting: a Windows bitmap or a JPEG file found under a few likely variants of
// its name, loaded into a graphic that the caller owns and deletes. A missing, unreadable or
// foreign file gets a box that says which of these it was. For a 24-bit bitmap the
// caller may ask how far down its dense dark marks reach (the marked area of a scan).

#include "foundation/text/tstring.h"
#include "platform/vcl/tgraphics.h"

// The three colour bytes of a bitmap pixel, in the order the file keeps them.
struct RGBTRIPLE {
    unsigned char rgbtBlue;
    unsigned char rgbtGreen;
    unsigned char rgbtRed;
};

// The new graphic, or null once the user has been told why. context names what the program
// was doing (quoted in the "does not exist" box). With row_count, a 24-bit bitmap also tells
// how many rows its marks cover: 0 for a JPEG or a failed count, unchanged when too few marks.
TGraphic* load_graphic(const char16_t* file, const char* context, int* row_count);
// True when the picture exists under one of its name variants, which then replaces file.
bool image_exists(TString& file);
// 255 minus the smallest colour byte: 0 white or a bright colour, 255 black.
int darkness(const RGBTRIPLE& pixel);
// Appends "$IMAGE=" with 1/scale (scale > 0) or mode and -scale, then ";" and the file.
void image_command(TString& out, float scale, const TString& file, char mode);
// The marked-area height of a bitmap (see load_graphic); false when it is no 24-bit picture.
bool marked_rows(TBitmap& bitmap, int& row_count);
