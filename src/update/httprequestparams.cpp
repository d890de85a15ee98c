/*
 * Stores the target, verb, variables and files of one request for HttpRequestWorker to send.
 */
#include "update/httprequestparams.h"

HttpRequestParams::HttpRequestParams(const QString& url, const QString& method)
    : url(url), method(method)
{
}

void HttpRequestParams::addVar(const QString& key, const QString& value)
{
    // A repeated key replaces its earlier value.
    vars.insert(key, value);
}

void HttpRequestParams::addFile(const QString& variableName, const QString& localPath,
                                const QString& requestName, const QString& mimeType)
{
    files.append(HttpRequestFile{variableName, localPath, requestName, mimeType});
}
