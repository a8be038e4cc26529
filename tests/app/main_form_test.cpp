/*
 * Builds the main window headless and checks it from four sides: the design it starts with, the
 * state its constructor sets, what its buttons and links do, and what its close handlers leave
 * behind. Each test gets a fresh window from the fixture and calls handlers directly instead of
 * sending clicks. Results are read from the controls by name, from the peer for the window's own
 * state, and from the list of boxes that the scripted UI double collects. Some tests also set
 * program-wide variables, such as the help file or the key search's step, and then look at how the
 * window reacts.
 */
#include "tests/app/main_fixture.h"

#include <fstream>

#include "app/main/main_globals.h"
#include "crypto/pubkey/keypair/inverse_search.h"
#include "foundation/diag/reseller.h"
#include "foundation/sort/distribution_sort.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tfont.h"
#include "platform/vcl/tshapes.h"
#include "platform/vcl/ttimer.h"
#include "records/program/profile.h"
#include "records/program/settings_record.h"
#include "tests/app/main_form_peer.h"
#include "tests/support/base_form_peer.h"
#include "tests/support/form_control.h"

namespace {

// The window is built anew for each test and is not shown, so the tests read properties and call
// handlers without depending on a visible window.
class TMainFormTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        // The base set-up has to come first: construction looks into the working folder for the
        // sample key, so the test's own folder must already be in place.
        form = make_main();
    }
    TZVMainForm* form = nullptr;
};

