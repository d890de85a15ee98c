// The reader that checks the device access rule where udevadm cannot: it must reject what udev
// would reject or ignore, and read the rule's items.

#include "udevrule.h"
#include "zqa_test.h"

#include <QtTest>

// Each findsProblems row pairs a rule text with a fragment expected in the problems. An empty
// fragment means the text must parse with no problems into exactly one rule.
class TestUdevRuleReader : public QObject {
    Q_OBJECT

private slots:
    void findsProblems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem"); // part of the expected problem, or empty

        const QString good = QStringLiteral(
            "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"04d9\", ATTRS{idProduct}==\"b0d2\", TAG+=\"uaccess\"");
        QTest::newRow("a valid rule") << good << QString();
        // The backslash joins the hidraw item with the indented TAG item into one logical line, so
        // one rule is expected from four physical lines.
        QTest::newRow("comments, blank lines, a continued line")
            << QStringLiteral("# comment\n\nSUBSYSTEM==\"hidraw\", \\\n  TAG+=\"uaccess\"\n") << QString();
        // SUBSYSTEM is only a match key, so '=' fails checkItem's last check.
        QTest::newRow("a matching key assigned")
            << QStringLiteral("SUBSYSTEM=\"hidraw\", TAG+=\"uaccess\"") << QStringLiteral("SUBSYSTEM cannot be assigned");
        QTest::newRow("an assigning key compared")
            << QStringLiteral("SUBSYSTEM==\"hidraw\", MODE==\"0660\"") << QStringLiteral("MODE cannot be compared");
        // VENDOR is in neither key set, so it is the first check that fails.
        QTest::newRow("an unknown key")
            << QStringLiteral("VENDOR==\"04d9\", TAG+=\"uaccess\"") << QStringLiteral("unknown key VENDOR");
        QTest::newRow("an attribute without its name")
            << QStringLiteral("ATTRS==\"04d9\", TAG+=\"uaccess\"") << QStringLiteral("ATTRS needs an attribute");
        // The item pattern needs a quoted value followed by a comma or the line end, so both this
        // row and the next stop the scan with 'cannot read'.
        QTest::newRow("a value without quotes")
            << QStringLiteral("SUBSYSTEM==hidraw, TAG+=\"uaccess\"") << QStringLiteral("cannot read");
        QTest::newRow("items without a comma")
            << QStringLiteral("SUBSYSTEM==\"hidraw\" TAG+=\"uaccess\"") << QStringLiteral("cannot read");
        // The only item uses +=, so no item compares and the rule is flagged even though the item
        // itself is valid.
        QTest::newRow("a rule for every device")
            << QStringLiteral("TAG+=\"uaccess\"") << QStringLiteral("matches every device");
    }

    void findsProblems()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        const udevrule::File file = udevrule::parse(text);
        if (problem.isEmpty()) {
            QVERIFY2(file.problems.isEmpty(), qPrintable(file.problems.join('\n')));
            // Requiring one rule also catches a continuation that was not joined, which would give
            // two rules.
            QCOMPARE(file.rules.size(), 1);
        } else {
            // The problems are joined so the fragment may come from any of them; the joined text
            // is also the failure message.
            QVERIFY2(file.problems.join('\n').contains(problem), qPrintable(file.problems.join('\n')));
        }
    }

    void readsItemsAndLines()
    {
        const udevrule::File file = udevrule::parse(QStringLiteral(
            "# two rules\n"
            "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"04d9\", TAG+=\"uaccess\"\n"
            "\n"
            "KERNEL==\"hidraw*\", ATTRS{idProduct}!=\"b0d2\", MODE=\"0660\"\n"));
        QVERIFY(file.problems.isEmpty());
        QCOMPARE(file.rules.size(), 2);
        QCOMPARE(file.rules.at(0).line, 2);
        QCOMPARE(file.rules.at(0).value("ATTRS", "==", "idVendor"), QStringLiteral("04d9"));
        QCOMPARE(file.rules.at(0).value("TAG", "+="), QStringLiteral("uaccess"));
        QCOMPARE(file.rules.at(1).line, 4);
        QCOMPARE(file.rules.at(1).value("ATTRS", "!=", "idProduct"), QStringLiteral("b0d2"));
        // value matches the operator exactly, so the != item is not found under ==.
        QVERIFY(file.rules.at(1).value("ATTRS", "==", "idProduct").isEmpty());
    }
};

ZQA_TEST_CLASS(TestUdevRuleReader)
#include "testudevrulereader.moc"
