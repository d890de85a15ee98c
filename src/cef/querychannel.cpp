#include "querychannel.h"

QueryChannel::QueryChannel(QObject* parent) : QObject(parent) {}

void QueryChannel::postMessage(const QString& name, const QVariantList& args)
{
    if (receiver_)
        receiver_(name, args);
}
