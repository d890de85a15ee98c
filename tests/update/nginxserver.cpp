/*
 * Runs a private nginx on loopback for tests, inside a temporary working folder with a
 * configuration generated for it. start() creates the folders nginx writes to, picks a free port,
 * writes nginx.conf serving the packages folder under /pkg/ plus the caller's extra locations,
 * then launches nginx and polls until the port accepts connections. url() and accessLog() depend
 * on the port and logs folder that start() set up. The destructor asks a running nginx to stop and
 * kills it if it lingers.
 */
#include "nginxserver.h"

#include "testpackages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

quint16 freePort()
{
    // Listening on port 0 lets the system assign an unused port; the probe closes when it goes out
    // of scope, so nginx can bind that port next.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString nginxProgram()
{
    // /usr/sbin is searched as a fallback because it is often missing from an ordinary user's
    // PATH; an empty result means nginx was not found.
    const QString found = QStandardPaths::findExecutable("nginx");
    return found.isEmpty() ? QStandardPaths::findExecutable("nginx", {"/usr/sbin"}) : found;
}

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // One attempt with a 200 ms timeout: true only once something is listening.
    return socket.waitForConnected(200);
}

} // namespace

NginxServer::NginxServer(const QString& extraLocations) : extraLocations(extraLocations)
{
}

NginxServer::~NginxServer()
{
    if (nginx.state() == QProcess::NotRunning)
        return;
    nginx.terminate();
    // terminate() only requests an exit, so nginx gets 5 s before it is killed.
    if (!nginx.waitForFinished(5000)) {
        nginx.kill();
        nginx.waitForFinished(5000);
    }
}

bool NginxServer::start(QString* error)
{
    const QString program = nginxProgram();
    if (program.isEmpty()) {
        *error = "nginx is not installed (script/bootstrap installs nginx-light)";
        return false;
    }
    // nginx needs the logs folder and each temp path the config names to exist before it starts;
    // mkpath also creates parents.
    for (const char* folder : {"packages", "logs", "temp/body", "temp/proxy", "temp/fastcgi",
                               "temp/uwsgi", "temp/scgi"})
        QDir().mkpath(work.filePath(folder));
    port = freePort();
    // %1 is the work folder, %2 the port and %3 the caller's location blocks, inserted inside the
    // server block; daemon off and master_process off keep nginx as the child QProcess watches.
    const QString conf = QString(
        "daemon off;\nmaster_process off;\nworker_processes 1;\npid %1/nginx.pid;\n"
        "error_log %1/logs/error.log;\nevents { worker_connections 32; }\n"
        "http {\n  access_log %1/logs/access.log;\n  client_body_temp_path %1/temp/body;\n"
        "  proxy_temp_path %1/temp/proxy;\n  fastcgi_temp_path %1/temp/fastcgi;\n"
        "  uwsgi_temp_path %1/temp/uwsgi;\n  scgi_temp_path %1/temp/scgi;\n"
        "  server {\n    listen 127.0.0.1:%2;\n    location /pkg/ { alias %1/packages/; }\n%3"
        "  }\n}\n")
        .arg(work.path()).arg(port).arg(extraLocations);
    if (!TestPackages::writeFile(work.filePath("nginx.conf"), conf.toUtf8())) {
        *error = "cannot write nginx.conf";
        return false;
    }
    nginx.setProcessChannelMode(QProcess::ForwardedChannels);
    nginx.start(program, {"-p", work.path(), "-c", work.filePath("nginx.conf"), "-e",
                          work.filePath("logs/error.log")});
    if (!nginx.waitForStarted(5000)) {
        *error = "nginx did not start";
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to 10 s, and gives up early if nginx already exited.
    while (!accepts(port)) {
        if (waited.elapsed() > 10000 || nginx.state() == QProcess::NotRunning) {
            *error = "nginx does not accept connections";
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

QString NginxServer::url(const QString& path) const
{
    return QString("http://127.0.0.1:%1%2").arg(port).arg(path);
}

QString NginxServer::accessLog() const
{
    QFile file(work.filePath("logs/access.log"));
    // Empty when the log cannot be opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
