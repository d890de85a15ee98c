/*
 * Parses and carries out the page's window commands on a native window handle: parseMove reads the
 * four integers of a move request, move applies them, startSystemMove hands dragging to the
 * platform, and toggleMinimized runs the document write-out before minimising or restoring.
 */
#include "windowcommands.h"

#include "cef/cef_task.h"
#include "platform/windowplacement.h"

namespace windowcommands {
namespace {

// Reads an integer the way a text stream does: white space, an optional sign, digits.
bool readInteger(const QString& text, int& position, int& value)
{
    // Example: "  -12,5" from position 0 skips two spaces, reads "-12", sets value -12 and leaves
    // position on the comma; a lone sign or a number too large for int returns false with position
    // unchanged.
    int index = position;
    while (index < text.size() && text.at(index).isSpace())
        ++index;
    const int start = index;
    if (index < text.size() && (text.at(index) == '-' || text.at(index) == '+'))
        ++index;
    const int digitsStart = index;
    while (index < text.size() && text.at(index).isDigit())
        ++index;
    if (index == digitsStart)
        return false;
    bool ok = false;
    value = text.mid(start, index - start).toInt(&ok);
    if (!ok)
        return false;
    position = index;
    return true;
}

} // namespace

std::optional<QVector<int>> parseMove(const QString& request)
{
    // The character after "moveWindow" is skipped whatever it is; "moveWindow 10, -5, 800,600"
    // yields 10, -5, 800, 600, because readInteger skips the spaces.
    const int prefixLength = 11; // "moveWindow" and one separator of any kind
    if (!request.startsWith(QLatin1String("moveWindow")) || request.size() < prefixLength)
        return std::nullopt;
    QVector<int> values;
    int position = prefixLength;
    int value = 0;
    while (readInteger(request, position, value)) {
        values.append(value);
        // At most one comma is taken between numbers, so "1,,2" stops after 1; a fifth number
        // fails the count check.
        if (position < request.size() && request.at(position) == ',')
            ++position;
    }
    if (values.size() != 4)
        return std::nullopt;
    return values;
}

void move(CefWindowHandle handle, const QVector<int>& values)
{
    const platform::ShowState state = platform::windowShowState(handle);
    // The window is restored at its current top-left corner with only the width and height; dx and
    // dy are ignored here.
    if (state == platform::ShowState::Maximized || state == platform::ShowState::Minimized) {
        const QRect rect = platform::windowRect(handle);
        platform::restoreWindowTo(handle, QRect(rect.topLeft(), QSize(values[2], values[3])));
        return;
    }
    platform::moveWindowBy(handle, values[0], values[1], values[2], values[3]);
}

bool startSystemMove(CefWindowHandle handle)
{
    return platform::startSystemMove(handle);
}

void toggleMinimized(CefWindowHandle handle, const std::function<void()>& writeOut)
{
    Q_ASSERT(CefCurrentlyOn(TID_UI));
    // The UI thread is the GUI thread here, so the write-out cannot overlap other document use.
    if (writeOut)
        writeOut();
    // The write-out has already run, so it runs on a restore as well as on a minimise.
    if (platform::windowShowState(handle) == platform::ShowState::Minimized)
        platform::restoreWindow(handle);
    else
        platform::minimizeWindow(handle);
}

} // namespace windowcommands
