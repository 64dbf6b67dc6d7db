// Data paths, whole-file reads, the state file and the date.
#include "platform/files.h"
#include "tests/host/recording_delegate.h"
#include "tests/support/headless_game.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace hexwend::testing {
namespace {

// Reads every byte of the file in binary mode; when the file cannot be opened the iterator range
// is empty, so the result is an empty string rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file and writes the bytes as they are, NUL bytes included, since the
// binary stream does no newline translation and inserting a std::string writes its full length.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Lets expectations compare the runtime's String with plain C strings as UTF-8 text.
std::string utf8(const String& s) {
    return s.ToUtf8();
}

// Each pair is a name and the data path expected. Names with a scheme or drive before their first
// slash, and those starting with "." or "/", pass unchanged; others get the data prefix. In
// "a/b:/c.png" the first slash is at index 1 and the colon at 3, so it is prefixed; the empty name
// yields the bare prefix.
TEST(FixDataPathTest, PlainNamesBecomeDataPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"x.png", "vorpix://data/x.png"},
        {"gfx/hex.png", "vorpix://data/gfx/hex.png"},
        {"C:/x.png", "C:/x.png"},
        {"vorpix://data/x.png", "vorpix://data/x.png"},
        {"./x.png", "./x.png"},
        {"/x.png", "/x.png"},
        // A colon that is not right before the first slash is part of a name.
        {"a/b:/c.png", "vorpix://data/a/b:/c.png"},
        {"", "vorpix://data/"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(utf8(rt_data_FixDataPath(String(path))), expected) << path;
    }
}

// The data, internal and external roots map to folders of the same name beside the executable; the
// temp root and a scheme missing its slashes map to an empty path, and paths outside the scheme
// come back as given.
TEST(PathToFilePathTest, MapsTheVorpixFoldersBesideTheExecutable) {
    startBareRuntime();
    RtGlfwGame game(host::glfwWindowSystem());
    std::string dir = platform::executableFolder();
    ASSERT_FALSE(dir.empty());
    const std::pair<std::string, std::string> cases[] = {
        {"vorpix://data/gfx/a.png", dir + "/data/gfx/a.png"},
        {"vorpix://internal/a.txt", dir + "/internal/a.txt"},
        {"vorpix://external/a.txt", dir + "/external/a.txt"},
        {"vorpix://temp/a.txt", ""},
        {"vorpix:data/a.txt", ""},
        {"./.vorpixstate", "./.vorpixstate"},
        {"relative/a.txt", "relative/a.txt"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(utf8(game.PathToFilePath(String(path.c_str()))), expected) << path;
    }
    // OpenFile answers null for a path that maps to the empty string.
    EXPECT_EQ(game.OpenFile(String("vorpix://temp/a.txt"), String("rb")), nullptr);
}

// Members are built in the order declared: the folder first, then inFolder with its path, then the
// game; they are destroyed in reverse, so the game goes before inFolder and the folder.
class HostFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { startBareRuntime(); }

    TempFolder folder;
    InWorkingFolder inFolder{folder.path()};
    HeadlessGame game;
};

TEST_F(HostFilesTest, LoadDataReadsWholeFilesOfAnySize) {
    // Sizes on and beside multiples of 4096, plus zero, so each edge of a block-sized read is
    // crossed; the zero-byte file must still give a non-null buffer.
    for (int size : {0, 1, 4095, 4096, 4097, 3 * 4096 + 5}) {
        std::string bytes(size_t(size), '\0');
        // The byte i*7+3, kept to eight bits, differs from its neighbours, so a block read twice
        // or out of place shows as a mismatch: byte 1 is 10, byte 37 is 262, stored as 6.
        for (int i = 0; i < size; ++i) bytes[size_t(i)] = char(i * 7 + 3);
        writeFile("blob.bin", bytes);
        int got = -1;
        unsigned char* data = game.LoadData(String("blob.bin"), &got);
        ASSERT_NE(data, nullptr) << size;
        EXPECT_EQ(got, size);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size_t(got)), bytes);
        // The buffer is released with std::free, so the test relies on LoadData handing back
        // memory that std::free can release.
        std::free(data);
    }
    // A missing file gives null and leaves the length untouched, so 42 must survive the call.
    int untouched = 42;
    EXPECT_EQ(game.LoadData(String("missing.bin"), &untouched), nullptr);
    EXPECT_EQ(untouched, 42);
}

