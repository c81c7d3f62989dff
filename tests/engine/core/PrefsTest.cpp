/*
 * Exercises a key-value store that lives in memory and is kept in a JSON file. The store is
 * reached through static functions, so its state is shared by every test, and the fixture's Load
 * of a path in a fresh folder is what gives each test an empty start. A typical test sets values,
 * calls Save, then calls Load so that what it reads next comes from the file and not from memory.
 * Others hand Load damaged, unreadable or oversized files and check its result, the logged
 * messages and the .bad copy.
 */
#include "engine/core/Prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the tests compare exact bytes. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole content. The folder must exist already, and the stream is flushed and closed
// on return, so a Load right after it sees the full text.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep apart tests that run at the same time in separate
        // processes. The folder is still cleared first, in case an aborted run with the same id
        // left files behind.
        dir_ = fs::temp_directory_path() /
               ("prefs_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.json";
        // Many tests provoke warnings on purpose. This keeps them off the console, while
        // LogCapture still receives them.
        Log::SetStderr(false);
        Prefs::Load(file_);
    }
    void TearDown() override {
        Log::SetStderr(true);
        fs::remove_all(dir_);
    }
    // Every file in the folder but the store and its .bad copy.
    int StrayFiles() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const auto name = e.path().filename().string();
            if (name != "prefs.json" && name != "prefs.json.bad") ++n;
        }
        return n;
    }
    fs::path dir_;
    fs::path file_;
};

TEST_F(PrefsTest, RoundTripAcrossReload) {
    Prefs::SetInt("isbosstutorial", 0);
    Prefs::SetInt("Equipped_Hat", -1);
    Prefs::SetFloat("MusicVolume", 0.2f);
    // One third has no exact decimal form. The comparison below is exact, so the file must carry
    // enough digits to give back the same float; nine significant digits are enough for any float.
    Prefs::SetFloat("SFXVolume", 1.f / 3.f);
    // Smaller than the smallest normal float, about 1.18e-38, so a reader that rounds such values
    // to zero or rejects them fails here.
    Prefs::SetFloat("Tiny", 1e-40f);  // subnormal
    // JSON has no number for infinity, so the store needs its own way to write it and read it
    // back.
    Prefs::SetFloat("Inf", std::numeric_limits<float>::infinity());
    Prefs::SetString("CurrentCharacter", "Tovik");
    // Multi-byte text with quotes and a newline, which JSON allows inside a string only when
    // escaped.
    Prefs::SetString("SelectedLanguage", "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 \"q\"\n");
    ASSERT_TRUE(Prefs::Save());

    Prefs::Load(file_);
    // The default of 1 differs from the stored 0, so a lost key cannot pass for a stored one.
    EXPECT_EQ(Prefs::GetInt("isbosstutorial", 1), 0);
    EXPECT_EQ(Prefs::GetInt("Equipped_Hat"), -1);
    EXPECT_EQ(Prefs::GetFloat("MusicVolume"), 0.2f);
    EXPECT_EQ(Prefs::GetFloat("SFXVolume"), 1.f / 3.f);
    EXPECT_EQ(Prefs::GetFloat("Tiny"), 1e-40f);
    EXPECT_TRUE(std::isinf(Prefs::GetFloat("Inf")));
    EXPECT_EQ(Prefs::GetString("CurrentCharacter", "x"), "Tovik");
    EXPECT_EQ(Prefs::GetString("SelectedLanguage"), "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 \"q\"\n");
    EXPECT_FALSE(Prefs::dirty());
    // The file is readable: the volume is written as 0.2.
    EXPECT_NE(ReadFile(file_).find("0.2\n"), std::string::npos) << ReadFile(file_);
}

