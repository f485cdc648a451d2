// The SDL window: the screen expanded through the palette into a streaming texture once per
// displayed frame and copied into the largest 4:3 frame that fits, with vsync where the renderer
// has it, or where SDL would draw in software, scaled into the window's surface part by part; the events, handed to the keys, the pad, full screen, the sound keys and the
// screenshot; the waits, and the wall clock.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <langinfo.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp866.h"
#include "common/gap_clock.h"
#include "common/palette.h"
#include "platform/backend.h"
#include "platform/sdl/display_wait.h"
#include "platform/sdl/frame_expansion.h"
#include "platform/sdl/full_screen.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/software_window.h"
#include "platform/sdl/sound_keys.h"
#include "platform/sdl/unmanaged_window.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_title.h"
#include "platform/sdl/x_errors.h"

constexpr int DEFAULT_REFRESH_HZ = 60;
constexpr double TONE_CHECK_SECONDS = 0.1;   // while tones sound, how often a wait looks whether they are over
// While a controller is open, how often a wait looks at it: once a tick of the game's 18.2 Hz
// clock, so a press is answered within one.
constexpr double GAMEPAD_CHECK_SECONDS = 1 / 18.2;
constexpr double WORLD_NOTE_SECONDS = 10;   // the world table's word on a game, in the title

struct SdlState {
    SdlOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;   // FRAME_MAX_WIDTH × FRAME_MAX_HEIGHT, the shown part top left
    SDL_Texture* sharp = nullptr;     // the picture enlarged by whole numbers, before the last step
    bool software = false;            // no renderer: the picture drawn into the window's surface
    int sharp_width = 0;
    int sharp_height = 0;
    int shown_width = 0;              // size of the picture in the texture
    int shown_height = 0;
    uint8_t shown_pixels[FRAME_MAX_WIDTH * FRAME_MAX_HEIGHT] = {};   // the indices it was made from
    Frame frame;                      // the picture last handed over
    bool frame_pending = false;       // handed over and not yet looked at
    double frame_seconds = 1.0 / DEFAULT_REFRESH_HZ;
    double last_present_seconds = -1;
    std::deque<Input> keys;           // keys and pad buttons, in the order they came
    bool quit = false;
    bool focus = true;
    double start_seconds = 0;         // local seconds since midnight when the display opened
    double start_boot_seconds = 0;    // the boot clock then
    GapClock gaps;                    // of the boot clock
    Uint32 wake_event = 0;            // pushed by the world link's thread
    SDL_Rect windowed{};              // the window's place and size before full screen
    int display_socket = -1;          // the X display's, to wait on; -1 for another display
    TitleNote title_note;
};

static SdlState sdl;

// The boot clock, which counts a suspended machine's sleep as well.
static double boot_seconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

static double sdl_clock_seconds() {
    return sdl.start_seconds + read_gap_clock(&sdl.gaps, boot_seconds()) - sdl.start_boot_seconds;
}

static double local_seconds_since_midnight() {
    auto now = std::chrono::system_clock::now();
    std::time_t now_t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&now_t, &local);
    double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(now_t)).count();
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + fraction;
}

// The largest whole multiple of 640 × 480 that fits the desktop.
static int fitting_scale() {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 1;
    return std::max(1, std::min(bounds.w / FRAME_MAX_WIDTH, bounds.h / FRAME_MAX_HEIGHT));
}

// The scale asked for, unless the window would not fit the desktop; then, as when none is asked
// for, the largest that fits. Full screen covers the whole screen at any scale.
static int window_scale() {
    const int fitting = fitting_scale();
    if (sdl.options.scale == 0) return fitting;
    if (sdl.options.scale <= fitting) return sdl.options.scale;
    std::fprintf(stderr, "zelmaro: --scale %d does not fit the desktop; the window opens at scale %d\n",
                 sdl.options.scale, fitting);
    return fitting;
}

