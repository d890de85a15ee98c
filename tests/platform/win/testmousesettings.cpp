// Mouse speed, wheel scroll lines and double-click time are set and read back; the original
// values are put back afterwards.
#include "win32test.h"

#include "platform/win/mousesystemsettings.h"

#include <optional>

namespace pw = platform::win;

namespace {

// Windows gives back what was set. Wine takes some values without storing them (it reads back
// 0 or its default); there the difference is noted instead of failing.
void checkReadBack(const char* setting, int set, std::optional<int> readBack)
{
    CHECK(readBack.has_value());
    if (*readBack == set)
        return;
    if (win32test::underWine()) {
        win32test::note(std::string("Wine reads back ") + std::to_string(*readBack) + " for the "
                        + setting + " after setting " + std::to_string(set));
        return;
    }
    CHECK_EQUAL(*readBack, set);
}

// A value other than the current one, so that reading it back shows the write.
int otherThan(std::optional<int> current, int wanted, int alternative)
{
    return current == wanted ? alternative : wanted;
}

} // namespace

WIN32_TEST(mouseSpeedIsSetAndReadBack)
{
    const std::optional<int> original = pw::mouseSpeed();
    CHECK(original.has_value());
    const int speed = otherThan(original, 15, 5);
    CHECK(pw::setMouseSpeed(speed));
    checkReadBack("mouse speed", speed, pw::mouseSpeed());
    pw::setMouseSpeed(*original > 0 ? *original : 10);
}

WIN32_TEST(wheelScrollLinesAreSetAndReadBack)
{
    const std::optional<int> original = pw::wheelScrollLines();
    CHECK(original.has_value());
    const int lines = otherThan(original, 7, 5);
    CHECK(pw::setWheelScrollLines(lines));
    checkReadBack("wheel scroll lines", lines, pw::wheelScrollLines());
    pw::setWheelScrollLines(*original);
}

WIN32_TEST(doubleClickTimeIsSetAndReadBack)
{
    const int original = pw::doubleClickTime();
    const int time = otherThan(original, 340, 410);
    CHECK(pw::setDoubleClickTime(time));
    checkReadBack("double-click time", time, pw::doubleClickTime());
    // Zero would ask Windows for its default: the core refuses it, like negative times.
    CHECK(!pw::setDoubleClickTime(0));
    CHECK(!pw::setDoubleClickTime(-1));
    pw::setDoubleClickTime(original);
}
