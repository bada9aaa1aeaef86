/*
 * Keeps the caption label in step with the edit box: the constructor creates it in the edit's
 * parent, and event() answers the edit's move, resize, parent, show, hide and enable changes
 * through placeLabel() and followVisibility(). The QPointer becomes null if the label is deleted
 * elsewhere, so each step checks it first.
 */
#include "tlabelededit.h"

#include <QEvent>
#include <QLabel>

TLabeledEdit::TLabeledEdit(QWidget *parent)
    : QLineEdit(parent)
    , pEditLabel(new QLabel(parent))
{
    pEditLabel->setObjectName(QStringLiteral("SubLabel"));
    pEditLabel->setBuddy(this);
    placeLabel();
}

TLabeledEdit::~TLabeledEdit()
{
    delete pEditLabel.data();
}

QLabel *TLabeledEdit::EditLabel() const
{
    return pEditLabel.data();
}

QString TLabeledEdit::labelCaption() const
{
    return pEditLabel ? pEditLabel->text() : QString();
}

void TLabeledEdit::setLabelCaption(const QString &caption)
{
    if (!pEditLabel)
        return;
    pEditLabel->setText(caption);
    placeLabel();
}

void TLabeledEdit::setLabelSpacing(int spacing)
{
    pLabelSpacing = spacing;
    placeLabel();
}

bool TLabeledEdit::event(QEvent *event)
{
    // The base class runs first, so the edit's position, parent and visibility already hold their
    // new values when the label follows them.
    const bool handled = QLineEdit::event(event);
    if (!pEditLabel)
        return handled;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        placeLabel();
        break;
    case QEvent::ParentChange:
        pEditLabel->setParent(parentWidget());
        followVisibility();
        placeLabel();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        followVisibility();
        break;
    case QEvent::EnabledChange:
        pEditLabel->setEnabled(isEnabled());
        break;
    default:
        break;
    }
    return handled;
}

void TLabeledEdit::placeLabel()
{
    if (!pEditLabel)
        return;
    pEditLabel->adjustSize();
    // The label's bottom sits pLabelSpacing pixels above the edit's top: an edit at y 40, a label
    // 15 high and spacing 3 put the label at y 22.
    pEditLabel->move(x(), y() - pEditLabel->height() - pLabelSpacing);
}

void TLabeledEdit::followVisibility()
{
    // Without a parent the label would become a window of its own; an edit that was never shown
    // or hidden explicitly leaves the label to appear with the parent as well.
    if (!parentWidget() || !testAttribute(Qt::WA_WState_ExplicitShowHide))
        return;
    pEditLabel->setVisible(!isHidden());
}
