// The world link over HTTP: one thread takes the requests in order (the server's time, the
// session, the game, its verdict) and keeps the server's time of day against the machine's
// boot clock, which counts a suspended machine's sleep too; the game's side only reads what the
// answers left, under a lock.
#include "platform/world/world_http.h"

#include <curl/curl.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "platform/backend.h"

using nlohmann::json;

constexpr double SECONDS_PER_DAY = 86400;
constexpr auto TIME_ASKED_EVERY = std::chrono::seconds(30);
constexpr double LONGEST_TIME_ROUND_TRIP_SECONDS = 1;   // a slower answer tells the time too loosely
constexpr auto VERDICT_ASKED_EVERY = std::chrono::milliseconds(500);
// Each question waits half a second first, so 240 of them take 120 seconds, and the time of the
// requests comes on top.
constexpr int VERDICT_QUESTIONS = 240;                   // two minutes of a verdict pending
constexpr long CONNECT_TIMEOUT_S = 5;
// Bounds the whole request, connecting included: of the 20 seconds at most 5 may pass before the
// connection stands.
constexpr long REQUEST_TIMEOUT_S = 20;

// ---- Requests ----

struct Answer {
    long status = 0;        // 0: no answer came
    std::string body;
    std::string failure;    // why no answer came
};

// curl hands the body over in pieces, so each is appended; a returned count other than the one
// given would make curl break the transfer off.
static size_t take_body(char* bytes, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

// One request on the handle, which keeps its connection for the next. Only http and https are
// spoken, also after a redirect.
static Answer ask(CURL* curl, const std::string& url, const std::string* post_body, const char* content_type) {
    Answer answer;
    // Clears the options of the request before, a POST body among them, but keeps the open
    // connection. Every option is therefore set again below.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps curl's timeouts from using signals, which do not suit a program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_S);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, REQUEST_TIMEOUT_S);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_slist* headers = nullptr;
    if (post_body) {
        headers = curl_slist_append(headers, (std::string("Content-Type: ") + content_type).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // curl does not copy the body, so *post_body must live until the transfer ends. Setting it
        // makes the request a POST; without it the request is a GET.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, post_body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
    }
    // When this fails, status stays 0 although part of a body may already have come, so callers
    // must look at the status before they trust the body.
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    else
        answer.failure = std::string("the world server cannot be reached: ") + curl_easy_strerror(code);
    // Freed only now, because curl reads the list during the transfer; a null list is allowed.
    curl_slist_free_all(headers);
    return answer;
}

// The answer's JSON, null when it is none.
static json answer_json(const Answer& answer) { return json::parse(answer.body, nullptr, false); }

// Why the request did not give what was asked: the transport's reason, else the server's own.
static std::string refusal(const Answer& answer) {
    if (!answer.failure.empty()) return answer.failure;
    // A body that is not JSON parses to a discarded value, which is no object, so the text falls
    // back to the status, such as "the world server answered 502".
    const json body = answer_json(answer);
    if (body.is_object() && body.contains("error") && body["error"].is_string()) return body["error"];
    return "the world server answered " + std::to_string(answer.status);
}

// Makes text fit for one part of a URL: "a b&c" becomes "a%20b%26c", so it cannot end a parameter
// or a path segment early. Gives an empty string when curl cannot escape it.
static std::string escaped(CURL* curl, const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

// ---- The link's thread ----

// Seconds of the boot clock, which runs on while the machine sleeps.
static double boot_seconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// link_open_session moves to ASKED, and the answer to GIVEN or REFUSED. Sending a game moves back
// to NONE, so NONE means either that no session was asked for or that it is used up.
enum class SessionState { NONE, ASKED, GIVEN, REFUSED };

// Shared by the game's side and the link's thread. The address and the name stand outside the lock
// because they are written before the thread starts and only read after that.
struct Link {
    std::string address;
    std::string world_name;
    std::mutex mutex;   // over everything below
    std::condition_variable work_came;
    // Each piece gets the thread's own curl handle, so that no other thread touches it.
    std::deque<std::function<void(CURL*)>> work;
    std::optional<double> server_seconds;   // the server's time of day at boot_at
    double boot_at = 0;
    SessionState session = SessionState::NONE;
    // Stays after the game is sent, so link_session still gives it; the next link_open_session
    // clears it.
    std::string session_id;
    std::optional<std::string> waiting_replay;   // sent once the session is given
    std::deque<std::string> outcomes;
};

// Never destroyed: the thread may still wait on it while the program ends.
static Link& world_http = *new Link;

// Told on standard error at once, and kept for the backend to show.
static void tell(const std::string& text) {
    std::fprintf(stderr, "zelmaro: world table: %s\n", text.c_str());
    {
        // The lock ends with this block, before wake is called, so that a wake which reads the
        // outcomes does not block on it. For the same reason tell itself must be called without
        // the lock.
        std::lock_guard lock(world_http.mutex);
        world_http.outcomes.push_back(text);
    }
    if (world_link.wake) world_link.wake();
}

// Sets the pair server_seconds and boot_at, from which link_server_time reckons on. A failed,
// malformed or slow answer leaves the earlier pair in force.
static void ask_time(CURL* curl) {
    const double sent = boot_seconds();
    const Answer answer = ask(curl, world_http.address + "/api/time", nullptr, nullptr);
    const double came = boot_seconds();
    const json body = answer_json(answer);
    // The order counts: body is const, and reading a key it lacks is undefined, so contains comes
    // before each look at a value.
    if (answer.status != 200 || !body.is_object() || !body.contains("unix_ms") || !body["unix_ms"].is_number_integer() ||
        came - sent > LONGEST_TIME_ROUND_TRIP_SECONDS)
        return;
    const int64_t unix_ms = body["unix_ms"];
    // Adding a day before the last remainder keeps the result from 0 to below 86400. 90000000 ms
    // leaves 3600000, plus a day 90000000, which is 90000 seconds and so 3600, one o'clock; -1000
    // ms gives 86399.
    const double seconds = std::fmod(static_cast<double>(unix_ms % 86400000 + 86400000) / 1000, SECONDS_PER_DAY);
    std::lock_guard lock(world_http.mutex);
    world_http.server_seconds = seconds;
    // Sent at 100.0 and answered at 100.4, the time is taken to belong to 100.2, so the error is
    // at most half the round trip.
    world_http.boot_at = (sent + came) / 2;   // the server read its clock about half way
}

// Holds the link's thread until a verdict comes or the questions run out; work queued meanwhile,
// and the next question for the time, wait behind it.
static void follow_verdict(CURL* curl, const std::string& id) {
    for (int question = 0; question < VERDICT_QUESTIONS; ++question) {
        std::this_thread::sleep_for(VERDICT_ASKED_EVERY);
        const Answer answer = ask(curl, world_http.address + "/api/games/" + escaped(curl, id), nullptr, nullptr);
        const json body = answer_json(answer);
        // A failed question is not told, but it counts towards the limit. A status other than
        // accepted or rejected also leads to the next question.
        if (answer.status != 200 || !body.is_object() || !body.contains("status")) continue;
        const std::string status = body["status"].is_string() ? body["status"].get<std::string>() : "";
        if (status == "accepted") {
            const bool placed = body.contains("place") && body["place"].is_number_integer();
            return tell(placed ? "world place " + std::to_string(body["place"].get<int>()) : "accepted");
        }
        if (status == "rejected")
            return tell("refused: " + (body.contains("reason") && body["reason"].is_string() ? body["reason"].get<std::string>()
                                                                                          : std::string("no reason given")));
    }
    tell("sent; the server has not verified it yet");
}

// Runs on the link's thread, with the session already taken from the shared state, so a game that
// fails here is told and not tried again.
static void submit(CURL* curl, const std::string& session, const std::string& replay) {
    const std::string url = world_http.address + "/api/games?session=" + escaped(curl, session) +
                            "&name=" + escaped(curl, world_http.world_name);
    const Answer answer = ask(curl, url, &replay, "text/plain");
    const json body = answer_json(answer);
    // Without an id there is nothing to ask a verdict for, so a good status with no id counts as
    // not sent too.
    if ((answer.status != 202 && answer.status != 200) || !body.is_object() || !body.contains("id") ||
        !body["id"].is_string())
        return tell("not sent: " + refusal(answer));
    tell("sent");
    follow_verdict(curl, body["id"]);
}

// Settles the session asked for by link_open_session and, when the game ended before the answer
// came, sends that game too.
static void ask_session(CURL* curl, int64_t start_ticks) {
    const std::string request = json{{"clock", start_ticks}}.dump();
    const Answer answer = ask(curl, world_http.address + "/api/sessions", &request, "application/json");
    const json body = answer_json(answer);
    const bool given = answer.status == 201 && body.is_object() && body.contains("session") && body["session"].is_string();
    std::optional<std::string> replay;
    {
        // The new state and the taking of the waiting replay share one lock. link_send_game thus
        // either leaves its replay before this, and it is taken here, or finds the state already
        // settled; no replay falls between.
        std::lock_guard lock(world_http.mutex);
        world_http.session = given ? SessionState::GIVEN : SessionState::REFUSED;
        if (given) world_http.session_id = body["session"];
        // Taken on a refusal too, where it is dropped: a refused session sends no game.
        replay.swap(world_http.waiting_replay);
        if (given && replay) world_http.session = SessionState::NONE;   // one session gives one game
    }
    if (!given) return tell("not a world game: " + refusal(answer));
    // Called directly rather than queued, since this already is the link's thread; the lock is
    // free again, as submit and tell need.
    if (replay) submit(curl, body["session"], *replay);
}

// Takes the work in order; between the pieces of work, and every half minute, the time.
static void serve_link() {
    CURL* curl = curl_easy_init();
    if (!curl) return;
    // Asked before any work, because link_open_session refuses until a time is known.
    ask_time(curl);
    auto next_time = std::chrono::steady_clock::now() + TIME_ASKED_EVERY;
    for (;;) {
        std::function<void(CURL*)> piece;
        {
            std::unique_lock lock(world_http.mutex);
            // The condition also catches work queued while the thread was busy, whose notice
            // nobody was waiting for. Once next_time has passed this returns at once, with or
            // without work.
            world_http.work_came.wait_until(lock, next_time, [] { return !world_http.work.empty(); });
            if (!world_http.work.empty()) {
                piece = std::move(world_http.work.front());
                world_http.work.pop_front();
            }
        }
        if (piece) {
            // Run without the lock, since a piece takes it itself and may spend minutes on the
            // network while the game's side goes on reading.
            piece(curl);
            // next_time stays as it was, so a time question that fell due during the work is asked
            // as soon as the queue is empty.
            continue;
        }
        ask_time(curl);
        next_time = std::chrono::steady_clock::now() + TIME_ASKED_EVERY;
    }
}

// Called with the lock held.
static void add_work(std::function<void(CURL*)> piece) {
    world_http.work.push_back(std::move(piece));
    world_http.work_came.notify_one();
}

// ---- The operations ----

static bool link_server_time(double* seconds_of_day) {
    // Reckons from the last answer without asking the server: 86390 at boot second 100, read at
    // boot second 120, makes 86410 and so 10, just past midnight. False until a first answer has
    // come.
    std::lock_guard lock(world_http.mutex);
    if (!world_http.server_seconds) return false;
    *seconds_of_day = std::fmod(*world_http.server_seconds + boot_seconds() - world_http.boot_at, SECONDS_PER_DAY);
    return true;
}

// True means only that the session has been asked for; whether it is given shows later, through
// link_session or an outcome.
static bool link_open_session(int64_t start_ticks) {
    {
        std::lock_guard lock(world_http.mutex);
        world_http.session = SessionState::NONE;
        // Cleared at once, so link_session cannot give the last game's id while the new answer is
        // awaited.
        world_http.session_id.clear();
        if (world_http.server_seconds) {
            world_http.session = SessionState::ASKED;
            // A replay left from an earlier game must not go out under the new session.
            world_http.waiting_replay.reset();
            add_work([start_ticks](CURL* curl) { ask_session(curl, start_ticks); });
            return true;
        }
    }
    // Outside the block above, because tell takes the same lock.
    tell("not a world game: the world server has not told its time yet");
    return false;
}

static void link_send_game(const std::string& replay) {
    std::lock_guard lock(world_http.mutex);
    // The state is still ASKED at the next line, which returns; ask_session picks the replay up
    // when the answer comes.
    if (world_http.session == SessionState::ASKED) world_http.waiting_replay = replay;
    if (world_http.session != SessionState::GIVEN) return;   // a refused session was told as it came
    world_http.session = SessionState::NONE;                 // one session gives one game
    // Both strings are copied into the piece, which runs after this call has returned and perhaps
    // after a new session has cleared session_id.
    add_work([session = world_http.session_id, replay](CURL* curl) { submit(curl, session, replay); });
}

static bool link_session(std::string* id) {
    std::lock_guard lock(world_http.mutex);
    if (world_http.session_id.empty()) return false;
    *id = world_http.session_id;
    return true;
}

// Gives each outcome once, oldest first; false when none is left.
static bool link_next_outcome(std::string* text) {
    std::lock_guard lock(world_http.mutex);
    if (world_http.outcomes.empty()) return false;
    *text = std::move(world_http.outcomes.front());
    world_http.outcomes.pop_front();
    return true;
}

// The link's fields and world_link are filled before the thread starts, as it reads them from its
// first request on. The thread has no end of its own, so it is detached.
void install_world_link(const std::string& address, const std::string& world_name) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    world_http.address = address;
    world_http.world_name = world_name;
    world_link = WorldLink{link_server_time, link_open_session, link_send_game, link_session, link_next_outcome, nullptr};
    std::thread(serve_link).detach();
}

// ---- Before any game ----

// The answer's JSON, or false with the reason.
static bool fetch_json(const std::string& url, json* body, std::string* error) {
    // A handle of its own, used on the caller's thread, which waits for the answer up to the
    // request's time limit.
    CURL* curl = curl_easy_init();
    const Answer answer = ask(curl, url, nullptr, nullptr);
    curl_easy_cleanup(curl);
    *body = answer_json(answer);
    // A body that is no JSON fails even with status 200, and the reason then reads "the world
    // server answered 200".
    if (answer.status == 200 && !body->is_discarded()) return true;
    *error = refusal(answer);
    return false;
}

// Skips what is no whole number, so later ones move up: [3, "x", 5] gives 3 and 5. Anything but a
// list gives none.
static std::vector<int> numbers_of(const json& list) {
    std::vector<int> numbers;
    if (list.is_array())
        for (const json& number : list)
            if (number.is_number_integer()) numbers.push_back(number);
    return numbers;
}

bool fetch_world_table(const std::string& address, const std::string& period, int limit,
                       std::vector<WorldEntry>* entries, std::string* error) {
    // May run again for each fetch: curl counts repeated calls.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    json body;
    if (!fetch_json(address + "/api/table?period=" + period + "&limit=" + std::to_string(limit), &body, error))
        return false;
    if (!body.is_object() || !body.contains("entries") || !body["entries"].is_array()) {
        *error = "the world server's table is no table";
        return false;
    }
    try {
        // A missing key takes its default, but a value of the wrong type, or an entry that is no
        // object, throws and ends the reading. Entries are appended as they are read, so after
        // false *entries may hold those before the bad one.
        for (const json& entry : body["entries"]) {
            WorldEntry taken;
            taken.place = entry.value("place", 0);
            taken.name = entry.value("name", "");
            taken.total = entry.value("total", 0);
            taken.field_steps = numbers_of(entry.value("steps", json::array()));
            taken.date = entry.value("date", "");
            taken.id = entry.value("id", "");
            entries->push_back(taken);
        }
    } catch (const json::exception&) {
        *error = "the world server's table holds an entry of another form";
        return false;
    }
    return true;
}

// The replay is the body byte for byte, not JSON; only a refusal is searched for the server's JSON
// error. *replay is left alone on failure.
bool fetch_world_replay(const std::string& address, const std::string& id, std::string* replay, std::string* error) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* curl = curl_easy_init();
    const Answer answer = ask(curl, address + "/api/games/" + escaped(curl, id) + "/replay", nullptr, nullptr);
    curl_easy_cleanup(curl);
    if (answer.status == 200) {
        *replay = answer.body;
        return true;
    }
    *error = refusal(answer);
    return false;
}