TEST_F(HostFilesTest, LoadStringDecodesTextAndMissingFilesAreEmpty) {
    // The bytes C3 A9 are the UTF-8 form of U+00E9, so the loaded text must be four UTF-16 units,
    // not five bytes widened one by one.
    writeFile("t.txt", "caf\xC3\xA9");
    EXPECT_EQ(game.LoadString(String("t.txt")), String(u"caf\u00e9"));
    EXPECT_EQ(game.LoadString(String("none.txt")).Length(), 0);
}

TEST_F(HostFilesTest, StateTextIsStoredAsUtf8AndReadBackUnchanged) {
    const char16_t accented[] = u"\u00e9";
    // SaveState answers 0 on success; the single unit U+00E9 is stored as the two UTF-8 bytes C3
    // A9.
    EXPECT_EQ(game.SaveState(String(accented)), 0);
    EXPECT_EQ(readFile(".vorpixstate"), "\xC3\xA9");

    // Every width of encoding, and surrogate halves each stored on their own.
    const char16_t text[] = {'A', 0x7F, 0x80, 0x7FF, 0x800, 0xE9, 0xFFFF, 0xD83D, 0xDE00, 0};
    ASSERT_EQ(game.SaveState(String(text)), 0);
    // Trace of the expected bytes: 0x7F stays one byte, 0x80 and 0x7FF take two (C2 80, DF BF),
    // 0x800 and 0xFFFF take three (E0 A0 80, EF BF BF); the surrogates D83D and DE00 are not
    // joined into one four-byte form but each becomes three bytes (ED A0 BD, ED B8 80). The
    // trailing 0 ends the text.
    EXPECT_EQ(readFile(".vorpixstate"), "A\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xC3\xA9\xEF\xBF\xBF"
                                        "\xED\xA0\xBD\xED\xB8\x80");
    // The load must undo that encoding exactly, rebuilding both surrogate halves as separate
    // units.
    EXPECT_EQ(game.LoadState(), String(text));
}

TEST_F(HostFilesTest, TheEmptyStateIsAnEmptyFile) {
    ASSERT_EQ(game.SaveState(String("old")), 0);
    // Saving the empty text replaces "old" with a file of zero bytes rather than deleting it, and
    // that file loads as empty text.
    ASSERT_EQ(game.SaveState(String()), 0);
    EXPECT_TRUE(std::filesystem::exists(".vorpixstate"));
    EXPECT_EQ(std::filesystem::file_size(".vorpixstate"), 0u);
    EXPECT_EQ(game.LoadState().Length(), 0);
}

TEST_F(HostFilesTest, NoStateFileReadsAsEmpty) {
    // With no file in the fresh folder the load returns empty text.
    EXPECT_EQ(game.LoadState().Length(), 0);
}

TEST_F(HostFilesTest, SavingLeavesNoTemporaryFilesBehind) {
    // Five saves in a row; the folder must then hold one entry, the state file, so no intermediate
    // file outlives a successful save, and the last text saved wins.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(game.SaveState(String("round ") + String(i)), 0);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(game.LoadState(), String("round 4"));
}

