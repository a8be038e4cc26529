#pragma once

// TBaseMain: what both programs' main windows are built on: a base form with the main menu (File
// with Exit on Escape, Help with Contents and About), a rule under it, and a drawing area designed
// at one fixed size, scrolled when the window is smaller, that the window sizes and centres itself
// for on its first show. Constructing it makes it the window that timed waits run on.

#include <cstdint>

#include "forms/base/base_form.h"

class TBevel;
class TMainMenu;
class TMenuItem;

// The design size of the virtual drawing area, in pixels at a scaling of 1.
extern int W_WINDOW;
extern int H_WINDOW;

class TBaseMain : public TBaseForm {
public:
    explicit TBaseMain(TComponent* owner);
    ~TBaseMain() override;
    String ClassName() const override { return u"TBaseMain"; }

    void PublishHandlers() override;
    // The base form's layout, the main window's, then the class's own.
    void ReadLayouts() override;
    void Create() override;

    // ---- handlers the layout binds by name
    // The base form's show, then the virtual size from the design size and the scaling,
    // the window's size and place, and the scroll bars with a vertical step of 1.
    void FormShow(TObject* sender) override;
    // Refreshes the scroll bars with the last step, except while minimised.
    virtual void FormResize(TObject* sender);
    // The Exit item and Escape.
    virtual void ExitForm(TObject* sender);

    // The virtual size; a negative width takes the client width less 5. The scroll bars
    // follow at the next refresh.
    void AdjustSettings(int height, int width);
    // Sizes and centres the window for the virtual area, as its first show does.
    void AdjustWindow();
    // Sets the scroll bars for the virtual area; a step of 0 keeps the last vertical step.
    // Nothing happens while the window or the application is minimised.
    void AdjustScrollers(std::uint16_t step);

    // ---- automation: menu items found by name and run by a message posted to the window
    void Dispatch(TMessage& message) override;
    void FindMenu(TMessage& message);
    void RunMenu(TMessage& message);
    // The first item without sub-items below the item whose name is the 8-bit name.
    TMenuItem* FindMenu(TMenuItem* item, const char* name);

    // ---- what a main window may offer the rest of the program; empty here
    virtual void ToggleMenu(short, bool) {}
    virtual void UpdateMenu() {}
    virtual bool ViewEmail(int) { return false; }
    virtual void SentEmail() {}
    virtual void HoldFiles(bool) {}
    virtual void ResumeFiles() {}

protected:
    // The menus a main window hides or changes.
    TMainMenu* pMainMenu = nullptr;
    TMenuItem* pFileMenu = nullptr;
    TMenuItem* pExitMenu = nullptr;
    TMenuItem* pHelpMenu = nullptr;
    TMenuItem* ContentsMN = nullptr;
    TMenuItem* AboutMN = nullptr;

private:
    // The tests read the virtual area and the scroll state through this (tests/support).
    friend struct TBaseMainPeer;

    TBevel* Bevel1 = nullptr;
    std::uint16_t scroll_step = 0; // vertical line step in pixels last given
    int virtual_width = 0;         // of the virtual drawing area, in pixels
    int virtual_height = 0;
    int scroll_unit = 1;                   // pixels per vertical scroll-bar unit
    TMenuItem* posted_menu_item = nullptr; // the item the last found name posted to run

    bool minimized() const;
    // The outer size that gives the virtual area a client of its size plus a margin of 5.
    void place_window();
};
