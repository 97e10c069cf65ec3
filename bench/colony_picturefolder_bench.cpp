// What the first rack save into a picture folder costs the GUI thread when the folder already
// holds 10,000 pictures of another database (whose keys the new database hands out too),
// against the first save into an empty folder as baseline; at once and for the background
// writer, and as on a database that refuses the inserted key which raises its keys past the
// taken names in one step (a SQL Server login without the right), where they are passed one by
// one. Each save goes into a database of its own, made before the clock runs.

#include "../database/DatabaseTestSupport.h"

#include "ColonyRackRecord.h"
#include "ColonyResultSave.h"
#include "DatabaseTableZelvorinPicturePlan.h"

#include <Halcon_AsynchronImageSave.h>
#include <HalconTestPictures.h>
#include <ResultPictureKeys.h>
#include <ResultPictureNames.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 10000;
constexpr int kRepetitions = 9;

ColonyRackRecord rackOf(const Halcon::Hobject& picture)
{
    ColonyRackRecord rack;
    rack.picture = picture;
    for (int c = 0; c < 24; ++c) {
        rack.containers.push_back(std::make_unique<ColonyRackRecord::Container>());
        rack.containers.back()->row.ContainerNumber = qint16(c + 1);
        for (int k = 0; k < 10; ++k)
            rack.containers.back()->colonies.push_back(std::make_unique<ColonyRackRecord::Colony>());
    }
    return rack;
}

double median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// The GUI thread's part of one save into folder, on a new database; -1 when it fails.
double firstSave(const QTemporaryDir& databases, int number, const QString& folder, Halcon_AsynchronImageSave* writer,
                 const Halcon::Hobject& picture)
{
    const auto made = DatabaseTestSupport::createDatabase(databases, QStringLiteral("r%1.db3").arg(number));
    if (made->createResult != 0)
        return -1.0;
    ColonyRackRecord rack = rackOf(picture);
    const auto start = std::chrono::steady_clock::now();
    const Errors::Type_Error code = ColonyResultSave::save(rack, made->holder.get(), writer, folder);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (code != 0)
        return -1.0;
    // The next save is a first one too.
    if (writer) {
        bool idle = false;
        while (writer->isIdle(idle) == 0 && !idle)
            QThread::msleep(10);
        QString key;
        made->holder->pictureKey(key);
        made->holder->tablePicturePlan()->DeleteFinished(key);
    }
    QFile::remove(rack.row.PictureFilePath);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir databases;
    QTemporaryDir empty;
    QTemporaryDir shared;
    for (int key = 1; key <= kPictures; ++key) {
        QFile file(ResultPictureNames::path(shared.path(), ResultPictureNames::Rack, key));
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1) {
            std::fprintf(stderr, "cannot make the pictures of the other database\n");
            return 1;
        }
    }
    const Halcon::Hobject picture = HalconTestPictures::gradientRgb(1024, 768);
    Halcon_AsynchronImageSave writer;
    int number = 0;
    for (const bool raise : {true, false}) {
        ResultPictureKeys::setRaiseAllowed(raise);
        for (const bool background : {false, true}) {
            std::vector<double> crowded, baseline;
            for (int i = 0; i < kRepetitions; ++i) {
                Halcon_AsynchronImageSave* saver = background ? &writer : nullptr;
                crowded.push_back(firstSave(databases, ++number, shared.path(), saver, picture));
                baseline.push_back(firstSave(databases, ++number, empty.path(), saver, picture));
                if (crowded.back() < 0 || baseline.back() < 0) {
                    std::fprintf(stderr, "a save failed\n");
                    return 1;
                }
            }
            const std::string name = std::string("colony.first_save_among_10000_pictures.")
                + (background ? "background" : "at_once") + (raise ? "" : ".keys_one_by_one");
            const double value = median(crowded);
            const double base = median(baseline);
            std::printf("%s %.2f ms\n%s.baseline %.2f ms\n%s.ratio %.2f\n", name.c_str(), value, name.c_str(), base,
                        name.c_str(), value / base);
        }
    }
    return 0;
}
