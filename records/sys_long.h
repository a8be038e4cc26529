#pragma once

// TLong: the system's `long`, 32 bits wide. It is a type of its own, not an alias of int,
// because the binding operations overload on int and on long and treat them differently: a
// date (yyyymmdd) is bound only as a long. It converts to and from int32_t freely, so it
// reads and computes like the number it holds.

#include <cstdint>

class TLong {
public:
    constexpr TLong() = default;
    constexpr TLong(int32_t v) : v_(v) {}
    constexpr operator int32_t() const { return v_; }

    constexpr TLong& operator=(int32_t v) {
        v_ = v;
        return *this;
    }
    constexpr TLong& operator+=(int32_t d) {
        v_ = static_cast<int32_t>(static_cast<uint32_t>(v_) + static_cast<uint32_t>(d));
        return *this;
    }
    constexpr TLong& operator-=(int32_t d) {
        v_ = static_cast<int32_t>(static_cast<uint32_t>(v_) - static_cast<uint32_t>(d));
        return *this;
    }
    constexpr TLong& operator++() { return *this += 1; }
    constexpr TLong& operator--() { return *this -= 1; }

    constexpr int32_t value() const { return v_; }

private:
    int32_t v_ = 0;
};

static_assert(sizeof(TLong) == 4);
