// The replay file's text: the head (format, program, language, table, start clock), the item
// tokens, the result and the name, written and read back.
//
// Tokens of the items, each "<gap><letter>...": "5t" the clock one tick on, "5t3" three ticks,
// "5t*40" forty such steps in a row, "3,3,4t*12" twelve rounds of three steps, the gaps 3, 3
// and 4 readings; "0k%0D" a key; "4pup" a pad's button; "7f0" / "7f1" the focus lost / back.
// Bytes outside ! to ~, and %, are written as %XX.
#include "services/replay_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <type_traits>

#include "common/numbers.h"
#include "common/text_lines.h"
#include "services/texts.h"

// Turns a replay into its text and reads that text back under strict checks. Writing goes token by
// token: add_replay_item holds clock steps of equal size back in ReplayTokens, write_steps folds
// them into rounds, write_token wraps the lines, and end_replay_tokens must come last to bring out
// what still waits. Reading goes through parse_replay, which checks the head and hands each line
// of items to count_items but keeps the items as text. next_replay_reading later walks that text
// one reading at a time. Both directions share the order of head, items, result, name window
// items, name and world session.
constexpr size_t LINE_WIDTH = 72;
// The buffer is written out on reaching this size, so it bounds both the memory held and the work
// of the search for rounds in write_steps.
constexpr size_t WAITING_STEPS = 256;   // some 14 s of play in the window
constexpr uint64_t MAX_TICKS = TICKS_PER_DAY;   // a day of the clock at most between two readings

// Indexed by the numeric value of ReplayEnd, so the order must follow the enum. parse_end goes
// through these same four words.
static const char* const END_WORDS[] = {"finished", "lost", "abandoned", "closed"};

// The space is escaped too, so a name of several words stays one word of its line. The loop
// variable is unsigned, so a byte above 127 gives two hex digits: byte 0 becomes "%00" and "%"
// itself "%25".
std::string encode_replay_bytes(std::string_view bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c > ' ' && c < 127 && c != '%') {
            text += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            text += hex;
        }
    }
    return text;
}

// Takes upper case only, the form that "%02X" writes.
static bool hex_digit(char c, int* value) {
    if (c >= '0' && c <= '9') *value = c - '0';
    else if (c >= 'A' && c <= 'F') *value = c - 'A' + 10;
    else return false;
    return true;
}

// Undoes encode_replay_bytes and refuses raw bytes that it would have escaped. On false, *bytes
// holds what was decoded up to the fault.
static bool decode_bytes(std::string_view text, std::string* bytes) {
    bytes->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            int high = 0, low = 0;
            // Both digits must lie inside the text: in "%0D" the last index is 2 and the size 3,
            // which passes, while "%0" has size 2 and is refused.
            if (i + 2 >= text.size()) return false;
            if (!hex_digit(text[i + 1], &high) || !hex_digit(text[i + 2], &low)) return false;
            *bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c > ' ' && c < 127) {
            *bytes += static_cast<char>(c);
        } else {
            return false;
        }
    }
    return true;
}

