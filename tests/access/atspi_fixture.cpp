// A window with the faults the outside screen-reader walk must find: a button that shows only an
// icon and an edit box without a caption (no names), and a button the keyboard cannot reach.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Faults"));
    auto *layout = new QVBoxLayout(&window);
    auto *iconOnly = new QPushButton(&window);
    iconOnly->setIcon(window.style()->standardIcon(QStyle::SP_DialogOkButton));
    layout->addWidget(iconOnly);
    layout->addWidget(new QLineEdit(&window));
    auto *unreachable = new QPushButton(QStringLiteral("Apply"), &window);
    unreachable->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(unreachable);
    layout->addWidget(new QPushButton(QStringLiteral("Close"), &window));
    window.show();
    return QApplication::exec();
}
