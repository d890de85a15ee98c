#pragma once
// The profile document commands: the page reads and edits its XML documents by XPath through the
// document cache, writes them back with "savexml", and exports and imports single profile nodes
// as ".pfd" files.
//
// Page paths ("filePath", "srcFilePath", "desFilePath") are relative to the application
// directory; the cache key is the directory and the text joined, as given. A page path that
// leads outside the directory is refused with the command's failure text. The two paths the page
// takes from file dialogs (the export target of "saveXmlAs", the export file read by
// "modifyReplaceProfileEx") are complete paths and used as they are.

#include <QString>
#include <functional>

class BridgeDispatcher;
class DocumentCache;

// Asks for the system double-click time; the answer to the page does not wait for it.
using DoubleClickTimeRequest = std::function<void(int milliseconds)>;

// Registers the twelve document commands. applicationDir ends with "/". modifyProfile asks for
// the system double-click time through requestDoubleClickTime on every request. The cache must
// outlive the dispatcher's use of these commands.
void registerDocumentCommands(BridgeDispatcher& dispatcher, DocumentCache& cache,
                              const QString& applicationDir,
                              DoubleClickTimeRequest requestDoubleClickTime);
