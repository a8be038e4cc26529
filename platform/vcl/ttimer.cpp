/*
 * Runs a repeating timer on a Qt timer that is created when first needed. Changes to the interval
 * or the enabled state lead to update(), which starts or stops that engine. Each timeout goes
 * through Tick to the OnTimer handler, unless ticks are held.
 */
#include "platform/vcl/ttimer.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/os/state_resets.h"
#include "platform/vcl/event_call.h"

namespace {
bool ticks_helD = false;
[[maybe_unused]] const bool ticks_reset = plat::os::keep_initial(ticks_helD);
} // namespace

void hold_timer_ticks(bool held) { ticks_helD = held; }

class TTimerEngine : public QTimer {
public:
    explicit TTimerEngine(TTimer* owner) {
        // A coarse timer may fire a 200 ms interval after 189 ms; waits measured by the
        // system must not end early.
        setTimerType(Qt::PreciseTimer);
        // While ticks are held the Qt timer keeps running and its timeouts are dropped; a direct
        // call of Tick still fires.
        connect(this, &QTimer::timeout, this, [owner] {
            if (!ticks_helD)
                owner->Tick();
        });
    }
};

TTimer::TTimer(TComponent* owner) : TComponent(owner) { update(); }

TTimer::~TTimer() {
    if (engine_)
        engine_->stop();
}

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_)
        return;
    interval_ = ms;
    update();
}

void TTimer::SetEnabled(bool on) {
    if (on == enabled_)
        return;
    enabled_ = on;
    update();
}

void TTimer::Restart() {
    // Set directly because SetEnabled returns early when the timer is already enabled. With
    // interval 0 the timer still stays stopped.
    enabled_ = true;
    if (engine_)
        engine_->stop();
    update();
}

int TTimer::RemainingMs() const { return engine_ && engine_->isActive() ? engine_->remainingTime() : -1; }

// Without an application object nothing is started, and a later call has to do it. Starting an
// engine that already runs begins its interval again.
void TTimer::update() {
    // Runs whether or not a handler is set yet: OnTimer is a plain field the caller may fill later.
    const bool run = enabled_ && interval_ > 0 && QCoreApplication::instance();
    if (!run) {
        if (engine_)
            engine_->stop();
        return;
    }
    if (!engine_)
        engine_ = std::make_unique<TTimerEngine>(this);
    engine_->start(static_cast<int>(interval_));
}

void TTimer::Tick() {
    // Tick is public, so a direct call on a disabled timer must be stopped here.
    if (!enabled_ || interval_ == 0)
        return;
    fire(OnTimer, this);
}

bool TTimer::SetLayoutProperty(const String& name, const TLayoutValue& v) {
    if (name == u"Interval" && v.kind == TLayoutValue::Number)
        SetInterval(static_cast<unsigned>(v.number));
    else if (name == u"Enabled")
        SetEnabled(v.is_true());
    else
        return TComponent::SetLayoutProperty(name, v);
    return true;
}

bool TTimer::SetLayoutEvent(const String& name, const THandler& h) {
    if (name == u"OnTimer") {
        const bool ok = bind_handler(OnTimer, h);
        update();
        return ok;
    }
    return TComponent::SetLayoutEvent(name, h);
}
