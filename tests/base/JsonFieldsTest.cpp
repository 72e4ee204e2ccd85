/*
 * Reads fields of many JSON types through text, number and flag and compares all three results for
 * each key. A field that is missing or of the wrong type gives no value, or false for a flag, and
 * not an error.
 */
#include "base/JsonFields.h"

#include <gtest/gtest.h>

using namespace nolta;
using nlohmann::json;

namespace {

TEST(JsonFields, EachValueTypeReadsByTheFieldRules)
{
    const json object = json::parse(R"({"s":"x","empty":"","i":3,"f":2.5,"one":1,"oneF":1.0,"two":2,"zero":0,)"
                                    R"("t":true,"f0":false,"null":null,"arr":[1],"obj":{"a":1},"numText":"1"})");
    struct Case {
        const char* key;
        std::optional<std::string_view> text;
        std::optional<double> number;
        bool flag;
    };
    // Booleans also read as the numbers 1 and 0, and the number 1 also reads as a set flag,
    // written 1 or 1.0; 2 does not. Text is not converted: "1" is neither a number nor a flag.
    const Case cases[] = {
        {"s", "x", std::nullopt, false},
        {"empty", "", std::nullopt, false},
        {"i", std::nullopt, 3.0, false},
        {"f", std::nullopt, 2.5, false},
        {"one", std::nullopt, 1.0, true},
        {"oneF", std::nullopt, 1.0, true},
        {"two", std::nullopt, 2.0, false},
        {"zero", std::nullopt, 0.0, false},
        {"t", std::nullopt, 1.0, true},
        {"f0", std::nullopt, 0.0, false},
        {"null", std::nullopt, std::nullopt, false},
        {"arr", std::nullopt, std::nullopt, false},
        {"obj", std::nullopt, std::nullopt, false},
        {"numText", "1", std::nullopt, false},
        {"missing", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonFields::text(object, c.key), c.text) << c.key;
        EXPECT_EQ(JsonFields::number(object, c.key), c.number) << c.key;
        EXPECT_EQ(JsonFields::flag(object, c.key), c.flag) << c.key;
    }
}

TEST(JsonFields, NothingIsFoundInAValueThatIsNotAnObject)
{
    // The array and the string both contain "s", but as a value and not as a key, so neither
    // counts as having the field.
    for (const json& value : {json::parse("[\"s\"]"), json("s"), json(1), json(nullptr)}) {
        EXPECT_FALSE(JsonFields::text(value, "s").has_value());
        EXPECT_FALSE(JsonFields::number(value, "s").has_value());
        EXPECT_FALSE(JsonFields::flag(value, "s"));
    }
}

}  // namespace
