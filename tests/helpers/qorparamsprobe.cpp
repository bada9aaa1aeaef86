// Prints, as one JSON object on standard output, what the library sees of this program's own
// command line. The names to look up come from the environment (PROBE_IDS, separated by "|"),
// so that the command line holds only the words under test. PROBE_NOAPP=1 runs without an
// application object.

#include "common/lib/qorparams.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>

namespace {

QJsonObject lookups()
{
    QJsonObject result;
    const QStringList ids
        = qEnvironmentVariable("PROBE_IDS").split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        QString value = QStringLiteral("unset");
        const bool found = QorLib::FindRunTimeParameter(id, value);
        result.insert(id,
            QJsonObject { { QStringLiteral("found"), found }, { QStringLiteral("value"), value },
                { QStringLiteral("bare"), QorLib::FindRunTimeParameter(id) } });
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariable("PROBE_NOAPP") != QLatin1String("1"))
        app = std::make_unique<QCoreApplication>(argc, argv);
    const QJsonObject report {
        { QStringLiteral("params"), QJsonArray::fromStringList(QorLib::runtimeparameters()) },
        { QStringLiteral("joined"), QorLib::findTrueruntimeparameters() },
        { QStringLiteral("exename"), QorLib::findexename() },
        { QStringLiteral("exepath"), QorLib::findexepath() },
        { QStringLiteral("find"), lookups() },
        { QStringLiteral("ide"), QorLib::RunninginIDE() },
    };
    const QByteArray text = QJsonDocument(report).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