// Seventeen significant digits are enough for any finite double to read back as exactly the same
// value.
static std::string number_text(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// The version written is the replay's own, so a version 1 replay written again stays version 1.
// parse_replay compares the first line character by character, so its spacing must not change here
// alone.
std::string format_replay_head(const Replay& replay) {
    std::string text = std::string(REPLAY_FORMAT_NAME) + " " + std::to_string(replay.format_version) + " program " +
                       replay.program_version + " language " + replay.language + "\n";
    // Places count from 1 in the file and from 0 in the table. The "=" before the name keeps an
    // empty name a word of its own, so the line still has four words.
    for (size_t place = 0; place < replay.table.size(); ++place)
        text += "place " + std::to_string(place + 1) + " " + number_text(replay.table[place].total) + " =" +
                encode_replay_bytes(replay.table[place].name) + "\n";
    return text + "clock " + std::to_string(replay.start_ticks) + "\n";
}

// Steps count from 0 through all rounds. In "3,3,4t*12" step 2 is the third of its round and gives
// 4; step 3 begins the next round and gives 3 again.
uint64_t replay_step_gap(const ReplayItem& item, uint64_t step) {
    const uint64_t in_round = step % (1 + item.more_gaps.size());
    return in_round == 0 ? item.gap : item.more_gaps[in_round - 1];
}

// The distance in readings from the item before to this item's last step: "3,3,4t*12" gives (3 + 3
// + 4) * 12 = 120. The product is not checked here; count_items relies on the caps that
// parse_token has put on its factors.
uint64_t replay_item_readings(const ReplayItem& item) {
    uint64_t round = item.gap;
    for (uint64_t gap : item.more_gaps) round += gap;
    return round * item.repeat;
}

// Leaves out a tick count of 1 and a repeat of 1, which parse_token fills in from a fresh item's
// defaults: one step of one tick is "5t", two steps of three ticks are "5t3*2".
static std::string item_token(const ReplayItem& item) {
    std::string token = std::to_string(item.gap);
    for (uint64_t gap : item.more_gaps) token += "," + std::to_string(gap);
    switch (item.change) {
        case ReplayChange::KEY: return token + "k" + encode_replay_bytes(item.key);
        case ReplayChange::BUTTON:
            for (const NamedPadButton& named : NAMED_PAD_BUTTONS)
                if (named.button == item.button) token += "p" + std::string(named.name);
            return token;
        case ReplayChange::FOCUS: return token + (item.focus ? "f1" : "f0");
        case ReplayChange::CLOCK:
            token += "t";
            if (item.ticks != 1) token += std::to_string(item.ticks);
            if (item.repeat != 1) token += "*" + std::to_string(item.repeat);
            return token;
    }
    return token;
}

// line_length must stay the number of characters after the last line break in text: the recorder
// subtracts it from the size of text to find the finished lines it can write out.
static void write_token(ReplayTokens* tokens, const std::string& token) {
    // The 1 is the space between tokens. After 69 characters a token of 2 still fits, 69 + 1 + 2 =
    // 72; after 70 it starts a new line. A token wider than the line is not split but stands
    // alone.
    if (tokens->line_length > 0 && tokens->line_length + 1 + token.size() > LINE_WIDTH) {
        tokens->text += '\n';
        tokens->line_length = 0;
    }
    if (tokens->line_length > 0) {
        tokens->text += ' ';
        ++tokens->line_length;
    }
    tokens->text += token;
    tokens->line_length += token.size();
}

// How many times the round of `length` steps at `start` comes in a row.
static size_t rounds_at(const std::vector<uint64_t>& steps, size_t start, size_t length) {
    // The first round counts without a check, so the caller must make sure that it lies within the
    // steps. For 3,3,4,3,3,4,3 and length 3 the answer is 2, since a third round would need nine
    // steps.
    size_t rounds = 1;
    // The bound is tested first, which keeps std::equal from reading past the end of the steps.
    while (start + (rounds + 1) * length <= steps.size() &&
           std::equal(steps.begin() + start, steps.begin() + start + length, steps.begin() + start + rounds * length))
        ++rounds;
    return rounds;
}

// The waiting steps as tokens: at each place the round that covers the most steps in a row.
static void write_steps(ReplayTokens* tokens) {
    // With nothing waiting this writes nothing, so callers need not test for it. The steps hold
    // gaps only; their common tick count is step_ticks, which must not change before they are
    // written.
    const std::vector<uint64_t>& steps = tokens->steps;
    for (size_t start = 0; start < steps.size();) {
        ReplayItem item;
        item.change = ReplayChange::CLOCK;
        item.ticks = tokens->step_ticks;
        size_t length = 1;
        for (size_t round = 1; round <= REPLAY_MAX_ROUND && start + round <= steps.size(); ++round) {
            const size_t rounds = rounds_at(steps, start, round);
            // A round has to come at least twice, and it must cover more steps than the best so
            // far, so on a tie the shorter round stays. For 3,3,4,3,3,4 length 1 covers 2 steps,
            // length 2 does not repeat, and length 3 covers all 6, giving "3,3,4t*2".
            if (rounds >= 2 && rounds * round > item.repeat * length) {
                length = round;
                item.repeat = rounds;
            }
        }
        item.gap = steps[start];
        // The first gap of the round is already in item.gap, so only the others go here; for a
        // round of one the list stays empty.
        item.more_gaps.assign(steps.begin() + start + 1, steps.begin() + start + length);
        write_token(tokens, item_token(item));
        // Goes past every step the token covers. Length and repeat are both at least 1, so the
        // loop always advances.
        start += length * item.repeat;
    }
    tokens->steps.clear();
}

// Items must come in the order of their readings, because each gap counts from the item before.
void add_replay_item(ReplayTokens* tokens, const ReplayItem& item) {
    // A key, button or focus change has to follow the steps that came before it, and steps of
    // another tick count cannot share a token with the waiting ones. Both need the buffer written
    // before step_ticks is replaced below.
    if (item.change != ReplayChange::CLOCK || item.ticks != tokens->step_ticks) write_steps(tokens);
    if (item.change != ReplayChange::CLOCK) {
        write_token(tokens, item_token(item));
        return;
    }
    tokens->step_ticks = item.ticks;
    // An item that already has rounds is taken apart into single steps, so that they can join the
    // neighbouring items in new rounds. "3,3,4t*12" adds 36 steps.
    for (uint64_t step = 0; step < (1 + item.more_gaps.size()) * item.repeat; ++step) {
        tokens->steps.push_back(replay_step_gap(item, step));
        // The buffer can fill in the middle of an item, and its rest then goes on in a later
        // token: 300 equal steps with gap 5 become "5t*256" and "5t*44".
        if (tokens->steps.size() >= WAITING_STEPS) write_steps(tokens);
    }
}

// Without this the steps still waiting would be lost. When no token was written no line break is
// added either, so an empty list of items gives an empty text, and whatever follows starts on a
// fresh line.
void end_replay_tokens(ReplayTokens* tokens) {
    write_steps(tokens);
    if (tokens->line_length > 0) tokens->text += '\n';
    tokens->line_length = 0;
}

// parse_result expects exactly these twelve words in this order. A game without a passed field
// writes "-" for its steps, for an empty word would vanish in the split and leave eleven.
std::string format_replay_result(const ReplayResult& result) {
    std::string steps;
    for (int field : result.field_steps) steps += (steps.empty() ? "" : ",") + std::to_string(field);
    return std::string("result ") + END_WORDS[static_cast<int>(result.end)] + " level " +
           std::to_string(result.level) + " lost " + std::to_string(result.mowers_lost) + " steps " +
           (steps.empty() ? "-" : steps) + " total " + std::to_string(result.total) + " readings " +
           std::to_string(result.readings) + "\n";
}

std::string format_replay_name(const std::string& name) { return "name =" + encode_replay_bytes(name) + "\n"; }

std::string format_replay_world(const std::string& session) { return "world =" + encode_replay_bytes(session) + "\n"; }

// Reads tokens and writes them anew, joining rounds and wrapping lines as the recorder does. It
// stops without a report at the first token that is not an item, so the text should have passed
// count_items.
static std::string tokens_again(std::string_view text) {
    ReplayTokens tokens;
    ReplayItemReader reader{text};
    for (ReplayItem item; next_replay_item(&reader, &item);) add_replay_item(&tokens, item);
    end_replay_tokens(&tokens);
    return tokens.text;
}

// The game's items and the name window's go through separate token writers, since the result line
// stands between them; the first gap after the result still counts from the last item before it.
std::string format_replay(const Replay& replay) {
    std::string text = format_replay_head(replay) + tokens_again(replay.items);
    if (replay.result) text += format_replay_result(*replay.result) + tokens_again(replay.name_items);
    if (replay.player_name) text += format_replay_name(*replay.player_name);
    if (replay.world_session) text += format_replay_world(*replay.world_session);
    return text;
}

// ---- Reading ----

// The format writes no signs and no infinities.
template <typename Number>
static bool parse_number(std::string_view word, Number* value) {
    // from_chars would take a minus for a signed type, so the sign is refused here; the range
    // checks of the callers can then leave out negative values.
    if (word.empty() || word[0] == '+' || word[0] == '-') return false;
    if constexpr (std::is_floating_point_v<Number>) {
        return whole_number(word, value);
    } else {
        auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), *value);
        // The whole word must be used up, so "12x" fails, and so does a number too large for its
        // type. Leading zeros pass.
        return fault == std::errc() && end == word.data() + word.size();
    }
}

