#pragma once
#include "update/httprequestfile.h"

#include <QList>
#include <QMap>
#include <QString>

// How the variables of a request travel.
enum HttpVarLayout { NotSet = 0, Address = 1, UrlEncoded = 2, Multipart = 3 };

// One request for HttpRequestWorker: target, verb, variables (kept in key order) and files.
class HttpRequestParams
{
public:
    explicit HttpRequestParams(const QString& url = QString(),
                               const QString& method = QStringLiteral("GET"));

    void addVar(const QString& key, const QString& value);
    void addFile(const QString& variableName, const QString& localPath,
                 const QString& requestName = QString(), const QString& mimeType = QString());

    QString url;
    QString method;
    HttpVarLayout layout = NotSet;
    QMap<QString, QString> vars;
    QList<HttpRequestFile> files;
};
