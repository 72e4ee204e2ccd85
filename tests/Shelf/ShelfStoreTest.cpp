/*
 * Checks the shelf's store against real files in a temporary folder: which entries it loads, what
 * each change leaves in memory and on disk, and what happens to files it cannot use. A test
 * usually prepares the shelf file, calls open(), changes the store and then calls saved(), which
 * waits for the write before it reads. Expected files are written as templates that expand() fills
 * with the fixture's own URLs and the ids on the shelf. The last test covers thumbnails, whose
 * results reach the store through the manual main queue.
 */
#include "Shelf/ShelfFile.h"
#include "Shelf/ShelfStore.h"
#include "support/FakeThumbnailer.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

using namespace nolta;
using namespace nolta::testing;
namespace fs = std::filesystem;

namespace {

// Written in upper case, the form in which an id is read back from the store and saved.
constexpr const char* id1 = "6F1C2D3E-0000-4000-8000-00000000000A";
constexpr const char* id2 = "6F1C2D3E-0000-4000-8000-00000000000B";
constexpr const char* id3 = "6F1C2D3E-0000-4000-8000-00000000000C";

// A shelf file in a temporary data folder, and files for its entries to point at.
struct ShelfFixture {
    LogCapture log;  // first: the log's folder is a private one before any line
    TemporaryFolder folder{"nolta-shelf-"};
    fs::path file = folder.path() / "data" / "Nolta" / "ablage.json";
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeThumbnailer thumbnailer;
    std::shared_ptr<ShelfStore> store;
    std::map<std::string, std::string> urls;
    int itemChanges = 0;

    // Makes the target files but opens no store, so a test can put a shelf file in place first.
    ShelfFixture()
    {
        const fs::path files = folder.path() / "files";
        for (const char* name : {"a", "b", "c", "d"}) {
            writeFile(files / (std::string(name) + ".txt"), name);
            urls[name] = "file://" + (files / (std::string(name) + ".txt")).string();
        }
        fs::create_directory(files / "folder");
        urls["folder"] = "file://" + (files / "folder").string() + "/";
        urls["gone"] = "file://" + (files / "gone.txt").string();
        // Written as the drop delivers it, and as an IRI with everything literal.
        const std::string odd = "Zeile\n\"Zitat\" Café ü.txt";
        writeFile(files / odd, "odd");
        // This and the next URL name the same file but differ as text, so both can be on the shelf
        // at once.
        urls["odd"] = "file://" + (files / "Zeile%0A%22Zitat%22%20Caf%C3%A9%20%C3%BC.txt").string();
        urls["oddRaw"] = "file://" + (files / odd).string();
    }

    void open()
    {
        store = std::make_shared<ShelfStore>(ShelfPlatform{queue, thumbnailer, file});
        // Watching starts after the load, so itemChanges counts later changes only.
        watchItems();
    }
    void reopen()
    {
        // The old store has to go first. Assigning the new one directly would build it, and read
        // the file, before the old one had written its last list.
        store.reset();  // writes what is waiting
        open();
    }
    void watchItems()
    {
        withObservationTracking([this] { (void)store->items(); }, [this, watched = store.get()] {
            // Tracking fires once, so it is set up again after each change. A callback left over
            // from a store that has since been replaced fails this test and neither counts nor
            // tracks again.
            if (store.get() == watched) {
                ++itemChanges;
                watchItems();
            }
        });
    }

    const std::string& url(const std::string& name) { return urls.at(name); }

    // Replaces "<name>" by that URL as the file writes it, "<idN>" by the id of the N-th entry on the shelf.
    std::string expand(std::string text)
    {
        // Searches from the start after each replacement, so a value that held a "<" would be
        // taken for another placeholder.
        for (std::size_t at; (at = text.find('<')) != std::string::npos;) {
            const auto end = text.find('>', at);
            const std::string key = text.substr(at + 1, end - at - 1);
            std::string value;
            if (key.starts_with("id")) {
                // The number is an index from zero: "<id1>" is the second entry. This needs an
                // open store, and at() throws if the shelf is shorter.
                value = store->items().at(std::stoul(key.substr(2))).id.string();
            } else {
                for (char c : url(key)) {
                    if (c == '/' || c == '"' || c == '\\') {
                        value += '\\';
                    }
                    value += c == '\n' ? std::string("\\n") : std::string(1, c);
                }
            }
            text.replace(at, end - at + 1, value);
        }
        return text;
    }

