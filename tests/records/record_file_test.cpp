// The record file: the reader on the layouts a file can have, the writer's exact bytes, the
// case-blind file name, and a save that fails without harming the old table.
#include "records/record_file.h"
#include "records/record_save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <random>

#include "screen_probe.h"
#include "services/input_clock.h"
#include "services/program_end.h"
#include "test_support.h"

// Ten places with names P1..P10 and totals 100, 200, ... 1000, as the writer lays them out.
static std::string ten_places(const std::string& line_end = "\r\n") {
    std::string bytes;
    for (int place = 1; place <= 10; ++place)
        bytes += "P" + std::to_string(place) + line_end + " " + std::to_string(100 * place) + " " + line_end;
    return bytes;
}

static RecordTable ten_places_table() {
    RecordTable table;
    for (int place = 1; place <= 10; ++place) table[place - 1] = {"P" + std::to_string(place), 100.0 * place};
    return table;
}

// What a reader case expects: nothing (the record-file failure), or the first places that
// differ from the ten-place table and whether the rest is that table.
struct ReadCase {
    const char* name;
    std::string bytes;
    bool readable;
    std::vector<RecordEntry> first_places;   // compared from place 1
};

class Reader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reader, ReadsItems) {
    const ReadCase& c = GetParam();
    const std::optional<RecordTable> table = parse_records(c.bytes);
    ASSERT_EQ(table.has_value(), c.readable);
    if (!table) return;
    RecordTable expected = ten_places_table();
    for (size_t i = 0; i < c.first_places.size(); ++i) expected[i] = c.first_places[i];
    for (int place = 1; place <= 10; ++place) {
        EXPECT_EQ((*table)[place - 1].record_name, expected[place - 1].record_name) << "place " << place;
        EXPECT_EQ((*table)[place - 1].record_steps, expected[place - 1].record_steps) << "place " << place;
    }
}

// The ten-place table read one item late: each name is the total line before it.
static std::vector<RecordEntry> shifted_by_one(const std::string& first_name) {
    std::vector<RecordEntry> places = {{first_name, 0}};
    for (int place = 2; place <= 10; ++place) places.push_back({std::to_string(100 * (place - 1)) + " ", 0});
    return places;
}

// Place 1's quoted name took in the lines of place 2: every later place moves up by one.
static std::vector<RecordEntry> swallowed_place_2() {
    std::vector<RecordEntry> places = {{"Q\r\n 100 \r\nP2", 200}};
    for (int place = 3; place <= 11; ++place) places.push_back({"P" + std::to_string(place), 100.0 * place});
    return places;
}

static std::string replace_first(std::string bytes, const std::string& from, const std::string& to) {
    return bytes.replace(bytes.find(from), from.size(), to);
}

