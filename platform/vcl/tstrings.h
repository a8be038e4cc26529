#pragma once

// Lists of texts: the abstract TStrings that memos, combo boxes and list boxes expose, and
// the plain TStringList. Text joins the lines with CR LF and has no trailing line break.

#include <vector>

#include "platform/vcl/tobject.h"

class TStrings : public TObject {
public:
    String ClassName() const override { return u"TStrings"; }

    virtual int Count() const = 0;
    virtual String Strings(int index) const = 0;
    virtual void SetStrings(int index, const String& text) = 0;
    virtual void Insert(int index, const String& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // Appends and returns the new line's index.
    int Add(const String& text);
    // The first line equal to the text with ASCII case ignored; -1 when none.
    int IndexOf(const String& text) const;
    String Text() const;
    void SetText(const String& text);
    void Assign(const TStrings& other);
    void AddStrings(const std::vector<String>& lines);
    void BeginUpdate() { ++update_count_; }
    void EndUpdate();
    bool Updating() const { return update_count_ > 0; }

protected:
    // A list that shows its lines repaints once the outermost update ends.
    virtual void UpdatingEnded() {}
    // Raises the class library's list-index error.
    void check_index(int index, int count) const;

private:
    int update_count_ = 0;
};

class TStringList : public TStrings {
public:
    String ClassName() const override { return u"TStringList"; }
    int Count() const override { return static_cast<int>(lines_.size()); }
    String Strings(int index) const override;
    void SetStrings(int index, const String& text) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override { lines_.clear(); }

private:
    std::vector<String> lines_;
};

// Splits a text at CR LF, LF or CR; a final break adds no empty line.
std::vector<String> split_lines(const String& text);
