// The replacing writer filling a folder that holds many pictures already, against the same
// writes into a folder of its own: a write must cost the same however full its folder is. And
// what a replacing write adds to the least a durable write does (its lock, its record, the look
// for leftovers, what the file lets in), where syncing costs little so that the rest shows.
#include "AccessLists.h"
#include "BenchSupport.h"
#include "PrivateFileRecords.h"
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
constexpr int kFilesWritten = 100;

// Writes kWrites new files into folder, named on from *next.
void writeNew(const QDir& folder, int* next)
{
    const QByteArray bytes(4096, 'p');
    for (int i = 0; i < kWrites; ++i)
        ReplacingFile::write(folder.filePath(QStringLiteral("new%1.png").arg((*next)++)), bytes);
}

// The least a durable write does: the bytes under a name of their own, synced, renamed over
// the name, the folder synced.
bool writeByHand(const QDir& folder, const QString& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    const QByteArray written = QFile::encodeName(folder.filePath(QLatin1Char('.') + name + QStringLiteral(".tmp")));
    const int descriptor = ::open(written.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return false;
    const bool whole = ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(descriptor) == 0;
    ::close(descriptor);
    const int folderDescriptor = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool placed = whole && ::rename(written.constData(), path.constData()) == 0 && ::fsync(folderDescriptor) == 0;
    ::close(folderDescriptor);
    return placed;
}

// kFilesWritten files of 4 KiB into folder, named from first on: by the replacing writer or by hand.
void writeFiles(const QDir& folder, int first, bool byHand)
{
    const QByteArray bytes(4096, 'p');
    for (int i = first; i < first + kFilesWritten; ++i) {
        const QString name = QStringLiteral("file%1.csv").arg(i);
        if (byHand)
            writeByHand(folder, name, bytes);
        else
            ReplacingFile::write(folder.filePath(name), bytes);
    }
}

// Each figure against the same writes by hand into the same folder: new files, and the same
// names written again.
void compareWithHand(const char* name, const QString& folder, bool replacing)
{
    const QDir dir(folder);
    int layer = 0, hand = 1000000;
    BenchSupport::compare(
        name, [&] { writeFiles(dir, replacing ? 0 : (layer += kFilesWritten), false); },
        [&] { writeFiles(dir, replacing ? 500000 : (hand += kFilesWritten), true); });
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

    // In memory where the system has it: a sync there costs next to nothing.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/files_bench-XXXXXX") : QString();
    QTemporaryDir records(base), plain(base), listed(base);
    if (!records.isValid() || !plain.isValid() || !listed.isValid())
        return 1;
    PrivateFileRecords::recordIn(records.path());
    compareWithHand("replacing_write.100_new_files", plain.path(), false);
    compareWithHand("replacing_write.100_replaced_files", plain.path(), true);
    if (AccessLists::setDefault(listed.path(), "u::rwx,g::rwx,o::---")) {
        compareWithHand("replacing_write.100_new_files_under_an_access_list", listed.path(), false);
        writeFiles(QDir(listed.path()), 0, false);
        for (int i = 0; i < kFilesWritten; ++i)
            AccessLists::set(listed.filePath(QStringLiteral("file%1.csv").arg(i)), "u::rw-,u:4444:rw-,g::r--,m::rw-,o::---");
        compareWithHand("replacing_write.100_replaced_files_with_an_access_list", listed.path(), true);
    }
    PrivateFileRecords::recordIn(QString());
    return 0;
}
