// The route planner: greedy coverage that mows the unmown cell next to the mower with the fewest
// unmown neighbours (so none is left behind alone) or heads for the nearest one, and fetches a
// barrel along the cheapest way whenever the tank would not last to the end of the field.
#include "autoplay/planner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>

#include "game/barrels.h"
#include "game/mowing.h"
#include "services/input_clock.h"

constexpr int FIRST_COLUMN = 1, LAST_COLUMN = 30, FIRST_ROW = 1, LAST_ROW = 20;
constexpr int UNREACHED = 1 << 30;
// A way's cost in points per cell entered: a step, more for a mown cell (a step that mows
// nothing), and a little more for grass in the open (see entry_cost in plan_step).
constexpr int STEP_POINTS = 4;
constexpr int MOWN_PENALTY = 2;
constexpr int CUT_POINTS = 2;
// What a cell of such a cut costs later, in wasted steps.
constexpr double CUT_WASTE = 0;
// Litres the rest of the field takes per cell still to count, and what is kept in reserve for
// the trips to the last cells.
constexpr double LITRES_PER_CELL = 1.2;
constexpr double RESERVE_LITRES = 80;
constexpr double LITRES_PER_PATCH = 0;
// One step in BARREL_CHANCE brings a new barrel. Of those still to come, the share the mower
// must take (the litres missing over all that come) sets how many wasted steps one taken barrel
// may cost: WASTE_PER_SHARE times that share.
constexpr double WASTE_PER_SHARE = 30;
// Below this any barrel within reach is fetched.
constexpr double LOW_FUEL_LITRES = 30;
// The chance that a barrel outlives one step past its sure lifetime: that step's placement,
// one in BARREL_CHANCE, would remove it.
constexpr double STEP_SURVIVAL = 1 - 1.0 / BARREL_CHANCE;

struct Cell {
    int column, row;
};

// Below this the mower mows around the middle of the cells where barrels fall.
constexpr double MIDDLE_FUEL_LITRES = 0;
constexpr Cell BARREL_MIDDLE{BARREL_MIN_COLUMN + BARREL_COLUMNS / 2, BARREL_MIN_ROW + BARREL_ROWS / 2};

using CellCosts = std::array<std::array<int, GRID_ROWS>, GRID_COLUMNS>;

constexpr Facing FACINGS[] = {Facing::LEFT, Facing::RIGHT, Facing::UP, Facing::DOWN};

static Cell neighbour(Cell cell, Facing facing) {
    switch (facing) {
        case Facing::LEFT: return {cell.column - 1, cell.row};
        case Facing::RIGHT: return {cell.column + 1, cell.row};
        case Facing::UP: return {cell.column, cell.row - 1};
        case Facing::DOWN: break;
    }
    return {cell.column, cell.row + 1};
}

static int code_at(const FieldGrid& field, Cell cell) {
    return field.cells[cell.column][cell.row][LAYER_CODE];
}

// Inside the edge ring and not a stone.
static bool passable(const FieldGrid& field, Cell cell) {
    return cell.column >= FIRST_COLUMN && cell.column <= LAST_COLUMN && cell.row >= FIRST_ROW &&
           cell.row <= LAST_ROW && code_at(field, cell) != CELL_STONE;
}

static bool unmown(const FieldGrid& field, Cell cell) {
    const int code = code_at(field, cell);
    return code == CELL_GRASS || code == CELL_BARREL_ON_GRASS;
}

static bool same(Cell a, Cell b) { return a.column == b.column && a.row == b.row; }

static int& at(CellCosts& costs, Cell cell) { return costs[cell.column][cell.row]; }
static int at(const CellCosts& costs, Cell cell) { return costs[cell.column][cell.row]; }

// The cheapest ways from `start` over passable cells, entering a cell costing entry_cost(cell)
// (Dijkstra): for every cell the cost, and the steps and the mown cells entered on that way.
struct Ways {
    CellCosts cost, steps, waste, cuts;   // cuts: grass cells in the open (see plan_step)
};

