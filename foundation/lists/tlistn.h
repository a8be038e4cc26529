#pragma once

// TListN<T>: a named, bounded list of values. Dense lists ('A') give every index in
// lower..upper a slot; sparse lists ('S') store only the entries that differ from their
// default element. Misuse (an index outside the bounds, an empty list, growth past the
// cap) is reported with the list's name and the operation carries on with a fallback.
//
// A fallback for an index outside the list is a scratch copy of the element the list
// falls back to: reading it gives that element's value, writing to it changes nothing in
// the list. Every list of the system is dense and 1-based.

#include <algorithm>
#include <climits>
#include <concepts>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/lists/tlistb.h"
#include "foundation/numeric/numeric.h"

class TString;
// Every text counts as positive when a list sorts by sign.
int sign(const TString& s);

template <class T> class TListN : public TListB {
public:
    explicit TListN(const char* name) : TListB(name) {}
    TListN(const char* name, int upper, int lower = 1, char16_t mode = u'A');
    virtual ~TListN();
    TListN(const TListN&) = delete;
    // Copies bounds and elements, not the name; lists of different modes are refused.
    TListN& operator=(const TListN& src);

    // New bounds; the storage grows when needed and never shrinks. Elements keep their
    // slot, so a different lower bound renumbers them.
    bool Stretch(int new_upper, int new_lower = 1);
    T& operator[](int i);
    // Index of the first element from max(lower, from) on that equals value; lower - 1
    // when there is none.
    int In_list(const T& value, int from = INT_MIN);
    // Appends a copy; the lower bound becomes 1.
    bool Add(const T& value);
    void Init(int i, T value);
    // Inserts before element i (an index outside the grown list is reported and taken to
    // the nearest bound).
    bool Insert(T value, int i);
    // Takes element i out (a negative i means the last) and returns it.
    virtual T Remove(int i);
    bool Move(T& out, int i, const char* msg);
    // Exchange sort of elements lower..n (n = 0: all). order 1 ascending, -1 descending,
    // 0 ascending among non-negative and descending among negative values, each within the
    // places that held values of that sign; any other order leaves the list as it is.
    void Sort(int order, int n = 0);
    // Counts back from the end: Last() or Last(1) is the final element, Last(2) the one before.
    T& Last(int k = 1);
    void Swap(int i, int j);
    // Releases the storage; the list is empty afterwards.
    void Destroy();

    bool IsSparse() const { return mode_ == u'S'; }
    const T& Default() const { return default_; }

private:
    // Position of the stored entry with index i, -1 when there is none.
    int find_entry(int i) const;
    // The value at index i, which must lie within the bounds.
    const T& value_at(int i) const;
    T& scratch_copy(const T& v) {
        scratch_ = v;
        return scratch_;
    }
    T& scratch_default() { return scratch_copy(default_); }
    void report_above_upper(int i);
    // The value the list falls back to for an index below or above its bounds.
    T& fallback_first() { return IsSparse() ? scratch_default() : scratch_copy(elements_[0]); }
    T& fallback_last() { return IsSparse() ? scratch_default() : scratch_copy(elements_[upper_ - lower_]); }

    std::unique_ptr<T[]> elements_;
    char16_t mode_ = u'A';
    T default_{};
    int entries_ = -1; // sparse: stored entries; -1 until the first is stored
    struct TEntry {
        int index;
        T value;
    };
    std::vector<TEntry> entry_; // sparse: strictly ascending indices
    T scratch_{};
};

template <class T>
TListN<T>::TListN(const char* name, int upper, int lower, char16_t mode)
    : TListB(name, upper, lower), mode_(mode == u'S' || mode == u's' ? u'S' : u'A') {
    if (!SizeOK(capacity_, sizeof(T), upper_, lower_)) {
        capacity_ = 0;
        upper_ = lower_ - 1;
        return;
    }
    // A sparse list keeps its values with its entries; only a dense one needs the slots.
    if (IsSparse() || capacity_ == 0)
        return;
    elements_.reset(new (std::nothrow) T[capacity_]());
    if (!elements_) {
        Err_msg("Allocation error for: ", static_cast<int>(capacity_));
        capacity_ = 0;
        upper_ = lower_ - 1;
    }
}

template <class T> TListN<T>::~TListN() {
    Destroy();
    upper_ = 0;
    lower_ = 1;
}

template <class T> int TListN<T>::find_entry(int i) const {
    for (size_t k = 0; k < entry_.size(); ++k)
        if (entry_[k].index == i)
            return static_cast<int>(k);
    return -1;
}

template <class T> const T& TListN<T>::value_at(int i) const {
    if (!IsSparse())
        return elements_[i - lower_];
    const int k = find_entry(i);
    return k < 0 ? default_ : entry_[static_cast<size_t>(k)].value;
}

