/*
 * Routes each download the web engine asks for to the download handler of the browser that owns
 * the requesting page, or cancels it when there is none. DownloadItem gives the handler a fixed
 * copy of the URL and suggested name taken at request time; DownloadCallback keeps a guarded
 * pointer to the engine's item and turns the handler's answer into accept or cancel.
 */
#include "downloadrouter.h"

#include "cef/cef_browser_impl.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

class DownloadItem : public CefDownloadItem {
public:
    explicit DownloadItem(QWebEngineDownloadItem* item)
        : url_(item->url().toString()), name_(item->downloadFileName())
    {
    }
    CefString GetURL() override { return url_; }
    CefString GetSuggestedFileName() override { return name_; }

private:
    QString url_;
    QString name_;
    IMPLEMENT_REFCOUNTING(DownloadItem);
};

class DownloadCallback : public CefBeforeDownloadCallback {
public:
    explicit DownloadCallback(QWebEngineDownloadItem* item) : item_(item) {}
    // Runs when the last reference to the callback goes; an item still in the requested state was
    // never accepted or cancelled by Continue, so it is cancelled here rather than left pending.
    ~DownloadCallback() override
    {
        // Never continued: the download does not happen.
        if (item_ && item_->state() == QWebEngineDownloadItem::DownloadRequested)
            item_->cancel();
    }

    void Continue(const CefString& downloadPath, bool showDialog) override
    {
        if (!item_)
            return;
        QString path = downloadPath;
        if (showDialog)
            path = QFileDialog::getSaveFileName(nullptr, QString(), downloadPath);
        // An empty path, such as a dismissed save dialog, cancels instead of accepting.
        if (path.isEmpty()) {
            item_->cancel();
            return;
        }
        // The chosen path is split into folder and file name, e.g. "/tmp/a.zip" gives "/tmp" and
        // "a.zip".
        item_->setDownloadDirectory(QFileInfo(path).absolutePath());
        item_->setDownloadFileName(QFileInfo(path).fileName());
        item_->accept();
    }

private:
    QPointer<QWebEngineDownloadItem> item_;
    IMPLEMENT_REFCOUNTING(DownloadCallback);
};

} // namespace

void DownloadRouter::install(QWebEngineProfile* profile)
{
    QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                     [](QWebEngineDownloadItem* item) {
                         CefRefPtr<CefBrowserImpl> browser = CefBrowserImpl::fromView(item->page());
                         auto handler = browser ? browser->client()->GetDownloadHandler() : nullptr;
                         // With no owning browser or no download handler the download is cancelled
                         // at once.
                         if (!handler) {
                             item->cancel();
                             return;
                         }
                         CefRefPtr<CefDownloadItem> download = new DownloadItem(item);
                         handler->OnBeforeDownload(browser, download, download->GetSuggestedFileName(),
                                                   new DownloadCallback(item));
                     });
}
