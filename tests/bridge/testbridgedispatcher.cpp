// The request envelope and the command table: which texts reach a command, and which get no
// answer at all.

#include "recordingcallback.h"
#include "zqa_test.h"

#include "bridge/bridgedispatcher.h"

#include <QtTest>

class TestBridgeDispatcher : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function. Assigning a fresh dispatcher and clearing calls keeps rows
    // from sharing registrations or recorded names.
    void init()
    {
        dispatcher = BridgeDispatcher();
        calls.clear();
        // echo requires filePath and records its name in calls, so a row can prove the handler
        // never ran. refuse requires nothing and always fails.
        dispatcher.add(QStringLiteral("echo"), {QStringLiteral("filePath")},
                       [this](const QString& name, const QVariantMap& args, BridgeCallback callback) {
                           calls.append(name);
                           // The value is turned into text, which is why the number 5 answers "5"
                           // and true answers "true".
                           bridge::answerSuccess(callback, args.value("filePath").toString());
                       });
        dispatcher.add(QStringLiteral("refuse"), {},
                       [](const QString&, const QVariantMap&, BridgeCallback callback) {
                           bridge::answerFailure(callback, QStringLiteral("refused"));
                       });
    }

    void requests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer"); // empty: no answer at all
        QTest::newRow("answered") << R"({"funcname":"echo","filePath":"a.xml"})" << "a.xml";
        QTest::newRow("number as text") << R"({"funcname":"echo","filePath":5})" << "5";
        QTest::newRow("true as text") << R"({"funcname":"echo","filePath":true})" << "true";
        QTest::newRow("unused members ignored")
            << R"({"funcname":"echo","filePath":"b","x":[1]})" << "b";
        // A request without a required member gets no answer and never reaches the handler.
        QTest::newRow("missing member") << R"({"funcname":"echo"})" << "";
        QTest::newRow("unknown name") << R"({"funcname":"nothing"})" << "";
        // Command names are matched with their exact letter case.
        QTest::newRow("letter case") << R"({"funcname":"Echo","filePath":"a"})" << "";
        QTest::newRow("no funcname") << R"({"filePath":"a"})" << "";
        // Only a JSON object is taken as a request; arrays, bare strings, malformed and empty
        // texts get no answer.
        QTest::newRow("array") << R"([{"funcname":"echo","filePath":"a"}])" << "";
        QTest::newRow("string") << R"("echo")" << "";
        QTest::newRow("malformed") << R"({"funcname":"echo","filePath":"a")" << "";
        QTest::newRow("empty") << "" << "";
    }
    void requests()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        CefRefPtr<RecordingCallback> callback = new RecordingCallback;
        dispatcher.handleRequest(request, callback.get());
        // An empty expected answer means no success, no failure and no call of echo.
        if (answer.isEmpty()) {
            QCOMPARE(callback->answers(), 0);
            QVERIFY(calls.isEmpty());
        } else {
            QCOMPARE(callback->successes, QStringList{answer});
            QVERIFY(callback->failures.isEmpty());
        }
    }

    // answerFailure given no code reports code 0, which the bridges print as plain "failed:".
    void failuresUseCodeZero()
    {
        CefRefPtr<RecordingCallback> callback = new RecordingCallback;
        dispatcher.handleRequest(R"({"funcname":"refuse"})", callback.get());
        QCOMPARE(callback->failures.size(), 1);
        QCOMPARE(callback->failures.at(0).first, 0);
        QCOMPARE(callback->failures.at(0).second, QStringLiteral("refused"));
    }

private:
    BridgeDispatcher dispatcher;
    QStringList calls;
};

ZQA_TEST_CLASS(TestBridgeDispatcher)
#include "testbridgedispatcher.moc"
