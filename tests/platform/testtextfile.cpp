// Whole text files as the configuration and the document cache keep them: UTF-8 without a byte
// order mark on disk, carriage returns dropped on reading, and a write that cannot happen
// leaving neither a changed target nor a temporary file behind.

#include "zqa_test.h"

#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    void writtenAndReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii lines") << QStringLiteral("<root>\n<a/>\n</root>\n");
        QTest::newRow("beyond latin-1") << QStringLiteral("<a v=\"é€😀\"/>");
    }
    void writtenAndReadBack()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.xml"));
        QVERIFY(platform::writeTextFileAtomically(path, QStringLiteral("old")));
        QVERIFY(platform::writeTextFileAtomically(path, text));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text.toUtf8());
        QCOMPARE(platform::readTextFile(path), std::optional<QString>(text));
    }

    void readingDropsCarriageReturns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("conf.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<root>\r\n<client a=\"\xc3\xa9\"/>\r\n</root>\r\n");
        file.close();
        QCOMPARE(platform::readTextFile(path),
                 std::optional<QString>(QStringLiteral("<root>\n<client a=\"é\"/>\n</root>\n")));
    }

    void missingFileReadsAsNothing()
    {
        QTemporaryDir dir;
        QCOMPARE(platform::readTextFile(dir.filePath(QStringLiteral("none.xml"))), std::nullopt);
    }

    // The target is a folder here, so the rename can never happen.
    void failedWriteLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("taken"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(!platform::writeTextFileAtomically(target, QStringLiteral("text")));
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("taken")});
    }
};

ZQA_TEST_CLASS(TestTextFile)
#include "testtextfile.moc"
