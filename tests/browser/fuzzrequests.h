#pragma once
// Seeded request texts for fuzzing the page bridge: well-formed requests of every command,
// requests whose members have the wrong type, byte-level mutations of good requests, texts that
// are no JSON object at all, deep nesting, huge numbers, NUL and unpaired UTF-16 surrogates, and
// now and then a text of about 1 MB. The same seed gives the same texts.
//
// Document paths stay below the application directory's few documents (or try to leave it);
// the one command that writes to a complete path, "saveXmlAs", only ever names plain file names,
// so that its exports land in the working directory. Mutations never start from "saveXmlAs".

#include <QString>
#include <QStringList>

#include <random>

class FuzzRequests {
public:
    explicit FuzzRequests(quint64 seed);

    // The seed from ZQA_FUZZ_SEED, else a fresh one.
    static quint64 seedFromEnvironment();
    // How many requests to send: ZQA_FUZZ_COUNT, else fallback.
    static int countFromEnvironment(int fallback);

    QString next();

    // The documents the requests name, below the application directory.
    static QStringList documentNames();

private:
    QString wellFormed(bool mayWriteExport);
    QString wrongTypes();
    QString mutated();
    QString notAnObject();
    QString deeplyNested();
    QString windowCommand();
    QString huge();
    QString longText();

    QString commandName(bool mayWriteExport);
    QString memberValue(const QString& funcname, const QString& member);
    QString anyJsonValue(int depth);
    QString jsonString(const QString& text);
    QString oddText(int maxLength);
    QString hugeNumber();
    QString pick(const QStringList& choices);
    int below(int bound);
    bool chance(int percent);

    std::mt19937_64 random_;
};
