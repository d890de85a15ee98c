#pragma once
// A large profile document whose every line names its version, so that a file holding parts of
// two versions is told apart from each whole version.

#include <QString>

inline QString largeDocument(int version)
{
    constexpr int kLines = 200000; // about 15 MB
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<profiles version=\"%1\">\n").arg(version);
    text.reserve(kLines * 80);
    const QString line = QStringLiteral("\t<key version=\"%1\" code=\"0x01,0x02,0x03,0x04\" index=\"")
                             .arg(version);
    for (int i = 0; i < kLines; ++i)
        text += line + QString::number(i) + QStringLiteral("\" />\n");
    return text + QStringLiteral("</profiles>\n");
}
