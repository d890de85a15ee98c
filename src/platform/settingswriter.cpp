#include "platform/settingswriter.h"

#include <QMetaObject>
#include <QPointer>

namespace platform {

SettingsWriter::SettingsWriter(QObject* parent) : QObject(parent)
{
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
}

SettingsWriter::~SettingsWriter()
{
    worker_.clear();
    worker_.waitForDone();
}

void SettingsWriter::run(std::function<bool()> write, std::function<void(bool)> done)
{
    worker_.start([this, write = std::move(write), done = std::move(done)] {
        const bool result = write();
        // Queued to this object: the call is dropped if it is gone by then.
        QMetaObject::invokeMethod(this, [done, result] { done(result); }, Qt::QueuedConnection);
    });
}

} // namespace platform
