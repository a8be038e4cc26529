#pragma once

// TPhysicalFile: the handle every other module uses for a record file. Opening a .phf file
// in one of four modes, it keeps the current record in its TRecord, moves forward, backward or to
// a numbered record (re-synchronising with a file that gained or lost bytes), copies every
// read record into the bound variables, and writes, deletes, inserts and undoes records
// with the history ring of the file's header.
//
// Modes: ' ' closed, 'I' input only, 'i' input with every write answered as done and
// nothing written, 'U' update, 'O' output (appending only).

#include <cstdint>
#include <string>

#include "foundation/files/disk_file.h"
#include "records/record.h"

class TPhysicalFile : public TDiskFile {
public:
    TPhysicalFile();
    TPhysicalFile(const char16_t* name, char mode);
    ~TPhysicalFile();

    static void CalcLimits();

    // --- opening and the header
    // False when opening fails or the header does not pass; the file is left closed.
    bool Open(const char16_t* name, char mode, const char* caller = nullptr);
    void Close(const char* caller = nullptr);
    bool Hold();
    bool Resume(char mode);
    bool Flush();
    bool Create(TRecord& layout, int slots, TString& name, const char16_t* tail);
    bool Create(TPhysicalFile& model, TString& name, const char16_t* tail);
    bool ReadHeader(bool show);
    bool InitHist();
    bool AdvHistPtr();

    // --- positions
    bool SetRecPos(int32_t n);
    bool SetHistPos(int slot);
    int NumRecs(const char* caller);
    int CurrRecNum();
    bool At_end();
    bool TruncateToEnd();
    void SetBefore(int32_t n);
    bool SetAfter(int32_t n, const char* caller);

    // --- reading
    bool Read(int32_t n, bool* at_end = nullptr, const char* caller = nullptr);
    bool DamagedMsg(int32_t n, char kind);
    bool NotFound(const char* field_name);
    bool ShowError(const char* state, const char* place);

    // --- writing
    bool Write();
    int32_t RecNumToAdd();
    bool Update(int history);
    void SaveRecord();
    bool SaveTo(int32_t n);
    bool PutRecord() { return SaveTo(0); }
    void Init(char how);
    bool Insert();
    bool Delete();
    bool UnDelete(int32_t n);
    bool Undo(bool to_variables);
    bool Changed(TString* names);
    bool VarChanged(const char* field_name);

    // --- binding by field name
    bool LinkVar(double& v, const char* field_name, TControl* control);
    bool LinkVar(float& v, const char* field_name, TControl* control);
    bool LinkVar(long long& v, const char* field_name, TControl* control);
    bool LinkVar(TLong& v, const char* field_name, TControl* control);
    bool LinkVar(int& v, const char* field_name, TControl* control);
    bool LinkVar(short& v, const char* field_name, TControl* control);
    bool LinkVar(bool& v, const char* field_name, TControl* control);
    bool LinkVar(char& v, const char* field_name, TControl* control, TAttributeList* list);
    bool LinkVar(TString& v, const char* field_name, TControl* control, TAttributeList* list, const char* context);
    bool LinkVar(TListN<TString>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<int>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<TLong>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<float>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<double>& v, const char* field_name, TControl* control);
    bool LinkVar(TListN<bool>& v, const char* field_name, TControl** controls);

    // --- copying records from another record file under a conversion text (records/convert)
    // how: 0 every record of the source (this file emptied first, its record 1 kept as the
    // defaults), 1 the source's next record, 2 the source's current record (nothing emptied).
    // A filter that answers false leaves that source record out. False when a record was
    // left out because a problem was reported while it was copied, when the source could
    // not be read to its end (how 0) or when an append failed.
    bool CopyFrom(TPhysicalFile& source, const char* conversion, int how, bool (*filter)(TPhysicalFile&) = nullptr);
    // The conversion compiled against this file (destinations) and the source; empty when
    // there is nothing to convert.
    std::string ChangeConv(TPhysicalFile& source, const char* conversion);

    // --- field values by a list of names, and the key hash index (records/convert, records/hash)
    bool GetNextField(TString& value, const char* names, int& position, TString* name = nullptr);
    bool GetAllFields(TString& value, const char* names);
    void InsertHash(TString& key, int32_t record_number);
    int32_t FindHash(TString& key);
    bool ReadHash(int m, const char* key_fields);
    char HasRecord(TPhysicalFile& other, const char* key_fields);
    void HashDistr();

    // --- what the file knows
    char FileMode() const { return mode; }
    uint8_t Version() const { return version; }
    uint8_t HistSlots() const { return slots; }
    uint8_t HistPtr() const { return hist_ptr; }
    uint8_t UndoCursor() const { return undo_cursor; }
    int HeaderEnd() const { return header_end; }
    int FirstRecord() const { return first_record; }
    int Correction() const { return correction; }
    int DamagedReports() const { return damaged; }
    // The name reports give the file: its name, the previous one in brackets once closed.
    TString shown_name() const;

    TRecord record;

private:
    // The state report: the file in the wrong state for an operation; always false.
    bool state_report(const char* state, const char* place);
    bool state_report(const char* state, const TString& place);
    // Refuses the writing operations of a mode that may not write ("i" is handled first).
    bool may_write(const char* place, bool output_ok);
    void refuse_file();
    // Where record n starts, or -1 when that lies beyond the 32-bit positions.
    int64_t record_pos(int32_t n) const;
    bool read_installer(int32_t n, bool* at_end);
    bool read_forward(int32_t c, bool* at_end, int& r, int32_t& f);
    bool read_backward(int32_t c, bool* at_end, int& r, int32_t& f);
    bool read_numbered(int32_t n, bool* at_end, int& r, int32_t& f);
    bool read_done(int r, int32_t f);
    // Reads record n again after a failed read, so the buffer and variables hold it.
    bool read_numbered_again(int32_t n);
    // Reads one record into the buffer; true when it came whole. A partial read sets touched.
    bool whole_block(bool* touched = nullptr);
    // A record whose last read failed may hold anything: it is not written back.
    bool refuse_unread(const char* place);
    template <class V, class... A> bool link(V& v, const char* field_name, A... args);

    int damaged = 0;
    char mode = ' ';
    uint8_t version = 0;
    uint8_t slots = 0;
    uint8_t hist_ptr = 0;
    uint8_t undo_cursor = 0;
    int header_end = 0;
    int first_record = 0;
    int correction = 0;
    // The record whose last read failed (0: none), and the place name of the read under way.
    int32_t unread = 0;
    TString read_place;
};

// A dump of record bytes in the test box, for diagnosis.
void show_buffer(const uint8_t* bytes, int32_t position, unsigned size);
