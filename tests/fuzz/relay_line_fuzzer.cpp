// Any bytes as one relay line, read where they lie (with the reader's padding) and copied (without it): the
// reader never reads past what it is given, and both ways give the same result.
#include "Music/RelayLine.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto copied = nolta::parseRelayLine(line);

    std::string padded(line);
    padded.resize(size + nolta::relayLinePadding, '\0');
    const auto inPlace = nolta::parseRelayLine(std::string_view(padded.data(), size), padded.size());
    if (copied != inPlace) {
        std::abort();
    }
    return 0;
}
