#include "platform/nativeshortcut.h"

#include "platform/linux/kglobalaccelshortcut_linux.h"
#include "platform/session.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHash>
#include <QVector>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

// Each shortcut grabs its key on the root window through Qt's own X connection, once for
// every combination of the lock keys (Num Lock, Caps Lock, Scroll Lock), since the server
// matches a grab's modifiers exactly. The key presses then reach Qt's connection, where one
// native event filter hands them to the shortcut that holds the key.

namespace {

// The modifiers a shortcut is told apart by; the lock modifiers are left out.
constexpr quint16 kShortcutModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL
                                       | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

struct NativeKey {
    xcb_keycode_t keyCode = 0;
    quint16 modifiers = 0;
    bool operator==(const NativeKey& other) const
    {
        return keyCode == other.keyCode && modifiers == other.modifiers;
    }
};

uint qHash(const NativeKey& key, uint seed = 0)
{
    return ::qHash((uint(key.keyCode) << 16) | key.modifiers, seed);
}

struct KeySymName {
    int key;
    KeySym symbol;
};

// Qt keys whose X key symbol is not their Latin-1 code.
const KeySymName kSpecialKeys[] = {
    {Qt::Key_Escape, XK_Escape},       {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_ISO_Left_Tab}, {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Return, XK_Return},       {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},       {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Pause, XK_Pause},         {Qt::Key_Print, XK_Print},
    {Qt::Key_SysReq, XK_Sys_Req},      {Qt::Key_Clear, XK_Clear},
    {Qt::Key_Home, XK_Home},           {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},           {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},         {Qt::Key_Down, XK_Down},
    {Qt::Key_PageUp, XK_Prior},        {Qt::Key_PageDown, XK_Next},
    {Qt::Key_CapsLock, XK_Caps_Lock},  {Qt::Key_NumLock, XK_Num_Lock},
    {Qt::Key_ScrollLock, XK_Scroll_Lock}, {Qt::Key_Menu, XK_Menu},
    {Qt::Key_Help, XK_Help},
};

KeySym keySymbol(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    for (const KeySymName& special : kSpecialKeys) {
        if (special.key == key)
            return special.symbol;
    }
    // Latin-1 keys: Qt's key code is the character, as is X's key symbol.
    if (key >= 0x20 && key <= 0xff)
        return KeySym(key);
    return NoSymbol;
}

quint16 nativeModifiers(Qt::KeyboardModifiers modifiers)
{
    quint16 native = 0;
    if (modifiers & Qt::ShiftModifier)
        native |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        native |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        native |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        native |= XCB_MOD_MASK_4;
    return native;
}

// The modifier bit the server currently gives a lock key; 0 when the key sets none.
quint16 modifierOfKey(Display* display, KeySym symbol)
{
    const KeyCode keyCode = XKeysymToKeycode(display, symbol);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return 0;
    quint16 mask = 0;
    for (int modifier = 0; modifier < 8 && keyCode != 0; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == keyCode)
                mask = quint16(1u << modifier);
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// Every combination of the lock modifiers, the empty one first.
QVector<quint16> lockVariants(Display* display)
{
    QVector<quint16> locks{XCB_MOD_MASK_LOCK};
    for (KeySym symbol : {KeySym(XK_Num_Lock), KeySym(XK_Scroll_Lock)}) {
        const quint16 mask = modifierOfKey(display, symbol);
        if (mask != 0 && !(mask & kShortcutModifiers) && !locks.contains(mask))
            locks.append(mask);
    }
    QVector<quint16> variants{0};
    for (quint16 lock : locks) {
        const int count = variants.size();
        for (int i = 0; i < count; ++i)
            variants.append(variants.at(i) | lock);
    }
    return variants;
}

class X11Shortcut;

class ShortcutRegistry : public QAbstractNativeEventFilter {
public:
    static ShortcutRegistry& instance()
    {
        static ShortcutRegistry registry;
        return registry;
    }

    bool isTaken(const NativeKey& key, const X11Shortcut* by) const
    {
        const X11Shortcut* holder = holders_.value(key);
        return holder && holder != by;
    }
    void add(const NativeKey& key, X11Shortcut* shortcut)
    {
        if (!filterInstalled_ && QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            filterInstalled_ = true;
        }
        holders_.insert(key, shortcut);
    }
    void remove(const NativeKey& key) { holders_.remove(key); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override;

private:
    QHash<NativeKey, X11Shortcut*> holders_;
    bool filterInstalled_ = false;
};

class X11Shortcut : public platform::NativeShortcut {
public:
    explicit X11Shortcut(std::function<void()> activated) : activated_(std::move(activated)) {}
    ~X11Shortcut() override { release(); }

    void activate() const { activated_(); }
    bool isHeld() const override { return !grabbedVariants_.isEmpty(); }

    bool grab(int keyCombination) override
    {
        if (!QX11Info::isPlatformX11())
            return false;
        const KeySym symbol = keySymbol(keyCombination & ~Qt::KeyboardModifierMask);
        const KeyCode keyCode = symbol == NoSymbol ? 0 : XKeysymToKeycode(QX11Info::display(), symbol);
        if (keyCode == 0)
            return false;
        const NativeKey wanted{xcb_keycode_t(keyCode),
                               nativeModifiers(Qt::KeyboardModifiers(keyCombination & Qt::KeyboardModifierMask))};
        if (ShortcutRegistry::instance().isTaken(wanted, this))
            return false;
        return grabVariants(wanted);
    }

    void release() override
    {
        if (grabbedVariants_.isEmpty())
            return;
        if (QX11Info::isPlatformX11()) {
            xcb_connection_t* connection = QX11Info::connection();
            for (quint16 modifiers : qAsConst(grabbedVariants_))
                xcb_ungrab_key(connection, key_.keyCode, QX11Info::appRootWindow(), modifiers);
            xcb_flush(connection);
        }
        grabbedVariants_.clear();
        ShortcutRegistry::instance().remove(key_);
    }

private:
    // Grabs the key for every lock variant; all or none. The key is set first, so that a
    // refused variant gives up the ones of this key already grabbed.
    bool grabVariants(const NativeKey& wanted)
    {
        key_ = wanted;
        xcb_connection_t* connection = QX11Info::connection();
        const xcb_window_t root = QX11Info::appRootWindow();
        for (quint16 locks : lockVariants(QX11Info::display())) {
            const quint16 modifiers = key_.modifiers | locks;
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(connection, 1, root, modifiers, key_.keyCode,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Checked: a key another client holds comes back here as BadAccess, instead of
            // reaching Qt's error output.
            if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                free(error);
                release();
                return false;
            }
            grabbedVariants_.append(modifiers);
        }
        ShortcutRegistry::instance().add(key_, this);
        return true;
    }

    std::function<void()> activated_;
    NativeKey key_;
    // The modifier sets grabbed for key_; empty while no key is held.
    QVector<quint16> grabbedVariants_;
};

bool ShortcutRegistry::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* keyEvent = static_cast<const xcb_key_press_event_t*>(message);
    const NativeKey key{keyEvent->detail, quint16(keyEvent->state & kShortcutModifiers)};
    X11Shortcut* holder = holders_.value(key);
    if (!holder || keyEvent->event != QX11Info::appRootWindow())
        return false;
    if (type == XCB_KEY_PRESS)
        holder->activate();
    return true;
}

} // namespace

namespace {

// Shortcuts of a desktop that offers none: nothing can be taken.
class NoShortcut : public platform::NativeShortcut {
public:
    bool grab(int) override { return false; }
    void release() override {}
    bool isHeld() const override { return false; }
};

enum class Backend { X11Grabs, KGlobalAccel, Unavailable };

// An X session keeps its key grabs. In a Wayland session the desktop's shortcut service comes
// first; X key grabs are the fallback for a program with X windows.
Backend backend()
{
    const platform::DisplayServer server = platform::currentSession().server;
    const bool wayland = server == platform::DisplayServer::XWayland
                         || server == platform::DisplayServer::Wayland;
    if (wayland && platform::KGlobalAccelShortcut::isAvailable())
        return Backend::KGlobalAccel;
    if (QX11Info::isPlatformX11())
        return Backend::X11Grabs;
    return Backend::Unavailable;
}

} // namespace

platform::NativeShortcut::Reach platform::NativeShortcut::reach()
{
    switch (backend()) {
    case Backend::KGlobalAccel:
        return Reach::Everywhere;
    case Backend::X11Grabs:
        return currentSession().server == DisplayServer::X11 ? Reach::Everywhere : Reach::XWindows;
    case Backend::Unavailable:
        break;
    }
    return Reach::Nowhere;
}

std::unique_ptr<platform::NativeShortcut> platform::NativeShortcut::create(std::function<void()> activated)
{
    switch (backend()) {
    case Backend::KGlobalAccel:
        return std::make_unique<KGlobalAccelShortcut>(std::move(activated));
    case Backend::X11Grabs:
        return std::make_unique<X11Shortcut>(std::move(activated));
    case Backend::Unavailable:
        break;
    }
    return std::make_unique<NoShortcut>();
}
