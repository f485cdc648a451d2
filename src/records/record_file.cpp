// The record table of the run and the file TOP10.TBL: finding it without regard to case, the
// item reader, the line writer, and reading the file with a cap and a reason for every refusal.
#include "records/record_file.h"


#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "common/kept_file.h"
#include "common/numbers.h"
#include "common/regular_file.h"
#include "services/fatal_failure.h"
#include "services/format_number.h"

RecordTable record_table;

constexpr size_t ITEM_LIMIT = 255;
constexpr char END_OF_FILE = 26;   // Ctrl-Z ends the data wherever it stands

static void skip_blanks(std::string_view& in) {
    while (!in.empty() && in.front() == ' ') in.remove_prefix(1);
}

// Takes up to ITEM_LIMIT characters before the first stop character; the rest stays in `in`.
static std::string take_item(std::string_view& in, std::string_view stops) {
    size_t length = 0;
    while (length < in.size() && length < ITEM_LIMIT && stops.find(in[length]) == std::string_view::npos)
        ++length;
    std::string item(in.substr(0, length));
    in.remove_prefix(length);
    return item;
}

// After an item: blanks, tabs and quotes go, then a comma, a CR with its LFs, or an LF with its
// CRs and LFs closes the item. Anything else starts the next item.
static void close_item(std::string_view& in) {
    while (!in.empty() && (in.front() == ' ' || in.front() == '\t' || in.front() == '"')) in.remove_prefix(1);
    if (in.empty()) return;
    const char first = in.front();
    if (first != ',' && first != '\r' && first != '\n') return;
    in.remove_prefix(1);
    if (first == '\r')
        while (!in.empty() && in.front() == '\n') in.remove_prefix(1);
    if (first == '\n')
        while (!in.empty() && (in.front() == '\r' || in.front() == '\n')) in.remove_prefix(1);
}

static std::string read_name(std::string_view& in) {
    if (in.front() != '"') return take_item(in, ",\r\n");
    in.remove_prefix(1);
    return take_item(in, "\"");   // the closing quote goes with the blanks after the item
}

// A total as a single-precision number holds it: beyond the largest one it is the largest (so it
// sorts last, like an empty place), below the smallest one it is 0.
static double to_single_range(double value) {
    constexpr double LARGEST = std::numeric_limits<float>::max();
    if (std::fabs(value) > LARGEST) return std::copysign(LARGEST, value);
    if (std::fabs(value) < std::numeric_limits<float>::denorm_min()) return 0;
    return value;
}

static double read_total(std::string_view& in) { return to_single_range(leading_number(take_item(in, " ,\r\n"))); }

// The line at which `rest`, the unread end of `bytes`, begins: a line ends in LF, or in a CR
// that no LF follows.
static int line_of(std::string_view bytes, std::string_view rest) {
    const std::string_view read = bytes.substr(0, bytes.size() - rest.size());
    int line = 1;
    for (size_t i = 0; i < read.size(); ++i)
        line += read[i] == '\n' || (read[i] == '\r' && (i + 1 == read.size() || read[i + 1] != '\n'));
    return line;
}

std::optional<RecordTable> parse_records(std::string_view bytes, std::string* fault) {
    bytes = bytes.substr(0, bytes.find(END_OF_FILE));
    std::string_view rest = bytes;
    // Skips the blanks before an item; false, with the fault, when the data end there.
    const auto item_follows = [&](const char* item, int place) {
        skip_blanks(rest);
        if (!rest.empty()) return true;
        if (fault)
            *fault = "not in the table's format: the data end at line " + std::to_string(line_of(bytes, rest)) +
                     ", where the " + item + " of place " + std::to_string(place) + " should be";
        return false;
    };
    RecordTable table;
    for (int place = 1; place <= RECORD_PLACES; ++place) {
        RecordEntry& entry = table[place - 1];
        if (!item_follows("name", place)) return std::nullopt;
        entry.record_name = read_name(rest);
        close_item(rest);
        if (!item_follows("total", place)) return std::nullopt;
        entry.record_steps = read_total(rest);
        close_item(rest);
    }
    return table;
}

// A name the line cannot carry as it stands goes between double quotes, which the reader's
// quote rule reads back whole; every other name is written byte for byte.
static bool needs_quotes(const std::string& name) {
    return name.find_first_of(",\r\n") != std::string::npos || (!name.empty() && name.front() == ' ');
}

std::string format_records(const RecordTable& entries) {
    std::string bytes;
    for (const RecordEntry& entry : entries) {
        bytes += needs_quotes(entry.record_name) ? '"' + entry.record_name + '"' : entry.record_name;
        bytes += "\r\n" + format_number(entry.record_steps) + "\r\n";
    }
    return bytes;
}

static bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<std::string> find_record_file() {
    std::error_code error;
    if (std::filesystem::exists(RECORD_FILE_NAME, error)) return std::string(RECORD_FILE_NAME);
    std::optional<std::string> found;
    std::filesystem::directory_iterator entry(".", error), end;
    for (; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (same_ignoring_case(name, RECORD_FILE_NAME) && (!found || name < *found)) found = name;
    }
    return found;
}

bool record_file_present() { return find_record_file().has_value(); }

// The reason for a refused read, in the words of the record-file failure.
static bool read_or_say_why(FileRead read, std::string* reason) {
    switch (read.fault) {
        case FileFault::NONE: return true;
        case FileFault::CANNOT_OPEN:
            *reason = read.error_number == ENOENT ? "missing" : std::string("unreadable: ") + std::strerror(read.error_number);
            break;
        case FileFault::NOT_REGULAR: *reason = "not a regular file"; break;
        case FileFault::UNREADABLE: *reason = std::string("unreadable: ") + std::strerror(read.error_number); break;
        case FileFault::TOO_LARGE: *reason = "too large: more than " + std::to_string(RECORD_FILE_LIMIT) + " bytes"; break;
    }
    return false;
}

bool read_record_bytes(int fd, std::string* bytes, std::string* reason) {
    return read_or_say_why(read_regular_file(fd, RECORD_FILE_LIMIT, bytes), reason);
}

bool read_record_file(const std::string& path, std::string* bytes, std::string* reason) {
    return read_or_say_why(read_regular_file(path, RECORD_FILE_LIMIT, bytes), reason);
}

// The record-file failure unless the table loads; `before_reason` goes in front of the reason.
std::optional<RecordTable> read_records(const std::optional<std::string>& name, std::string* reason) {
    *reason = "missing";
    if (!name) return std::nullopt;
    *reason = foreign_link_fault(*name);
    std::string bytes;
    if (!reason->empty() || !read_record_file(*name, &bytes, reason)) return std::nullopt;
    return parse_records(bytes, reason);
}

static void load_records_or_fail(std::string_view before_reason) {
    const std::optional<std::string> name = find_record_file();
    std::string reason;
    const std::optional<RecordTable> table = read_records(name, &reason);
    if (table) {
        record_table = *table;
        return;
    }
    if (reason == "missing")
        reason += " (start the game in the folder that holds it, or give --user-data or --data-dir DIR for a "
                  "folder of its own that gets the shipped table)";
    std::error_code ignored;
    fatal_error(Failure::RECORD_FILE,
                (std::filesystem::current_path(ignored) / name.value_or(std::string(RECORD_FILE_NAME))).string() +
                    ": " + std::string(before_reason) + reason);
}

void load_records() { load_records_or_fail(""); }

void reload_saved_records() { load_records_or_fail("saved, then not readable: "); }
