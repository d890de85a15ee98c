// firmwarebuilder: wraps raw firmware data into the image file of a firmware package.
//   firmwarebuilder [--product 0x1016] <firmware data> <output image>
#include "firmwareimage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "firmwarebuilder: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a firmware image (update.bin)."));
    parser.addHelpOption();
    // Defaults to 0x1016 when --product is not given.
    parser.addOption({QStringLiteral("product"), QStringLiteral("product code (0x1016)"),
                      QStringLiteral("code"), QStringLiteral("0x1016")});
    parser.addPositionalArgument(QStringLiteral("data"), QStringLiteral("raw firmware data"));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("image file"));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return fail(QStringLiteral("usage: firmwarebuilder [--product CODE] data output"));
    bool codeOk = false;
    // Base 0 accepts 0x-prefixed hex, octal with a leading 0, or decimal; e.g. "0x1016" gives
    // 4118.
    const quint64 product = parser.value(QStringLiteral("product")).toULongLong(&codeOk, 0);
    if (!codeOk)
        return fail(QStringLiteral("bad product code"));
    QFile input(args.at(0));
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(args.at(0)));
    QString error;
    // The whole input file is read into memory in one call.
    const QByteArray image = FirmwareImage::build(product, input.readAll(), &error);
    // An empty image comes only from build's size check, whose message is in error.
    if (image.isEmpty())
        return fail(error);
    // QSaveFile writes to a temporary file and replaces the output only on commit, so a failed
    // write never leaves a partial image under the output name.
    QSaveFile output(args.at(1));
    if (!output.open(QIODevice::WriteOnly) || output.write(image) != image.size()
        || !output.commit())
        return fail(QStringLiteral("cannot write %1").arg(args.at(1)));
    return 0;
}
