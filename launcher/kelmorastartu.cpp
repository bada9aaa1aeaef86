#include "kelmorastartu.h"

#include "qorwidgets.h"
#include "ui_kelmorastartu.h"

TKelmoraStartfm::TKelmoraStartfm(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TKelmoraStartfm>())
{
    ui->setupUi(this);
    setFont(QorLib::formfont(QStringLiteral("Segoe UI"), 12));
}

TKelmoraStartfm::~TKelmoraStartfm() = default;
