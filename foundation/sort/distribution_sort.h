#pragma once

// sort<T>: the in-place distribution sort of an owning list. Each object's integer key
// (T::Value()) places it in one of up to MAX_CLASSES classes of a value range; the objects
// are permuted class by class, and a final insertion pass puts them into the exact order of
// T::operator<. When the keys crowd into one class the range is moved toward that class, up
// to sixteen times. The final range is kept per list name, because a list sorted once is
// usually sorted again with much the same keys.
//
// The work arrays are made once (prepare_sort) and freed when the main window closes
// (delete_sort); a sort without them sorts nothing. The arrays are shared, so sorts never
// overlap: they all run on the GUI thread. Only pointers move; objects are never copied.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/diag/debug_msg.h"
#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"

// The remembered value range of the lists of one name. Settings are equal when their
// names are.
class TListSetting {
public:
    TString name;
    int min_value = 0;
    int max_value = 0;
    bool operator==(const TListSetting& other) const { return name == other.name; }
};

extern int MAX_CLASSES;
extern std::unique_ptr<int[]> class_counT;
extern std::unique_ptr<int[]> class_valuE;
extern int min_valuE;
extern int max_valuE;
extern int value_rangE;
extern int num_classeS;
extern int num_classeS1;
extern TListN<TListSetting> list_infO;

// MAX_CLASSES = n / 50 + 25, and the work arrays with that many slots.
void prepare_sort(int32_t n);
void delete_sort();

// from + (to - from) * percent / 100 in wrapping 32-bit arithmetic.
int move_value(int from, int to, int percent);
// How far a pass moves the range toward a crowded class: 40 at 11 %, 95 at 100 %.
int perc_adjust(int percent);
// A key for texts from their first three letters (A = 1 .. Z = 26, base 27); -1 when one of
// them is a digit.
int key_val3(const TString& s);

