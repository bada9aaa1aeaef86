#pragma once
// The labelled edit box: an edit box whose caption label stands above it and follows it (moves,
// shows, hides and greys out with it). The label is a sibling in the edit's parent, named
// "SubLabel" as the platform names such bound labels, and is deleted with the edit. The label
// takes its place from the edit's move and resize events, which a hidden edit receives when shown.

#include <QLineEdit>
#include <QPointer>

class QLabel;

class TLabeledEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString labelCaption READ labelCaption WRITE setLabelCaption)
    Q_PROPERTY(int labelSpacing READ labelSpacing WRITE setLabelSpacing)

public:
    Q_INVOKABLE explicit TLabeledEdit(QWidget *parent = nullptr);
    ~TLabeledEdit() override;

    QLabel *EditLabel() const;
    QString labelCaption() const;
    void setLabelCaption(const QString &caption);
    int labelSpacing() const { return pLabelSpacing; }
    void setLabelSpacing(int spacing);

protected:
    bool event(QEvent *event) override;

private:
    void placeLabel();
    void followVisibility();

    QPointer<QLabel> pEditLabel;
    int pLabelSpacing = 3;
};