// The words are views into the line, valid only as long as the text behind it. Runs of spaces
// count as one separator, and a blank line gives no words.
static std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        const size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        line.remove_prefix(end);
    }
    return words;
}

// The gaps before a token's letter, "5" or "3,3,4"; false when they are none.
static bool parse_gaps(std::string_view text, ReplayItem* item) {
    // Adds to item->more_gaps, so the item must come in fresh. A comma at either end leaves an
    // empty part, which parse_number refuses.
    for (bool first = true;; first = false) {
        const size_t comma = std::min(text.find(','), text.size());
        uint64_t gap = 0;
        if (!parse_number(text.substr(0, comma), &gap) || gap > REPLAY_MAX_READINGS) return false;
        // The first gap has its own field, so more_gaps may grow to one less than
        // REPLAY_MAX_ROUND.
        if (first)
            item->gap = gap;
        else if (item->more_gaps.size() + 1 < REPLAY_MAX_ROUND)
            item->more_gaps.push_back(gap);
        else
            return false;
        if (comma == text.size()) return true;
        text.remove_prefix(comma + 1);
    }
}

// The item of one token; false when the token is none.
static bool parse_token(std::string_view token, ReplayItem* item) {
    // The first character that is neither digit nor comma is the item's letter. A token that
    // starts with its letter has no gap, and one without a letter, such as "12", has no kind; both
    // are refused.
    const size_t letter = token.find_first_not_of("0123456789,");
    if (letter == 0 || letter == std::string_view::npos || !parse_gaps(token.substr(0, letter), item)) return false;
    // Only clock steps come in rounds; "3,4k%0D" is no item.
    if (!item->more_gaps.empty() && token[letter] != 't') return false;
    std::string_view rest = token.substr(letter + 1);
    switch (token[letter]) {
        case 'k':
            item->change = ReplayChange::KEY;
            // A key in inkey form is one byte, or 0 and a scan code, hence one or two bytes after
            // decoding.
            return decode_bytes(rest, &item->key) && !item->key.empty() && item->key.size() <= 2;
        case 'p':
            item->change = ReplayChange::BUTTON;
            for (const NamedPadButton& named : NAMED_PAD_BUTTONS)
                if (rest == named.name) {
                    item->button = named.button;
                    return true;
                }
            return false;
        case 'f':
            item->change = ReplayChange::FOCUS;
            item->focus = rest == "1";
            return rest == "0" || rest == "1";
        case 't': {
            item->change = ReplayChange::CLOCK;
            const size_t star = rest.find('*');
            std::string_view ticks = rest.substr(0, star);
            // An absent tick count keeps the default of the fresh item, but a "*" must have a
            // number behind it: "5t" is an item, "5t*" is not.
            if (!ticks.empty() && !parse_number(ticks, &item->ticks)) return false;
            if (star != std::string_view::npos && !parse_number(rest.substr(star + 1), &item->repeat)) return false;
            // A clock that does not move is never recorded, and would let a short file make
            // endless steps that no limit counts.
            return item->ticks >= 1 && item->ticks <= MAX_TICKS && item->repeat >= 1 && item->repeat <= REPLAY_MAX_READINGS;
        }
        default: return false;
    }
}

