#include "app/main/main_globals.h"

#include "forms/strings/string_resources.h"

TString file_to_opeN;
HWND dup_handlE = nullptr;
unsigned RG_SEND_BLOCK = 0;
int str_block_leN = 0;
TString HELP_FILE;
bool shutting_dowN = false;

namespace {
void open_with_desktop(const TString& file) { run_help(nullptr, file, 0); }
} // namespace

void (*open_help_pagE)(const TString& file) = open_with_desktop;
