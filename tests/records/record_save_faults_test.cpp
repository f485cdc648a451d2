// Saves that meet a hostile or failing file system: the save gets through where it can, and
// otherwise the program ends with its one-line message; either way the table afterwards is the
// old one or the new one, never less. The faults of permissions run in a child process of an
// unprivileged user; the full and the read-only file system in a small tmpfs of their own.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "screen_probe.h"
#include "records/record_file.h"
#include "records/record_save.h"
#include "services/program_end.h"
#include "test_support.h"

namespace {

// The place number goes into both the name and the total, so no two places are alike: with prefix
// "OLD", place 3 becomes "OLD3" with 300.0. A save that swaps, drops or repeats a place therefore
// changes the bytes that the tests compare.
RecordTable table_named(const std::string& prefix) {
    RecordTable table;
    for (int place = 0; place < RECORD_PLACES; ++place)
        table[place] = {prefix + std::to_string(place), 100.0 * place};
    return table;
}

namespace fs = std::filesystem;

// Ten-place tables differ here only in their names, so the formatted old table is the shorter one.
// Other helpers rely on that difference in length, above all the file size limit.
const RecordTable OLD_TABLE = table_named("OLD");
// Longer than the old table, so a write cut at the old size cannot pass for either.
const RecordTable NEW_TABLE = table_named("NEWER-RESULT-");

// The two outcomes are checked differently: AS_IT_WAS compares file_state from before and after
// the save, NEW_TABLE compares the bytes read through the name TOP10.TBL. The enum is scoped, so
// Left::NEW_TABLE does not clash with the constant of the same name.
enum class Left { AS_IT_WAS, NEW_TABLE };

// One row of the fault list. The hooks are plain function pointers, so a lambda given for one
// cannot capture anything; what prepare has to tell check goes through variables of the namespace,
// such as table_inode and lock_holder. prepare and check run in the test process, in_child in the
// child, where its effects end with that process.
struct SaveFault {
    const char* name;
    void (*prepare)();              // in the working directory, which holds the old TOP10.TBL
    void (*in_child)();             // just before the save, in the child; may be nullptr
    // Compared directly with the child's result. A process can only exit with 0 to 255, so -1
    // cannot be mistaken for a real exit status.
    int exit_status;                // -1: the save got through
    // Written without the final newline, which the test adds. An empty string demands that nothing
    // at all was printed, so a save that gets through has to be silent. A message of two lines has
    // its inner newline written out.
    std::string message;            // on standard error, when it did not
    Left left;
    // Runs before the scan for leftover temporaries, so it must itself remove whatever prepare
    // planted under a name beginning with "TOP10.TBL.".
    void (*check)();                // what else must hold afterwards; may be nullptr
    bool as_root = false;
};

// GoogleTest prints a failing parameter with this operator and would otherwise dump the bytes of
// the struct. It has to stay in the namespace of SaveFault to be found.
std::ostream& operator<<(std::ostream& out, const SaveFault& fault) { return out << fault.name; }

class SaveFaults : public FreshRun, public ::testing::WithParamInterface<SaveFault> {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        // Written by the test process first and then handed over together with the folder. Both
        // matter: replacing a file by a rename needs write permission on the folder, rewriting it
        // in place needs it on the file.
        write_bytes("TOP10.TBL", format_records(OLD_TABLE));
        hand_to_child(".");
        hand_to_child("TOP10.TBL");
    }
    ScratchFolder folder;
};