TEST_F(TMainFormTest, WindowTakesItsDesignAndItsComponentsInOrder) {
    EXPECT_EQ(form->ClassName(), u"TZVMainForm");
    EXPECT_EQ(form->Caption(), u"The Data Zelvane");
    EXPECT_EQ(form->ClientWidth(), 654);
    EXPECT_EQ(form->ClientHeight(), 411);
    EXPECT_EQ(form->Color(), clInfoBk);
    EXPECT_EQ(form->Font()->Name(), u"Tahoma");
    // By the VCL's rule a negative height is the character height in pixels without the internal
    // leading. At 96 dots per inch, -13 gives 13 * 72 / 96 = 9.75, about 10 points.
    EXPECT_EQ(form->Font()->Height(), -13);
    // Tests the bold bit alone, so a further style on the form's font would still pass; the links
    // below are compared with their exact set of styles.
    EXPECT_TRUE(form->Font()->Style() & fsBold);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_TRUE(form->OnCloseQuery);
    EXPECT_TRUE(form->OnClose);
    EXPECT_TRUE(form->OnMouseDown);

    // The form's own components follow the base main window's, in the published order.
    const std::vector<String> names{u"pRandom",       u"MainImageList",
                                    u"EHeading",      u"DHeading",
                                    u"EFile",         u"DFile",
                                    u"EFolder",       u"DFolder",
                                    u"EText",         u"DText",
                                    u"pVersion",      u"GearBtn",
                                    u"GearImageList", u"KeysBtn",
                                    u"KeysImageList", u"pResults",
                                    u"RecoverBtn",    u"RecoverImageList",
                                    u"PeopleBtn",     u"PeopleImageList",
                                    u"EmailBtn",      u"EmailImageList",
                                    u"About",         u"HowTo",
                                    u"Backup",        u"pIdle"};
    std::vector<String> own;
    // Stays set once pRandom is met. Base components before it are skipped, and everything from it
    // to the end is collected, so a component added after pIdle, or two that swap places, fail the
    // comparison.
    bool after_base = false;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        const String& name = form->Components(i)->Name();
        if (name == u"pRandom")
            after_base = true;
        if (after_base)
            own.push_back(name);
    }
    EXPECT_EQ(own, names);

    struct TTimerCase {
        TTimer* timer;
        bool enabled;
        unsigned interval;
    };
    // A disabled timer still has its interval and handler checked: pVersion starts off, yet must
    // be ready to run once something enables it.
    for (const TTimerCase& c : {TTimerCase{control<TTimer>(form, u"pRandom"), true, 50},
                                TTimerCase{control<TTimer>(form, u"pVersion"), false, 100},
                                TTimerCase{control<TTimer>(form, u"pIdle"), true, 1000}}) {
        ASSERT_NE(c.timer, nullptr);
        EXPECT_EQ(c.timer->Enabled(), c.enabled) << to_utf8(c.timer->Name());
        EXPECT_EQ(c.timer->Interval(), c.interval) << to_utf8(c.timer->Name());
        EXPECT_TRUE(c.timer->OnTimer) << to_utf8(c.timer->Name());
    }

    struct TListCase {
        TImageList* list;
        int width, height, frames;
    };
    for (const TListCase& c : {TListCase{control<TImageList>(form, u"MainImageList"), 140, 40, 9},
                               TListCase{control<TImageList>(form, u"GearImageList"), 110, 110, 3},
                               TListCase{control<TImageList>(form, u"KeysImageList"), 156, 156, 3},
                               TListCase{control<TImageList>(form, u"RecoverImageList"), 110, 103, 3},
                               TListCase{control<TImageList>(form, u"PeopleImageList"), 116, 116, 3},
                               TListCase{control<TImageList>(form, u"EmailImageList"), 144, 86, 3}}) {
        ASSERT_NE(c.list, nullptr);
        EXPECT_EQ(c.list->Width(), c.width) << to_utf8(c.list->Name());
        EXPECT_EQ(c.list->Height(), c.height) << to_utf8(c.list->Name());
        // The frame size must match exactly, but the count is only a lower bound: a list may hold
        // more images than the frames asked for here.
        EXPECT_GE(c.list->Count(), c.frames) << to_utf8(c.list->Name());
    }
    // The headings have the size of one MainImageList frame, 140 by 40.
    for (TImage* heading : {control<TImage>(form, u"EHeading"), control<TImage>(form, u"DHeading")}) {
        ASSERT_NE(heading->Picture()->Graphic(), nullptr);
        EXPECT_EQ(heading->Picture()->Width(), 140);
        EXPECT_EQ(heading->Picture()->Height(), 40);
    }

    const std::pair<TImage*, const char16_t*> hints[] = {
        {control<TImage>(form, u"GearBtn"), u"Change various settings"},
        {control<TImage>(form, u"KeysBtn"), u"Create a public/private key pair"},
        {control<TImage>(form, u"RecoverBtn"), u"Recover lost/forgotten passwords/keys"},
        {control<TImage>(form, u"PeopleBtn"), u"Add/Edit your contacts"},
        {control<TImage>(form, u"EmailBtn"), u"Send/receive secure emails"}};
    for (auto [image, hint] : hints)
        EXPECT_EQ(image->Hint(), hint);

    EXPECT_FALSE(control<TLabel>(form, u"pResults")->Visible());
    EXPECT_TRUE(control<TLabel>(form, u"pResults")->WordWrap());

    const std::pair<TLabel*, const char16_t*> links[] = {
        {control<TLabel>(form, u"About"), u"About"},
        {control<TLabel>(form, u"HowTo"), u"How To Use The Data Zelvane"},
        {control<TLabel>(form, u"Backup"), u"Backup"}};
    for (auto [link, caption] : links) {
        EXPECT_EQ(link->Caption(), caption);
        EXPECT_EQ(link->Font()->Color(), clBlue) << to_utf8(caption);
        EXPECT_EQ(link->Font()->Height(), -16) << to_utf8(caption);
        // Equality, not a bit test: bold and underline must both be there and nothing else.
        EXPECT_EQ(link->Font()->Style(), fsBold | fsUnderline) << to_utf8(caption);
        EXPECT_EQ(link->Cursor(), crHandPoint) << to_utf8(caption);
        EXPECT_TRUE(link->OnClick) << to_utf8(caption);
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(TMainFormTest, ConstructionSetsSellerStateAndSampleKeyFlag) {
    EXPECT_EQ(str(product_NAME), u"Data Zelvane");
    EXPECT_EQ(str(reseller_NAME), u"Quenor Software");
    EXPECT_EQ(TMainFormPeer::startup_state(*form), -1);
    EXPECT_EQ(TMainFormPeer::login_window(*form), nullptr);
    EXPECT_FALSE(TMainFormPeer::sample_key(*form));
    EXPECT_EQ(TMainFormPeer::efile_button(*form).Picture(), nullptr);
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // second window is built. The flag is set in construction, which is why a new window is needed
    // to see it true.
    std::ofstream(folder / "Ntru.vkey") << "key";
    TZVMainForm* second = make_main();
    EXPECT_TRUE(TMainFormPeer::sample_key(*second));
}

TEST_F(TMainFormTest, InterfaceHidesAndShowsImagesLabelsAndEditsButNotTheBalloon) {
    // This edit is not part of the design, so hiding it shows that Interface also reaches controls
    // added at run time. The form owns it and frees it.
    TEdit* edit = new TEdit(form);
    edit->SetParent(form);
    // The balloon is itself a label and has to be visible before the call; otherwise its staying
    // visible while the other labels go would prove nothing.
    form->ShowBalloon(u"A hint", control<TImage>(form, u"GearBtn"));
    TLabel* balloon = TBaseFormPeer::balloon_label(*form);
    ASSERT_NE(balloon, nullptr);
    ASSERT_TRUE(balloon->Visible());
    form->Interface(false);
    for (TControl* c : std::vector<TControl*>{control<TImage>(form, u"EFile"), control<TImage>(form, u"KeysBtn"),
                                              control<TImage>(form, u"EHeading"), control<TLabel>(form, u"HowTo"),
                                              control<TLabel>(form, u"About"), edit})
        EXPECT_FALSE(c->Visible()) << to_utf8(c->Name());
    EXPECT_TRUE(balloon->Visible());
    // A bevel is neither image, label nor edit, so Interface leaves it alone.
    EXPECT_TRUE(control<TBevel>(form, u"Bevel1")->Visible());
    form->Interface(true);
    for (TControl* c : std::vector<TControl*>{control<TImage>(form, u"EFile"), control<TImage>(form, u"KeysBtn"),
                                              control<TLabel>(form, u"Backup"), edit})
        EXPECT_TRUE(c->Visible()) << to_utf8(c->Name());
}

// The texts are compared whole, so a change to a single word or line break in a message must be
// made here too.
TEST_F(TMainFormTest, FunctionsNotOfferedYetSayWhatTheyWillDo) {
    struct TCase {
        void (*button)(TZVMainForm*);
        const char16_t* text;
    };
    const TCase cases[] = {
        {[](TZVMainForm* f) { f->RecoverPw(); },
         u"Sorry, but this function is not available yet!\n\nWhen its ready, you'll be able to recover,\na lost or "
         u"forgotten:\n   -master password\n   -secret key (for symmetric encryption)\n   -public/private key (for "
         u"asymmetric encryption)"},
        {[](TZVMainForm* f) { f->EditPeople(); },
         u"Sorry, but this function is not available yet!\n\nWhen its ready, you'll be able to keep track\nof all "
         u"your contacts, to send/receive\nsecure emails to/from them."},
        {[](TZVMainForm* f) { f->Emails(); },
         u"Sorry, but this function is not available yet!\n\nWhen its ready, you'll be able to send/receive\nsecure "
         u"emails to/from your contacts.\n\nIn the meantime you can send a secure email\nby encrypting the text of "
         u"your email, using the\npublic key of the receiver, then pasting it\ninto your email.\nThey can decrypt "
         u"it using their private key."}};
    for (const TCase& c : cases) {
        // Emptied for each case, so that the count of one and index 0 refer to the button just
        // called.
        ui_->boxes.clear();
        c.button(form);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, c.text);
    }
}