namespace sort_detail {

inline constexpr int MAX_PASSES = 16;

// The remembered entry of the list's name (0 when none), its range put in force.
int recall_range(const char* name);
void remember_range(const char* name, int entry);
// value_rangE, num_classeS and num_classeS1 for a sort of `count` objects.
void set_classes(int count);
void clear_classes();
// The key clamped into the range in force, and the class it falls in. Inline: every
// counting pass runs them once per object.
inline int clamp_key(int key) { return key < min_valuE ? min_valuE : key > max_valuE ? max_valuE : key; }
inline int class_of(int clamped_key) {
    if (value_rangE == 1)
        return 0;
    const double position = (static_cast<double>(clamped_key) - static_cast<double>(min_valuE)) /
                            static_cast<double>(value_rangE) * num_classeS;
    // A range that wrapped around (or to nothing) gives a position outside the classes, or
    // none at all; it goes to the nearest class.
    if (!(position > 0))
        return 0;
    if (position >= num_classeS1)
        return num_classeS1;
    return static_cast<int>(position);
}
// count_key for a key whose class is known; the sum of a class's keys wraps around.
inline void count_in_class(int c, int clamped_key) {
    ++class_counT[c];
    class_valuE[c] = static_cast<int>(static_cast<uint32_t>(class_valuE[c]) + static_cast<uint32_t>(clamped_key));
}
void count_key(int clamped_key);
// After a counting pass of `count` objects: true when the classes are spread well enough;
// otherwise the range is moved toward the fullest class and false is returned.
bool settle_or_adjust(int count);
void report_give_up(const char* name);
// Turns the class counts into the last place of each class.
void make_cumulative();

// Counts the keys of objects n down to first; returns the lowest position whose key is the
// top of the range.
template <class T> int count_pass(TListR<T>& list, int first, int n) {
    clear_classes();
    int top = n;
    for (int i = n; i >= first; --i) {
        const int v = clamp_key(list[i].Value());
        count_key(v);
        if (v == max_valuE)
            top = i;
    }
    return top;
}

template <class T> int class_at(TListR<T>& list, int i) { return class_of(clamp_key(list[i].Value())); }

// Moves the objects into their classes' stretches one cycle at a time: the object at j is
// swapped into the highest slot its class still has open, and whatever was there comes to j.
template <class T> void permute(TListR<T>& list, int first, int n, int count) {
    const int base = first - 1;
    int moved = 0;
    int j = first;
    int c = num_classeS1;
    while (moved < count - 1) {
        while (j > base + class_counT[c]) {
            if (++j > n)
                return;
            c = class_at(list, j);
        }
        while (j != base + class_counT[c] + 1) {
            c = class_at(list, j);
            list.Swap(j, base + class_counT[c]);
            --class_counT[c];
            ++moved;
        }
    }
}

// Moves each object toward the end past every smaller neighbour; the tail is sorted after
// each step, so the whole list is in the order of T::operator< at the end.
template <class T> void insertion_pass(TListR<T>& list, int first, int n) {
    for (int i = n - 1; i >= first; --i) {
        for (int p = i; p < n && list[p + 1] < list[p]; ++p)
            list.Swap(p, p + 1);
    }
}

// The key type of T::OrderKey(), int for a T without one.
template <class T> struct TOrderKeyOf { using type = int; };
template <class T>
requires requires(const T& t) { t.OrderKey(); }
struct TOrderKeyOf<T> {
    using type = decltype(std::declval<const T&>().OrderKey());
};

// The same sort over an array of objects that are all there: the keys are read once into
// arrays that move with the objects, and no step checks bounds. With a strict weak order the
// insertion pass is a stable sort of what permute left, so a stable sort gives the same order
// in far fewer steps; an order that is not one keeps the insertion pass.
template <class T> class TSlotSort {
public:
    using TKey = typename TOrderKeyOf<T>::type;
    static constexpr bool KEYED = requires(const T& t) { t.OrderKey(); };

    // keyed: the last pass will order by T::OrderKey(), so it is read here with the sort key,
    // while each object is visited anyway.
    TSlotSort(T** slots, int count, bool keyed)
        : s_(slots), count_(count), keyed_(KEYED && keyed), key_(static_cast<size_t>(count)),
          class_(static_cast<size_t>(count)) {
        if (keyed_)
            order_.resize(static_cast<size_t>(count));
        for (int i = 0; i < count_; ++i) {
            // The objects lie all over the heap: ask for those a few steps ahead early, so
            // that their loads overlap.
            if (i + AHEAD < count_)
                prefetch(s_[i + AHEAD]);
            const T& object = *s_[i];
            key_[static_cast<size_t>(i)] = object.Value();
            if constexpr (KEYED)
                if (keyed_)
                    order_[static_cast<size_t>(i)] = object.OrderKey();
        }
    }

    void FindRange() {
        min_valuE = max_valuE = key_[0];
        for (int i = 1; i < count_; ++i) {
            const int key = key_[static_cast<size_t>(i)];
            if (key < min_valuE)
                min_valuE = key;
            else if (key > max_valuE)
                max_valuE = key;
        }
    }

    // count_pass over the array; also notes each object's class for permute.
    int Count() {
        clear_classes();
        int top = count_ - 1;
        for (int i = count_ - 1; i >= 0; --i) {
            const int v = clamp_key(key_[static_cast<size_t>(i)]);
            const int c = class_of(v);
            class_[static_cast<size_t>(i)] = c;
            count_in_class(c, v);
            if (v == max_valuE)
                top = i;
        }
        return top;
    }

    void Swap(int i, int j) {
        std::swap(key_[static_cast<size_t>(i)], key_[static_cast<size_t>(j)]);
        Move(i, j);
    }

    // permute with positions counted from 0.
    void Permute() {
        int moved = 0;
        int j = 0;
        int c = num_classeS1;
        while (moved < count_ - 1) {
            while (j > class_counT[c] - 1) {
                if (++j > count_ - 1)
                    return;
                c = class_[static_cast<size_t>(j)];
            }
            while (j != class_counT[c]) {
                c = class_[static_cast<size_t>(j)];
                Move(j, class_counT[c] - 1);
                --class_counT[c];
                ++moved;
            }
        }
    }

    void Finish(bool strict_weak_order) {
        if (strict_weak_order) {
            if (keyed_)
                merge_by_keys();
            else
                std::stable_sort(s_, s_ + count_, [](const T* a, const T* b) { return *a < *b; });
            return;
        }
        for (int i = count_ - 2; i >= 0; --i)
            for (int p = i; p < count_ - 1 && *s_[p + 1] < *s_[p]; ++p)
                std::swap(s_[p], s_[p + 1]);
    }

private:
    static constexpr int AHEAD = 48;
    static void prefetch(const T* object) {
        const char* const at = reinterpret_cast<const char*>(object);
        __builtin_prefetch(at);
        if constexpr (sizeof(T) > 64)
            __builtin_prefetch(at + sizeof(T) - 1);
    }

    // Swap without the sort keys, which permute no longer reads.
    void Move(int i, int j) {
        std::swap(s_[i], s_[j]);
        std::swap(class_[static_cast<size_t>(i)], class_[static_cast<size_t>(j)]);
        if (keyed_)
            std::swap(order_[static_cast<size_t>(i)], order_[static_cast<size_t>(j)]);
    }

    // A stable sort by the order keys. Permute left the objects class by class, and a key
    // that orders before another seldom falls in a later class, so each class's stretch is
    // sorted by itself (a few dozen objects each); when the stretches then join in order the
    // whole is the stable sort, since equal keys never changed places. When they do not,
    // the whole is sorted over again, which gives the same stable order either way.
    void merge_by_keys() {
        for (int from = 0; from < count_;) {
            int to = from + 1;
            while (to < count_ && class_[static_cast<size_t>(to)] == class_[static_cast<size_t>(from)])
                ++to;
            sort_stretch(from, to);
            from = to;
        }
        for (int i = 1; i < count_; ++i)
            if (order_[static_cast<size_t>(i)] < order_[static_cast<size_t>(i - 1)]) {
                sort_stretch(0, count_);
                return;
            }
    }

    // Stable sort of positions from..to-1 by their order keys. A class holds one key as a
    // rule, and then it is in order already; otherwise a stretch is dealt out by key: each
    // object goes, in its turn, behind those of its key, and the keys' groups follow in key
    // order. A stretch of too many distinct keys is merged.
    void sort_stretch(int from, int to) {
        constexpr int SHORT = 16;
        if (to - from <= SHORT) {
            insertion_sort(from, to);
            return;
        }
        int i = from + 1;
        while (i < to && !(order_[static_cast<size_t>(i)] < order_[static_cast<size_t>(i - 1)]))
            ++i;
        if (i == to)
            return;
        if (!deal_by_key(from, to))
            merge_sort(from, to);
    }

    static size_t mix(unsigned long long x) {
        x ^= x >> 31;
        x *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(x ^ (x >> 29));
    }

    // False (nothing moved) when the key type cannot be hashed or has too many values here.
    bool deal_by_key(int from, int to) {
        constexpr size_t MOST = 4096;
        const auto n = static_cast<size_t>(to - from);
        size_t cap = 32;
        while (cap < 2 * std::min(n, MOST))
            cap *= 2;
        slot_.assign(cap, -1);
        distinct_.clear();
        size_.clear();
        group_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const TKey& key = order_[static_cast<size_t>(from) + i];
            size_t h = 0;
            if constexpr (std::is_integral_v<TKey>)
                h = mix(static_cast<unsigned long long>(key));
            else if constexpr (requires { key.first + key.second; })
                h = mix(static_cast<unsigned long long>(key.first) * 0xC2B2AE3D27D4EB4Full ^
                        static_cast<unsigned long long>(key.second));
            else
                return false;
            h &= cap - 1;
            while (slot_[h] >= 0 && !(distinct_[static_cast<size_t>(slot_[h])] == key))
                h = (h + 1) & (cap - 1);
            if (slot_[h] < 0) {
                if (distinct_.size() == MOST)
                    return false;
                slot_[h] = static_cast<int>(distinct_.size());
                distinct_.push_back(key);
                size_.push_back(0);
            }
            const auto g = static_cast<size_t>(slot_[h]);
            ++size_[g];
            group_[i] = static_cast<int>(g);
        }
        // The groups in key order (distinct keys, so no two are equal), where each one starts.
        const size_t kinds = distinct_.size();
        by_rank_.resize(kinds);
        for (size_t g = 0; g < kinds; ++g)
            by_rank_[g] = static_cast<int>(g);
        std::sort(by_rank_.begin(), by_rank_.end(), [this](int a, int b) {
            return distinct_[static_cast<size_t>(a)] < distinct_[static_cast<size_t>(b)];
        });
        start_.resize(kinds);
        for (size_t r = 0, at = 0; r < kinds; ++r) {
            const auto g = static_cast<size_t>(by_rank_[r]);
            start_[g] = static_cast<int>(at);
            at += static_cast<size_t>(size_[g]);
        }
        dealt_.resize(n);
        for (size_t i = 0; i < n; ++i)
            dealt_[static_cast<size_t>(start_[static_cast<size_t>(group_[i])]++)] = s_[static_cast<size_t>(from) + i];
        for (size_t r = 0, i = static_cast<size_t>(from); r < kinds; ++r) {
            const auto g = static_cast<size_t>(by_rank_[r]);
            for (int k = 0; k < size_[g]; ++k, ++i) {
                order_[i] = distinct_[g];
                s_[i] = dealt_[i - static_cast<size_t>(from)];
            }
        }
        return true;
    }

