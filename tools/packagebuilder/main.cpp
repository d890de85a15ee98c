// packagebuilder: makes a signed update package from a folder.
//   packagebuilder --kind client --key private.pem [--preset 6] <folder> <version> <output>
#include "packagesigner.h"
#include "packagewriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "packagebuilder: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a signed update package."));
    parser.addHelpOption();
    // Has no default, so it counts as given only when isSet reports it below.
    parser.addOption({QStringLiteral("kind"), QStringLiteral("client, html or firmware"),
                      QStringLiteral("kind")});
    parser.addOption({QStringLiteral("key"), QStringLiteral("Ed25519 private key (PEM)"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("preset"), QStringLiteral("LZMA preset 0-9 (6)"),
                      QStringLiteral("n"), QStringLiteral("6")});
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("files to package"));
    parser.addPositionalArgument(QStringLiteral("version"), QStringLiteral("package version"));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("package file"));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // All three positional arguments and both --kind and --key are required.
    if (args.size() != 3 || !parser.isSet(QStringLiteral("kind"))
        || !parser.isSet(QStringLiteral("key")))
        return fail(QStringLiteral("usage: packagebuilder --kind K --key FILE folder version output"));
    // The key is read and checked before the folder, so a bad key fails before any packaging work
    // starts.
    const PackageSigner signer(PackageSigner::readKeyFile(parser.value(QStringLiteral("key"))));
    if (!signer.hasKey())
        return fail(QStringLiteral("no Ed25519 private key in %1").arg(parser.value("key")));
    bool presetOk = false;
    // Defaults to "6"; text that is not a number, or a value outside 0-9, is refused before
    // liblzma sees it.
    const int preset = parser.value(QStringLiteral("preset")).toInt(&presetOk);
    if (!presetOk || preset < 0 || preset > 9)
        return fail(QStringLiteral("bad preset"));

    // Kind and version are passed as given; build() checks their limits and returns an empty
    // package when they fail.
    PackageWriter writer(parser.value(QStringLiteral("kind")), args.at(1));
    QString error;
    // addFolder reports its own reason in error.
    if (!writer.addFolder(args.at(0), &error))
        return fail(error);
    const QByteArray package = writer.build(signer, preset);
    if (package.isEmpty())
        return fail(QStringLiteral("could not build the package (kind or version not plain ASCII of 16 and 32 bytes at most, compression or signing)"));
    // Written through QSaveFile, so the package appears under its name only after a complete write
    // and commit.
    QSaveFile output(args.at(2));
    if (!output.open(QIODevice::WriteOnly) || output.write(package) != package.size()
        || !output.commit())
        return fail(QStringLiteral("cannot write %1").arg(args.at(2)));
    return 0;
}