template <typename EntryCost>
static Ways cheapest_ways(const FieldGrid& field, Cell start, EntryCost entry_cost, const CellCosts& neighbours) {
    Ways ways;
    for (auto& column : ways.cost) column.fill(UNREACHED);
    using Entry = std::pair<int, Cell>;
    auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
    at(ways.cost, start) = at(ways.steps, start) = at(ways.waste, start) = at(ways.cuts, start) = 0;
    queue.push({0, start});
    while (!queue.empty()) {
        auto [cost, cell] = queue.top();
        queue.pop();
        if (cost > at(ways.cost, cell)) continue;
        for (Facing facing : FACINGS) {
            const Cell next = neighbour(cell, facing);
            if (!passable(field, next)) continue;
            const int next_cost = cost + entry_cost(next);
            if (next_cost < at(ways.cost, next)) {
                at(ways.cost, next) = next_cost;
                at(ways.steps, next) = at(ways.steps, cell) + 1;
                at(ways.waste, next) = at(ways.waste, cell) + (unmown(field, next) ? 0 : 1);
                at(ways.cuts, next) = at(ways.cuts, cell) + (at(neighbours, next) == 4 ? 1 : 0);
                queue.push({next_cost, next});
            }
        }
    }
    return ways;
}

// Steps over passable cells from the nearest of `starts` to every cell (breadth first).
static CellCosts step_distances(const FieldGrid& field, std::vector<Cell> starts) {
    CellCosts steps;
    for (auto& column : steps) column.fill(UNREACHED);
    for (Cell start : starts) at(steps, start) = 0;
    for (size_t i = 0; i < starts.size(); ++i)
        for (Facing facing : FACINGS) {
            const Cell next = neighbour(starts[i], facing);
            if (!passable(field, next) || at(steps, next) != UNREACHED) continue;
            at(steps, next) = at(steps, starts[i]) + 1;
            starts.push_back(next);
        }
    return steps;
}

// The first step of a cheapest way to where `costs_to_target` were counted from: the passable
// neighbour with the least entry cost plus cost onwards, the current facing first among equals.
template <typename EntryCost>
static Facing first_step(const FieldGrid& field, Cell from, Facing facing, const CellCosts& costs_to_target,
                         EntryCost entry_cost) {
    Facing best = facing;
    int best_cost = UNREACHED;
    auto consider = [&](Facing candidate) {
        const Cell next = neighbour(from, candidate);
        if (!passable(field, next) || costs_to_target[next.column][next.row] == UNREACHED) return;
        const int cost = entry_cost(next) + costs_to_target[next.column][next.row];
        if (cost < best_cost) {
            best = candidate;
            best_cost = cost;
        }
    };
    consider(facing);
    for (Facing candidate : FACINGS) consider(candidate);
    return best;
}

// Unmown cells next to `cell` once the mower has left `mower` (which it mows on leaving).
static int unmown_neighbours(const FieldGrid& field, Cell cell, Cell mower) {
    int count = 0;
    for (Facing facing : FACINGS) {
        const Cell next = neighbour(cell, facing);
        if (!same(next, mower) && passable(field, next) && unmown(field, next)) ++count;
    }
    return count;
}

// unmown_neighbours for every cell.
static CellCosts unmown_neighbour_counts(const FieldGrid& field, Cell mower) {
    CellCosts counts{};
    for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column)
        for (int row = FIRST_ROW; row <= LAST_ROW; ++row) counts[column][row] = unmown_neighbours(field, {column, row}, mower);
    return counts;
}

static int one_step(Cell) { return 1; }

