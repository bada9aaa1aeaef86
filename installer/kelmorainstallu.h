#pragma once
// The installer's one window: server and install lists, interactive and unattended installs.

#include <QWidget>

#include <memory>

namespace Ui {
class TInstallfm;
}

class TInstallfm : public QWidget
{
    Q_OBJECT

public:
    explicit TInstallfm(QWidget *parent = nullptr);
    ~TInstallfm() override;

private:
    std::unique_ptr<Ui::TInstallfm> ui;
};