// The steps are prepare, note the state, save in a child, compare, clean up. The save may end its
// process, which is why it cannot run in the test process here.
TEST_P(SaveFaults, KeepsTheOldOrTheNewTable) {
    const SaveFault& fault = GetParam();
    fault.prepare();
    // A fatal assertion or a skip inside prepare returns only from the function that raised it, so
    // the test has to ask here before it starts a child on a half-prepared folder.
    if (HasFatalFailure() || IsSkipped()) return;
    // Taken after prepare, because prepare may itself change the table's mode, turn it into a link
    // or a fifo, or write other bytes. AS_IT_WAS means the state the save met, not the one SetUp
    // made.
    const std::string before = file_state("TOP10.TBL");
    const ChildRun run = run_in_child(
        [&] {
            // Called in the child, so that a file size limit, an ignored signal or a request to
            // quit does not reach the test process and the tests after this one.
            if (fault.in_child) fault.in_child();
            save_records(NEW_TABLE);
        },
        fault.as_root);
    EXPECT_EQ(run.signal, 0) << "neither a crash nor a hang";
    EXPECT_EQ(run.exit_status, fault.exit_status) << run.error_output;
    EXPECT_EQ(run.error_output, fault.message.empty() ? "" : fault.message + "\n");
    // Gives the folder its write permission back before check and the clean-up, which remove
    // entries from it; a user other than root could not do so while it is read-only. This also
    // clears the sticky bit.
    fs::permissions(folder.path(), fs::perms::owner_all);
    // For the new table only the content is compared here, since a save may replace the file and
    // so change its inode. Mode, owner and links are left to the row's check.
    if (fault.left == Left::NEW_TABLE)
        EXPECT_EQ(read_bytes("TOP10.TBL"), format_records(NEW_TABLE));
    else
        EXPECT_EQ(file_state("TOP10.TBL"), before);
    if (fault.check) fault.check();
    // The dot at the end of the pattern keeps TOP10.TBL itself out of the search, as it does
    // "victim" and "backup.tbl". Only the working directory is scanned, not the folders in it.
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find("TOP10.TBL."), std::string::npos)
            << "a temporary file was left: " << entry.path();
}

// Without write permission on the folder no file can be created or renamed in it, but an existing
// file can still be opened and written. Root is not held back by this, so the fault needs an
// unprivileged child.
void make_folder_read_only() { fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec); }

