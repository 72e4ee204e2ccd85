// Any now-playing state through the relay's line builder: each line it writes is one the program reads
// back, with the same texts (where they were well-formed UTF-8) and the same cover.
#include "LineBuilder.h"
#include "Music/RelayLine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

using namespace nolta;

namespace {

// Whether `s` is well-formed UTF-8; the builder writes U+FFFD for what is not.
bool wellFormed(const std::string& s)
{
    // Each round reads one whole sequence and moves on by its length, so a stray continuation byte
    // can only turn up as a lead byte and is rejected there.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Leads 0x80 to 0xC1 and 0xF5 to 0xFF get 0: continuation bytes, two-byte forms of plain
        // ASCII, and codes past U+10FFFF.
        const std::size_t n = c < 0x80                  ? 1
                              : c >= 0xC2 && c <= 0xDF ? 2
                              : c >= 0xE0 && c <= 0xEF ? 3
                              : c >= 0xF0 && c <= 0xF4 ? 4
                                                       : 0;
        if (n == 0 || i + n > s.size()) {
            return false;
        }
        // The mask keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        std::uint32_t code = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (d & 0x3F);
        }
        // Indexed by sequence length: the smallest code that needs that many bytes. E0 80 80
        // decodes to 0, which is below 0x800 and so overlong.
        const std::uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < min[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += n;
    }
    return true;
}

std::optional<double> number(FuzzedDataProvider& in)
{
    // Absent, any finite double, signed thousandths, or a value from 0 to 1e10, so both extreme
    // and plausible numbers come up often.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return std::nullopt;
    case 1: return in.ConsumeFloatingPoint<double>();
    case 2: return double(in.ConsumeIntegral<std::int32_t>()) / 1000.0;
    default: return in.ConsumeProbability<double>() * 1e10;
    }
}

std::optional<std::string> text(FuzzedDataProvider& in)
{
    // Absent and empty are different inputs here; a present text may hold any bytes, line breaks
    // included.
    if (!in.ConsumeBool()) {
        return std::nullopt;
    }
    return in.ConsumeRandomLengthString(256);
}

// The failed check's line is printed, for the crash report.
void checkAt(bool holds, int line)
{
    if (!holds) {
        std::fprintf(stderr, "line_builder_fuzzer: check at line %d failed\n", line);
        std::abort();
    }
}
// A macro, so that __LINE__ is the line of the failed check and not one inside checkAt.
#define check(holds) checkAt(holds, __LINE__)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // One builder serves all states of an input, so anything it keeps from one build meets the
    // next state.
    LineBuilder builder;
    while (in.remaining_bytes() > 0) {
        std::optional<NowPlayingInfo> info;
        if (in.ConsumeBool()) {
            info.emplace();
            info->title = text(in);
            info->artist = text(in);
            info->album = text(in);
            info->duration = number(in);
            info->elapsed = number(in);
            info->rate = number(in);
            info->timestamp = number(in);
            if (in.ConsumeBool()) {
                const auto bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 512));
                info->artwork = std::make_shared<const std::vector<std::uint8_t>>(bytes);
            }
        }
        const bool playing = in.ConsumeBool();
        const auto pid = in.ConsumeIntegral<std::int32_t>();
        const double now = in.ConsumeFloatingPoint<double>();

        const auto built = builder.build(info, playing, pid, now);
        if (!built) {
            continue;
        }
        // A raw line break inside a title would split the output into two lines for its reader.
        check(built->find('\n') == std::string_view::npos);
        const auto line = parseRelayLine(*built);
        check(line.has_value());
        // A missing state, a missing title and an empty title count alike: the line must then read
        // back as empty, and its other fields are not compared.
        const bool titled = info && info->title && !info->title->empty();
        check(line->empty == !titled);
        if (!titled) {
            continue;
        }
        for (const auto& [written, read] : {std::pair{&info->title, &line->title}, {&info->artist, &line->artist},
                                            {&info->album, &line->album}}) {
            if (written->has_value() && wellFormed(**written)) {
                check(read->has_value() && **read == **written);
            }
        }
        // Checked in one direction only: a line may leave the cover out, but a cover it does carry
        // must match the current state's bytes.
        if (line->artwork) {
            check(info->artwork && *line->artwork == *info->artwork);
        }
    }
    return 0;
}
