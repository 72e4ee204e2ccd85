// The relay's read of a local track's cover: an mp3 whose ID3v2 tag holds a 1 MiB front cover
// (goal ≤ 5 ms), and a track without one whose cover lies beside it. Reference in the same run: reading
// the whole mp3 file. The track is made once by ffmpeg and TagLib.
#include "ArtworkLoader.h"
#include "EmbeddedArtwork.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>

#include <unistd.h>

using namespace nolta;
namespace fs = std::filesystem;

namespace {

struct Tracks {
    fs::path root = fs::temp_directory_path() / ("nolta-bench-covers-" + std::to_string(::getpid()));
    std::string embedded = (root / "embedded/track.mp3").string();
    std::string beside = (root / "beside/track.mp3").string();
    bool ready = false;

    Tracks()
    {
        fs::create_directories(root / "embedded");
        fs::create_directories(root / "beside");
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -t 5 -i anullsrc=r=44100:cl=stereo "
                                    "-c:a libmp3lame -b:a 192k '" + beside + "'";
        if (std::system(command.c_str()) != 0) {
            return;
        }
        std::vector<char> picture(1 << 20);
        std::mt19937 random(1);
        for (auto& b : picture) b = static_cast<char>(random());
        // Begins like a JPEG, as the reader only passes bytes that look like a picture.
        const char jpeg[] = {'\xff', '\xd8', '\xff', '\xe0'};
        std::copy(std::begin(jpeg), std::end(jpeg), picture.begin());
        std::ofstream(root / "beside/cover.jpg", std::ios::binary).write(picture.data(), std::ssize(picture));
        fs::copy_file(beside, embedded);
        TagLib::MPEG::File mp3(embedded.c_str());
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        frame->setMimeType("image/jpeg");
        frame->setPicture(TagLib::ByteVector(picture.data(), static_cast<unsigned>(picture.size())));
        mp3.ID3v2Tag(true)->addFrame(frame);
        ready = mp3.save();
    }
    ~Tracks()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

Tracks& tracks()
{
    static Tracks t;
    return t;
}

void read(benchmark::State& state, const std::string& path, ArtworkBytes (*reader)(const std::string&))
{
    if (!tracks().ready) {
        state.SkipWithError("no fixture: ffmpeg or TagLib failed");
        return;
    }
    for (auto _ : state) {
        auto bytes = reader(path);
        if (!bytes) {
            state.SkipWithError("no cover read");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_EmbeddedCoverOf1MiB(benchmark::State& state)
{
    read(state, tracks().embedded, embeddedOrFolderArtwork);
}
BENCHMARK(BM_EmbeddedCoverOf1MiB)->Unit(benchmark::kMillisecond);

void BM_CoverBesideTheTrack(benchmark::State& state)
{
    read(state, tracks().beside, embeddedOrFolderArtwork);
}
BENCHMARK(BM_CoverBesideTheTrack)->Unit(benchmark::kMillisecond);

// The reference: the whole track's bytes read plainly, as a reader without tags would have to.
ArtworkBytes wholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
    if (!in || bytes.empty()) {
        return nullptr;
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

void BM_WholeFileRead(benchmark::State& state)
{
    read(state, tracks().embedded, wholeFile);
}
BENCHMARK(BM_WholeFileRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
