#pragma once
// A label that looks and acts like a link: underlined, a hand cursor, a click signal; reachable
// with Tab, activated by Enter, Space or its mnemonic, and announced as a link that can be pressed.

#include <QLabel>

class TLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLinkLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool pPressed = false;
};
