/*
 * Parses the attributes of root/client into a name-to-value map and keeps the raw file text
 * separately for editors. setValue changes only the map, while writeText saves only the text, so
 * neither change shows up in the other.
 */
#include "clientconfiguration.h"

#include "documents/checkedwrite.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkInterface>
#include <pugixml.hpp>

ClientConfiguration::ClientConfiguration(const QString& filePath)
    : filePath_(filePath.isEmpty() ? defaultFilePath() : filePath)
{
}

QString ClientConfiguration::defaultFilePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/profiles/conf.xml");
}

void ClientConfiguration::load()
{
    pugi::xml_document document;
    // A file pugixml cannot open or parse returns here before anything is cleared, so the values
    // and text of an earlier load remain.
    if (!document.load_file(QFile::encodeName(filePath_).constData()))
        return;
    values_.clear();
    const pugi::xml_node client = document.child("root").child("client");
    for (const pugi::xml_attribute& attribute : client.attributes())
        values_.insert(QString::fromUtf8(attribute.name()), QString::fromUtf8(attribute.value()));
    // Inserted after the attributes, so these computed values replace same-named attributes, and
    // setValue accepts both names.
    values_.insert(QStringLiteral("MacAddress"), firstHardwareAddress());
    values_.insert(QStringLiteral("IpAddress"), firstIpv4Address());

    if (const std::optional<QString> text = platform::readTextFile(filePath_))
        text_ = *text;
}

bool ClientConfiguration::setValue(const QString& name, const QString& value)
{
    if (!values_.contains(name))
        return false;
    values_[name] = value;
    return true;
}

platform::FileOutcome ClientConfiguration::writeText() const
{
    return CheckedWrite::replace(filePath_, text_.toUtf8());
}

QString ClientConfiguration::firstHardwareAddress()
{
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        // The first non-loopback interface in Qt's order, whether or not it is up; its address may
        // be empty.
        if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return interface.hardwareAddress();
    }
    return QString();
}

QString ClientConfiguration::firstIpv4Address()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol
            && address != QHostAddress(QHostAddress::LocalHost))
            return address.toString();
    }
    return QString();
}
