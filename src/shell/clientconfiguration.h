#pragma once
// The client configuration file Resources/profiles/conf.xml: the settings of the client
// element as a map, the whole text for editors, and the write-back of that text.

#include "platform/durablefile.h"

#include <QMap>
#include <QString>

class ClientConfiguration {
public:
    explicit ClientConfiguration(const QString& filePath = QString());

    static QString defaultFilePath();
    QString filePath() const { return filePath_; }

    // Reads the file; a missing or malformed file leaves map and text empty.
    void load();

    QMap<QString, QString> values() const { return values_; }
    QString value(const QString& name) const { return values_.value(name); }
    // Replaces a setting the file carries; names it never carried are refused.
    bool setValue(const QString& name, const QString& value);
    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    // Writes the text through the checked write, so that a failed write never leaves a
    // truncated configuration. The failure, when nothing could be written.
    platform::FileOutcome writeText() const;

    // The computed network identity that replaces file attributes of the same names.
    static QString firstHardwareAddress();
    static QString firstIpv4Address();

private:
    QString filePath_;
    QMap<QString, QString> values_;
    QString text_;
};
