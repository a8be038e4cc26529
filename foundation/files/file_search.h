#pragma once

// Walking folders by pattern and looking at drives. file_search is a resumable iterator
// that each caller drives in a plain loop; searches nest, each inner one pushed on a stack
// and popped when done, so the outer loop carries on where it was. Each level keeps its own history
// of the names it returned, so the same name in an inner folder is not taken for a repeat.

#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"
#include "platform/os/folder_search.h"

class TDiskFile;

extern TListR<plat::os::TFolderSearch> file_founD;
extern TListN<TString> file_searcH;
extern TListN<TString> search_historY;
extern bool drive_msG;
extern TString data_foldeR;
extern TString app_foldeR;
extern const char16_t** phf_file_lisT;
extern int MAX_FILE_NESTING;
extern const char16_t* FILES_TXT;

bool file_search(TString& found, const char16_t* pattern, bool upper);
// Why the search that file_search last ended found nothing: the system's reason, naming the
// folder, when the folder could not be read ("cannot list /data: Input/output error"); empty
// when the search came to its last match, matched nothing or had no folder to look in. A loop
// that ends with it set has not seen every name.
const TString& file_search_failure();
void stop_file_search();
// No search open and no history, as at start.
void reset_file_search();
void save_files();
// -1 when the folder is there but cannot be read: how many it holds is not known.
int num_files(TString& folder);
bool file_archive(const char16_t* pattern);
bool is_setup(TString& name);
bool has_setup(TString& found, char drive);
bool has_setup(TString& found, const char16_t* folder);
bool enough_room(TDiskFile& file, char drive);
bool volume_ready(char16_t drive);
int volume_sn(char drive, char16_t* label);
bool floppy_wp(char drive, unsigned long* serial);
bool path_wp(const char16_t* folder);
void any_phf_file(TListN<TString>& list, TString& folder);
void append_phf_folders(TListN<TString>& list, TString& folder);
void find_phf_folders(TListN<TString>& list, bool remember);