    std::vector<std::string> itemURLs() const
    {
        std::vector<std::string> list;
        for (const auto& item : store->items()) {
            list.push_back(item.url);
        }
        return list;
    }

    std::optional<std::string> saved()
    {
        // Without this wait the file could still be the one from before the last change.
        store->waitUntilSaved();
        if (!fs::exists(file)) {
            return std::nullopt;
        }
        return readFile(file);
    }
};

// Tells whether a file was written again even if its bytes are the same: a save puts a new file in
// place, which shows in the inode or the modification time.
struct FileIdentity {
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FileIdentity& other) const
    {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileIdentity> identity(const fs::path& file)
{
    struct stat info;
    if (::stat(file.c_str(), &info) != 0) {
        // No file compares unequal to any existing one, so a file that appears or vanishes counts
        // as a change too.
        return std::nullopt;
    }
    return FileIdentity{info.st_ino, info.st_mtim};
}

// One row of the table below: the file before the start, what is done to the open store, and what
// must then be in memory and on disk.
struct StoreCase {
    const char* name;
    std::optional<std::string> file;  // before the start
    std::function<void(ShelfFixture&)> act;
    std::vector<std::string> items;        // afterwards, by URL name
    int itemChanges;                       // -1: not counted (the store was replaced)
    std::optional<std::string> savedFile;  // afterwards; none: no file
    // Checked only if there was a file before the start, as otherwise there is nothing to compare
    // with.
    bool rewritten;
};

TEST(ShelfStore, ChangesAndTheFileTheyLeave)
{
    // The URL stays a placeholder here because each case has its own temporary folder; the ids are
    // fixed and go in directly.
    const std::string a = std::string(R"([{"id":")") + id1 + R"(","url":"<a>"}])";
    const std::string ab =
        std::string(R"([{"id":")") + id1 + R"(","url":"<a>"},{"id":")" + id2 + R"(","url":"<b>"}])";
    const StoreCase cases[] = {
        {"no file: an empty shelf; the first add creates the file", std::nullopt,
         [](ShelfFixture& f) {
             EXPECT_TRUE(f.store->items().empty());
             EXPECT_FALSE(fs::exists(f.file));
             f.store->add({f.url("a")});
         },
         {"a"}, 1, R"([{"id":"<id0>","url":"<a>"}])", true},
        {"a URL already on the shelf: nothing changes, nothing is written", a,
         [](ShelfFixture& f) { f.store->add({f.url("a")}); }, {"a"}, 0, a, false},
        {"[a, b] with a on the shelf: b is appended last", a,
         [](ShelfFixture& f) { f.store->add({f.url("a"), f.url("b")}); }, {"a", "b"}, 1,
         std::string(R"([{"id":")") + id1 + R"(","url":"<a>"},{"id":"<id1>","url":"<b>"}])", true},
        {"the same new URL twice: the second add adds nothing", std::nullopt,
         [](ShelfFixture& f) {
             // These are two calls, so the second finds the first one's entry on the shelf. The
             // next case passes both URLs in one call and gets two entries.
             f.store->add({f.url("a")});
             f.store->add({f.url("a")});
         },
         {"a"}, 1, R"([{"id":"<id0>","url":"<a>"}])", true},
        {"one add compares with the shelf before the call only", std::nullopt,
         [](ShelfFixture& f) { f.store->add({f.url("a"), f.url("a")}); }, {"a", "a"}, 1,
         R"([{"id":"<id0>","url":"<a>"},{"id":"<id1>","url":"<a>"}])", true},
        {"order holds across a restart; new entries come after the loaded ones", std::nullopt,
         [](ShelfFixture& f) {
             f.store->add({f.url("c")});
             f.store->add({f.url("a"), f.url("folder")});
             f.reopen();
             f.store->add({f.url("d")});
         },
         {"c", "a", "folder", "d"}, -1,
         R"([{"id":"<id0>","url":"<c>"},{"id":"<id1>","url":"<a>"},{"id":"<id2>","url":"<folder>"},)"
         R"({"id":"<id3>","url":"<d>"}])",
         true},
        {"an entry whose file is gone is left out; the file still lists it",
         std::string(R"([{"id":")") + id1 + R"(","url":"<a>"},{"id":")" + id2 + R"(","url":"<gone>"},{"id":")"
             + id3 + R"(","url":"<b>"}])",
         [](ShelfFixture&) {}, {"a", "b"}, 0,
         std::string(R"([{"id":")") + id1 + R"(","url":"<a>"},{"id":")" + id2 + R"(","url":"<gone>"},{"id":")"
             + id3 + R"(","url":"<b>"}])",
         false},
        {"one malformed id: an empty shelf, the file untouched",
         std::string(R"([{"id":")") + id1 + R"(","url":"<a>"},{"id":"not-an-id","url":"<b>"}])",
         [](ShelfFixture&) {}, {}, 0,
         std::string(R"([{"id":")") + id1 + R"(","url":"<a>"},{"id":"not-an-id","url":"<b>"}])", false},
        {"removing an entry that is not on the shelf still notifies and saves", a,
         [](ShelfFixture& f) { f.store->remove({Uuid::random(), f.url("a")}); }, {"a"}, 1, a, true},
        {"remove takes the entry by its id and leaves its file alone", ab,
         [](ShelfFixture& f) {
             f.store->remove(f.store->items().front());
             // Taking an entry off the shelf must not touch the file it points at.
             EXPECT_EQ(readFile(f.folder.path() / "files" / "a.txt"), "a");
         },
         {"b"}, 1, std::string(R"([{"id":")") + id2 + R"(","url":"<b>"}])", true},
        {"clear writes []", ab, [](ShelfFixture& f) { f.store->clear(); }, {}, 1, "[]", true},
        {"names with newlines, quotes and non-ASCII round-trip exactly", std::nullopt,
         [](ShelfFixture& f) {
             f.store->add({f.url("odd"), f.url("oddRaw")});
             f.reopen();
         },
         {"odd", "oddRaw"}, -1, R"([{"id":"<id0>","url":"<odd>"},{"id":"<id1>","url":"<oddRaw>"}])", true},
        {"URLs that are not local file URLs are passed over", std::nullopt,
         [](ShelfFixture& f) {
             // Passed over in turn: another scheme, a path that is not absolute, a remote host,
             // and an escape whose digits are not hexadecimal. The good URL in the same call is
             // still added.
             f.store->add({"https://example.com/a.txt", "file:relative.txt", "file://server/share/a.txt",
                           "file:///a%zz.txt", f.url("a")});
         },
         {"a"}, 1, R"([{"id":"<id0>","url":"<a>"}])", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFixture f;
        if (c.file) {
            // No store is open yet, so a file from before the start can hold URL names but no id
            // placeholders.
            writeFile(f.file, f.expand(*c.file));
        }
        // Taken before open(), so a rewrite during loading would show as well.
        const auto before = identity(f.file);
        f.open();
        c.act(f);

        std::vector<std::string> expected;
        for (const auto& name : c.items) {
            expected.push_back(f.url(name));
        }
        EXPECT_EQ(f.itemURLs(), expected);
        if (c.itemChanges >= 0) {
            EXPECT_EQ(f.itemChanges, c.itemChanges);
        }
        const auto saved = f.saved();
        if (c.savedFile) {
            // Expanded only now, because new entries get random ids that are known once they are
            // on the shelf.
            EXPECT_EQ(saved, f.expand(*c.savedFile));
        } else {
            EXPECT_FALSE(saved);
        }
        if (before) {
            EXPECT_EQ(identity(f.file) != before, c.rewritten);
        }
    }
}

TEST(ShelfStore, ReadsAnyJsonOfTheShelfShape)
{
    const std::string lower = "6f1c2d3e-0000-4000-8000-00000000000a";
    // In turn: a byte order mark, free spacing and swapped members; a lower-case id, unescaped
    // slashes and an unknown member; a scheme in capitals with localhost as host; and the deepest
    // nesting allowed with a repeated member. In the last file the id is given three times, once
    // as 7, and the final one counts.
    const std::string files[] = {
        std::string("\xEF\xBB\xBF [\n  { \"url\" : \"<a>\" , \"id\" : \"") + id1 + "\" } ,\n {\"id\":\"" + id2
            + "\",\"url\":\"<b>\"}\n] \n",
        std::string(R"([{"id":")") + lower + R"(","url":"RAW_A","extra":[1,{"x":null}]},{"id":")" + id2
            + R"(","url":"RAW_B"}])",
        std::string(R"([{"id":")") + id1 + R"(","url":"LOCALHOST_A"},{"id":")" + id2 + R"(","url":"<b>"}])",
        // 62 levels in a member: 64 with the array and the entry.
        std::string(R"([{"id":")") + id1 + R"(","deep":)" + std::string(62, '[') + std::string(62, ']') + R"(,"url":"<a>"},)"
            + R"({"id":")" + id2 + R"(","url":"<b>","id":7,"id":")" + id2 + R"("}])",
    };
    for (const auto& text : files) {
        SCOPED_TRACE(text);
        ShelfFixture f;
        std::string expanded = f.expand(text);
        // Puts a URL in as plain text, where expand() would escape its slashes. A key that the
        // text does not hold changes nothing.
        const auto replace = [&](const std::string& key, const std::string& value) {
            if (const auto at = expanded.find(key); at != std::string::npos) {
                expanded.replace(at, key.size(), value);
            }
        };
        replace("RAW_A", f.url("a"));
        replace("RAW_B", f.url("b"));
        replace("LOCALHOST_A", "FILE://localhost" + f.url("a").substr(7));
        writeFile(f.file, expanded);
        f.open();
        ASSERT_EQ(f.store->items().size(), 2u);
        EXPECT_EQ(f.store->items()[0].id.string(), id1);
        EXPECT_EQ(f.store->items()[1], (ShelfItem{*Uuid::parse(id2), f.url("b")}));
        // Loading must not rewrite a file just because it is spelled differently from what a save
        // would write.
        EXPECT_EQ(readFile(f.file), expanded);
    }
}

TEST(ShelfStore, AFileThatHoldsNoShelfGivesAnEmptyOneAndIsKeptBesideIt)
{
    std::mt19937 random(7);
    std::string garbage(10u << 20, '\0');
    for (auto& c : garbage) {
        // Keeps the low byte of each number. The fixed seed above makes the same garbage on every
        // run.
        c = static_cast<char>(random());
    }
    const std::string entry = std::string(R"({"id":")") + id1 + R"(","url":"<a>"})";
    // One bad entry makes the whole file unreadable, even beside good ones. The nested case has 63
    // levels plus the array and the entry, 65 in all, one more than the 64 that are still read
    // above. The long run of brackets would use up the stack of a reader that recursed without a
    // limit.
    const std::pair<const char*, std::string> files[] = {
        {"not JSON", "[" + entry},
        {"an object at the top", entry},
        {"an array of strings", R"(["<a>"])"},
        {"an id without hyphens", R"([{"id":"6F1C2D3E00004000800000000000000A","url":"<a>"}])"},
        {"an id in braces", R"([{"id":"{6F1C2D3E-0000-4000-8000-00000000000A}","url":"<a>"}])"},
        {"an id that is a number", R"([{"id":7,"url":"<a>"}])"},
        {"an entry without url", std::string(R"([{"id":")") + id1 + R"("}])"},
        {"a URL without a scheme", std::string(R"([{"id":")") + id1 + R"(","url":"\/home\/a.txt"}])"},
        {"an empty URL", std::string(R"([{"id":")") + id1 + R"(","url":""}])"},
        {"a malformed percent-escape", std::string(R"([{"id":")") + id1 + R"(","url":"file:\/\/\/a%2"}])"},
        {"a malformed percent-escape in a web URL",
         std::string(R"([{"id":")") + id1 + R"(","url":"https:\/\/example.com\/%zz"}])"},
        {"one id twice", "[" + entry + "," + entry + "]"},
        {"an id member twice, the last a number", std::string(R"([{"id":")") + id1 + R"(","url":"<a>","id":7}])"},
        {"invalid UTF-8", std::string(R"([{"id":")") + id1 + "\",\"url\":\"file:\\/\\/\\/a\xC3\x28\"}]"},
        {"10 MB of garbage", garbage},
        {"1 MiB of [", std::string(1u << 20, '[')},
        {"an extra member nested 63 deep inside the entry",
         std::string(R"([{"id":")") + id1 + R"(","url":"<a>","extra":)" + std::string(63, '[') + std::string(63, ']')
             + "}]"},
        {"empty", ""},
    };
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        ShelfFixture f;
        // The garbage is told by its size and left as it is, because a stray "<" in it would be
        // taken for a placeholder.
        const std::string bytes = text.size() == garbage.size() ? text : f.expand(text);
        writeFile(f.file, bytes);
        const fs::path kept = f.file.string() + ".unreadable";
        f.open();
        EXPECT_TRUE(f.store->items().empty());
        // The file is copied, not moved: it stays in place until a change replaces it.
        EXPECT_EQ(readFile(f.file), bytes);
        EXPECT_EQ(readFile(kept), bytes);

        f.reopen();  // the same file again is kept once
        EXPECT_FALSE(fs::exists(f.file.string() + ".unreadable.2"));
        f.store->add({f.url("c")});
        EXPECT_EQ(f.saved(), f.expand(R"([{"id":"<id0>","url":"<c>"}])"));
        // The save above replaced the shelf file, so this copy is now the one place where the old
        // bytes remain.
        EXPECT_EQ(readFile(kept), bytes);
    }
}

// An entry that is a URL but no local file's has no file to find: it is left out as an entry whose file is
// gone, and the rest of the shelf stays. The file keeps it until the next change.
TEST(ShelfStore, AnEntryThatIsNoLocalFileIsLeftOutAlone)
{
    // The slashes are escaped by hand, since expand() works on placeholders alone.
    const char* others[] = {"https:\\/\\/example.com\\/a.txt", "file:\\/\\/server\\/share\\/a.txt", "file:relative.txt",
                            "mailto:someone@example.com", "HTTP:\\/\\/example.com\\/%C3%A9"};
    std::string text = std::string(R"([{"id":")") + id1 + R"(","url":"<a>"},)";
    // Appends 10 to 14 to the ten zeros of the last group, which makes valid ids that all differ.
    // A repeated id would make the whole file unreadable and hide what is tested here.
    for (std::size_t i = 0; i < std::size(others); ++i) {
        text += std::string(R"({"id":"6F1C2D3E-0000-4000-8000-0000000000)") + std::to_string(10 + i) + R"(","url":")"
                + others[i] + R"("},)";
    }
    text += std::string(R"({"id":")") + id2 + R"(","url":"<b>"}])";
    ShelfFixture f;
    const std::string bytes = f.expand(text);
    writeFile(f.file, bytes);
    const auto before = identity(f.file);
    f.open();
    ASSERT_EQ(f.itemURLs(), (std::vector<std::string>{f.url("a"), f.url("b")}));
    EXPECT_EQ(f.store->items()[0].id.string(), id1);
    f.store->waitUntilSaved();
    EXPECT_EQ(identity(f.file), before);  // not rewritten for it
    EXPECT_EQ(readFile(f.file), bytes);
    EXPECT_FALSE(fs::exists(f.file.string() + ".unreadable"));

    f.store->add({f.url("c")});
    EXPECT_EQ(f.saved(), f.expand(std::string(R"([{"id":")") + id1 + R"(","url":"<a>"},{"id":")" + id2
                                  + R"(","url":"<b>"},{"id":"<id2>","url":"<c>"}])"));
}

// A save replaces the file by a new one: it has the old one's permissions, and a first file those that any
// program's new file has under the umask.
TEST(ShelfStore, ASavedFileKeepsItsPermissions)
{
    struct Case {
        const char* name;
        std::optional<mode_t> before;  // none: no file yet
        mode_t umask;
        mode_t after;
    };
    // A first file gets 0666 without the umask's bits: 022 leaves 0644 and 027 leaves 0640. The
    // 0644 file under umask 077 would come out as 0600 if a save did not carry the old permissions
    // over. The read-only file can be replaced because that takes write permission on the folder,
    // not on the file.
    const Case cases[] = {
        {"the usual 0644", 0644, 022, 0644},
        {"readable by the group only", 0640, 022, 0640},
        {"private", 0600, 022, 0600},
        {"read-only", 0444, 022, 0444},
        {"readable by all under a private umask", 0644, 077, 0644},
        {"a first file under the usual umask", std::nullopt, 022, 0644},
        {"a first file under umask 027", std::nullopt, 027, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFixture f;
        if (c.before) {
            writeFile(f.file, "[]");
            // Set explicitly, because the mode of a newly written file depends on the umask of the
            // test run.
            ASSERT_EQ(::chmod(f.file.c_str(), *c.before), 0);
        }
        // The umask belongs to the whole process and is put back below. The checks in between are
        // EXPECTs, which go on after a failure, so a failed one cannot skip that.
        const mode_t umaskBefore = ::umask(c.umask);
        f.open();
        f.store->add({f.url("a")});
        const std::string added = f.expand(R"([{"id":"<id0>","url":"<a>"}])");
        EXPECT_EQ(f.saved(), added);
        f.store->remove(f.store->items().front());
        EXPECT_EQ(f.saved(), "[]");  // a second replacement
        ::umask(umaskBefore);
        struct stat info;
        ASSERT_EQ(::stat(f.file.c_str(), &info), 0);
        // Compared as octal text so that a failure shows 600 and 644, not 384 and 420.
        const auto octal = [](mode_t mode) {
            std::ostringstream text;
            text << std::oct << mode;
            return text.str();
        };
        // The mask drops the file type, which st_mode holds beside the permission bits.
        EXPECT_EQ(octal(info.st_mode & 07777), octal(c.after));
    }
}

// Three starts meet three different unreadable files, and each copy takes the next free name: no
// number, then .2, then .3.
TEST(ShelfStore, AnEarlierKeptCopyIsNeverOverwritten)
{
    ShelfFixture f;
    const fs::path kept = f.file.string() + ".unreadable";
    writeFile(f.file, "first");
    f.open();
    writeFile(f.file, "second");  // replaces the file in place, as an editor might
    f.reopen();
    f.store.reset();
    fs::remove(f.file);
    writeFile(f.file, "third");
    f.open();
    EXPECT_EQ(readFile(kept), "first");
    EXPECT_EQ(readFile(kept.string() + ".2"), "second");
    EXPECT_EQ(readFile(kept.string() + ".3"), "third");
    EXPECT_FALSE(fs::exists(kept.string() + ".4"));
}

TEST(ShelfStore, AFileTooLargeToReadIsMovedAsideUnread)
{
    const std::string entry = std::string(R"([{"id":")") + id1 + R"(","url":"<a>"})";
    // Spaces after the closing bracket are valid JSON, so padding changes the size but not the
    // shelf. The size must be at least that of the text, or the unsigned subtraction wraps around.
    const auto padded = [&](std::size_t size) {  // a valid shelf of `size` bytes
        std::string text = entry + "]";
        return text + std::string(size - text.size(), ' ');
    };
    struct Case {
        const char* name;
        std::function<std::string(ShelfFixture&)> file;
        bool setAside;
    };
    // The text is padded before the placeholder is expanded, so the bytes that expansion adds are
    // taken off first. If it adds 40, the text is padded to 40 below the target and then grows to
    // exactly the target.
    const Case cases[] = {
        {"a valid shelf of exactly the largest size is read",
         [&](ShelfFixture& f) { return padded(ShelfFile::maximumSize - f.expand(entry).size() + entry.size()); },
         false},
        {"one byte more is moved aside",
         [&](ShelfFixture& f) { return padded(ShelfFile::maximumSize + 1 - f.expand(entry).size() + entry.size()); },
         true},
        {"so is 20 MB of [", [](ShelfFixture&) { return std::string(20u << 20, '['); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFixture f;
        const std::string bytes = f.expand(c.file(f));
        writeFile(f.file, bytes);
        // Checks the arithmetic of the case itself: a file of exactly the largest size does not
        // count as too large.
        ASSERT_EQ(bytes.size() > ShelfFile::maximumSize, c.setAside);
        const auto before = identity(f.file);
        const fs::path kept = f.file.string() + ".unreadable";
        f.open();
        if (!c.setAside) {
            EXPECT_EQ(f.itemURLs(), std::vector<std::string>{f.url("a")});
            EXPECT_FALSE(fs::exists(kept));
            continue;
        }
        EXPECT_TRUE(f.store->items().empty());
        // Unlike a file that was read and found unusable, this one is moved and leaves its place
        // empty.
        EXPECT_FALSE(fs::exists(f.file));
        EXPECT_EQ(identity(kept), before);  // the same file, renamed
        EXPECT_EQ(f.log.lines(), std::vector<std::string>{"Ablage: Datei zu groß, beiseitegelegt als ablage.json.unreadable"});

        // The next one takes the next name; a start without a file sets nothing aside.
        f.store.reset();
        writeFile(f.file, bytes);
        f.open();
        // The start before this moved the file away, so this one finds none and must not use up
        // the name ending in .3.
        f.reopen();
        EXPECT_EQ(fs::file_size(kept.string() + ".2"), bytes.size());
        EXPECT_FALSE(fs::exists(kept.string() + ".3"));
        f.store->add({f.url("b")});
        EXPECT_EQ(f.saved(), f.expand(R"([{"id":"<id0>","url":"<b>"}])"));
        EXPECT_EQ(fs::file_size(kept), bytes.size());
    }
}

TEST(ShelfStore, AFifoInPlaceOfTheFileIsNotWaitedFor)
{
    ShelfFixture f;
    // The fixture only names this folder, and mkfifo does not create missing parents.
    fs::create_directories(f.file.parent_path());
    ASSERT_EQ(::mkfifo(f.file.c_str(), 0600), 0);
    f.open();  // would block at open if it waited for a writer
    EXPECT_TRUE(f.store->items().empty());
    EXPECT_FALSE(fs::exists(f.file.string() + ".unreadable"));
    // The save must not write into the pipe either: opening one for writing waits for a reader.
    f.store->add({f.url("a")});
    EXPECT_EQ(f.saved(), f.expand(R"([{"id":"<id0>","url":"<a>"}])"));
}

TEST(ShelfStore, AFailedSaveIsLoggedOnceAndWrittenByTheNextChangeOrAtQuit)
{
    // The system's text for ENOTDIR, the error for a path that leads through something that is not
    // a folder.
    const std::string notADirectory =
        "Ablage: Speichern fehlgeschlagen: " + std::generic_category().message(ENOTDIR);
    for (const bool changeAfterwards : {false, true}) {
        SCOPED_TRACE(changeAfterwards ? "written by the next change" : "written at quit");
        ShelfFixture f;
        const fs::path folder = f.file.parent_path();
        f.open();
        // Removes a folder only if it is empty, and does nothing if there is none. The plain file
        // then takes its name.
        fs::remove(folder);
        writeFile(folder, "where the shelf's folder belongs");  // no write can go there
        f.store->add({f.url("a")});
        f.store->waitUntilSaved();
        f.store->add({f.url("b")});
        // The id is new, so nothing leaves the shelf, but the call still asks for a save.
        f.store->remove({Uuid::random(), f.url("a")});
        f.store->waitUntilSaved();
        // Three changes could not be saved, yet there is one line. The entries stay in memory all
        // the same.
        EXPECT_EQ(f.log.lines(), std::vector<std::string>{notADirectory});
        EXPECT_EQ(f.itemURLs(), (std::vector<std::string>{f.url("a"), f.url("b")}));

        fs::remove(folder);  // the disk has room again
        if (changeAfterwards) {
            f.store->add({f.url("c")});
        }
        // Without a further change, this call has to try the list that failed earlier again.
        f.store->waitUntilSaved();  // as at quit
        // The new store knows only what is on disk, so the entries below prove that the write took
        // place.
        f.reopen();
        EXPECT_EQ(f.itemURLs(), changeAfterwards ? (std::vector<std::string>{f.url("a"), f.url("b"), f.url("c")})
                                                 : (std::vector<std::string>{f.url("a"), f.url("b")}));

        // A failure after a success is said again.
        fs::remove_all(folder);
        writeFile(folder, "again");
        f.store->add({f.url("d")});
        f.store->waitUntilSaved();
        EXPECT_EQ(f.log.lines(), (std::vector<std::string>{notADirectory, notADirectory}));
    }
}

TEST(ShelfStore, WithoutAWritableFolderTheShelfWorksInMemory)
{
    ShelfFixture f;
    // A plain file named data blocks the path, so the folders below it cannot be created.
    writeFile(f.folder.path() / "data", "a file where the data folder belongs");
    f.open();
    f.store->add({f.url("a"), f.url("b")});
    f.store->remove(f.store->items().front());
    f.store->add({f.url("c")});
    EXPECT_EQ(f.itemURLs(), (std::vector<std::string>{f.url("b"), f.url("c")}));
    // One for each of the three calls: the count does not depend on whether a save works.
    EXPECT_EQ(f.itemChanges, 3);
    // A path that leads through a plain file counts as not existing, so saved() returns nothing
    // and does not throw.
    EXPECT_FALSE(f.saved());
}

TEST(ShelfStore, WithoutAPlaceForTheFileNothingIsWrittenAnywhere)
{
    ShelfFixture f;
    const fs::path workingFolder = f.folder.path() / "working";
    fs::create_directory(workingFolder);
    // The working folder belongs to the whole process, so it is noted here and restored before the
    // test ends.
    const fs::path before = fs::current_path();
    fs::current_path(workingFolder);  // where a relative write would land
    f.file.clear();  // no home
    f.open();
    f.store->add({f.url("a"), f.url("b")});
    f.store->remove(f.store->items().front());
    f.store->waitUntilSaved();
    EXPECT_EQ(f.itemURLs(), (std::vector<std::string>{f.url("b")}));
    // Closed while the working folder is still the empty one, so that a last write to a relative
    // path would show up there too.
    f.store.reset();
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(workingFolder));
}

TEST(ShelfStore, LeftoversOfAKilledSaveAreRemovedAtTheStart)
{
    ShelfFixture f;
    writeFile(f.file, "[]");
    // The ending has six characters, the form that mkstemp gives a temporary file. The other file
    // shares the beginning but ends in five characters, and has to stay.
    const fs::path leftover = f.file.parent_path() / ".ablage.json.Xa9k2Q";
    const fs::path other = f.file.parent_path() / ".ablage.json.notes";
    writeFile(leftover, "[{\"id\"");
    writeFile(other, "kept");
    f.open();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(other));
}

TEST(ShelfStore, PicturesLandOnTheMainThreadAndStayCached)
{
    ShelfFixture f;
    f.open();
    f.store->add({f.url("a"), f.url("b")});
    // Copies, because the entries are still needed after they have left the shelf.
    const ShelfItem a = f.store->items()[0];
    const ShelfItem b = f.store->items()[1];
    int thumbnailChanges = 0;
    withObservationTracking([&] { (void)f.store->thumbnails(); }, [&] { ++thumbnailChanges; });

    f.store->loadThumbnail(a, 2.0);
    auto requests = f.thumbnailer.takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fileURL, a.url);
    EXPECT_EQ(requests[0].pointSize, 112);
    EXPECT_EQ(requests[0].scale, 2.0);

    // Two by two pixels of four bytes each make the 16 bytes.
    const auto picture = std::make_shared<const Image>(Image{2, 2, std::vector<std::uint8_t>(16, 255)});
    // Delivers the picture from another thread and waits for that thread to end. By then the
    // result is only queued, and it reaches the store when the queue is run below.
    std::thread([&] { requests[0].done(picture); }).join();
    EXPECT_TRUE(f.store->thumbnails().empty());  // not before the main thread takes it
    f.queue.runPending();
    EXPECT_EQ(f.store->thumbnails().at(a.url), picture);
    EXPECT_EQ(thumbnailChanges, 1);

    // The picture is already there, so no second request may go out.
    f.store->loadThumbnail(a, 2.0);
    EXPECT_TRUE(f.thumbnailer.takeRequests().empty());

    // A picture that arrives after its entry left is kept, and shown again without a new request.
    f.store->loadThumbnail(b, 1.0);
    requests = f.thumbnailer.takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    // Removed while its request is still open, so the picture arrives for a URL that is not on the
    // shelf.
    f.store->remove(b);
    requests[0].done(picture);
    f.queue.runPending();
    EXPECT_EQ(f.store->thumbnails().count(b.url), 1u);
    // This entry has a new id but the same URL. Pictures are kept by URL, so the late one serves
    // it.
    f.store->add({b.url});
    f.store->loadThumbnail(f.store->items().back(), 1.0);
    EXPECT_TRUE(f.thumbnailer.takeRequests().empty());

    // The first entry is a. Its picture had already arrived and goes with it, unlike the one that
    // came after its entry had left.
    f.store->remove(f.store->items().front());
    EXPECT_EQ(f.store->thumbnails().count(a.url), 0u);
    f.store->clear();
    EXPECT_TRUE(f.store->thumbnails().empty());

    // A picture for a store that is gone goes nowhere.
    f.store->add({a.url});
    f.store->loadThumbnail(f.store->items().front(), 1.0);
    requests = f.thumbnailer.takeRequests();
    // The request is still held here and outlives the store. Its callback and the queued work must
    // not reach into the destroyed store; the test passes if both simply run through.
    f.store.reset();
    requests.at(0).done(picture);
    f.queue.runPending();
}

}  // namespace
