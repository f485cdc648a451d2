// The route planner: greedy coverage towards the nearest unmown cell (smallest patch first, then
// the cell with the fewest unmown neighbours, so none is left behind alone), kept where barrels
// come while the tank is low, and, while the coverage's own route to the end of the field takes
// more than the tank holds, a detour to a barrel when its expected cost in wasted steps is below
// what running dry risks. It sees only what a player sees: the field, the barrels and their
// ages, the fuel and the rules.
#include "autoplay/planner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

#include "game/barrels.h"
#include "game/mowing.h"

constexpr int FIRST_COLUMN = 1, LAST_COLUMN = 30, FIRST_ROW = 1, LAST_ROW = 20;
constexpr int UNREACHED = 1 << 30;
// A way's cost in points per cell entered: a step, three for a mown cell (a step that mows
// nothing), and a little more for grass with unmown cells on more than two sides: a way along
// the patch's border leaves it whole, one through it cuts it in two.
constexpr int STEP_POINTS = 4;
constexpr int MOWN_POINTS = 12;
constexpr int SIDE_POINTS = 1;   // per unmown side beyond two
// What a cell of an open cut costs later, in wasted steps: the coverage must come back for the
// grass on both sides.
constexpr double CUT_WASTE = 1.2;
// Litres kept in reserve beyond what the coverage's route to the end of the field takes.
constexpr double RESERVE_LITRES = 10;
// The litres missing that the risk of running dry is judged by: per cell still to count, in
// reserve, and per patch of unmown cells (a trip to each).
constexpr double LITRES_PER_CELL = 1.0;
constexpr double RISK_RESERVE_LITRES = 20;
constexpr double LITRES_PER_PATCH = 20;
// Running dry costs a mower; in wasted steps it is taken to weigh this much.
constexpr double LOSS_STEPS = 800;
// Barrels within reach come about one in RISK_STEPS steps, and reaching one takes about
// RISK_MARGIN litres.
constexpr double RISK_STEPS = 40;
constexpr double RISK_MARGIN = 15;
// The barrels on the coverage's route this many steps ahead at most are counted as coming.
constexpr size_t ROUTE_BARREL_STEPS = 30;
// Beyond this many barrels missing the ones caught meanwhile give the time for the rest.
constexpr int RISK_BARRELS = 2;
// What a barrel the field will need anyway may cost besides the risk, in wasted steps.
constexpr double NEEDED_BARREL_WASTE = 3;
// Below this the coverage keeps to where barrels come, each step outside counting as this many.
constexpr double LOW_FUEL_LITRES = 100;
constexpr int OUTSIDE_STEPS = 8;
// The chance that a barrel outlives one step past its sure lifetime: that step's placement,
// one in BARREL_CHANCE, would remove it.
constexpr double STEP_SURVIVAL = 1 - 1.0 / BARREL_CHANCE;

struct Cell {
    int column, row;
};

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

static bool unmown(const FieldGrid& field, Cell cell) { return counts_when_left(code_at(field, cell)); }

static bool same(Cell a, Cell b) { return a.column == b.column && a.row == b.row; }

// Calls visit(cell) for every cell of the mowable field, column by column.
template <typename Visit>
static void for_each_cell(Visit visit) {
    for (int column = FIRST_COLUMN; column <= LAST_COLUMN; ++column)
        for (int row = FIRST_ROW; row <= LAST_ROW; ++row) visit(Cell{column, row});
}

static int& at(CellCosts& costs, Cell cell) { return costs[cell.column][cell.row]; }
static int at(const CellCosts& costs, Cell cell) { return costs[cell.column][cell.row]; }

// The cheapest ways from `start` over passable cells, entering a cell costing entry_cost(cell)
// (Dijkstra): for every cell the cost, the way's steps, the mown cells and the cells in open
// grass it enters, and the facing of its first step.
struct Ways {
    CellCosts cost, steps, waste, cuts, first;
};

template <typename EntryCost>
static Ways cheapest_ways(const FieldGrid& field, Cell start, EntryCost entry_cost,
                          const CellCosts& neighbours) {
    Ways ways;
    for (auto& column : ways.cost) column.fill(UNREACHED);
    using Entry = std::pair<int, Cell>;
    auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
    at(ways.cost, start) = at(ways.steps, start) = at(ways.waste, start) = at(ways.cuts, start) = 0;
    for (Facing facing : FACINGS) {
        const Cell next = neighbour(start, facing);
        if (passable(field, next)) at(ways.first, next) = static_cast<int>(facing);
    }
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
                if (!same(cell, start)) at(ways.first, next) = at(ways.first, cell);
                queue.push({next_cost, next});
            }
        }
    }
    return ways;
}

