#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Autopilot.h"
#include "engine/render/Image.h"

namespace wingfire::autopilot {

/// The figures of one level flown with one plane, over all its battles.
struct BalanceCell {
    int level = 0;
    int plane = 1;
    /// Battles that were played, and those that could not be (the program failed, the pilot
    /// could not reach the battle); the latter count in no figure below.
    int battles = 0;
    int failed = 0;
    /// Battles won.
    int wins = 0;
    /// Battles lost by running out of time.
    int timeouts = 0;
    /// wins / battles; 0 without battles.
    double winRate = 0;
    /// Mean seconds from the battle's start to its result.
    double meanSeconds = 0;
    /// Mean share of the full hit points left at the end of the battles won, 0 to 1.
    double meanHpLeft = 0;
    /// Mean money picked up per battle.
    double meanCoins = 0;
    /// Mean lives bought back per battle.
    double meanRevivals = 0;
};

/// One result of a balance run: the battle's report, or why it has none.
struct BalanceRun {
    int level = 0;
    int plane = 1;
    /// The report; none when the run produced none (the program crashed or hung).
    std::optional<BattleReport> report;
    std::string error;
};

/// The cells of every level and plane that runs were made for, ordered by plane, then level.
[[nodiscard]] std::vector<BalanceCell> aggregateRuns(const std::vector<BalanceRun>& runs);

/// The report as a table for a terminal: one block per plane, one row per level.
[[nodiscard]] std::string formatTable(const std::vector<BalanceCell>& cells);
/// The report as Markdown tables, one per plane (for the balance document).
[[nodiscard]] std::string formatMarkdown(const std::vector<BalanceCell>& cells);
/// The report as CSV with a header line.
[[nodiscard]] std::string formatCsv(const std::vector<BalanceCell>& cells);

/// The report as a chart: the win rate per level, one line per plane, over a grid, with axes,
/// labels and a legend. The caller owns the picture.
[[nodiscard]] engine::Image drawChart(const std::vector<BalanceCell>& cells, int width = 960,
                                      int height = 600);

/// Whether the win rate of the plane falls (or stays) from each level to the next, within
/// `slack` (a share: 0.1 lets a level be 10 points above the one before).
[[nodiscard]] bool fallsSteadily(const std::vector<BalanceCell>& cells, int plane, double slack);

}  // namespace wingfire::autopilot