// Mode 0444 refuses even the owner an open for writing. A rename over the file is still possible,
// because that asks for permission on the folder only.
void make_table_read_only() {
    fs::permissions("TOP10.TBL", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// fs::status follows links, so for a link this is the mode of the file it leads to.
fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions(); }

// Follows links as well. The struct starts zeroed, so a failed stat yields inode 0 instead of a
// random value.
ino_t inode_of(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_ino;
}

// The inode of TOP10.TBL before the save, for the cases that must rewrite it in place.
ino_t table_inode = 0;

// Must run in prepare, before the save. A new file renamed over the table brings another inode,
// while a write in place keeps it, and expect_same_inode tells the two apart by that.
void remember_inode() { table_inode = inode_of("TOP10.TBL"); }

void expect_same_inode() { EXPECT_EQ(inode_of("TOP10.TBL"), table_inode) << "rewritten in place"; }

// A planted name the save must neither follow nor be stopped by, and must leave alone.
void plant_link_to_victim() {
    // The text is no table, so a save that wrote through the link would show up in these bytes.
    write_bytes("victim", "not a table");
    fs::create_symlink("victim", "TOP10.TBL.new");
}

void expect_victim_untouched() {
    EXPECT_EQ(read_bytes("victim"), "not a table");
    EXPECT_TRUE(fs::is_symlink("TOP10.TBL.new"));
    // Removes the link, not its target. Left in place, it would be counted as a leftover temporary
    // by the scan that follows.
    fs::remove("TOP10.TBL.new");
}

// The run's limit on file sizes cuts the in-place write at the old table's size.
void limit_file_size() {
    // The default action of SIGXFSZ kills the process. Ignored, it lets the write fail with EFBIG,
    // which gives the "File too large" of the expected message.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit equals the length of the old table. The longer new table overwrites all the old
    // bytes before its write is cut, and putting the old bytes back still fits within the limit
    // exactly.
    const rlimit limit{format_records(OLD_TABLE).size(), format_records(OLD_TABLE).size()};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Another user (not the child's) who plants links and files; only root can act for them.
constexpr uid_t OTHER_USER = 4321;

void require_root() {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user here";
}

// Another user's link as TOP10.TBL to the player's own table, renamed to "victim".
void plant_foreign_link() {
    require_root();
    fs::rename("TOP10.TBL", "victim");
    fs::create_symlink("victim", "TOP10.TBL");
    // lchown changes the link itself. The table behind it keeps the owner it got in SetUp, so the
    // link belongs neither to the player nor to the owner of its target.
    ASSERT_EQ(::lchown("TOP10.TBL", OTHER_USER, OTHER_USER), 0);
}

void expect_victim_holds_the_old_table() { EXPECT_EQ(read_bytes("victim"), format_records(OLD_TABLE)); }

// The player's link to s/x, which another user, who may write s/, has made a link to the
// player's own file: every link of the chain is held to the rule.
void plant_foreign_link_in_a_chain() {
    require_root();
    fs::rename("TOP10.TBL", "victim");
    fs::create_directory("s");
    fs::create_symlink("../victim", "s/x");
    ASSERT_EQ(::lchown("s/x", OTHER_USER, OTHER_USER), 0);
    fs::create_symlink("s/x", "TOP10.TBL");
    hand_to_child("TOP10.TBL");
}

const std::string FOREIGN_LINK_MESSAGE =
    "Cannot save TOP10.TBL: it is a link that neither the player nor the owner of the file it leads to made; "
    "it is not followed";

// Temporaries of saves: the player's of a process that is gone (which goes), of a live process,
// of another user, a link under such a name, and the player's own backup (which all stay).
const std::string DEAD_SAVE = "TOP10.TBL.zelmaro-save-999999999-1";
// Carries the number of the test process, which is alive while the child saves. The other names
// carry numbers above 4194304, the highest that Linux allows for a process, so none of them can
// belong to a live one.
const std::string LIVE_SAVE = "TOP10.TBL.zelmaro-save-" + std::to_string(::getpid()) + "-1";
// Its process is as dead as that of DEAD_SAVE, so only the owner of the file can be the reason to
// spare it.
const std::string OTHERS_SAVE = "TOP10.TBL.zelmaro-save-999999998-1";
const std::string LINKED_SAVE = "TOP10.TBL.zelmaro-save-999999997-1";
// Near misses of the pattern: another ending, no number after the prefix, and a letter where the
// number should be.
const char* const KEPT_NAMES[] = {"TOP10.TBL.backup", "TOP10.TBL.zelmaro-save-", "TOP10.TBL.zelmaro-save-x-1"};

void plant_temporaries() {
    for (const std::string& name : {DEAD_SAVE, LIVE_SAVE, OTHERS_SAVE}) write_bytes(name, "left");
    for (const char* name : KEPT_NAMES) write_bytes(name, "kept");
    write_bytes("victim", "not a table");
    fs::create_symlink("victim", LINKED_SAVE);
    // The other user's file is left out, as it gets its owner just below.
    for (const std::string& name : {DEAD_SAVE, LIVE_SAVE, LINKED_SAVE, std::string(KEPT_NAMES[0])}) hand_to_child(name);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(OTHERS_SAVE.c_str(), OTHER_USER, OTHER_USER), 0);
    } else {
        fs::remove(OTHERS_SAVE);   // the test runs as its player: there is no other user's file
    }
}

void expect_only_the_stale_temporary_gone() {
    EXPECT_FALSE(fs::exists(DEAD_SAVE));
    EXPECT_EQ(read_bytes("victim"), "not a table");
    // is_symlink looks at the link itself, while is_regular_file follows links and covers the
    // plain files.
    for (const std::string& name : {LIVE_SAVE, LINKED_SAVE, std::string(KEPT_NAMES[0]), std::string(KEPT_NAMES[1]),
                                    std::string(KEPT_NAMES[2])})
        EXPECT_TRUE(fs::is_symlink(name) || fs::is_regular_file(name)) << name << " was removed";
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::exists(OTHERS_SAVE)) << "another user's file was removed";
    }
    // The planted files were meant to survive the save, but the test's own scan would report them,
    // so they go once they have been checked.
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().starts_with("TOP10.TBL.")) fs::remove(entry.path());
}

// A lock on the table held by this process while the child saves: exclusive as another game's
// save, shared as any reader's.
int lock_holder = -1;

void hold_lock(int kind) {
    // An flock lock needs no write access and lasts as long as this open file does, so the
    // descriptor is kept until let_go_of_the_lock closes it. A save that opens the table anew gets
    // a separate open file, and its exclusive lock conflicts with either kind held here.
    lock_holder = ::open("TOP10.TBL", O_RDONLY);
    ASSERT_EQ(::flock(lock_holder, kind), 0);
}

