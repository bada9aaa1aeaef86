// TQorPost's life, settings, proxy settings file, transfer log and progress bar.
#include "qorpost.h"

#include "common/crypto/qorscramble.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QProgressBar>

#include <limits>

namespace {

// Section of the proxy settings file from which pSetProxyIni reads HOST, PORT, USER and PASS.
const QString ProxySection = QStringLiteral("PROXY");
constexpr int DefaultProxyPort = 3128;

// A bar counts in int: larger totals are shown in KiB.
bool inkib(qint64 total)
{
    // QProgressBar counts in int, so a total above 2147483647 bytes moves the bar to KiB:
    // 3221225472 bytes give a maximum of 3145728.
    return total > std::numeric_limits<int>::max();
}

} // namespace

// The bar made here has no parent, so the object marks it as its own and the destructor deletes
// it.
TQorPost::TQorPost()
    : TQorPost(new QProgressBar)
{
    pHasNoProgressBar = true;
}

TQorPost::TQorPost(QProgressBar *AProgressBar)
    : pidHTTP(std::make_unique<QNetworkAccessManager>())
    , pProgressBar(AProgressBar)
{
    // Redirects are followed, never from https to http.
    pidHTTP->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// Writes the entries still pending, so a caller that never calls Savelog still gets its log.
TQorPost::~TQorPost()
{
    pSaveLog();
    if (pHasNoProgressBar)
        delete pProgressBar;
}

void TQorPost::WorkBegin(qint64 aWorkCountMax)
{
    pBarInKiB = inkib(aWorkCountMax);
    // Kept at least 1: a 0 to 0 range makes QProgressBar show a busy indicator instead of a fill.
    pProgressBar->setRange(0, std::max(1, int(pBarInKiB ? aWorkCountMax / 1024 : aWorkCountMax)));
    pProgressBar->setValue(0);
}

void TQorPost::Working(qint64 aWorkCount)
{
    const qint64 position = pBarInKiB ? aWorkCount / 1024 : aWorkCount;
    // Positions past the maximum, as when more arrives than was announced, are held at the
    // maximum.
    pProgressBar->setValue(int(std::min<qint64>(position, pProgressBar->maximum())));
}

void TQorPost::WorkEnd()
{
    // Fills the bar even when no total was announced or the transfer was stopped.
    pProgressBar->setValue(pProgressBar->maximum());
}

void TQorPost::pAddLog(const QString &aLine)
{
    pLogList.append(QorLib::DateTimeToStr(QDateTime::currentDateTime()) + QLatin1Char(' ') + aLine);
}

void TQorPost::Savelog()
{
    pSaveLog();
    pLogList.clear();
}

// One file per day of the month, emptied when it is a month old.
void TQorPost::pSaveLog()
{
    if (pLogList.isEmpty())
        return;
    const QString folder = QorLib::MyDocumentsPath() + QStringLiteral("QorPost");
    QDir().mkpath(folder);
    pLogname = folder + QLatin1Char('/') + QorLib::NowDD() + QStringLiteral(".qorpost.log");
    // The day's file, when IsTodaysFile says it is not today's, is deleted first so its old
    // entries do not mix with today's.
    if (QFileInfo::exists(pLogname) && !QorLib::IsTodaysFile(pLogname))
        QorLib::deletefile(pLogname);
    QorLib::writetologfile(pLogname, pLogList);
    // Cleared so that the destructor's save after Savelog does not write the same entries twice.
    pLogList.clear();
}

// The password is never logged, not even scrambled: every installation knows the scramble key.
void TQorPost::pSetProxyIni(const QString &aFileName)
{
    // A missing file, or one without a HOST, leaves the current proxy and ProxyINI as they were.
    if (!QFileInfo::exists(aFileName))
        return;
    const QorLib::TQorIniFile ini = QorLib::TQorIniFile::Snapshot(aFileName);
    const QString host = ini.ReadString(ProxySection, QStringLiteral("HOST"), QString()).trimmed();
    if (host.isEmpty())
        return;
    const int port = ini.ReadInteger(ProxySection, QStringLiteral("PORT"), DefaultProxyPort);
    const QString user = ini.ReadString(ProxySection, QStringLiteral("USER"), QString()).trimmed();
    const QString password
        = QorLib::decrypt(ini.ReadString(ProxySection, QStringLiteral("PASS"), QString())).trimmed();
    pidHTTP->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port), user, password));
    pAddLog(QStringLiteral("Proxy Info:"));
    pAddLog(host);
    pAddLog(QString::number(port));
    pAddLog(user);
    pAddLog(password.isEmpty() ? QStringLiteral("No password") : QStringLiteral("Password set"));
    pProxyIni = aFileName;
}

void TQorPost::applyUserProxy()
{
    // Called before each transfer, so the user's file, when it exists with a HOST, replaces any
    // proxy given through setProxyINI.
    const QString file = QorLib::MyDocumentsPath() + QStringLiteral("ProxySettings.ini");
    if (QFileInfo::exists(file))
        pSetProxyIni(file);
}
