/*
 * Turns the property dictionaries a media player publishes over D-Bus into plain C++ values. Each
 * field goes through the same steps: a key is looked up and unwrapped, a guard object holds the
 * reference, and a typed reader copies the value out or answers none when the type does not fit.
 * The full property read builds on the metadata read and then adds status, rate and position.
 * Times arrive in microseconds and leave in seconds.
 */
#include "MprisPlayerState.h"

#include <glib.h>

#include <cmath>

namespace nolta {

namespace {

// Used for addresses and the status, which are kept whole: a shortened address would no longer
// lead to the same place.
std::optional<std::string> stringValue(GVariant* value)
{
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        return std::string(g_variant_get_string(value, nullptr));
    }
    return std::nullopt;
}

std::optional<std::string> textValue(GVariant* value)
{
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        gsize length = 0;
        const gchar* text = g_variant_get_string(value, &length);
        return std::string(MprisPlayerState::cut({text, length}));
    }
    return std::nullopt;
}

// Accepts every basic numeric type, since players differ in which one they publish. Infinities and
// NaN count as absent, because a line with such a number cannot be written as JSON and would be
// dropped whole.
std::optional<double> numberValue(GVariant* value)
{
    if (!value) {
        return std::nullopt;
    }
    double number = 0;
    switch (g_variant_classify(value)) {
    case G_VARIANT_CLASS_BYTE: number = g_variant_get_byte(value); break;
    case G_VARIANT_CLASS_INT16: number = g_variant_get_int16(value); break;
    case G_VARIANT_CLASS_UINT16: number = g_variant_get_uint16(value); break;
    case G_VARIANT_CLASS_INT32: number = g_variant_get_int32(value); break;
    case G_VARIANT_CLASS_UINT32: number = g_variant_get_uint32(value); break;
    case G_VARIANT_CLASS_INT64: number = static_cast<double>(g_variant_get_int64(value)); break;
    case G_VARIANT_CLASS_UINT64: number = static_cast<double>(g_variant_get_uint64(value)); break;
    case G_VARIANT_CLASS_DOUBLE: number = g_variant_get_double(value); break;
    default: return std::nullopt;
    }
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::string> artistValue(GVariant* value)
{
    if (!value) {
        return std::nullopt;
    }
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        std::string joined;
        GVariantIter iter;
        g_variant_iter_init(&iter, value);
        const gchar* name = nullptr;
        bool first = true;
        // The limit is tested before each name, so the text never grows past 4096 + 2 + 4096 =
        // 8194 bytes, however long the list. An empty list gives an empty string, not none.
        while (joined.size() <= MprisPlayerState::maximumTextBytes && g_variant_iter_next(&iter, "&s", &name)) {
            if (!first) {
                joined += ", ";
            }
            joined += MprisPlayerState::cut(name);
            first = false;
        }
        // Brings the joined text back under the limit without splitting a character.
        joined.resize(MprisPlayerState::cut(joined).size());
        return joined;
    }
    // Some players publish a single string where MPRIS defines a list.
    return textValue(value);
}

// Looks a key up in an a{sv}, unwrapping the variant; null when absent. The caller unrefs.
GVariant* lookup(GVariant* dictionary, const char* key)
{
    if (!dictionary || !g_variant_is_of_type(dictionary, G_VARIANT_TYPE_VARDICT)) {
        return nullptr;
    }
    GVariant* value = g_variant_lookup_value(dictionary, key, nullptr);
    // Nested variants (a "v" inside the "v") are unwrapped once more.
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        // The inner variant holds its own reference, so the outer one can go first.
        g_variant_unref(value);
        value = inner;
    }
    return value;
}

// Owns the reference that lookup() returns. As a temporary it lives until the end of the full
// expression, long enough for a reader to copy the value. Copying is disabled because two owners
// would unref twice.
struct Value {
    explicit Value(GVariant* dictionary, const char* key) : variant(lookup(dictionary, key)) {}
    ~Value()
    {
        if (variant) {
            g_variant_unref(variant);
        }
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    GVariant* variant;
};

}  // namespace

std::string_view MprisPlayerState::cut(std::string_view text, std::size_t maximumBytes)
{
    if (text.size() <= maximumBytes) {
        return text;
    }
    // text[end] is the first byte left out, and exists because the text is longer than the limit.
    // If a two-byte character occupies bytes 4095 and 4096, end steps from 4096 to 4095 and the
    // whole character is dropped.
    std::size_t end = maximumBytes;
    // Back over the continuation bytes of a character the cut would split: at most three in UTF-8.
    for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++i) {
        --end;
    }
    return text.substr(0, end);
}

MprisPlayerState MprisPlayerState::fromMetadata(GVariant* metadata)
{
    MprisPlayerState state;
    state.title = textValue(Value(metadata, "xesam:title").variant);
    state.artist = artistValue(Value(metadata, "xesam:artist").variant);
    state.album = textValue(Value(metadata, "xesam:album").variant);
    if (const auto microseconds = numberValue(Value(metadata, "mpris:length").variant); microseconds && *microseconds >= 0) {
        state.duration = *microseconds / 1e6;
    }
    state.artUrl = stringValue(Value(metadata, "mpris:artUrl").variant).value_or("");

    // A plain string is accepted too if it has the form of an object path; g_variant_get_string
    // reads both types.
    Value trackId(metadata, "mpris:trackid");
    if (trackId.variant && (g_variant_is_of_type(trackId.variant, G_VARIANT_TYPE_OBJECT_PATH) ||
                            (g_variant_is_of_type(trackId.variant, G_VARIANT_TYPE_STRING) &&
                             g_variant_is_object_path(g_variant_get_string(trackId.variant, nullptr))))) {
        state.trackId = g_variant_get_string(trackId.variant, nullptr);
    }
    state.url = stringValue(Value(metadata, "xesam:url").variant).value_or("");
    // A missing part leaves its place between the newlines empty, so a change in any one of the
    // four gives a new identity.
    state.track = state.trackId + '\n' + state.url + '\n' + state.title.value_or("") + '\n' + state.artist.value_or("");
    return state;
}

MprisPlayerState MprisPlayerState::fromProperties(GVariant* properties)
{
    // Without Metadata the variant is null, and the fields read from it keep their absent or empty
    // values.
    Value metadata(properties, "Metadata");
    MprisPlayerState state = fromMetadata(metadata.variant);
    state.status = stringValue(Value(properties, "PlaybackStatus").variant).value_or("");
    if (const auto rate = numberValue(Value(properties, "Rate").variant)) {
        state.rate = *rate;
    }
    if (const auto microseconds = numberValue(Value(properties, "Position").variant)) {
        state.position = *microseconds / 1e6;
    }
    return state;
}

}  // namespace nolta
