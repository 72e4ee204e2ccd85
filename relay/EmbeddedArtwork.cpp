#include "EmbeddedArtwork.h"

#include "ArtworkLoader.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace nolta {

namespace {

// What TagLib may read of one file: a picture at the size rule and the rest of its tags.
constexpr unsigned long tagBudget = ArtworkLoader::maximumSize + 1024 * 1024;

// The file as TagLib reads it, but no more than `budget` bytes in all: a read past that is refused before
// its buffer is made, and so is every later one. TagLib reads a whole tag, every picture in it, as it opens
// a file; this way a tag larger than a cover can be is left unread.
class BoundedStream final : public TagLib::IOStream {
public:
    BoundedStream(const std::string& path, unsigned long budget) : file_(path.c_str(), true), left_(budget) {}

    TagLib::FileName name() const override { return file_.name(); }
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        const long rest = file_.length() - file_.tell();
        length = std::min(length, static_cast<unsigned long>(std::max(rest, 0L)));
        if (length > left_) {
            left_ = 0;
            return {};
        }
        auto block = file_.readBlock(length);
        left_ -= block.size();
        return block;
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return file_.isOpen(); }
    void seek(long offset, Position position = Beginning) override { file_.seek(offset, position); }
    void clear() override { file_.clear(); }
    long tell() const override { return file_.tell(); }
    long length() override { return file_.length(); }
    void truncate(long) override {}

private:
    TagLib::FileStream file_;
    unsigned long left_;
};

ArtworkBytes bytesOf(const TagLib::ByteVector& data)
{
    if (data.isEmpty() || data.size() > ArtworkLoader::maximumSize ||
        !ArtworkLoader::isImage({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()})) {
        return nullptr;
    }
    // The copy is needed because the tag's data belongs to the TagLib file, which is gone once
    // embeddedOrFolderArtwork returns.
    return std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end());
}

// The front cover's bytes, else the first usable picture's; `usable` gives a picture's bytes or none.
template <class Pictures, class IsFront, class Usable>
ArtworkBytes choose(const Pictures& pictures, IsFront isFront, Usable usable)
{
    for (const auto& picture : pictures) {
        if (isFront(picture)) {
            if (auto bytes = usable(picture)) {
                return bytes;
            }
        }
    }
    for (const auto& picture : pictures) {
        if (auto bytes = usable(picture)) {
            return bytes;
        }
    }
    return nullptr;
}

ArtworkBytes id3v2Picture(TagLib::ID3v2::Tag* tag)
{
    if (!tag) {
        return nullptr;
    }
    std::vector<TagLib::ID3v2::AttachedPictureFrame*> frames;
    for (auto* frame : tag->frameList("APIC")) {
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
            frames.push_back(picture);
        }
    }
    return choose(
        frames, [](auto* f) { return f->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover; },
        [](auto* f) { return bytesOf(f->picture()); });
}

ArtworkBytes flacPicture(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    return choose(
        pictures, [](auto* p) { return p->type() == TagLib::FLAC::Picture::FrontCover; },
        [](auto* p) { return bytesOf(p->data()); });
}

// Where a FLAC picture block keeps its picture.
struct FlacPictureSpan {
    bool front;
    long offset;
    unsigned int length;
};

// The pictures of a native FLAC file (an ID3v2 tag may come first), found from the headers of its metadata
// blocks alone; none when the file is no FLAC or its blocks run past its end.
std::optional<std::vector<FlacPictureSpan>> flacPictureSpans(TagLib::IOStream& file)
{
    const long end = file.length();
    const auto field = [&](long offset, unsigned long size) {
        file.seek(offset);
        return file.readBlock(size);
    };
    long at = 0;
    TagLib::ByteVector head = field(0, 10);
    if (head.size() == 10 && head.startsWith("ID3")) {
        const bool footer = (static_cast<unsigned char>(head[5]) & 0x10) != 0;
        at = 10 + static_cast<long>(TagLib::ID3v2::SynchData::toUInt(head.mid(6, 4))) + (footer ? 10 : 0);
        head = field(at, 4);
    }
    if (!head.startsWith("fLaC")) {
        return std::nullopt;
    }
    at += 4;
    std::vector<FlacPictureSpan> spans;
    for (bool last = false; !last;) {
        const TagLib::ByteVector header = field(at, 4);
        if (header.size() != 4) {
            return std::nullopt;
        }
        last = (static_cast<unsigned char>(header[0]) & 0x80) != 0;
        const int type = header[0] & 0x7F;
        const long length = header.toUInt(1U, 3U);
        const long block = at + 4;
        if (length > end - block) {
            return std::nullopt;
        }
        constexpr int pictureBlock = 6;
        // Picture type, MIME type, description, four numbers of its size and colours, the data.
        if (type == pictureBlock && length >= 32) {
            const long mime = field(block + 4, 4).toUInt();
            const long description = mime <= length - 32 ? field(block + 8 + mime, 4).toUInt() : length;
            const long data = block + 8 + mime + 4 + description + 16;
            if (description <= length - 32 - mime) {
                const long dataLength = field(data, 4).toUInt();
                if (dataLength <= block + length - data - 4) {
                    spans.push_back({field(block, 4).toUInt() == TagLib::FLAC::Picture::FrontCover, data + 4,
                                     static_cast<unsigned int>(dataLength)});
                }
            }
        }
        at = block + length;
    }
    return spans;
}

