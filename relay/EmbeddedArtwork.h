#pragma once

#include "NowPlayingInfo.h"

#include <string>

namespace nolta {

// The cover of a local media file that its player does not publish: the picture embedded in its tags
// (ID3v2, FLAC, MP4, Ogg; the front cover, else the first picture), else an image beside the file named
// cover, folder or front (.jpg, .jpeg or .png, in any case, preferred in that order). Pictures larger than
// ArtworkLoader::maximumSize, and any that do not begin like an image (ArtworkLoader::isImage), are skipped.
// Of a FLAC file's own pictures only the one returned is read whole; of other tags nothing past a picture
// of that size and 1 MiB more is read, so a larger tag gives no picture. A path that is no regular file, or
// a file that TagLib cannot parse, gives none.
ArtworkBytes embeddedOrFolderArtwork(const std::string& path);

// The image beside `path` as above, or none.
ArtworkBytes folderArtwork(const std::string& path);

}  // namespace nolta
