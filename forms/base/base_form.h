#pragma once

// TBaseForm: the base of every form and dialog of both programs. Show-time scaling,
// colours and the text hook; modal or modeless runs through Execute; timed waits that keep
// the window alive; the delayed click; focusing that explains why it cannot; the ignore
// counter; and the state behind balloon hints and the automation messages.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/ttimer.h"

using TBalloonShape = int;
struct TPaintedShape;
struct TBalloonPoint {
    int x = 0;
    int y = 0;
};

class TBaseForm : public TForm {
public:
    explicit TBaseForm(TComponent* owner);
    ~TBaseForm() override;
    String ClassName() const override { return u"TBaseForm"; }

    // The layouts (the base form's, then the class's own), then the fields, then the
    // automation messages are registered once per process.
    void Create() override;
    void PublishHandlers() override;
    void ReadLayouts() override;

    // ---- handlers the layouts bind by name
    virtual void FormShow(TObject* sender);
    virtual void FormDestroy(TObject* sender);
    virtual void FormPaint(TObject* sender);
    virtual void pDelayTimer(TObject* sender);
    virtual void pAutoClickTimer(TObject* sender);
    // Ends a timed wait and closes the balloon when one is shown: the controls it hid come
    // back and the one that had the focus gets it again.
    virtual void BalloonClicked(TObject* sender);

    // Modal: runs ShowModal and gives the focus back to the window that had it; the modal
    // result. Modeless: shows the form; 1.
    virtual int Execute(bool modal);

    // The text hook over the form, one button or one label.
    void SetCustom();
    void SetCustom(TButton* button);
    void SetCustom(TLabel* label);
    void ScaleWindow();
    void CenterControls();
    bool Ignoring() const { return ignore_count > 0; }
    // Waits ms milliseconds while messages keep being processed; ms <= 0 returns at once.
    void TimeDelay(int ms);
    void DelayClick(TButton* button, int ms);
    void ClickButton(TButton* button);
    TControl* FindControl(const char16_t* class_name, const char16_t* name, short match_code);

    // ---- automation: another process of ours finds controls and reads their texts by
    // name, names and texts travelling in 8-byte blocks (forms/automation).
    void Dispatch(TMessage& message) override;
    // Takes one name block; true once the whole name is in.
    bool BlockReceived(std::intptr_t lparam);
    void FindHandle(TMessage& message);
    void WTextAsk(TMessage& message);
    // The named control's rectangle on the screen, for a program that drives the form.
    void ControlRect(TMessage& message);
    // The direct child, or a control inside a group box among them, whose name is the
    // 8-bit name; null for an empty name.
    TControl* FindControl(const char* name, TWinControl* container);
    // The receiver's state in an information box.
    void ShowBlock();
    // The name received last, up to its NUL or its count.
    std::string ReceivedName() const;