    void insertion_sort(int from, int to) {
        for (int i = from + 1; i < to; ++i) {
            const TKey key = order_[static_cast<size_t>(i)];
            T* const object = s_[i];
            int j = i;
            for (; j > from && key < order_[static_cast<size_t>(j - 1)]; --j) {
                order_[static_cast<size_t>(j)] = order_[static_cast<size_t>(j - 1)];
                s_[j] = s_[j - 1];
            }
            order_[static_cast<size_t>(j)] = key;
            s_[j] = object;
        }
    }

    // Bottom-up stable merge of positions from..to-1: runs of RUN by insertion, then runs
    // merged pairwise into the work space and back, until one run is left.
    void merge_sort(int from, int to) {
        constexpr int RUN = 16;
        for (int at = from; at < to; at += RUN)
            insertion_sort(at, std::min(at + RUN, to));
        const auto n = static_cast<size_t>(to - from);
        spare_keys_.resize(n);
        spare_objects_.resize(n);
        TKey* keys = order_.data() + from;
        T** objects = s_ + from;
        TKey* other_keys = spare_keys_.data();
        T** other_objects = spare_objects_.data();
        for (size_t width = RUN; width < n; width *= 2) {
            for (size_t left = 0; left < n; left += 2 * width) {
                const size_t mid = std::min(left + width, n);
                const size_t end = std::min(left + 2 * width, n);
                size_t i = left;
                size_t j = mid;
                size_t k = left;
                while (i < mid && j < end) {
                    const bool right = keys[j] < keys[i];
                    const size_t take = right ? j++ : i++;
                    other_keys[k] = keys[take];
                    other_objects[k++] = objects[take];
                }
                for (; i < mid; ++i, ++k) {
                    other_keys[k] = keys[i];
                    other_objects[k] = objects[i];
                }
                for (; j < end; ++j, ++k) {
                    other_keys[k] = keys[j];
                    other_objects[k] = objects[j];
                }
            }
            std::swap(keys, other_keys);
            std::swap(objects, other_objects);
        }
        if (keys != order_.data() + from) {
            std::copy(keys, keys + n, order_.data() + from);
            std::copy(objects, objects + n, s_ + from);
        }
    }

