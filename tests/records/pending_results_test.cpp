// Results kept beside the table while another held its lock: kept and read back whole, taken by
// one process at a time, removed only once entered, and nothing but the player's own regular
// files of the table's form taken.
#include "records/pending_results.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace fs = std::filesystem;

class PendingResults : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("zelmaro_pending_" + std::to_string(getpid()));
    std::string table = (folder / "TOP10.TBL").string();
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(PendingResults, AKeptResultIsTakenOnceAndGoesOnlyWhenEntered) {
    const RecordEntry result{"\x80\xa2\xe2\xae", 1234};
    std::string kept, reason;
    ASSERT_TRUE(keep_pending_result(table, result, &kept, &reason)) << reason;
    EXPECT_EQ(kept, table + ".zelmaro-pending-" + std::to_string(getpid()) + "-1");
    EXPECT_TRUE(has_pending_results(table));

    std::vector<PendingResult> taken = take_pending_results(table);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].result, result);
    EXPECT_TRUE(take_pending_results(table).empty()) << "one being entered is no other save's";
    release_pending_results(&taken, false);
    EXPECT_TRUE(fs::exists(kept)) << "a save that failed leaves it for the next";

    taken = take_pending_results(table);
    ASSERT_EQ(taken.size(), 1u);
    testing::internal::CaptureStderr();
    release_pending_results(&taken, true);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is now in the table"), std::string::npos);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(has_pending_results(table));
}

TEST_F(PendingResults, FilesOfAnotherFormAndLinksAreNotTaken) {
    std::ofstream(table + ".zelmaro-pending-1-1") << "no table\r\n";
    const RecordEntry result{"A", 10};
    std::string kept, reason;
    ASSERT_TRUE(keep_pending_result((folder / "elsewhere").string(), result, &kept, &reason)) << reason;
    fs::create_symlink(kept, table + ".zelmaro-pending-1-2");
    // A whole table of the player's still on its way to a pending name (left by a killed save).
    fs::copy_file(kept, table + ".zelmaro-pending-1-3.zelmaro-save-1-1");
    EXPECT_TRUE(take_pending_results(table).empty());
    EXPECT_TRUE(fs::exists(table + ".zelmaro-pending-1-1")) << "what is not taken stays";
}

// Another user's result in a shared folder waits for that user: it is not the player's to remove.
TEST_F(PendingResults, AnotherUsersResultIsNotTaken) {
    std::string kept, reason;
    ASSERT_TRUE(keep_pending_result(table, RecordEntry{"A", 10}, &kept, &reason)) << reason;
    fs::permissions(kept, fs::perms::all);
    fs::permissions(folder, fs::perms::all);
    hand_to_child(folder);
    const ChildRun run = run_in_child([this] { std::exit(take_pending_results(table).empty() ? 0 : 1); });
    EXPECT_EQ(run.exit_status, 0) << run.error_output;
    EXPECT_TRUE(fs::exists(kept));
}