static bool parse_end(std::string_view word, ReplayEnd* end) {
    for (int kind = 0; kind < 4; ++kind) {
        if (word == END_WORDS[kind]) {
            *end = static_cast<ReplayEnd>(kind);
            return true;
        }
    }
    return false;
}

static bool parse_result(const std::vector<std::string_view>& words, ReplayResult* result) {
    // The size is tested first, so the fixed indexes below stay within the words.
    if (words.size() != 12 || words[2] != "level" || words[4] != "lost" || words[6] != "steps" ||
        words[8] != "total" || words[10] != "readings")
        return false;
    if (!parse_end(words[1], &result->end) || !parse_number(words[3], &result->level) ||
        !parse_number(words[5], &result->mowers_lost) || !parse_number(words[9], &result->total) ||
        !parse_number(words[11], &result->readings))
        return false;
    std::string_view steps = words[7];
    if (steps != "-") {
        while (true) {
            const size_t comma = std::min(steps.find(','), steps.size());
            int field = 0;
            // The size is tested before the push, so a fourth field is refused and never stored.
            if (!parse_number(steps.substr(0, comma), &field) || result->field_steps.size() >= 3) return false;
            result->field_steps.push_back(field);
            if (comma == steps.size()) break;
            steps.remove_prefix(comma + 1);
        }
    }
    return result->level >= 1 && result->level <= 4 && result->mowers_lost <= 4 &&
           result->readings <= REPLAY_MAX_READINGS;
}

