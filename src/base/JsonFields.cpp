/*
 * Reads single fields out of a parsed JSON object, each reader finding the value through field()
 * and then checking its type before converting.
 */
#include "base/JsonFields.h"

namespace nolta::JsonFields {

namespace {

// The pointer leads into object itself; null stands for both a missing key and a non-object.
const nlohmann::json* field(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string_view> text(const nlohmann::json& object, std::string_view key)
{
    const auto* value = field(object, key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    // No copy is made: the view is good only while the object lives and this field is unchanged.
    return std::string_view(value->get_ref<const std::string&>());
}

std::optional<double> number(const nlohmann::json& object, std::string_view key)
{
    const auto* value = field(object, key);
    if (!value) {
        return std::nullopt;
    }
    // The library does not count booleans as numbers, so they need their own branch.
    if (value->is_boolean()) {
        return value->get<bool>() ? 1.0 : 0.0;
    }
    if (value->is_number()) {
        return value->get<double>();
    }
    return std::nullopt;
}

bool flag(const nlohmann::json& object, std::string_view key)
{
    const auto* value = field(object, key);
    if (!value) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    return value->is_number() && value->get<double>() == 1.0;
}

}  // namespace nolta::JsonFields
