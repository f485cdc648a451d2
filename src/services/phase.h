// The phases of a run. Every phase is an operation that returns the phase that follows it.
#pragma once

enum class Phase {
    TITLE_SCREEN,
    MAIN_MENU,
    HELP_PAGES,
    NEW_GAME,
    LEVEL_START,
    PLAY,
    GAME_OVER,
    RECORD_ENTRY,
    RECORD_TABLE,
    END,
};
