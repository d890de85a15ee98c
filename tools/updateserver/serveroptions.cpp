/*
 * Fills ServerOptions from the command line. On a parse error, on --help or on a bad number it
 * returns false with the text in *error; main prints it and exits 2. Switches that are absent
 * leave the struct's defaults: no fault status, drop and stall off at -1, upgrade status 200 and
 * no pause. Values are validated only at the end, after every switch is read.
 */
#include "serveroptions.h"

#include <QCommandLineParser>

bool ServerOptions::parse(const QStringList& arguments, ServerOptions* options, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Development update server on 127.0.0.1 (prints its port)."));
    parser.addHelpOption();
    // Entries with a value name take an argument; only port has a default, "0", which asks for any
    // free port.
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("TCP port, 0 for any"), QStringLiteral("n"),
         QStringLiteral("0")},
        {QStringLiteral("upgrade"), QStringLiteral("JSON file answered at /api/system/upgrade"),
         QStringLiteral("file")},
        {QStringLiteral("upgrade-status"), QStringLiteral("status of the upgrade answer (200)"),
         QStringLiteral("status")},
        {QStringLiteral("packages"), QStringLiteral("folder served at /pkg/<name>"),
         QStringLiteral("folder")},
        {QStringLiteral("ignore-range"), QStringLiteral("answer 200 with the whole file")},
        {QStringLiteral("fail-status"), QStringLiteral("answer package requests with status"),
         QStringLiteral("status")},
        {QStringLiteral("drop-after"), QStringLiteral("drop the connection after n body bytes"),
         QStringLiteral("n")},
        {QStringLiteral("stall-after"),
         QStringLiteral("send n body bytes, then nothing more on an open connection"),
         QStringLiteral("n")},
        {QStringLiteral("latest-version"),
         QStringLiteral("answer {\"code\":1} to a check that names this version"),
         QStringLiteral("version")},
        {QStringLiteral("no-length"), QStringLiteral("omit Content-Length of package bodies")},
        {QStringLiteral("pause-ms"), QStringLiteral("pause after every 64 KiB of a body"),
         QStringLiteral("ms")},
        {QStringLiteral("proxy-credentials"),
         QStringLiteral("answer proxied requests without these Basic credentials with 407"),
         QStringLiteral("user:password")},
    });
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Help counts as failure, so the help text goes to stderr instead of the server starting.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return false;
    }
    bool portOk = false;
    // toUShort fails outside 0 to 65535, so "70000" or "-1" sets portOk false.
    options->port = parser.value(QStringLiteral("port")).toUShort(&portOk);
    options->upgradeAnswerFile = parser.value(QStringLiteral("upgrade"));
    options->packagesFolder = parser.value(QStringLiteral("packages"));
    options->ignoreRange = parser.isSet(QStringLiteral("ignore-range"));
    options->omitLength = parser.isSet(QStringLiteral("no-length"));
    // Kept as bytes for the base64 comparison in each connection; empty turns the proxy check off.
    options->proxyCredentials = parser.value(QStringLiteral("proxy-credentials")).toUtf8();
    bool statusOk = true;
    // Each numeric switch is read only when given, so its ok flag stays true and the default stays
    // when it is absent.
    if (parser.isSet(QStringLiteral("fail-status")))
        options->failStatus = parser.value(QStringLiteral("fail-status")).toInt(&statusOk);
    bool dropOk = true;
    if (parser.isSet(QStringLiteral("drop-after")))
        options->dropAfter = parser.value(QStringLiteral("drop-after")).toLongLong(&dropOk);
    bool stallOk = true;
    if (parser.isSet(QStringLiteral("stall-after")))
        options->stallAfter = parser.value(QStringLiteral("stall-after")).toLongLong(&stallOk);
    options->latestVersion = parser.value(QStringLiteral("latest-version"));
    bool upgradeStatusOk = true;
    if (parser.isSet(QStringLiteral("upgrade-status")))
        options->upgradeStatus =
            parser.value(QStringLiteral("upgrade-status")).toInt(&upgradeStatusOk);
    bool pauseOk = true;
    if (parser.isSet(QStringLiteral("pause-ms")))
        options->pauseMs = parser.value(QStringLiteral("pause-ms")).toInt(&pauseOk);
    // -1 is accepted for drop and stall because it is the "off" default; an explicit "--drop-after
    // -1" equals leaving it out. A fail status of 0 likewise means no fault.
    if (!portOk || !statusOk || !dropOk || !stallOk || !pauseOk || !upgradeStatusOk
        || options->failStatus < 0 || options->dropAfter < -1 || options->stallAfter < -1
        || options->pauseMs < 0) {
        *error = QStringLiteral("bad numeric switch");
        return false;
    }
    return true;
}
