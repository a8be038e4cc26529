/*
 * Keeps a list's bounds, capacity and name, and turns misuse into messages; the element storage
 * belongs to the derived templates. TListN asks SizeOK before it allocates and passes a subscript
 * through wrapped before checking it against the bounds.
 */
#include "foundation/lists/tlistb.h"

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"

const char* const INVALID_MOVE = "Invalid move index:";

namespace {

bool is_empty(const char* s) { return !s || !s[0]; }

void report(const TString& text) { debug_msg(text.Str_ptr(), 1); }

// A list without a name cannot say which list went wrong; only the developer's test box
// hears of it.
void report_unnamed_list() { test_box(u"Array has Name=null"); }

} // namespace

TListB::TListB(const char* name) : name_(name) {
    if (is_empty(name))
        debug_msg(u"No name for array", 1);
}

TListB::TListB(const char* name, int upper, int lower) : name_(name), lower_(lower), upper_(upper) {
    if (is_empty(name)) {
        TString text("No name for array of size: ");
        text << upper;
        report(text);
    }
    // An upper bound of lower - 1 is a valid empty list. Upper 3 with lower 10 is exchanged to
    // 3..10, capacity 8. The wider type keeps lower - 1 from overflowing.
    if (static_cast<long long>(lower) - 1 > upper) {
        TString text("upper<lower-1 in ");
        text << (name ? name : "") << "() constructor/nWill assume they are reversed!";
        report(text);
        lower_ = upper;
        upper_ = lower;
    }
    capacity_ = static_cast<unsigned int>(static_cast<long long>(upper_) + 1 - lower_);
}

TListB::~TListB() { name_ = nullptr; }

void TListB::Err_msg(const char* msg, int n) {
    if (!name_) {
        // Without a name there is nothing to tell the user; the developer sees it in test mode.
        report_unnamed_list();
        return;
    }
    if (!name_[0])
        name_ = "EOT";
    TString text(msg);
    text << ' ' << name_ << '[' << n << ']';
    report(text);
}

void TListB::Err_msg(const char* msg) {
    TString text(msg);
    text << ' ' << (!name_ ? "NULL" : !name_[0] ? "EOT" : name_) << "[]";
    if (name_ && !name_[0])
        name_ = "EOT";
    report(text);
}

// For 8-byte elements the cap is 1500000. A stretch to 1200000 asks for 1800000 slots with its
// reserve: count is cut to 1500000 and upper stays. The TListN constructor passes capacity_ itself
// as count, so a list created at or above the cap is refused and ends up empty.
bool TListB::SizeOK(unsigned int& count, unsigned long long element_size, int& upper, int lower) {
    const unsigned long long max = LIST_MAX_BYTES / (element_size ? element_size : 1);
    if (capacity_ >= max) {
        if (!max_reported_) {
            max_reported_ = true;
            Err_msg("List is already >= max: ", static_cast<int>(capacity_));
        }
        return false;
    }
    if (count > max) {
        count = static_cast<unsigned int>(max);
        const long long top = static_cast<long long>(lower) + static_cast<long long>(max) - 1;
        if (upper > top)
            upper = static_cast<int>(top);
    }
    return true;
}

// With bounds 1..5 and capacity 5, index 7 becomes 2. The wrap is by capacity, not by upper: with
// upper 3 and capacity 5, index 4 stays 4 and the caller still finds it out of range.
int TListB::wrapped(int i) const {
    if (!wrap_ || i <= upper_ || capacity_ == 0)
        return i;
    const long long offset = (static_cast<long long>(i) - lower_) % static_cast<long long>(capacity_);
    return static_cast<int>(offset + lower_);
}
