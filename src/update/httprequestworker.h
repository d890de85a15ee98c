#pragma once
#include "update/httprequestparams.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

// One asynchronous HTTP request. Fill an HttpRequestParams, call execute() and read response,
// errorType and errorString in the slot connected to on_execution_finished. Lives and works in
// the thread that created it.
class HttpRequestWorker : public QObject
{
    Q_OBJECT
public:
    explicit HttpRequestWorker(QObject* parent = nullptr);
    ~HttpRequestWorker() override;

    // Builds and sends the request; returns at once. Writes the chosen layout back into params.
    void execute(HttpRequestParams* params);

    // One parameter of a Content-Disposition line: name="value", plus the RFC 5987 extended
    // form when the value holds bytes that the quoted form cannot carry.
    static QString formDataParameter(const QString& name, const QString& value);
    // Key=value pairs in key order, both percent-encoded, joined by "&".
    static QByteArray encodedVars(const QMap<QString, QString>& vars);
    // The multipart/form-data body of the variables and readable files, closed by the boundary.
    static QByteArray multipartBody(const HttpRequestParams& params, const QString& boundary);

    QByteArray response;
    QNetworkReply::NetworkError errorType = QNetworkReply::NoError;
    QString errorString;
    int httpStatus = 0;  // the server's status code; 0 when no answer came

signals:
    void on_execution_finished(HttpRequestWorker* worker);

private slots:
    void on_manager_finished(QNetworkReply* reply);

private:
    static HttpVarLayout chooseLayout(const HttpRequestParams& params);
    static QString newBoundary();
    QNetworkReply* send(const QNetworkRequest& request, const QString& method,
                        const QByteArray& body);

    QNetworkAccessManager* manager;
};