// SDL falls back to a driver that draws nowhere when no display answers; unless asked for by
// name, that is no display at all.
static bool shows_nothing() {
    std::string_view driver = SDL_GetCurrentVideoDriver();
    return (driver == "offscreen" || driver == "dummy") && !SDL_GetHint(SDL_HINT_VIDEODRIVER);
}

// A GL renderer whose GL is a software rasteriser (llvmpipe and its kin) costs far more than
// SDL's plain software renderer, with threads of its own drawing what a copy would do.
static bool renders_gl_in_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).rfind("opengl", 0) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = get_string ? reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME)) : nullptr;
    if (!name) return false;
    std::string_view gl(name);
    for (std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (gl.find(software) != std::string_view::npos) return true;
    return false;
}

static void close_window() {
    if (sdl.sharp) SDL_DestroyTexture(sdl.sharp);
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.sharp = nullptr;
    sdl.texture = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
}

// Where no Wayland display can be reached (no XDG_RUNTIME_DIR, and WAYLAND_DISPLAY no path of its
// own), the Wayland library that SDL tries after X still says so on standard error, in lines of
// its own before the game's word on the missing display; SDL starts with standard error sent
// nowhere then.
static bool init_video() {
    drop_sends_to_closed_windows();
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool quiet = !std::getenv("XDG_RUNTIME_DIR") && !(wayland && wayland[0] == '/');
    const int saved_error = quiet ? dup(STDERR_FILENO) : -1;
    const int nowhere = saved_error >= 0 ? open("/dev/null", O_WRONLY) : -1;
    if (nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (nowhere >= 0) {
        dup2(saved_error, STDERR_FILENO);
        close(nowhere);
    }
    if (saved_error >= 0) close(saved_error);
    return started;
}

// Asked in a child process before SDL starts here: a GL context leaves its rasteriser's threads
// behind in the process that made it, even once it is gone.
static bool accelerated_renderer_is_software() {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        bool software = false;
        if (init_video() && !shows_nothing()) {
            SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
            SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
            software = renderer && renders_gl_in_software(renderer);
        }
        _exit(software ? 1 : 0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// Xlib turns the UTF-8 title into the window's names by the C library's character type: the
// user's, or a UTF-8 one where that is plain ASCII, which would lose the title's dash.
static void take_utf8_character_type() {
    std::setlocale(LC_CTYPE, "");
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The tones at the volume and on or off as the player set them.
static void apply_volume() { set_tone_volume(sdl.options.sound ? sdl.options.volume / double(MAX_VOLUME) : 0); }

static bool sdl_open_display() {
    take_utf8_character_type();
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && accelerated_renderer_is_software()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");   // the window's surface without GL
    }
    if (!init_video() || shows_nothing()) return false;
    int scale = window_scale();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");   // nearest neighbour
    Uint32 flags = SDL_WINDOW_RESIZABLE | (sdl.options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    sdl.windowed = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FRAME_MAX_WIDTH * scale, FRAME_MAX_HEIGHT * scale};
    sdl.window = SDL_CreateWindow("Zelmaro", sdl.windowed.x, sdl.windowed.y, sdl.windowed.w, sdl.windowed.h, flags);
    if (sdl.window) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    SDL_RendererInfo info;
    if (sdl.renderer && SDL_GetRendererInfo(sdl.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        SDL_DestroyRenderer(sdl.renderer);
        sdl.renderer = nullptr;
        sdl.software = software_window_usable(sdl.window);
        if (!sdl.software) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    }
    if (sdl.renderer) SDL_RenderSetVSync(sdl.renderer, 1);   // no tearing, where the renderer can wait
    if (sdl.renderer)
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        FRAME_MAX_WIDTH, FRAME_MAX_HEIGHT);
    if (!sdl.texture && !sdl.software) return false;
    SDL_SetWindowMinimumSize(sdl.window, FRAME_MAX_WIDTH / 2, FRAME_MAX_HEIGHT / 2);
    set_window_icon(sdl.window);
    place_unmanaged_window(sdl.window);
    sdl.display_socket = display_socket(sdl.window);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(sdl.window), &mode) == 0 && mode.refresh_rate > 0)
        sdl.frame_seconds = 1.0 / mode.refresh_rate;
    SDL_StartTextInput();
    open_gamepads();
    if (!sdl.options.mute) open_tone_output(sdl.options.speaker);   // without a device the game runs silent
    apply_volume();
    sdl.start_seconds = local_seconds_since_midnight();
    sdl.start_boot_seconds = boot_seconds();
    if (!sdl.options.settings_warning.empty())
        sdl.title_note = title_note(sdl.options.settings_warning, sdl_clock_seconds());
    if (world_link.next_outcome) {
        sdl.wake_event = SDL_RegisterEvents(1);
        world_link.wake = [] {
            SDL_Event wake{};
            wake.type = sdl.wake_event;
            SDL_PushEvent(&wake);
        };
    }
    return true;
}

// Where the picture lies in a window drawn in software; nowhere before the first.
static PictureFit software_fit() {
    if (sdl.shown_width == 0) return {};
    return software_window_fit(sdl.window, sdl.shown_width, sdl.shown_height, sdl.options.square_pixels,
                               sdl.options.integer_scale);
}

// The texture enlarged by whole numbers into the sharp texture (nearest neighbour), then that
// copied to the target (linear): the edges stay crisp, and no row is doubled unevenly.
static void copy_sharply(const SDL_Rect& source, const SDL_Rect& target, int sharp_width, int sharp_height) {
    if (!sdl.sharp || sdl.sharp_width != sharp_width || sdl.sharp_height != sharp_height) {
        if (sdl.sharp) SDL_DestroyTexture(sdl.sharp);
        sdl.sharp = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sharp_width,
                                      sharp_height);
        if (sdl.sharp) SDL_SetTextureScaleMode(sdl.sharp, SDL_ScaleModeLinear);
        sdl.sharp_width = sharp_width;
        sdl.sharp_height = sharp_height;
    }
    if (!sdl.sharp || SDL_SetRenderTarget(sdl.renderer, sdl.sharp) != 0) {
        SDL_RenderCopy(sdl.renderer, sdl.texture, &source, &target);   // at least the picture
        return;
    }
    SDL_RenderCopy(sdl.renderer, sdl.texture, &source, nullptr);
    SDL_SetRenderTarget(sdl.renderer, nullptr);
    SDL_RenderCopy(sdl.renderer, sdl.sharp, nullptr, &target);
}

