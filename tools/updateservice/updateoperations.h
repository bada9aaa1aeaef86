#pragma once
// What the maker's service does behind the two operations the installer calls, and its download
// script, over a folder of builds.

#include "httpmessage.h"
#include "servicesettings.h"

#include <QString>

namespace Kelmora {

struct TOperationResult {
    bool ok = true;
    // The reply text as it goes on the wire, or the fault string.
    QString text;
    bool clientFault = false;
    // A fault of the service's own exception type, where the interface has one.
    bool typedFault = false;
    QString verdict;

    static TOperationResult fault(const QString &text, bool typed = false)
    {
        return { false, text, false, typed, QStringLiteral("fault: ") + text };
    }
};

class TUpdateOperations
{
public:
    explicit TUpdateOperations(const TServiceSettings &settings)
        : pSettings(settings)
    {
    }

    // `value` is the argument as it arrived, still percent-encoded.
    TOperationResult getFileData(const QString &value) const;
    TOperationResult sendEmail(const QString &value) const;
    // The download script: the query is "sub=<web folder>&filename=<name>".
    THttpResponse download(const QByteArray &query) const;

private:
    TOperationResult fileRecord(const QString &name) const;
    bool readRecord(const QString &name, QString *record, QString *problem) const;
    TOperationResult keepMail(
        const QHash<QString, QString> &fields, const QStringList &bodyLines) const;
    QString buildPath(const QString &name) const;

    const TServiceSettings &pSettings;
};

} // namespace Kelmora