void let_go_of_the_lock() {
    ::close(lock_holder);
    lock_holder = -1;
}

// Printed when the wait begins, so it comes first in every lock case. It stands alone when the
// player quits during the wait, and is followed by the error line when the time runs out.
const std::string LOCK_WAIT_MESSAGE =
    "zelmaro: another game or program holds the lock on TOP10.TBL; waiting up to 10 s to save";

INSTANTIATE_TEST_SUITE_P(
    Records, SaveFaults,
    ::testing::Values(
        SaveFault{"TemporaryNameIsALink", plant_link_to_victim, nullptr, -1, "", Left::NEW_TABLE,
                  expect_victim_untouched},
        SaveFault{"TemporaryNameLinksToAFullDevice", [] { fs::create_symlink("/dev/full", "TOP10.TBL.new"); },
                  nullptr, -1, "", Left::NEW_TABLE, [] { fs::remove("TOP10.TBL.new"); }},
        SaveFault{"TemporaryNameIsAFolder", [] { fs::create_directory("TOP10.TBL.new"); }, nullptr, -1, "",
                  Left::NEW_TABLE, [] { fs::remove("TOP10.TBL.new"); }},
        SaveFault{"TableLinksToASharedTable",
                  [] {
                      fs::create_directory("shared");
                      fs::rename("TOP10.TBL", "shared/TOP10.TBL");
                      fs::create_symlink("shared/TOP10.TBL", "TOP10.TBL");
                      hand_to_child("shared");
                      hand_to_child("TOP10.TBL");
                  },
                  nullptr, -1, "", Left::NEW_TABLE,
                  [] {
                      EXPECT_TRUE(fs::is_symlink("TOP10.TBL")) << "the link stays a link";
                      EXPECT_EQ(std::distance(fs::directory_iterator("shared"), fs::directory_iterator()), 1);
                  }},
        SaveFault{"PrivateTableStaysPrivate",
                  [] { fs::permissions("TOP10.TBL", fs::perms::owner_read | fs::perms::owner_write); }, nullptr,
                  -1, "", Left::NEW_TABLE,
                  [] { EXPECT_EQ(mode_of("TOP10.TBL"), fs::perms::owner_read | fs::perms::owner_write); }},
        SaveFault{"ReadOnlyTableStaysReadOnly", make_table_read_only, nullptr, -1, "", Left::NEW_TABLE,
                  [] { EXPECT_EQ(mode_of("TOP10.TBL"), fs::perms::owner_read | fs::perms::group_read |
                                                           fs::perms::others_read); }},
        SaveFault{"OwnerKeptForRoot",
                  [] {
                      if (::geteuid() == 0) {
                          ASSERT_EQ(::chown("TOP10.TBL", 4321, 4321), 0);
                      }
                  },
                  nullptr, -1, "", Left::NEW_TABLE,
                  [] {
                      struct stat status {};
                      ::stat("TOP10.TBL", &status);
                      EXPECT_EQ(status.st_uid, ::geteuid() == 0 ? 4321u : ::geteuid());
                  },
                  true},
        SaveFault{"TableWithTwoNames",
                  [] {
                      fs::create_hard_link("TOP10.TBL", "backup.tbl");
                      remember_inode();
                  },
                  nullptr, -1, "", Left::NEW_TABLE,
                  [] {
                      expect_same_inode();
                      EXPECT_EQ(read_bytes("backup.tbl"), format_records(NEW_TABLE)) << "the names stay one file";
                  }},
        SaveFault{"WritableTableInReadOnlyFolder",
                  [] {
                      remember_inode();
                      make_folder_read_only();
                  },
                  nullptr, -1, "", Left::NEW_TABLE, expect_same_inode},
        // Root's table, writable by all, in root's sticky folder: no one else may replace it there.
        SaveFault{"OthersTableInAStickyFolder",
                  [] {
                      fs::permissions(".", fs::perms::all | fs::perms::sticky_bit);
                      fs::permissions("TOP10.TBL", fs::perms::owner_read | fs::perms::owner_write |
                                                       fs::perms::group_read | fs::perms::group_write |
                                                       fs::perms::others_read | fs::perms::others_write);
                      if (::geteuid() == 0) {
                          ASSERT_EQ(::chown(".", 0, 0), 0);
                          ASSERT_EQ(::chown("TOP10.TBL", 0, 0), 0);
                      }
                      remember_inode();
                  },
                  nullptr, -1, "", Left::NEW_TABLE,
                  [] {
                      if (::geteuid() == 0) expect_same_inode();
                  }},
        SaveFault{"ReadOnlyTableInReadOnlyFolder",
                  [] {
                      make_table_read_only();
                      make_folder_read_only();
                  },
                  nullptr, EXIT_FATAL, "Cannot save TOP10.TBL: Permission denied", Left::AS_IT_WAS, nullptr},
        SaveFault{"CutInPlaceWriteIsPutBack", make_folder_read_only, limit_file_size, EXIT_FATAL,
                  "Cannot save TOP10.TBL: File too large", Left::AS_IT_WAS, nullptr},
        SaveFault{"TableGoneIsMadeAgain", [] { fs::remove("TOP10.TBL"); }, nullptr, -1, "", Left::NEW_TABLE,
                  nullptr},
        SaveFault{"TableLinksToNothing",
                  [] {
                      fs::remove("TOP10.TBL");
                      fs::create_symlink("nowhere", "TOP10.TBL");
                  },
                  nullptr, EXIT_FATAL, "Cannot save TOP10.TBL: it is a link to a file that is not there",
                  Left::AS_IT_WAS, nullptr},
        SaveFault{"TableTurnedIntoAFifo",
                  [] {
                      fs::remove("TOP10.TBL");
                      ASSERT_EQ(::mkfifo("TOP10.TBL", 0666), 0);
                  },
                  nullptr, EXIT_FATAL, "Cannot save TOP10.TBL: not a regular file", Left::AS_IT_WAS, nullptr},
        SaveFault{"ForeignLinkToThePlayersTable", plant_foreign_link, nullptr, EXIT_FATAL, FOREIGN_LINK_MESSAGE,
                  Left::AS_IT_WAS, expect_victim_holds_the_old_table},
        SaveFault{"ForeignLinkToRootsTable",
                  [] {
                      plant_foreign_link();
                      if (::geteuid() == 0) {
                          ASSERT_EQ(::chown("victim", 0, 0), 0);
                          fs::permissions("victim", fs::perms::all);
                      }
                  },
                  nullptr, EXIT_FATAL, FOREIGN_LINK_MESSAGE, Left::AS_IT_WAS, expect_victim_holds_the_old_table},
        SaveFault{"ForeignLinkInTheChainOfThePlayersLink", plant_foreign_link_in_a_chain, nullptr, EXIT_FATAL,
                  "Cannot save TOP10.TBL: it leads through s/x, a link that neither the player nor the owner of what "
                  "it leads to made; it is not followed",
                  Left::AS_IT_WAS, expect_victim_holds_the_old_table},
        SaveFault{"LinkOfTheTablesOwnerIsFollowed",
                  [] {
                      plant_foreign_link();
                      if (::geteuid() == 0) {
                          ASSERT_EQ(::chown("victim", OTHER_USER, OTHER_USER), 0);
                          fs::permissions("victim", fs::perms::all);
                      }
                  },
                  nullptr, -1, "", Left::NEW_TABLE, [] { EXPECT_TRUE(fs::is_symlink("TOP10.TBL")); }},
        SaveFault{"StaleTemporariesOfThePlayerGo", plant_temporaries, nullptr, -1, "", Left::NEW_TABLE,
                  expect_only_the_stale_temporary_gone},
        SaveFault{"LockHeldByAnotherSave", [] { hold_lock(LOCK_EX); }, nullptr, EXIT_FATAL,
                  LOCK_WAIT_MESSAGE + "\nCannot save TOP10.TBL: another game or program held its lock for 10 s",
                  Left::AS_IT_WAS, let_go_of_the_lock},
        SaveFault{"SharedLockOfAReader", [] { hold_lock(LOCK_SH); }, nullptr, EXIT_FATAL,
                  LOCK_WAIT_MESSAGE + "\nCannot save TOP10.TBL: another game or program held its lock for 10 s",
                  Left::AS_IT_WAS, let_go_of_the_lock},
        SaveFault{"WindowClosedWhileWaitingForTheLock", [] { hold_lock(LOCK_EX); }, headless_request_quit,
                  EXIT_NORMAL, LOCK_WAIT_MESSAGE, Left::AS_IT_WAS, let_go_of_the_lock},
        SaveFault{"TableNoLongerInTheFormat", [] { write_bytes("TOP10.TBL", "a note of someone else's\n"); },
                  nullptr, EXIT_FATAL,
                  "Cannot save TOP10.TBL: not in the table's format: the data end at line 2, where the total of "
                  "place 1 should be",
                  Left::AS_IT_WAS, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills the file system of the working directory until no byte more fits.
void fill_file_system(const std::filesystem::path&) {
    std::ofstream filler("filler", std::ios::binary);
    const std::string block(4096, 'f');
    // The stream turns false at the first write that fails, which ends the loop. With pages of 4
    // KiB the 64 KiB of the tmpfs hold 16 blocks, and the table already takes at least one.
    while (filler.write(block.data(), block.size())) {
    }
}

void remount_read_only(const std::filesystem::path& folder) {
    // With MS_REMOUNT the source and the type are ignored and may be null. The change to read-only
    // is refused while a file there is open for writing, so the table must have been closed
    // before.
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
}

// prepare gets the mount point because the remount needs its path. reason is the system's error
// text, appended to the common start of the message.
struct MountFault {
    const char* name;
    void (*prepare)(const std::filesystem::path& folder);
    const char* reason;
};

// Mounts a tmpfs over the scratch folder in the test process itself, so it needs the right to
// mount and skips without it. The new mount namespace stays in force for the rest of this process.
class SaveOnTmpfs : public FreshRun, public ::testing::WithParamInterface<MountFault> {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        end_runs_after(60);
        // A private mount namespace: the tmpfs is gone with this process, whatever happens.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "no right to mount here: " << std::strerror(errno);
        if (::mount("zelmaro-test", folder.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "no tmpfs here: " << std::strerror(errno);
        // Set only after the mount succeeded. TearDown also runs after a skip in SetUp and must
        // not unmount anything then.
        mounted = true;
        std::filesystem::current_path(folder.path());   // into the tmpfs, not the folder beneath it
    }
    void TearDown() override {
        if (!mounted) return;
        // The process leaves the tmpfs before the unmount. MNT_DETACH takes it out of the tree
        // even if something still uses it, so the plain folder beneath is visible again when
        // ScratchFolder is destroyed.
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        ::umount2(folder.path().c_str(), MNT_DETACH);
    }
    ScratchFolder folder;
    bool mounted = false;
};

TEST_P(SaveOnTmpfs, EndsWithTheMessageAndKeepsTheOldTable) {
    const std::string old_bytes = format_records(table_named("OLD"));
    write_bytes("TOP10.TBL", old_bytes);
    // Makes sure that the whole old table fitted into the small file system before the fault is
    // set up; otherwise the later comparison would prove nothing.
    ASSERT_EQ(read_bytes("TOP10.TBL"), old_bytes);
    GetParam().prepare(folder.path());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(set_screen_mode(12));
    // Queued in advance, because the test cannot press a key while it is inside
    // run_to_program_end.
    headless_push_key("x");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end([] { save_records(table_named("NEW")); }), EXIT_FATAL);
    // The same text is expected on standard error, with a newline, and on the screen from row 1,
    // column 1.
    const std::string expected = std::string("Cannot save TOP10.TBL: ") + GetParam().reason;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected + "\n");
    EXPECT_TRUE(text_shows(1, 1, expected, 15));
    EXPECT_EQ(read_bytes("TOP10.TBL"), old_bytes);
    // Equal bytes are not the whole check: the table must also load in this process, with the full
    // or read-only file system still mounted.
    load_records();
    EXPECT_EQ(record_table[0].record_name, "OLD0") << "the old table still loads";
}

INSTANTIATE_TEST_SUITE_P(
    Records, SaveOnTmpfs,
    ::testing::Values(MountFault{"Full", fill_file_system, "No space left on device"},
                      MountFault{"ReadOnly", remount_read_only, "Read-only file system"}),
    name_field);

}  // namespace