TEST_F(PrefsTest, MissingKeysAndWrongTypesGiveTheDefault) {
    Prefs::SetInt("i", 5);
    Prefs::SetFloat("f", 2.5f);
    Prefs::SetString("s", "text");
    // A key and what each of the three getters must return for it. A getter of another type than
    // the stored one returns its default.
    struct Case {
        const char* key;
        int i;
        float f;
        const char* s;
    };
    // Nothing is converted between types: "i" holds 5, yet GetFloat gives -1 and not 5.
    const Case cases[] = {
        {"i", 5, -1.f, "d"},
        {"f", -1, 2.5f, "d"},
        {"s", -1, -1.f, "text"},
        {"missing", -1, -1.f, "d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Prefs::GetInt(c.key, -1), c.i) << c.key;
        EXPECT_EQ(Prefs::GetFloat(c.key, -1.f), c.f) << c.key;
        EXPECT_EQ(Prefs::GetString(c.key, "d"), c.s) << c.key;
    }
    EXPECT_EQ(Prefs::GetInt("missing"), 0);
    EXPECT_EQ(Prefs::GetFloat("missing"), 0.f);
    EXPECT_EQ(Prefs::GetString("missing"), "");
    // A Set of another type replaces the entry.
    Prefs::SetString("i", "now text");
    // The old int must be gone, or this would give 5 instead of the default 9.
    EXPECT_EQ(Prefs::GetInt("i", 9), 9);
    EXPECT_EQ(Prefs::GetString("i"), "now text");
}

TEST_F(PrefsTest, HasKeyDeleteKeyDeleteAll) {
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::SetInt("a", 1);
    Prefs::SetInt("b", 2);
    EXPECT_TRUE(Prefs::HasKey("a"));
    Prefs::DeleteKey("a");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));
    ASSERT_TRUE(Prefs::Save());
    Prefs::Load(file_);
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("b"), 2);
    // The file holds "b" by now. DeleteAll has to count as a change, or Save would skip writing
    // and the reload would bring "b" back.
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("b"));
    ASSERT_TRUE(Prefs::Save());
    Prefs::Load(file_);
    EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, SaveWritesOnlyWhenSomethingChanged) {
    EXPECT_TRUE(Prefs::Save());
    EXPECT_FALSE(fs::exists(file_));  // nothing to write yet
    Prefs::SetInt("k", 1);
    ASSERT_TRUE(Prefs::Save());
    ASSERT_TRUE(fs::exists(file_));
    // Mark the file so a rewrite would show.
    WriteFile(file_, R"({"k": {"type": "int", "value": 7}})");
    Prefs::Load(file_);
    Prefs::SetInt("k", 7);  // same value: no change
    Prefs::DeleteKey("missing");
    EXPECT_FALSE(Prefs::dirty());
    ASSERT_TRUE(Prefs::Save());
    // Save puts a newline after a value, as the round-trip test shows, while this text is a single
    // line. A rewrite would therefore differ even with the same value in it.
    EXPECT_EQ(ReadFile(file_), R"({"k": {"type": "int", "value": 7}})");
    Prefs::SetInt("k", 8);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Load(file_);
    EXPECT_EQ(Prefs::GetInt("k"), 8);
}

TEST_F(PrefsTest, AtomicWriteLeavesNoTemporaryFile) {
    for (int i = 0; i < 5; ++i) {
        Prefs::SetInt("n", i);
        ASSERT_TRUE(Prefs::Save());
    }
    // Counts by exclusion, so it catches a leftover temporary file whatever its name is.
    EXPECT_EQ(StrayFiles(), 0);
    Prefs::Load(file_);
    EXPECT_EQ(Prefs::GetInt("n"), 4);
}

TEST_F(PrefsTest, SaveCreatesTheFolder) {
    const fs::path nested = dir_ / "a" / "b" / "prefs.json";
    // Neither "a" nor "b" exists yet. Load leaves the store empty and usable, and the folders are
    // needed only when Save writes.
    Prefs::Load(nested);
    Prefs::SetString("x", "y");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Load(nested);
    EXPECT_EQ(Prefs::GetString("x"), "y");
}

TEST_F(PrefsTest, FailedSaveLogsAndKeepsChangesPending) {
    const fs::path blocked = dir_ / "file_not_dir" / "prefs.json";
    // A regular file stands where a folder is needed, so creating the path fails for any user.
    // Taking away write permission would not stop a test run as root.
    WriteFile(dir_ / "file_not_dir", "x");
    Prefs::Load(blocked);
    Prefs::SetInt("k", 1);
    // Created after Load, so that only messages from Save are counted.
    LogCapture log;
    EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The store stays dirty, so a later Save tries again instead of taking the change as written.
    EXPECT_TRUE(Prefs::dirty());
    EXPECT_EQ(Prefs::GetInt("k"), 1);
}

TEST_F(PrefsTest, CorruptFileStartsEmptyAndIsKeptUntilTheNextSave) {
    // Four ways of not being a JSON object: broken syntax, an array, an empty file and a bare
    // string. The array and the string are valid JSON but have no keys to read.
    const char* corrupt[] = {"{not json", "[1, 2]", "", "\"text\""};
    for (const char* text : corrupt) {
        WriteFile(file_, text);
        // Removes the copy from the previous round, which could otherwise be mistaken for this
        // round's.
        fs::remove(dir_ / "prefs.json.bad");
        LogCapture log;
        EXPECT_FALSE(Prefs::Load(file_)) << text;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << text;
        // From the second round on, the store held "k" = 3 before this Load. A failed Load must
        // drop the old entries and not keep them beside an unreadable file.
        EXPECT_FALSE(Prefs::HasKey("k"));
        EXPECT_EQ(ReadFile(dir_ / "prefs.json.bad"), text);
        // Nothing changed: Save leaves the corrupt file alone.
        EXPECT_TRUE(Prefs::Save());
        EXPECT_EQ(ReadFile(file_), text);
        // The next real change replaces it; the .bad copy stays.
        Prefs::SetInt("k", 3);
        ASSERT_TRUE(Prefs::Save());
        Prefs::Load(file_);
        EXPECT_EQ(Prefs::GetInt("k"), 3);
        EXPECT_EQ(ReadFile(dir_ / "prefs.json.bad"), text);
    }
}

