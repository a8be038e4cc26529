#pragma once

// TPolynomial: an element of Z_m[x]/(x^N - 1), N = RING_ORDER, its coefficients held in
// 64-bit integers and reduced by m when m is set. The modulus belongs
// to the object: m = 0 none, m > 0 residues 0..m-1, m < 0 balanced residues (for |m| = 3
// the coefficients are -1, 0, +1). Copying, exchanging and comparing deal with the
// coefficients only.
//
// The upper index is the last coefficient held (-1 = empty); any held above the degree are
// zero. Growing past the capacity allocates
// max(2N, n) + 5 slots, so one allocation serves every product of two ring elements.

class TString;
class TDiskFile;

class TPolynomial {
public:
    explicit TPolynomial(int modulus = 0);
    // A new polynomial with the same modulus and coefficients.
    TPolynomial(const TPolynomial& p);
    virtual ~TPolynomial();

    virtual void Stretch(int n);
    virtual void Zero();
    virtual void Append(TString& s, char style);

    void Init(int v);
    void Set(int i, long long v);
    int Order() const;
    int NonZero() const;
    void GetLC(long long& lc) const;
    int Width() const;
    void Mod();
    long long Mod(long long v) const;
    void SetMod(int m);
    void Assign(const TPolynomial& p);
    TPolynomial& operator=(const TPolynomial& p);
    void Add(TPolynomial& a, TPolynomial& b);
    void Subtract(TPolynomial& a, TPolynomial& b);
    void AddTo(TPolynomial& p);
    void SubtractFrom(TPolynomial& p);
    // this := a * b in the ring; this must be neither a nor b, and both factors come out
    // reduced, each by its own modulus.
    void Multiply(TPolynomial& a, TPolynomial& b);
    // p := this * f * x^shift, then p's Mod(); not reduced modulo x^N - 1.
    void MultiplyBy(TPolynomial& p, int shift, long long f);
    void MultiplyBy(int shift, long long f);
    bool ModXN_1();
    // this becomes the remainder of this / D, Q the quotient.
    bool Divide(TPolynomial& Q, TPolynomial& D);
    void Reduce();
    bool PseudoRem(long long lc, int i, int j);
    bool Eq(TPolynomial& p);
    void Swap(TPolynomial& p);
    void SetCoeff(long long v, int start);
    long long GetEq() const;
    void Show(const char* title);

    // Stored forms: header and body in a file or the memory block, or in text.
    bool AppendFile(TDiskFile* f, char16_t unused = 0);
    char Read(TDiskFile& f, char16_t unused = 0);
    bool AppendStr(TString& s);
    char ReadStr(TString& s);
    // Key material: random small polynomials, the candidate search and the packed file key.
    int Random(int count, int order);
    bool IsSecure();
    bool Advance(char mode, int k);
    // One step of Advance's search without the security test.
    void AdvanceStep(char mode, int k);
    long long PValue(int x, int* positives, int* negatives);
    bool Store(TString& key);
    void Recall(TString& key);
    int StartIndex() const { return start_; }
    int CurrentIndex() const { return current_; }

    // Read access for the formats and for tests.
    int Upper() const { return upper_; }
    int Capacity() const { return capacity_; }
    int Modulus() const { return modulus_; }
    long long Coeff(int i) const { return i >= 0 && i <= upper_ ? coeff_[i] : 0; }
    const long long* Coefficients() const { return coeff_; }

protected:
    // Reduces the coefficients 0..upper by the modulus m (the rule of Mod()).
    static void reduce_by(long long* c, int n, int m);
    // Folds every coefficient at index i >= N into i - N, then reduces by the modulus.
    void fold_xn_1();
    static void release(long long* coeff, int capacity);

    int upper_ = -1;
    int capacity_ = 0;
    int modulus_ = 0;
    int start_ = 0;    // kept by the random search of key-pair generation
    int current_ = -1; // as above
    int steps_ = 0;    // as above
    long long* coeff_ = nullptr;

private:
    // The steps of AdvanceStep: mode '1', modes 'U' and 'L', modes 'N' and 'G'.
    void StepDown();
    void CountOn(bool from_low);
    void FlipSigns(int k);
};
