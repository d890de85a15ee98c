#include "popwidget.h"

#include "browser/velkwebview.h"
#include "shell/velk.h"

#include <QEvent>

PopWidget::PopWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(1000, 670);
    webView_ = new VelkWebView(this);
    // Taller than the window: the lower part of the page is cut off.
    webView_->resize(1000, 1000);
    webView_->load(velk::pageUrl());
    installEventFilter(this);
}

PopWidget::~PopWidget()
{
    webView_->deleteLater();
}

void PopWidget::takeOverPageCommands()
{
    velk::handOverPageCommands(webView_, winId());
}

bool PopWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::WindowActivate) {
        takeOverPageCommands();
        return true;
    }
    return false;
}