    // ---- balloon hints: one at a time, pointing at a control; what it covers is hidden.
    // The core placement in one shape with the pointer's tip at (x, y); false when the
    // balloon does not fit on the form.
    bool ShowBalloon(const char16_t* text, TBalloonShape shape, int x, int y, int shift);
    // At a control, trying its middle, left and right edge above and below it.
    void ShowBalloon(const char16_t* text, TControl* control, bool above_first = true);
    // One try in the shape at the control's middle.
    void ShowBalloon(const char16_t* text, TControl* control, TBalloonShape shape);
    // The text of that entry of the message table.
    void ShowBalloon(int id, TControl* control);
    void ShowBalloon(int id, TControl* control, TBalloonShape shape);
    // Only for a shown and enabled control, which takes the focus first.
    void ShowBalloonFocus(const char16_t* text, TControl* control);
    void ShowBalloonFocus(int id, TControl* control);
    void ShowBalloonFocus(int id, TControl* control, TBalloonShape shape);
    // At a control, leaving every other control of the form in sight: the first placement
    // that hides none, else one in room the form makes for it below the control's row, which
    // it gives back when the balloon closes; where neither can be, as ShowBalloon places it.
    void ShowBalloonInRoom(const char16_t* text, TControl* control);
    void ShowBalloonInRoom(int id, TControl* control);
    // The same for a shown and enabled control, which takes the focus first.
    void ShowBalloonFocusInRoom(const char16_t* text, TControl* control);
    void ShowBalloonFocusInRoom(int id, TControl* control);
    // Keeps, from the first show, a band above the row of FLOOR (the dialog's buttons) as high
    // as the balloon of TEXT at CONTROL needs below the control's row; calls for several
    // balloons keep the highest. When such a balloon shows, the rows between it and FLOOR move
    // down into the band, and FLOOR's row stays where the user aims.
    void ReserveBalloonRoom(const char16_t* text, TControl* control, TControl* floor);
    void ReserveBalloonRoom(int id, TControl* control, TControl* floor);
    bool BalloonShown() const;
    // Whether the line (form coordinates) or the control's rectangle meets the balloon.
    bool Overlaps(int x1, int y1, int x2, int y2) const;
    bool Overlaps(TControl* control) const;
    // Whether the centre of the balloon text lies in the closed rectangle.
    bool Inside(int x1, int y1, int x2, int y2) const;

protected:
    // What a derived form works with: the delay timer, the ignore counter that keeps its
    // change handlers quiet while it fills its own boxes, and the balloon's text.
    TTimer* pDelay = nullptr;
    bool delay_done = true;
    int ignore_count = 0;
    TLabel* balloon_label = nullptr;
    // The room a balloon made below a row stays when the balloon goes: a dialog whose buttons
    // lie below such a row does not move them under the user's pointer as balloons come and go.
    bool keep_balloon_room = false;

private:
    // The tests read the balloon and the automation state through this (tests/support).
    friend struct TBaseFormPeer;
    // The balloon's placement and painting keep its state with the form (forms/balloon).
    friend struct TBalloonPlacement;
    friend TPaintedShape balloon_painted_shape(const TBaseForm& form);

    TBalloonShape balloon_shape = 0;
    TBalloonPoint balloon_points[3];
    TListN<TControl*> hidden_controls{"Hidden"};
    TWinControl* refocus_control = nullptr;
    // The room made for the balloon below a control's row: its height and the controls
    // moved down by it, each with its serial, so that a control gone meanwhile is left alone.
    int balloon_room = 0;
    std::vector<std::pair<TControl*, std::uint64_t>> room_moved;
    bool balloon_room_grew = false; // the room made the form taller (it did not fit the band)
    // The band kept above the buttons' row for the balloons the form may show.
    TControl* room_floor = nullptr;
    std::uint64_t room_floor_serial = 0;
    int floor_band = 0;
    TTimer* auto_click_timer = nullptr;
    TButton* click_button = nullptr;
    std::unique_ptr<unsigned char[]> block_buffer;
    int block_capacity = 0;
    int block_length = 0;
    int block_received = 0;
    TString sent_text;
    int send_index = 1;
    // A form shown again keeps the size its first show gave it.
    bool scaled_ = false;
};

// ---- module data
extern unsigned RG_FIND_HANDLE, RG_FIND_MENU, RG_RUN_MENU, RG_WTEXT_ASK;
extern unsigned ZV_CONTROL_RECT;
extern TString control_texT;
extern float win_scalinG;
extern TColor back_coloR;
extern TColor control_coloR;
// The main-window base form, which tdelay waits on; null until the main window sets it.
extern TBaseForm* pMain;

// Runs the form's Execute; a form run modally is deleted afterwards.
int execute(TBaseForm* form, bool modal);
// The main program's tdelay: TimeDelay of pMain; at once while there is none.
void main_tdelay(int ms);
void scale_control(TControl* control, float factor);
// Focuses a windowed control or says in a debug report why it cannot.
bool set_focus(TWinControl* control, bool retry);
bool is_visible(TWinControl* control);
// The first direct child of a base form with that class name (case ignored) whose name
// matches with the code (4 equal, 2 a proper prefix of the child's name).
TControl* find_control(TWinControl* parent, const char16_t* class_name, const char16_t* name, short match_code);
// Whether the object's own class name equals the name, ASCII case ignored.
bool is_class(const TObject* object, const char16_t* class_name);