// The "=" is required, and nothing after it means an empty name.
static bool parse_name(std::string_view word, std::string* name) {
    return word.size() >= 1 && word[0] == '=' && decode_bytes(word.substr(1), name);
}

// False means either the end of the text or a bad token. A bad token has already been taken off
// the reader by then, so a caller who must tell the two apart has to look at the rest first, as
// count_items does.
bool next_replay_item(ReplayItemReader* reader, ReplayItem* item) {
    std::string_view& rest = reader->rest;
    const size_t start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) return false;
    rest.remove_prefix(start);
    const size_t end = std::min(rest.find_first_of(" \n"), rest.size());
    *item = ReplayItem{};
    const bool read = parse_token(rest.substr(0, end), item);
    rest.remove_prefix(end);
    return read;
}

// Keeps a pointer to the replay, which must outlive the walk and stay unchanged during it.
ReplayReadings replay_readings(const Replay& replay) {
    ReplayReadings readings;
    readings.replay = &replay;
    readings.items.rest = replay.items;
    readings.clock_ticks = replay.start_ticks;
    return readings;
}

// Each call gives one step of a clock item or one whole item of another kind. "3,3,4t*2" takes six
// calls and lands 3, 6, 10, 13, 16 and 20 readings after the item before.
bool next_replay_reading(ReplayReadings* readings, ReplayReading* reading) {
    if (readings->steps_left == 0) {
        if (!next_replay_item(&readings->items, &readings->item)) {
            // The walk changes over to the name window once, when the game's items run out; when
            // those run out too, this flag makes every further call return false. Index and clock
            // run on across the change.
            if (readings->in_name_window) return false;
            readings->in_name_window = true;
            readings->items.rest = readings->replay->name_items;
            if (!next_replay_item(&readings->items, &readings->item)) return false;
        }
        readings->step = 0;
        readings->steps_left = readings->item.change == ReplayChange::CLOCK
                                   ? readings->item.repeat * (1 + readings->item.more_gaps.size())
                                   : 1;
    }
    const ReplayItem& item = readings->item;
    // Gaps add up, so several items with gap 0 share one reading and come out one after another
    // with the same index.
    readings->index += item.change == ReplayChange::CLOCK ? replay_step_gap(item, readings->step) : item.gap;
    if (item.change == ReplayChange::CLOCK) readings->clock_ticks += item.ticks;
    ++readings->step;
    --readings->steps_left;
    *reading = {readings->index, readings->clock_ticks, item, readings->in_name_window};
    return true;
}

// What the items of a file come to as they are checked: where the last item fell, the clock's
// ticks in all, and the last key's reading.
struct ItemCount {
    uint64_t reading = 0;
    uint64_t ticks = 0;
    bool any = false;
    // Together with key_reading this finds a second key or button at the same reading.
    bool key_seen = false;
    uint64_t key_reading = 0;
    uint64_t first_reading = 0;   // no item may come before it
};