// The recorder is a plain function with no object to write to, so the pages go into a variable
// that outlives the test; a test must clear it before use.
std::vector<std::u16string> opened_pages;
void record_page(const TString& file) { opened_pages.push_back(str(file)); }

TEST_F(TMainFormTest, HelpLinkOpensThePageOrSaysItIsMissing) {
    open_help_pagE = record_page;
    opened_pages.clear();
    HELP_FILE = (folder / "Help/contents.htm").c_str();
    form->HowToClick(control<TLabel>(form, u"HowTo"));
    EXPECT_TRUE(opened_pages.empty());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    // A search from the end limited to position 0 can match only at the start, so this checks that
    // the box begins with the message and the file's path.
    EXPECT_EQ(ui_->boxes[0].text.rfind(u"Cannot open help file: " + str(HELP_FILE), 0), 0u) << shown();
    EXPECT_NE(ui_->boxes[0].text.find(u"No such file"), std::u16string::npos) << shown();

    // The folder comes first because opening an output stream does not create missing folders.
    std::filesystem::create_directory(folder / "Help");
    std::ofstream(folder / "Help/contents.htm") << "<html></html>";
    ui_->boxes.clear();
    form->HowToClick(control<TLabel>(form, u"HowTo"));
    EXPECT_TRUE(ui_->boxes.empty()) << shown();
    EXPECT_EQ(opened_pages, std::vector<std::u16string>{str(HELP_FILE)});
}

TEST_F(TMainFormTest, CloseReportsAStuckKeySearchAndFreesTheSortArrays) {
    prepare_sort(37500);
    // Starts as false so that a true afterwards must come from the handler.
    bool can_close = false;
    form->FormCloseQuery(form, can_close);
    EXPECT_TRUE(can_close);
    EXPECT_TRUE(ui_->boxes.empty()) << shown();

    // Step and polynomial together stand for a key search that has not finished. The close query
    // then reports them, here step 7 with 3x^2 + 1, but still lets the window close: the box
    // informs and does not veto.
    fi_steP = 7;
    fi_polY = u"3x^2 + 1";
    can_close = false;
    form->FormCloseQuery(form, can_close);
    EXPECT_TRUE(can_close);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(
                  u"FindInverse() is 'stuck' at step #7 with polynomial:\n   3x^2 + 1\nProgram will end."),
              std::u16string::npos)
        << shown();

    // Starts from a value other than the expected one, so caFree must have been set by FormClose.
    // The null array below shows that the same call released what prepare_sort had set up.
    TCloseAction action = caHide;
    form->FormClose(form, action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(class_counT, nullptr);
}

} // namespace
