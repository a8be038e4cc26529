/*
 * Checks how text is taken from the clipboard by format, and what happens when the plain read and
 * the formats disagree. Some tests use the desktop's own clipboard; others keep real text on it,
 * so that the format is present, and replace the reader underneath with one that returns chosen
 * bytes, fails or throws. The clipboard is shared by the whole desktop, so the fixture empties it
 * after each test.
 */
#include "tests/forms/forms_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "forms/controls/paste_text.h"
#include "forms/main/clip_data.h"
#include "platform/vcl/tedit.h"

namespace {

// What the scripted readers below hand out.
std::vector<unsigned char> readeR_bytes;

// Ignores the format asked for, so a test must fill readeR_bytes in the layout of the format it is
// going to read.
bool scripted_reader(unsigned, std::vector<unsigned char>& data) {
    data = readeR_bytes;
    return true;
}
bool locked_reader(unsigned, std::vector<unsigned char>&) { return false; }
bool throwing_reader(unsigned, std::vector<unsigned char>&) { throw Exception(u"no access"); }

// The buffer has room for one more character and starts as zeros, so the bytes end with a UTF-16
// terminator. The characters are copied in the machine's own byte order.
std::vector<unsigned char> utf16_bytes(const std::u16string& text) {
    std::vector<unsigned char> bytes((text.size() + 1) * sizeof(char16_t), 0);
    std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
    return bytes;
}

class TClipDataTest : public TFormsTest {
protected:
    void TearDown() override {
        Clipboard()->Clear();
        TFormsTest::TearDown();
    }
    // The text given as before is already in the output when clip_data runs. A result that still
    // starts with it shows that data is appended and that a failed read does not wipe it.
    std::u16string read(unsigned format, bool* result = nullptr, const char16_t* before = u"") {
        TString out(before);
        const bool r = clip_data(out, format);
        if (result)
            *result = r;
        return str(out);
    }
};

TEST_F(TClipDataTest, TextFormatsAreAppendedAsUtf16OrAsLatin1Bytes) {
    Clipboard()->SetAsText(u"Schl\u00fcssel \u20ac \U0001F511");
    bool ok = false;
    EXPECT_EQ(read(CF_UNICODETEXT, &ok, u"key: "), u"key: Schl\u00fcssel \u20ac \U0001F511");
    EXPECT_TRUE(ok);
    // One byte a character: what Latin-1 lacks is a single '?'.
    EXPECT_EQ(read(CF_TEXT, &ok), u"Schl\u00fcssel ? ?");
    EXPECT_TRUE(ok);
    EXPECT_EQ(read(CF_OEMTEXT, &ok), u"Schl\u00fcssel ? ?");
    EXPECT_TRUE(ok);
}

TEST_F(TClipDataTest, NothingOfTheFormatGivesFalseAndLeavesTheText) {
    Clipboard()->Clear();
    for (unsigned format : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT}) {
        bool ok = true;
        EXPECT_EQ(read(format, &ok, u"kept"), u"kept");
        EXPECT_FALSE(ok) << format;
    }
    Clipboard()->SetAsText(u"text");
    bool ok = true;
    EXPECT_EQ(read(2, &ok, u"kept"), u"kept"); // a picture format
    EXPECT_FALSE(ok);
}

TEST_F(TClipDataTest, DataEndsAtItsFirstNulAndBytesAreWidened) {
    // Real text puts the text formats on the clipboard; the bytes then come from the scripted
    // reader, not from this x.
    Clipboard()->SetAsText(u"x");
    set_clip_reader(scripted_reader);
    readeR_bytes = {'a', 0xE9, 0xFF, 0, 'z'};
    EXPECT_EQ(read(CF_TEXT), u"a\u00e9\u00ff");
    readeR_bytes = utf16_bytes(u"\u0416b");
    // These bytes stand behind the terminator and would read as a further q if the length of the
    // data decided the end.
    readeR_bytes.insert(readeR_bytes.end(), {'q', 0});
    EXPECT_EQ(read(CF_UNICODETEXT), u"\u0416b");
    // An odd last byte is no character.
    readeR_bytes = {'c', 0, 'd'};
    EXPECT_EQ(read(CF_UNICODETEXT), u"c");
}

TEST_F(TClipDataTest, UnreadableDataAppendsNothingAndAFailureIsShown) {
    Clipboard()->SetAsText(u"x");
    set_clip_reader(locked_reader);
    bool ok = false;
    EXPECT_EQ(read(CF_UNICODETEXT, &ok, u"kept"), u"kept");
    // True means that the format was there, not that text was read: the locked reader delivered
    // nothing.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ui_->boxes.empty());

    set_clip_reader(throwing_reader);
    ok = false;
    EXPECT_EQ(read(CF_TEXT, &ok, u"kept"), u"kept");
    EXPECT_TRUE(ok);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"Paste Exception: no access");
}

TEST_F(TClipDataTest, TheClipboardIsOkWhenItDeliversText) {
    Clipboard()->SetAsText(u"abc");
    EXPECT_TRUE(is_clip_ok());
    // Text already on the clipboard is left alone; the probe is written only when there is none.
    EXPECT_EQ(Clipboard()->AsText(), u"abc");
    // Empty: the probe text is written and read back.
    Clipboard()->Clear();
    EXPECT_TRUE(is_clip_ok());
    EXPECT_EQ(Clipboard()->AsText(), u"Clipboard");
}

TEST_F(TClipDataTest, TextThatOnlyTheFormatsDeliverIsNotOkButIsPasted) {
    // The plain read gives nothing while a text format still holds text.
    Clipboard()->SetAsText(u"");
    if (!Clipboard()->HasFormat(CF_TEXT))
        GTEST_SKIP() << "the desktop's clipboard drops an empty text";
    set_clip_reader(scripted_reader);
    readeR_bytes = {'K', '9', 0};
    // The formats hold K9 while the plain read is empty, and that mismatch is what counts as not
    // ok.
    EXPECT_FALSE(is_clip_ok());

    auto* form = create_form<TTestDialog>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetCaption(u"<>");
    // The caret stands between the two brackets with nothing selected, so the pasted text must
    // land inside them.
    edit->SetSelStart(1);
    edit->SetSelLength(0);
    paste_text(edit);
    EXPECT_EQ(edit->Caption(), u"<K9>");

    // Blanks from the formats count as nothing: the probe runs.
    readeR_bytes = {' ', '\t', 0};
    EXPECT_TRUE(is_clip_ok());
}

} // namespace