// Checks one line of tokens; "" when every token is an item a game can have read.
static std::string count_items(std::string_view line, ItemCount* count) {
    // The count carries over from line to line, and later from the game's items into the name
    // window, so the lines must be given in file order.
    ReplayItemReader reader{line};
    ReplayItem item;
    for (;;) {
        const size_t start = reader.rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        reader.rest.remove_prefix(start);
        // Taken before the reader moves past the token, and cut to 40 characters so that a long
        // run of junk does not fill the message.
        const std::string_view token = reader.rest.substr(0, std::min(reader.rest.find(' '), size_t{40}));
        if (!next_replay_item(&reader, &item)) return "not an item: \"" + std::string(token) + "\"";
        // Tests the item's first step, before the whole item is added. With the last item at
        // reading 880 and a result after 900 readings, the first gap in the name window must be at
        // least 20. While the game's items are checked first_reading is 0 and this lets them all
        // through.
        if (count->reading + item.gap < count->first_reading) return "the name window comes before the result";
        // Gaps, repeat and ticks each below their caps, so the products cannot overflow.
        count->reading += replay_item_readings(item);
        count->ticks += item.ticks * (item.change == ReplayChange::CLOCK ? item.repeat * (1 + item.more_gaps.size()) : 0);
        // Readings count from 0, so an item at this index would make one reading more than the
        // limit.
        if (count->reading >= REPLAY_MAX_READINGS) return "more readings than any game takes";
        if (count->ticks > REPLAY_MAX_TICKS) return "more clock than any game takes";
        // One reading yields at most one key or button. "5k%0D 0k%1B" is refused, while "5t 0k%0D"
        // passes, because a clock step and a key may share a reading.
        if (item.change == ReplayChange::KEY || item.change == ReplayChange::BUTTON) {
            if (count->key_seen && count->key_reading == count->reading)
                return "two keys at reading " + std::to_string(count->reading);
            count->key_seen = true;
            count->key_reading = count->reading;
        }
        // Only the first item of the file is held to this: it must be the Enter at reading 0, the
        // one begin_recording writes.
        if (!count->any && !(item.change == ReplayChange::KEY && item.key == KEY_ENTER && item.gap == 0))
            return "cut short: no Enter that starts the game";
        count->any = true;
    }
    return "";
}

// Empty for a blank line. It looks no further than the first word, so a long line of items costs
// little.
static std::string_view first_word(std::string_view line) {
    const size_t start = std::min(line.find_first_not_of(' '), line.size());
    line.remove_prefix(start);
    return line.substr(0, line.find(' '));
}

// Bytes above 127 fail whether char is signed or not: they are either negative or too large.
static bool printable(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c > ' ' && c < 127; });
}

