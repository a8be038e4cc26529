#pragma once

// The uninstall settles the work files of ended runs as the program's next start would, and
// with them a decrypt into a folder of the user's that a kill cut off between its moves. No
// start comes after it to tell of that: one box names each such folder and what became of it.
void tell_settled_merges();
