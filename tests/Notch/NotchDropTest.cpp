/*
 * Runs NotchDrop::fileURLs over a table of dropped lists and compares each result with the
 * expected list, order and spelling included.
 */
#include "Notch/NotchDrop.h"

#include <gtest/gtest.h>

using namespace nolta;

namespace {

using URLs = std::vector<std::string>;

TEST(NotchDropTest, KeepsOnlyFileURLsInTheirOrder)
{
    // Scheme case is ignored but kept in the output, and percent escapes stay encoded; a bare path
    // or "file:" alone is dropped.
    const struct {
        URLs dropped;
        URLs files;
    } cases[] = {
        {{"https://example.org/a.png", "file:///home/u/b.txt", "file:///home/u/Bild%201.png"},
         {"file:///home/u/b.txt", "file:///home/u/Bild%201.png"}},
        {{"file:///z", "file:///a"}, {"file:///z", "file:///a"}},
        {{"FILE:///tmp/x", "File://localhost/tmp/y"}, {"FILE:///tmp/x", "File://localhost/tmp/y"}},
        {{"https://example.org", "mailto:a@b.c", "filex:///tmp/a", "/tmp/not-a-url", "file:", ""}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotchDrop::fileURLs(c.dropped), c.files);
    }
}

}  // namespace
