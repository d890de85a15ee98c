#pragma once
// Whether the desktop shows tray icons: a StatusNotifier host on the session bus (Plasma, GNOME
// with the AppIndicator extension, most tray panels), or an X tray for programs with X windows.
// A host that starts after the program (a panel restarted, an extension switched on) is
// reported by appeared().

#include <QObject>
#include <memory>

namespace platform {

class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayHostWatch(QObject* parent = nullptr);
    ~TrayHostWatch() override;

    // Asks the desktop now.
    bool isPresent() const;

signals:
    // A host has come up since the watch started (or since the last time it went away).
    void appeared();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