    T** s_;
    int count_;
    bool keyed_;
    std::vector<int> key_;
    std::vector<int> class_;
    std::vector<TKey> order_;
    // The work space of sort_stretch, kept from one stretch to the next.
    std::vector<int> group_;
    std::vector<int> slot_;
    std::vector<TKey> distinct_;
    std::vector<int> size_;
    std::vector<int> by_rank_;
    std::vector<int> start_;
    std::vector<T*> dealt_;
    std::vector<TKey> spare_keys_;
    std::vector<T*> spare_objects_;
};

} // namespace sort_detail

// Sorts the objects first..Num_ele() of the list into ascending order. True when sorted with
// a settled range; false when the work arrays are missing (nothing sorted) or the range
// could not be settled (sorted all the same). strict_weak_order says that T::operator< is a
// strict weak order (ties are equivalent and transitive), which lets the last pass merge; a T
// with OrderKey() (a key whose order is that of operator<) is merged by its keys.
template <class T> bool sort(TListR<T>& list, int first, bool strict_weak_order = false) {
    using namespace sort_detail;
    const int n = list.Num_ele();
    const int count = n - first + 1;
    if (count < 2)
        return true;
    if (!class_counT) {
        debug_msg(u"class_counT=null in sort", 1);
        return false;
    }
    T** const slots = list.Slots(first, n);
    std::unique_ptr<TSlotSort<T>> fast;
    if (slots)
        fast = std::make_unique<TSlotSort<T>>(slots, count, strict_weak_order);
    auto count_keys = [&] { return fast ? fast->Count() + first : count_pass(list, first, n); };
    const int entry = recall_range(list.Name());
    if (entry == 0) {
        if (fast) {
            fast->FindRange();
        } else {
            min_valuE = max_valuE = list[first].Value();
            for (int i = first + 1; i <= n; ++i) {
                const int key = list[i].Value();
                if (key < min_valuE)
                    min_valuE = key;
                else if (key > max_valuE)
                    max_valuE = key;
            }
        }
    }
    set_classes(count);
    bool settled = true;
    int top = n;
    for (int pass = 1;; ++pass) {
        top = count_keys();
        if (settle_or_adjust(count))
            break;
        if (pass == MAX_PASSES) {
            report_give_up(list.Name());
            settled = false;
            // The counts were made with the range before this last move; the permutation
            // must place each object by the same range as the counts, or its cycles would
            // run past a class's stretch. Count once more with the range now in force.
            top = count_keys();
            break;
        }
    }
    remember_range(list.Name(), entry);
    make_cumulative();
    if (fast) {
        fast->Swap(top - first, 0);
        fast->Permute();
        fast->Finish(strict_weak_order);
        return settled;
    }
    list.Swap(top, first);
    permute(list, first, n, count);
    insertion_pass(list, first, n);
    return settled;
}
