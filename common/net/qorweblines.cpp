// The library's downloader of web addresses: one TQorPost per download, freed before the file is
// read so that its transfer log is written.
#include "qorweblines.h"

#include "common/lib/qorfiles.h"
#include "qorpost.h"

#include <QProgressBar>

namespace QorNet {

namespace {

bool getfile(const QString &aURL, const QString &aFileName, QProgressBar *aBar, QString &aError)
{
    if (aBar)
        aBar->show();
    bool good = false;
    {
        std::unique_ptr<TQorPost> post
            = aBar ? std::make_unique<TQorPost>(aBar) : std::make_unique<TQorPost>();
        good = post->GetFile(aURL, aFileName);
        if (!good)
            aError = post->ReportError();
    }
    if (aBar)
        aBar->hide();
    return good;
}

} // namespace

void enablewebloading()
{
    QorLib::setwebfilefetcher(getfile);
}

} // namespace QorNet
