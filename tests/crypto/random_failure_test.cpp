// Without the kernel's random generator nothing that needs an unpredictable value is made:
// no random file key, no erase with guessable data.
#include <gtest/gtest.h>

#include "crypto/container/container.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/textblock/text_block.h"
#include "platform/os/random_bytes.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

// Fails each request and leaves the buffer as it was, so code that ignored the result would go on
// with whatever the buffer held.
bool refuse(void*, size_t) { return false; }

class RandomFailure : public ZveTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so its own preparation still runs with the source that was
        // in place before.
        ZveTest::SetUp();
        (void)plat::os::set_random_source(refuse);
    }
};

TEST_F(RandomFailure, NoRandomFileKeyMeansNoContainerAndTheSourceStays) {
    for (const char type : {'S', 's'}) {
        const std::string file = dir_ / "plain.txt";
        write_text(file, "clear text");
        TString path = wide(file), key, err;
        EXPECT_FALSE(encrypt(path, key, type, false, err)) << type;
        EXPECT_NE(narrow(err).find("random generator is not available"), std::string::npos) << narrow(err);
        // The listing must hold the source alone, which catches a lost source as well as a
        // container left behind, even a partial one.
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"plain.txt"}) << type;
    }
}

TEST_F(RandomFailure, NoRandomFileKeyMeansNoTextBlock) {
    TString text(u"a secret note"), key, err;
    EXPECT_FALSE(encrypt_str(text, key, 'S', true, false, err));
    EXPECT_NE(narrow(err).find("random generator is not available"), std::string::npos) << narrow(err);
    // encrypt_str writes its block over text, so the refusal has to come before that point.
    EXPECT_EQ(narrow(text), "a secret note");
}

TEST_F(RandomFailure, TheEraseIsNotMadeWithGuessableData) {
    const std::string file = dir_ / "plain.txt";
    write_text(file, "clear text");
    TString path = wide(file);
    EXPECT_FALSE(erase_file(path));
}

} // namespace
