// The replacing writer filling a folder that holds many pictures already, against the same
// writes into a folder of its own: a write must cost the same however full its folder is.
#include "BenchSupport.h"
#include "ReplacingFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFilesThere = 100000;
constexpr int kWrites = 20;

// Writes kWrites new files into folder, named on from *next.
void writeNew(const QDir& folder, int* next)
{
    const QByteArray bytes(4096, 'p');
    for (int i = 0; i < kWrites; ++i)
        ReplacingFile::write(folder.filePath(QStringLiteral("new%1.png").arg((*next)++)), bytes);
}

} // namespace

int main()
{
    QTemporaryDir full, own;
    if (!full.isValid() || !own.isValid())
        return 1;
    const QDir fullFolder(full.path()), ownFolder(own.path());
    for (int i = 0; i < kFilesThere; ++i) {
        const int descriptor = ::open(QFile::encodeName(fullFolder.filePath(QStringLiteral("picture%1.png").arg(i))).constData(),
                                      O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return 1;
        ::close(descriptor);
    }
    int inFull = 0, inOwn = 0;
    BenchSupport::compare("replacing_write.20_into_folder_of_100000", [&] { writeNew(fullFolder, &inFull); },
                          [&] { writeNew(ownFolder, &inOwn); });
    return 0;
}
