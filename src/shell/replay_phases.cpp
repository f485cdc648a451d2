// The game followed for its replay at each change of phase: its recording started and ended
// with its result and name, and a playback ended wherever the game ends, with its verdict.
#include "shell/replay_phases.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "game/game_state.h"
#include "records/record_file.h"
#include "records/record_insertion.h"
#include "services/input_clock.h"
#include "services/program_end.h"
#include "services/replay_player.h"
#include "services/replay_recorder.h"
#include "services/screen.h"
#include "services/texts.h"
#include "shell/kept_replays.h"
#include "shell/world_games.h"

struct Replays {
    bool in_game = false;          // recording or playing a game not yet at its result
    bool awaiting_name = false;    // recorded a finished game: the name comes after the result
    const Replay* playing = nullptr;
    bool paced = false;
    std::optional<ReplayResult> played;   // the result the played game came to
    std::optional<std::string> typed_name;   // the name the played game typed
};

static Replays replays;

static ReplayResult result_now(ReplayEnd end) {
    ReplayResult result;
    result.end = end;
    result.level = game_state.level;
    result.mowers_lost = mowers_lost();
    result.field_steps = game_state.field_steps;
    result.total = game_state.total_steps;
    return result;
}

// A world game is recorded also where no replays are kept: into a file of no name, to be sent.
static int create_unkept_replay_file(std::string* reason) {
    FILE* file = std::tmpfile();
    const int fd = file ? ::dup(fileno(file)) : -1;
    if (fd < 0) *reason = std::strerror(errno);
    if (file) std::fclose(file);
    return fd;
}

static void begin_game_recording(double start_ticks, bool world_game) {
    const bool kept = !kept_replays_folder().empty();
    if (!kept && !world_game) return;
    std::string path = "of the world game", reason;
    const int fd = kept ? create_kept_replay_file(&path, &reason) : create_unkept_replay_file(&reason);
    if (fd < 0) {
        std::fprintf(stderr, "zelmaro: cannot create a replay %s: %s; the game is not recorded\n",
                     kept ? ("in " + kept_replays_folder()).c_str() : path.c_str(), reason.c_str());
        return;
    }
    Replay head;
    head.program_version = ZELMARO_VERSION;
    head.language = language_name(current_language());
    for (const RecordEntry& entry : record_table) head.table.push_back({entry.record_name, entry.record_steps});
    begin_recording(fd, path, head, start_ticks);
    // Not even the first line: no replay to keep.
    if (!replay_recording() && kept) remove_kept_replay_file();
}

static void end_game_recording(const std::optional<std::string>& name) {
    const bool recorded = replay_recording();
    name_world_game_session();
    end_recording(name);
    replays.awaiting_name = false;
    if (recorded && !kept_replays_folder().empty()) prune_kept_replays();
    close_kept_folder();
    end_world_game();
}

// How a playback ends: at the game's result, after the name window, or with the program.
enum class PlaybackEnd { RESULT, NAME_WINDOW, PROGRAM };
[[noreturn]] static void end_replay(PlaybackEnd how, int exit_status = EXIT_NORMAL);

static void game_result(ReplayEnd end) {
    replays.in_game = false;
    const ReplayResult result = result_now(end);
    if (replays.playing) {
        replays.played = result;
        replays.played->readings = playback_readings();
        // The recorded finished game goes on to its name, the name window's readings there.
        const std::optional<ReplayResult>& recorded = replays.playing->result;
        if (end == ReplayEnd::FINISHED && recorded && *replays.played == *recorded && !playback_divergence() &&
            playback_holds_name_window()) {
            play_name_window();
            return;
        }
        end_replay(PlaybackEnd::RESULT);
    }
    write_recorded_result(result);
    send_world_game();
    if (end == ReplayEnd::FINISHED)
        replays.awaiting_name = true;
    else
        end_game_recording(std::nullopt);
}

void follow_phase_for_replay(Phase from, Phase to) {
    if (replays.playing && replays.played && from == Phase::RECORD_ENTRY) {
        if (to == Phase::RECORD_TABLE) replays.typed_name = player_name;
        end_replay(PlaybackEnd::NAME_WINDOW);
    }
    if (replays.awaiting_name && from == Phase::RECORD_ENTRY)
        end_game_recording(to == Phase::RECORD_TABLE ? std::optional(player_name) : std::nullopt);
    if (from == Phase::MAIN_MENU && to == Phase::NEW_GAME) {
        replays.in_game = true;
        const double start_ticks = clock_ticks();
        if (!replays.playing) begin_game_recording(start_ticks, begin_world_game(start_ticks));
        return;
    }
    if (!replays.in_game) return;
    if (from == Phase::PLAY && to == Phase::MAIN_MENU) game_result(ReplayEnd::ABANDONED);
    if (from == Phase::LEVEL_START && to == Phase::GAME_OVER) game_result(ReplayEnd::LOST);
    if (from == Phase::PLAY && to == Phase::RECORD_ENTRY) game_result(ReplayEnd::FINISHED);
}

