/*
 * Holds the field lists of the three record files as constant tables and builds a new, empty
 * record file from such a list. The accessors hand out views of the tables, and
 * create_record_file() turns each entry into a field of a TRecord before the file is created.
 * Variables are later linked by field name, so a name changed here must change in the LinkVar()
 * calls too.
 */
#include "records/program/record_layouts.h"

#include "foundation/text/tstring.h"
#include "records/physical_file.h"

namespace {

constexpr uint8_t YES_NO = 0x10; // one digit
// Number sizes pack digits and decimals: 0x32 is 3 digits with 2 decimals, enough for 1.05, and
// 0xF0 is 15 digits with none.
constexpr TFieldSpec SETTINGS[] = {
    {"VERSION_NUM", 'N', 0, 0x32},
    {"VERSE_ORDER", 'n', VERSE_ORDER_ELEMENTS, 0x30},
    {"EN_MASTER_PW", 'A', 0, MASTER_PW_WIDTH},
    {"ENCRYPT_TYPE", 'A', 0, 1},
    {"OVER_WRITE", 'B', 0, YES_NO},
    {"O_W_ZVE", 'B', 0, YES_NO},
    {"ENCRYPT_FNAM", 'B', 0, YES_NO},
    {"ENCRYPT_DNAM", 'B', 0, YES_NO},
    {"IDLE_TIME", 'N', 0, 0x40},
    {"FILE_IDLE", 'N', 0, 0x40},
    {"ERASE_PASSES", 'N', 0, 0x10},
    {"LAST_BACKUP", 'D', 0, 4},
    {"BACKUP_DRIVE", 'A', 0, 2},
    {"BACKUP_FOLDR", 'a', 2, PATH_WIDTH},
    {"FOLDER_DATE", 'B', 0, YES_NO},
    {"KEYSBACKEDUP", 'B', 0, YES_NO},
    {"OPEN_FILE", 'A', 0, PATH_WIDTH},
    {"ORIGINALPATH", 'A', 0, PATH_WIDTH},
    {"START_VIEW", 'N', 0, 0xF0},
    {"RE_TYPE", 'A', 0, 1},
    {"PW_BKEY", 'A', 0, PATH_WIDTH},
    {"TEMP_FILE", 'A', 0, PATH_WIDTH},
    {"EXTRA_FOLDER", 'A', 0, PATH_WIDTH},
};

// The 0x50 of SMTP_PORT gives five digits, enough for the highest port, 65535.
constexpr TFieldSpec PROFILE[] = {
    {"NAME", 'A', 0, 80},       {"EMAIL", 'A', 0, 100},   {"TEL#", 'A', 0, 40},        {"SMTP_SERVER", 'A', 0, 100},
    {"SMTP_USER", 'A', 0, 100}, {"SMTP_PW", 'A', 0, 100}, {"SMTP_PORT", 'N', 0, 0x50}, {"SMTP_ENCRYPT", 'A', 0, 1},
};

constexpr TFieldSpec HISTORY[] = {
    {"DATE", 'D', 0, 4},          {"TIME", 'N', 0, 0x40}, {"ACTION", 'A', 0, 2},
    {"PATH", 'A', 0, PATH_WIDTH}, {"KEY", 'A', 0, 160},
};

} // namespace

std::span<const TFieldSpec> settings_layout() { return SETTINGS; }
std::span<const TFieldSpec> profile_layout() { return PROFILE; }
std::span<const TFieldSpec> history_layout() { return HISTORY; }

bool create_record_file(TPhysicalFile& file, TString& path, std::span<const TFieldSpec> fields) {
    TRecord layout;
    layout.Setup(static_cast<int>(fields.size()), 0, 3);
    // A field that is refused ends the call before Create(), so no file is made from a partial
    // layout.
    for (const TFieldSpec& f : fields)
        if (!layout.AddField(f.name, f.type, f.elements, f.size))
            return false;
    if (!file.Create(layout, RECORD_HISTORY_SLOTS, path, nullptr))
        return false;
    // Callers may write at once without linking variables, as the profile template does, so the
    // record must start out blank.
    file.record.Init();
    return true;
}