// The front cover of a native FLAC file, else its first usable picture, reading no other picture's data.
ArtworkBytes flacPictureRead(const std::string& path)
{
    BoundedStream file(path, tagBudget);
    const auto spans = flacPictureSpans(file);
    if (!spans) {
        return nullptr;
    }
    const auto read = [&](const FlacPictureSpan& span) -> ArtworkBytes {
        file.seek(span.offset);
        const auto head = file.readBlock(std::min(span.length, 12U));
        if (span.length == 0 || span.length > ArtworkLoader::maximumSize ||
            !ArtworkLoader::isImage({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()})) {
            return nullptr;
        }
        file.seek(span.offset);
        return bytesOf(file.readBlock(span.length));
    };
    return choose(*spans, [](const FlacPictureSpan& span) { return span.front; }, read);
}

ArtworkBytes embeddedPicture(TagLib::FileRef& ref)
{
    TagLib::File* file = ref.file();
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        return mpeg->hasID3v2Tag() ? id3v2Picture(mpeg->ID3v2Tag()) : nullptr;
    }
    // FLAC has its own picture blocks, which the file object and not its tag hands out; an ID3v2
    // tag is only the second choice.
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        if (auto bytes = flacPicture(flac->pictureList())) {
            return bytes;
        }
        return flac->hasID3v2Tag() ? id3v2Picture(flac->ID3v2Tag()) : nullptr;
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (!mp4->hasMP4Tag() || !mp4->tag()->contains("covr")) {
            return nullptr;
        }
        // MP4 covers carry no picture type: the first one is the cover.
        for (const auto& cover : mp4->tag()->item("covr").toCoverArtList()) {
            if (auto bytes = bytesOf(cover.data())) {
                return bytes;
            }
        }
        return nullptr;
    }
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        return wav->hasID3v2Tag() ? id3v2Picture(wav->ID3v2Tag()) : nullptr;
    }
    // Ogg Vorbis, Opus, Speex and Ogg FLAC keep pictures in their Xiph comment; AIFF's tag is ID3v2.
    if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(ref.tag())) {
        return flacPicture(xiph->pictureList());
    }
    // For a tag of another kind the cast gives null, and so does id3v2Picture.
    return id3v2Picture(dynamic_cast<TagLib::ID3v2::Tag*>(ref.tag()));
}

std::string lowercase(std::string_view text)
{
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for most negative values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

ArtworkBytes folderArtwork(const std::string& path)
{
    constexpr std::array<std::string_view, 3> names = {"cover", "folder", "front"};
    constexpr std::array<std::string_view, 3> extensions = {".jpg", ".jpeg", ".png"};

    std::vector<std::pair<std::size_t, std::filesystem::path>> found;  // by preference
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // An error while opening or advancing ends the loop without an exception, and images found
    // until then are still tried.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& entry = it->path();
        const std::string stem = lowercase(entry.stem().string());
        const std::string extension = lowercase(entry.extension().string());
        const auto name = std::find(names.begin(), names.end(), stem);
        const auto ext = std::find(extensions.begin(), extensions.end(), extension);
        if (name != names.end() && ext != extensions.end()) {
            // The name outweighs the extension: cover.png ranks 0 * 3 + 2 = 2, ahead of folder.jpg
            // with 1 * 3 + 0 = 3.
            const std::size_t rank =
                static_cast<std::size_t>(name - names.begin()) * extensions.size() +
                static_cast<std::size_t>(ext - extensions.begin());
            found.emplace_back(rank, entry);
        }
    }
    // Directory order is unspecified, so sorting makes the choice repeatable. Equal ranks, such as
    // Cover.jpg beside cover.jpg, are settled by comparing the paths.
    std::sort(found.begin(), found.end());
    for (const auto& [rank, image] : found) {
        // An unreadable or unsuitable image only passes the turn to the next in rank.
        if (auto bytes = ArtworkLoader::readFile(image.string())) {  // regular files of at most 16 MiB
            return bytes;
        }
    }
    return nullptr;
}

ArtworkBytes embeddedOrFolderArtwork(const std::string& path)
{
    // A FIFO or device would block or never end inside TagLib: only regular files are opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return nullptr;
    }
    if (auto bytes = flacPictureRead(path)) {
        return bytes;
    }
    BoundedStream stream(path, tagBudget);
    TagLib::FileRef ref(&stream, false);
    if (ref.isNull() || !ref.file()->isValid()) {
        return nullptr;
    }
    if (auto bytes = embeddedPicture(ref)) {
        return bytes;
    }
    return folderArtwork(path);
}

}  // namespace nolta
