#pragma once

// TListB: what every list of the system shares: the index bounds (1-based unless a list
// asks otherwise), the allocated capacity, the list's name for its misuse reports, and the
// cap on the storage of one list.

#include <cstdint>

// The message a removal by position hands to Move, and the report of an owning list that
// is asked to remove an object it does not hold.
extern const char* const INVALID_MOVE;

// No list's element storage grows past this many bytes.
inline constexpr unsigned long long LIST_MAX_BYTES = 12000000ULL;

class TListB {
public:
    explicit TListB(const char* name);
    // Bounds given in the wrong order are reported and exchanged.
    TListB(const char* name, int upper, int lower);
    ~TListB();
    TListB(const TListB&) = delete;
    TListB& operator=(const TListB&) = delete;

    // The misuse report: "<msg> <name>[<n>]" to the "Debug:" dialog (OK or end the program).
    void Err_msg(const char* msg, int n);
    void Err_msg(const char* msg);

    // The size cap. Fails (reported once per list) when the capacity already holds the most
    // elements of this size; otherwise clips `count` and `upper` to the cap and passes.
    bool SizeOK(unsigned int& count, unsigned long long element_size, int& upper, int lower);

    int Num_ele() const { return upper_ + 1 - lower_; }
    int Lower() const { return lower_; }
    int Upper() const { return upper_; }
    unsigned int Capacity() const { return capacity_; }
    const char* Name() const { return name_; }

    // While set, an index above the upper bound wraps around the capacity. No list of the
    // system sets it.
    bool Wrap() const { return wrap_; }
    void Set_wrap(bool on) { wrap_ = on; }

protected:
    // The index an access really means once the wrap flag has had its say.
    int wrapped(int i) const;

    bool wrap_ = false;
    const char* name_ = nullptr;
    int lower_ = 1;
    int upper_ = 0;
    unsigned int capacity_ = 0;
    bool max_reported_ = false;
};
