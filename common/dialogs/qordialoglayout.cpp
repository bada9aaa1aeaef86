// The message dialog's layout: message and title placement, the button row and the default
// button, and the anchoring that keeps them in place when the window changes size.
#include "qordialogu.h"
#include "ui_qordialogu.h"

#include "qorwidgets.h"

#include <QPushButton>

#include <algorithm>

using namespace QorLib;

namespace {
constexpr int MessageHeightCap = 200;
constexpr int ButtonSpacing = 4;
// The platform's standard push button.
constexpr QSize StandardButtonSize(75, 25);
} // namespace

void TQorDialogFrm::setMessageStr(const QString &message)
{
    QLabel *label = ui->MessageLbl;
    label->setText(message);
    setAccessibleDescription(message);
    const int left = ui->TitleLbl->x();
    // Form width - 50 fits a label at the design's left of 10; from the title's left it would run
    // past the window's edge, so the message ends where the button row ends.
    const int width = std::min(this->width() - 50, this->width() - left - RIGHT_OFFSET);
    const int top = ui->TitleLbl->y() + ui->TitleLbl->height() + 10;
    label->setGeometry(left, top, width, label->height());
    autoSizeMessage();
    pAnchors.remember(label);
    moveInputsBelow(label->y() + label->height() + 1);
}

void TQorDialogFrm::setTitleStr(const QString &title)
{
    const QLabel *titleLbl = ui->TitleLbl;
    ui->TitleLbl->setText(title);
    // Named by its title; without one, by its caption.
    setAccessibleName(title);
    if (width() - titleLbl->x() < titleLbl->width()) {
        int newWidth = titleLbl->width() + titleLbl->x() + 10;
        if (const QWidget *main = mainForm())
            newWidth = std::min(newWidth, main->frameGeometry().width());
        resize(newWidth, height());
        layoutForm();
    }
    ui->MessageLbl->move(ui->MessageLbl->x(), titleLbl->y() + titleLbl->height() + 10);
    pAnchors.remember(ui->MessageLbl);
}

void TQorDialogFrm::setButtons(TMsgDlgButtons buttons)
{
    clearButtonRow();
    pButtonList = buttons;
    QWidget *panel = ui->BottomPnl;
    int start = panel->width() - RIGHT_OFFSET;
    {
        QPushButton scratch;
        scratch.resize(StandardButtonSize);
        const int width = scratch.width() == 0 ? WIDTH_OFFSET : scratch.width();
        for (TMsgDlgBtn kind : DialogButtons) {
            if (buttons.contains(kind))
                start -= width + ButtonSpacing;
        }
    }
    for (TMsgDlgBtn kind : DialogButtons) {
        if (!buttons.contains(kind))
            continue;
        auto *button = new QPushButton(QString(ButtonCaptions[kind]), panel);
        button->setObjectName(QString(ButtonNames[kind]));
        button->resize(StandardButtonSize);
        if (button->width() == 0)
            button->resize(WIDTH_OFFSET, button->height());
        if (button->height() == 0)
            button->resize(button->width(), HEIGHT_OFFSET);
        button->move(start, panel->height() - HEIGHT_OFFSET);
        start += button->width() + ButtonSpacing;
        button->show();
        connect(button, &QPushButton::clicked, this, &TQorDialogFrm::ButtonClick);
        button->move(button->x(), (panel->height() - button->height()) / 2);
        pAnchors.anchor(button, Qt::TopEdge | Qt::RightEdge);
    }
}

void TQorDialogFrm::setDefaultBtn(TMsgDlgBtn kind)
{
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        const bool isDefault = button->objectName() == ButtonNames[kind];
        button->setDefault(isDefault);
        if (isDefault && !isVisibleSetting(ui->EditBox))
            button->setFocus();
    }
}

void TQorDialogFrm::ButtonClick()
{
    const auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    for (TMsgDlgBtn kind : DialogButtons) {
        if (button->objectName() != ButtonNames[kind])
            continue;
        // Help answers nothing and leaves the dialog open.
        if (ModalResults[kind] != mrNone)
            done(ModalResults[kind]);
        return;
    }
}

void TQorDialogFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutForm();
}

void TQorDialogFrm::layoutForm()
{
    QWidget *panel = ui->BottomPnl;
    panel->setGeometry(0, height() - panel->height(), width(), panel->height());
    pAnchors.apply();
    autoSizeMessage();
}

// The message label sizes its height to its wrapped text, but never beyond the cap.
void TQorDialogFrm::autoSizeMessage()
{
    QLabel *label = ui->MessageLbl;
    const int height = label->text().isEmpty() ? label->fontMetrics().height()
                                               : label->heightForWidth(label->width());
    label->resize(label->width(), std::min(height, MessageHeightCap));
}

void TQorDialogFrm::moveInputsBelow(int limit)
{
    for (QWidget *input : inputControls()) {
        if (input->y() >= limit)
            continue;
        input->move(input->x(), limit);
        pAnchors.remember(input);
    }
}

// The whole message and a shown input control stay above the button panel.
void TQorDialogFrm::growForContent()
{
    int bottom = ui->MessageLbl->y() + ui->MessageLbl->height();
    for (const QWidget *input : inputControls()) {
        if (isVisibleSetting(input))
            bottom = std::max(bottom, input->y() + input->height());
    }
    const int panelHeight = ui->BottomPnl->height();
    if (bottom <= height() - panelHeight)
        return;
    resize(width(), bottom + panelHeight + 10);
    layoutForm();
}

void TQorDialogFrm::clearButtonRow()
{
    const QList<QPushButton *> old = ui->BottomPnl->findChildren<QPushButton *>();
    qDeleteAll(old);
}
