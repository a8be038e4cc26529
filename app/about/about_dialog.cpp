/*
 * Fills the labels of a modal about box each time it is shown. Create looks the controls up by
 * name, and FormShow writes through those pointers, so Create must have run before the form is
 * shown. FormShow gathers the version, year and system name and leaves the wording to two free
 * functions, which work on plain text and need no form.
 */
#include "app/about/about_dialog.h"

#include "forms/base/handler_table.h"
#include "foundation/os/os_helpers.h"
#include "platform/os/clock.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tshapes.h"
#include "records/program/settings_record.h"
#include "records/settings/perm_vars.h"

namespace {

// Gives 0 when the clock's time cannot be turned into a local time.
int current_year() {
    plat::os::TLocalTime t;
    return plat::os::local_time(plat::os::now(), t) ? t.year : 0;
}

} // namespace

// Only the pointer to the first year is kept, so its text must outlive the dialog; nullptr is
// allowed, as FormShow puts an empty text in its place.
TAboutDialog::TAboutDialog(TComponent* owner, const char16_t* title_text, const char16_t* first)
    : TBaseForm(owner), title(title_text), first_year(first) {}

TAboutDialog::~TAboutDialog() = default;

void TAboutDialog::PublishHandlers() {
    TBaseForm::PublishHandlers();
    static const THandlerRow<TAboutDialog> rows[] = {
        {u"pExitClick", &TAboutDialog::pExitClick},
    };
    publish_handlers<TAboutDialog>(*this, rows);
}

void TAboutDialog::Create() {
    TBaseForm::Create();
    IC_QUENOR = find_component<TImage>(this, u"IC_QUENOR");
    Label3 = find_component<TLabel>(this, u"Label3");
    pProgVersion = find_component<TLabel>(this, u"pProgVersion");
    pWinVersion = find_component<TLabel>(this, u"pWinVersion");
    pNotice = find_component<TLabel>(this, u"pNotice");
    pOk = find_component<TButton>(this, u"pOk");
    pPopupMenu = find_component<TPopupMenu>(this, u"pPopupMenu");
    pExit = find_component<TMenuItem>(this, u"pExit");
}

void fill_notice_years(TString& notice, const char16_t* first_year, int this_year) {
    TString year;
    year << this_year;
    // The whole range is tried first so that one year is not printed twice: 2024 and 2024 give
    // "2024", while 2019 and 2024 give "2019-2024".
    if (year == first_year) {
        notice.Replace(u"yyyy-YYYY", year.Str_ptr());
        return;
    }
    notice.Replace(u"yyyy", first_year);
    notice.Replace(u"YYYY", year.Str_ptr());
}

void system_line(TString& out, const TString& name, const TString& details) {
    if (name == u"LX") {
        out = details;
    } else if (name == u"Mac") {
        out = name;
        out << u"  " << details;
    } else {
        out = u"Windows ";
        out << name << u"   " << details;
    }
}

void TAboutDialog::FormShow(TObject* sender) {
    TBaseForm::FormShow(sender);
    TString caption(title);
    // The empty test comes first because the index would otherwise be -1. "About" becomes
    // "About:", and a title that already ends in a colon stays as it is.
    if (caption.IsEmpty() || caption[caption.Length() - 1] != u':')
        caption << u":";
    SetCaption(caption.Str_ptr());

    TString version(PROG_version());
    is_beta(version);
    version << u" (64-bit)";
    pProgVersion->SetCaption(version.Str_ptr());

    // The label's own caption is the template. Its placeholders are gone after the first show, so
    // a later show finds nothing to replace.
    TString notice(pNotice->Caption().c_str());
    fill_notice_years(notice, first_year ? first_year : u"", current_year());
    pNotice->SetCaption(notice.Str_ptr());

    TString name, details, line;
    win_version(name, &details);
    system_line(line, name, details);
    pWinVersion->SetCaption(line.Str_ptr());
}

void TAboutDialog::FormDestroy(TObject* sender) { TBaseForm::FormDestroy(sender); }

void TAboutDialog::pExitClick(TObject*) { SetModalResult(mrCancel); }
