// The help page opens at the topic a window or control carries: the page's anchors are the
// topics' numbers, F1 asks for the topic of what has the focus, and the desktop's opener is
// replaced by a recorder (no browser starts).

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/backup/backup_dialog.h"
#include "forms/strings/string_resources.h"
#include "platform/os/open_url.h"
#include "platform/vcl/resources.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/perm_dialog_fixture.h"
#include "tests/support/form_control.h"

namespace {

std::vector<std::string> opened_urls;
bool record_url(const std::string& url) {
    opened_urls.push_back(url);
    return true;
}

class THelpTopicTest : public TPermTest {
protected:
    void SetUp() override {
        TPermTest::SetUp();
        opened_urls.clear();
        (void)plat::os::set_url_opener(record_url);
        page = (folder / "Help/contents.htm").string();
        std::filesystem::create_directories(folder / "Help");
        std::ofstream(page) << "<html></html>";
        Application->SetHelpFile(from_utf8(page));
    }
    std::string page;
};

TEST_F(THelpTopicTest, RunHelpOpensThePageAtTheAnchorOfItsTopic) {
    struct Case {
        const char* file;
        int id;
        const char* url;
    };
    const Case cases[] = {
        {"/opt/zelvane/Help/contents.htm", 145, "file:///opt/zelvane/Help/contents.htm#145"},
        {"/opt/zelvane/Help/contents.htm", 0, "file:///opt/zelvane/Help/contents.htm"},
        {"/opt/zelvane/Help/contents.htm", -3, "file:///opt/zelvane/Help/contents.htm"},
        // A folder name must not end the path or start a query or a fragment of its own.
        {"/home/ann/My #1 ?%/Help/contents.htm", 7, "file:///home/ann/My%20%231%20%3F%25/Help/contents.htm#7"},
        {"/home/\xc3\xa4nn/Help/contents.htm", 0, "file:///home/%C3%A4nn/Help/contents.htm"},
    };
    for (const Case& c : cases) {
        opened_urls.clear();
        run_help(nullptr, TString(from_utf8(c.file).c_str()), c.id);
        EXPECT_EQ(opened_urls, std::vector<std::string>{c.url}) << c.file << " " << c.id;
    }
}

TEST_F(THelpTopicTest, F1OpensTheTopicOfTheFocusedControlOrOfItsNearestParent) {
    TString changed;
    auto* d = create_form<TBackupDialog>(nullptr, changed);
    d->Show();
    Application->ProcessMessages();
    const std::string at_form = plat::os::file_url(page, "145");
    struct Case {
        const char* name;
        int own_topic; // of the focused button
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"the dialog's topic", 0, {at_form}},
        {"the control's own topic", 146, {plat::os::file_url(page, "146")}},
    };
    for (const Case& c : cases) {
        opened_urls.clear();
        control<TButton>(d, u"pOk")->SetHelpContext(c.own_topic);
        control<TButton>(d, u"pOk")->SetFocus();
        Application->ProcessMessages();
        press_key(d, VK_F1);
        Application->ProcessMessages();
        EXPECT_EQ(opened_urls, c.urls) << c.name;
    }

    // Another key, or F1 with no page to show, opens nothing.
    control<TButton>(d, u"pOk")->SetHelpContext(0);
    opened_urls.clear();
    press_key(d, static_cast<WORD>(VK_F1 + 1));
    std::filesystem::remove(page);
    press_key(d, VK_F1);
    Application->SetHelpFile(u"");
    press_key(d, VK_F1);
    Application->ProcessMessages();
    EXPECT_TRUE(opened_urls.empty());
    d->Free();
}

// A topic a window carries that the page has no anchor for would open the page at its top.
TEST_F(THelpTopicTest, EveryTopicOfTheFormsIsAnAnchorOfTheHelpPage) {
    const std::string* help = find_resource(u"help/contents.htm");
    ASSERT_NE(help, nullptr);
    std::set<std::string> anchors;
    const std::regex anchor(R"re(\bid="([0-9]+)")re");
    for (std::sregex_iterator it(help->begin(), help->end(), anchor), end; it != end; ++it)
        anchors.insert((*it)[1]);

    const std::regex topic(R"(\bHelpContext = ([0-9]+))");
    int topics = 0;
    for (const String& name : resource_names()) {
        if (name.rfind(u"forms/", 0) != 0)
            continue;
        const std::string* form = find_resource(name);
        ASSERT_NE(form, nullptr);
        for (std::sregex_iterator it(form->begin(), form->end(), topic), end; it != end; ++it) {
            ++topics;
            EXPECT_TRUE(anchors.count((*it)[1])) << to_utf8(name) << ": topic " << (*it)[1];
        }
    }
    EXPECT_GT(topics, 0) << "the forms carry no topic: the look-up found no form";
}

} // namespace
