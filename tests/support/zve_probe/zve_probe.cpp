// What end-to-end runs ask of the engine and the records, on the command line:
//   zve_probe decrypt ENCRYPTED KEY OUT_FOLDER   decrypts with a secret key; prints the result's path
//   zve_probe encrypt PLAIN KEY                  encrypts beside it with a secret key, keeping
//                                                the plain file; prints the container's path
//   zve_probe move-encrypt PLAIN KEY             the same, erasing the plain file or folder
//   zve_probe move-decrypt ENCRYPTED KEY         decrypts beside it, erasing the container
//   zve_probe cut-merge ENCRYPTED KEY N          decrypts into the folder of its name, agreeing to the
//                                                merge, and ends as a kill would at its Nth move
//   zve_probe sweep                              what a next start does with a killed run's work files
//   zve_probe history HISTORY_FILE               prints each entry's action and path, one a line
//   zve_probe setting RECORD_FILE FIELD          prints a number field of the file's first record
//   zve_probe archive FILE                       prints "marked" or "clear": the file's archive mark
// Exit code 0 on success, 1 on failure (with the reason on standard error).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_ops.h"
#include "records/physical_file.h"

namespace {

TString wide(const char* s) {
    const std::string bytes(s);
    return TString(std::u16string(bytes.begin(), bytes.end()).c_str());
}

std::string narrow(const TString& s) {
    std::string out;
    for (const char16_t* p = s.Str_ptr(); p && *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

int decrypt(const char* encrypted, const char* key_text, const char* out_folder, bool keep = true) {
    TString out = wide(out_folder);
    TString path = wide(encrypted);
    TString key = wide(key_text);
    TString error;
    if (!decrypt_file(out, path, key, keep, error, nullptr)) {
        std::cerr << "cannot decrypt: " << narrow(error) << "\n";
        return 1;
    }
    std::cout << narrow(path) << "\n";
    return 0;
}

int encrypt(const char* plain, const char* key_text, bool keep = true) {
    TString out(u"");
    TString path = wide(plain);
    TString key = wide(key_text);
    TString error;
    if (!encrypt_file(out, path, key, 'S', keep, error, true, nullptr)) {
        std::cerr << "cannot encrypt: " << narrow(error) << "\n";
        return 1;
    }
    std::cout << narrow(path) << "\n";
    return 0;
}

// Ends the process without a word at the nth move of a merge out of its private folder.
class TKillAtMove : public plat::os::TFileFaults {
public:
    explicit TKillAtMove(int n) : n_(n) { (void)plat::os::set_file_faults(this); }
    unsigned before_rename(const std::string& from, const std::string&) override {
        if (from.find(".zelvane-unzip-") != std::string::npos && ++moves_ == n_)
            ::_exit(0);
        return 0;
    }

private:
    int n_;
    int moves_ = 0;
};

int cut_merge(const char* encrypted, const char* key_text, const char* nth) {
    const TKillAtMove kill(std::atoi(nth));
    // Without a window the merge's question takes its first answer: merge.
    return decrypt(encrypted, key_text, "");
}

int history(const char* file) {
    TPhysicalFile f;
    TString name = wide(file);
    if (!f.Open(name.Str_ptr(), 'I', nullptr)) {
        std::cerr << "cannot open " << file << "\n";
        return 1;
    }
    TString action, where;
    f.LinkVar(action, "ACTION", NO_SCREEN_FIELD, nullptr, nullptr);
    f.LinkVar(where, "PATH", NO_SCREEN_FIELD, nullptr, nullptr);
    while (f.Read(NEXT_REC))
        std::cout << narrow(action) << " " << narrow(where) << "\n";
    f.Close();
    return 0;
}

int setting(const char* file, const char* field) {
    TPhysicalFile f;
    TString name = wide(file);
    if (!f.Open(name.Str_ptr(), 'I', nullptr)) {
        std::cerr << "cannot open " << file << "\n";
        return 1;
    }
    int value = 0;
    const bool ok = f.LinkVar(value, field, NO_SCREEN_FIELD) && f.Read(1);
    f.Close();
    if (!ok) {
        std::cerr << "no number field " << field << " in " << file << "\n";
        return 1;
    }
    std::cout << value << "\n";
    return 0;
}

int archive(const char* file) {
    unsigned attributes = 0;
    if (!plat::os::get_file_attributes(file, attributes)) {
        std::cerr << "cannot read the attributes of " << file << "\n";
        return 1;
    }
    std::cout << ((attributes & plat::os::FILE_ATTRIBUTE_ARCHIVE) ? "marked" : "clear") << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "decrypt" && argc == 5)
        return decrypt(argv[2], argv[3], argv[4]);
    if (command == "encrypt" && argc == 4)
        return encrypt(argv[2], argv[3]);
    if (command == "move-encrypt" && argc == 4)
        return encrypt(argv[2], argv[3], false);
    if (command == "move-decrypt" && argc == 4)
        return decrypt(argv[2], argv[3], "", false);
    if (command == "cut-merge" && argc == 5)
        return cut_merge(argv[2], argv[3], argv[4]);
    if (command == "sweep" && argc == 2) {
        std::cout << sweep_work_files() << "\n";
        return 0;
    }
    if (command == "history" && argc == 3)
        return history(argv[2]);
    if (command == "setting" && argc == 4)
        return setting(argv[2], argv[3]);
    if (command == "archive" && argc == 3)
        return archive(argv[2]);
    std::cerr << "usage: zve_probe decrypt ENCRYPTED KEY OUT_FOLDER | encrypt PLAIN KEY | move-encrypt PLAIN KEY |"
                 " move-decrypt ENCRYPTED KEY | cut-merge ENCRYPTED KEY N | sweep | history HISTORY_FILE | setting "
                 "RECORD_FILE FIELD |"
                 " archive FILE\n";
    return 2;
}