static std::string without_last_line(const std::string& bytes) {
    return bytes.substr(0, bytes.rfind("\r\n", bytes.size() - 3) + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Reader,
    ::testing::Values(
        ReadCase{"WrittenLayout", ten_places(), true, {}},
        ReadCase{"ExtraLinesIgnored", ten_places() + "Extra\r\n 5 \r\nmore", true, {}},
        ReadCase{"NineteenLines", without_last_line(ten_places()), false, {}},
        ReadCase{"LastLineWithoutEnd", ten_places().substr(0, ten_places().size() - 2), true, {}},
        ReadCase{"Empty", "", false, {}},
        ReadCase{"LineFeedsOnly", ten_places("\n"), true, {}},
        ReadCase{"LeadingBlanksDropped", replace_first(ten_places(), "P1\r\n", "   ABC\r\n"), true, {{"ABC", 100}}},
        ReadCase{"InnerAndTrailingBlanksKept", replace_first(ten_places(), "P1\r\n", "A B  \r\n"), true,
                 {{"A B  ", 100}}},
        ReadCase{"BareDigits", replace_first(ten_places(), " 100 \r\n", "812\r\n"), true, {{"P1", 812}}},
        ReadCase{"QuotedNameWithComma", replace_first(ten_places(), "P1\r\n", "\"A,B\"\r\n"), true,
                 {{"A,B", 100}}},
        ReadCase{"QuotedNameKeepsLeadingBlank", replace_first(ten_places(), "P1\r\n", "\" AB\"\r\n"), true,
                 {{" AB", 100}}},
        // The comma cuts the name; its remainder is read as the total and every item shifts.
        ReadCase{"CommaInNameShifts", replace_first(ten_places(), "P1\r\n", "A,B\r\n"), true, shifted_by_one("A")},
        // A name in quotes reaches up to the next quote, lines and all.
        ReadCase{"QuoteSwallowsLines", replace_first(replace_first(ten_places(), "P1", "\"Q"), "P2\r\n", "P2\"\r\n"),
                 false, {}},
        ReadCase{"QuoteSwallowsLinesThenExtraLines",
                 replace_first(replace_first(ten_places(), "P1", "\"Q"), "P2\r\n", "P2\"\r\n") + "P11\r\n 1100 \r\n",
                 true, swallowed_place_2()},
        ReadCase{"CtrlZEndsTheData", replace_first(ten_places(), "P10", "\x1aP10"), false, {}},
        ReadCase{"CtrlZAfterTwentyItems", ten_places() + "\x1a garbage", true, {}},
        ReadCase{"TotalWithFraction", replace_first(ten_places(), " 100 ", " .25 "), true, {{"P1", 0.25}}},
        ReadCase{"NegativeTotal", replace_first(ten_places(), " 100 ", "-1 "), true, {{"P1", -1}}},
        ReadCase{"TotalWithPlus", replace_first(ten_places(), " 100 ", "+7"), true, {{"P1", 7}}},
        ReadCase{"TotalWithTwoSignsIsZero", replace_first(ten_places(), " 100 ", "+-7"), true, {{"P1", 0}}},
        ReadCase{"TotalNotANumberIsZero", replace_first(ten_places(), " 100 ", "abc"), true, {{"P1", 0}}},
        ReadCase{"TotalDigitsThenLetters", replace_first(ten_places(), " 100 ", "12ab"), true, {{"P1", 12}}},
        // Beyond what a single-precision number holds: the largest one, which sorts last.
        ReadCase{"TotalOverflowIsTheLargestSingle", replace_first(ten_places(), " 100 ", "1e999"), true,
                 {{"P1", std::numeric_limits<float>::max()}}},
        ReadCase{"TotalBeyondSingleIsTheLargestSingle", replace_first(ten_places(), " 100 ", "1e300"), true,
                 {{"P1", std::numeric_limits<float>::max()}}},
        ReadCase{"NegativeOverflowIsTheLowestSingle", replace_first(ten_places(), " 100 ", "-1e999"), true,
                 {{"P1", -std::numeric_limits<float>::max()}}},
        ReadCase{"TotalUnderflowIsZero", replace_first(ten_places(), " 100 ", "1e-999"), true, {{"P1", 0}}},
        ReadCase{"TotalBelowSingleIsZero", replace_first(ten_places(), " 100 ", "1e-50"), true, {{"P1", 0}}},
        ReadCase{"TotalWithExponent", replace_first(ten_places(), " 100 ", "1.5E+03"), true, {{"P1", 1500}}},
        ReadCase{"EmptyTotalLineIsZero", replace_first(ten_places(), " 100 ", ""), true, {{"P1", 0}}},
        ReadCase{"TabsAndQuotesAfterTotal", replace_first(ten_places(), " 100 \r\n", " 100\t\"\r\n"), true, {}},
        ReadCase{"CommaSeparatedItems", "A,1,B,2\r\n" + ten_places().substr(ten_places().find("P3")), true,
                 {{"A", 1}, {"B", 2}}}),
    name_field);

// At most 255 characters make one item; the rest of a long name becomes the next item.
TEST(RecordReader, LongNameIsCutAt255) {
    const std::string long_name = std::string(255, 'N') + "123";
    const std::optional<RecordTable> table = parse_records(replace_first(ten_places(), "P1\r\n", long_name + "\r\n"));
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[0].record_name, std::string(255, 'N'));
    EXPECT_EQ((*table)[0].record_steps, 123);
    EXPECT_EQ((*table)[1].record_name, "100 ") << "the items after it shift by one";
    EXPECT_EQ((*table)[1].record_steps, 0);
}

TEST(RecordWriter, WritesTheLayoutByteForByte) {
    RecordTable table;
    table[0] = {"ABC", 812};
    const std::string bytes = format_records(table);
    EXPECT_EQ(bytes.substr(0, 12), std::string("ABC\r\n 812 \r\n"));
    EXPECT_EQ(bytes.substr(12, 10), std::string("\r\n 5000 \r\n")) << "an empty place";
    EXPECT_EQ(format_records(ten_places_table()), ten_places());
}

