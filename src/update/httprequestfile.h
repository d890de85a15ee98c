#pragma once
#include <QString>

// One file of a multipart upload.
struct HttpRequestFile {
    QString variableName;  // form variable the file is sent under
    QString localPath;     // file on disk whose bytes are sent
    QString requestName;   // file name announced to the server; empty: the local file's name
    QString mimeType;      // Content-Type of the part; empty: none is sent
};
