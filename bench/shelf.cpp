// The shelf's disk work and its costliest picture. Load: the store built from a 500-entry file (read,
// decode, one existence check per entry), and from one of 100 000 entries. Save: one change of that shelf
// until its file is on disk (serialised on the main thread, written, synced and renamed by the writer); the
// main thread's share alone is the encode. The reference is a plain read of the same file. Thumbnail: a
// 12000 × 9000 JPEG (about 30 MB, made here) through the Linux thumbnailer at 112 points × 2, from the
// request to the completion on a pool thread, with the peak resident memory above the level before it
// ("extra_MB", from VmHWM reset through /proc/self/clear_refs).
#include "Shelf/ShelfFile.h"
#include "Shelf/ShelfStore.h"
#include "platform/linux/qt/QtThumbnailer.h"
#include "support/FakeThumbnailer.h"
#include "support/ManualClock.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>

using namespace nolta;
using namespace nolta::testing;
namespace fs = std::filesystem;

namespace {

constexpr int shelfSize = 500;

struct ShelfOnDisk {
    TemporaryFolder folder{"nolta-bench-shelf-"};
    fs::path file = folder.path() / "Nolta" / "ablage.json";

    explicit ShelfOnDisk(int entries = shelfSize)
    {
        std::vector<ShelfItem> items;
        for (int i = 0; i < entries; ++i) {
            const fs::path target = folder.path() / "Dateien" / ("Dokument Nummer " + std::to_string(i) + ".pdf");
            writeFile(target, "x");
            items.push_back({Uuid::random(), QUrl::fromLocalFile(QString::fromStdString(target.string()))
                                                 .toString(QUrl::FullyEncoded)
                                                 .toStdString()});
        }
        writeFile(file, *ShelfFile::encode(items));
    }
};

struct Services {
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeThumbnailer thumbnailer;
};

void BM_LoadShelf500(benchmark::State& state)
{
    ShelfOnDisk disk;
    Services services;
    for (auto _ : state) {
        ShelfStore store({services.queue, services.thumbnailer, disk.file});
        if (store.items().size() != shelfSize) {
            state.SkipWithError("entries lost");
        }
    }
}
BENCHMARK(BM_LoadShelf500)->Unit(benchmark::kMillisecond);

// A shelf far longer than any: 100 000 entries, about 11 MB, as Nolta's start reads it.
void BM_LoadShelf100000(benchmark::State& state)
{
    constexpr int entries = 100'000;
    ShelfOnDisk disk(entries);
    Services services;
    for (auto _ : state) {
        ShelfStore store({services.queue, services.thumbnailer, disk.file});
        if (store.items().size() != entries) {
            state.SkipWithError("entries lost");
        }
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(disk.file)) / 1e6;
}
BENCHMARK(BM_LoadShelf100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveShelf500(benchmark::State& state)
{
    ShelfOnDisk disk;
    Services services;
    ShelfStore store({services.queue, services.thumbnailer, disk.file});
    const ShelfItem absent{Uuid::random(), store.items().front().url};
    for (auto _ : state) {
        store.remove(absent);  // a change that keeps the list, so every round writes 500 entries
        store.waitUntilSaved();
    }
}
BENCHMARK(BM_SaveShelf500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeShelf500(benchmark::State& state)
{
    ShelfOnDisk disk;
    const auto items = ShelfFile::decode(*ShelfFile::read(disk.file).bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShelfFile::encode(*items));
    }
}
BENCHMARK(BM_EncodeShelf500)->Unit(benchmark::kMicrosecond);

void BM_Reference_ReadShelfFile500(benchmark::State& state)
{
    ShelfOnDisk disk;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShelfFile::read(disk.file));
    }
}
BENCHMARK(BM_Reference_ReadShelfFile500)->Unit(benchmark::kMicrosecond);

long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return std::stol(line.substr(std::string_view(field).size()));
        }
    }
    return -1;
}

void BM_ThumbnailOfA12000x9000Jpeg(benchmark::State& state)
{
    TemporaryFolder folder{"nolta-bench-photo-"};
    const fs::path photo = folder.path() / "photo.jpg";
    {
        // Smooth colour with some grain, so the file holds about as much detail as a photo of that size.
        QImage picture(12000, 9000, QImage::Format_RGB888);
        std::uint32_t seed = 1;
        for (int y = 0; y < picture.height(); ++y) {
            uchar* row = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = static_cast<int>(seed >> 28) - 8;
                row[3 * x] = static_cast<uchar>(std::clamp(x / 50 + grain, 0, 255));
                row[3 * x + 1] = static_cast<uchar>(std::clamp(y / 40 + grain, 0, 255));
                row[3 * x + 2] = static_cast<uchar>(std::clamp((x + y) / 90 + grain, 0, 255));
            }
        }
        if (!picture.save(QString::fromStdString(photo.string()), "JPEG", 90)) {
            state.SkipWithError("the photo could not be written");
            return;
        }
    }
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(photo.string())).toString().toStdString();
    QThreadPool pool;
    pool.setMaxThreadCount(QtThumbnailer::maxConcurrentLoads);
    QtThumbnailer thumbnailer(pool, QString::fromStdString((folder.path() / "cache").string()));
    long extraKilobytes = 0;
    int width = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from the current level
        const long before = statusKilobytes("VmRSS:");
        state.ResumeTiming();

        std::mutex mutex;
        std::condition_variable finished;
        ImagePtr image;
        thumbnailer.load(url, ShelfStore::thumbnailPointSize, 2.0, [&](ImagePtr result) {
            std::lock_guard lock(mutex);
            image = std::move(result);
            finished.notify_all();
        });
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return image != nullptr; });

        state.PauseTiming();
        extraKilobytes = std::max(extraKilobytes, statusKilobytes("VmHWM:") - before);
        width = image->width;
        state.ResumeTiming();
    }
    state.counters["extra_MB"] = static_cast<double>(extraKilobytes) / 1024.0;
    state.counters["width_px"] = width;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(photo)) / (1 << 20);
}
BENCHMARK(BM_ThumbnailOfA12000x9000Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
