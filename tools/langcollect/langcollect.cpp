// Collects the texts of the installer window into its language file: the first step of a
// translation. The messages named in MESSAGES (one a line) are collected as message records.
//     langcollect BASEFOLDER LANGCODE [MESSAGES]
// writes BASEFOLDER/lang_files/LANGCODE_Installfm.lang (LANGCODE "" for the default language).
#include "common/dialogs/qorapplication.h"
#include "common/lib/qorfiles.h"
#include "installer/kelmorainstallu.h"
#include "installer/lang/qorlang.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void collectmessages(langmessdefn &run, const QString &messagesfile)
{
    QStringList messages;
    QorLib::LoadLinesIntoStrings(&messages, messagesfile);
    for (QString message : messages) {
        if (!message.trimmed().isEmpty())
            run.findmessage(message);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: langcollect BASEFOLDER LANGCODE [MESSAGES]\n");
        return 2;
    }
    // Empty folders keep the window from finding anything to list.
    QTemporaryDir empty;
    TInstallfm window({ QStringLiteral("SERVER=") + empty.path() + QLatin1Char('/'),
        QStringLiteral("LOCAL=") + empty.path() + QLatin1Char('/') });
    window.show();
    settle(1000);
    langmessdefn run;
    run.init(&window, args.at(1), langwindowname(&window), args.at(2), true);
    run.doscreenparse(&window);
    if (args.size() == 4)
        collectmessages(run, args.at(3));
    run.done();
    window.close();
    if (run.langrec.langreaderror != 0) {
        std::fprintf(
            stderr, "cannot read %s; it is left as it is\n", qPrintable(run.langrec.langfilename));
        return 1;
    }
    std::printf("%s\n", qPrintable(run.langrec.langfilename));
    return 0;
}
