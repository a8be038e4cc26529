/*
 * Holds a range and a position and mirrors them into a QProgressBar. Each setter first restores
 * Min <= Position <= Max in its own fields, then apply hands all three to the widget.
 */
#include "platform/vcl/tprogressbar.h"

#include <algorithm>

#include <QProgressBar>

#include "platform/vcl/layout_value.h"
#include "platform/vcl/qt_bridge.h"

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    AttachHost(new TWidgetHost(this, bar));
    SetTabStop(false);
    SetBounds(0, 0, 150, 16);
    apply();
}

void TProgressBar::SetMin(int min) {
    min_ = min;
    // Max is raised first because std::clamp needs its lower bound no greater than its upper. With
    // 0 to 100 at 40, SetMin(120) moves both Max and the position to 120.
    max_ = std::max(max_, min_);
    position_ = std::clamp(position_, min_, max_);
    apply();
}

void TProgressBar::SetMax(int max) {
    max_ = std::max(max, min_);
    position_ = std::clamp(position_, min_, max_);
    apply();
}

void TProgressBar::SetPosition(int position) {
    position_ = std::clamp(position, min_, max_);
    apply();
}

void TProgressBar::apply() {
    auto* bar = static_cast<QProgressBar*>(widget_of(this));
    if (!bar)
        return;
    bar->setRange(min_, max_);
    bar->setValue(position_);
}

bool TProgressBar::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Min" && v.kind == TLayoutValue::Number) {
        SetMin(v.as_int());
        return true;
    }
    if (name == u"Max" && v.kind == TLayoutValue::Number) {
        SetMax(v.as_int());
        return true;
    }
    if (name == u"Position" && v.kind == TLayoutValue::Number) {
        // Properties act in the order they arrive: with the default range, a Position of 150 read
        // before a Max of 200 is held at 100.
        SetPosition(v.as_int());
        return true;
    }
    return TWinControl::SetLayoutProperty(name, v);
}
