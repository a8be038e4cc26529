#include "forms/balloon/balloon_hints.h"

#include <initializer_list>
#include <utility>

// The overlap test looks at the balloon as if it were shape 1 (box above the tip, pointer
// down-left): the other shapes are mirrored into it, so one set of comparisons serves all.

bool TBaseForm::Overlaps(int x1, int y1, int x2, int y2) const {
    if (!balloon_label)
        return false;
    const int label_left = balloon_label->Left();
    const int label_top = balloon_label->Top();
    int L = label_left - BALLOON_MARGIN;
    int T = label_top - BALLOON_MARGIN;
    int R = label_left + balloon_label->Width() + BALLOON_MARGIN;
    int B = label_top + balloon_label->Height() + BALLOON_MARGIN;
    int tip_y = balloon_points[1].y;
    int end_x = balloon_points[2].x;
    // Negated, the far edge becomes the near one: the pair swaps as well.
    const auto mirror = [](int& near_edge, int& far_edge, int& a, int& b, int& pointer) {
        std::swap(near_edge, far_edge);
        for (int* v : {&near_edge, &far_edge, &a, &b, &pointer})
            *v = -*v;
    };
    if (balloon_shape == 2 || balloon_shape == 3)
        mirror(L, R, x1, x2, end_x);
    if (balloon_shape == 3 || balloon_shape == 4)
        mirror(T, B, y1, y2, tip_y);
    if ((x1 <= L && x2 <= L) || (y1 <= T && y2 <= T) || (x1 >= R && x2 >= R) || (y1 >= tip_y && y2 >= tip_y))
        return false;
    if (!(y1 >= B && y2 >= B))
        return true;
    // Between the box's bottom and the tip only the pointer can be met: the triangle
    // (L, B), (end_x, B), (L, tip_y), tested at each end of the line.
    const long long dy = tip_y - B;
    const long long dx = end_x - L;
    const auto in_pointer = [&](long long x, long long y) { return (x - L) * dy + (y - B) * dx < dy * dx; };
    return in_pointer(x1, y1) || in_pointer(x2, y2);
}

bool TBaseForm::Overlaps(TControl* control) const {
    if (!control)
        return false;
    const int left = get_left(control);
    const int top = get_top(control);
    const int right = left + control->Width();
    const int bottom = top + control->Height();
    // The edges find a balloon that crosses the control; the centre test one that lies
    // wholly on it.
    return Overlaps(left, top, right, top) || Overlaps(right, top, right, bottom) ||
           Overlaps(left, bottom, right, bottom) || Overlaps(left, top, left, bottom) ||
           Inside(left, top, right, bottom);
}

bool TBaseForm::Inside(int x1, int y1, int x2, int y2) const {
    if (!balloon_label)
        return false;
    const int cx = balloon_label->Left() + balloon_label->Width() / 2;
    const int cy = balloon_label->Top() + balloon_label->Height() / 2;
    return cx >= x1 && cx <= x2 && cy >= y1 && cy <= y2;
}

int get_top(TControl* control) {
    if (!control)
        return 0;
    int top = control->Top();
    if (TWinControl* parent = control->Parent(); parent && is_class(parent, u"TGroupBox"))
        top += parent->Top();
    return top;
}

int get_left(TControl* control) {
    if (!control)
        return 0;
    int left = control->Left();
    if (TWinControl* parent = control->Parent(); parent && is_class(parent, u"TGroupBox"))
        left += parent->Left();
    return left;
}
