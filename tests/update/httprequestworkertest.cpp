// HttpRequestWorker against the development server: what goes on the wire for every layout and
// verb, the multipart body byte for byte, and how failures are reported.
#include "update/httprequestworker.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the development server's /api/echo sends back about a request, decoded: the method, the
// target with its query, the headers, and the body, which travels as base64 so binary bytes
// survive the JSON.
struct Echo {
    QString method;
    QString target;
    QJsonObject headers;
    QByteArray body;
};

} // namespace

class HttpRequestWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendsVariablesByLayout_data();
    void sendsVariablesByLayout();
    void headCarriesVariablesInAddress();
    void multipartBodyByteForByte();
    void formDataParameter_data();
    void formDataParameter();
    void reportsFailures_data();
    void reportsFailures();

private:
    HttpRequestWorker* run(HttpRequestParams& params);
    Echo echoOf(HttpRequestWorker* worker);

    // Started once for the whole class and deleted in cleanupTestCase.
    UpdateServerProcess* server = nullptr;
    // Holds the files the multipart test uploads.
    QTemporaryDir files;
};

void HttpRequestWorkerTest::initTestCase()
{
    server = new UpdateServerProcess;
    QVERIFY(server->start());
    QVERIFY(files.isValid());
}

void HttpRequestWorkerTest::cleanupTestCase()
{
    delete server;
}

HttpRequestWorker* HttpRequestWorkerTest::run(HttpRequestParams& params)
{
    // Parented to the test object, so the worker outlives this call and its response and error
    // fields can be read after run returns.
    auto* worker = new HttpRequestWorker(this);
    QSignalSpy finished(worker, &HttpRequestWorker::on_execution_finished);
    worker->execute(&params);
    // Returns null on a 10 s timeout, or when the signal did not come exactly once with this
    // worker as its argument, so the caller's QVERIFY fails.
    if (!finished.wait(10000))
        return nullptr;
    if (finished.count() != 1 || finished.first().first().value<HttpRequestWorker*>() != worker)
        return nullptr;
    return worker;
}

Echo HttpRequestWorkerTest::echoOf(HttpRequestWorker* worker)
{
    const QJsonObject object = QJsonDocument::fromJson(worker->response).object();
    return Echo{object.value("method").toString(), object.value("target").toString(),
                object.value("headers").toObject(),
                QByteArray::fromBase64(object.value("body").toString().toLatin1())};
}

void HttpRequestWorkerTest::sendsVariablesByLayout_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("vars");  // key, value, key, value ... in the order added
    QTest::addColumn<int>("presetLayout");
    QTest::addColumn<int>("expectedLayout");
    QTest::addColumn<QString>("expectedTarget");
    QTest::addColumn<QByteArray>("expectedBody");
    QTest::addColumn<QString>("expectedContentType");

    const QString form = QStringLiteral("application/x-www-form-urlencoded");
    QTest::newRow("GET without variables")
        << "GET" << "/api/echo" << QStringList() << int(NotSet) << int(Address) << "/api/echo"
        << QByteArray() << QString();
    // Variables go out sorted by key, not in the order added (b then a becomes a then b), and a
    // space becomes %20, not +.
    QTest::newRow("GET in key order, encoded")
        << "GET" << "/api/echo" << QStringList{"b", "1", "a", "x y"} << int(NotSet)
        << int(Address) << "/api/echo?a=x%20y&b=1" << QByteArray() << QString();
    QTest::newRow("GET with a query already")
        << "GET" << "/api/echo?q=1" << QStringList{"a", "1"} << int(NotSet) << int(Address)
        << "/api/echo?q=1?a=1" << QByteArray() << QString();
    // Reserved bytes in keys and values are percent-encoded and the UTF-8 bytes of ü become
    // %C3%BC, while ~ . _ - stay as they are.
    QTest::newRow("GET UTF-8 and reserved bytes")
        << "GET" << "/api/echo" << QStringList{"k&=", QStringLiteral("\u00fc/~._-")}
        << int(NotSet) << int(Address) << "/api/echo?k%26%3D=%C3%BC%2F~._-" << QByteArray()
        << QString();
    // POST with no layout set chooses UrlEncoded: the same sorted pairs go in the body and the
    // address stays bare.
    QTest::newRow("POST URL-encoded")
        << "POST" << "/api/echo" << QStringList{"b", "1", "a", "x y"} << int(NotSet)
        << int(UrlEncoded) << "/api/echo" << QByteArray("a=x%20y&b=1") << form;
    // Even with no variables the form content type is sent.
    QTest::newRow("POST without variables")
        << "POST" << "/api/echo" << QStringList() << int(NotSet) << int(UrlEncoded)
        << "/api/echo" << QByteArray() << form;
    // No content type is set for Address; Qt's network layer supplies its default for a POST.
    QTest::newRow("POST with Address layout")
        << "POST" << "/api/echo" << QStringList{"a", "1"} << int(Address) << int(Address)
        << "/api/echo?a=1" << QByteArray() << form;
    QTest::newRow("PUT URL-encoded")
        << "PUT" << "/api/echo" << QStringList{"a", "1", "c", "&"} << int(NotSet)
        << int(UrlEncoded) << "/api/echo" << QByteArray("a=1&c=%26") << form;
    // DELETE also chooses UrlEncoded and sends the content type, but its body stays empty.
    QTest::newRow("DELETE chooses URL-encoded, sends no body")
        << "DELETE" << "/api/echo" << QStringList{"a", "1"} << int(NotSet) << int(UrlEncoded)
        << "/api/echo" << QByteArray() << form;
    // PATCH, unlike DELETE, carries the encoded pairs as its body.
    QTest::newRow("custom verb sends the body")
        << "PATCH" << "/api/echo" << QStringList{"a", "1"} << int(NotSet) << int(UrlEncoded)
        << "/api/echo" << QByteArray("a=1") << form;
}

