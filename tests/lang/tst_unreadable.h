#pragma once
// A file that exists but cannot be read, as one whose rights were taken away or that a Windows
// program holds locked on the share. The tests may run as root, who reads any file, so the calling
// thread also gives up the two capabilities that let it pass over the file's rights. Everything is
// restored when the object goes.

#include <QFile>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TUnreadableFile
{
public:
    explicit TUnreadableFile(const QString &path)
        : pPath(path)
        , pPermissions(QFile::permissions(path))
    {
        QFile::setPermissions(path, {});
        pHeader.version = _LINUX_CAPABILITY_VERSION_3;
        pHeader.pid = 0;
        pHaveCaps = syscall(SYS_capget, &pHeader, pCaps) == 0;
        if (!pHaveCaps)
            return;
        __user_cap_data_struct lowered[2] = { pCaps[0], pCaps[1] };
        lowered[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &pHeader, lowered);
    }
    ~TUnreadableFile()
    {
        if (pHaveCaps)
            syscall(SYS_capset, &pHeader, pCaps);
        QFile::setPermissions(pPath, pPermissions);
    }
    TUnreadableFile(const TUnreadableFile &) = delete;
    TUnreadableFile &operator=(const TUnreadableFile &) = delete;

    // False where the machine lets this thread read the file all the same.
    bool holds() const
    {
        QFile file(pPath);
        return !file.open(QIODevice::ReadOnly);
    }

private:
    QString pPath;
    QFile::Permissions pPermissions;
    __user_cap_header_struct pHeader {};
    __user_cap_data_struct pCaps[2] {};
    bool pHaveCaps = false;
};
