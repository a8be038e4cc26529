#pragma once

// sort<T>: the in-place distribution sort of an owning list. Each object's integer key
// (T::Value()) places it in one of up to MAX_CLASSES classes of a value range; the objects
// are permuted class by class, and a final insertion pass puts them into the exact order of
// T::operator<. When the keys crowd into one class the range is moved toward that class, up
// to sixteen times; the range a list of some name ended with is remembered, so the next
// sort of a list of that name starts from it.
//
// The work arrays are made once (prepare_sort) and freed when the main window closes
// (delete_sort); a sort without them sorts nothing. One sort at a time, on the
// user-interface thread. Only pointers move; objects are never copied.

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
// The key clamped into the range in force, and the class it falls in.
int clamp_key(int key);
int class_of(int clamped_key);
void count_key(int clamped_key);
// count_key for a key whose class is known.
void count_in_class(int c, int clamped_key);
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

// Puts every object into its class's stretch by following cycles: each step moves the object
// at j to the top free place of its class and brings the object from there to j.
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

// The same sort over an array of objects that are all there: the keys are read once into an
// array that moves with the objects, and no step checks bounds. With a strict weak order the
// insertion pass is a stable sort of what permute left, so a stable merge gives the same
// order in far fewer steps; an order that is not one keeps the insertion pass.
template <class T> class TSlotSort {
public:
    TSlotSort(T** slots, int count)
        : s_(slots), count_(count), key_(static_cast<size_t>(count)), class_(static_cast<size_t>(count)) {
        for (int i = 0; i < count_; ++i)
            key_[static_cast<size_t>(i)] = s_[i]->Value();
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
        std::swap(s_[i], s_[j]);
        std::swap(key_[static_cast<size_t>(i)], key_[static_cast<size_t>(j)]);
        std::swap(class_[static_cast<size_t>(i)], class_[static_cast<size_t>(j)]);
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
                Swap(j, class_counT[c] - 1);
                --class_counT[c];
                ++moved;
            }
        }
    }

    void Finish(bool strict_weak_order) {
        if (strict_weak_order) {
            if constexpr (requires(const T& t) { t.OrderKey(); }) {
                // Keys read once and compared in place of the objects.
                using TKey = decltype(s_[0]->OrderKey());
                std::vector<std::pair<TKey, T*>> keyed(static_cast<size_t>(count_));
                for (int i = 0; i < count_; ++i)
                    keyed[static_cast<size_t>(i)] = {s_[i]->OrderKey(), s_[i]};
                std::stable_sort(keyed.begin(), keyed.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                for (int i = 0; i < count_; ++i)
                    s_[i] = keyed[static_cast<size_t>(i)].second;
            } else {
                std::stable_sort(s_, s_ + count_, [](const T* a, const T* b) { return *a < *b; });
            }
            return;
        }
        for (int i = count_ - 2; i >= 0; --i)
            for (int p = i; p < count_ - 1 && *s_[p + 1] < *s_[p]; ++p)
                std::swap(s_[p], s_[p + 1]);
    }

private:
    T** s_;
    int count_;
    std::vector<int> key_;
    std::vector<int> class_;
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
        fast = std::make_unique<TSlotSort<T>>(slots, count);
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
