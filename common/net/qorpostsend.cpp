// TQorPost's uploads: the multipart form of PostFile and PostNoFile, and the raw body of PostRaw.
#include "qorpost.h"

#include "common/lib/qortext.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace {

QHttpPart textpart(const TFormPart &field)
{
    // A plain field: its value is sent as UTF-8 under the given name.
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"%1\"").arg(field.name));
    part.setBody(field.value.toUtf8());
    return part;
}

// Only the file's own name is sent, not its folders; the body is read from the open file while the
// post runs.
QHttpPart filepart(const TFormPart &field, QFile *file)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
        QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
            .arg(field.name, QFileInfo(field.value).fileName()));
    part.setBodyDevice(file);
    return part;
}

// The whole form as it stands, files streamed from disk; the form owns the open files. A file
// that cannot be opened fails the whole form: posted without it, the form would pass for sent.
std::unique_ptr<QHttpMultiPart> makeform(const QList<TFormPart> &fields, QString &failure)
{
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const TFormPart &field : fields) {
        if (!field.isFile) {
            form->append(textpart(field));
            continue;
        }
        // Each file is a child of the form, so it is closed and deleted with the form, also when a
        // later file fails and the form is dropped.
        auto *file = new QFile(field.value, form.get());
        if (!file->open(QIODevice::ReadOnly)) {
            failure = QStringLiteral("Cannot read ") + field.value + QStringLiteral(": ")
                + file->errorString();
            return nullptr;
        }
        form->append(filepart(field, file));
    }
    return form;
}

} // namespace

// Only kept here: nothing is sent with them until PostRaw copies them into the credentials that
// makerequest adds.
void TQorPost::setusername(const QString &aUsername, const QString &aPassword)
{
    pUsername = aUsername;
    pPassword = aPassword;
}

void TQorPost::AddExtraField(const QString &aName, const QString &aValue)
{
    pAddLog(QStringLiteral("Set field ") + aName + QStringLiteral(" = ") + aValue);
    // Fields are never replaced: adding a name twice sends it twice.
    pParams.append({ aName, aValue, false });
}

bool TQorPost::postform(QString &failure)
{
    ResponseCode = 0;
    ResponseText.clear();
    std::unique_ptr<QHttpMultiPart> form = makeform(pParams, failure);
    if (!form)
        return false;
    QNetworkRequest request = makerequest(pWebsite, PostTimeout);
    // The form's own type, with its boundary, whatever PostRaw left set.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    std::unique_ptr<QNetworkReply> reply(pidHTTP->post(request, form.get()));
    // The reply takes over the form and its open files, which must outlive the upload; all of them
    // go when the reply is deleted at the end of this call.
    form.release()->setParent(reply.get());
    runrequest(reply.get(), Direction::Upload);
    reply->readAll();
    takestatus(reply.get());
    // Cleared when Qt reports no error, so an empty failure means the transfer went through and
    // ResponseCode alone decides.
    failure = reply->error() != QNetworkReply::NoError ? reply->errorString() : QString();
    return ResponseCode == 200;
}

bool TQorPost::PostFile(const QString &aFilename)
{
    ResponseCode = 0;
    ResponseText.clear();
    if (pWebsite.isEmpty()) {
        pAddLog(QStringLiteral("Website not set."));
        return false;
    }
    if (!QFileInfo::exists(aFilename)) {
        pErrstr = QStringLiteral("Missing file:") + aFilename;
        pAddLog(pErrstr);
        return false;
    }
    applyUserProxy();
    pAddLog(QorLib::shownaddress(pWebsite));
    // The file joins the form for good: a second PostFile on the same object sends the first file
    // again beside the new one.
    pParams.append({ pName, aFilename, true });
    pAddLog(QStringLiteral("Parameter=") + pName + QLatin1Char(' ') + aFilename);
    QString failure;
    const bool good = postform(failure);
    // The reason phrase is logged as the answer even when the status was not 200.
    if (failure.isEmpty()) {
        pAddLog(QStringLiteral("Got: ") + ResponseText + QStringLiteral(" with ") + aFilename);
        return good;
    }
    ResponseText = pErrstr = failure;
    pAddLog(failure);
    pAddLog(QStringLiteral("Site = ") + QorLib::shownaddress(pWebsite));
    pAddLog(QStringLiteral("Filename = ") + aFilename);
    pAddLog(QStringLiteral("Name = ") + pName);
    return false;
}

bool TQorPost::PostFile(const QString &aFilename, const QString &aCustomer)
{
    AddExtraField(QStringLiteral("customer"), aCustomer);
    return PostFile(aFilename);
}

bool TQorPost::PostFileToFolder(const QString &aFileName, const QString &aTargetFolder)
{
    AddExtraField(QStringLiteral("base"), aTargetFolder);
    return PostFile(aFileName);
}

bool TQorPost::PostNoFile()
{
    ResponseCode = 0;
    ResponseText.clear();
    if (pWebsite.isEmpty()) {
        pAddLog(QStringLiteral("Website not set."));
        return false;
    }
    applyUserProxy();
    QString failure;
    const bool good = postform(failure);
    if (failure.isEmpty())
        return good;
    // After a form that could not be built, ResponseText is empty here, leaving the failure
    // followed by three spaces.
    ResponseText = pErrstr = failure + QStringLiteral("   ") + ResponseText;
    pAddLog(failure);
    pAddLog(QStringLiteral("Site = ") + QorLib::shownaddress(pWebsite));
    pAddLog(QStringLiteral("Name = ") + pName);
    return false;
}

QString TQorPost::PostRaw(
    const QString &aTargetURL, const QString &aFileName, const QString &aContentType)
{
    QFile file(aFileName);
    // The file is opened before anything is set on the object, so an unreadable file leaves
    // credentials and content type as they were.
    if (!file.open(QIODevice::ReadOnly))
        throw EQorPostError(QStringLiteral("Cannot read ") + aFileName);
    // Set on the client as a whole: later requests of this object carry them too.
    if (!pUsername.isEmpty()) {
        // Without a user name from setusername, the credentials of an earlier PostRaw stay in
        // force.
        pClientUsername = pUsername;
        pClientPassword = pPassword;
        pClientSite = QUrl(aTargetURL);
    }
    // Replaced on every PostRaw; makerequest puts it on the GetFile and OpenURL requests as well.
    pClientContentType = aContentType;
    const QNetworkRequest request = makerequest(aTargetURL, PostTimeout);
    // Unlike the form, the whole file is read into memory as the body.
    std::unique_ptr<QNetworkReply> reply(pidHTTP->post(request, file.readAll()));
    runrequest(reply.get(), Direction::Upload);
    const QByteArray body = reply->readAll();
    // Any error Qt reports, an HTTP error status included, throws; the body read before is then
    // dropped.
    if (reply->error() != QNetworkReply::NoError)
        throw EQorPostError(reply->errorString());
    return QString::fromUtf8(body);
}

QString TQorPost::PostXML(const QString &aTargetURL, const QString &aFileName)
{
    return PostRaw(aTargetURL, aFileName, QStringLiteral("text/xml"));
}
