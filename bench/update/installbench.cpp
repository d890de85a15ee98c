/*
 * Times installing a signed page package through the update dialog against curl plus xz on the
 * same bytes. run builds the package with a fresh key pair and writes it for the server program,
 * plus a trailing slice as the raw stream xz decodes. It starts the server and reads back its
 * port. Each of three rounds calls pressToComplete, which drives a real updateDlg whose BenchHost
 * supplies only the public key, and times the baseline. The best round of each side is printed.
 */
#include "installbench.h"

#include "benchtools.h"
#include "packagesigner.h"
#include "packagewriter.h"
#include "update/updatedlg.h"
#include "update/updatehost.h"
#include "update/updatestaging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int runs = 3;

// A host without keyboard and configuration: only the package key matters here.
class BenchHost : public UpdateHost
{
public:
    explicit BenchHost(QByteArray key) : key(std::move(key)) {}
    QRect mainWindowGeometry() const override { return QRect(); }
    QString firstHardwareId() const override { return QString(); }
    QString firstFirmwareVersion() const override { return QString(); }
    const LibdcEntryPoints* deviceEntryPoints() const override { return nullptr; }
    QString confValue(const QString&) const override { return QString(); }
    QString confText() const override { return QString(); }
    void setConfText(const QString&) override {}
    bool writeConfText() override { return true; }
    QByteArray packageKey() const override { return key; }

private:
    QByteArray key;
};

} // namespace

InstallBench::InstallBench(const QString& workFolder, const QString& serverProgram)
    : workFolder(workFolder), serverProgram(serverProgram)
{
}

bool InstallBench::run()
{
    QByteArray privateKey;
    QByteArray publicKey;
    if (!PackageSigner::generateKeyPair(privateKey, publicKey))
        return false;
    PackageWriter writer(QStringLiteral("html"), QStringLiteral("8.0"));
    writer.addFile(QStringLiteral("h/index.html"), BenchTools::textLikeBytes(2 * 1024 * 1024));
    writer.addFile(QStringLiteral("h/img/keys.bin"), BenchTools::randomBytes(4 * 1024 * 1024, 5));
    writer.addFile(QStringLiteral("h/js/app.js"), BenchTools::codeLikeBytes(2 * 1024 * 1024, 6));
    const QByteArray package = writer.build(PackageSigner(privateKey), 6);
    const QString packages = workFolder + QStringLiteral("/install-packages");
    // Fails as a whole when the build produced nothing or either file can't be written.
    if (package.isEmpty() || !BenchTools::writeFile(packages + QStringLiteral("/html.bin"), package)
        || !BenchTools::writeFile(workFolder + QStringLiteral("/html-stream.lzma"), package.mid(157)))
        return false;

    QProcess server;
    server.start(serverProgram, {"--port", "0", "--packages", packages});
    static const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
    quint16 port = 0;
    // Reads output until a "port N" line matches, waiting up to 5 s per read; if the server never
    // prints one, port stays 0 and run fails.
    while (port == 0 && server.waitForReadyRead(5000))
        port = quint16(portLine.match(QString::fromUtf8(server.readAllStandardOutput()))
                           .captured(1).toUInt());
    if (port == 0)
        return false;
    const QString url = QStringLiteral("http://127.0.0.1:%1/pkg/html.bin").arg(port);

    // Starts high so the first std::min takes the measured value; a failed press returns -1, which
    // min keeps, so the check after the loop fails the whole run.
    double ours = 1e9;
    double baseline = 1e9;
    for (int i = 0; i < runs; ++i) {
        ours = std::min(ours, pressToComplete(url, publicKey));
        const QString fetched = workFolder + QStringLiteral("/curl-html.bin");
        const double curl = BenchTools::timeProgram(QStringLiteral("curl"),
                                                    {"-s", "-f", "-o", fetched, url});
        const double xz = BenchTools::timeProgram(
            QStringLiteral("xz"), {"--format=raw", BenchTools::xzFilterOption(package), "-d", "-c",
                                   workFolder + QStringLiteral("/html-stream.lzma")});
        if (curl < 0 || xz < 0)
            return false;
        // The curl and xz sum comes from one round, so the baseline is the best single round, not
        // the best curl plus the best xz.
        baseline = std::min(baseline, curl + xz);
    }
    server.kill();
    server.waitForFinished(5000);
    if (ours <= 0)
        return false;
    std::printf("install: page package %.1f MiB (payload %.1f MiB), best of %d\n",
                BenchTools::megabytes(package.size()),
                BenchTools::megabytes(qFromLittleEndian<qint32>(package.constData() + 153)), runs);
    std::printf("install: Update pressed -> \"Update Complete\", files in view/: %.3f s\n", ours);
    std::printf("install: curl + xz --format=raw -d of the same bytes: %.3f s\n", baseline);
    // Example: 0.42 s against 0.35 s prints 1.20; above 1 means the dialog is slower.
    std::printf("install: time ratio ours / (curl + xz) = %.2f\n", ours / baseline);
    std::fflush(stdout);
    return true;
}

// One press of "Update" on a dialog offering only the page package, timed until the dialog
// closes after the installation.
double InstallBench::pressToComplete(const QString& url, const QByteArray& publicKey)
{
    // Both folders are cleared first so files left by an earlier round can't make the exists check
    // below pass.
    deleteFolder(updatesRoot());
    deleteFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/view"));
    BenchHost host(publicKey);
    updateDlg dialog(host);
    dialog.setUpdateInfo(QJsonObject{{"type", "0"}, {"devicePackage", url}}, {"html"});
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    // Caps a hung install at 120 s: the loop ends without the dialog accepting, so the round
    // returns -1.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    dialog.findChild<QPushButton*>(QStringLiteral("uninstallButton"))->click();
    loop.exec();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Needs both an accepted dialog and one of the package's files in view/, so a dialog closed
    // some other way isn't counted.
    const bool installed = dialog.result() == QDialog::Accepted
                           && QFileInfo::exists(QCoreApplication::applicationDirPath()
                                                + QStringLiteral("/view/js/app.js"));
    // Cleared again so later rounds start without the installed files.
    deleteFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/view"));
    deleteFolder(updatesRoot());
    return installed ? seconds : -1;
}
