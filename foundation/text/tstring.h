#pragma once

// TString: the one string type of the system. UTF-16 text in a buffer it owns, with a
// cached length, growth by a third, no shrinking while it lives, and the 73,000-character
// cap of the bounded copy.
//
// Members are declared here by group; each group is implemented in its own file:
//   tstring.cpp          construction, assignment, access, appending, inserting
//   tstring_compare.cpp  comparison and search
//   tstring_edit.cpp     editing
//   tstring_utf8.cpp     the UTF-8 field codec and the 8-bit view
//   number_text.cpp      reading numbers (Get_num, GetInt)

#include "foundation/text/text_primitives.h"

class TString {
public:
    TString() = default;
    explicit TString(int n);
    TString(char16_t c);
    TString(const char16_t* s);
    TString(const char* s);
    TString(const TString& other);
    ~TString();

    // --- assignment
    TString& Set_string(const char16_t* s, int n);
    TString& Set_string(const char* s, int n);
    TString& Set_string(char16_t c);
    TString& operator=(char16_t c);
    TString& operator=(char c);
    TString& operator=(const char16_t* s);
    TString& operator=(const char* s);
    TString& operator=(const TString& other);
    TString& operator=(int v);
    TString& operator=(long v);
    TString& operator=(long long v);
    TString& operator=(double v);
    TString& Copy(const char16_t* s, int n);
    TString& Copy(const char* s, int n);
    TString& Copy(const TString& s, int n);

    // --- access
    char16_t* Str_ptr() { return text_; }
    const char16_t* Str_ptr() const { return text_; }
    int Length() const { return length_; }
    int Capacity() const { return capacity_; }
    char16_t& operator[](int i);
    bool IsEmpty() const { return !text_ || !text_[0]; }
    bool IsAny() const;
    bool IsBlank() const;

    // --- appending
    TString& operator<<(const char16_t* s);
    TString& operator<<(const TString& s);
    TString& operator<<(const char* s);
    TString& operator<<(char16_t c);
    TString& operator<<(char c);
    TString& operator<<(bool b);
    TString& operator<<(int v);
    TString& operator<<(long v);
    TString& operator<<(long long v);
    TString& operator<<(double v);
    TString& Append(const char16_t* s, int n);
    TString& Append(const char* s, int n);

    // --- inserting
    TString& InsertAt(char16_t c, int pos);
    TString& InsertAt(const char16_t* s, int pos);
    TString& InsertAt(const char* s, int pos);
    TString& Insert(char16_t c, int pos);
    TString& Insert(const char16_t* s, int pos);
    TString& Insert(const char* s, int pos);

    // --- comparison (the match codes: 0 before, 1 after, 2 proper prefix of the other,
    //     3 the other is a proper prefix, 4 equal)
    short Match(const char16_t* s, short flags = 0) const;
    short Match(const char* s, short flags = 0) const;
    short Match(const TString& s, short flags = 0) const;
    short Match(char16_t c, short flags = 0) const;
    bool Eq(const char16_t* s, short flags = 0) const;
    bool Eq(const char* s, short flags = 0) const;
    bool Eq(const TString& s, short flags = 0) const;
    bool Lt(const TString& s, short flags = 0) const;
    bool operator==(const char16_t* s) const;
    bool operator==(const char* s) const;
    bool operator==(const TString& s) const;
    bool operator!=(const char16_t* s) const;
    bool operator!=(const char* s) const;
    bool operator!=(const TString& s) const;
    bool operator<(const char16_t* s) const;
    bool operator<(const TString& s) const;
    bool operator<=(const char16_t* s) const;
    bool operator>=(const char16_t* s) const;
    bool operator>(const char16_t* s) const;
    bool operator>(const TString& s) const;
    bool operator==(char16_t c) const;
    bool operator!=(char16_t c) const;
    bool operator<(char16_t c) const;
    bool operator>(char16_t c) const;

