/*
 * Finds a cover for a local audio file: first among the pictures in its tags, read through TagLib,
 * then among image files with usual cover names in the same folder. embeddedOrFolderArtwork checks
 * the file and opens it, embeddedPicture picks the tag format, and choose prefers a front cover.
 * Candidates from tags pass through bytesOf and those from the folder through
 * ArtworkLoader::readFile, so both meet the same size limit and signature test.
 */
#include "EmbeddedArtwork.h"

#include "ArtworkLoader.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

#include <sys/stat.h>

namespace nolta {

namespace {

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

// The front cover's bytes, else the first usable picture's.
template <class Pictures, class IsFront, class Data>
ArtworkBytes choose(const Pictures& pictures, IsFront isFront, Data data)
{
    // A front cover that bytesOf refuses does not end the search; a later front cover, or in the
    // second loop a picture of another type, can still be chosen.
    for (const auto& picture : pictures) {
        if (isFront(picture)) {
            if (auto bytes = bytesOf(data(picture))) {
                return bytes;
            }
        }
    }
    for (const auto& picture : pictures) {
        if (auto bytes = bytesOf(data(picture))) {
            return bytes;
        }
    }
    return nullptr;
}

// Accepts null, so callers can pass on the result of a failed dynamic_cast.
ArtworkBytes id3v2Picture(TagLib::ID3v2::Tag* tag)
{
    if (!tag) {
        return nullptr;
    }
    std::vector<TagLib::ID3v2::AttachedPictureFrame*> frames;
    for (auto* frame : tag->frameList("APIC")) {
        // The frame list holds base class pointers, and a frame that is not an
        // AttachedPictureFrame has no picture to read. The pointers stay owned by the tag.
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
            frames.push_back(picture);
        }
    }
    return choose(
        frames, [](auto* f) { return f->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover; },
        [](auto* f) { return f->picture(); });
}

ArtworkBytes flacPicture(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    return choose(
        pictures, [](auto* p) { return p->type() == TagLib::FLAC::Picture::FrontCover; },
        [](auto* p) { return p->data(); });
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
    // The false skips reading the audio properties, such as length and bit rate, which are not
    // used here.
    TagLib::FileRef ref(path.c_str(), false);
    // A file TagLib cannot open as audio ends the search here, so it does not get the folder's
    // image either.
    if (ref.isNull() || !ref.file()->isValid()) {
        return nullptr;
    }
    if (auto bytes = embeddedPicture(ref)) {
        return bytes;
    }
    return folderArtwork(path);
}

}  // namespace nolta
