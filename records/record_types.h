#pragma once

// What every part of the record-file module shares: the control sentinels, the reserved
// record numbers, the module's settings and the hooks through which the form framework
// takes part in showing fields.

#include <cstdint>
#include <memory>

class TControl;
class TAttributeList;
class TPhfField;
class TString;

// A binding's control may be a real control or one of two markers: no control shows the
// field, or the field is bound but never shown. The markers are addresses no object has;
// nothing in this module ever looks behind a control pointer.
TControl* const NO_SCREEN_FIELD = reinterpret_cast<TControl*>(std::uintptr_t{1});
TControl* const NOT_DISPLAYED = reinterpret_cast<TControl*>(std::uintptr_t{2});

// A control that is an object: not null and neither marker.
inline bool is_real_control(const TControl* c) { return c != nullptr && c != NO_SCREEN_FIELD && c != NOT_DISPLAYED; }

// Record numbers that name a direction, never a stored record.
inline constexpr int32_t NEXT_REC = 0xFFFFFE;
inline constexpr int32_t PREV_REC = 0xFFFFFF;

// The largest maximum of a number field with decimals that still binds as a float.
extern int MAX_FLOAT;
// Cells are stored least significant byte first. (glibc defines BIG_ENDIAN as a macro.)
extern bool PHF_BIG_ENDIAN;
// Lets TRecord::ShowLinked show its list; nothing sets it.
extern bool trace_PHF;

// The mode letters callers pass to TPhysicalFile::Open.
extern char input_modE;
extern char update_modE;

// What the form framework adds to record fields: the display names of an attribute list
// in a field's error report, and the copy of a field into the control that shows it (the
// undo to the screen). Until the framework installs its own, reports name no attributes
// and nothing is copied to a screen.
class TRecordHooks {
public:
    virtual ~TRecordHooks() = default;
    // Appends the display names of the list, each one behind a line break and indent.
    virtual void append_attribute_names(TAttributeList* /*list*/, TString& /*text*/) {}
    // Shows the field in its bound control (no control given: the field's own one).
    virtual void copy_field_to_screen(TPhfField& /*field*/, TControl* /*control*/) {}
};

TRecordHooks& record_hooks();
std::unique_ptr<TRecordHooks> set_record_hooks(std::unique_ptr<TRecordHooks> hooks);
