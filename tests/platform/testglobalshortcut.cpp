// System-wide shortcuts on the test's X display: keys typed through XTEST reach the shortcut
// whatever the lock keys are, a key another client holds is reported as not registered
// without any X error in the output, and a new key gives the old one up.

#include "xkeygrabber.h"
#include "xtestkeyboard.h"
#include "zqa_test.h"

#include "platform/qxtglobalshortcut.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages << message;
}

// Records what Qt would print while it lives.
class MessageCapture {
public:
    MessageCapture() : previous_(qInstallMessageHandler(captureMessage)) { capturedMessages.clear(); }
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    QStringList messages() const { return capturedMessages; }

private:
    QtMessageHandler previous_;
};

const QKeySequence kCtrlAltA(QStringLiteral("Ctrl+Alt+A"));
const QKeySequence kCtrlAltB(QStringLiteral("Ctrl+Alt+B"));

} // namespace

class TestGlobalShortcut : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(keyboard.isOpen());
    }

    void firesWhateverTheLocks_data()
    {
        QTest::addColumn<QList<unsigned>>("locks");
        QTest::newRow("no lock") << QList<unsigned>{};
        QTest::newRow("Caps Lock") << QList<unsigned>{XTestKeyboard::CapsLock};
        QTest::newRow("Num Lock") << QList<unsigned>{XTestKeyboard::NumLock};
        QTest::newRow("Caps Lock and Num Lock")
            << QList<unsigned>{XTestKeyboard::CapsLock, XTestKeyboard::NumLock};
    }
    void firesWhateverTheLocks()
    {
        QFETCH(QList<unsigned>, locks);
        QxtGlobalShortcut shortcut;
        QSignalSpy activated(&shortcut, &QxtGlobalShortcut::activated);
        QVERIFY(shortcut.setShortcut(kCtrlAltA));
        QVERIFY(shortcut.isRegistered());
        for (unsigned lock : locks)
            keyboard.tap(lock); // turns the lock on
        keyboard.tapWith({XTestKeyboard::LeftControl, XTestKeyboard::LeftAlt}, XTestKeyboard::A);
        for (unsigned lock : locks)
            keyboard.tap(lock); // and off again
        QTRY_COMPARE(activated.count(), 1);
        // Other combinations of the same key are not the shortcut.
        keyboard.tapWith({XTestKeyboard::LeftControl}, XTestKeyboard::A);
        keyboard.tap(XTestKeyboard::A);
        QTest::qWait(200);
        QCOMPARE(activated.count(), 1);
    }

    void keyHeldByAnotherClientIsNotRegistered_data()
    {
        QTest::addColumn<unsigned>("heldModifiers");
        QTest::newRow("the combination itself")
            << unsigned(XKeyGrabber::Control | XKeyGrabber::Alt);
        // The shortcut's grab without the lock keys succeeds before this one is refused.
        QTest::newRow("the combination with Caps Lock")
            << unsigned(XKeyGrabber::Control | XKeyGrabber::Alt | XKeyGrabber::CapsLock);
    }
    void keyHeldByAnotherClientIsNotRegistered()
    {
        QFETCH(unsigned, heldModifiers);
        const unsigned plain = XKeyGrabber::Control | XKeyGrabber::Alt;
        XKeyGrabber other;
        QVERIFY(other.isOpen());
        QVERIFY(other.grab(XTestKeyboard::B, heldModifiers));
        QxtGlobalShortcut shortcut;
        QVERIFY(shortcut.setShortcut(kCtrlAltA)); // the key given up for the refused one
        {
            MessageCapture capture;
            QVERIFY(!shortcut.setShortcut(kCtrlAltB));
            QCoreApplication::processEvents();
            QVERIFY2(capture.messages().isEmpty(), qPrintable(capture.messages().join('\n')));
        }
        QVERIFY(!shortcut.isRegistered());
        // Nothing of the failed attempt is left: the other client can grab the combination
        // without the lock keys too, and once it lets go, the shortcut can take the key.
        QVERIFY(other.grab(XTestKeyboard::B, plain));
        other.ungrab(XTestKeyboard::B, plain);
        other.ungrab(XTestKeyboard::B, heldModifiers);
        QVERIFY(shortcut.setShortcut(kCtrlAltB));
    }

    void aSecondShortcutCannotTakeTheSameKey()
    {
        QxtGlobalShortcut first;
        QxtGlobalShortcut second;
        QVERIFY(first.setShortcut(kCtrlAltA));
        QVERIFY(!second.setShortcut(kCtrlAltA));
    }

    void newKeyReleasesTheOldOne()
    {
        QxtGlobalShortcut shortcut;
        QSignalSpy activated(&shortcut, &QxtGlobalShortcut::activated);
        QVERIFY(shortcut.setShortcut(kCtrlAltA));
        QVERIFY(shortcut.setShortcut(kCtrlAltB));
        XKeyGrabber other;
        QVERIFY(other.grab(XTestKeyboard::A, XKeyGrabber::Control | XKeyGrabber::Alt));
        QVERIFY(!other.grab(XTestKeyboard::B, XKeyGrabber::Control | XKeyGrabber::Alt));
        other.ungrab(XTestKeyboard::A, XKeyGrabber::Control | XKeyGrabber::Alt);

        keyboard.tapWith({XTestKeyboard::LeftControl, XTestKeyboard::LeftAlt}, XTestKeyboard::B);
        QTRY_COMPARE(activated.count(), 1);
        shortcut.unsetShortcut();
        QVERIFY(other.grab(XTestKeyboard::B, XKeyGrabber::Control | XKeyGrabber::Alt));
    }

    void keysThatCannotBeGrabbed_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("empty") << QKeySequence();
        QTest::newRow("unknown text") << QKeySequence::fromString(QStringLiteral("Ctrl+Nothing"),
                                                                  QKeySequence::NativeText);
        QTest::newRow("key without an X key symbol") << QKeySequence(Qt::CTRL + Qt::Key_Launch0);
    }
    void keysThatCannotBeGrabbed()
    {
        QFETCH(QKeySequence, keys);
        QxtGlobalShortcut shortcut;
        QVERIFY(!shortcut.setShortcut(keys));
        QVERIFY(!shortcut.isRegistered());
    }

private:
    XTestKeyboard keyboard;
};

ZQA_TEST_CLASS(TestGlobalShortcut)
#include "testglobalshortcut.moc"
