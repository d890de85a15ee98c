#pragma once
// The process command line as the runtime reads it: switches "--name" or "--name=value".

#include "cef/cef_base.h"
#include "cef/cef_types.h"

#include <QMap>
#include <QStringList>

class CefCommandLine : public CefBaseRefCounted {
public:
    // The command line given to CefExecuteProcess / CefInitialize; empty before.
    static CefRefPtr<CefCommandLine> GetGlobalCommandLine();
    static void InitGlobal(int argc, char** argv);
    static void InitGlobal(const QStringList& arguments);

    bool HasSwitch(const CefString& name) const;
    CefString GetSwitchValue(const CefString& name) const;
    QStringList GetArgv() const { return argv_; }

private:
    QStringList argv_;
    QMap<QString, QString> switches_;
    IMPLEMENT_REFCOUNTING(CefCommandLine);
};
