#pragma once

// A repeating timer with millisecond precision. Interval 0 never fires. Setting the
// interval or Enabled to the value they already have restarts nothing; Restart does.

#include <memory>

#include "platform/vcl/tobject.h"

class TTimerEngine;

// Tests: while held, no timer ticks by the clock; a test ticks the ones it means to (Tick),
// so that a state the next tick would end is seen however busy the machine is.
void hold_timer_ticks(bool held);

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    String ClassName() const override { return u"TTimer"; }

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Starts the interval afresh from now (enabling the timer).
    void Restart();
    // Milliseconds until the next tick; -1 while the timer does not run.
    int RemainingMs() const;

    TNotifyEvent OnTimer;

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;
    bool SetLayoutEvent(const String& name, const THandler& handler) override;

    // Called by the engine at each tick.
    void Tick();

private:
    void update();

    unsigned interval_ = 1000;
    bool enabled_ = true;
    std::unique_ptr<TTimerEngine> engine_;
};
