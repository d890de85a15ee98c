// Range header parsing of the development server, which the download tests rely on.
#include "byterange.h"
#include "zqa_test.h"

#include <QtTest>

class ByteRangeTest : public QObject
{
    Q_OBJECT

private slots:
    void resolvesAgainstSize_data();
    void resolvesAgainstSize();
};

void ByteRangeTest::resolvesAgainstSize_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    // Kinds are stored as int so the table needs no registered enum type.
    const int whole = int(ByteRange::Kind::Whole);
    const int part = int(ByteRange::Kind::Part);
    const int beyond = int(ByteRange::Kind::Unsatisfiable);
    // Every row resolves against a size of 1000, so the whole body ends at byte 999.
    QTest::newRow("no header") << QByteArray() << whole << qint64(0) << qint64(999);
    QTest::newRow("open end") << QByteArray("bytes=500-") << part << qint64(500) << qint64(999);
    QTest::newRow("from zero") << QByteArray("bytes=0-") << part << qint64(0) << qint64(999);
    QTest::newRow("closed") << QByteArray("bytes=10-19") << part << qint64(10) << qint64(19);
    QTest::newRow("end past size") << QByteArray("bytes=10-5000") << part << qint64(10)
                                   << qint64(999);
    // A suffix range asks for the last N bytes: 1000 − 100 = 900 through 999.
    QTest::newRow("suffix") << QByteArray("bytes=-100") << part << qint64(900) << qint64(999);
    // A start equal to the size lies past the final byte 999. Its first and last columns are never
    // compared.
    QTest::newRow("start at size") << QByteArray("bytes=1000-") << beyond << qint64(0)
                                   << qint64(-1);
    // Several ranges, a malformed value and a start above the end all fall back to the whole body
    // rather than to an error.
    QTest::newRow("several ranges") << QByteArray("bytes=0-1,5-6") << whole << qint64(0)
                                    << qint64(999);
    QTest::newRow("garbage") << QByteArray("bytes=x-") << whole << qint64(0) << qint64(999);
    QTest::newRow("reversed") << QByteArray("bytes=20-10") << whole << qint64(0) << qint64(999);
}

void ByteRangeTest::resolvesAgainstSize()
{
    QFETCH(QByteArray, header);
    QFETCH(int, kind);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    const ByteRange range = ByteRange::parse(header, 1000);
    QCOMPARE(int(range.kind), kind);
    // An unsatisfiable range carries no bounds worth checking, so only its kind is compared.
    if (range.kind != ByteRange::Kind::Unsatisfiable) {
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
    }
}

ZQA_TEST_CLASS(ByteRangeTest)
#include "byterangetest.moc"
