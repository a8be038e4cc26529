#pragma once

// Fiscal years around a configured year end. Neither program sets the year end, so these
// serve the record fields of a host that does.

#include <cstdint>

// mmdd of the last day of the fiscal year (1231: the calendar year); 0 acts as 1 January.
extern int year_enD;

int32_t fiscal_end(int32_t date, int k);
int32_t fiscal_start(int32_t date, int k);
int32_t fiscal_end(int year);
int fiscal_start_year(int32_t date, const char* caller);
bool whole_year(int32_t start, int32_t end);
bool same_fiscal(int32_t a, int32_t b);
bool is_dec_31();
int fiscal_year_ago(int days);
int32_t fiscal_year_end_ago(int days);
