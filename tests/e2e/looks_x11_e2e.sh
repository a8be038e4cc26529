#!/usr/bin/env bash
# The tests that look at forms as a user sees them (the layout audit and its screenshots),
# run on a real X display instead of the headless platform: the window system draws the
# windows, and the audit reads what it shows back from the server.
#
#   looks_x11_e2e.sh TEST_PROGRAM FILTER SHOTS_DIR     (through run_display.sh)
#
# The screenshots go to SHOTS_DIR, beside those of the headless runs.

set -u
program=$1
filter=$2
shots=$3
mkdir -p "$shots" || exit 1
cd "$shots" || exit 1
QT_QPA_PLATFORM=xcb exec "$program" --gtest_filter="$filter" --gtest_shuffle
