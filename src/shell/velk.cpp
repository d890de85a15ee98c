#include "velk.h"

#include "browser/clienthandler.h"
#include "browser/velkwebview.h"
#include "shell/cefapplication.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QResizeEvent>

const char* const velk::kWindowTitle = "ZQA300 gaming keyboard";

velk::velk(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("velkClass"));
    resize(600, 400);
    setWindowTitle(QStringLiteral("velk"));
    QMetaObject::connectSlotsByName(this);

    const QSize size = clientSize(appInstance ? appInstance->confValues() : QMap<QString, QString>());
    resize(size);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/velk/desk_icon")));

    webView_ = new VelkWebView(this);
    webView_->resize(size);
    setMinimumSize(size);

    const QUrl url = pageUrl();
    if (auto handler = ClientHandler::instance())
        handler->setStartupUrl(url.toString().toUtf8().toStdString());
    webView_->load(url);

    connect(webView_, SIGNAL(jsMessage(const QString&, const QueryCallbackPtr)), this,
            SLOT(onJsMessage(const QString&, const QueryCallbackPtr)));

    installEventFilter(this);
    setWindowTitle(QString::fromUtf8(kWindowTitle));
}

velk::~velk()
{
    if (auto handler = ClientHandler::instance()) {
        if (handler->listener() == webView_)
            handler->setListener(nullptr);
    }
    delete webView_;
}

QUrl velk::pageUrl()
{
    // The application directory is absolute, so "file://" and the path give "file:///...".
    return QUrl(QStringLiteral("file://") + QCoreApplication::applicationDirPath()
                + QStringLiteral("/view/index.html"));
}

QSize velk::clientSize(const QMap<QString, QString>& settings)
{
    QSize size(800, 600);
    if (!settings.contains(QStringLiteral("clientSize")))
        return size;
    const QStringList parts = settings.value(QStringLiteral("clientSize")).split(',');
    if (parts.size() < 2)
        return size;
    return QSize(parts.at(0).toInt(nullptr, 10), parts.at(1).toInt(nullptr, 10));
}

void velk::setupTray()
{
}

void velk::flushDocuments()
{
}

bool velk::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::WindowActivate) {
        if (auto handler = ClientHandler::instance()) {
            handler->setListener(webView_);
            handler->SetMainHwnd(winId());
        }
        return true;
    }
    return false;
}

void velk::resizeEvent(QResizeEvent* event)
{
    webView_->resize(event->size());
    QWidget::resizeEvent(event);
}

void velk::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

void velk::quitApp()
{
    hide();
    flushDocuments();
}

void velk::finishLoading(bool)
{
}

void velk::reload_currentPage()
{
    if (auto handler = ClientHandler::instance()) {
        if (CefRefPtr<CefBrowser> browser = handler->GetBrowser())
            browser->Reload();
    }
}

void velk::onJsMessage(const QString&, const QueryCallbackPtr)
{
}

void velk::onSystemtrayActive(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Unknown:
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        setWindowState(Qt::WindowActive);
        show();
        break;
    default:
        break;
    }
}

void velk::onCurrentPropChanged(int propIndex, int proMode)
{
    if (auto handler = ClientHandler::instance())
        handler->currentPropChanged(propIndex, proMode);
}

void velk::onshowWidget()
{
    show();
}

void velk::oncloseApp()
{
    flushDocuments();
    requestQuit();
}

void velk::showDebug()
{
}
