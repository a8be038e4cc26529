/*
 * Builds the container controls on Qt's group box, frame and tab widget. A page joins a page
 * control when SetParent gives it one as parent: the page then calls AddPage, and it later reports
 * caption and tab changes through the same link. The page control keeps its own list of pages
 * beside the tab widget's tabs and finds a tab by the page's widget. Changes made by code block
 * the tab widget's signals, so OnChange stays silent for them.
 */
#include "platform/vcl/tcontainers.h"

#include <algorithm>

#include <QFrame>
#include <QGroupBox>
#include <QTabWidget>

#include "platform/vcl/event_call.h"
#include "platform/vcl/qt_bridge.h"

namespace {
QTabWidget* tabs_of(const TControl* c) { return static_cast<QTabWidget*>(widget_of(c)); }
} // namespace

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
    auto* box = new QGroupBox;
    AttachHost(new TWidgetHost(this, box));
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::CaptionChanged() { static_cast<QGroupBox*>(widget_of(this))->setTitle(qstr(caption_)); }

// ---- TPanel

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto* host = new TWidgetHost(this, frame);
    // A frame has no clicked signal, so the host derives Click from a left press and release.
    host->clicks_from_mouse = true;
    AttachHost(host);
    SetBounds(0, 0, 185, 41);
}

bool TPanel::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"BevelOuter" || name == u"BevelInner" || name == u"BorderStyle") {
        // Only an outer bevel of bvNone changes the frame; other bevel and border values are
        // accepted without effect.
        if (name == u"BevelOuter" && v.text == u"bvNone")
            static_cast<QFrame*>(widget_of(this))->setFrameShape(QFrame::NoFrame);
        return true;
    }
    return TWinControl::SetLayoutProperty(name, v);
}

// ---- TPageControl

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    auto* tabs = new QTabWidget;
    AttachHost(new TWidgetHost(this, tabs));
    QObject::connect(tabs, &QTabWidget::currentChanged, host_, [this] { fire(OnChange, this); });
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    // The pages go with the windowed control below; by then this part of it is gone.
    for (TTabSheet* p : pages_)
        p->ForgetPageControl();
    pages_.clear();
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount())
        throw Exception(u"List index out of bounds");
    return pages_[static_cast<size_t>(index)];
}

// Asks the tab widget for its current widget and returns the page that owns it, or null when there
// are no pages.
TTabSheet* TPageControl::ActivePage() const {
    QWidget* current = tabs_of(this)->currentWidget();
    for (TTabSheet* p : pages_)
        if (widget_of(p) == current)
            return p;
    return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* page) {
    QTabWidget* tabs = tabs_of(this);
    const QSignalBlocker block(tabs);
    // A null page has no widget, so the current page stays.
    if (QWidget* w = widget_of(page))
        tabs->setCurrentWidget(w);
}

int TPageControl::ActivePageIndex() const {
    TTabSheet* p = ActivePage();
    auto it = std::find(pages_.begin(), pages_.end(), p);
    // With no active page the search for null finds nothing and the result is -1.
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

// An index out of range is ignored here, whereas Pages throws.
void TPageControl::SetActivePageIndex(int index) {
    if (index >= 0 && index < PageCount())
        SetActivePage(pages_[static_cast<size_t>(index)]);
}

void TPageControl::AddPage(TTabSheet* page) {
    pages_.push_back(page);
    QTabWidget* tabs = tabs_of(this);
    // The first tab added becomes current at once, which would otherwise fire OnChange.
    const QSignalBlocker block(tabs);
    tabs->addTab(widget_of(page), qstr(page->Caption()));
    tabs->setTabVisible(tabs->indexOf(widget_of(page)), page->TabVisible());
}

// removeTab takes the tab away but does not delete the page's widget, which stays with the page. A
// page that has no tab is tolerated.
void TPageControl::RemovePage(TTabSheet* page) {
    std::erase(pages_, page);
    QTabWidget* tabs = tabs_of(this);
    const QSignalBlocker block(tabs);
    const int i = tabs->indexOf(widget_of(page));
    if (i >= 0)
        tabs->removeTab(i);
}

void TPageControl::PageCaptionChanged(TTabSheet* page) {
    QTabWidget* tabs = tabs_of(this);
    const int i = tabs->indexOf(widget_of(page));
    if (i >= 0)
        tabs->setTabText(i, qstr(page->Caption()));
}

void TPageControl::PageTabVisibleChanged(TTabSheet* page) {
    QTabWidget* tabs = tabs_of(this);
    const int i = tabs->indexOf(widget_of(page));
    if (i >= 0)
        tabs->setTabVisible(i, page->TabVisible());
}

bool TPageControl::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"TabIndex" || name == u"MultiLine" || name == u"TabPosition")
        return true;
    return TWinControl::SetLayoutProperty(name, v);
}

bool TPageControl::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnChange")
        return bind_handler(OnChange, h);
    return TWinControl::SetLayoutEvent(name, h);
}

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    auto* page = new QWidget;
    AttachHost(new TWidgetHost(this, page));
}

TTabSheet::~TTabSheet() {
    // The page's widget still exists at this point, as RemovePage needs it to find the tab; the
    // TControl destructor deletes it later.
    if (page_control_)
        page_control_->RemovePage(this);
}

void TTabSheet::SetParent(TWinControl* parent) {
    if (page_control_ && parent != page_control_) {
        page_control_->RemovePage(this);
        page_control_ = nullptr;
    }
    // Must run before AddPage. The base class reparents the widget to the page control's client,
    // and addTab then moves it into the tab stack; the other way round, the widget would be pulled
    // out of its tab.
    TWinControl::SetParent(parent);
    // The comparison keeps a page from being added twice when the same parent is set again.
    if (auto* pc = dynamic_cast<TPageControl*>(parent); pc && pc != page_control_) {
        page_control_ = pc;
        pc->AddPage(this);
    }
}

void TTabSheet::SetTabVisible(bool on) {
    tab_visible_ = on;
    if (page_control_)
        page_control_->PageTabVisibleChanged(this);
}

int TTabSheet::PageIndex() const {
    if (!page_control_)
        return -1;
    for (int i = 0; i < page_control_->PageCount(); ++i)
        if (page_control_->Pages(i) == this)
            return i;
    return -1;
}

void TTabSheet::CaptionChanged() {
    // Without a page control nothing is lost: AddPage reads the caption when the page joins.
    if (page_control_)
        page_control_->PageCaptionChanged(this);
}

bool TTabSheet::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"TabVisible")
        SetTabVisible(v.is_true());
    else if (name == u"ImageIndex")
        return true;
    else
        return TWinControl::SetLayoutProperty(name, v);
    return true;
}
