#pragma once

// Work files are written beside their targets (so that the finished one moves into place in
// one rename), under hidden ".zve-" names. A run that is killed cannot remove them, and some
// hold plain text. So every work path is written into this process's journal before the file
// is made, and struck out once the file is gone or has become its target. The journals live
// in one private per-user folder; each is locked by its process while it runs, so the next
// start of the program knows the journals of processes that are gone and erases what they
// left.

#include <string>

// Notes a work path before the file is made. A journal that cannot be written does not stop
// the run (it is logged once): the work file is still removed by a run that ends.
void note_work_path(const std::string& path);
// A path ending in '*' stands for every entry of its folder whose name begins with the rest
// (the private folders that unpacking makes under names of their own).
// Strikes the path out: the work file is gone or has become its target.
void drop_work_path(const std::string& path);

// For the start of the program (and done by the first note of each run, so that no caller
// can forget it): every work file that the journals of ended processes still
// name is erased securely (with the temporary files of the ZIP library beside it), and the
// journals are removed. Only names of work files are ever touched. The number erased.
int sweep_work_files();

// The folder of the journals: $XDG_STATE_HOME/zelvane/work (made 0700 when missing).
std::string work_journal_folder();
