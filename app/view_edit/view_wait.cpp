#include "app/view_edit/view_wait.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/view_edit/view_edit.h"
#include "app/view_edit/view_edit_wait.h"
#include "forms/message/message_box.h"
#include "foundation/diag/messages.h"
#include "platform/os/file_holders.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/ttimer.h"

namespace {

constexpr unsigned POLL_MS = 50;

int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Disables a form for the wait and gives it back its own state afterwards, unless it has
// gone meanwhile.
class TDisabled {
public:
    explicit TDisabled(TForm* form) : form_(form), serial_(form ? form->Serial() : 0) {
        if (form_ && object_alive(form_, serial_)) {
            was_enabled_ = form_->Enabled();
            form_->SetEnabled(false);
        }
    }
    ~TDisabled() {
        if (form_ && object_alive(form_, serial_))
            form_->SetEnabled(was_enabled_);
    }
    TDisabled(const TDisabled&) = delete;
    TDisabled& operator=(const TDisabled&) = delete;

private:
    TForm* form_;
    std::uint64_t serial_;
    bool was_enabled_ = true;
};

TForm* main_window() {
    TForm* form = Application ? Application->MainForm() : nullptr;
    if (!form && main_forM)
        form = main_forM;
    return form;
}

class TViewerWait {
public:
    TViewerWait(TForm* owner, plat::os::TProcess& viewer, const std::string& copy, int64_t limit_ms)
        : owner_(owner), viewer_(viewer), copy_(copy), limit_ms_(limit_ms), start_ms_(steady_ms()) {}

    char Run() {
        TViewEditWaitFlag flag;
        TDisabled main(main_window() != owner_ ? main_window() : nullptr);
        TDisabled dialog(owner_);
        auto poll = std::make_unique<TTimer>(nullptr);
        poll->SetInterval(POLL_MS);
        poll->OnTimer = [this](TObject*) { Poll(); };
        poll->SetEnabled(true);
        while (state_ == running)
            Application->HandleMessage();
        if (state_ == handed_over)
            AskForTheEnd();
        poll->SetEnabled(false);
        if (state_ == timed_out)
            return viewer_.pid > 0 ? (plat::os::end_process(viewer_) ? 'T' : 't') : 'T';
        return 'Y';
    }

private:
    enum TState { running, ended, handed_over, asking, timed_out };

    int64_t Elapsed() const { return steady_ms() - start_ms_; }
    bool TimeUp() const { return limit_ms_ >= 0 && Elapsed() >= limit_ms_; }

    void Poll() {
        if (state_ == running) {
            int code = 0;
            // An application that ran and ended on its own is done with the copy, however
            // quickly; only one that left the copy open in another program is asked about.
            if (plat::os::wait_process(viewer_, 0, code))
                state_ = Holder() ? handed_over : ended;
            else if (TimeUp())
                state_ = timed_out;
        } else if (state_ == asking && TimeUp()) {
            state_ = timed_out;
            CloseBox();
        } else if (state_ == asking && !Holder()) {
            // The document was closed there: the question answers itself.
            state_ = ended;
            CloseBox();
        }
    }

    // The first other program that holds the copy open, if any.
    bool Holder() {
        const std::vector<plat::os::TFileHolder> holders = plat::os::processes_holding(copy_);
        if (holders.empty())
            return false;
        holder_ = holders.front();
        return true;
    }

    void CloseBox() {
        if (box_ && object_alive(box_, box_serial_))
            box_->SetModalResult(mrCancel);
    }

    // The viewer passed the file on: the document stays open elsewhere until the user says it
    // is closed, the program lets go of it, or the time runs out.
    void AskForTheEnd() {
        state_ = asking;
        const String text = still_open_text(holder_.name, static_cast<int>(holder_.pid));
        box_ = create_form<TpMessageBox>(owner_, text.c_str(), u"Info:", u"OK", nullptr, nullptr, TAlignment::taCenter,
                                         1, false, nullptr);
        box_serial_ = box_->Serial();
        (void)box_->ShowModal(); // a box with only a close button: its answer says nothing
        if (object_alive(box_, box_serial_))
            destroy_object(box_);
        box_ = nullptr;
        if (state_ == asking)
            state_ = ended;
    }

    TForm* owner_;
    plat::os::TProcess& viewer_;
    const std::string copy_;
    plat::os::TFileHolder holder_;
    const int64_t limit_ms_;
    const int64_t start_ms_;
    TState state_ = running;
    TpMessageBox* box_ = nullptr;
    std::uint64_t box_serial_ = 0;
};

} // namespace

char wait_for_viewer(TForm* owner, plat::os::TProcess& viewer, const std::string& copy, int64_t limit_ms) {
    return TViewerWait(owner, viewer, copy, limit_ms).Run();
}

String still_open_text(const std::string& program, int pid) {
    TString text(u"The file is still open in the program \"");
    text << TString(program.c_str()) << u"\" (process " << pid << u").\nClose the document there, then click OK.";
    return text.Str_ptr();
}