TEST(RecordWriter, ShippedTableKeepsItsBytes) {
    const std::string shipped = read_bytes(source_path("data/TOP10.TBL"));
    const std::optional<RecordTable> table = parse_records(shipped);
    ASSERT_TRUE(table);
    EXPECT_EQ(format_records(*table), shipped);
    int filled = 0;
    for (const RecordEntry& entry : *table) {
        EXPECT_FALSE(entry.record_name.empty());
        EXPECT_TRUE(entry.record_steps == EMPTY_TOTAL || (entry.record_steps >= 2400 && entry.record_steps <= 4900));
        filled += entry.record_steps < EMPTY_TOTAL;
    }
    EXPECT_GT(filled, 0);
    for (int place = 1; place < 10; ++place) EXPECT_LE((*table)[place - 1].record_steps, (*table)[place].record_steps);
}

// A total no single-precision number holds is written back as it read: the largest one stays
// the largest (after the table, not first), one too small stays 0, and so again at the next save.
TEST(RecordWriter, TotalsBeyondASingleAreWrittenAsTheyRead) {
    const std::string bytes = replace_first(replace_first(ten_places(), " 100 ", "1e999"), " 1000 ", "1e-999");
    const std::optional<RecordTable> table = parse_records(bytes);
    ASSERT_TRUE(table);
    const std::string written = format_records(*table);
    EXPECT_EQ(written.substr(0, 20), "P1\r\n 3.402823E+38 \r\n");
    EXPECT_NE(written.find("P10\r\n 0 \r\n"), std::string::npos) << written;
    const std::optional<RecordTable> again = parse_records(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(format_records(*again), written);
    EXPECT_GE((*again)[0].record_steps, EMPTY_TOTAL) << "sorts last, like an empty place";
}

// Names the line cannot carry as they stand come back whole through the quote rule.
TEST(RecordWriter, AwkwardNamesRoundTrip) {
    RecordTable table = ten_places_table();
    const std::string names[] = {"A,B", " lead", "   ", ",", to_cp866("Ёжик-Ъ"), "tail  ", "", "x\"y",
                                 "a\r\nb", "\t tab"};
    for (int i = 0; i < 10; ++i) table[i].record_name = names[i];
    const std::string bytes = format_records(table);
    EXPECT_EQ(bytes.substr(0, 7), "\"A,B\"\r\n");
    const std::optional<RecordTable> back = parse_records(bytes);
    ASSERT_TRUE(back);
    for (int i = 0; i < 10; ++i) EXPECT_EQ((*back)[i].record_name, names[i]) << i;
    EXPECT_TRUE(*back == table);
}

// Whatever the reader makes of a file, writing it and reading it again gives the same table.
TEST(RecordWriter, ReadWriteReadIsStable) {
    std::mt19937 random(2024);
    const std::string alphabet = std::string("AB ,\"\r\n\t\x1a") + to_cp866("Жё") + "0123456789.-E";
    int readable = 0;
    for (int run = 0; run < 3000; ++run) {
        std::string bytes = ten_places();
        for (int change = 0; change < 6; ++change)
            bytes[random() % bytes.size()] = alphabet[random() % alphabet.size()];
        const std::optional<RecordTable> first = parse_records(bytes);
        if (!first) continue;
        ++readable;
        const std::optional<RecordTable> second = parse_records(format_records(*first));
        ASSERT_TRUE(second) << bytes;
        for (int i = 0; i < 10; ++i) ASSERT_EQ((*second)[i].record_name, (*first)[i].record_name) << bytes;
        ASSERT_EQ(format_records(*second), format_records(*first)) << bytes;
    }
    EXPECT_GT(readable, 1000);
}

class RecordFile : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        end_runs_after(60);
    }
    ScratchFolder folder;
};

TEST_F(RecordFile, FoundWithoutRegardToCase) {
    write_bytes("top10.tbl", ten_places());
    load_records();
    EXPECT_EQ(record_table[9].record_name, "P10");
    RecordTable table = ten_places_table();
    table[0].record_name = "NEW";
    save_records(table);
    EXPECT_EQ(read_bytes("top10.tbl"), format_records(table)) << "the file keeps its own spelling";
    EXPECT_FALSE(std::filesystem::exists("TOP10.TBL"));
}

TEST_F(RecordFile, ExactNameComesFirst) {
    write_bytes("Top10.tbl", replace_first(ten_places(), "P1", "MIXED"));
    write_bytes("TOP10.TBL", replace_first(ten_places(), "P1", "EXACT"));
    load_records();
    EXPECT_EQ(record_table[0].record_name, "EXACT");
}

