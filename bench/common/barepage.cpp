/*
 * Builds the reference page and its channel. open writes an HTML file with the runner script into
 * a temporary folder, then creates a QWebEngineView whose page carries a QWebChannel with the echo
 * object registered as "echo". A script injected at document creation loads qwebchannel.js and
 * defines bench.send and the event hookup. open returns true only after the page reports
 * bench.send and bench.sequential defined and the document complete, so roundTrips and eventRate
 * can be used straight after.
 */
#include "barepage.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

// Appended after qwebchannel.js in the same injected script; done is passed to echo.echo as the
// WebChannel callback and receives the echoed text.
const char* const kConnect = R"(
new QWebChannel(qt.webChannelTransport, function (channel) {
  var echo = channel.objects.echo;
  window.bench = window.bench || {};
  bench.send = function (text, done) { echo.echo(text, done); };
  echo.event.connect(function () { bench.event(); });
});
)";

QString resourceText(const QString& path)
{
    QFile file(path);
    // A missing resource gives an empty string, so QWebChannel stays undefined and open's wait
    // runs out.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

BarePage::BarePage() = default;

BarePage::~BarePage() = default;

bool BarePage::open()
{
    QFile page(dir_.filePath(QStringLiteral("index.html")));
    if (!page.open(QIODevice::WriteOnly))
        return false;
    page.write(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>bench</title></head><body>"
                + pageScript() + "</body></html>")
                   .toUtf8());
    page.close();

    view_ = std::make_unique<QWebEngineView>();
    // The page is a child of the view and the channel a child of the page, so both go when view_
    // is destroyed.
    auto* webPage = new QWebEnginePage(QWebEngineProfile::defaultProfile(), view_.get());
    auto* channel = new QWebChannel(webPage);
    channel->registerObject(QStringLiteral("echo"), &object_);
    webPage->setWebChannel(channel);
    QWebEngineScript script;
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + kConnect);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    webPage->scripts().insert(script);
    view_->setPage(webPage);
    view_->resize(400, 300);
    view_->load(QUrl::fromLocalFile(page.fileName()));
    view_->show();
    setPage(webPage);
    return waitFor(QStringLiteral("!!window.bench && !!bench.send && !!bench.sequential && document.readyState === 'complete'"), 15000);
}
