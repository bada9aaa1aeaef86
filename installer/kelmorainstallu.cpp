#include "kelmorainstallu.h"

#include "qorwidgets.h"
#include "ui_kelmorainstallu.h"

TInstallfm::TInstallfm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TInstallfm>())
{
    ui->setupUi(this);
    setFont(QorLib::formfont(QStringLiteral("Tahoma"), 11));
}

TInstallfm::~TInstallfm() = default;
