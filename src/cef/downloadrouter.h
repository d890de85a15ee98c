#pragma once
// Hands the engine's download requests to the download handler of the browser that asked.

class QWebEngineProfile;

class DownloadRouter {
public:
    static void install(QWebEngineProfile* profile);
};