// Steps over passable cells from the nearest of `starts` to every cell (breadth first), or to
// the cells up to `limit` steps away.
static CellCosts step_distances(const FieldGrid& field, std::vector<Cell> starts, int limit = UNREACHED) {
    CellCosts steps;
    for (auto& column : steps) column.fill(UNREACHED);
    for (Cell start : starts) at(steps, start) = 0;
    for (size_t i = 0; i < starts.size() && at(steps, starts[i]) < limit; ++i)
        for (Facing facing : FACINGS) {
            const Cell next = neighbour(starts[i], facing);
            if (!passable(field, next) || at(steps, next) != UNREACHED) continue;
            at(steps, next) = at(steps, starts[i]) + 1;
            starts.push_back(next);
        }
    return steps;
}

// The first step towards where `steps_to_target` were counted from: the passable neighbour
// nearest to it (or, onto_target, the target itself when it is a stone or ring cell next to
// `from`), the current facing first among equals.
static Facing first_step(const FieldGrid& field, Cell from, Facing facing, const CellCosts& steps_to_target,
                         bool onto_target = false) {
    Facing best = facing;
    int best_steps = UNREACHED;
    auto consider = [&](Facing candidate) {
        const Cell next = neighbour(from, candidate);
        const int steps = passable(field, next) ? at(steps_to_target, next) : onto_target ? 0 : UNREACHED;
        if (steps < best_steps) {
            best = candidate;
            best_steps = steps;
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
    for_each_cell([&](Cell cell) { at(counts, cell) = unmown_neighbours(field, cell, mower); });
    return counts;
}

// The size of the patch of unmown cells joined side by side to `first`, the mower's cell left
// out; its cells are marked in `patch` with `label`. The flood stops early, giving 0, once it has
// met `meet` cells marked -1 in `patch`: those all lie in this patch, whose size then ranks
// none of them.
static int patch_size(const FieldGrid& field, Cell first, Cell mower, CellCosts& patch, int label, int meet = -1) {
    std::vector<Cell> cells{first};
    auto mark = [&](Cell cell) {
        meet -= at(patch, cell) == -1;
        at(patch, cell) = label;
    };
    mark(first);
    for (size_t i = 0; i < cells.size() && meet != 0; ++i)
        for (Facing facing : FACINGS) {
            const Cell next = neighbour(cells[i], facing);
            if (same(next, mower) || !passable(field, next) || !unmown(field, next) || at(patch, next) > 0) continue;
            mark(next);
            cells.push_back(next);
        }
    return meet == 0 ? 0 : static_cast<int>(cells.size());
}

// For every unmown cell, the size of its patch, the mower's cell left out.
static CellCosts patch_sizes(const FieldGrid& field, Cell mower) {
    CellCosts labels{}, sizes{};
    std::vector<int> label_sizes{0};
    for_each_cell([&](Cell cell) {
        if (same(cell, mower) || !passable(field, cell) || !unmown(field, cell) || at(labels, cell) != 0) return;
        const int label = static_cast<int>(label_sizes.size());
        label_sizes.push_back(patch_size(field, cell, mower, labels, label));
    });
    for_each_cell([&](Cell cell) { at(sizes, cell) = label_sizes[at(labels, cell)]; });
    return sizes;
}

static bool where_barrels_come(Cell cell) {
    return cell.column >= BARREL_MIN_COLUMN && cell.column < BARREL_MIN_COLUMN + BARREL_COLUMNS &&
           cell.row >= BARREL_MIN_ROW;
}

// The next cell to mow: the nearest unmown cell, of the smallest patch among the nearest (a
// patch passed by would cost a trip back), with the fewest unmown neighbours of its own (so none
// is left behind alone); the current facing first among equals, then column by column. With the
// tank low, cells where no barrel comes count as farther, so the mower stays near the next
// barrel. The search spreads from the mower only as far as the nearest such cell, and only
// those nearest are ranked further: the coverage's route to the end of the field is worked out
// step by step with it.
static Facing coverage_step(const FieldGrid& field, Cell mower, Facing facing, bool tank_low) {
    CellCosts steps;
    for (auto& column : steps) column.fill(UNREACHED);
    at(steps, mower) = 0;
    std::vector<Cell> reached{mower}, nearest;
    int nearest_distance = UNREACHED;
    for (size_t i = 0; i < reached.size() && at(steps, reached[i]) < nearest_distance; ++i)
        for (Facing way : FACINGS) {
            const Cell next = neighbour(reached[i], way);
            if (!passable(field, next) || at(steps, next) != UNREACHED) continue;
            at(steps, next) = at(steps, reached[i]) + 1;
            reached.push_back(next);
            if (!unmown(field, next)) continue;
            const int distance = at(steps, next) + (tank_low && !where_barrels_come(next) ? OUTSIDE_STEPS : 0);
            if (distance < nearest_distance) nearest.clear();
            if (distance <= nearest_distance) {
                nearest_distance = distance;
                nearest.push_back(next);
            }
        }
    if (nearest.empty()) return facing;
    const Cell ahead = neighbour(mower, facing);
    auto order = [&](Cell cell) { return same(cell, ahead) ? -1 : cell.column * GRID_ROWS + cell.row; };
    std::sort(nearest.begin(), nearest.end(), [&](Cell a, Cell b) { return order(a) < order(b); });
    Cell target = nearest.front();
    if (nearest.size() > 1) {
        CellCosts patch{};
        for (Cell cell : nearest) at(patch, cell) = -1;
        std::vector<int> sizes{0};   // by label
        sizes.push_back(patch_size(field, nearest.front(), mower, patch, 1, static_cast<int>(nearest.size())));
        std::pair best{UNREACHED, UNREACHED};
        for (Cell cell : nearest) {
            if (at(patch, cell) < 0) sizes.push_back(patch_size(field, cell, mower, patch, static_cast<int>(sizes.size())));
            const std::pair rank{sizes[at(patch, cell)], unmown_neighbours(field, cell, mower)};
            if (rank < best) {
                target = cell;
                best = rank;
            }
        }
    }
    return first_step(field, mower, facing, step_distances(field, {target}, at(steps, target)));
}

// The coverage's own route from `mower` to the end of the field, as if no barrel came, and the
// litres it takes (the tank running low on the way changes where it goes). Its steps left, from
// the same stones, unmown cells and fuel, give the same route, so a route is kept while the
// mower follows it and worked out anew when it leaves it (a detour) or a barrel fills the tank.
struct CoverageRoute {
    FieldGrid unmown_left;    // the field as the route finds it at `next`, barrels left out
    std::vector<Cell> cells;  // from the mower's cell on
    std::vector<int> litres;  // from leaving cells[i] to the end of the field
    size_t next = 0;          // the route's cell the mower is on
    double fuel = 0;          // once the mower has left cells[0]
};

static CoverageRoute coverage_route;

// Whether the coverage sees the two fields alike: the same stones and unmown cells.
static bool seen_alike(const FieldGrid& a, const FieldGrid& b) {
    bool alike = true;
    for_each_cell([&](Cell cell) {
        alike = alike && unmown(a, cell) == unmown(b, cell) && passable(a, cell) == passable(b, cell);
    });
    return alike;
}

static void mow(FieldGrid& field, Cell cell) { field.cells[cell.column][cell.row][LAYER_CODE] = CELL_MOWN; }

static void work_out_route(const FieldGrid& field, Cell mower, Facing facing, int still_to_count, double fuel) {
    CoverageRoute& route = coverage_route;
    route.unmown_left = field;
    route.cells.assign(1, mower);
    route.fuel = fuel;
    route.next = 0;
    FieldGrid left = field;
    mow(left, mower);
    std::vector<int> costs;   // of leaving each cell after the mower's
    Cell at_cell = mower;
    while (still_to_count > 0 && route.cells.size() < STEP_LIMIT) {
        facing = coverage_step(left, at_cell, facing, fuel < LOW_FUEL_LITRES);
        at_cell = neighbour(at_cell, facing);
        if (!passable(left, at_cell)) break;
        route.cells.push_back(at_cell);
        if (unmown(left, at_cell)) --still_to_count;
        costs.push_back(step_cost(unmown(left, at_cell) ? CELL_GRASS : CELL_MOWN));
        fuel -= costs.back();
        mow(left, at_cell);
    }
    // The cell that completes the field is never left.
    if (!costs.empty()) costs.back() = 0;
    route.litres.assign(route.cells.size(), 0);
    for (size_t i = costs.size(); i-- > 0;) route.litres[i] = costs[i] + route.litres[i + 1];
}

// The litres the coverage takes from once the mower has left its cell, with `fuel` left, to the
// end of the field: the route's while the mower follows it, else those of a route worked out
// anew.
static int coverage_litres(const FieldGrid& field, Cell mower, Facing facing, int still_to_count, double fuel) {
    CoverageRoute& route = coverage_route;
    for (size_t i = route.next; i < std::min(route.next + 2, route.cells.size()); ++i) {
        FieldGrid unmown_left = route.unmown_left;
        if (i > route.next) mow(unmown_left, route.cells[route.next]);
        if (same(route.cells[i], mower) && fuel == route.fuel - (route.litres[0] - route.litres[i]) &&
            seen_alike(unmown_left, field)) {
            route.unmown_left = unmown_left;
            route.next = i;
            return route.litres[i];
        }
    }
    work_out_route(field, mower, facing, still_to_count, fuel);
    return route.litres[0];
}

// Steps the mower can make before the barrel may go: whole-second ages count from floor(timer()),
// as the barrels' own expiry does.
static int steps_before_risk(const FieldGrid& field, Cell barrel, const MowerView& mower) {
    const int age = barrel_age(field.cells[barrel.column][barrel.row][LAYER_BARREL_TIME], mower.clock_seconds);
    // The barrel stays surely while its age is at most BARREL_MAX_AGE_SECONDS whole seconds.
    const double sure_seconds =
        BARREL_MAX_AGE_SECONDS + 1 - age - (mower.clock_seconds - std::floor(mower.clock_seconds));
    return std::max(0, static_cast<int>(std::floor(sure_seconds / mower.step_seconds)));
}

// Fuel left once the mower has left its cell, which it is charged for (or refilled by) first.
static double fuel_after_leaving(const FieldGrid& field, Cell mower, const MowerView& view) {
    return charge_step(view.fuel, code_at(field, mower), view.barrel_litres);
}

// The litres of the barrels on the coverage's route that the mower reaches while they surely
// stay, the tank not yet dry.
static int litres_on_route(const FieldGrid& field, const MowerView& view, double fuel) {
    const CoverageRoute& route = coverage_route;
    int litres = 0;
    for (size_t i = route.next + 1; i < route.cells.size() && i <= route.next + ROUTE_BARREL_STEPS; ++i) {
        const Cell cell = route.cells[i];
        if (fuel + litres <= route.litres[route.next] - route.litres[i - 1]) break;
        if (code_at(field, cell) > CELL_STONE && static_cast<int>(i - route.next) <= steps_before_risk(field, cell, view))
            litres += view.barrel_litres;
    }
    return litres;
}

// The chance of running dry before the missing barrels come, caught ones coming like a Poisson
// stream, one in RISK_STEPS steps, while the fuel lasts.
static double dry_risk(double fuel, double missing_litres, int barrel_litres) {
    const int barrels_missing = static_cast<int>(std::ceil(missing_litres / barrel_litres));
    const double caught = std::max(0.0, fuel - RISK_MARGIN) / RISK_STEPS;
    double risk = 0, fewer = std::exp(-caught);   // the chance of exactly i caught
    for (int i = 0; i < std::min(barrels_missing, RISK_BARRELS); ++i) {
        risk += fewer;
        fewer *= caught / (i + 1);
    }
    return risk;
}

// The barrel worth fetching now, and the first step of the way there: the one that costs the
// fewest wasted steps (the mown cells there and back to the grass, and the cut, over the chance
// that it is still there), if that is below what the risk of running dry and the field's need
// allow. Only barrels the tank reaches count.
static std::optional<Facing> barrel_step(const FieldGrid& field, Cell mower, const MowerView& view,
                                         double fuel, double missing_litres, const CellCosts& sizes,
                                         const CellCosts& neighbours) {
    auto entry_cost = [&](Cell cell) {
        if (!unmown(field, cell)) return MOWN_POINTS;
        return STEP_POINTS + SIDE_POINTS * std::max(0, at(neighbours, cell) - 2);
    };
    const Ways ways = cheapest_ways(field, mower, entry_cost, neighbours);
    std::vector<Cell> grass;
    for_each_cell([&](Cell cell) {
        if (at(sizes, cell) > 0) grass.push_back(cell);
    });
    const CellCosts way_back = step_distances(field, grass);
    const double allowed_waste = LOSS_STEPS * dry_risk(fuel, missing_litres, view.barrel_litres) +
                                 NEEDED_BARREL_WASTE * std::min(1.0, missing_litres / view.barrel_litres);
    Cell best{};
    double best_waste = UNREACHED;
    int best_cost = UNREACHED;
    for_each_cell([&](Cell cell) {
        const int cost = at(ways.cost, cell);
        if (same(cell, mower) || code_at(field, cell) <= CELL_STONE || cost == UNREACHED) return;
        const int steps = at(ways.steps, cell);
        // The barrel is taken on arrival: only the cells before it are paid for.
        const int mown_entered = at(ways.waste, cell);
        const int litres_before = (steps - mown_entered) * step_cost(CELL_GRASS) + mown_entered * step_cost(CELL_MOWN) -
                                  step_cost(unmown(field, cell) ? CELL_GRASS : CELL_MOWN);
        if (litres_before >= fuel) return;   // the tank would run dry on the way
        const int waste = at(ways.waste, cell) + std::max(0, at(way_back, cell) - 1);
        const int risky_steps = std::max(0, steps - steps_before_risk(field, cell, view));
        const double expected_waste =
            (waste + CUT_WASTE * at(ways.cuts, cell)) / std::pow(STEP_SURVIVAL, risky_steps);
        if (expected_waste > allowed_waste) return;
        if (expected_waste < best_waste || (expected_waste == best_waste && cost < best_cost)) {
            best = cell;
            best_waste = expected_waste;
            best_cost = cost;
        }
    });
    if (best_cost == UNREACHED) return std::nullopt;
    return static_cast<Facing>(at(ways.first, best));
}

static int reachable_unmown(const FieldGrid& field, const CellCosts& steps_from) {
    int count = 0;
    for_each_cell([&](Cell cell) { count += at(steps_from, cell) != UNREACHED && unmown(field, cell); });
    return count;
}

bool attempt_completable(const FieldGrid& field, int column, int row, int cells_done) {
    const Cell mower{column, row};
    return passable(field, mower) &&
           reachable_unmown(field, step_distances(field, {mower})) >= CELLS_TO_MOW - cells_done;
}

// The first step towards the nearest stone or ring cell, where an attempt that cannot be
// completed ends soonest; the current facing first among equals.
static Facing shortest_end(const FieldGrid& field, Cell mower, Facing facing) {
    std::vector<Cell> ends;
    for (int column = FIRST_COLUMN - 1; column <= LAST_COLUMN + 1; ++column)
        for (int row = FIRST_ROW - 1; row <= LAST_ROW + 1; ++row)
            if (!passable(field, {column, row})) ends.push_back({column, row});
    return first_step(field, mower, facing, step_distances(field, ends), true);
}

Facing plan_step(const FieldGrid& field, const MowerView& view) {
    const Cell mower{view.column, view.row};
    const CellCosts steps_from = step_distances(field, {mower});
    const int cells_to_count = CELLS_TO_MOW - view.cells_done;
    if (reachable_unmown(field, steps_from) < cells_to_count) return shortest_end(field, mower, view.facing);

    const double fuel = fuel_after_leaving(field, mower, view);
    const int still_to_count = cells_to_count - (unmown(field, mower) ? 1 : 0);
    const double missing_litres = coverage_litres(field, mower, view.facing, still_to_count, fuel) +
                                  RESERVE_LITRES - fuel - litres_on_route(field, view, fuel);
    if (missing_litres > 0) {
        const CellCosts sizes = patch_sizes(field, mower);
        const CellCosts neighbours = unmown_neighbour_counts(field, mower);
        double patches = 0;
        for_each_cell([&](Cell cell) {
            if (at(sizes, cell) > 0) patches += 1.0 / at(sizes, cell);
        });
        const double risk_litres = std::max(missing_litres, LITRES_PER_CELL * still_to_count + RISK_RESERVE_LITRES +
                                                                LITRES_PER_PATCH * patches - fuel);
        if (std::optional<Facing> step = barrel_step(field, mower, view, fuel, risk_litres, sizes, neighbours))
            return *step;
    }
    return coverage_step(field, mower, view.facing, fuel < LOW_FUEL_LITRES);
}