void HttpRequestWorkerTest::sendsVariablesByLayout()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QStringList, vars);
    QFETCH(int, presetLayout);
    QFETCH(int, expectedLayout);
    QFETCH(QString, expectedTarget);
    QFETCH(QByteArray, expectedBody);
    QFETCH(QString, expectedContentType);

    HttpRequestParams params(server->url(path), method);
    // NotSet lets the worker choose; expectedLayout checks the choice it writes back into params.
    params.layout = HttpVarLayout(presetLayout);
    // Pairs are read two at a time, so an odd trailing key would be skipped.
    for (int i = 0; i + 1 < vars.size(); i += 2)
        params.addVar(vars.at(i), vars.at(i + 1));
    HttpRequestWorker* worker = run(params);
    QVERIFY(worker);
    QCOMPARE(worker->errorType, QNetworkReply::NoError);
    QCOMPARE(int(params.layout), expectedLayout);
    const Echo echo = echoOf(worker);
    QCOMPARE(echo.method, method);
    QCOMPARE(echo.target, expectedTarget);
    QCOMPARE(echo.body, expectedBody);
    // Every request carries this user agent, whatever the verb.
    QCOMPARE(echo.headers.value("user-agent").toString(), QString("Agent name goes here"));
    // An empty expected type means the header must be absent altogether.
    if (!expectedContentType.isEmpty())
        QCOMPARE(echo.headers.value("content-type").toString(), expectedContentType);
    else
        QVERIFY(!echo.headers.contains("content-type"));
}

void HttpRequestWorkerTest::headCarriesVariablesInAddress()
{
    HttpRequestParams params(server->url("/api/echo"), "HEAD");
    params.addVar("b", "2");
    params.addVar("a", "1");
    HttpRequestWorker* worker = run(params);
    QVERIFY(worker);
    QCOMPARE(worker->errorType, QNetworkReply::NoError);
    // HEAD chooses Address, as GET does, and gets no body back.
    QCOMPARE(int(params.layout), int(Address));
    QVERIFY(worker->response.isEmpty());
    // The server's request list shows the address with the variables sorted; it is polled until
    // the line appears.
    QTRY_VERIFY(server->requests().contains("request HEAD /api/echo?a=1&b=2 range=-"));
}

