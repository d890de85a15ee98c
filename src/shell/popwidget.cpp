/*
 * A frameless dialog that loads the page's quick view in its own web view. Each time it is
 * activated, it takes over the client handler's listener and main window handle.
 */
#include "popwidget.h"

#include "browser/velkwebview.h"
#include "shell/programpage.h"

#include <QEvent>

PopWidget::PopWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(kSize);
    webView_ = new VelkWebView(this);
    webView_->resize(kSize);
    webView_->load(quickViewUrl());
    // The widget filters its own events, so activation is caught here first.
    installEventFilter(this);
}

const QSize PopWidget::kSize(440, 620);

QUrl PopWidget::quickViewUrl()
{
    QUrl url = ProgramPage::url();
    url.setFragment(QStringLiteral("quick"));
    return url;
}

PopWidget::~PopWidget()
{
    webView_->deleteLater();
}

void PopWidget::takeOverPageCommands()
{
    ProgramPage::handOverCommands(webView_, winId());
}

bool PopWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::WindowActivate) {
        takeOverPageCommands();
        // Consumes the activation event, so the widget's own handling never sees it.
        return true;
    }
    return false;
}
