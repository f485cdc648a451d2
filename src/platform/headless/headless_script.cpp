/*
 * Turns the script's text into commands, line by line, and stops at the first line it cannot read.
 * Each line goes through parse_command, where next_word peels words off the front of one shrinking
 * view: the time, the verb, then what that verb takes. Commands keep the order of their lines,
 * whatever their times.
 */
#include "platform/headless/headless_script.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/cp866.h"
#include "common/numbers.h"
#include "common/text_lines.h"

// Names of the `key` command, in inkey form.
static bool key_by_name(std::string_view name, std::string* key) {
    for (const NamedKey& named : NAMED_KEYS) {
        if (name == named.script_name) {
            *key = named.key;
            return true;
        }
    }
    int number = 0;
    // The length test comes first, so an empty name never reaches name[0]. "f12" gives 12, while
    // "f13" is refused.
    if (name.size() < 2 || name[0] != 'f' || !whole_number(name.substr(1), &number) || number < 1 || number > 12)
        return false;
    *key = function_key(number);
    return true;
}

// Buttons of the `pad` command.
static bool pad_button_by_name(std::string_view name, PadButton* button) {
    for (const NamedPadButton& named : NAMED_PAD_BUTTONS) {
        if (name == named.name) {
            *button = named.button;
            return true;
        }
    }
    return false;
}

// Takes the next word off rest and leaves rest at the blank that ended it, so the caller still
// sees the separator. With no word left, both the result and rest are empty.
static std::string_view next_word(std::string_view& rest) {
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) start = rest.size();
    // find_first_of gives npos for a last word with no blank after it; the min turns that into the
    // end of the view.
    size_t end = std::min(rest.find_first_of(" \t", start), rest.size());
    std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

// One script line into a command; a message in *error when the line is not understood.
static bool parse_command(std::string_view line, ScriptCommand* command, std::string* error) {
    std::string_view rest = line;
    std::string_view time_word = next_word(rest);
    double seconds = 0;
    if (!whole_number(time_word, &seconds) || seconds < 0) {
        *error = "expected a time in seconds, found \"" + std::string(time_word) + "\"";
        return false;
    }
    if (seconds > MAX_SCRIPT_SECONDS) {
        *error = "the time " + std::string(time_word) + " lies beyond a day (86400 s) of virtual time";
        return false;
    }
    // Two seconds become 2000000. The limit above keeps the result within 86400000000, too large
    // for 32 bits but far inside 64.
    command->at_us = std::llround(seconds * 1e6);
    std::string_view verb = next_word(rest);
    if (verb == "key") {
        std::string_view name = next_word(rest);
        command->action = ScriptAction::KEYS;
        std::string key;
        if (name == "text") {
            // Further blanks are typed: with two blanks between "text" and "a", the keys are a
            // blank and an a.
            if (!rest.empty()) rest.remove_prefix(1);   // the text is all after one blank
            if (!is_utf8(rest)) {
                *error = "key text needs UTF-8 text";
                return false;
            }
            // Code page 866 has one byte per character, so each byte is a key; splitting the UTF-8
            // itself would cut Cyrillic letters apart.
            for (char c : to_cp866(rest)) command->keys.push_back(std::string(1, c));
            // The text has used up the line, so rest is emptied to pass the check for stray words
            // at the end.
            rest = {};
            if (command->keys.empty()) {
                *error = "key text needs characters that code page 866 has";
                return false;
            }
        } else if (name == "char") {
            std::string_view code_word = next_word(rest);
            int code = 0;
            if (!whole_number(code_word, &code) || code < 1 || code > 255) {
                *error = "key char needs a code 1-255, found \"" + std::string(code_word) + "\"";
                return false;
            }
            command->keys.push_back(std::string(1, static_cast<char>(code)));
        } else if (key_by_name(name, &key)) {
            command->keys.push_back(key);
        } else {
            *error = "unknown key \"" + std::string(name) + "\"";
            return false;
        }
    } else if (verb == "pad") {
        std::string_view name = next_word(rest);
        if (!pad_button_by_name(name, &command->button)) {
            *error = "unknown pad button \"" + std::string(name) + "\"";
            return false;
        }
        command->action = ScriptAction::PAD;
    } else if (verb == "snapshot") {
        size_t start = rest.find_first_not_of(" \t");
        size_t last = rest.find_last_not_of(" \t");
        // Only the blanks around the name are trimmed, so it may hold blanks itself. A missing
        // name becomes an empty path, which the test of the ending refuses.
        command->path = start == std::string_view::npos ? "" : std::string(rest.substr(start, last - start + 1));
        // write_snapshot opens files through c_str(), which ends at a NUL, so the ending tested
        // below would not be that of the file written.
        if (command->path.find('\0') != std::string::npos) {
            *error = "snapshot name holds a NUL byte";
            return false;
        }
        if (!command->path.ends_with(".png") && !command->path.ends_with(".txt")) {
            *error = "snapshot needs a file ending in .png or .txt";
            return false;
        }
        command->action = ScriptAction::SNAPSHOT;
        rest = {};
    } else if (verb == "quit") {
        command->action = ScriptAction::QUIT;
    } else if (verb == "blur") {
        command->action = ScriptAction::BLUR;
    } else if (verb == "focus") {
        command->action = ScriptAction::FOCUS;
    } else {
        *error = "unknown command \"" + std::string(verb) + "\"";
        return false;
    }
    if (!next_word(rest).empty()) {
        *error = "unexpected text after the command";
        return false;
    }
    return true;
}

// Appends to *script, so the commands before a bad line stay in it when this returns false.
bool parse_script(std::string_view text, Script* script, std::string* error) {
    int number = 0;
    for (std::string_view line : lines_of(text)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the file.
        ++number;
        // Without this, a line ending in CR LF would give the verb "quit\r", which is unknown.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        ScriptCommand command{};
        std::string message;
        if (!parse_command(line, &command, &message)) {
            *error = "line " + std::to_string(number) + ": " + message;
            return false;
        }
        script->commands.push_back(std::move(command));
        const ScriptAction action = script->commands.back().action;
        // A count, not an index: for key, snapshot, pad, quit it ends at 3.
        if (action == ScriptAction::KEYS || action == ScriptAction::PAD)
            script->commands_with_keys = script->commands.size();
    }
    return true;
}