    // --- searching (0-based positions, -1 when not found)
    int FindStr(const char16_t* s, short flags = 0) const;
    int FindStr(const char* s, short flags = 0) const;
    bool Contains(const char16_t* s, short flags = 0) const;
    bool Contains(const char* s, short flags = 0) const;
    int FindChar(char c, short flags = 0) const;

    // --- editing
    TString& Takeout(int pos, int n);
    int Takeout(const char16_t* s, short flags = 0);
    int Takeout(const char* s, short flags = 0);
    int TakeoutAll(const char16_t* s, short flags = 0);
    int TakeoutAll(const char* s, short flags = 0);
    TString& Remove(int n);
    TString& Truncate(int n);
    TString& RemoveWS();
    TString& TrimBlanks();
    int Replace(const char16_t* find, const char16_t* repl, short flags = 0, bool article = false);
    int Replace(const char* find, const char* repl, short flags = 0, bool article = false);
    int Replace(const char16_t* find, int v, short flags = 0);
    int Replace(const char* find, int v, short flags = 0);
    int Replace(const char* find, double v, short flags = 0);
    int ReplaceAll(const char16_t* find, const char16_t* repl, short flags = 0, bool article = false);
    int ReplaceAll(const char* find, const char* repl, short flags = 0, bool article = false);
    bool GetWord(TString& word);
    TString& Important();
    TString& Abbreviate();
    TString& NumericOnly();
    TString& AlphaOnly();
    TString& RemoveAlpha();
    TString& ToUpper();
    TString& ToLower();
    bool AnyLower() const;
    TString& Swap(int i, int j);
    char16_t* Last(int n);

    // --- numbers
    double Get_num() const;
    int GetInt() const;

    // --- UTF-8 fields and the 8-bit view
    bool CopyFromUtf8(const char* bytes, int n);
    bool FitUtf8(int width) const;
    bool SaveToUtf8(char* field, int width, const char* name) const;
    // Modes: 'U' UTF-8, 'u' UTF-7, '7' ASCII with '%' above 127, anything else Latin-1
    // with '?' above 255. The view lives until the next call or the string's end.
    char* Chr_ptr(char mode = '8');

private:
    // Makes room for `needed` characters plus the NUL, keeping the text; grows by a third.
    void grow_for(int needed);
    // Empties the string, leaving a buffer of at least 2 units holding NULs.
    void clear_text();
    // True when p points into this string's own buffer (it must be copied before a regrowth).
    bool overlaps(const void* p) const;
    template <class U> TString& assign(const U* s, int n);
    template <class U> TString& append_text(const U* s);
    template <class U> TString& insert_text(const U* s, int pos);
    template <class U> TString& copy_part(const U* s, int n);
    template <class U> int takeout_text(const U* s, short flags);
    template <class U> int takeout_all(const U* s, short flags);
    template <class U> int replace_text(const U* find, const TString& repl, short flags, bool article);
    template <class U> int replace_all(const U* find, const TString& repl, short flags, bool article);
    // Puts repl in where a found text was just removed (at p), making an article before it
    // agree when asked. Returns where repl now starts.
    int insert_replacement(int p, const TString& repl, bool article);
    // Makes the view buffer hold at least `bytes` bytes.
    char* view_room(int bytes);
    // Clear and free the buffers (the fields keep their values for the caller to set).
    void release_text();
    void release_view();
    void keep_only(bool (*keep)(char16_t));

    int length_ = 0;
    int capacity_ = 0;
    char16_t* text_ = nullptr;
    int view_length_ = 0;
    int view_capacity_ = 0;
    char* view_ = nullptr;
};

void swap(TString& a, TString& b);
void repeat(TString& s, char16_t c, int n);
void insert(TString& s, char16_t c, int n, int pos);

// Too-long reports: a text that did not fit where it was going.
void set_too_long();
void append_too_long(const char16_t* text);
void insert_too_long(const char16_t* text, long pos);

// Where the last report of a cut went (its repeats into the same buffer stay silent).
extern const void* append_ptR;
extern TString TOO_LONG_FILE;
