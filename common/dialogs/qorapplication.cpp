#include "qorapplication.h"

#include "qoraccess.h"
#include "qormessages.h"

#include <QApplication>
#include <QDebug>

namespace QorLib {

namespace {
void showLibraryMessage(const QString &aMessage, int aUseMode, const QString &aExplanatory)
{
    // Dialogs need a widget application; anything else logs the message instead.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << aExplanatory << aMessage;
        return;
    }
    QorShowMessage(aMessage, aUseMode, aExplanatory);
}
} // namespace

QorApplicationScope::QorApplicationScope()
{
    setLibraryMessageHandler(showLibraryMessage);
    installaccessaids();
}

QorApplicationScope::~QorApplicationScope()
{
    setLibraryMessageHandler(nullptr);
}

} // namespace QorLib
