#include "platform/vcl/vcl_testing_layout.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>

#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/vcl_testing.h"

namespace {

std::string utf8(const String& s) { return qstr(s).toStdString(); }

// Controls whose own area is a frame or a backdrop: others lie on them by design.
bool is_backdrop(const TControl* c) {
    static const char16_t* const kinds[] = {u"TBevel",       u"TShape",    u"TImage", u"TGroupBox",
                                            u"TPageControl", u"TTabSheet", u"TPanel"};
    const String name = c->ClassName();
    for (const char16_t* k : kinds)
        if (name == k)
            return true;
    return false;
}

// What a control covers in its parent: a label only its text (a label's box is often laid
// wider than its text, as room for longer texts), any other control its whole box.
QRect covered(QWidget* w) {
    auto* label = qobject_cast<QLabel*>(w);
    if (!label || label->text().isEmpty())
        return w->geometry();
    const QRect room = label->contentsRect();
    const QFontMetrics fm(label->font());
    const int flags = (label->wordWrap() ? Qt::TextWordWrap : 0) | static_cast<int>(label->alignment());
    const QRect text = fm.boundingRect(room, flags, label->text()).intersected(room);
    return text.translated(w->pos());
}

// The rectangle in the coordinates of the form's client area.
QRect rect_in_form(QWidget* w, QWidget* client) {
    const QRect r = covered(w);
    return QRect(w->parentWidget()->mapTo(client, r.topLeft()), r.size());
}

// What the window system holds for a window on a real X display, read back from the server
// once the window is in view; null elsewhere, where the toolkit's own rendering is what shows.
// A busy server may take long to expose a window just shown: the wait is generous.
QImage shown_window(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !handle || !window->isVisible())
        return {};
    window->raise();
    wait_until([handle] { return handle->isExposed(); }, 60000);
    // The raise may make the window active a moment later, on a busy machine after the first
    // picture: it repaints its focus frames then. The picture is the one that two passes in a
    // row agree on, taken when the events so far have changed nothing more, so that what the
    // controls draw next (with no event between) is drawn in the same state.
    QImage last;
    for (int pass = 0; pass < 50; ++pass) {
        window->repaint();
        QApplication::processEvents();
        QScreen* screen = handle->screen();
        if (!screen || !handle->isExposed())
            return {};
        QImage now = screen->grabWindow(window->winId(), 0, 0, window->width(), window->height())
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32);
        if (now == last)
            return now;
        last = std::move(now);
    }
    return last;
}

// The screenshot as the user sees the form: from the X server where there is one.
bool write_screenshot(TForm* form, const std::string& path) {
    const QImage shown = widget_of(form) ? shown_window(widget_of(form)) : QImage();
    return shown.isNull() ? grab_to_png(form, path) : shown.save(QString::fromStdString(path), "PNG");
}

class TAuditor {
public:
    TAuditor(TForm* form, const TLayoutAudit& audit) : form_(form), audit_(audit), client_(client_of(form)) {}

    std::vector<std::string> run() {
        if (!client_)
            return {};
        walk(form_);
        check_bands();
        if (audit_.drawn_shape)
            check_drawn_shape(*audit_.drawn_shape);
        return std::move(findings_);
    }

private:
    void report(const TControl* c, const std::string& fault) {
        const String name = c->Name().empty() ? c->ClassName() : c->Name();
        findings_.push_back(utf8(form_->ClassName()) + " [" + audit_.state + "] " + utf8(name) + ": " + fault);
    }

    static bool shown(const TControl* c) {
        const QWidget* w = widget_of(c);
        return c->Visible() && w && w->isVisible();
    }

