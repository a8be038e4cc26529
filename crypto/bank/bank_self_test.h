#pragma once

// Developer instruments of the generator bank; no part of the user interface runs them.
// Their reports go to the test box, which shows only in test mode.

// Counts 10,000 draws of random(1, 100) into disT; returns the average distance from 100.
int random_test1(bool show);
// Counts 100,000 consecutive pairs of random(1, 32) into cdisT.
void random_test2();
// Fills rnumbeR with 10,000 draws of random(1, 8).
void random_test3();