void replay_program_ends(int exit_status) {
    // Stopped by the viewer: nothing to tell.
    if (replay_playing() && !(playback_stopped() && !playback_divergence())) end_replay(PlaybackEnd::PROGRAM, exit_status);
    end_playback();
    if (replays.in_game && !replays.playing) {
        replays.in_game = false;
        write_recorded_result(result_now(ReplayEnd::CLOSED));
    }
    if (replay_recording()) end_game_recording(std::nullopt);
}

// ---- Playback ----

// Why the game went another way than recorded; "" when it did not.
static std::string playback_fault(PlaybackEnd how, uint64_t readings) {
    if (const std::optional<uint64_t> divergence = playback_divergence())
        return "the game did not read the key of reading " + std::to_string(*divergence);
    if (how != PlaybackEnd::PROGRAM || playback_closed()) return "";
    if (playback_ran_out()) return "the game went on past the recorded end (reading " + std::to_string(readings) + ")";
    return "the program ended at reading " + std::to_string(readings) + ", before the game's end";
}

static std::string shown_name(const std::optional<std::string>& name) {
    return name ? "=" + encode_replay_bytes(*name) : "none";
}

// The line on the name typed after the result, "" for a game that typed none; *differs when it
// is not the recorded one.
static std::string name_verdict(PlaybackEnd how, uint64_t readings, bool* differs) {
    const Replay& replay = *replays.playing;
    std::string fault;
    if (how == PlaybackEnd::RESULT)
        return replay.player_name ? "the name is not proved: the replay holds no readings of the name window" : "";
    // A window closed in the name window: the readings end there, and no name was typed.
    if (how == PlaybackEnd::PROGRAM && playback_ran_out() && !replay.player_name && !playback_divergence())
        return "";
    if (how == PlaybackEnd::PROGRAM)
        fault = playback_fault(how, readings);
    else if (readings != replay.name_window_end)
        fault = "the name window ended at reading " + std::to_string(readings) + ", recorded " +
                std::to_string(replay.name_window_end);
    else if (replays.typed_name != replay.player_name)
        fault = "typed " + shown_name(replays.typed_name) + ", recorded " + shown_name(replay.player_name);
    *differs = !fault.empty();
    if (*differs) return "differs from the recorded name: " + fault;
    return replay.player_name ? "the name is the one recorded" : "";
}

// Prints what the game came to, whether it is the recorded result, and whether the name typed is
// the recorded one; then the end: status 0 when all is as recorded, EXIT_REPLAY_DIFFERS when not.
static void end_replay(PlaybackEnd how, int exit_status) {
    const Replay& replay = *replays.playing;
    const uint64_t readings = playback_readings();
    ReplayResult played = replays.played ? *replays.played : result_now(ReplayEnd::CLOSED);
    if (!replays.played) played.readings = readings;
    // A fault after the result is the name's.
    std::string difference = replays.played ? "" : playback_fault(how, readings);
    end_playback();
    std::printf("%s\n", describe_replay_result(played).c_str());
    if (difference.empty() && replay.result) difference = replay_result_difference(played, *replay.result);
    if (!replay.result)
        std::printf("the replay was cut short before its result\n");
    else if (difference.empty())
        std::printf("the result is the one recorded\n");
    else
        std::printf("differs from the recorded result: %s\n", difference.c_str());
    bool name_differs = false;
    if (difference.empty()) {
        const std::string name = name_verdict(how, readings, &name_differs);
        if (!name.empty()) std::printf("%s\n", name.c_str());
    }
    // The replay cannot tell which readings were in play; the game played from it can.
    const double step = playback_longest_play_step();
    std::printf("the clock's longest step in play: %.0f tick%s\n", step, step == 1 ? "" : "s");
    std::fflush(stdout);
    if (replays.paced) {
        // The last picture stays until a key, the title saying how it ended.
        set_notice("replay ended: total " + std::to_string(played.total));
        if (backend.machine_state().keys_may_come) wait_for_key();
    }
    if (exit_status == EXIT_NORMAL && replay.result && (!difference.empty() || name_differs))
        exit_status = EXIT_REPLAY_DIFFERS;
    end_program(exit_status);
}

void begin_replay(const Replay& replay, bool paced) {
    // Shown in the language it was played in.
    if (const std::optional<Language> language = language_named(replay.language)) set_language(*language);
    replays.playing = &replay;
    replays.paced = paced;
    for (int place = 0; place < RECORD_PLACES && place < static_cast<int>(replay.table.size()); ++place)
        record_table[place] = {replay.table[place].name, replay.table[place].total};
    begin_playback(replay, paced, backend.clock_seconds());
}

