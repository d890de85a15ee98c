#include "shell/programpage.h"

#include "browser/clienthandler.h"
#include "browser/velkwebview.h"

#include <QCoreApplication>

namespace ProgramPage {

QUrl url()
{
    // Built from the path, not joined as text: a folder name may hold "#", "?" or "%".
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath()
                               + QStringLiteral("/view/index.html"));
}

void handOverCommands(VelkWebView* view, WId handle)
{
    if (auto handler = ClientHandler::instance()) {
        handler->setListener(view);
        handler->SetMainHwnd(handle);
    }
}

} // namespace ProgramPage
