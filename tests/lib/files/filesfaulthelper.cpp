// Runs one file routine and prints its results, for tests that start it with a file-size limit
// (a disk that fills up part-way through a write). Words: the routine, then its arguments:
//   copyblocks <source> <target> | copyreplace <source> <target> | save <file> <lines>
// Output: "result=<n>", "message=<QorCopyfileerrormess>", "status=<QorLibiostatus>".

#include "common/lib/qorfiles.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int runRoutine(const QStringList &words)
{
    const QString routine = words.value(0);
    if (routine == QLatin1String("copyblocks"))
        return QorLib::copyfilebyblocks(words.value(1), words.value(2));
    if (routine == QLatin1String("copyreplace"))
        return QorLib::copyfilereplace(words.value(1), words.value(2));
    if (routine == QLatin1String("save")) {
        QStringList lines;
        for (int i = 0; i < words.value(2).toInt(); ++i)
            lines.append(QStringLiteral("%1;a line of the new list;%1").arg(i));
        QorLib::SaveLinesToFile(lines, words.value(1));
        return 0;
    }
    return -100;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int result = runRoutine(app.arguments().mid(1));
    QTextStream out(stdout);
    out << "result=" << result << '\n'
        << "message=" << QorLib::QorCopyfileerrormess << '\n'
        << "status=" << QorLib::QorLibiostatus << '\n';
    return 0;
}
