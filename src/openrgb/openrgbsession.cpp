/*
 * Serves one OpenRGB client over its socket. readPackets splits the byte stream into
 * header-plus-data packets, handle answers queries or passes lighting changes to the
 * LightingTarget, and send writes the replies. cutOff ends the session in three cases: a packet
 * stays incomplete past the timer, a header is malformed or too large, or the client leaves too
 * many reply bytes unread. finished is emitted once, either by cutOff or by the socket's
 * disconnect, and after that finished_ stops all further reading and sending.
 */
#include "openrgb/openrgbsession.h"

#include "openrgb/lightingtarget.h"
#include "openrgb/openrgbcontroller.h"
#include "log/cef_log.h"

#include <algorithm>

using namespace openrgb;

OpenRgbSession::OpenRgbSession(QTcpSocket* socket, LightingTarget& target, QObject* parent)
    : QObject(parent), socket_(socket), target_(target)
{
    // The session becomes the socket's parent, so deleting the session deletes the socket.
    socket->setParent(this);
    packetTimer_.setSingleShot(true);
    packetTimer_.setInterval(kPacketTimeoutMs);
    connect(&packetTimer_, &QTimer::timeout, this,
            [this] { cutOff(QStringLiteral("a packet did not arrive whole in time")); });
    connect(socket, &QTcpSocket::readyRead, this, &OpenRgbSession::readPackets);
    // finished_ stops a disconnect that follows cutOff, or a repeated disconnect, from emitting
    // finished a second time.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (!finished_) {
            finished_ = true;
            emit finished();
        }
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (socket_ && socket_->bytesToWrite() > kMaxUnsent)
            cutOff(QStringLiteral("it reads none of its replies"));
    });
}

OpenRgbSession::~OpenRgbSession()
{
    // Cuts the socket's connections to this session before the session's members are destroyed.
    if (socket_)
        socket_->disconnect(this);
}

// Keeps only printable characters, stops after kMaxNameLength kept characters, then trims the
// ends. For example, "  Game\tTool  " becomes "GameTool".
QString OpenRgbSession::displayName(const QString& name)
{
    QString shown;
    for (const QChar c : name) {
        if (shown.size() >= kMaxNameLength)
            break;
        if (c.isPrint())
            shown.append(c);
    }
    return shown.trimmed();
}

void OpenRgbSession::readPackets()
{
    if (!socket_ || finished_)
        return;
    // The buffer holds partial packets from one readyRead call to the next.
    buffer_.append(socket_->readAll());
    while (!finished_) {
        PacketHeader header;
        if (buffer_.size() < kHeaderSize)
            break;
        // A header that cannot be read ends the session, because there is then no way to find
        // where the next packet starts.
        if (!readHeader(buffer_, header))
            return cutOff(QStringLiteral("it sent something other than an OpenRGB packet"));
        // This is checked before waiting for the data, so a huge announced size is refused at once
        // instead of being buffered.
        if (header.dataSize > kMaxDataSize)
            return cutOff(QStringLiteral("it announced a packet of %1 bytes").arg(header.dataSize));
        const int whole = kHeaderSize + int(header.dataSize);
        if (buffer_.size() < whole)
            break;
        // Each complete packet is taken out of the buffer before it is handled. If handle cuts the
        // session off, the loop condition sees it.
        const QByteArray data = buffer_.mid(kHeaderSize, int(header.dataSize));
        buffer_.remove(0, whole);
        handle(header, data);
    }
    // A started packet must be completed soon; an idle client with nothing pending may stay.
    if (buffer_.isEmpty())
        packetTimer_.stop();
    else if (!packetTimer_.isActive())
        packetTimer_.start();
}

