#pragma once

#include <QString>

// What kind of file system a path lies on, where that changes what this machine alone can know.
class File_System {
public:
    // A file system other machines write to as well (NFS, SMB, FUSE, cluster file systems): the
    // kernel here sees neither their writes nor their locks as its own. True also when the path
    // cannot be asked, so that nothing is trusted on its word.
    static bool isNetwork(const QString& path);
};
