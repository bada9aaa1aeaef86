// Stands in for the suite's main program and its test builds: appends one line per start to the
// file named by KELMORA_STANDIN_OUT (else "standin-runs.txt" beside itself), a JSON array of its
// own full path followed by the words it received.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList words = QCoreApplication::arguments();
    QString out = qEnvironmentVariable("KELMORA_STANDIN_OUT");
    if (out.isEmpty())
        out = QCoreApplication::applicationDirPath() + QStringLiteral("/standin-runs.txt");
    QJsonArray record{QCoreApplication::applicationFilePath()};
    for (qsizetype i = 1; i < words.size(); ++i)
        record.append(words.at(i));
    QFile file(out);
    if (!file.open(QIODevice::Append))
        return 2;
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    return 0;
}
