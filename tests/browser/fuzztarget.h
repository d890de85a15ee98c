#pragma once
// What the bridge fuzz test sends its requests to: the program's device and document commands
// (and an "echo") on one dispatcher, over a private copy of the simulated keyboard and an
// application directory of its own. After every request it checks the rules that no request
// may break: at most one answer, and no file below the sandbox changed unless a "savexml" that
// answered success wrote exactly the cached texts of the modified documents.

#include "bridge/bridgedispatcher.h"
#include "documents/documentcache.h"
#include "simulatorfixture.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class devices_handler;

class FuzzTarget {
public:
    FuzzTarget();
    ~FuzzTarget();

    bool isValid() const { return valid_; }
    QString appDir() const { return sandbox_.filePath(QStringLiteral("app")) + QLatin1Char('/'); }
    // The working directory while requests run: "saveXmlAs" writes its plain names there.
    QString exportDir() const { return sandbox_.filePath(QStringLiteral("exports")); }

    // Dispatches one request text; inner (may be null) receives the answers as well.
    void handle(const QString& text, QueryCallbackPtr inner);

    int requests() const { return requests_; }
    int answered() const { return answered_; }
    int doubleAnswers() const { return doubleAnswers_; }
    // Broken rules, at most a few, each naming the request.
    const QStringList& problems() const { return problems_; }

private:
    struct FileState {
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileState& other) const
        {
            return inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
        }
    };
    using Snapshot = QMap<QString, FileState>;

    Snapshot snapshot() const;
    void checkSavedDocuments(const QStringList& written, const QString& text);
    void acceptKeptVersions(const QString& document, int writes, Snapshot& before, Snapshot& now,
                            const QString& text);
    void checkUnchanged(const Snapshot& before, const QString& text);
    void keepDocumentsSmall();
    void problem(const QString& what, const QString& text);

    QTemporaryDir sandbox_;
    SimulatorFixture simulator_;
    std::unique_ptr<devices_handler> device_;
    DocumentCache cache_;
    BridgeDispatcher dispatcher_;
    QMap<QString, QString> originals_;
    Snapshot files_;
    bool valid_ = false;
    int requests_ = 0;
    int answered_ = 0;
    int doubleAnswers_ = 0;
    QStringList problems_;
};
