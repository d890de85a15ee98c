#include "platform/qxtglobalshortcut.h"

#include "platform/win/globalhotkey.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHash>

// Each shortcut holds one hot key registered for the GUI thread; WM_HOTKEY arrives in that
// thread's queue, where one native event filter hands it to the shortcut whose key it is.

namespace {

struct KeyVirtualKey {
    int key;
    UINT virtualKey;
};

// Qt keys whose virtual key is not their Latin-1 code.
const KeyVirtualKey kSpecialKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE},     {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},    {Qt::Key_Clear, VK_CLEAR},     {Qt::Key_Home, VK_HOME},
    {Qt::Key_End, VK_END},           {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},       {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},     {Qt::Key_Space, VK_SPACE},     {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_NumLock, VK_NUMLOCK},   {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Menu, VK_APPS},
    {Qt::Key_Help, VK_HELP},         {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Plus, VK_OEM_PLUS},   {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Slash, VK_OEM_2},     {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
};

UINT virtualKey(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    for (const KeyVirtualKey& special : kSpecialKeys) {
        if (special.key == key)
            return special.virtualKey;
    }
    // Letters and digits: the virtual key is the character (capital letters).
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return UINT(key);
    return 0;
}

UINT hotKeyModifiers(Qt::KeyboardModifiers modifiers)
{
    UINT native = 0;
    if (modifiers & Qt::ShiftModifier)
        native |= MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        native |= MOD_CONTROL;
    if (modifiers & Qt::AltModifier)
        native |= MOD_ALT;
    if (modifiers & Qt::MetaModifier)
        native |= MOD_WIN;
    return native;
}

class HotKeyFilter : public QAbstractNativeEventFilter {
public:
    static HotKeyFilter& instance()
    {
        static HotKeyFilter filter;
        return filter;
    }

    void add(const platform::win::GlobalHotKey* key, QxtGlobalShortcut* shortcut)
    {
        if (!installed_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            installed_ = true;
        }
        holders_.insert(key, shortcut);
    }
    void remove(const platform::win::GlobalHotKey* key) { holders_.remove(key); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG& msg = *static_cast<const MSG*>(message);
        for (auto it = holders_.cbegin(); it != holders_.cend(); ++it) {
            if (it.key()->isActivation(msg)) {
                emit it.value()->activated();
                return true;
            }
        }
        return false;
    }

private:
    QHash<const platform::win::GlobalHotKey*, QxtGlobalShortcut*> holders_;
    bool installed_ = false;
};

} // namespace

class QxtGlobalShortcut::Private {
public:
    QKeySequence sequence;
    platform::win::GlobalHotKey hotKey;
};

QxtGlobalShortcut::QxtGlobalShortcut(QObject* parent) : QObject(parent), d(new Private) {}

QxtGlobalShortcut::~QxtGlobalShortcut()
{
    unsetShortcut();
}

QKeySequence QxtGlobalShortcut::shortcut() const
{
    return d->sequence;
}

bool QxtGlobalShortcut::isRegistered() const
{
    return d->hotKey.isRegistered();
}

void QxtGlobalShortcut::unsetShortcut()
{
    HotKeyFilter::instance().remove(&d->hotKey);
    d->hotKey.unregisterKey();
    d->sequence = QKeySequence();
}

bool QxtGlobalShortcut::setShortcut(const QKeySequence& shortcut)
{
    unsetShortcut();
    d->sequence = shortcut;
    if (shortcut.isEmpty())
        return false;
    const int combined = shortcut[0];
    const UINT key = virtualKey(combined & ~Qt::KeyboardModifierMask);
    if (key == 0)
        return false;
    if (!d->hotKey.registerKey(
            hotKeyModifiers(Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask)), key))
        return false;
    HotKeyFilter::instance().add(&d->hotKey, this);
    return true;
}