    void walk(const TWinControl* parent) {
        std::vector<TControl*> seen;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            // A control laid wholly beyond the form's edges (a wizard's later page) is not in view.
            if (!shown(c) || !rect_in_form(widget_of(c), client_).intersects(client_->rect()))
                continue;
            // An empty label shows nothing that could be cut or crowded.
            if (auto* label = qobject_cast<QLabel*>(widget_of(c)); label && label->text().isEmpty())
                continue;
            check_text(c);
            check_edges(c);
            check_colour(c);
            for (TControl* other : seen) {
                check_overlap(c, other);
                check_neighbour(c, other);
                check_button_row(c, other);
            }
            seen.push_back(c);
            if (auto* w = dynamic_cast<TWinControl*>(c))
                walk(w);
        }
    }

    void check_text(const TControl* c) {
        QWidget* w = widget_of(c);
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            check_label(c, *label, fm);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            check_button(c, *button, fm);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            const int need = fm.horizontalAdvance(box->title()) + 2 * fm.averageCharWidth();
            if (!box->title().isEmpty() && need > box->width())
                report(c, "title needs " + std::to_string(need) + " px, has " + std::to_string(box->width()));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->height() < fm.height())
                report(c, "text " + std::to_string(fm.height()) + " px high in " + std::to_string(combo->height()));
            // The grey text of a box with nothing chosen, beside the arrow.
            const QString hint = combo->placeholderText();
            const int room = combo->width() - combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 8;
            if (combo->currentIndex() < 0 && !hint.isEmpty() && fm.horizontalAdvance(hint) > room)
                report(c, "hint needs " + std::to_string(fm.horizontalAdvance(hint)) + " px wide, has " +
                              std::to_string(room) + " (\"" + hint.left(40).toStdString() + "\")");
        }
    }

    void check_label(const TControl* c, const QLabel& label, const QFontMetrics& fm) {
        const QString text = label.text();
        if (text.isEmpty())
            return;
        const QRect room = label.contentsRect();
        const int flags = label.wordWrap() ? Qt::TextWordWrap : 0;
        const QRect need = fm.boundingRect(QRect(0, 0, label.wordWrap() ? room.width() : 1 << 20, 1 << 20),
                                           flags | Qt::AlignLeft | Qt::AlignTop, text);
        int widest = 0; // a line's advance, which is what the layout measured
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line));
        if (!label.wordWrap() && widest > room.width())
            report(c, "text needs " + std::to_string(widest) + " px wide, has " + std::to_string(room.width()) +
                          " (\"" + text.left(40).toStdString() + "\")");
        if (label.wordWrap() && need.width() > room.width() + 1)
            report(c, "text needs " + std::to_string(need.width()) + " px wide, has " + std::to_string(room.width()) +
                          " (\"" + text.left(40).toStdString() + "\")");
        if (need.height() > room.height() + 1)
            report(c, "text needs " + std::to_string(need.height()) + " px high, has " + std::to_string(room.height()) +
                          " (\"" + text.left(40).toStdString() + "\")");
    }

    void check_button(const TControl* c, const QAbstractButton& button, const QFontMetrics& fm) {
        QString text = button.text();
        text.remove(QLatin1Char('&'));
        if (text.isEmpty())
            return;
        const QRect lines = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft, text);
        int need_w = lines.width();
        int need_h = lines.height();
        const QStyle* style = button.style();
        if (qobject_cast<const QCheckBox*>(&button) || qobject_cast<const QRadioButton*>(&button)) {
            const bool check = qobject_cast<const QCheckBox*>(&button) != nullptr;
            need_w += style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth) +
                      style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing);
        } else {
            // A push button's caption keeps clear of its frame on both sides.
            need_w += 2 * style->pixelMetric(QStyle::PM_ButtonMargin) / 2 + 4;
            need_h += 4;
        }
        if (!button.icon().isNull())
            need_w += button.iconSize().width() + 4;
        if (need_w > button.width())
            report(c, "caption needs " + std::to_string(need_w) + " px wide, has " + std::to_string(button.width()) +
                          " (\"" + text.left(40).toStdString() + "\")");
        if (need_h > button.height())
            report(c, "caption needs " + std::to_string(need_h) + " px high, has " + std::to_string(button.height()) +
                          " (\"" + text.left(40).toStdString() + "\")");
    }

    // The colour a widget shows behind its content: its own fill, else what lies under it.
    static QColor backdrop(const QWidget* w) {
        for (; w; w = w->parentWidget())
            if (w->autoFillBackground() || w->isWindow())
                return w->palette().color(w->backgroundRole());
        return {};
    }

    // A control that fills its area with another colour than its parent's shows as a strip.
    void check_colour(const TControl* c) {
        const QWidget* w = widget_of(c);
        if (is_backdrop(c) || !w->autoFillBackground() || !w->parentWidget() || c->Name() == u"pBalloonText")
            return;
        const QColor own = w->palette().color(w->backgroundRole());
        const QColor under = backdrop(w->parentWidget());
        if (own.alpha() != 0 && own != under)
            report(c, "paints " + own.name().toStdString() + " on its parent's " + under.name().toStdString());
    }

    void check_edges(const TControl* c) {
        if (is_backdrop(c))
            return;
        const QRect r = rect_in_form(widget_of(c), client_);
        const int right_room = client_->width() - (r.x() + r.width());
        const int bottom_room = client_->height() - (r.y() + r.height());
        if (right_room < audit_.gap)
            report(c, "ends " + std::to_string(right_room) + " px from the right edge");
        if (bottom_room < audit_.gap)
            report(c, "ends " + std::to_string(bottom_room) + " px from the bottom edge");
        if (r.x() < 0 || r.y() < 0)
            report(c, "starts outside the form at " + std::to_string(r.x()) + "," + std::to_string(r.y()));
        else if (r.x() < audit_.gap || r.y() < audit_.gap)
            report(c, "starts " + std::to_string(std::min(r.x(), r.y())) + " px from the form's " +
                          (r.x() < audit_.gap ? "left" : "top") + " edge");
    }

    // Two controls side by side or one above the other that leave less than the layout gap
    // between them read as one (a caption run into its box).
    void check_neighbour(const TControl* a, const TControl* b) {
        if (is_backdrop(a) || is_backdrop(b) || designed(a, b) || under_balloon(a, b) || a->Parent() != b->Parent())
            return;
        const QRect ra = covered(widget_of(a));
        const QRect rb = covered(widget_of(b));
        if (ra.intersects(rb))
            return; // an overlap, named as one
        const bool side_by_side = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
        const bool stacked = ra.left() <= rb.right() && rb.left() <= ra.right();
        int apart = -1;
        if (side_by_side)
            apart = std::max(rb.left() - ra.right(), ra.left() - rb.right()) - 1;
        else if (stacked)
            apart = std::max(rb.top() - ra.bottom(), ra.top() - rb.bottom()) - 1;
        // A caption beside its box needs more air than lines above one another.
        const int needed = side_by_side ? 2 * audit_.gap : audit_.gap;
        if (apart >= 0 && apart < needed)
            report(a, "touches " + utf8(b->Name()) + " (" + std::to_string(apart) + " px apart)");
    }

    // Push buttons in one row: one height, and one width where each caption fits the narrower.
    void check_button_row(const TControl* a, const TControl* b) {
        auto* ba = qobject_cast<QPushButton*>(widget_of(a));
        auto* bb = qobject_cast<QPushButton*>(widget_of(b));
        if (!ba || !bb || a->Parent() != b->Parent())
            return;
        const QRect ra = ba->geometry();
        const QRect rb = bb->geometry();
        if (std::abs(ra.center().y() - rb.center().y()) > std::min(ra.height(), rb.height()) / 2)
            return; // not one row
        const auto need = [](const QPushButton* button) {
            QString text = button->text();
            text.remove(QLatin1Char('&'));
            return QFontMetrics(button->font()).horizontalAdvance(text) +
                   2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin) + 4;
        };
        const int narrower = std::min(ra.width(), rb.width());
        const std::string sizes = std::to_string(ra.width()) + "x" + std::to_string(ra.height()) + " beside " +
                                  utf8(b->Name()) + " " + std::to_string(rb.width()) + "x" +
                                  std::to_string(rb.height());
        if (ra.height() != rb.height() || ra.top() != rb.top())
            report(a, "button row of two heights or tops: " + sizes);
        else if (ra.width() != rb.width() && need(ba) <= narrower && need(bb) <= narrower)
            report(a, "button row of two widths for captions that fit one: " + sizes);
    }

    // A band across the whole client area with nothing in it, taller than the audit allows.
    void check_bands() {
        if (audit_.max_band <= 0)
            return;
        std::vector<std::pair<int, int>> spans;
        for (int i = 0; i < form_->ControlCount(); ++i) {
            TControl* c = form_->Controls(i);
            auto* label = qobject_cast<QLabel*>(widget_of(c));
            // A label set at the bottom of its box keeps the box for its longest text, its
            // words close to what follows.
            const bool reserved = std::find(audit_.reserved_room.begin(), audit_.reserved_room.end(), c->Name()) !=
                                      audit_.reserved_room.end() ||
                                  (label && (label->alignment() & Qt::AlignBottom));
            if (!reserved && (!shown(c) || (label && label->text().isEmpty())))
                continue;
            const QRect r = reserved ? widget_of(c)->geometry() : rect_in_form(widget_of(c), client_);
            spans.emplace_back(r.top(), r.bottom() + 1);
        }
        if (spans.empty())
            return;
        std::sort(spans.begin(), spans.end());
        int reached = 0;
        for (const auto& [top, bottom] : spans) {
            if (top - reached > audit_.max_band)
                findings_.push_back(utf8(form_->ClassName()) + " [" + audit_.state + "] form: nothing from " +
                                    std::to_string(reached) + " to " + std::to_string(top) + " px, a band " +
                                    std::to_string(top - reached) + " px high");
            reached = std::max(reached, bottom);
        }
        if (client_->height() - reached > audit_.max_band)
            findings_.push_back(utf8(form_->ClassName()) + " [" + audit_.state + "] form: nothing below " +
                                std::to_string(reached) + " px, a band " + std::to_string(client_->height() - reached) +
                                " px high");
    }

    bool designed(const TControl* a, const TControl* b) const {
        for (const auto& [x, y] : audit_.designed_overlaps)
            if ((a->Name() == x && b->Name() == y) || (a->Name() == y && b->Name() == x))
                return true;
        return false;
    }

    // A control the balloon covers in part lies under its text by design.
    bool under_balloon(const TControl* a, const TControl* b) const {
        if (!audit_.drawn_shape)
            return false;
        const TDrawnShape& shape = *audit_.drawn_shape;
        const auto hid = [&](const TControl* c) {
            return std::find(shape.hidden.begin(), shape.hidden.end(), c->Name()) != shape.hidden.end();
        };
        return (a->Name() == shape.text_control && hid(b)) || (b->Name() == shape.text_control && hid(a));
    }

    void check_overlap(const TControl* a, const TControl* b) {
        if (is_backdrop(a) || is_backdrop(b) || designed(a, b) || under_balloon(a, b))
            return;
        const QRect ra = covered(widget_of(a));
        const QRect rb = covered(widget_of(b));
        if (ra.intersects(rb))
            report(a, "overlaps " + utf8(b->Name()) + " by " + std::to_string(ra.intersected(rb).width()) + "x" +
                          std::to_string(ra.intersected(rb).height()) + " px");
    }

    // The shape as drawn.
    static QPainterPath shape_path(const TDrawnShape& shape) {
        QPainterPath path;
        const TRect& b = shape.box;
        path.addRoundedRect(QRectF(b.Left, b.Top, b.Width(), b.Height()), shape.corner / 2.0, shape.corner / 2.0);
        if (shape.pointer.size() >= 3) {
            QPolygonF polygon;
            for (const TPoint& p : shape.pointer)
                polygon << QPointF(p.x, p.y);
            polygon << polygon.front();
            QPainterPath pointer;
            pointer.addPolygon(polygon);
            path = path.united(pointer);
        }
        return path;
    }

    // With its outline pen and a pixel of smoothing around it.
    static QPainterPath painted_path(const QPainterPath& path) {
        QPainterPathStroker pen;
        pen.setWidth(3);
        return path.united(pen.createStroke(path));
    }

    TControl* child_named(const String& name) const {
        for (int i = 0; i < form_->ControlCount(); ++i)
            if (form_->Controls(i)->Name() == name)
                return form_->Controls(i);
        return nullptr;
    }

    // A balloon may hide what it covers; anything else it hides, or paints over, is lost to
    // the user while it shows (a band of the dialog blanked around it).
    void check_drawn_shape(const TDrawnShape& shape) {
        const QPainterPath outline = shape_path(shape);
        const QRect bounds = outline.boundingRect().toAlignedRect();
        const QPainterPath path = painted_path(outline);
        if (!client_->rect().adjusted(audit_.gap, audit_.gap, -audit_.gap, -audit_.gap).contains(bounds))
            findings_.push_back(utf8(form_->ClassName()) + " [" + audit_.state + "] balloon: reaches " +
                                std::to_string(bounds.left()) + "," + std::to_string(bounds.top()) + " to " +
                                std::to_string(bounds.right()) + "," + std::to_string(bounds.bottom()) +
                                ", past the form's edges less the gap (" + std::to_string(client_->width()) + "x" +
                                std::to_string(client_->height()) + ")");
        for (const String& name : shape.hidden) {
            TControl* c = child_named(name);
            if (c && !path.intersects(QRectF(rect_in_form(widget_of(c), client_))))
                report(c, "hidden under the balloon, which does not reach it");
        }
        const QImage seen = shown_picture();
        for (int i = 0; i < form_->ControlCount(); ++i) {
            TControl* c = form_->Controls(i);
            auto* label = qobject_cast<QLabel*>(widget_of(c));
            // A control the balloon reaches is hidden whole while it shows; one it does not
            // reach at all was named above.
            if (shown(c) && c->Name() != shape.text_control && !(label && label->text().isEmpty()))
                check_painted(c, path, seen, above(c, shape));
        }
    }

    // What the form's client area shows.
    QImage shown_picture() const {
        const QPoint at = client_->mapTo(client_->window(), QPoint(0, 0));
        const QImage window = shown_window(client_->window());
        if (!window.isNull())
            return window.copy(QRect(at, client_->size()));
        return client_->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // What the form's other controls, stacked over this one, cover of it by design; the
    // shape's text is not one of them, as it must stay inside the shape.
    QRegion above(const TControl* c, const TDrawnShape& shape) const {
        QWidget* w = widget_of(c);
        QRegion region;
        const QObjectList& stack = w->parentWidget()->children();
        for (qsizetype i = stack.indexOf(w) + 1; i < stack.size(); ++i) {
            auto* other = qobject_cast<QWidget*>(stack[i]);
            const TControl* oc = other ? control_of_widget(other) : nullptr;
            if (oc && other->isVisible() && oc->Name() != shape.text_control)
                region += QRect(other->parentWidget()->mapTo(client_, other->pos()), other->size());
        }
        return region;
    }

    // The control's own picture against what the form shows where neither the shape nor a
    // control over it reaches.
    void check_painted(const TControl* c, const QPainterPath& path, const QImage& seen, const QRegion& covered_by) {
        QWidget* w = widget_of(c);
        // The control's whole picture, as it showed before the balloon: a cut or a hidden
        // control draws it all here.
        QImage own(w->size(), QImage::Format_ARGB32);
        own.fill(Qt::transparent);
        w->render(&own, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
        const QPoint at = w->parentWidget()->mapTo(client_, w->pos());
        int compared = 0;
        int differ = 0;
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x) {
                const QRgb mine = own.pixel(x, y);
                const QPoint p = at + QPoint(x, y);
                if (qAlpha(mine) != 255 || !seen.rect().contains(p) || covered_by.contains(p) ||
                    path.contains(QPointF(p) + QPointF(0.5, 0.5)))
                    continue;
                ++compared;
                differ += seen.pixel(p) != mine;
            }
        }
        // A caret may blink between the two pictures; a blanked control loses far more.
        if (differ > std::max(20, compared / 50))
            report(c, std::string(shown(c) ? "painted over" : "hidden") + " beside the balloon: " +
                          std::to_string(differ) + " of " + std::to_string(compared) + " px differ from what it draws");
    }

    TForm* form_;
    const TLayoutAudit& audit_;
    QWidget* client_;
    std::vector<std::string> findings_;
};

} // namespace

std::vector<std::string> audit_layout(TForm* form, const TLayoutAudit& audit) {
    if (!form)
        return {"(no form) [" + audit.state + "]: nothing to audit"};
    QApplication::processEvents();
    if (!audit.png_path.empty() && !write_screenshot(form, audit.png_path))
        return {utf8(form->ClassName()) + " [" + audit.state + "]: no screenshot at " + audit.png_path};
    return TAuditor(form, audit).run();
}
