// The broken key files of tests/data/pubkey/broken: each is refused, with the reader's
// letter and (for a public key) the text the user sees, as refusals.txt freezes them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "crypto/pubkey/formats/key_files.h"
#include "crypto/ring/polynomial.h"
#include "crypto/textblock/text_block.h"
#include "foundation/text/tstring.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

struct TRefusal {
    char letter = 0;
    std::string text;
};

// Lines "name = letter | text", the text with \n for its line breaks.
std::map<std::string, TRefusal> refusals() {
    std::map<std::string, TRefusal> out;
    std::ifstream in(pubkey_data("broken/refusals.txt"));
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find(" = "), bar = line.find(" | ");
        if (line.empty() || line[0] == '#' || eq == std::string::npos || bar == std::string::npos)
            continue;
        TRefusal r{line[eq + 3], line.substr(bar + 3)};
        for (size_t at; (at = r.text.find("\\n")) != std::string::npos;)
            r.text.replace(at, 2, "\n");
        out[line.substr(0, eq)] = r;
    }
    return out;
}

class BrokenKeyFiles : public PubkeyTest {};

TEST_F(BrokenKeyFiles, EachIsRefusedWithItsText) {
    const auto table = refusals();
    ASSERT_FALSE(table.empty());
    for (const auto& [name, want] : table) {
        const std::string path = pubkey_data(("broken/" + name).c_str());
        const TString wpath = wide(path);
        TPolynomial p1(0), p2(0);
        EXPECT_EQ(read_poly(p1, p2, 0, 0, wpath.Str_ptr()), want.letter) << name;
        if (name.size() > 5 && name.substr(name.size() - 5) == ".bkey") {
            TString text(u"for the key's owner"), key(wpath), err;
            EXPECT_FALSE(encrypt_str(text, key, 'A', true, false, err)) << name;
            EXPECT_EQ(narrow(err), want.text) << name;
            EXPECT_EQ(narrow(text), "for the key's owner") << name;
        }
    }
}

} // namespace