// Copies the texture's picture into the window, centred, as fit_picture places it.
static void render_window() {
    if (sdl.software) {
        show_whole_picture(sdl.window, sdl.shown_pixels, sdl.shown_width, sdl.shown_height, software_fit());
        return;
    }
    int window_width = 0, window_height = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &window_width, &window_height);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    if (sdl.shown_width > 0) {
        const PictureFit fit = fit_picture(sdl.shown_width, sdl.shown_height, window_width, window_height,
                                           sdl.options.square_pixels, sdl.options.integer_scale);
        SDL_Rect source{0, 0, sdl.shown_width, sdl.shown_height};
        SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
        if (fit.sharp_width == fit.width && fit.sharp_height == fit.height)
            SDL_RenderCopy(sdl.renderer, sdl.texture, &source, &target);
        else
            copy_sharply(source, target, fit.sharp_width, fit.sharp_height);
    }
    SDL_RenderPresent(sdl.renderer);
}

// Expands and uploads only the runs of rows that differ from the picture shown, and shows the
// window anew only when there were any: the game redraws some marks on every pass of its loops.
// A window drawn in software takes just the columns of each run that differ.
static void show_frame(const uint8_t* pixels, int width, int height) {
    if (width <= 0) return;
    const bool same_size = width == sdl.shown_width && height == sdl.shown_height;
    std::vector<SDL_Rect> parts;
    auto row_changed = [&](int y) {
        return !same_size || !std::equal(pixels + y * width, pixels + (y + 1) * width, sdl.shown_pixels + y * width);
    };
    for (int y = 0; y < height;) {
        if (!row_changed(y)) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < height && row_changed(end)) ++end;
        SDL_Rect part{0, y, width, end - y};
        if (sdl.software && same_size) {
            int left = width, right = 0;
            for (int row = y; row < end; ++row) {
                const uint8_t* now = pixels + row * width;
                const uint8_t* shown = sdl.shown_pixels + row * width;
                const int first = static_cast<int>(std::mismatch(now, now + width, shown).first - now);
                int last = width;
                while (last > first && now[last - 1] == shown[last - 1]) --last;
                left = std::min(left, first);
                right = std::max(right, last);
            }
            part = {left, y, right - left, end - y};
        } else if (!sdl.software) {
            void* texture_pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(sdl.texture, &part, &texture_pixels, &pitch) != 0) return;
            for (int row = y; row < end; ++row)
                expand_through_palette(pixels + row * width,
                                       reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texture_pixels) + (row - y) * pitch),
                                       width);
            SDL_UnlockTexture(sdl.texture);
        }
        std::copy(pixels + y * width, pixels + end * width, sdl.shown_pixels + y * width);
        parts.push_back(part);
        y = end;
    }
    if (parts.empty()) return;
    sdl.shown_width = width;
    sdl.shown_height = height;
    if (sdl.software && same_size)
        show_picture_parts(sdl.window, sdl.shown_pixels, width, height, software_fit(), parts);
    else
        render_window();
}