template <class T> void TListN<T>::report_above_upper(int i) {
    char msg[48];
    std::snprintf(msg, sizeof msg, "Array subscript > Upper (%d):", upper_);
    Err_msg(msg, i);
}

template <class T> bool TListN<T>::Stretch(int new_upper, int new_lower) {
    if (static_cast<long long>(new_upper) - new_lower < -1) {
        Err_msg("Invalid stretch:", new_upper);
        return false;
    }
    if (IsSparse()) {
        lower_ = new_lower;
        upper_ = new_upper;
        while (!entry_.empty() && entry_.back().index > new_upper)
            entry_.pop_back();
        if (entries_ >= 0)
            entries_ = static_cast<int>(entry_.size());
        return true;
    }
    const long long need = static_cast<long long>(new_upper) - new_lower + 1;
    if (need <= static_cast<long long>(capacity_)) {
        lower_ = new_lower;
        upper_ = new_upper;
        return true;
    }
    const long long grown = capacity_ == 0 ? need : need <= 19 ? need + 5 + need / 4 : need + need / 2;
    unsigned int count = static_cast<unsigned int>(std::min<long long>(grown, UINT_MAX));
    int top = new_upper;
    // T may itself be a pointer: the size is that of one element, which is what is meant.
    if (!SizeOK(count, sizeof(T), top, new_lower)) // NOLINT(bugprone-sizeof-expression)
        return false;
    std::unique_ptr<T[]> fresh(new (std::nothrow) T[count]());
    if (!fresh) {
        Err_msg("Allocation error for: ", static_cast<int>(count));
        return false;
    }
    for (int k = Num_ele() - 1; k >= 0; --k)
        fresh[k] = elements_[k];
    elements_ = std::move(fresh);
    capacity_ = count;
    lower_ = new_lower;
    upper_ = top;
    return true;
}

template <class T> T& TListN<T>::operator[](int i) {
    i = wrapped(i);
    if (!IsSparse() && Num_ele() <= 0) {
        Err_msg("Subscript into empty array:", i);
        Stretch(lower_, 1);
        return Num_ele() > 0 ? elements_[0] : scratch_default();
    }
    if (i < lower_) {
        Err_msg("Array subscript < Lower:", i);
        return fallback_first();
    }
    if (i > upper_) {
        report_above_upper(i);
        return fallback_last();
    }
    if (!IsSparse())
        return elements_[i - lower_];
    if (entries_ == -1) {
        Err_msg("Subscript into uninitialized array:", i);
        return scratch_default();
    }
    const int k = find_entry(i);
    // An index without an entry reads as the default; sparse entries are stored by Init,
    // so a write to it must not change the default of every other absent index.
    return k < 0 ? scratch_default() : entry_[static_cast<size_t>(k)].value;
}

template <class T> TListN<T>& TListN<T>::operator=(const TListN& src) {
    if (this == &src)
        return *this;
    if (src.IsSparse() && src.entries_ == -1) {
        Err_msg("Assigning from an uninitialized array", 0);
        return *this;
    }
    if (src.mode_ != mode_) {
        Err_msg("Assigning different array types", 0);
        return *this;
    }
    if (IsSparse()) {
        lower_ = src.lower_;
        upper_ = src.upper_;
        default_ = src.default_;
        entry_ = src.entry_;
        entries_ = src.entries_;
        return *this;
    }
    if (capacity_ < src.capacity_) {
        std::unique_ptr<T[]> fresh(new (std::nothrow) T[src.capacity_]());
        if (!fresh) {
            Err_msg("Allocation error for: ", static_cast<int>(src.capacity_));
            return *this;
        }
        elements_ = std::move(fresh);
        capacity_ = src.capacity_;
    }
    lower_ = src.lower_;
    upper_ = src.upper_;
    for (int k = 0; k < Num_ele(); ++k)
        elements_[k] = src.elements_[k];
    return *this;
}

template <class T> int TListN<T>::In_list(const T& value, int from) {
    for (int i = std::max(lower_, from); i <= upper_; ++i)
        if (value_at(i) == value)
            return i;
    return lower_ - 1;
}

template <class T> bool TListN<T>::Add(const T& value) {
    // The value may be one of this list's own elements, which the growth would move.
    T copy(value); // NOLINT(performance-unnecessary-copy-initialization)
    if (!Stretch(upper_ + 1, 1))
        return false;
    if (IsSparse())
        Init(upper_, copy);
    else
        elements_[upper_ - lower_] = copy;
    return true;
}

