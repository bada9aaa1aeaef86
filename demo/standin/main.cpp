// Stands in for the suite's main program in the demo: shows the command line it was started
// with, so a person can see what the launcher passed on. Passwords are masked.

#include <QApplication>
#include <QLabel>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

QStringList maskedWords(const QStringList &words)
{
    // "password=secret" becomes "password=******": the prefix keeps its own case and each
    // character of the value becomes one star.
    QStringList shown;
    for (const QString &word : words) {
        if (word.startsWith(QStringLiteral("password="), Qt::CaseInsensitive))
            shown << word.left(9) + QString(word.size() - 9, QLatin1Char('*'));
        else
            shown << word;
    }
    return shown;
}

bool hasDisplay()
{
    // Any of these counts as a screen; QT_QPA_PLATFORM lets a chosen platform, such as offscreen,
    // run the window without one.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QString listing(const QStringList &words)
{
    QString text;
    for (int i = 0; i < words.size(); ++i)
        text += QStringLiteral("%1: %2\n").arg(i + 1).arg(words.at(i));
    // Words are numbered from 1; an empty command line shows "(no parameters)".
    return text.isEmpty() ? QStringLiteral("(no parameters)\n") : text;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList words;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    // Masking happens before both the printed and the shown text, so neither of them shows a
    // password.
    const QString text = listing(maskedWords(words));
    QTextStream(stdout) << "Kelmora (demo stand-in) started with:\n" << text;
    // Without a screen only the printed text is given, and the exit status is 0.
    if (!hasDisplay())
        return 0;

    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelmora - demo stand-in"));
    auto *layout = new QVBoxLayout(&window);
    auto *heading = new QLabel(QStringLiteral("<b>Kelmora started.</b> Parameters received:"));
    auto *body = new QLabel(text);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addStretch();
    window.resize(480, 200);
    window.show();
    return app.exec();
}
