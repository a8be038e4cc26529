#pragma once

// A progress bar: a position between Min and Max, drawn as a filled share of the bar.
// A position outside the range is held at its nearer end.

#include "platform/vcl/tcontrol.h"

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    String ClassName() const override { return u"TProgressBar"; }

    int Min() const { return min_; }
    int Max() const { return max_; }
    // A Max below Min is taken as Min.
    void SetMin(int min);
    void SetMax(int max);
    int Position() const { return position_; }
    void SetPosition(int position);

    bool SetLayoutProperty(const String& name, const TLayoutValue& value) override;

private:
    void apply();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};
