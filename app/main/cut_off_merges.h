#pragma once

// A decrypt into a folder of the user's that a kill cut off between its moves is put back by
// the start's sweep of work files; the user learns which folder it was, and what to do. One
// "Info:" box for each such folder the sweeps of this run found, once the login has succeeded:
// the boxes name the user's folders and files.
void tell_cut_off_merges();
