// A month calendar shows its whole face in its own font: the day grid and the buttons of
// its navigation bar, with a condensed family standing in for "Arial Narrow".

#include "tests/platform/vcl/vcl_fixture.h"

#include <QCalendarWidget>
#include <QFontInfo>
#include <QTableView>
#include <QToolButton>

#include "platform/vcl/qt_bridge.h"
#include "platform/vcl/tcalendar.h"
#include "platform/vcl/tform.h"

namespace {

using TCalendarFontTest = TVclTest;

TEST_F(TCalendarFontTest, ASmallCondensedFontReachesTheGridAndTheNavigationBar) {
    auto* form = new TForm(nullptr);
    auto* calendar = new TMonthCalendar(form);
    calendar->SetParent(form);
    calendar->SetAutoSize(true);
    const int usual_width = calendar->Width();
    calendar->Font()->SetName(u"Arial Narrow");
    calendar->Font()->SetSize(6);
    auto* widget = static_cast<QCalendarWidget*>(widget_of(calendar));
    EXPECT_EQ(widget->font().pixelSize(), 8);
    EXPECT_NE(QFontInfo(widget->font()).family().indexOf(u"Condensed"_qs), -1)
        << QFontInfo(widget->font()).family().toStdString();
    const auto buttons = widget->findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.empty());
    for (QToolButton* b : buttons)
        EXPECT_EQ(b->font().pixelSize(), 8) << b->objectName().toStdString();
    auto* grid = widget->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->font().pixelSize(), 8);
    // Auto-sized to the smaller face.
    EXPECT_LT(calendar->Width(), usual_width);
    destroy_object(form);
}

} // namespace