template <class T> void TListN<T>::Init(int i, T value) {
    if (!IsSparse()) {
        // Only the slots of the list may be written.
        if (i < lower_)
            Err_msg("Init() index < Lower:", i);
        else if (i > upper_)
            Err_msg("Init() index > Upper:", i);
        else
            elements_[i - lower_] = value;
        return;
    }
    const int k = find_entry(i);
    if (k >= 0) {
        entry_[static_cast<size_t>(k)].value = value;
        return;
    }
    if constexpr (std::equality_comparable<T>) {
        if (value == default_)
            return;
    }
    const auto at = std::find_if(entry_.begin(), entry_.end(), [i](const TEntry& entry) { return entry.index > i; });
    entry_.insert(at, TEntry{i, value});
    entries_ = static_cast<int>(entry_.size());
}

template <class T> bool TListN<T>::Insert(T value, int i) {
    if (!Stretch(upper_ + 1, 1))
        return false;
    if (i < lower_) {
        Err_msg("Inserting @ index < Lower:", i);
        i = lower_;
    } else if (i > upper_) {
        Err_msg("Inserting @ index > Upper:", i);
        i = upper_;
    }
    if (IsSparse()) {
        for (TEntry& entry : entry_)
            if (entry.index >= i)
                ++entry.index;
        Init(i, value);
        return true;
    }
    for (int k = upper_ - lower_; k > i - lower_; --k)
        elements_[k] = elements_[k - 1];
    elements_[i - lower_] = value;
    return true;
}

template <class T> T TListN<T>::Remove(int i) {
    const int k = i < 0 ? upper_ : i;
    if (k < lower_ || k > upper_) {
        Err_msg("Remove subscript out of range:", i);
        return T{};
    }
    T result{};
    Move(result, k, INVALID_MOVE);
    return result;
}

template <class T> bool TListN<T>::Move(T& out, int i, const char* msg) {
    if (i < lower_ || i > upper_) {
        if (msg)
            Err_msg(msg, i);
        return false;
    }
    if (!IsSparse()) {
        // `out` may be an element of this very list; take the value before anything moves.
        T taken(elements_[i - lower_]);
        for (int k = i - lower_; k < upper_ - lower_; ++k)
            elements_[k] = elements_[k + 1];
        --upper_;
        out = taken;
        return true;
    }
    const int k = find_entry(i);
    T taken(k < 0 ? default_ : entry_[static_cast<size_t>(k)].value);
    if (k >= 0) {
        entry_.erase(entry_.begin() + k);
        entries_ = static_cast<int>(entry_.size());
    }
    for (TEntry& entry : entry_)
        if (entry.index > i)
            --entry.index;
    --upper_;
    out = taken;
    return true;
}

template <class T> void TListN<T>::Sort(int order, int n) {
    if (order < -1 || order > 1)
        return;
    if (n == 0 || n > upper_)
        n = upper_;
    for (int j = lower_ + 1; j <= n; ++j) {
        for (int i = lower_; i < j; ++i) {
            const T& a = value_at(i);
            const T& b = value_at(j);
            bool exchange = false;
            if (order == 1) {
                exchange = b < a;
            } else if (order == -1) {
                exchange = a < b;
            } else {
                const int sa = sign(a);
                if (sa == sign(b))
                    exchange = sa == 1 ? b < a : a < b;
            }
            if (exchange)
                Swap(j, i);
        }
    }
}

template <class T> T& TListN<T>::Last(int k) {
    if (!IsSparse() && Num_ele() <= 0) {
        Err_msg("Last() into empty array:", k);
        Stretch(lower_, 1);
        return Num_ele() > 0 ? elements_[0] : scratch_default();
    }
    if (k < 1) {
        Err_msg("Last() beyond beginning:", k);
        return fallback_first();
    }
    if (k > Num_ele()) {
        Err_msg("Last() beyond end:", k);
        return Num_ele() > 0 ? fallback_last() : scratch_default();
    }
    return IsSparse() ? (*this)[upper_ + 1 - k] : elements_[upper_ - lower_ + 1 - k];
}

template <class T> void TListN<T>::Swap(int i, int j) {
    if (i < lower_ || i > upper_) {
        Err_msg("Invalid swap index:", i);
        return;
    }
    if (j < lower_ || j > upper_) {
        Err_msg("Invalid swap index:", j);
        return;
    }
    if (!IsSparse()) {
        using std::swap;
        swap(elements_[i - lower_], elements_[j - lower_]);
        return;
    }
    T saved(value_at(i));
    Init(i, value_at(j));
    Init(j, saved);
}

template <class T> void TListN<T>::Destroy() {
    elements_.reset();
    entry_.clear();
    entries_ = -1;
    // Nothing is left to index into: a list used after this starts again from empty.
    capacity_ = 0;
    upper_ = lower_ - 1;
}
