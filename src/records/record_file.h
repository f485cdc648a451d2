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

// The table read from the file's bytes by the reading rules; nothing when the data end before
// the twentieth item.
std::optional<RecordTable> parse_records(std::string_view bytes);
// The file's bytes for a table: 20 lines ended by CR LF, names and totals in place order.
std::string format_records(const RecordTable& entries);

// True when the current directory holds the record file, under any case of its name.
bool record_file_present();
// Fills record_table from the file in the current directory; a missing or short file is the
// record-file failure.
void load_records();
// Replaces the file by the entries; the old file stays whole unless the new one is complete.
// A failure ends the program with a message naming the file and the reason.
void save_records(const RecordTable& entries);
