// The record table and its file TOP10.TBL: the reader, the writer and the byte layout.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

constexpr int RECORD_PLACES = 10;
constexpr double EMPTY_TOTAL = 5000;

struct RecordEntry {
    std::string record_name;   // code page 866 bytes
    double record_steps = EMPTY_TOTAL;

    bool operator==(const RecordEntry&) const = default;
};

using RecordTable = std::array<RecordEntry, RECORD_PLACES>;

extern RecordTable record_table;

// The file's name as the messages spell it; it is found without regard to case.
constexpr std::string_view RECORD_FILE_NAME = "TOP10.TBL";

// The most the reader takes from the file: 20 lines of at most 255 characters fit many times.
constexpr size_t RECORD_FILE_LIMIT = 64 * 1024;

// The table read from the file's bytes by the reading rules; nothing when the data end before
// the twentieth item, with the line and the item in *fault.
std::optional<RecordTable> parse_records(std::string_view bytes, std::string* fault = nullptr);
// The file's bytes for a table: 20 lines ended by CR LF, names and totals in place order.
std::string format_records(const RecordTable& entries);

// The record file's name in the current directory: TOP10.TBL itself, else the first name that
// matches it without regard to case; nothing when there is none.
std::optional<std::string> find_record_file();
// True when the current directory holds the record file, under any case of its name.
bool record_file_present();
// The whole of an open regular file of at most RECORD_FILE_LIMIT bytes. False, with the reason
// in *reason ("not a regular file", "too large: ...", "unreadable: " and the system's words).
bool read_record_bytes(int fd, std::string* bytes, std::string* reason);
// read_record_bytes on the file at path, opened without waiting; the reason "missing" when
// there is no such file.
bool read_record_file(const std::string& path, std::string* bytes, std::string* reason);
// The table in the file of that name (as find_record_file gives it), through the same checks as
// at start: a foreign link, the capped read, the parse; nothing, with the reason, when refused.
std::optional<RecordTable> read_records(const std::optional<std::string>& name, std::string* reason);
// Fills record_table from the file in the current directory. A file that is missing, a foreign
// link, not a regular file, unreadable, too large or short of items is the record-file failure,
// with the path and the reason on standard error.
void load_records();
// load_records right after a save: a failure's reason says that the table was saved first.
void reload_saved_records();
