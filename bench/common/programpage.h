#pragma once
// The program's road for page requests, as the main window builds it: a VelkWebView with the
// client handler and its router, the page below a view folder, and "cefQuery" answered by a
// dispatcher. The page's bench.send uses "cefQuery"; its "setMessageCallback" functions for
// the native events count them with bench.event.

#include "benchpage.h"
#include "bridge/bridgedispatcher.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class VelkWebView;

class ProgramPage : public BenchPage {
public:
    // Requests go to dispatcher, which must outlive the page.
    explicit ProgramPage(const BridgeDispatcher& dispatcher);
    ~ProgramPage();

    // Builds the view and loads the page; false when it did not load in time.
    bool open();
    QWidget* window() const { return host_.get(); }

private:
    const BridgeDispatcher& dispatcher_;
    QTemporaryDir viewDir_;
    std::unique_ptr<QWidget> host_;
    VelkWebView* view_ = nullptr;
};
