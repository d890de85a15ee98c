#pragma once
// The program's own page: where it lies, and which view and window its queries and window
// commands go to (the main window's, or the pop-up's while that is up).
#include <QUrl>
#include <QWidget>

class VelkWebView;

namespace ProgramPage {

// file URL of view/index.html in the application directory.
QUrl url();
// Makes view the client handler's listener, so that page queries go to it, and handle the
// window the page's window commands act on.
void handOverCommands(VelkWebView* view, WId handle);

} // namespace ProgramPage