void HttpRequestWorkerTest::multipartBodyByteForByte()
{
    const QString report = files.filePath("report.txt");
    const QString binary = files.filePath("data.bin");
    {
        QFile out(report);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("line one\nline two\n");
        QFile bin(binary);
        QVERIFY(bin.open(QIODevice::WriteOnly));
        // Includes a zero byte, 0xff and CR LF, so any text conversion, or any cut at the zero
        // byte, shows in the echoed body.
        bin.write(QByteArray("\x00\x01\xff\r\n", 5));
    }
    HttpRequestParams params(server->url("/api/echo"), "POST");
    params.layout = UrlEncoded;  // any layout gives way to Multipart once a file is added
    params.addVar("b", "two");
    params.addVar("a", "one \"quoted\"");
    // An empty filename falls back to the file's own name, report.txt, as the expected body shows.
    params.addFile("report", report, QString(), "text/plain");
    // Neither this missing file nor the entry with an empty name appears in the expected body.
    params.addFile("missing", files.filePath("nothing-here.txt"));
    params.addFile("", report);
    // blob gives a/b as its filename and no content type, so its part has no Content-Type line.
    params.addFile("blob", binary, "a/b");
    params.addFile("umlaut", binary, QStringLiteral("\u00fc.bin"), "application/octet-stream");
    HttpRequestWorker* worker = run(params);
    QVERIFY(worker);
    QCOMPARE(int(params.layout), int(Multipart));
    const Echo echo = echoOf(worker);

    // The boundary is two underscores, 23 hyphens and a run of digits; it is captured to build the
    // expected body.
    const QRegularExpression typePattern("^multipart/form-data; boundary=(__-{23}\\d+)$");
    const QRegularExpressionMatch type =
        typePattern.match(echo.headers.value("content-type").toString());
    QVERIFY2(type.hasMatch(), qPrintable(echo.headers.value("content-type").toString()));
    const QByteArray mark = "--" + type.captured(1).toLatin1();
    // Variables come first, sorted by key (a before b), each as text/plain. The files follow in
    // the order added, and the closing mark ends with -- and no CR LF.
    const QByteArray expected =
        mark + "\r\n"
        "Content-Disposition: form-data; name=\"a\"\r\n"
        "Content-Type: text/plain\r\n\r\n"
        "one \"quoted\"\r\n"
        + mark + "\r\n"
        "Content-Disposition: form-data; name=\"b\"\r\n"
        "Content-Type: text/plain\r\n\r\n"
        "two\r\n"
        + mark + "\r\n"
        "Content-Disposition: form-data; name=\"report\"; filename=\"report.txt\"\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n"
        "line one\nline two\n\r\n"
        + mark + "\r\n"
        "Content-Disposition: form-data; name=\"blob\"; filename=\"ab\"; filename*=utf-8''a%2Fb\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n"
        + QByteArray("\x00\x01\xff\r\n", 5) + "\r\n"
        + mark + "\r\n"
        "Content-Disposition: form-data; name=\"umlaut\"; filename=\".bin\"; "
        "filename*=utf-8''%C3%BC%2Ebin\r\n"
        "Content-Type: application/octet-stream\r\n"
        "Content-Transfer-Encoding: binary\r\n\r\n"
        + QByteArray("\x00\x01\xff\r\n", 5) + "\r\n"
        + mark + "--";
    QCOMPARE(echo.body, expected);
}

void HttpRequestWorkerTest::formDataParameter_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // A name of plain printable ASCII is quoted as it is, with no extended form.
    QTest::newRow("plain name") << "report.txt" << "filename=\"report.txt\"";
    // A slash, backslash or control byte is dropped from the quoted name, and the filename* form
    // carries it percent-encoded.
    QTest::newRow("slash") << "a/b" << "filename=\"ab\"; filename*=utf-8''a%2Fb";
    QTest::newRow("backslash") << "a\\b" << "filename=\"ab\"; filename*=utf-8''a%5Cb";
    // An empty value gives both forms, each empty.
    QTest::newRow("empty") << "" << "filename=\"\"; filename*=utf-8''";
    // Double quotes are escaped with a backslash and need no extended form.
    QTest::newRow("double quote") << "say \"hi\"" << "filename=\"say \\\"hi\\\"\"";
    QTest::newRow("line feed") << "a\nb" << "filename=\"ab\"; filename*=utf-8''a%0Ab";
    QTest::newRow("delete byte") << QString("x") + QChar(0x7f)
                                 << "filename=\"x\"; filename*=utf-8''x%7F";
    // Non-ASCII letters are dropped from the quoted name (été leaves t) and kept as UTF-8 in
    // filename*.
    QTest::newRow("non-ASCII") << QStringLiteral("\u00e9t\u00e9")
                               << "filename=\"t\"; filename*=utf-8''%C3%A9t%C3%A9";
}

void HttpRequestWorkerTest::formDataParameter()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(HttpRequestWorker::formDataParameter("filename", value), expected);
}

void HttpRequestWorkerTest::reportsFailures_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("expectedError");
    QTest::newRow("404") << server->url("/no/such/thing") << int(QNetworkReply::ContentNotFoundError);
    // Listening and then closing leaves a port with nothing listening on it, which gives a refused
    // connection.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 unusedPort = closed.serverPort();
    closed.close();
    QTest::newRow("connection refused") << QString("http://127.0.0.1:%1/").arg(unusedPort)
                                        << int(QNetworkReply::ConnectionRefusedError);
}

void HttpRequestWorkerTest::reportsFailures()
{
    QFETCH(QString, url);
    QFETCH(int, expectedError);
    HttpRequestParams params(url);
    params.addVar("a", "1");
    HttpRequestWorker* worker = run(params);
    QVERIFY(worker);
    QCOMPARE(int(worker->errorType), expectedError);
    // A failure sets an error text and leaves the response empty.
    QVERIFY(!worker->errorString.isEmpty());
    QVERIFY(worker->response.isEmpty());
}

ZQA_TEST_CLASS(HttpRequestWorkerTest)
#include "httprequestworkertest.moc"
