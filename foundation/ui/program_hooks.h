#pragma once

#include <memory>

class TString;

// Functions the shared library calls by name and each program supplies for itself
// (the main program and the installer install their own at start). The defaults are
// what both programs do where they agree: pass texts through, no locking, start allowed.
class TProgramHooks {
public:
    virtual ~TProgramHooks() = default;
    virtual const char16_t* set_custom(const char16_t* text) { return text; }
    virtual void set_custom(TString& /*text*/) {}
    virtual void rename_lock() {}
    virtual void end_lock() {}
    virtual void init_busy_idle(TString& /*folder*/) {}
    virtual bool ok_start() { return true; }
    virtual void add_idle(int /*ms*/) {}
    virtual void tdelay(int ms);
    virtual void save_perm() {}
};

TProgramHooks& program_hooks();
std::unique_ptr<TProgramHooks> set_program_hooks(std::unique_ptr<TProgramHooks> hooks);

// The hooks by their own names, as the shared code calls them.
const char16_t* set_custom(const char16_t* text);
void set_custom(TString& text);
void rename_lock();
void end_lock();
void init_busy_idle(TString& folder);
bool ok_start();
void add_idle(int ms);
void tdelay(int ms);
void save_perm();

// Lets pending window messages run once.
void tslice();
