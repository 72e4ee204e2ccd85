#include "ArtworkLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace nolta;

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, deleted with all it holds when the object goes out of scope.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // mkdtemp writes the chosen letters over the six X's, so it needs this writable buffer;
        // `path_` then keeps its own copy.
        std::string pattern = (fs::temp_directory_path() / "nolta-artwork-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the bytes are there for the next read.
void writeFile(const fs::path& path, std::string_view content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Does no percent-encoding, so it suits only paths without spaces, '%' or '#'.
std::string fileUrl(const fs::path& path)
{
    return "file://" + path.string();
}

// Keeps "no artwork" apart from artwork that is merely empty.
std::string textOf(const ArtworkBytes& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

const std::string png = "\x89PNG\r\n\x1a\n";  // the signature a cover's bytes begin with

// The scheme matches in any case, and the host may only be empty or exactly "localhost", so
// "localhostx" fails. Escapes decode to raw bytes with hex digits in either case: %20 is a space,
// %23 a '#'. An escape that is cut short or not hex spoils the whole URL, and so does %00, which
// would end the path early in C calls.
TEST(ArtworkLoader, ReadsPathsFromLocalFileUrls)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file:///music/cover.png", "/music/cover.png"},
        {"FILE:///music/cover.png", "/music/cover.png"},
        {"file://localhost/music/a%20b%23c.png", "/music/a b#c.png"},
        {"file:///caf%C3%A9/%e6%9d%b1.jpg", "/caf\xc3\xa9/\xe6\x9d\xb1.jpg"},
        {"file://otherhost/music/cover.png", std::nullopt},
        {"file://localhostx/cover.png", std::nullopt},
        {"file://", std::nullopt},
        {"file:///bad%2", std::nullopt},
        {"file:///bad%zz", std::nullopt},
        {"file:///nul%00byte", std::nullopt},
        {"http://example.com/cover.png", std::nullopt},
        {"/music/cover.png", std::nullopt},
    };
    for (const auto& [url, path] : cases) {
        EXPECT_EQ(ArtworkLoader::pathFromFileUrl(url), path) << url;
    }
}

// Padding may be left out: "Qk0" holds 18 bits, enough for the two bytes "BM". A lone "Y" holds
// only 6 bits and makes no byte. Decoding is not enough either, since the bytes must also begin
// like an image.
TEST(ArtworkLoader, DecodesBase64DataUrlsOnly)
{
    const std::pair<const char*, std::string> cases[] = {
        {"data:image/gif;base64,R0lGODlh", "GIF89a"},
        {"data:image/gif;BASE64,R0lGODlheA==", "GIF89ax"},
        {"data:;base64,Qk0", "BM"},
        {"DATA:image/jpeg;base64,/9j/", "\xff\xd8\xff"},
        {"data:image/png;base64,YWJj", "<none>"},  // "abc": no image
        {"data:image/png;base64,", "<none>"},
        {"data:image/png;base64,YW Jj", "<none>"},
        {"data:image/png;base64,Y", "<none>"},
        {"data:image/png,abc", "<none>"},
        {"data:image/png;base64", "<none>"},
        {"https://example.com/a.png", "<none>"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(textOf(ArtworkLoader::decodeDataUrl(url)), expected) << url;
    }
}

TEST(ArtworkLoader, ReadsRegularFilesUpToTheLimit)
{
    TemporaryFolder folder;
    writeFile(folder.path() / "cover.png", png + "DATA");
    writeFile(folder.path() / "notes.png", "my diary, not a cover");
    writeFile(folder.path() / "empty.png", "");
    fs::create_directory(folder.path() / "folder.png");
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a
    // careless open would hang the test.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.png").c_str(), 0600), 0);
    for (const auto& [name, size] : {std::pair{"limit.png", ArtworkLoader::maximumSize},
                                     std::pair{"over.png", ArtworkLoader::maximumSize + 1},
                                     std::pair{"huge.png", std::size_t{1} << 30}}) {
        // All three begin with a valid signature, so only their size decides. resize_file then
        // pads them with zeros.
        writeFile(folder.path() / name, png);
        fs::resize_file(folder.path() / name, size);  // sparse: no disk space used
    }

    EXPECT_EQ(textOf(ArtworkLoader::readFile(folder.path() / "cover.png")), png + "DATA");
    const auto limit = ArtworkLoader::readFile(folder.path() / "limit.png");
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->size(), ArtworkLoader::maximumSize);
    for (const char* none :
         {"notes.png", "over.png", "huge.png", "empty.png", "folder.png", "pipe.png", "missing.png"}) {
        EXPECT_EQ(ArtworkLoader::readFile(folder.path() / none), nullptr) << none;  // and the FIFO does not block
    }
}

// Only the leading bytes count, and the whole signature must be there: seven of PNG's eight are
// too few. WebP needs both "RIFF" and, after the four size bytes, "WEBP". Those two strings are
// given their length of 16, because without it they would end at the first zero byte.
TEST(ArtworkLoader, OnlyBytesWithAnImageSignatureAreCovers)
{
    const std::pair<std::string, bool> cases[] = {
        {png + "IHDR", true},
        {png, true},
        {png.substr(0, 7), false},  // cut short
        {"\xFF\xD8\xFF\xE0JFIF", true},
        {"\xFF\xD8", false},
        {"GIF87a", true},
        {"GIF89a\x01\x00", true},
        {"GIF88a", false},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},  // a RIFF file of another kind
        {"RIFF", false},
        {"BM\x36\x00", true},
        {"%PDF-1.7", false},
        {"<svg xmlns=", false},
        {"plain text", false},
        {"", false},
    };
    for (const auto& [bytes, image] : cases) {
        EXPECT_EQ(ArtworkLoader::isImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}), image)
            << bytes;
    }
}

TEST(ArtworkLoader, RereadsAFileOnlyWhenItChanged)
{
    TemporaryFolder folder;
    const auto cover = folder.path() / "cover.png";
    writeFile(cover, png + "first");
    ArtworkLoader loader;
    const auto first = loader.load(fileUrl(cover));
    EXPECT_EQ(textOf(first), png + "first");
    // Compares pointers, not contents.
    EXPECT_EQ(loader.load(fileUrl(cover)), first) << "same bytes object while unchanged";

    // Players that reuse one cover path for every track rewrite the file in place.
    writeFile(cover, png + "second!");
    // The file grows from 13 to 15 bytes, so the change shows in its size even if both writes fall
    // within one tick of the file clock.
    EXPECT_EQ(textOf(loader.load(fileUrl(cover))), png + "second!");

    fs::remove(cover);
    // A cover read earlier must not outlive its file, nor, further down, a file that now holds
    // text.
    EXPECT_EQ(loader.load(fileUrl(cover)), nullptr);
    writeFile(cover, png + "back");
    EXPECT_EQ(textOf(loader.load(fileUrl(cover))), png + "back");
    writeFile(cover, "replaced by text");
    EXPECT_EQ(loader.load(fileUrl(cover)), nullptr);

    EXPECT_EQ(textOf(loader.load("data:image/gif;base64,R0lGODlh")), "GIF89a");
    EXPECT_EQ(loader.load("https://example.com/cover.png"), nullptr);
}

}  // namespace
