#include "File_System.h"

#include <QFile>

#include <sys/vfs.h>

bool File_System::isNetwork(const QString& path)
{
    struct statfs info {};
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return true;
    // statfs magic numbers.
    static const unsigned long kinds[] = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x65735546, // FUSE (sshfs and the like)
        0x00C36400, // Ceph
        0x5346414F, // AFS
        0x01021997, // 9P
        0x73757245, // Coda
        0x564C,     // NCP
        0x7461636F, // OCFS2
        0x01161970, // GFS2
        0x0BD00BD0, // Lustre
        0x47504653, // GPFS
    };
    for (const unsigned long kind : kinds)
        if ((unsigned long)(info.f_type) == kind)
            return true;
    return false;
}
