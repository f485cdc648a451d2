// The record table of the run and the file TOP10.TBL: finding it without regard to case, the
// item reader, the line writer, and reading the file with a cap and a reason for every refusal.
#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "services/screen.h"
#include "services/program_end.h"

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

// The longest leading decimal number of the item; what does not convert reads as 0, since the
// conversion raises no error.
static double to_number(std::string_view item) {
    const bool plus = !item.empty() && item.front() == '+';
    if (plus) item.remove_prefix(1);   // "+-1" is no number
    size_t length = !plus && !item.empty() && item.front() == '-' ? 1 : 0;
    const auto skip_digits = [&] {
        const size_t start = length;
        while (length < item.size() && item[length] >= '0' && item[length] <= '9') ++length;
        return length > start;
    };
    bool digits = skip_digits();
    if (length < item.size() && item[length] == '.') {
        ++length;
        digits = skip_digits() || digits;
    }
    if (!digits) return 0;
    if (length < item.size() && (item[length] == 'E' || item[length] == 'e')) {
        const size_t mantissa = length++;
        if (length < item.size() && (item[length] == '+' || item[length] == '-')) ++length;
        if (!skip_digits()) length = mantissa;
    }
    return to_single_range(std::strtod(std::string(item.substr(0, length)).c_str(), nullptr));
}

static double read_total(std::string_view& in) { return to_number(take_item(in, " ,\r\n")); }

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

bool read_record_bytes(int fd, std::string* bytes, std::string* reason) {
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        *reason = std::string("unreadable: ") + std::strerror(errno);
        return false;
    }
    // A FIFO or a device could block or never end; a folder has no bytes to give.
    if (!S_ISREG(status.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    bytes->clear();
    char block[4096];
    for (;;) {
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            *reason = std::string("unreadable: ") + std::strerror(errno);
            return false;
        }
        if (count == 0) return true;
        bytes->append(block, static_cast<size_t>(count));
        if (bytes->size() > RECORD_FILE_LIMIT) {
            *reason = "too large: more than " + std::to_string(RECORD_FILE_LIMIT) + " bytes";
            return false;
        }
    }
}

bool read_record_file(const std::string& path, std::string* bytes, std::string* reason) {
    // Opened without waiting, so a FIFO is refused at once rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = errno == ENOENT ? "missing" : std::string("unreadable: ") + std::strerror(errno);
        return false;
    }
    const bool read = read_record_bytes(fd, bytes, reason);
    ::close(fd);
    return read;
}

std::string foreign_link_fault(const std::string& name) {
    struct stat link, file;
    if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == ::geteuid()) return "";
    if (::stat(name.c_str(), &file) != 0 || file.st_uid == link.st_uid) return "";
    return "it is a link that neither the player nor the owner of the file it leads to made; it is not followed";
}

// The record-file failure unless the table loads; `before_reason` goes in front of the reason.
static void load_records_or_fail(std::string_view before_reason) {
    const std::optional<std::string> name = find_record_file();
    std::string bytes, reason = "missing";
    std::optional<RecordTable> table;
    if (name) {
        reason = foreign_link_fault(*name);
        if (reason.empty() && read_record_file(*name, &bytes, &reason)) table = parse_records(bytes, &reason);
    }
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
