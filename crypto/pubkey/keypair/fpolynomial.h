#pragma once

// TFPolynomial: a polynomial with exact rational coefficients, numerator[i] over
// denominator[i], each kept in normal form. The numerators live in TPolynomial's
// coefficient array and the denominators in a parallel array of the same upper index and
// capacity, so every integer member of TPolynomial that looks only at which coefficients
// are zero (Order, NonZero) still holds. The modulus means what it means for TPolynomial.
//
// The arithmetic is the textbook extended Euclid over fractions. It is kept for what it
// reports about a candidate (FindInverse's letters); key pairs themselves are inverted with
// exact integer arithmetic (exact_inverse.h), which needs no overflow guards.

#include <cstddef>
#include <vector>

#include "crypto/ring/polynomial.h"

class TFPolynomial : public TPolynomial {
public:
    explicit TFPolynomial(int modulus = 0);
    TFPolynomial(const TFPolynomial& p);
    ~TFPolynomial() override;

    void Stretch(int n) override;
    void Zero() override;
    void Append(TString& s, char style) override;

    void Set(int i, long long num, long long den);
    long long Num(int i) const { return Coeff(i); }
    long long Den(int i) const { return i >= 0 && i <= upper_ ? den_[static_cast<size_t>(i)] : 1; }
    void Assign(const TFPolynomial& p);
    TFPolynomial& operator=(const TFPolynomial& p);
    void Assign(const TPolynomial& p);
    void Add(TFPolynomial& p1, TFPolynomial& p2);
    void Subtract(TFPolynomial& p1, TFPolynomial& p2);
    void AddTo(TFPolynomial& p);
    void SubtractFrom(TFPolynomial& p);
    void MultiplyBy(int shift, long long num, long long den);
    void MultiplyBy(TFPolynomial& p, int shift, long long num, long long den);
    void Multiply(TFPolynomial& p1, TFPolynomial& p2);
    void Mod();
    bool ModXN_1();
    bool Divide(TFPolynomial& quotient, TFPolynomial& divisor);
    long long CommonDen(long long& pow2);
    char Simplify(long long& pow2, long long& odd);
    char ToInt();
    bool Simplify();
    bool IntCoeff() const;
    bool BigFraction() const;
    void GetLC(long long& num, long long& den) const;
    void GetLCx(long long& num, long long& den) const;
    char SameCoeff(TFPolynomial& p);
    bool Eq(TFPolynomial& p);
    void Swap(TFPolynomial& p);
    // 'Y' inverse found; 'M' no modulus; 'D' a division would overflow; 'L' a remainder's
    // leading denominator grew too large; 'I' the candidate kept a fraction; 'V' the
    // candidate times the polynomial is not 1; '1' the last remainder is not 1.
    char FindInverse();

private:
    long long& den(int i) { return den_[static_cast<size_t>(i)]; }
    // Adds s * p (s = +1 or -1) coefficient by coefficient.
    void add_scaled(TFPolynomial& p, int s);

    std::vector<long long> den_;
};

// True when the decryption width of a candidate pair stays below 0.8 q: k (modulus 3) times
// a random ternary r plus 3 times g (modulus 11) times a random small s.
bool width_ok(TPolynomial& k, TPolynomial& g);
