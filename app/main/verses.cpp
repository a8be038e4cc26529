#include "app/main/verses.h"

#include "foundation/diag/debug_msg.h"
#include "foundation/lists/tlistn.h"
#include "foundation/numeric/random_order.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/resources.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"

TListR<TString> biblE("biblE");
int NUM_VERSES = 0;
// Public-domain texts of the King James Version.
const char16_t* const VERSE_source = u" (KJV)";
// The verses are read at the first show; a test may put its own in their place.
[[maybe_unused]] const bool verses_reset = plat::os::add_state_reset([] {
    biblE.Stretch(0);
    NUM_VERSES = 0;
});

namespace {

// The settings record binds the order to its field; without it there is nothing to keep.
bool order_kept() { return VERSE_order.Upper() >= 1; }

// The store reports a failed write itself; an order that is not kept is only drawn again.
void keep_order() {
    save_perm();
    (void)no_perm_backup();
}

} // namespace

void load_verses() {
    NUM_VERSES = 0;
    biblE.Stretch(0);
    int count = 0;
    for (int id = FIRST_VERSE_ID;; ++id) {
        char16_t buffer[300];
        // A table without its end marker ends at its first gap.
        if (load_resource_string(static_cast<unsigned>(id), buffer, 300) == 0 || buffer[0] == u'*')
            break;
        ++count;
        biblE.Stretch(count);
        biblE.Init(count, new TString(buffer));
    }
    NUM_VERSES = count / 2;
}

void choose_verse(int& verse) {
    verse = 1;
    if (NUM_VERSES > MAX_VERSES) {
        debug_msg(short{300}, 1);
        return;
    }
    if (NUM_VERSES < 1 || !order_kept())
        return;
    new_seed(0);
    if (VERSE_order[1] < 1) {
        TListN<int> order("order", NUM_VERSES);
        random_order(order, 1);
        VERSE_order[1] = 1;
        for (int i = 2; i <= NUM_VERSES + 1; ++i)
            VERSE_order[i] = order[i - 1];
    }
    next_verse(verse);
}

void next_verse(int& verse) {
    const int cursor = VERSE_order[1];
    verse = cursor >= 1 && cursor <= NUM_VERSES ? VERSE_order[cursor + 1] : 0;
    VERSE_order[1] = cursor + 1;
    if (!(cursor + 1 >= 1 && cursor + 1 <= NUM_VERSES && verse >= 1 && verse <= NUM_VERSES)) {
        verse = 1;
        VERSE_order[1] = 0;
    }
    keep_order();
}

TString verse_text(int k) {
    if (k < 1 || 2 * k > biblE.Upper())
        return TString(u"");
    return TString(biblE[2 * k - 1]);
}

TString verse_reference(int k) {
    if (k < 1 || 2 * k > biblE.Upper())
        return TString(u"");
    return TString(biblE[2 * k]);
}
