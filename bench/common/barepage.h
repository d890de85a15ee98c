#pragma once
// The reference: a plain QWebEngineView whose page talks to one object over a bare Qt
// WebChannel, set up the same way as the program's page (channel script injected at document
// creation, page from a file). bench.send calls the object's echo method; the object's signal
// event reaches bench.event.

#include "benchpage.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class QWebEngineView;

class EchoObject : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString echo(const QString& text) { return text; }
signals:
    void event(const QString& text);
};

class BarePage : public BenchPage {
public:
    BarePage();
    ~BarePage();

    bool open();
    EchoObject& object() { return object_; }

private:
    QTemporaryDir dir_;
    EchoObject object_;
    std::unique_ptr<QWebEngineView> view_;
};
