#include "platform/nativeshortcut.h"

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

class HotKeyShortcut;

class HotKeyFilter : public QAbstractNativeEventFilter {
public:
    static HotKeyFilter& instance()
    {
        static HotKeyFilter filter;
        return filter;
    }

    void add(const platform::win::GlobalHotKey* key, HotKeyShortcut* shortcut)
    {
        if (!installed_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            installed_ = true;
        }
        holders_.insert(key, shortcut);
    }
    void remove(const platform::win::GlobalHotKey* key) { holders_.remove(key); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override;

private:
    QHash<const platform::win::GlobalHotKey*, HotKeyShortcut*> holders_;
    bool installed_ = false;
};

class HotKeyShortcut : public platform::NativeShortcut {
public:
    explicit HotKeyShortcut(std::function<void()> activated) : activated_(std::move(activated)) {}
    ~HotKeyShortcut() override { release(); }

    void activate() const { activated_(); }
    bool isHeld() const override { return hotKey_.isRegistered(); }

    bool grab(int keyCombination) override
    {
        const UINT key = virtualKey(keyCombination & ~Qt::KeyboardModifierMask);
        if (key == 0)
            return false;
        if (!hotKey_.registerKey(
                hotKeyModifiers(Qt::KeyboardModifiers(keyCombination & Qt::KeyboardModifierMask)), key))
            return false;
        HotKeyFilter::instance().add(&hotKey_, this);
        return true;
    }

    void release() override
    {
        HotKeyFilter::instance().remove(&hotKey_);
        hotKey_.unregisterKey();
    }

private:
    std::function<void()> activated_;
    platform::win::GlobalHotKey hotKey_;
};

bool HotKeyFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG& msg = *static_cast<const MSG*>(message);
    for (auto it = holders_.cbegin(); it != holders_.cend(); ++it) {
        if (it.key()->isActivation(msg)) {
            it.value()->activate();
            return true;
        }
    }
    return false;
}

} // namespace

std::unique_ptr<platform::NativeShortcut> platform::NativeShortcut::create(std::function<void()> activated)
{
    return std::make_unique<HotKeyShortcut>(std::move(activated));
}

platform::NativeShortcut::Reach platform::NativeShortcut::reach()
{
    return Reach::Everywhere;
}