static void sdl_present(const Frame& frame) {
    sdl.frame = frame;
    sdl.frame_pending = true;
}

static void sdl_queue_tone(double frequency_hz, double seconds) { queue_tone_output(frequency_hz, seconds); }

static bool sdl_poll_input(Input* input) {
    if (sdl.keys.empty()) return false;
    *input = sdl.keys.front();
    sdl.keys.pop_front();
    return true;
}

// A setting the player changed in the window, kept in the settings file.
static void keep_settings(const WindowSettings& before) {
    if (!sdl.options.settings_path.empty()) write_changed_settings(sdl.options.settings_path, before, sdl.options);
}

static void handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: sdl.quit = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sdl.focus = true;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) sdl.focus = false;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) sdl.quit = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                render_window();
            break;
        case SDL_KEYDOWN: {
            sdl.gaps.after_gap = false;
            SDL_Keycode key = event.key.keysym.sym;
            bool alt_enter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
            const WindowSettings before = sdl.options;
            if (alt_enter || key == SDLK_F11) {
                if (event.key.repeat) break;
                sdl.options.fullscreen = toggle_fullscreen(sdl.window, &sdl.windowed);
                keep_settings(before);
            } else if (key == SDLK_F12) {
                if (event.key.repeat) break;
                const std::string note =
                    save_screenshot(sdl.options.screenshot_folder, sdl.shown_pixels, sdl.shown_width, sdl.shown_height);
                sdl.title_note = title_note(note, sdl_clock_seconds());
            } else if (is_sound_key(key)) {
                if (event.key.repeat && key == SDLK_F9) break;
                sdl.title_note = title_note(change_sound(key, &sdl.options), sdl_clock_seconds());
                apply_volume();
                keep_settings(before);
            } else if (std::string typed = key_without_text(event.key.keysym); !typed.empty()) {
                sdl.keys.push_back(typed);
            }
            break;
        }
        case SDL_TEXTINPUT:
            for (char c : to_cp866(event.text.text)) sdl.keys.push_back(std::string(1, c));
            break;
        default:
            if (std::optional<PadButton> button = gamepad_button(event)) {
                sdl.keys.push_back(*button);
                sdl.gaps.after_gap = false;
            }
            break;
    }
}

