#pragma once

// TListR<T>: a named, bounded list of objects that it owns. An object handed in with Init
// is the list's from then on; it is deleted when its slot is emptied, cut off by Stretch,
// overwritten or removed, and when the list ends. operator[] and Last lend objects out.
//
// Where the list must fall back (an index outside the bounds, an empty slot, an empty
// list) it hands out a scratch object of its own, given the value of the object it falls
// back to (a default value when that slot is empty), so no caller ever holds a reference
// to no object and no write through a fallback lands in the list.

#include <cstdio>
#include <memory>
#include <new>
#include <type_traits>

#include "foundation/lists/tlistb.h"

// How a list makes its scratch object and points it at the object it falls back to (null:
// none). The scratch object lives as long as the list, so a reference to it never dangles;
// a type that has no default constructor specialises this to make a harmless stand-in.
template <class T> struct TListScratch {
    static std::unique_ptr<T> make() { return std::make_unique<T>(); }
    static void assign(T& scratch, const T* from) {
        if constexpr (std::is_copy_assignable_v<T>) {
            if (from)
                scratch = *from;
            else if constexpr (std::is_default_constructible_v<T>)
                scratch = T();
        }
    }
};

template <class T> class TListR : public TListB {
public:
    explicit TListR(const char* name) : TListB(name) {}
    virtual ~TListR();
    TListR(const TListR&) = delete;
    TListR& operator=(const TListR&) = delete;

    // New bounds; new slots are empty, objects of slots cut off are deleted.
    bool Stretch(int new_upper, int new_lower = 1);
    T& operator[](int i);
    // Puts the object into slot i, deleting the one there. Outside the bounds nothing is
    // stored and the object stays the caller's.
    void Init(int i, T* object);
    T& Last(int k = 1);
    // Deletes object i and empties its slot; the bounds stay.
    void ToDelete(int i);
    // Delete object i (a negative i means the last) or the given object and close the
    // gap. They give no object back: the result is always null.
    virtual T* Remove(int i);
    virtual T* Remove(T* object);
    // Exchanges the objects of two slots; the distribution sort orders a list this way.
    void Swap(int i, int j);
    // The objects of slots first..last as one array (element 0 is slot first), for a pass
    // that checks its bounds once instead of at every step; null unless every one of those
    // slots lies within the bounds and holds an object.
    T** Slots(int first, int last);

private:
    T*& slot(int i) { return objects_[i - lower_]; }
    // The object of a slot counted from 0 at the lower bound, lent out as a scratch copy.
    T& fallback(int position);
    void close_gap(int i);
    void report_above_upper(int i);

    std::unique_ptr<T*[]> objects_;
    std::unique_ptr<T> scratch_;
};

template <class T> TListR<T>::~TListR() {
    for (int i = upper_; i >= lower_; --i)
        delete slot(i);
    objects_.reset();
}

template <class T> void TListR<T>::report_above_upper(int i) {
    char msg[48];
    std::snprintf(msg, sizeof msg, "Array subscript > Upper (%d):", upper_);
    Err_msg(msg, i);
}

template <class T> T& TListR<T>::fallback(int position) {
    const T* source = position >= 0 && position < Num_ele() ? objects_[position] : nullptr;
    if (!scratch_)
        scratch_ = TListScratch<T>::make();
    TListScratch<T>::assign(*scratch_, source);
    return *scratch_;
}

