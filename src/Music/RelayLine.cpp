/*
 * Turns one line of relay output into a RelayLine by parsing it as JSON and copying the known
 * fields out. parseRelayLine drives the work: it parses the line, tries once more with overlong
 * integers rewritten if a number was refused, and hands the object to read, whose converters
 * answer with nothing for a value of the wrong type. Elements and string views point into the
 * parser's memory, so the result must own its data before that parser is used again or replaced.
 */
#include "Music/RelayLine.h"

#include "base/Base64.h"

#include <simdjson.h>

#include <cmath>
#include <limits>

namespace nolta {

namespace {

namespace dom = simdjson::dom;

// Callers pad their buffers by relayLinePadding, so a simdjson that reads further ahead has to
// stop the build here.
static_assert(relayLinePadding == simdjson::SIMDJSON_PADDING);

// Everyday lines are a few hundred bytes; a cover line's parser memory (about 14 bytes per line byte) is
// given back after it, like the line buffer's.
constexpr std::size_t retainedParserCapacity = 1u << 20;

dom::parser& lineParser()
{
    // Reused from line to line to save allocations; one per thread, because each parse overwrites
    // the previous document.
    thread_local dom::parser parser;
    return parser;
}

std::optional<std::string> text(dom::element value)
{
    std::string_view string;
    if (value.get_string().get(string)) {
        return std::nullopt;
    }
    return std::string(string);
}

std::optional<double> number(dom::element value)
{
    switch (value.type()) {
    case dom::element_type::BOOL:
        return value.get_bool().value_unsafe() ? 1.0 : 0.0;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        // The type was checked above, so the unchecked access holds; get_double converts both
        // integer kinds too.
        return value.get_double().value_unsafe();
    default:
        return std::nullopt;
    }
}

bool flag(dom::element value)
{
    if (value.is_bool()) {
        return value.get_bool().value_unsafe();
    }
    const auto count = number(value);
    return count && *count == 1.0;
}

std::optional<std::int32_t> processId(dom::element value)
{
    const auto id = number(value);
    if (!id) {
        return std::nullopt;
    }
    // Truncated before the range test, so 2147483647.9 still gives 2147483647 while 2147483648 is
    // absent. The test must precede the cast, which is undefined for a value out of range.
    const double whole = std::trunc(*id);
    if (!(whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(whole);
}

std::optional<std::vector<std::uint8_t>> artwork(dom::element value)
{
    std::string_view base64;
    if (value.get_string().get(base64) || base64.empty()) {
        return std::nullopt;
    }
    return Base64::decode(base64);
}

RelayLine read(dom::object object)
{
    RelayLine line;
    // A repeated key overwrites even with nothing: {"title":"A","title":5} leaves the title
    // absent.
    for (const dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        const dom::element value = field.value;
        if (key == "empty") line.empty = flag(value);
        else if (key == "title") line.title = text(value);
        else if (key == "artist") line.artist = text(value);
        else if (key == "album") line.album = text(value);
        else if (key == "duration") line.duration = number(value);
        else if (key == "elapsed") line.elapsed = number(value);
        else if (key == "rate") line.rate = number(value);
        else if (key == "timestamp") line.timestamp = number(value);
        else if (key == "playing") line.playing = flag(value);
        else if (key == "pid") line.pid = processId(value);
        else if (key == "artwork") line.artwork = artwork(value);
    }
    return line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text with every integer too wide for 64 bits written as a decimal fraction ("…0" → "…0.0"), which
// reads as the nearest double, as any JSON reader takes such an integer. None when there is none. Nothing
// else changes, so a text that was invalid for another reason stays invalid.
std::optional<std::string> widenedIntegers(std::string_view text)
{
    constexpr std::size_t widest = 19;  // digits of the largest 64-bit integers; longer ones may not fit
    std::string out;
    std::size_t copied = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (!isDigit(c) && c != '-') {
            continue;
        }
        std::size_t end = i + (c == '-' ? 1 : 0);
        const std::size_t firstDigit = end;
        while (end < text.size() && isDigit(text[end])) ++end;
        const bool integral = end == text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
        // A 19-digit integer that would have fit is rewritten as well, harmlessly, since number
        // yields a double anyway. One with a leading zero is left as it is and stays invalid.
        if (integral && end - firstDigit >= widest && text[firstDigit] != '0') {
            out.append(text.substr(copied, end - copied));
            out.append(".0");
            copied = end;
        }
        // Fraction and exponent must be passed over here; otherwise the digits after the point in
        // 0.12345678901234567890 would count as an integer of their own and gain a second ".0".
        i = end - 1;
        while (i + 1 < text.size() && (isDigit(text[i + 1]) || text[i + 1] == '.' || text[i + 1] == 'e' ||
                                       text[i + 1] == 'E' || text[i + 1] == '+' || text[i + 1] == '-')) {
            ++i;  // the rest of the number
        }
    }
    if (copied == 0) {
        return std::nullopt;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

std::optional<RelayLine> parseRelayLine(std::string_view line, std::size_t readable)
{
    if (line.starts_with("\xEF\xBB\xBF")) {
        line.remove_prefix(3);  // a UTF-8 byte-order mark says nothing about the value
        // The start moved by three bytes, so the readable count shrinks with it; the guard keeps
        // the default of 0 from wrapping around.
        readable = readable > 3 ? readable - 3 : 0;
    }
    dom::parser& parser = lineParser();
    // Capacity is 0 on a thread's first line and after the parser was replaced below.
    if (parser.capacity() == 0 && parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, relayLineMaxDepth)) {
        return std::nullopt;
    }
    const bool inPlace = readable >= line.size() + relayLinePadding;

    std::optional<RelayLine> result;
    dom::object object;
    auto error = parser.parse(line.data(), line.size(), !inPlace).get_object().get(object);
    // An elapsed of 100000000000000000000 fails the first parse and is read as 1e20 in the second.
    // If nothing was widened, the first error stands.
    if (error == simdjson::NUMBER_ERROR) {
        if (const auto widened = widenedIntegers(line)) {
            error = parser.parse(*widened).get_object().get(object);
        }
    }
    // Must come before the parser is replaced, as object refers to its memory.
    if (!error) {
        result = read(object);
    }
    if (parser.capacity() > retainedParserCapacity) {
        parser = dom::parser();
    }
    return result;
}

}  // namespace nolta