TEST_F(HostFilesTest, EachWorkingFolderHasItsOwnStateFile) {
    ASSERT_EQ(game.SaveState(String("first")), 0);
    TempFolder other;
    {
        // The game was made in the first folder, yet here the load finds no record and the save
        // writes into the other folder: the state file is resolved against the working folder at
        // each call.
        InWorkingFolder inOther(other.path());
        EXPECT_EQ(game.LoadState().Length(), 0);
        ASSERT_EQ(game.SaveState(String("second")), 0);
    }
    // Once inOther goes out of scope, the first folder's record is seen again, unchanged.
    EXPECT_EQ(game.LoadState(), String("first"));
    EXPECT_EQ(readFile(other / ".vorpixstate"), "second");
}

TEST_F(HostFilesTest, DamagedStateFilesLoadWithoutHarm) {
    // A fixed seed gives the same 5000 bytes of noise on every run.
    std::mt19937 random(7);
    std::string noise(5000, '\0');
    for (char& c : noise) c = char(random());
    const std::string contents[] = {
        noise,
        "\xFF\xFE\x41",          // a UTF-16 mark with half a character
        "ok \xC3",               // cut inside a character
        "\xE0\x80\x80\xC0\xAF",  // overlong forms
        "\xF0\x9F\x98\x80 four", // four-byte forms
        std::string(1, '\0'),
        "",
    };
    for (const std::string& bytes : contents) {
        writeFile(".vorpixstate", bytes);
        String text = game.LoadState();
        // Only the length is bounded: no byte sequence may decode to more UTF-16 units than it had
        // bytes; a four-byte form gives two units from four bytes, within the bound.
        EXPECT_LE(text.Length(), int(bytes.size()));
    }
    // An empty file after the damaged ones still loads as empty, so nothing from an earlier load
    // carries over.
    writeFile(".vorpixstate", "");
    EXPECT_EQ(game.LoadState().Length(), 0);
}

