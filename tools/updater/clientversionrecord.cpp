/*
 * Writes the staged client version into the "version" attribute of root/client in conf.xml.
 * stagedVersion reads the version text the program left under tupdates/client. record parses
 * conf.xml with pugixml, sets or adds the attribute, and writes the whole document back through
 * CheckedWrite, leaving the reason in failure when any step fails.
 */
#include "clientversionrecord.h"

#include "documents/checkedwrite.h"

#include <QFile>

#include <pugixml.hpp>

#include <sstream>

ClientVersionRecord::ClientVersionRecord(const QString& applicationDirectory)
    : applicationDirectory(applicationDirectory)
{
}

QString ClientVersionRecord::stagedVersion() const
{
    QFile file(applicationDirectory + QStringLiteral("/tupdates/client/staged-version"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 256 bytes are read, and surrounding whitespace such as a trailing newline is
    // dropped.
    return QString::fromUtf8(file.read(256)).trimmed();
}

bool ClientVersionRecord::record()
{
    const QString version = stagedVersion();
    // When no version was staged there is nothing to record, and that counts as success.
    if (version.isEmpty())
        return true;
    const QString path = applicationDirectory + QStringLiteral("/Resources/profiles/conf.xml");
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    const QByteArray text = input.readAll();
    input.close();
    pugi::xml_document document;
    // parse_full keeps comments, processing instructions and any declaration as nodes, so saving
    // the document writes them out again.
    if (!document.load_buffer(text.constData(), size_t(text.size()), pugi::parse_full)) {
        failure = QStringLiteral("%1 is not a readable XML document").arg(path);
        return false;
    }
    pugi::xml_node clientNode = document.child("root").child("client");
    if (!clientNode) {
        failure = QStringLiteral("%1 has no client element").arg(path);
        return false;
    }
    pugi::xml_attribute attribute = clientNode.attribute("version");
    if (!attribute)
        attribute = clientNode.append_attribute("version");
    // An existing version value is overwritten; otherwise the attribute is appended after the
    // element's other attributes.
    attribute.set_value(version.toUtf8().constData());
    std::ostringstream serialized;
    // The declaration is written only when the document had one (it is a node then).
    document.save(serialized, "\t", pugi::format_default | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    const std::string bytes = serialized.str();
    const platform::FileOutcome written =
        CheckedWrite::replace(path, QByteArray::fromStdString(bytes));
    if (!written.ok()) {
        failure = QStringLiteral("cannot write %1: %2").arg(path, written.error);
        return false;
    }
    return true;
}
