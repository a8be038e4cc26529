/*
 * Declares the group box, the panel, and the page control with its pages. Page control and page
 * point at each other: SetParent on the page sets up and breaks that link, and the page passes its
 * changes on through the page control's notification methods.
 */
#pragma once

// Controls that hold other controls: group boxes, panels, page controls and their pages.

#include "platform/vcl/tcontrol.h"

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner);
    String ClassName() const override { return u"TGroupBox"; }

protected:
    void CaptionChanged() override;
};

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);
    String ClassName() const override { return u"TPanel"; }
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
};

class TTabSheet;

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    String ClassName() const override { return u"TPageControl"; }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const;
    // Does not fire OnChange; a null page is ignored.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    // The user chose another page.
    TNotifyEvent OnChange;
    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;

    // Used by the pages.
    void AddPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void PageCaptionChanged(TTabSheet* page);
    void PageTabVisibleChanged(TTabSheet* page);

private:
    // In the order the pages joined, which is the index Pages and PageIndex use. The list does not
    // own the pages: they are destroyed as child controls.
    std::vector<TTabSheet*> pages_;
};

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    String ClassName() const override { return u"TTabSheet"; }

    // A page's parent is its page control.
    void SetParent(TWinControl* parent) override;
    TPageControl* PageControl() const { return page_control_; }
    void SetPageControl(TPageControl* control) { SetParent(control); }
    // The page control is going: the page no longer reports to it.
    void ForgetPageControl() { page_control_ = nullptr; }
    bool TabVisible() const { return tab_visible_; }
    void SetTabVisible(bool on);
    int PageIndex() const;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

protected:
    void CaptionChanged() override;
    // Left empty because the tab widget decides which page shows; setting visibility here would
    // interfere with its choice.
    void ApplyVisible() override {}

private:
    // Null until the page joins a page control, and again after it leaves or the page control
    // goes.
    TPageControl* page_control_ = nullptr;
    // Remembered even without a page control, and applied when AddPage creates the tab.
    bool tab_visible_ = true;
};