TEST_F(HostFilesTest, AFolderNamedLikeTheStateFileIsNoState) {
    std::filesystem::create_directory(".vorpixstate");
    EXPECT_EQ(game.LoadState().Length(), 0);
    // A directory in the record's place loads as no state and a save fails with -1, leaving the
    // directory as it was and creating no other entry beside it.
    EXPECT_EQ(game.SaveState(String("x")), -1);
    EXPECT_TRUE(std::filesystem::is_directory(".vorpixstate"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST_F(HostFilesTest, AWorkingFolderThatCannotTakeFilesFailsWithMinusOne) {
    // The folder is entered and then removed, so the working folder no longer exists and no file
    // can be made in it; the save answers -1.
    std::string gone = folder / "gone";
    std::filesystem::create_directory(gone);
    InWorkingFolder inGone(gone);
    std::filesystem::remove(gone);
    EXPECT_EQ(game.SaveState(String("x")), -1);
}

// A save in a child process whose file size limit is `limit` bytes. With the signal of the
// limit ignored the write fails like one on a full disk; with it left alone the kernel kills
// the child in the middle of the write. Returns the child's wait status.
int saveInLimitedChild(HeadlessGame& game, const String& text, rlim_t limit, bool ignoreSignal,
                       int* result) {
    // The pipe carries the child's SaveState result back as the raw bytes of one int.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process; soft and hard limits are both set, so the child cannot raise its own.
        if (ignoreSignal) std::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        int r = game.SaveState(text);
        // After writing the result the child leaves with _exit, which runs no destructors or exit
        // handlers of the test state copied by fork.
        ssize_t ignored = ::write(pipeFds[1], &r, sizeof r);
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    *result = 99;
    // The parent closed its own write end first, so this read returns once the child exits or is
    // killed; a child that dies before writing yields fewer bytes than an int and the result stays
    // 99.
    ssize_t got = ::read(pipeFds[0], result, sizeof *result);
    if (got != sizeof *result) *result = 99;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The raw wait status, for WIFEXITED, WIFSIGNALED and WTERMSIG to read.
    return status;
}

TEST_F(HostFilesTest, AWriteThatRunsOutOfSpaceKeepsTheOldRecord) {
    String old(u"old record \u00e9 with enough text to matter");
    ASSERT_EQ(game.SaveState(old), 0);
    std::string before = readFile(".vorpixstate");

    String big = String(std::string(100000, 'n').c_str());
    int result = 0;
    // 100,000 bytes against a 4096-byte limit with the signal ignored: the write fails and
    // SaveState answers -2, apart from the -1 of the other failing cases.
    int status = saveInLimitedChild(game, big, 4096, true, &result);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(result, -2);
    // The old record is byte for byte as before, and the folder holds no other file.
    EXPECT_EQ(readFile(".vorpixstate"), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    EXPECT_EQ(game.LoadState(), old);
}

TEST_F(HostFilesTest, AProcessKilledDuringTheWriteLeavesTheOldRecordIntact) {
    String old(u"old record \u00e9");
    ASSERT_EQ(game.SaveState(old), 0);
    std::string before = readFile(".vorpixstate");

    String big = String(std::string(100000, 'n').c_str());
    int result = 0;
    // With the signal left alone, the kernel ends the child with SIGXFSZ mid-write; the record
    // read afterwards must still be the old one.
    int status = saveInLimitedChild(game, big, 4096, false, &result);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(readFile(".vorpixstate"), before);
    EXPECT_EQ(game.LoadState(), old);
}

TEST_F(HostFilesTest, TheNextSaveRemovesTheFileOfAKilledSave) {
    ASSERT_EQ(game.SaveState(String("old")), 0);
    int result = 0;
    int status = saveInLimitedChild(game, String(std::string(100000, 'n').c_str()), 4096,
                                    false, &result);
    ASSERT_TRUE(WIFSIGNALED(status));
    // A killed save cannot clean up, so its partial file is the second entry; the following save
    // in this process must remove it.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2)
        << "the killed save left its file";

    ASSERT_EQ(game.SaveState(String("new")), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    EXPECT_EQ(game.LoadState(), String("new"));
}

TEST_F(HostFilesTest, OnlyTheFilesOfSavesThatHaveEndedAreRemoved) {
    // A child that exits at once and is reaped gives the pid of a process that has ended.
    pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string endedPid = std::to_string(ended);
    const std::string ownPid = std::to_string(::getpid());

    struct Case {
        std::string name;
        bool removed;
    };
    // Names of the form ".vorpixstate.<pid>.<n>.tmp" are removed when the pid has ended or is this
    // process, which has no save under way when SaveState starts; names lacking the counter, with
    // an extra suffix, with pid 0 or with another prefix are left.
    const Case cases[] = {
        {".vorpixstate." + endedPid + ".3.tmp", true},
        {".vorpixstate." + ownPid + ".0.tmp", true},
        // Process 1 is running: its save may be under way.
        {".vorpixstate.1.0.tmp", false},
        {".vorpixstate.backup", false},
        {".vorpixstate." + endedPid + ".tmp", false},
        {".vorpixstate." + endedPid + ".0.tmp.keep", false},
        {".vorpixstate.0.0.tmp", false},
        {"other." + endedPid + ".0.tmp", false},
    };
    for (const Case& c : cases) writeFile(c.name, "left");
    // Every leftover is written first, then one save does the sweep.
    ASSERT_EQ(game.SaveState(String("x")), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(c.name), !c.removed) << c.name;
    }
}

TEST_F(HostFilesTest, AStateFileThatIsALinkKeepsTheLinkAndItsTargetTakesTheRecord) {
    struct Case {
        const char* what;
        // Links to make, in order: the link's name and what it points to ("@" stands for
        // the case's folder).
        std::vector<std::pair<std::string, std::string>> links;
        std::string record; // where the record lands
        bool recordExists;
    };
    const Case cases[] = {
        {"a link into a subfolder", {{".vorpixstate", "saves/record"}}, "saves/record", true},
        {"a chain ending in an absolute link",
         {{"saves/middle", "@/saves/record"}, {".vorpixstate", "saves/middle"}},
         "saves/record",
         true},
        {"a relative link followed from its own folder",
         {{"saves/inner", "../deep/record"}, {".vorpixstate", "saves/inner"}},
         "deep/record",
         true},
        {"a link to a record not yet made", {{".vorpixstate", "saves/new"}}, "saves/new", false},
    };
    // Each case runs in its own subfolder case0, case1 and so on, so links of one case cannot
    // reach another case's files.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = folder / ("case" + std::to_string(index++));
        std::filesystem::create_directories(root + "/saves");
        std::filesystem::create_directories(root + "/deep");
        InWorkingFolder inCase(root);
        if (c.recordExists) writeFile(c.record, "old record");
        for (const auto& [name, target] : c.links) {
            // "@" becomes the case's root, making an absolute link: for root ".../case1",
            // "@/saves/record" becomes ".../case1/saves/record".
            std::string to = target[0] == '@' ? root + target.substr(1) : target;
            std::filesystem::create_symlink(to, name);
        }

        ASSERT_EQ(game.SaveState(String("new record")), 0);
        // The state name is still a link afterwards, so the save wrote through the chain instead
        // of putting a file in the link's place.
        EXPECT_TRUE(std::filesystem::is_symlink(".vorpixstate"));
        // The record lands at the chain's end: a relative target is taken from the folder of the
        // link holding it, so "../deep/record" inside saves reaches deep/record under root; a
        // dangling link gets its target created.
        EXPECT_EQ(readFile(c.record), "new record");
        EXPECT_EQ(game.LoadState(), String("new record"));
        // No ".tmp" file may remain anywhere under root, neither beside the link nor beside the
        // target.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
    }
}

TEST_F(HostFilesTest, ReplacingTheRecordKeepsItsPermissionBitsAndOwner) {
    writeFile(".vorpixstate", "old");
    ASSERT_EQ(::chmod(".vorpixstate", 0604), 0);
    ASSERT_EQ(game.SaveState(String("new")), 0);
    struct stat st {};
    ASSERT_EQ(::stat(".vorpixstate", &st), 0);
    // The mask 07777 drops the file-type bits, leaving the permission, setuid, setgid and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(readFile(".vorpixstate"), "new");

    // A record of another user that this one may write (only root can set that up here).
    if (::geteuid() != 0) return;
    // Only root can give the file to user and group 65534; the save must then leave that owner,
    // group and mode 0640 in place.
    ASSERT_EQ(::chown(".vorpixstate", 65534, 65534), 0);
    ASSERT_EQ(::chmod(".vorpixstate", 0640), 0);
    ASSERT_EQ(game.SaveState(String("newer")), 0);
    ASSERT_EQ(::stat(".vorpixstate", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(readFile(".vorpixstate"), "newer");
}

// What `body` answers when run in a child process; with `asNobody` the child first becomes
// the unprivileged user and group 65534. A child that cannot become that user answers
// kCannotActAsNobody; one that hangs is ended after 10 s; one that throws or dies answers
// how.
const std::string kCannotActAsNobody = "cannot act as an unprivileged user";

std::string answerInChild(const std::function<std::string()>& body, bool asNobody) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    pid_t child = ::fork();
    // In the child, alarm(10) arms SIGALRM, whose default action ends the process, so a body that
    // hangs comes back as "ended by signal" and its number.
    if (child == 0) {
        ::close(pipeFds[0]);
        ::alarm(10);
        std::string answer;
        const uid_t nobody = 65534;
        // Supplementary groups and the group are dropped before the user, since once the user is
        // unprivileged the process may no longer change its groups; any failing step gives
        // kCannotActAsNobody.
        if (asNobody && (::setgroups(0, nullptr) != 0 ||
                         ::setresgid(nobody, nobody, nobody) != 0 ||
                         ::setresuid(nobody, nobody, nobody) != 0)) {
            answer = kCannotActAsNobody;
        } else {
            // Exceptions are turned into text, so the parent sees them as an answer and not as a
            // crash of the test runner.
            try {
                answer = body();
            } catch (const std::exception& e) {
                answer = std::string("threw ") + e.what();
            } catch (...) {
                answer = "threw";
            }
        }
        // The answer goes out in one write, and _exit keeps the test state copied by fork from
        // running any destructors.
        ssize_t ignored = ::write(pipeFds[1], answer.data(), answer.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string answer;
    char buffer[4096];
    // Reads until end of file, which comes once the child's write end closes at its exit or death;
    // -1 also ends the loop.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, size_t(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A death by signal overrides whatever partial answer arrived.
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return answer;
}

// A load and then a save of "new", as the child sees them.
std::string loadThenSave(HeadlessGame& game) {
    // Load and save run in the same process in that order, so the answer shows what the record
    // held before the save tried to replace it.
    std::string loaded = game.LoadState().ToUtf8();
    int saved = game.SaveState(String("new"));
    return "loaded '" + loaded + "', saved " + std::to_string(saved);
}

TEST_F(HostFilesTest, ARecordThePlayerMayNotWriteIsNeverReplaced) {
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        std::string answer;
    };
    // The first record belongs to the player but is read-only, so it is read yet not replaced; the
    // second belongs to root with mode 0600, so it is neither read nor replaced; both saves answer
    // -1.
    const Case cases[] = {
        {"the player's write-protected record", 65534, 0444, "loaded 'old', saved -1"},
        {"another user's record the player cannot read", 0, 0600, "loaded '', saved -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder playerFolder;
        InWorkingFolder inPlayerFolder(playerFolder.path());
        // The folder is the player's: a new file could be made beside the record.
        if (::chown(".", 65534, 65534) != 0) GTEST_SKIP() << kCannotActAsNobody;
        writeFile(".vorpixstate", "old");
        ASSERT_EQ(::chown(".vorpixstate", c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(".vorpixstate", c.mode), 0);

        // The child becomes user 65534; since the folder is the player's, a new file beside the
        // record could be made and renamed over it, so the -1 shows that the record's own
        // permission decides.
        std::string answer = answerInChild([this] { return loadThenSave(game); }, true);
        if (answer == kCannotActAsNobody) GTEST_SKIP() << answer;
        EXPECT_EQ(answer, c.answer);
        // Content, owner and mode are unchanged, and no file was left beside the record.
        EXPECT_EQ(readFile(".vorpixstate"), "old");
        struct stat st {};
        ASSERT_EQ(::stat(".vorpixstate", &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
    }
}

TEST_F(HostFilesTest, AFolderThatTakesNoNewFilesHasItsWritableRecordWrittenInPlace) {
    // The folder is not the player's; the record in it is.
    ASSERT_EQ(::chmod(".", 0755), 0);
    // The old text is longer than "new", so a save written in place must also cut the file to the
    // new length.
    writeFile(".vorpixstate", "an old record, longer than the new one");
    if (::chown(".vorpixstate", 65534, 65534) != 0) GTEST_SKIP() << kCannotActAsNobody;
    ASSERT_EQ(::chmod(".vorpixstate", 0640), 0);

    // Run as user 65534, who cannot create files in the 0755 folder owned by the test's user but
    // may write the 0640 record it now owns.
    std::string answer = answerInChild([this] { return loadThenSave(game); }, true);
    if (answer == kCannotActAsNobody) GTEST_SKIP() << answer;
    EXPECT_EQ(answer, "loaded 'an old record, longer than the new one', saved 0");
    EXPECT_EQ(readFile(".vorpixstate"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(".vorpixstate", &st), 0);
    // Owner and mode survive, since the same file was written over.
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST_F(HostFilesTest, OnlyARegularFileIsARecord) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    // linksTo captures the target pointer and checks that the state name is still a link with
    // exactly that target.
    auto linksTo = [](const char* target) {
        return [target] {
            return std::filesystem::is_symlink(".vorpixstate") &&
                   std::filesystem::read_symlink(".vorpixstate") == target;
        };
    };
    const Case cases[] = {
        {"a FIFO", [] { ::mkfifo(".vorpixstate", 0644); },
         [] { return std::filesystem::is_fifo(".vorpixstate"); }},
        {"a link to /dev/zero",
         [] { std::filesystem::create_symlink("/dev/zero", ".vorpixstate"); },
         linksTo("/dev/zero")},
        {"a link to /dev/null",
         [] { std::filesystem::create_symlink("/dev/null", ".vorpixstate"); },
         linksTo("/dev/null")},
        {"a link to a FIFO",
         [] {
             ::mkfifo("pipe", 0644);
             std::filesystem::create_symlink("pipe", ".vorpixstate");
         },
         [] { return std::filesystem::is_fifo("pipe"); }},
        {"a link to itself",
         [] { std::filesystem::create_symlink(".vorpixstate", ".vorpixstate"); },
         linksTo(".vorpixstate")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder caseFolder;
        InWorkingFolder inCaseFolder(caseFolder.path());
        c.make();
        // Entries are counted after each case's setup, so the extra "pipe" FIFO of one case is
        // included.
        const auto entries = std::distance(std::filesystem::directory_iterator("."), {});
        // In a child, so that a load that waits on the FIFO or reads without end fails
        // the test instead of hanging it.
        EXPECT_EQ(answerInChild([this] { return loadThenSave(game); }, false),
                  "loaded '', saved -1");
        // Each special file must survive as it was: the load reads nothing from it and the save
        // answers -1 without replacing it.
        EXPECT_TRUE(c.unchanged());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), entries);
    }
}

TEST_F(HostFilesTest, AStateFileTooLargeToBeARecordLoadsAsNone) {
    writeFile(".vorpixstate", "QUZO_v2.0|");
    // resize_file pads with zero bytes to 16,777,217 bytes, one more than 16 MiB; a file that size
    // loads as no state.
    std::filesystem::resize_file(".vorpixstate", 16 * 1024 * 1024 + 1);
    EXPECT_EQ(game.LoadState().Length(), 0);
    // It is still a regular file the player may write: saving replaces it.
    ASSERT_EQ(game.SaveState(String("small")), 0);
    // The oversized file is replaced by the save, and the small record loads back.
    EXPECT_EQ(game.LoadState(), String("small"));
}

TEST(GetDateTest, FillsAsManyFieldsAsTheArrayHolds) {
    startBareRuntime();
    HeadlessGame game;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills local time fields; tm_year counts from 1900 and tm_mon from 0, hence the
    // offsets in the expectations.
    localtime_r(&now, &local);

    Array<int> three(3);
    game.GetDate(three);
    EXPECT_EQ(three[0], local.tm_year + 1900);
    EXPECT_EQ(three[1], local.tm_mon + 1);
    EXPECT_EQ(three[2], local.tm_mday);

    Array<int> nine(9);
    nine[7] = 77;
    nine[8] = 88;
    game.GetDate(nine);
    // Beyond the date: the hour lies in 0 to 23, field 5 is at most 60 and field 6 is zero; fields
    // 7 and 8 keep 77 and 88, so at most seven fields are written.
    EXPECT_GE(nine[3], 0);
    EXPECT_LE(nine[3], 23);
    EXPECT_LE(nine[5], 60);
    EXPECT_EQ(nine[6], 0);
    EXPECT_EQ(nine[7], 77);
    EXPECT_EQ(nine[8], 88);

    Array<int> none;
    game.GetDate(none); // nothing to fill, nothing happens
}

} // namespace
} // namespace hexwend::testing