template <class T> bool TListR<T>::Stretch(int new_upper, int new_lower) {
    if (static_cast<long long>(new_upper) - new_lower < -1) {
        Err_msg("Invalid stretch:", new_upper);
        return false;
    }
    const long long need = static_cast<long long>(new_upper) - new_lower + 1;
    const int old_last = upper_ - lower_;
    if (need > static_cast<long long>(capacity_)) {
        unsigned int count = static_cast<unsigned int>(need);
        if (capacity_ != 0) {
            // need^2 is taken modulo 2^32, as the growth rule has always done.
            const uint32_t n = count;
            count = n + 5 + (n * n) / (2 * n + 20);
        }
        if (!SizeOK(count, sizeof(T*), new_upper, new_lower))
            return false;
        std::unique_ptr<T*[]> fresh(new (std::nothrow) T*[count]());
        if (!fresh) {
            Err_msg("Allocation error for: ", static_cast<int>(count));
            return false;
        }
        for (int k = old_last; k >= 0; --k)
            fresh[k] = objects_[k];
        objects_ = std::move(fresh);
        capacity_ = count;
    }
    const int new_last = new_upper - new_lower;
    for (int k = old_last + 1; k <= new_last; ++k)
        objects_[k] = nullptr;
    for (int k = old_last; k > new_last; --k) {
        delete objects_[k];
        objects_[k] = nullptr;
    }
    lower_ = new_lower;
    upper_ = new_upper;
    return true;
}

template <class T> T& TListR<T>::operator[](int i) {
    i = wrapped(i);
    if (Num_ele() <= 0) {
        Err_msg("Subscript into Empty Array:", i);
        Stretch(lower_, 1);
        return fallback(0);
    }
    if (i < lower_) {
        Err_msg("Array Subscript < Lower:", i);
        return fallback(0);
    }
    if (i > upper_) {
        report_above_upper(i);
        return fallback(upper_ - lower_);
    }
    if (T* object = slot(i))
        return *object;
    Err_msg("Array subscript to null pointer:", i);
    return fallback(0);
}

template <class T> void TListR<T>::Init(int i, T* object) {
    if (i < lower_) {
        Err_msg("Init() index < Lower:", i);
        return;
    }
    if (i > upper_) {
        Err_msg("Init() index > Upper:", i);
        return;
    }
    T*& place = slot(i);
    if (place && place != object)
        delete place;
    if (!object)
        Err_msg("Init(null)", i);
    place = object;
}

template <class T> T& TListR<T>::Last(int k) {
    if (Num_ele() <= 0) {
        Err_msg("Last() into empty array:", k);
        Stretch(lower_, 1);
        return fallback(0);
    }
    if (k < 1) {
        Err_msg("Last() beyond beginning:", k);
        return fallback(0);
    }
    if (k > Num_ele()) {
        Err_msg("Last() beyond end:", k);
        return fallback(upper_ - lower_);
    }
    const int i = upper_ + 1 - k;
    if (T* object = slot(i))
        return *object;
    Err_msg("While calling Last()\n   found uninitialized element:", i - lower_);
    return fallback(0);
}

template <class T> void TListR<T>::ToDelete(int i) {
    if (i < lower_ || i > upper_) {
        Err_msg("Array subscript out of range:", i);
        return;
    }
    delete slot(i);
    slot(i) = nullptr;
}

template <class T> void TListR<T>::close_gap(int i) {
    T* gone = slot(i);
    for (int k = i; k < upper_; ++k)
        slot(k) = slot(k + 1);
    slot(upper_) = nullptr;
    --upper_;
    delete gone;
}

template <class T> T* TListR<T>::Remove(int i) {
    if (i < 0)
        i = upper_;
    if (i < lower_ || i > upper_) {
        Err_msg("Array subscript out of range:", i);
        return nullptr;
    }
    close_gap(i);
    return nullptr;
}

template <class T> T* TListR<T>::Remove(T* object) {
    for (int i = lower_; i <= upper_; ++i) {
        if (slot(i) == object) {
            close_gap(i);
            return nullptr;
        }
    }
    Err_msg(INVALID_MOVE, -1);
    return nullptr;
}

template <class T> T** TListR<T>::Slots(int first, int last) {
    if (first < lower_ || last > upper_ || first > last)
        return nullptr;
    for (int i = first; i <= last; ++i)
        if (!slot(i))
            return nullptr;
    return &slot(first);
}

template <class T> void TListR<T>::Swap(int i, int j) {
    if (i < lower_ || i > upper_) {
        Err_msg("Invalid swap index:", i);
        return;
    }
    if (j < lower_ || j > upper_) {
        Err_msg("Invalid swap index:", j);
        return;
    }
    T* keep = slot(i);
    slot(i) = slot(j);
    slot(j) = keep;
}
