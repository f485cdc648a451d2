// The generous player: how often a player who cannot foresee where the next barrel comes could at
// best keep fuel through a field. It gets every freedom a real player lacks but that foresight:
// each step costs it one litre, even over mown ground; it need not mow, so it may stand still
// (and a barrel put down under it is not mown over); stones do not stop it; and it waits on the
// barrel area's centre, reaches every barrel by the straight way at no cost (catching every one
// it can reach before the barrel goes, however many lie about), and is back on the centre at
// once whether it caught the barrel or not. The centre is where a barrel that may come anywhere
// in the area lies nearest, for every reach at once: no player who cannot know where the next
// barrel comes catches more on average, so none keeps fuel more often. The barrels come as in
// the game, by the game's own rules.
#pragma once

// Whether it keeps fuel through the attempt of field `level` laid in the field grid (its stones,
// no barrel yet, `cells_done` counted), the mower placed at the whole tick `placed_ticks` since
// midnight, for as many steps as the field has cells still to count. Every step is the game's:
// the empty tank ends it, the tank is cut to the cap, a litre is charged, or nothing and the
// barrel's litres where it stands on one; then the chance of a barrel and the old ones' expiry.
// The field grid and the random sequence are left as they were.
bool generous_player_keeps_fuel(int level, int cells_done, long long placed_ticks);