void OpenRgbSession::handle(const PacketHeader& header, const QByteArray& data)
{
    switch (header.packetId) {
    case RequestControllerCount: {
        Writer out;
        out.u32(quint32(target_.keyboards().size()));
        return send(0, RequestControllerCount, out.bytes());
    }
    case RequestControllerData:
        return answerControllerData(header.deviceIndex, data);
    // The session uses the lower of the client's version and the newest one served. A request
    // without a readable version sets 0. The reply always announces the server's newest version.
    case RequestProtocolVersion: {
        Reader in(data);
        const quint32 clientVersion = in.u32();
        protocol_ = in.ok() ? std::min(clientVersion, kNewestProtocol) : 0;
        Writer out;
        out.u32(kNewestProtocol);
        return send(0, RequestProtocolVersion, out.bytes());
    }
    case SetClientName:
        // The name ends at the first NUL byte, or is the whole data when there is none.
        name_ = displayName(QString::fromUtf8(data.left(data.indexOf('\0') < 0 ? data.size()
                                                                                : data.indexOf('\0'))));
        CEF_LOG_INFO(QStringLiteral("OpenRGB client named itself '%1'").arg(name_));
        return;
    case RequestProfileList:
    case RequestPluginList: {
        // The keyboard's profiles are the program's modes, not OpenRGB profiles; no plugins.
        Writer out;
        out.u16(0);
        // An empty list: a 16-bit count of 0 behind the block size.
        return send(0, header.packetId, out.sizedBlock());
    }
    case UpdateLeds:
    case UpdateZoneLeds:
    case UpdateSingleLed:
    case SetCustomMode:
    case UpdateMode:
    case SaveMode:
        return changeLighting(header, data);
    default:
        // Requests of later protocol versions, or of OpenRGB's own managers: nothing to do,
        // and the protocol expects no answer to them from a server that lacks them.
        CEF_LOG_INFO(QStringLiteral("OpenRGB request %1 not served").arg(header.packetId));
        return;
    }
}

void OpenRgbSession::answerControllerData(quint32 deviceIndex, const QByteArray& data)
{
    // A request without a version field gets the protocol 0 description, whatever version the
    // session negotiated.
    quint32 version = 0;
    if (data.size() >= 4) {
        Reader in(data);
        version = std::min(in.u32(), kNewestProtocol);
    }
    const QVector<ExternalKeyboard> keyboards = target_.keyboards();
    // An index past the last keyboard gets no reply.
    if (deviceIndex >= quint32(keyboards.size()))
        return;
    send(deviceIndex, RequestControllerData,
         Controller::description(keyboards.at(int(deviceIndex)), version));
}

void OpenRgbSession::changeLighting(const PacketHeader& header, const QByteArray& data)
{
    // The keyboard list is read again for each packet, so device indices refer to the order
    // keyboards() returns now.
    const QVector<ExternalKeyboard> keyboards = target_.keyboards();
    if (header.deviceIndex >= quint32(keyboards.size()))
        return;
    const ExternalKeyboard& keyboard = keyboards.at(int(header.deviceIndex));
    std::optional<KeyboardLighting> wanted;
    if (header.packetId == SetCustomMode) {
        // The mode a client takes to set colours itself: a steady light of the LED's colour.
        wanted = keyboard.lighting;
        wanted->effect = KeyboardLighting::Static;
    } else if (header.packetId == UpdateMode || header.packetId == SaveMode) {
        wanted = Controller::modeUpdate(data, protocol_, keyboard.lighting);
    } else {
        wanted = Controller::ledUpdate(header.packetId, data, keyboard.lighting);
    }
    if (!wanted) {
        CEF_LOG_INFO(QStringLiteral("OpenRGB request %1 with data the keyboard cannot take ignored")
                         .arg(header.packetId));
        return;
    }
    // A change equal to the current lighting is dropped unless the client asks to save it, so
    // repeated identical packets do not reach the target.
    const bool save = header.packetId == SaveMode;
    if (*wanted == keyboard.lighting && !save)
        return;
    target_.setLighting(keyboard.hardwareId, *wanted, name_, save);
}

void OpenRgbSession::sendDeviceListUpdated()
{
    if (protocol_ >= 1)
        send(0, DeviceListUpdated);
}

// The unsent backlog is checked right after writing. The bytesWritten handler checks it again as
// data drains.
void OpenRgbSession::send(quint32 deviceIndex, quint32 packetId, const QByteArray& data)
{
    if (!socket_ || finished_)
        return;
    socket_->write(packet(deviceIndex, packetId, data));
    if (socket_ && socket_->bytesToWrite() > kMaxUnsent)
        cutOff(QStringLiteral("it reads none of its replies"));
}

void OpenRgbSession::cutOff(const QString& reason)
{
    // Runs at most once. It disconnects the socket from the session before aborting it, so the
    // disconnected handler cannot emit finished a second time.
    if (finished_)
        return;
    finished_ = true;
    CEF_LOG_INFO(QStringLiteral("OpenRGB client '%1' cut off: %2").arg(name_, reason));
    packetTimer_.stop();
    buffer_.clear();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    emit finished();
}
