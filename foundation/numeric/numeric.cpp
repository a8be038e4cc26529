#include "foundation/numeric/numeric.h"

#include <cmath>

namespace {

// Rounding and chopping nudge the value by these so that a decimal like 2.345, stored a
// hair below its written value, still rounds the way the user wrote it.
constexpr double ROUND_NUDGE = 0.5000001;
constexpr double CHOP_NUDGE = 0.000001;

constexpr int INT_LIMIT = 2147483647;

int decimals(int d) { return d < 0 ? 0 : d > 5 ? 5 : d; }

double power_of_ten(int d) {
    double p = 1.0;
    for (int i = 0; i < d; ++i)
        p *= 10.0;
    return p;
}

} // namespace

int sign(int32_t x) { return x < 0 ? -1 : 1; }

long long habs(long long x) {
    // The most negative value has no positive twin; it comes back as it went in.
    return x < 0 ? static_cast<long long>(0ULL - static_cast<unsigned long long>(x)) : x;
}

int inrange(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

double inrange(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

void swap(int& a, int& b) {
    const int t = a;
    a = b;
    b = t;
}

void swap(double& a, double& b) {
    const double t = a;
    a = b;
    b = t;
}

int digits_req(int n) {
    int digits = 1;
    for (long long limit = 10; n >= limit; limit *= 10)
        ++digits;
    return digits;
}

int num_int_digits(int n) {
    long long v = n < 0 ? -static_cast<long long>(n) : n;
    int digits = 0;
    for (; v > 0; v /= 10)
        ++digits;
    return digits;
}

int32_t ceiling(int32_t v, int step) {
    // A step of nothing covers nothing; dividing by it would end the program.
    if (step == 0)
        return 0;
    if (v < 0)
        return v / step;
    return static_cast<int32_t>((static_cast<long long>(v) + step - 1) / step);
}

double round(double x, int d) {
    const double p = power_of_ten(decimals(d));
    if (x < 0)
        return -toint(ROUND_NUDGE - x * p) / p;
    return toint(x * p + ROUND_NUDGE) / p;
}

double chop(double x, int d) {
    const double p = power_of_ten(decimals(d));
    return toint((x + CHOP_NUDGE) * p) / p;
}

bool eq(float a, float b, int d) {
    const double p = power_of_ten(decimals(d));
    return toint(static_cast<double>(a) * p + 0.5) == toint(static_cast<double>(b) * p + 0.5);
}

int toint(double x) {
    if (std::isnan(x))
        return 0;
    if (x >= INT_LIMIT)
        return INT_LIMIT;
    if (x <= -INT_LIMIT)
        return -INT_LIMIT;
    return static_cast<int>(x);
}

uint32_t toulong(const unsigned char* bytes, int n) {
    if (n < 1 || !bytes)
        return 0;
    if (n > 4)
        n = 4;
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return v;
}

unsigned touint(const unsigned char* bytes, int n) { return toulong(bytes, n); }

int32_t tolong(const unsigned char* bytes, int n) {
    if (n < 1 || !bytes)
        return -1;
    if (n > 4)
        n = 4;
    const long long v = toulong(bytes, n);
    const long long top = 1LL << (8 * n);
    return static_cast<int32_t>(v >= top / 2 ? v - top : v);
}

int toint(const unsigned char* bytes, int n) { return tolong(bytes, n); }
