/*
 * Gives QxtGlobalShortcut its state. The Private object keeps the sequence and the platform
 * NativeShortcut, which the constructor creates once and whose callback emits activated().
 */
#include "platform/qxtglobalshortcut.h"

#include "platform/nativeshortcut.h"

class QxtGlobalShortcut::Private {
public:
    QKeySequence sequence;
    std::unique_ptr<platform::NativeShortcut> native;
};

QxtGlobalShortcut::QxtGlobalShortcut(QObject* parent) : QObject(parent), d(new Private)
{
    d->native = platform::NativeShortcut::create([this] { emit activated(); });
}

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
    return d->native->isHeld();
}

void QxtGlobalShortcut::unsetShortcut()
{
    d->native->release();
    d->sequence = QKeySequence();
}

bool QxtGlobalShortcut::setShortcut(const QKeySequence& shortcut)
{
    unsetShortcut();
    d->sequence = shortcut;
    if (shortcut.isEmpty())
        return false;
    // Only the sequence's first key combination is grabbed; setShortcut releases first because
    // NativeShortcut::grab requires that nothing be held.
    return d->native->grab(shortcut[0]);
}
