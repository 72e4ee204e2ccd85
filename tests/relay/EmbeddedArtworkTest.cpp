#include "ArtworkLoader.h"
#include "EmbeddedArtwork.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nolta;
namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string text(const ArtworkBytes& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
}

TagLib::ByteVector vector(const std::string& bytes)
{
    return {bytes.data(), static_cast<unsigned int>(bytes.size())};
}

// Media files made by ffmpeg once for the whole suite: a short silent track in each container, with and
// without an attached picture.
struct EmbeddedArtworkTest : ::testing::Test {
    static inline fs::path root;
    static inline std::string red;   // the picture ffmpeg attaches
    static inline std::string blue;  // a second picture

    static void ffmpeg(const std::string& arguments)
    {
        const std::string command = "ffmpeg -nostdin -v error -y " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void track(const fs::path& out, const std::string& codec, bool withPicture)
    {
        const std::string silence = "-f lavfi -t 0.2 -i anullsrc=r=44100:cl=mono ";
        if (withPicture) {
            ffmpeg(silence + "-i '" + (root / "red.png").string() + "' -map 0:a -map 1:v -c:a " + codec +
                   " -c:v copy -disposition:v attached_pic '" + out.string() + "'");
        } else {
            ffmpeg(silence + "-c:a " + codec + " '" + out.string() + "'");
        }
    }

    static void SetUpTestSuite()
    {
        root = fs::path(::testing::TempDir()) / ("nolta-covers-" + std::to_string(::getpid()));
        fs::create_directories(root);
        ffmpeg("-f lavfi -i color=c=red:s=8x8 -frames:v 1 '" + (root / "red.png").string() + "'");
        ffmpeg("-f lavfi -i color=c=blue:s=8x8 -frames:v 1 '" + (root / "blue.png").string() + "'");
        red = read(root / "red.png");
        blue = read(root / "blue.png");
        for (const char* folder : {"embedded", "plain", "beside", "broken", "large", "corrupt", "textual", "many",
                                   "huge"}) {
            fs::create_directories(root / folder);
        }
        track(root / "embedded/track.mp3", "libmp3lame", true);
        track(root / "embedded/track.flac", "flac", true);
        track(root / "embedded/track.m4a", "aac", true);
        track(root / "embedded/track.ogg", "libvorbis", false);
        track(root / "plain/track.mp3", "libmp3lame", false);
        track(root / "beside/track.flac", "flac", false);
        fs::copy_file(root / "plain/track.mp3", root / "large/track.mp3");
        fs::copy_file(root / "plain/track.mp3", root / "textual/track.mp3");

        // Ogg: a back cover first, the front cover second: the front cover wins.
        {
            TagLib::Ogg::Vorbis::File ogg((root / "embedded/track.ogg").c_str());
            for (const auto& [type, bytes] : {std::pair{TagLib::FLAC::Picture::BackCover, blue},
                                              std::pair{TagLib::FLAC::Picture::FrontCover, red}}) {
                auto* picture = new TagLib::FLAC::Picture;  // the comment takes ownership
                picture->setType(type);
                picture->setMimeType("image/png");
                picture->setData(vector(bytes));
                ogg.tag()->addPicture(picture);
            }
            ASSERT_TRUE(ogg.save());
        }
        // A picture one byte over the limit counts as none.
        {
            TagLib::MPEG::File mp3((root / "large/track.mp3").c_str());
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setPicture(vector(std::string(ArtworkLoader::maximumSize + 1, 'x')));
            mp3.ID3v2Tag(true)->addFrame(frame);
            ASSERT_TRUE(mp3.save());
        }
        write(root / "large/front.png", blue);
        // Twelve pictures of 8 MiB before the small front cover; and a tag larger than a cover may be.
        {
            fs::copy_file(root / "beside/track.flac", root / "many/track.flac");
            TagLib::FLAC::File flac((root / "many/track.flac").c_str());
            const std::string filler = "\x89PNG\r\n\x1a\n" + std::string(8u << 20, 'x');
            for (int i = 0; i <= 12; ++i) {
                auto* picture = new TagLib::FLAC::Picture;  // the file takes ownership
                picture->setType(i < 12 ? TagLib::FLAC::Picture::Other : TagLib::FLAC::Picture::FrontCover);
                picture->setMimeType("image/png");
                picture->setData(vector(i < 12 ? filler : red));
                flac.addPicture(picture);
            }
            ASSERT_TRUE(flac.save());
        }
        {
            fs::copy_file(root / "plain/track.mp3", root / "huge/track.mp3");
            TagLib::MPEG::File mp3((root / "huge/track.mp3").c_str());
            for (const auto type : {TagLib::ID3v2::AttachedPictureFrame::FrontCover,
                                    TagLib::ID3v2::AttachedPictureFrame::BackCover}) {
                auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
                frame->setType(type);
                frame->setPicture(vector("\xFF\xD8\xFF" + std::string(12u << 20, 'x')));
                mp3.ID3v2Tag(true)->addFrame(frame);
            }
            ASSERT_TRUE(mp3.save());
        }
        write(root / "huge/cover.png", blue);
        // Text where pictures should be, in the tag and beside the track: neither is a cover.
        {
            TagLib::MPEG::File mp3((root / "textual/track.mp3").c_str());
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setPicture(vector("my notes, not a picture"));
            mp3.ID3v2Tag(true)->addFrame(frame);
            ASSERT_TRUE(mp3.save());
        }
        write(root / "textual/cover.jpg", "a text file named like a cover");
        write(root / "textual/folder.png", blue);

        // Beside a track without a picture: folder before front; names and extensions in any case.
        write(root / "beside/FRONT.PNG", blue);
        write(root / "beside/Folder.Jpg", red);
        write(root / "beside/cover.gif", "not one of ours");
        write(root / "beside/covers.jpg", "not one of ours");
        write(root / "embedded/cover.jpg", "beside, but the embedded picture wins");

        // Bytes TagLib does not take for a track, beside a usable image.
        std::mt19937 random(7);
        std::string noise(20000, '\0');
        for (auto& c : noise) c = static_cast<char>(random());
        write(root / "broken/noise.m4a", noise);
        write(root / "broken/truncated.flac", read(root / "embedded/track.flac").substr(0, 60));
        write(root / "broken/cover.jpg", red);
        ::mkfifo((root / "broken/fifo.mp3").c_str(), 0600);
        // A readable track whose tag is garbage: an ID3v2 header claiming more than the file holds, an APIC
        // frame claiming 256 MiB, then noise.
        const std::string audio = read(root / "plain/track.mp3");
        std::string tag = std::string("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) +
                          std::string("APIC\x10\x00\x00\x00\x00\x00", 10) + noise.substr(0, 3000);
        write(root / "corrupt/track.mp3", tag + audio);
        write(root / "corrupt/cover.png", blue);
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

TEST_F(EmbeddedArtworkTest, PictureIsReadFromEachContainerAndTheFolderImageServesTracksWithoutOne)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"embedded/track.mp3", red},   // ID3v2 APIC
        {"embedded/track.flac", red},  // FLAC picture block
        {"embedded/track.m4a", red},   // MP4 covr
        {"embedded/track.ogg", red},   // Xiph comment, the front cover of two
        {"beside/track.flac", red},    // Folder.Jpg before FRONT.PNG
        {"large/track.mp3", blue},     // the oversized picture skipped, the folder's front.png taken
        {"corrupt/track.mp3", blue},   // a garbage tag holds no picture; the track still parses
        {"textual/track.mp3", blue},   // neither the tag's text nor cover.jpg's is an image
        {"plain/track.mp3", "<none>"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(text(embeddedOrFolderArtwork((root / path).string())), expected) << path;
    }
}

// What the cover of `path` adds to the peak resident memory, in MB, read in a child process (the peak reset
// through /proc/self/clear_refs); -1 when the child did not get `expected`.
long extraMegabytesFor(const fs::path& path, const std::string& expected)
{
    int ends[2];
    if (::pipe(ends) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const auto peakKilobytes = [] {
            std::ifstream status("/proc/self/status");
            for (std::string line; std::getline(status, line);) {
                if (line.starts_with("VmHWM:")) {
                    return std::stol(line.substr(6));
                }
            }
            return -1L;
        };
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = peakKilobytes();
        const bool right = text(embeddedOrFolderArtwork(path.string())) == expected;
        const long extra = right && before >= 0 ? (peakKilobytes() - before) / 1024 : -1;
        (void)!::write(ends[1], &extra, sizeof extra);
        ::_exit(0);
    }
    ::close(ends[1]);
    long extra = -1;
    if (::read(ends[0], &extra, sizeof extra) != sizeof extra) {
        extra = -1;
    }
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return extra;
}

TEST_F(EmbeddedArtworkTest, OnlyThePictureSentIsReadAndATagLargerThanACoverIsLeftUnread)
{
    // TagLib on its own holds every picture at once: about 100 MB for the first, 24 MB and more for the second.
    const std::pair<const char*, std::string> cases[] = {
        {"many/track.flac", red},  // the front cover after twelve others
        {"huge/track.mp3", blue},  // two 12 MiB pictures: the tag is not read, the folder's image is taken
    };
    for (const auto& [path, expected] : cases) {
        const long extra = extraMegabytesFor(root / path, expected);
        EXPECT_GE(extra, 0) << path;
        EXPECT_LT(extra, 8) << path;
    }
}

TEST_F(EmbeddedArtworkTest, WhatIsNoParsableRegularFileGivesNoneEvenBesideACover)
{
    for (const char* path : {"broken/noise.m4a", "broken/truncated.flac", "broken/fifo.mp3", "broken",
                             "broken/missing.mp3"}) {
        EXPECT_EQ(embeddedOrFolderArtwork((root / path).string()), nullptr) << path;
    }
}

TEST_F(EmbeddedArtworkTest, LoaderFallsBackToTheTrackFileAndRereadsOnlyWhenTheFileOrItsFolderChanged)
{
    ArtworkLoader loader;
    const fs::path folder = root / "reloaded";
    fs::create_directories(folder / "with space");
    fs::copy_file(root / "plain/track.mp3", folder / "with space/track.mp3");
    const std::string track = "file://" + (folder / "with%20space/track.mp3").string();

    EXPECT_EQ(loader.load("", track), nullptr);
    const auto before = fs::last_write_time(folder / "with space");
    write(folder / "with space/cover.png", blue);
    // File times tick coarsely; a person adding a cover does so well after the tick the folder had.
    fs::last_write_time(folder / "with space", before + std::chrono::seconds(2));
    const auto first = loader.load("", track);
    EXPECT_EQ(text(first), blue);
    EXPECT_EQ(loader.load("", track), first);  // the same bytes, not read again
    // An art URL that gives something comes first; one that gives nothing falls through to the track.
    EXPECT_EQ(text(loader.load("file://" + (root / "red.png").string(), track)), red);
    EXPECT_EQ(loader.load("https://example.invalid/cover.jpg", track), first);
    EXPECT_EQ(loader.load("", "https://open.spotify.com/track/1"), nullptr);
    EXPECT_EQ(text(loader.load("", "file://" + (root / "embedded/track.mp3").string())), red);
}

}  // namespace
