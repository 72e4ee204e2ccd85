/*
 * Runs URLs through ShelfNames::fileName: escapes are decoded, trailing slashes, query and
 * fragment dropped, and a URL that is not a file URL comes back whole.
 */
#include "Shelf/ShelfNames.h"

#include <gtest/gtest.h>

using namespace nolta;

TEST(ShelfNamesTest, ATileIsNamedByTheLastDecodedComponentOfItsPath)
{
    // The root has no last component, so it is named by its slash.
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"file:///home/a/Notes.pdf", "Notes.pdf"},
        {"file:///home/a/My%20Notes.pdf", "My Notes.pdf"},
        {"file:///home/a/Caf%C3%A9%0A%22x%22.txt", "Café\n\"x\".txt"},
        {"file:///home/a/Projekt/", "Projekt"},
        {"file:///home/a/Projekt//", "Projekt"},
        {"file://localhost/tmp/a.txt", "a.txt"},
        {"file:///", "/"},
        {"file:///tmp/x.txt?query#frag", "x.txt"},
        {"https://example.org/a.txt", "https://example.org/a.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShelfNames::fileName(c.url), c.name) << c.url;
    }
}
