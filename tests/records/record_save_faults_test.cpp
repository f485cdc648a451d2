// Saves onto a real file system that is full or read-only: the program ends with its one-line
// message and the old table stays whole. Each case mounts a small tmpfs over its scratch folder
// in a mount namespace of its own; where mounting is not allowed the cases are skipped.
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../shell/screen_probe.h"
#include "records/record_file.h"
#include "shell/program_flow.h"
#include "test_support.h"

namespace {

RecordTable table_named(const std::string& prefix) {
    RecordTable table;
    for (int place = 0; place < RECORD_PLACES; ++place)
        table[place] = {prefix + std::to_string(place), 100.0 * place};
    return table;
}

// Fills the file system of the working directory until no byte more fits.
void fill_file_system(const std::filesystem::path&) {
    std::ofstream filler("filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
}

void remount_read_only(const std::filesystem::path& folder) {
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
}

struct MountFault {
    const char* name;
    void (*prepare)(const std::filesystem::path& folder);
    const char* reason;
};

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
        mounted = true;
        std::filesystem::current_path(folder.path());   // into the tmpfs, not the folder beneath it
    }
    void TearDown() override {
        if (!mounted) return;
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        ::umount2(folder.path().c_str(), MNT_DETACH);
    }
    ScratchFolder folder;
    bool mounted = false;
};

TEST_P(SaveOnTmpfs, EndsWithTheMessageAndKeepsTheOldTable) {
    const std::string old_bytes = format_records(table_named("OLD"));
    write_bytes("TOP10.TBL", old_bytes);
    ASSERT_EQ(read_bytes("TOP10.TBL"), old_bytes);
    GetParam().prepare(folder.path());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(set_screen_mode(12));
    headless_push_key("x");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_to_program_end([] { save_records(table_named("NEW")); }), EXIT_FATAL);
    const std::string expected = std::string("Cannot save TOP10.TBL: ") + GetParam().reason;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected + "\n");
    EXPECT_TRUE(text_shows(1, 1, expected, 15));
    EXPECT_EQ(read_bytes("TOP10.TBL"), old_bytes);
    load_records();
    EXPECT_EQ(record_table[0].record_name, "OLD0") << "the old table still loads";
}

INSTANTIATE_TEST_SUITE_P(
    Records, SaveOnTmpfs,
    ::testing::Values(MountFault{"Full", fill_file_system, "No space left on device"},
                      MountFault{"ReadOnly", remount_read_only, "Read-only file system"}),
    name_field);

}  // namespace
