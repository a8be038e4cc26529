#pragma once

// Loading the main program's message table from its string resources.

#include <span>

// Fills emsG with the texts of ids 274 to 394 (seller placeholders filled in) and names the
// problem block (301, 7 entries). Ids that hold no text of this system are passed over;
// a text of the table that is missing is reported.
void load_string_table();
// The ids of the table that hold a text.
std::span<const short> message_ids();
