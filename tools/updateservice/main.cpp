// kelmora-update-service: stands in for the maker's update web service and download script, for
// the tests and the demo. Prints "listening on <port>" once it takes connections.

#include "servicesettings.h"
#include "termination.h"
#include "updateservice.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelmora-update-service"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    Kelmora::TServiceSettings settings;
    QString message;
    switch (Kelmora::readSettings(QCoreApplication::arguments(), &settings, &message)) {
    case Kelmora::TSettingsResult::ShowHelp:
        out << message;
        return 0;
    case Kelmora::TSettingsResult::Refused:
        err << "kelmora-update-service: " << message << '\n';
        return 2;
    case Kelmora::TSettingsResult::Run:
        break;
    }

    Kelmora::TUpdateService service(settings);
    if (!service.start(&message)) {
        err << "kelmora-update-service: " << message << '\n';
        return 1;
    }
    Kelmora::quitOnTermination(app);
    out << "listening on " << service.port() << Qt::endl;
    return app.exec();
}
