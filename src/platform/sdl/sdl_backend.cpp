// The SDL window: the screen expanded through the palette into a streaming texture once per
// displayed frame and copied with whole-number scaling and letterboxing; keyboard, focus, close,
// fullscreen toggling, F12 screenshots and the wall clock.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/png_writer.h"
#include "platform/sdl/sdl_audio.h"
#include "services/cp866.h"
#include "services/input_clock.h"
#include "services/screen.h"

// The display adapter's default palette as 0xRRGGBB.
constexpr uint32_t WINDOW_PALETTE[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int DEFAULT_REFRESH_HZ = 60;

struct SdlState {
    SdlOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;   // SCREEN_MAX_WIDTH × SCREEN_MAX_HEIGHT, the shown part top left
    int shown_width = 0;              // size of the picture in the texture
    int shown_height = 0;
    uint8_t shown_pixels[SCREEN_MAX_WIDTH * SCREEN_MAX_HEIGHT] = {};   // the indices it was made from
    double frame_seconds = 1.0 / DEFAULT_REFRESH_HZ;
    double last_present_seconds = -1;
    std::deque<std::string> keys;
    bool quit = false;
    bool focus = true;
    double start_seconds = 0;         // local seconds since midnight when the display opened
    Uint64 start_counter = 0;
};

static SdlState sdl;

static double sdl_clock_seconds() {
    Uint64 elapsed = SDL_GetPerformanceCounter() - sdl.start_counter;
    return sdl.start_seconds + static_cast<double>(elapsed) / static_cast<double>(SDL_GetPerformanceFrequency());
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
    return std::max(1, std::min(bounds.w / SCREEN_MAX_WIDTH, bounds.h / SCREEN_MAX_HEIGHT));
}

// SDL falls back to a driver that draws nowhere when no display answers; unless asked for by
// name, that is no display at all.
static bool shows_nothing() {
    std::string_view driver = SDL_GetCurrentVideoDriver();
    return (driver == "offscreen" || driver == "dummy") && !SDL_GetHint(SDL_HINT_VIDEODRIVER);
}

static bool sdl_open_display() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || shows_nothing()) return false;
    int scale = sdl.options.scale > 0 ? sdl.options.scale : fitting_scale();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");   // nearest neighbour
    Uint32 flags = SDL_WINDOW_RESIZABLE | (sdl.options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    sdl.window = SDL_CreateWindow("ZELMARO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  SCREEN_MAX_WIDTH * scale, SCREEN_MAX_HEIGHT * scale, flags);
    if (sdl.window) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
    if (sdl.renderer)
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        SCREEN_MAX_WIDTH, SCREEN_MAX_HEIGHT);
    if (!sdl.texture) return false;
    SDL_SetWindowMinimumSize(sdl.window, SCREEN_MAX_WIDTH / 2, SCREEN_MAX_HEIGHT / 2);
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(sdl.window), &mode) == 0 && mode.refresh_rate > 0)
        sdl.frame_seconds = 1.0 / mode.refresh_rate;
    SDL_StartTextInput();
    if (!sdl.options.mute) open_tone_output(sdl.options.speaker);   // without a device the game runs silent
    sdl.start_seconds = local_seconds_since_midnight();
    sdl.start_counter = SDL_GetPerformanceCounter();
    return true;
}

// Copies the texture's picture into the window: the 640 × 480 area scaled by a whole number
// (fractionally only when the window is smaller), mode 7's 320 × 200 doubled, all centred.
static void render_window() {
    int window_width = 0, window_height = 0;
    SDL_GetRendererOutputSize(sdl.renderer, &window_width, &window_height);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl.renderer);
    if (sdl.shown_width > 0) {
        double fit = std::min(static_cast<double>(window_width) / SCREEN_MAX_WIDTH,
                              static_cast<double>(window_height) / SCREEN_MAX_HEIGHT);
        double scale = (fit >= 1 ? std::floor(fit) : fit) * (SCREEN_MAX_WIDTH / sdl.shown_width);
        int width = static_cast<int>(sdl.shown_width * scale);
        int height = static_cast<int>(sdl.shown_height * scale);
        SDL_Rect source{0, 0, sdl.shown_width, sdl.shown_height};
        SDL_Rect target{(window_width - width) / 2, (window_height - height) / 2, width, height};
        SDL_RenderCopy(sdl.renderer, sdl.texture, &source, &target);
    }
    SDL_RenderPresent(sdl.renderer);
}

static void sdl_present(const uint8_t* pixels, int width, int height) {
    void* texture_pixels = nullptr;
    int pitch = 0;
    if (width <= 0 || SDL_LockTexture(sdl.texture, nullptr, &texture_pixels, &pitch) != 0) return;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texture_pixels) + y * pitch);
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | WINDOW_PALETTE[pixels[y * width + x] & 15];
    }
    SDL_UnlockTexture(sdl.texture);
    std::copy(pixels, pixels + width * height, sdl.shown_pixels);
    sdl.shown_width = width;
    sdl.shown_height = height;
    render_window();
}

static void sdl_queue_tone(double frequency_hz, double seconds) { queue_tone_output(frequency_hz, seconds); }