// For every unmown cell, the size of its patch: the unmown cells joined to it side by side,
// the mower's cell left out (it is mown on leaving).
static CellCosts patch_sizes(const FieldGrid& field, Cell mower) {
    CellCosts sizes;
    for (auto& column : sizes) column.fill(0);
    std::vector<Cell> patch;
    for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column)
        for (int row = FIRST_ROW; row <= LAST_ROW; ++row) {
            const Cell seed{column, row};
            if (same(seed, mower) || !passable(field, seed) || !unmown(field, seed) || at(sizes, seed)) continue;
            patch.assign(1, seed);
            at(sizes, seed) = -1;
            for (size_t i = 0; i < patch.size(); ++i)
                for (Facing facing : FACINGS) {
                    const Cell next = neighbour(patch[i], facing);
                    if (same(next, mower) || !passable(field, next) || !unmown(field, next) || at(sizes, next)) continue;
                    at(sizes, next) = -1;
                    patch.push_back(next);
                }
            for (Cell cell : patch) at(sizes, cell) = static_cast<int>(patch.size());
        }
    return sizes;
}

// The next cell to mow: the nearest unmown cell, of the smallest patch among the nearest (a
// patch passed by would cost a trip back), with the fewest unmown neighbours of its own (so none
// is left behind alone); the current facing first among equals.
// Short of fuel it keeps near the middle of where barrels fall instead (the squared distance to
// it before the neighbours), spiralling outwards.
static Facing coverage_step(const FieldGrid& field, Cell mower, Facing facing, const CellCosts& steps_from,
                            const CellCosts& sizes, bool short_of_fuel) {
    Cell target{};
    std::tuple best{UNREACHED, UNREACHED, UNREACHED, UNREACHED};
    auto consider = [&](Cell cell) {
        if (same(cell, mower) || !passable(field, cell) || !unmown(field, cell)) return;
        const int distance = steps_from[cell.column][cell.row];
        if (distance == UNREACHED) return;
        const int off_middle = (cell.column - BARREL_MIDDLE.column) * (cell.column - BARREL_MIDDLE.column) +
                               (cell.row - BARREL_MIDDLE.row) * (cell.row - BARREL_MIDDLE.row);
        const std::tuple rank{distance, sizes[cell.column][cell.row], short_of_fuel ? off_middle : 0,
                              unmown_neighbours(field, cell, mower)};
        if (rank < best) {
            target = cell;
            best = rank;
        }
    };
    consider(neighbour(mower, facing));
    for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column)
        for (int row = FIRST_ROW; row <= LAST_ROW; ++row) consider({column, row});
    if (std::get<0>(best) == UNREACHED) return facing;
    return first_step(field, mower, facing, step_distances(field, {target}), one_step);
}

// Whole-second ages count from floor(timer()), as the barrels' own expiry does.
static int steps_before_risk(const FieldGrid& field, Cell barrel, const MowerView& mower) {
    const int placed = field.cells[barrel.column][barrel.row][LAYER_BARREL_TIME];
    const int day = static_cast<int>(SECONDS_PER_DAY);
    const int now = static_cast<int>(std::floor(mower.clock_seconds));
    const int age = ((now - placed) % day + day) % day;
    // The barrel stays surely while its age is at most BARREL_MAX_AGE_SECONDS whole seconds.
    const double sure_seconds = BARREL_MAX_AGE_SECONDS + 1 - age - (mower.clock_seconds - now);
    return static_cast<int>(std::floor(sure_seconds / mower.step_seconds));
}

// Fuel left once the mower has left its cell, which it is charged for (or refilled by) first.
static double fuel_after_leaving(const FieldGrid& field, Cell mower, const MowerView& view) {
    double fuel = std::min<double>(view.fuel, FUEL_CAP);
    const int code = code_at(field, mower);
    if (code == CELL_GRASS) fuel -= GRASS_COST_LITRES;
    if (code == CELL_MOWN) fuel -= MOWN_COST_LITRES;
    if (code > CELL_STONE) fuel += view.barrel_litres;
    return fuel;
}