// On false, *replay may be partly filled and only *error is of use. A file that ends among the
// game's items still gives true, with no result set.
bool parse_replay(std::string_view text, Replay* replay, std::string* error) {
    *replay = Replay{};
    if (text.size() > REPLAY_FILE_LIMIT) {
        *error = "larger than " + std::to_string(REPLAY_FILE_LIMIT) + " bytes, more than any game makes";
        return false;
    }
    size_t line_number = 1;
    // A file cut in the middle of a token: the item the cut split goes, and the replay plays to
    // the item before.
    const std::string_view whole_text = text;
    // A last token is known to be whole only by the space or line break after it. A final "5t" may
    // be the start of "5t3", so it is dropped although it reads as an item.
    const bool cut_token = !text.empty() && !text.ends_with('\n') && !text.ends_with(' ');
    auto whole_items = [&](std::string_view items) {
        // Compares the ends as addresses, so only a piece that reaches the end of the file loses
        // its tail; lines before it pass untouched.
        const bool at_cut = cut_token && items.data() + items.size() == whole_text.data() + whole_text.size();
        // When the piece has no separator at all, find_last_of gives npos, which plus 1 is 0, and
        // nothing of it is left.
        return at_cut ? items.substr(0, items.find_last_of(" \n") + 1) : items;
    };
    auto fault = [&](const std::string& what) {
        *error = "line " + std::to_string(line_number) + ": " + what;
        return false;
    };
    std::string_view line;
    const bool any_line = next_line(&text, &line);
    std::vector<std::string_view> words = any_line ? words_of(line) : std::vector<std::string_view>{};
    if (words.empty() || words[0] != REPLAY_FORMAT_NAME) {
        *error = "not a replay: it does not begin with \"" + std::string(REPLAY_FORMAT_NAME) + "\"";
        return false;
    }
    int version = 0;
    // parse_number would read "01" as 1, so a leading zero is refused here.
    if (words.size() < 2 || !parse_number(words[1], &version) || (words[1].size() > 1 && words[1][0] == '0'))
        return fault("no format version");
    // Tested before the rest of the line, so a file of a later format is reported by its version
    // even if its first line is laid out differently.
    if (version < 1 || version > REPLAY_FORMAT_VERSION) {
        *error = "made in replay format version " + std::string(words[1]) + "; this program plays versions 1 and " +
                 std::to_string(REPLAY_FORMAT_VERSION) + " only";
        return false;
    }
    replay->format_version = version;
    // The line whole, in single spaces: nothing a writer would not write.
    if (words.size() != 6 || words[2] != "program" || words[4] != "language" || !printable(words[3]) ||
        !language_named(words[5]) ||
        line != std::string(REPLAY_FORMAT_NAME) + " " + std::string(words[1]) + " program " + std::string(words[3]) +
                    " language " + std::string(words[5]))
        return fault("the first line is not \"zelmaro-replay VERSION program VERSION language ru|en\"");
    replay->program_version = words[3];
    replay->language = words[5];
    for (int place = 1; place <= REPLAY_TABLE_PLACES; ++place) {
        ++line_number;
        if (!next_line(&text, &line)) return fault("cut short in the record table");
        words = words_of(line);
        int number = 0;
        ReplayPlace entry;
        if (words.size() != 4 || words[0] != "place" || !parse_number(words[1], &number) || number != place ||
            !parse_number(words[2], &entry.total) || !parse_name(words[3], &entry.name))
            return fault("expected place " + std::to_string(place) + " of the record table");
        replay->table.push_back(entry);
    }
    ++line_number;
    if (!next_line(&text, &line)) return fault("cut short before the start clock");
    words = words_of(line);
    // The limit lies far below 2 to the 53rd, so the start clock stays exact when begin_playback
    // turns it into a double.
    if (words.size() != 2 || words[0] != "clock" || !parse_number(words[1], &replay->start_ticks) ||
        replay->start_ticks > 1e12)
        return fault("expected the start clock");
    ItemCount count;
    const std::string_view items_start = text;
    bool at_result = false;
    while (next_line(&text, &line)) {
        ++line_number;
        // A line of items can be long: only the line of the result is split in words.
        if (first_word(line) == "result") {
            words = words_of(line);
            at_result = true;
            break;
        }
        if (const std::string wrong = count_items(whole_items(line), &count); !wrong.empty()) return fault(wrong);
    }
    if (!count.any) {
        *error = "cut short: no Enter that starts the game";
        return false;
    }
    // Cuts the items out in one piece, from the first item line up to the result line or to the
    // end of the text. This works because line and text are still views into the same buffer. The
    // cut token has to go here once more, since the loop dropped it only for its check.
    replay->items = whole_items(items_start.substr(0, (at_result ? line.data() : text.data()) - items_start.data()));
    // The last item's index plus one, as indexes start at 0.
    replay->item_readings = count.reading + 1;
    if (!at_result) return true;   // cut short before the result: the items are all there is
    ReplayResult result;
    if (!parse_result(words, &result)) return fault("not a result");
    // The result counts all readings, also those after the last change: with the last item at
    // reading 880 it must say at least 881.
    if (result.readings < replay->item_readings) return fault("the result comes before the last item");
    replay->result = result;
    // Version 2: the name window's readings, from the result on, then the name typed.
    const std::string_view name_items_start = text;
    // The count goes on from the game's items, so the limits on readings and clock hold for both
    // parts together.
    count.first_reading = result.readings;
    while (next_line(&text, &line)) {
        ++line_number;
        if (first_word(line).empty()) continue;
        if (first_word(line) == "name") {
            words = words_of(line);
            std::string name;
            if (words.size() != 2 || !parse_name(words[1], &name)) return fault("expected the name");
            replay->player_name = name;
            break;
        }
        // Leaves the loop with the world line still in `line`, where the step after the loop picks
        // it up.
        if (first_word(line) == "world") break;
        if (version == 1) return fault("expected the name");
        if (const std::string wrong = count_items(whole_items(line), &count); !wrong.empty()) return fault(wrong);
        replay->name_window_end = count.reading + 1;
        // Set again after every line, each time from the start of the window, so it grows to hold
        // all lines checked so far.
        replay->name_items = whole_items(name_items_start.substr(0, text.data() - name_items_start.data()));
    }
    // Last, a world game's session: after the name, or in its place.
    bool world_line = first_word(line) == "world";   // where the name window's items stopped
    while (!world_line && next_line(&text, &line)) {
        ++line_number;
        if (line.empty()) continue;
        if (first_word(line) != "world") return fault("more after the end of the replay");
        world_line = true;
    }
    if (world_line) {
        words = words_of(line);
        std::string session;
        if (words.size() != 2 || !parse_name(words[1], &session)) return fault("expected the world game's session");
        replay->world_session = session;
    }
    // After the world line nothing but empty lines may follow; even a line of spaces is refused.
    while (next_line(&text, &line)) {
        ++line_number;
        if (!line.empty()) return fault("more after the end of the replay");
    }
    return true;
}