static bool sdl_poll_key(std::string* key) {
    if (sdl.keys.empty()) return false;
    *key = sdl.keys.front();
    sdl.keys.pop_front();
    return true;
}

static void toggle_fullscreen() {
    bool fullscreen = SDL_GetWindowFlags(sdl.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(sdl.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// F12: the picture in the window as a PNG in the working directory (the data folder), named by
// the local date and time. It is taken here, between two polls, so the game sees no key.
static void save_screenshot() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "zelmaro-%Y%m%d-%H%M%S", &local);
    std::string path = std::string(stamp) + ".png";
    std::error_code error;
    for (int count = 2; std::filesystem::exists(path, error); ++count)   // a second shot in the same second
        path = std::string(stamp) + "-" + std::to_string(count) + ".png";
    if (write_palette_png(path, sdl.shown_pixels, sdl.shown_width, sdl.shown_height))
        std::fprintf(stderr, "zelmaro: screenshot saved as %s\n", path.c_str());
    else
        std::fprintf(stderr, "zelmaro: cannot save the screenshot %s\n", path.c_str());
}

// Keys that bring no text: their inkey form, or "" for keys the game does not see. Printable
// keys come as text input instead, so none is delivered twice.
static std::string key_without_text(SDL_Keycode key) {
    auto extended = [](int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); };
    switch (key) {
        case SDLK_UP: return KEY_UP;
        case SDLK_DOWN: return KEY_DOWN;
        case SDLK_LEFT: return KEY_LEFT;
        case SDLK_RIGHT: return KEY_RIGHT;
        case SDLK_RETURN: case SDLK_KP_ENTER: return KEY_ENTER;
        case SDLK_ESCAPE: return KEY_ESCAPE;
        case SDLK_BACKSPACE: return KEY_BACKSPACE;
        case SDLK_TAB: return "\t";
        case SDLK_PAUSE: return KEY_PAUSE;
        default:
            if (key >= SDLK_F1 && key <= SDLK_F10) return extended(59 + (key - SDLK_F1));
            return "";   // F11 and F12 belong to the window
    }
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
            SDL_Keycode key = event.key.keysym.sym;
            bool alt_enter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
            if (alt_enter || key == SDLK_F11) {
                if (!event.key.repeat) toggle_fullscreen();
            } else if (key == SDLK_F12) {
                if (!event.key.repeat) save_screenshot();
            } else if (std::string typed = key_without_text(key); !typed.empty()) {
                sdl.keys.push_back(typed);
            }
            break;
        }
        case SDL_TEXTINPUT:
            for (char c : to_cp866(event.text.text)) sdl.keys.push_back(std::string(1, c));
            break;
        default: break;
    }
}

// The game redraws some marks on every pass of its loops; those frames need no new picture.
static bool screen_differs_from_shown() {
    return screen.width != sdl.shown_width || screen.height != sdl.shown_height ||
           !std::equal(screen.pixels, screen.pixels + screen.width * screen.height, sdl.shown_pixels);
}

// Events first; a changed screen is shown at most once per display refresh; then, when nothing
// came, a wait for the next event until wake_seconds on the clock, or sooner when a changed
// picture falls due. So the game's busy loops leave the processor alone, while a key or a
// closed window still ends the wait at once.
static void serve_window(double wake_seconds) {
    pause_idle_tone_output();
    bool anything_new = false;
    for (SDL_Event event; SDL_PollEvent(&event);) {
        handle_event(event);
        anything_new = true;
    }
    double now = sdl_clock_seconds();
    if (screen.changed && now - sdl.last_present_seconds >= sdl.frame_seconds) {
        screen.changed = false;
        sdl.last_present_seconds = now;
        if (screen_differs_from_shown()) sdl_present(screen.pixels, screen.width, screen.height);
    }
    if (screen.changed) wake_seconds = std::min(wake_seconds, sdl.last_present_seconds + sdl.frame_seconds);
    int wait_ms = static_cast<int>(std::ceil((wake_seconds - sdl_clock_seconds()) * 1000));
    SDL_Event event;
    if (!anything_new && wait_ms > 0 && SDL_WaitEventTimeout(&event, wait_ms)) handle_event(event);
}

// Before the clock's next tick nothing the game reads can change but the keys, so a poll that
// found nothing may wait until then.
static void sdl_idle() {
    serve_window((std::floor(sdl_clock_seconds() * TICKS_PER_SECOND) + 1) / TICKS_PER_SECOND);
}

static void sdl_wait_until(double clock_seconds) { serve_window(clock_seconds); }

static bool sdl_quit_requested() { return sdl.quit; }

static bool sdl_has_focus() { return sdl.focus; }

static void sdl_close() {
    close_tone_output();
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.texture = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    SDL_Quit();
}

void install_sdl_backend(const SdlOptions& options) {
    sdl = SdlState{};
    sdl.options = options;
    backend = Backend{sdl_open_display, sdl_present,   sdl_queue_tone,     sdl_poll_key,  sdl_clock_seconds,
                      sdl_idle,         sdl_wait_until, sdl_quit_requested, sdl_has_focus, sdl_close};
}