Facing plan_step(const FieldGrid& field, const MowerView& view) {
    const Cell mower{view.column, view.row};
    const CellCosts steps_from = step_distances(field, {mower});
    int reachable_unmown = 0;
    for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column)
        for (int row = FIRST_ROW; row <= LAST_ROW; ++row)
            if (steps_from[column][row] != UNREACHED && unmown(field, {column, row})) ++reachable_unmown;
    const int cells_to_count = CELLS_TO_MOW - view.cells_done;
    if (reachable_unmown < cells_to_count) return view.facing;

    const CellCosts neighbours = unmown_neighbour_counts(field, mower);
    // Through grass a way hugs the mown edge where it can: a way across open grass cuts it in
    // two, and the part left behind costs a trip back.
    auto entry_cost = [&](Cell cell) {
        if (!unmown(field, cell)) return STEP_POINTS * (1 + MOWN_PENALTY);
        return STEP_POINTS + (at(neighbours, cell) == 4 ? CUT_POINTS : 0);
    };
    const double fuel = fuel_after_leaving(field, mower, view);
    const int still_to_count = cells_to_count - (unmown(field, mower) ? 1 : 0);
    const CellCosts sizes = patch_sizes(field, mower);
    double patches = 0;
    for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column)
        for (int row = FIRST_ROW; row <= LAST_ROW; ++row)
            if (sizes[column][row] > 0) patches += 1.0 / sizes[column][row];
    const double missing_litres =
        LITRES_PER_CELL * still_to_count + RESERVE_LITRES + LITRES_PER_PATCH * patches - fuel;
    if (missing_litres > 0) {
        const Ways ways = cheapest_ways(field, mower, entry_cost, neighbours);
        std::vector<Cell> grass;
        for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column)
            for (int row = FIRST_ROW; row <= LAST_ROW; ++row)
                if (sizes[column][row] > 0) grass.push_back({column, row});
        const CellCosts way_back = step_distances(field, grass);
        const double barrels_to_come = std::max(still_to_count, 1) / static_cast<double>(BARREL_CHANCE);
        const double share = missing_litres / view.barrel_litres / barrels_to_come;
        const double allowed_waste = fuel < LOW_FUEL_LITRES ? UNREACHED : WASTE_PER_SHARE * share;
        Cell best{};
        int best_cost = UNREACHED;
        double best_waste = UNREACHED;
        for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column)
            for (int row = FIRST_ROW; row <= LAST_ROW; ++row) {
                const Cell cell{column, row};
                const int cost = ways.cost[column][row];
                if (same(cell, mower) || code_at(field, cell) <= CELL_STONE || cost == UNREACHED) continue;
                const int steps = ways.steps[column][row];
                // The mown cells on the way there, and back to the grass from a barrel on mown.
                const int waste = ways.waste[column][row] + std::max(0, way_back[column][row] - 1);
                if (steps + waste >= fuel) continue;
                // Wasted steps per barrel taken, on average.
                const int risky_steps = std::max(0, steps - steps_before_risk(field, cell, view));
                const double expected_waste =
                    (waste + CUT_WASTE * ways.cuts[column][row]) / std::pow(STEP_SURVIVAL, risky_steps);
                if (expected_waste > allowed_waste) continue;
                if (expected_waste < best_waste || (expected_waste == best_waste && cost < best_cost)) {
                    best = cell;
                    best_cost = cost;
                    best_waste = expected_waste;
                }
            }
        if (best_cost != UNREACHED) {
            // Counted back from the barrel: the cost of each way onwards from every cell. A way
            // reversed enters its cells in the other order: onwards(c) = from_barrel(c) − entry(c)
            // + entry(barrel).
            const CellCosts from_barrel = cheapest_ways(field, best, entry_cost, neighbours).cost;
            CellCosts onwards;
            for (int column = 0; column < GRID_COLUMNS; ++column)
                for (int row = 0; row < GRID_ROWS; ++row)
                    onwards[column][row] = from_barrel[column][row] == UNREACHED
                                               ? UNREACHED
                                               : from_barrel[column][row] - entry_cost({column, row}) +
                                                     entry_cost(best);
            onwards[best.column][best.row] = 0;
            return first_step(field, mower, view.facing, onwards, entry_cost);
        }
    }
    return coverage_step(field, mower, view.facing, steps_from, sizes, fuel < MIDDLE_FUEL_LITRES);
}
