#pragma once
// A system-wide keyboard shortcut: once set, the key combination reaches this object whatever
// program has the focus, and activated() is emitted on the GUI thread.
//
// Only the first key of a sequence counts. A combination that another program already holds,
// or that the keyboard cannot produce, is not registered: setShortcut() returns false and the
// shortcut never fires. The key held before is always given up first.

#include <QKeySequence>
#include <QObject>
#include <memory>

class QxtGlobalShortcut : public QObject {
    Q_OBJECT
public:
    explicit QxtGlobalShortcut(QObject* parent = nullptr);
    ~QxtGlobalShortcut() override;

    QKeySequence shortcut() const;
    // Gives up the key held so far, then takes the sequence's first key. True when it is
    // registered; an empty sequence releases the key and returns false.
    bool setShortcut(const QKeySequence& shortcut);
    void unsetShortcut();
    bool isRegistered() const;

signals:
    void activated();

private:
    class Private;
    friend class Private;
    std::unique_ptr<Private> d;
};
