#pragma once
// Answering modal dialogs from tests. A modal dialog blocks the test in its own event loop, so the
// answer is arranged beforehand: a poll timer waits for the active modal widget that is ready
// (for example one that holds a button of a given name), then acts on it (clicks the button,
// presses a key), so the real dialog code runs. If no such widget turns up in time, whatever modal
// widget is open is closed so that the test fails instead of hanging.
//
//     auto answer = QorTest::clickWhenModal(QStringLiteral("No"));
//     const QChar reply = QorLib::AskYesNo(QStringLiteral("Go on?"), QLatin1Char('1'));
//     QVERIFY(answer->done);

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace QorTest {

struct ModalAnswer {
    bool done = false; // the action ran
    bool timedOut = false; // no ready modal widget turned up
    bool cancelled = false; // set by the test: stop waiting
    QString modalClass; // class of the widget that was answered
    QString modalName; // its object name
};
using ModalAnswerPtr = std::shared_ptr<ModalAnswer>;
using ModalTest = std::function<bool(QWidget *)>;
using ModalAction = std::function<void(QWidget *)>;

constexpr int DefaultModalTimeoutMs = 20000;

// Acts once on the first active modal widget for which `ready` holds.
inline ModalAnswerPtr whenModal(
    ModalTest ready, ModalAction act, int timeoutMs = DefaultModalTimeoutMs)
{
    auto state = std::make_shared<ModalAnswer>();
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        if (state->cancelled) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        // Only an active window has real focus, so that leaving a control works as for a user.
        if (modal && modal->isActiveWindow() && ready(modal)) {
            poll->stop();
            poll->deleteLater();
            state->done = true;
            state->modalClass = QString::fromLatin1(modal->metaObject()->className());
            state->modalName = modal->objectName();
            act(modal);
            return;
        }
        if (clock->elapsed() < timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        state->timedOut = true;
        if (modal)
            modal->close();
    });
    poll->start();
    return state;
}

// The visible button of that object name on a modal widget; nullptr when there is none.
inline QAbstractButton *modalButton(QWidget *modal, const QString &buttonName)
{
    const auto buttons = modal->findChildren<QAbstractButton *>(buttonName);
    for (QAbstractButton *button : buttons) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// Clicks the named button of the first modal widget that has one; `before` runs first, for
// looking at the dialog or filling it in.
inline ModalAnswerPtr clickWhenModal(
    const QString &buttonName, ModalAction before = {}, int timeoutMs = DefaultModalTimeoutMs)
{
    return whenModal(
        [buttonName](QWidget *modal) { return modalButton(modal, buttonName) != nullptr; },
        [buttonName, before](QWidget *modal) {
            if (before)
                before(modal);
            QTest::mouseClick(modalButton(modal, buttonName), Qt::LeftButton);
        },
        timeoutMs);
}

// Presses a key on the focused control of the first ready modal widget (on the widget itself
// when nothing in it has the focus).
inline ModalAnswerPtr pressKeyWhenModal(
    Qt::Key key, ModalTest ready, ModalAction before = {}, int timeoutMs = DefaultModalTimeoutMs)
{
    return whenModal(
        ready,
        [key, before](QWidget *modal) {
            if (before)
                before(modal);
            QWidget *focus = modal->focusWidget();
            QTest::keyClick(focus ? focus : modal, key);
        },
        timeoutMs);
}

// A ready test: the modal widget is of class T (or derived from it).
template <class T> ModalTest isModal()
{
    return [](QWidget *modal) { return qobject_cast<T *>(modal) != nullptr; };
}

} // namespace QorTest
