#pragma once

// 64-bit coefficient arithmetic that wraps instead of overflowing: with modulus 0 the ring
// works on plain integers, and a sum that leaves 64 bits must not become undefined.

inline long long wrap_add(long long a, long long b) {
    return static_cast<long long>(static_cast<unsigned long long>(a) + static_cast<unsigned long long>(b));
}
inline long long wrap_sub(long long a, long long b) {
    return static_cast<long long>(static_cast<unsigned long long>(a) - static_cast<unsigned long long>(b));
}
inline long long wrap_mul(long long a, long long b) {
    return static_cast<long long>(static_cast<unsigned long long>(a) * static_cast<unsigned long long>(b));
}

// c reduced by the modulus m: 0 leaves it; otherwise c mod |m| in 0..|m|-1, and for a
// negative m a residue above |m|/2 loses |m|.
inline long long reduce_coefficient(long long c, int m) {
    if (m == 0)
        return c;
    const long long am = m < 0 ? -static_cast<long long>(m) : m;
    long long r = c % am;
    if (r < 0)
        r += am;
    if (m < 0 && r > am / 2)
        r -= am;
    return r;
}
