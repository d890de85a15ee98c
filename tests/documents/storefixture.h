#pragma once
// An application directory in a temporary folder, laid out as the program's (view/xml with the
// page's document and its default, Resources/profiles/conf.xml), and the document store run on
// it in a process of its own (documentwriter), with or without faults.

#include "faultflags.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

class StoreFixture {
public:
    StoreFixture();
    bool isValid() const { return valid_; }

    // The temporary folder; the application directory is its "app/".
    QString root() const { return root_.path() + QLatin1Char('/'); }
    QString appDir() const { return root() + QStringLiteral("app/"); }
    QString document() const { return appDir() + QStringLiteral("view/xml/configuration.xml"); }
    QString historyFolder() const;

    struct Run {
        int exitCode = -1;
        bool killed = false;
        QStringList lines; // what the store printed, one line per step and notice
        QString errors;    // what it wrote to standard error
        // The lines of the steps alone, without the notices.
        QStringList answers() const
        {
            QStringList found;
            for (const QString& line : lines) {
                if (!line.startsWith(QLatin1String("notice:")))
                    found.append(line);
            }
            return found;
        }
    };
    // Runs the store on the steps (see documentwriter.cpp); placeholders %APP% and %ROOT% are
    // replaced by the folders. With faults set, it meets them.
    Run run(const QStringList& steps, FaultFlags* faults = nullptr) const;
    QString expand(QString text) const;

    // The names of the history's versions, oldest first.
    QStringList versions() const;
    // Makes count old versions of the document, as earlier saves would have (oldest first).
    bool seedVersions(int count) const;

    static QByteArray read(const QString& path);
    static bool write(const QString& path, const QByteArray& bytes);

    // Page requests.
    static QString modify(const QString& attribute, const QString& value,
                          const QString& file = QStringLiteral("view/xml/configuration.xml"));
    static QString request(const QString& name, const QStringList& members);
    static const QString kSave;

private:
    QTemporaryDir root_;
    bool valid_ = false;
};
