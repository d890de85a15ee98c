#pragma once
// Unpacking a 50 MB package (signature, SHA-1, LZMA, files) against the plain work underneath
// it: `xz --format=raw` decoding the same stream plus `sha1sum` of the same bytes.
#include <QString>

class UnpackBench
{
public:
    explicit UnpackBench(const QString& workFolder);
    // Prints its figures; false when a step fails.
    bool run();

private:
    double timeOurUnpack(const QByteArray& package, const QByteArray& publicKey);

    QString workFolder;
};