// Until an event, or until wake_seconds on the clock when it is finite. While a controller is
// open, SDL hears of it only when asked, here once a tick meanwhile; on an X display the wait
// is then the display's socket's, as SDL's own wakes dearly. A wait for an event alone may last
// any time: no gap.
static bool wait_for_event(double wake_seconds, SDL_Event* event) {
    for (bool display_news = true;;) {
        const double now = sdl_clock_seconds();
        const bool gamepad_open = update_gamepads();
        const double until = gamepad_open ? std::min(wake_seconds, now + GAMEPAD_CHECK_SECONDS) : wake_seconds;
        const int wait_ms =
            std::isinf(until) ? -1 : static_cast<int>(std::clamp(std::ceil((until - now) * 1000), 0.0, 1e6));
        sleep_on_gap_clock(&sdl.gaps, wait_ms < 0 ? INFINITY : wait_ms / 1000.0);
        if (gamepad_open && sdl.display_socket >= 0) {
            if (display_news) SDL_PumpEvents();   // else the controllers' events alone can have come
            if (SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
            if (wait_ms == 0) return false;
            display_news = wait_for_display(sdl.display_socket, wait_ms);
            continue;
        }
        if (wait_ms < 0) {
            const bool came = SDL_WaitEvent(event);
            wake_on_gap_clock(&sdl.gaps, boot_seconds());
            return came;
        }
        if (wait_ms == 0) return false;
        if (SDL_WaitEventTimeout(event, wait_ms)) return true;
        if (until == wake_seconds) return false;
    }
}

// Events first; a changed screen is shown at most once per display refresh; then, when nothing
// came, a wait for the next event until wake_seconds on the clock (for ever when it is
// infinite), or sooner when a changed picture or the end of a title note falls due, or while
// tones sound, so the device rests soon after the last. So the game's busy loops leave the
// processor alone, while a key, a button or a closed window still ends the wait in time.
static void serve_window(double wake_seconds) {
    const bool sounding = !pause_idle_tone_output();
    update_gamepads();
    bool anything_new = false;
    for (SDL_Event event; SDL_PollEvent(&event);) {
        handle_event(event);
        anything_new = true;
    }
    double now = sdl_clock_seconds();
    if (sdl.frame_pending && now - sdl.last_present_seconds >= sdl.frame_seconds) {
        sdl.frame_pending = false;
        sdl.last_present_seconds = now;
        show_frame(sdl.frame.pixels, sdl.frame.width, sdl.frame.height);
    }
    if (sdl.frame_pending) wake_seconds = std::min(wake_seconds, sdl.last_present_seconds + sdl.frame_seconds);
    if (!sdl.title_note.text.empty()) wake_seconds = std::min(wake_seconds, sdl.title_note.until_seconds);
    if (sounding) wake_seconds = std::min(wake_seconds, now + TONE_CHECK_SECONDS);
    SDL_Event event;
    if (!anything_new && wait_for_event(wake_seconds, &event)) handle_event(event);
    for (std::string outcome; world_link.next_outcome && world_link.next_outcome(&outcome);)
        sdl.title_note = title_note(outcome, sdl_clock_seconds(), WORLD_NOTE_SECONDS);
    show_title(sdl.window, &sdl.title_note, sdl.frame.context, sdl_clock_seconds());
}

// Before the clock's next tick nothing the game reads can change but the keys, so a poll may
// wait until then (when the game reads no clock, until the next event), unless a key waits.
static void sdl_idle(double next_tick_seconds) { serve_window(sdl.keys.empty() ? next_tick_seconds : 0); }

static void sdl_wait_until(double clock_seconds) { serve_window(clock_seconds); }

static MachineState sdl_machine_state() { return {sdl.quit, 0, sdl.focus && !sdl.gaps.after_gap, true}; }

static void sdl_close() {
    close_tone_output();
    close_gamepads();
    close_window();
    SDL_Quit();
}

// The window's keyboard can always give a key.
void install_sdl_backend(const SdlOptions& options) {
    sdl = SdlState{};
    sdl.options = options;
    backend = Backend{sdl_open_display, sdl_present,    sdl_queue_tone,    sdl_poll_input, sdl_clock_seconds,
                      sdl_idle,         sdl_wait_until, sdl_machine_state, sdl_close};
}
