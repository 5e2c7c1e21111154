// Where a window goes when its designed place is not wholly on the screen.

#include <gtest/gtest.h>

#include "ui/platform/screen_placement.h"

namespace {

// Position and size are checked separately for each direction, so a window too tall for the screen
// still keeps its x and width.
TEST(PlaceOnScreen, MovesAWindowByTheLeastAmountAndShrinksItOnlyWhenLargerThanTheScreen) {
    const QRect screen(0, 0, 900, 550);
    const QRect belowPanel(0, 30, 900, 520);  // a panel along the top
    // Rectangles are x, y, width, height. Past the bottom: 114 + 486 = 600 is 50 more than 550, so
    // y becomes 64. Past the right: 300 + 698 = 998 is 98 more than 900, so x becomes 202.
    const struct {
        QRect frame;
        QRect available;
        QRect placed;
        const char* what;
    } cases[] = {
        {{192, 114, 698, 400}, screen, {192, 114, 698, 400}, "wholly on screen: stays"},
        {{192, 114, 698, 486}, screen, {192, 64, 698, 486}, "past the bottom: moved up"},
        {{300, 10, 698, 486}, screen, {202, 10, 698, 486}, "past the right edge: moved left"},
        {{-50, -20, 698, 486}, screen, {0, 0, 698, 486}, "above and left of the screen: moved in"},
        {{192, 10, 698, 486}, belowPanel, {192, 30, 698, 486}, "under a panel: moved below it"},
        {{192, 114, 1392, 972}, screen, {0, 0, 900, 550}, "larger than the screen: shrunk to it"},
        {{192, 114, 698, 972}, screen, {192, 0, 698, 550}, "taller only: keeps its width and column"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceOnScreen(c.frame, c.available), c.placed) << c.what;
}

}  // namespace
