// updateserver: development update service on 127.0.0.1.
//   updateserver [--port N] [--upgrade answer.json] [--packages folder]
//                [--ignore-range] [--fail-status S] [--drop-after N] [--no-length]
//                [--pause-ms MS]
// Prints "updateserver listening on 127.0.0.1 port <N>" once it accepts connections, then
// one "request <method> <target> range=<Range>" line per request.
#include "serveroptions.h"
#include "updateserver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ServerOptions options;
    QString error;
    if (!ServerOptions::parse(app.arguments(), &options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    UpdateServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "updateserver: cannot listen: %s\n",
                     qPrintable(server.errorString()));
        return 1;
    }
    std::printf("updateserver listening on 127.0.0.1 port %u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
