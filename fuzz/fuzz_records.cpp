// Fuzzes the record file reader: any bytes either read as ten places or are the record-file
// failure, whatever was read is written and read back unchanged, and every table of names the
// name entry can produce survives the writer and the reader exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "records/record_file.h"

constexpr size_t ITEM_LIMIT = 255;
constexpr size_t NAME_LENGTH = 8;

static bool same_names(const RecordTable& a, const RecordTable& b) {
    for (int place = 0; place < RECORD_PLACES; ++place)
        if (a[place].record_name != b[place].record_name) return false;
    return true;
}

// The reader on the raw bytes.
static void check_reader(std::string_view bytes) {
    const std::optional<RecordTable> table = parse_records(bytes);
    if (!table) return;   // the record-file failure
    for (const RecordEntry& entry : *table)
        if (entry.record_name.size() > ITEM_LIMIT) std::abort();
    const std::string written = format_records(*table);
    const std::optional<RecordTable> back = parse_records(written);
    if (!back || !same_names(*table, *back) || format_records(*back) != written) std::abort();
}

// Ten places built from the bytes as the name entry builds names: printable code page 866
// characters other than the quote, up to 8 of them, "No Name" for none; totals 0 to 4999.
static void check_writer(std::string_view bytes) {
    RecordTable table;
    for (RecordEntry& entry : table) {
        std::string name;
        while (!bytes.empty() && bytes.front() != '\n' && name.size() < NAME_LENGTH) {
            const unsigned char code = static_cast<unsigned char>(bytes.front());
            if (code >= 32 && code != 127 && code != '"') name += static_cast<char>(code);
            bytes.remove_prefix(1);
        }
        if (!bytes.empty()) bytes.remove_prefix(1);
        entry.record_name = name.empty() ? "No Name" : name;
        entry.record_steps = static_cast<double>((name.size() * 977 + bytes.size() * 31) % 5000);
    }
    const std::optional<RecordTable> back = parse_records(format_records(table));
    if (!back || !(*back == table)) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_reader(bytes);
    check_writer(bytes);
    return 0;
}
