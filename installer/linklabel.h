#pragma once
// A label that looks and acts like a link: blue, underlined, a hand cursor, and a click signal.

#include <QLabel>

class TLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLinkLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool pPressed = false;
};
