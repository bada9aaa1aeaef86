#pragma once
// The launcher's one window: login, check of the local copies, start of the main program.

#include <QWidget>

#include <memory>

namespace Ui {
class TKelmoraStartfm;
}

class TKelmoraStartfm : public QWidget
{
    Q_OBJECT

public:
    explicit TKelmoraStartfm(QWidget *parent = nullptr);
    ~TKelmoraStartfm() override;

private:
    std::unique_ptr<Ui::TKelmoraStartfm> ui;
};