static std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The field is named only when the game was broken off, as in "abandoned on field 2: 1 field
// passed, 0 mowers lost, steps 140, total 140".
std::string describe_replay_result(const ReplayResult& result) {
    std::string text = END_WORDS[static_cast<int>(result.end)];
    if (result.end == ReplayEnd::ABANDONED || result.end == ReplayEnd::CLOSED)
        text += " on field " + std::to_string(result.level);
    text += ": " + plural(static_cast<int>(result.field_steps.size()), "field", "fields") + " passed, " +
            plural(result.mowers_lost, "mower", "mowers") + " lost, steps";
    for (int steps : result.field_steps) text += " " + std::to_string(steps);
    if (result.field_steps.empty()) text += " none";
    return text + ", total " + std::to_string(result.total);
}

// Gives the first difference only, such as "total 140, recorded 150", and "" when the two results
// agree in every field compared.
std::string replay_result_difference(const ReplayResult& played, const ReplayResult& recorded) {
    auto steps_text = [](const std::vector<int>& steps) {
        std::string text;
        for (int field : steps) text += (text.empty() ? "" : " ") + std::to_string(field);
        return text.empty() ? std::string("none") : text;
    };
    if (played.end != recorded.end)
        return std::string("end ") + END_WORDS[static_cast<int>(played.end)] + ", recorded " +
               END_WORDS[static_cast<int>(recorded.end)];
    if (played.level != recorded.level)
        return "field " + std::to_string(played.level) + ", recorded " + std::to_string(recorded.level);
    if (played.mowers_lost != recorded.mowers_lost)
        return "mowers lost " + std::to_string(played.mowers_lost) + ", recorded " + std::to_string(recorded.mowers_lost);
    if (played.field_steps != recorded.field_steps)
        return "steps " + steps_text(played.field_steps) + ", recorded " + steps_text(recorded.field_steps);
    if (played.total != recorded.total)
        return "total " + std::to_string(played.total) + ", recorded " + std::to_string(recorded.total);
    if (played.readings != recorded.readings)
        return "readings " + std::to_string(played.readings) + ", recorded " + std::to_string(recorded.readings);
    return "";
}