TEST_F(PrefsTest, MalformedEntriesAreSkipped) {
    // Each bad entry breaks a different rule: no type, text or a fraction as an int, a number
    // beyond the 32-bit maximum of 2147483647, an unknown type, and a bare value with no object
    // around it. The float written as 3 is fine, because JSON does not need a decimal point.
    WriteFile(file_, R"({
      "good": {"type": "int", "value": 4},
      "noType": {"value": 1},
      "badInt": {"type": "int", "value": "x"},
      "fraction": {"type": "int", "value": 1.5},
      "huge": {"type": "int", "value": 99999999999},
      "strayType": {"type": "bool", "value": true},
      "plain": 5,
      "f": {"type": "float", "value": 3},
      "s": {"type": "string", "value": "ok"}
    })");
    LogCapture log;
    EXPECT_TRUE(Prefs::Load(file_));
    // One warning covers all six bad entries, so a badly damaged file does not flood the log.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(Prefs::GetInt("good"), 4);
    EXPECT_EQ(Prefs::GetFloat("f"), 3.f);
    EXPECT_EQ(Prefs::GetString("s"), "ok");
    for (const char* key : {"noType", "badInt", "fraction", "huge", "strayType", "plain"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
    // Load succeeded, but the next Save would write only the entries that survived. The copy keeps
    // the others.
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.bad"));
}

TEST_F(PrefsTest, UnreadableFileStartsEmpty) {
    fs::create_directories(file_);  // a folder where the file should be
    LogCapture log;
    EXPECT_FALSE(Prefs::Load(file_));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_FALSE(Prefs::HasKey("k"));
}

TEST_F(PrefsTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    // A FIFO would block start-up until a writer came; a link to a device
    // would be read without end; an oversized file is refused by its size
    // (sparse here: nothing is written).
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* warning;
    };
    // Each case builds its own obstacle at the store's path. An ASSERT inside one of these lambdas
    // leaves only the lambda, not the test around it.
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file"},
        {"folder", [](const fs::path& p) { fs::create_directories(p); }, "is not a regular file"},
        {"oversized",
         [](const fs::path& p) {
             // The content starts as a valid empty object and is then stretched one byte past the
             // limit, so the size is what the expected warning names.
             WriteFile(p, "{}");
             fs::resize_file(p, Prefs::kMaxFileBytes + 1);
         },
         "is larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all also takes away a folder from the case before. For a link it removes the link
        // itself and leaves the target alone.
        fs::remove_all(file_);
        fs::remove(dir_ / "prefs.json.bad");
        c.make(file_);
        LogCapture log;
        EXPECT_FALSE(Prefs::Load(file_));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        EXPECT_FALSE(Prefs::HasKey("k"));
        EXPECT_FALSE(fs::exists(dir_ / "prefs.json.bad")) << "no copy of what is not a preference file";
    }
    // A link to a regular preference file is read.
    fs::remove_all(file_);
    WriteFile(dir_ / "real.json", R"({"k": {"type": "int", "value": 5}})");
    fs::create_symlink(dir_ / "real.json", file_);
    EXPECT_TRUE(Prefs::Load(file_));
    EXPECT_EQ(Prefs::GetInt("k"), 5);
}

TEST_F(PrefsTest, LargeStoreRoundTripsEveryEntry) {
    constexpr int kEntries = 100000;
    for (int i = 0; i < kEntries; ++i) Prefs::SetInt("HUD_" + std::to_string(i), i);
    Prefs::SetString("CurrentCharacter", "Feblo");
    ASSERT_TRUE(Prefs::Save());
    ASSERT_TRUE(Prefs::Load(file_));
    // A step of 997 samples 101 of the 100000 entries and ends at 99700, which is why the very
    // last entry is checked on its own below.
    for (int i = 0; i < kEntries; i += 997) EXPECT_EQ(Prefs::GetInt("HUD_" + std::to_string(i), -1), i);
    EXPECT_EQ(Prefs::GetInt("HUD_99999", -1), 99999);
    EXPECT_EQ(Prefs::GetString("CurrentCharacter"), "Feblo");
    // Later duplicates of a key win, as they did with the ordered reader.
    WriteFile(file_, R"({"k": {"type": "int", "value": 1}, "k": {"type": "int", "value": 2}})");
    ASSERT_TRUE(Prefs::Load(file_));
    EXPECT_EQ(Prefs::GetInt("k"), 2);
}

TEST_F(PrefsTest, SetFileMovesTheStore) {
    Prefs::SetInt("k", 11);
    const fs::path other = dir_ / "other.json";
    // Only the path changes. The entry in memory stays and is still unsaved, so the Save below
    // writes it to the new file.
    Prefs::SetFile(other);
    EXPECT_EQ(Prefs::file(), other);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Load(other);
    EXPECT_EQ(Prefs::GetInt("k"), 11);
}

}  // namespace
}  // namespace engine
