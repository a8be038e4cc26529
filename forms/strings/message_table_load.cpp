/*
 * Fills the shared message table from string resources, one entry per id, and passes each loaded
 * text through set_reseller. Ids outside message_idS are still emptied, so a repeated load leaves
 * no old text in them.
 */
#include "forms/strings/message_table_load.h"

#include <algorithm>

#include "forms/strings/string_resources.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/reseller.h"

namespace {

constexpr short FIRST_MESSAGE = 274;
constexpr short LAST_MESSAGE = 394;

// Every id of the table that has a text; the others belong to no function of the system.
constexpr short message_idS[] = {
    300, 301, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 317, 318, 319, 320, 321, 322, 323,
    324, 325, 326, 327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343, 344,
    345, 346, 347, 349, 350, 351, 359, 362, 363, 364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374, 375,
    376, 377, 378, 379, 380, 381, 382, 383, 384, 385, 386, 387, 388, 390, 391, 392, 393, 394,
};

} // namespace

std::span<const short> message_ids() { return message_idS; }

void load_string_table() {
    emsG.Stretch(LAST_MESSAGE, FIRST_MESSAGE);
    for (short id = FIRST_MESSAGE; id <= LAST_MESSAGE; ++id) {
        TString& entry = emsG[id];
        entry = u"";
        // The binary search needs message_idS in ascending order; an id added out of place could
        // be missed, and its entry would stay empty.
        if (!std::binary_search(std::begin(message_idS), std::end(message_idS), id))
            continue;
        load_string(entry, id, 1);
        set_reseller(entry, nullptr);
    }
    problem_msG = 301;
    num_problem_msG = 7;
}
