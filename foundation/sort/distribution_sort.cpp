/*
 * Holds the shared state of the distribution sort and those of its steps that do not depend on the
 * object type. A sort recalls or finds a value range, derives the classes from it, and counts keys
 * until settle_or_adjust accepts the spread or the passes run out. The range is then stored under
 * the list's name and the counts become places. The steps communicate through the globals below,
 * so their order matters, and prepare_sort must come before the first sort.
 */
#include "foundation/sort/distribution_sort.h"

#include <new>

#include "foundation/numeric/numeric.h"
#include "platform/os/state_resets.h"

int MAX_CLASSES = 25;
std::unique_ptr<int[]> class_counT;
std::unique_ptr<int[]> class_valuE;
int min_valuE = 0;
int max_valuE = 99000;
int value_rangE = 99000;
int num_classeS = MAX_CLASSES;
int num_classeS1 = MAX_CLASSES - 1;
TListN<TListSetting> list_infO("list_infO");
[[maybe_unused]] const bool tables_reset = plat::os::add_state_reset([] {
    delete_sort();
    list_infO.Destroy();
});
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(MAX_CLASSES, min_valuE, max_valuE, value_rangE, num_classeS, num_classeS1);

namespace {

// The key arithmetic of the sort is 32-bit and wraps around, whatever the keys: a range
// wider than an int, a sum of many large keys.
int wrap_add(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int wrap_sub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int wrap_mul(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// Percentage of all keys below which the fullest class counts as spread well enough.
constexpr int SETTLED_PERCENT = 11;
// A class with fewer keys than this is cheap for the insertion pass whatever its share.
constexpr int SETTLED_COUNT = 201;
// Keys per class below which the range cannot usefully be narrowed further.
constexpr int KEYS_PER_CLASS = 4;
// Widening the range at an end moves that end by a tenth of the range beyond the average.
constexpr int WIDEN_PERCENT = 110;

} // namespace

void prepare_sort(int32_t n) {
    // For n = 1000 this gives 1000 / 50 + 25 = 45 slots; a negative n counts as 0 and gives 25.
    MAX_CLASSES = (n < 0 ? 0 : n) / 50 + 25;
    class_counT.reset(new (std::nothrow) int[static_cast<size_t>(MAX_CLASSES)]);
    class_valuE.reset(new (std::nothrow) int[static_cast<size_t>(MAX_CLASSES)]);
    // Both arrays or neither: sort tests class_counT alone before it uses the two.
    if (!class_counT || !class_valuE) {
        class_counT.reset();
        class_valuE.reset();
    }
}

void delete_sort() {
    class_counT.reset();
    class_valuE.reset();
}

// A percent above 100 goes past the target: from 1000 to 0 at 110 gives 1000 - 1100 = -100.
int move_value(int from, int to, int percent) { return wrap_add(from, wrap_mul(wrap_sub(to, from), percent) / 100); }

// Integer division drops the fraction: 50 % gives 40 + 2200 / 90 = 64.
int perc_adjust(int percent) { return 40 + (55 * percent - 550) / 90; }

// "Cab" gives (3 * 27 + 1) * 27 + 2 = 2216. Characters other than letters and digits count as 0,
// and a null text gives 0.
int key_val3(const TString& s) {
    const char16_t* text = s.Str_ptr();
    int key = 0;
    for (int i = 0; text && i < 3 && text[i]; ++i) {
        const int c = text[i] & 0xFF;
        if (c >= '0' && c <= '9')
            return -1;
        int letter = 0;
        if (c >= 'A' && c <= 'Z')
            letter = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z')
            letter = c - 'a' + 1;
        key = key * 27 + letter;
    }
    return key;
}

namespace sort_detail {

int recall_range(const char* name) {
    TListSetting probe;
    probe.name = name;
    // Settings compare by name only, so the probe needs no range. When nothing matches, the range
    // stays as it was and sort finds it from the keys.
    const int entry = list_infO.In_list(probe, 1);
    if (entry < 1)
        return 0;
    min_valuE = list_infO[entry].min_value;
    max_valuE = list_infO[entry].max_value;
    return entry;
}

// Takes the entry that recall_range returned; 0 adds a new one. If adding fails, the range is
// merely not kept.
void remember_range(const char* name, int entry) {
    if (entry == 0) {
        TListSetting setting;
        setting.name = name;
        if (!list_infO.Add(setting))
            return;
        entry = list_infO.Upper();
    }
    list_infO[entry].min_value = min_valuE;
    list_infO[entry].max_value = max_valuE;
}

void set_classes(int count) {
    // The extra 1 keeps the top key inside the last class: with 0..99 and ten classes, key 99
    // lands at 9.9, class 9.
    value_rangE = wrap_sub(wrap_add(max_valuE, 1), min_valuE);
    num_classeS = count < MAX_CLASSES ? count : MAX_CLASSES;
    num_classeS1 = num_classeS - 1;
}

void clear_classes() {
    // Clears only the classes in use, so set_classes must have run before.
    for (int c = 0; c <= num_classeS1; ++c) {
        class_counT[c] = 0;
        class_valuE[c] = 0;
    }
}

void count_key(int clamped_key) { count_in_class(class_of(clamped_key), clamped_key); }

bool settle_or_adjust(int count) {
    int fullest = 0;
    for (int c = 1; c <= num_classeS1; ++c)
        if (class_counT[c] > class_counT[fullest])
            fullest = c;
    const int in_fullest = class_counT[fullest];
    // Widened first, because the count times 100 could overflow an int.
    const int percent = static_cast<int>(static_cast<long long>(in_fullest) * 100 / count);
    if (percent < SETTLED_PERCENT || wrap_sub(max_valuE, min_valuE) <= KEYS_PER_CLASS * num_classeS ||
        in_fullest < SETTLED_COUNT)
        return true;

    // At least SETTLED_COUNT keys are in this class here, so the divisor is not zero.
    const int avg = class_valuE[fullest] / in_fullest;
    const int step = perc_adjust(percent);
    // Both ends close in on a crowded middle class: with 0..1000, an average of 400 and a step of
    // 64, the range becomes 256..616. An end whose own class is the fullest stays put, unless the
    // average lies exactly on it; then it moves outward.
    if (fullest != 0)
        min_valuE = move_value(min_valuE, avg, step);
    else if (avg == min_valuE)
        min_valuE = move_value(max_valuE, avg, WIDEN_PERCENT);
    // min_valuE may have moved already, and widening the top measures from its new value.
    if (fullest != num_classeS1)
        max_valuE = move_value(max_valuE, avg, step);
    else if (avg == max_valuE)
        max_valuE = move_value(min_valuE, avg, WIDEN_PERCENT);
    value_rangE = wrap_sub(wrap_add(max_valuE, 1), min_valuE);
    // The counts still belong to the old range, so the caller must count again before using them.
    return false;
}

void report_give_up(const char* name) {
    const TString list_name(name);
    debug_msg(u"Cannot adjust sorting parameters,\n   when sorting %s[]", list_name.Str_ptr(), 1);
}

// Counts 3, 0, 5 become 3, 3, 8. Permuting then lowers these places as it fills them, so each sort
// needs a fresh count.
void make_cumulative() {
    for (int c = 1; c <= num_classeS1; ++c)
        class_counT[c] += class_counT[c - 1];
}

} // namespace sort_detail