TEST_F(RecordFile, SaveReplacesTheWholeFile) {
    write_bytes("TOP10.TBL", ten_places() + "old extra lines\r\n1\r\n");
    load_records();
    save_records(record_table);
    EXPECT_EQ(read_bytes("TOP10.TBL"), ten_places()) << "exactly 20 lines after a save";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left beside it";
}

TEST_F(RecordFile, LoadDoesNotChangeTheFile) {
    write_bytes("TOP10.TBL", ten_places("\n"));
    load_records();
    EXPECT_EQ(read_bytes("TOP10.TBL"), ten_places("\n"));
}

// Files in the way of start-up: each is the record-file failure at once, the path and the reason
// on the second line of standard error, and the file is left as it was. The reading runs in a
// child process of an unprivileged user, which a hang or a crash cannot take down with the tests.
struct HostileFile {
    const char* name;
    void (*plant)();   // puts it in the place of TOP10.TBL
    std::string reason;
};

static std::ostream& operator<<(std::ostream& out, const HostileFile& file) { return out << file.name; }

class HostileRecordFile : public RecordFile, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileRecordFile, IsTheRecordFailureWithItsReason) {
    GetParam().plant();
    const std::string before = file_state("TOP10.TBL");
    const ChildRun run = run_in_child(load_records);
    EXPECT_EQ(run.signal, 0) << "neither a crash nor a hang";
    EXPECT_EQ(run.exit_status, EXIT_FATAL);
    EXPECT_EQ(run.error_output, "Good file TOP10.TBL not found !!!\nzelmaro: " +
                                    (folder.path() / "TOP10.TBL").string() + ": " + GetParam().reason + "\n");
    EXPECT_EQ(file_state("TOP10.TBL"), before);
}

static const std::string MISSING =
    "missing (start the game in the folder that holds it, or give --user-data or --data-dir DIR for a folder of "
    "its own that gets the shipped table)";

static void write_sparse(off_t size) {
    write_bytes("TOP10.TBL", ten_places());
    ASSERT_EQ(::truncate("TOP10.TBL", size), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Records, HostileRecordFile,
    ::testing::Values(
        HostileFile{"Missing", [] {}, MISSING},
        HostileFile{"LinkToNothing", [] { std::filesystem::create_symlink("nowhere", "TOP10.TBL"); }, MISSING},
        HostileFile{"LinkToItself", [] { std::filesystem::create_symlink("TOP10.TBL", "TOP10.TBL"); },
                    "unreadable: Too many levels of symbolic links"},
        HostileFile{"Folder", [] { std::filesystem::create_directory("TOP10.TBL"); }, "not a regular file"},
        HostileFile{"Fifo", [] { ASSERT_EQ(::mkfifo("TOP10.TBL", 0666), 0); }, "not a regular file"},
        HostileFile{"LinkToEndlessDevice", [] { std::filesystem::create_symlink("/dev/zero", "TOP10.TBL"); },
                    "not a regular file"},
        HostileFile{"LinkToEmptyDevice", [] { std::filesystem::create_symlink("/dev/null", "TOP10.TBL"); },
                    "not a regular file"},
        HostileFile{"Huge", [] { write_sparse(off_t{1} << 32); }, "too large: more than 65536 bytes"},
        HostileFile{"OneByteTooMany", [] { write_sparse(RECORD_FILE_LIMIT + 1); },
                    "too large: more than 65536 bytes"},
        HostileFile{"Unreadable",
                    [] {
                        write_bytes("TOP10.TBL", ten_places());
                        std::filesystem::permissions("TOP10.TBL", std::filesystem::perms::none);
                    },
                    "unreadable: Permission denied"},
        HostileFile{"Empty", [] { write_bytes("TOP10.TBL", ""); },
                    "not in the table's format: the data end at line 1, where the name of place 1 should be"},
        HostileFile{"NineteenLines", [] { write_bytes("TOP10.TBL", without_last_line(ten_places())); },
                    "not in the table's format: the data end at line 20, where the total of place 10 should be"},
        HostileFile{"CtrlZInLine19", [] { write_bytes("TOP10.TBL", replace_first(ten_places(), "P10", "\x1a")); },
                    "not in the table's format: the data end at line 19, where the name of place 10 should be"}),
    name_field);

// The cap leaves room: a table padded with further lines up to the cap still loads.
TEST_F(RecordFile, TableUpToTheCapLoads) {
    std::string bytes = ten_places() + "padding\r\n";
    bytes += std::string(RECORD_FILE_LIMIT - bytes.size(), 'x');
    write_bytes("TOP10.TBL", bytes);
    load_records();
    EXPECT_TRUE(record_table == ten_places_table());
}
