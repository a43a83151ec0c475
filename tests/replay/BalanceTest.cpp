/*
 * Checks how battle reports become balance figures and how these are shown. Runs made by hand go
 * through aggregateRuns, which gives one cell for each plane and level; the cells then feed the
 * CSV, Markdown and text tables, the chart and the check for steadily falling win rates. The line
 * form in which a single report is written and read back is tested on its own. No battle is flown,
 * so the expected numbers can be worked out from the sample runs.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "Balance.h"

namespace wingfire::autopilot {
namespace {

// Builds a finished run. The maximum is fixed at 1000 hit points, so an hp of 500 counts as half
// left.
BalanceRun run(int level, int plane, bool won, double seconds, int hp, int coins) {
    BattleReport report;
    report.finished = true;
    report.won = won;
    report.level = level;
    report.plane = plane;
    report.battleSeconds = seconds;
    report.hp = hp;
    report.maxHp = 1000;
    report.coins = coins;
    return {level, plane, report, {}};
}

std::vector<BalanceRun> sampleRuns() {
    std::vector<BalanceRun> runs = {
        run(0, 1, true, 100, 900, 60),  run(0, 1, true, 110, 700, 40),
        run(1, 1, false, 80, -20, 30),  run(1, 1, true, 120, 500, 50),
        run(0, 2, true, 105, 1000, 70),
    };
    // This run has an error and is given no report, like a process that died before it could write
    // one.
    BalanceRun crashed;
    crashed.level = 1;
    crashed.plane = 1;
    crashed.error = "killed by signal 9";
    runs.push_back(crashed);
    // This one has a report, but its failure text says that the battle was never reached.
    BalanceRun stuck = run(1, 1, false, 0, 0, 0);
    stuck.report->failure = "level 1 is locked";
    runs.push_back(stuck);
    return runs;
}

TEST(Balance, AggregatesOnlyTheBattlesThatWerePlayed) {
    const std::vector<BalanceCell> cells = aggregateRuns(sampleRuns());
    ASSERT_EQ(cells.size(), 3u);
    // Plane by plane, level by level.
    EXPECT_EQ(cells[0].plane, 1);
    EXPECT_EQ(cells[0].level, 0);
    EXPECT_EQ(cells[1].plane, 1);
    EXPECT_EQ(cells[1].level, 1);
    EXPECT_EQ(cells[2].plane, 2);

    EXPECT_EQ(cells[0].battles, 2);
    // Worked from the two runs of plane 1 on level 0: (100 + 110) / 2 = 105 s, (900 + 700) / 2 of
    // 1000 = 0.8 of the hit points, and (60 + 40) / 2 = 50 coins.
    EXPECT_DOUBLE_EQ(cells[0].winRate, 1.0);
    EXPECT_DOUBLE_EQ(cells[0].meanSeconds, 105);
    EXPECT_DOUBLE_EQ(cells[0].meanHpLeft, 0.8);
    EXPECT_DOUBLE_EQ(cells[0].meanCoins, 50);

    // The crash and the failure to reach the battle count as failed, in no figure.
    EXPECT_EQ(cells[1].battles, 2);
    EXPECT_EQ(cells[1].failed, 2);
    // One win in the two battles played, with (80 + 120) / 2 = 100 s below. If the stuck run's 0 s
    // were counted, the mean would fall to about 67.
    EXPECT_DOUBLE_EQ(cells[1].winRate, 0.5);
    EXPECT_DOUBLE_EQ(cells[1].meanSeconds, 100);
    // Hit points left are those of the battles won.
    EXPECT_DOUBLE_EQ(cells[1].meanHpLeft, 0.5);
}

TEST(Balance, WritesTheTableAsCsvMarkdownAndText) {
    const std::vector<BalanceCell> cells = aggregateRuns(sampleRuns());
    std::istringstream csv(formatCsv(cells));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line,
              "plane,level,battles,failed,wins,timeouts,win_rate,mean_seconds,mean_hp_left,"
              "mean_coins,mean_revivals");
    std::getline(csv, line);
    // The number of decimals is part of the format: four for the rates and hit points, two for
    // seconds, one for coins and three for revivals.
    EXPECT_EQ(line, "1,0,2,0,2,0,1.0000,105.00,0.8000,50.0,0.000");
    std::getline(csv, line);
    EXPECT_EQ(line, "1,1,2,2,1,0,0.5000,100.00,0.5000,40.0,0.000");

    const std::string markdown = formatMarkdown(cells);
    EXPECT_NE(markdown.find("Plane 2:"), std::string::npos);
    // The same cell as the second CSV row, plane 1 on level 1, here with the shares as whole
    // percentages.
    EXPECT_NE(markdown.find("| 1 | 2 | 50% | 100.0 | 50% | 40 | 0.00 |"), std::string::npos)
        << markdown;
    const std::string table = formatTable(cells);
    EXPECT_NE(table.find("plane 1"), std::string::npos);
    EXPECT_NE(table.find("plane 2"), std::string::npos);
}

TEST(Balance, ChartsEveryPlaneInItsOwnColour) {
    std::vector<BalanceRun> runs;
    for (int plane = 1; plane <= 6; ++plane) {
        // A plane wins on the levels below 15 - plane, so plane 1 first loses on level 14 and
        // plane 6 on level 9. Each line drops at a place of its own and is not wholly covered by
        // another.
        for (int level = 0; level < 15; ++level) {
            runs.push_back(run(level, plane, level < 15 - plane, 100, 500, 10));
        }
    }
    const engine::Image chart = drawChart(aggregateRuns(runs), 800, 500);
    ASSERT_TRUE(chart.isValid());
    EXPECT_EQ(chart.width, 800);
    EXPECT_EQ(chart.height, 500);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < chart.rgba.size(); i += 4) {
        // Packs red, green and blue into 0xRRGGBB, to compare with the constants below; the fourth
        // byte of each pixel, alpha, is left out.
        const std::uint32_t rgb = chart.rgba[i] << 16 | chart.rgba[i + 1] << 8 | chart.rgba[i + 2];
        colours.insert(rgb);
    }
    // Blue, orange and vermilion of planes 1, 2 and 6 are drawn at full strength somewhere.
    EXPECT_TRUE(colours.count(0x0072B2));
    EXPECT_TRUE(colours.count(0xE69F00));
    EXPECT_TRUE(colours.count(0xD55E00));
    // An empty report still makes a picture (axes, no lines).
    EXPECT_TRUE(drawChart({}, 300, 200).isValid());
}

TEST(Balance, TellsWhetherAPlaneFindsEachLevelHarder) {
    // The win rates are 1, 0.5 and 0 on levels 0 to 2, so they fall even with no rise allowed.
    std::vector<BalanceRun> runs = {run(0, 1, true, 1, 1, 1), run(1, 1, true, 1, 1, 1),
                                    run(1, 1, false, 1, 1, 1), run(2, 1, false, 1, 1, 1)};
    EXPECT_TRUE(fallsSteadily(aggregateRuns(runs), 1, 0.0));
    // Level 3 is won, so the rate climbs from 0 to 1. An allowance of 0.5 is too small for that
    // rise, while 1.0 just covers it: a rise equal to the allowance still passes.
    runs.push_back(run(3, 1, true, 1, 1, 1));
    EXPECT_FALSE(fallsSteadily(aggregateRuns(runs), 1, 0.5));
    EXPECT_TRUE(fallsSteadily(aggregateRuns(runs), 1, 1.0));
}

TEST(Balance, ReportLinesRoundTripAndRefuseOtherText) {
    BattleReport report;
    report.finished = true;
    report.won = true;
    report.level = 7;
    report.plane = 3;
    report.battleSeconds = 123.45;
    report.hp = -10;
    report.maxHp = 1500;
    report.lives = 2;
    report.revivals = 1;
    report.coins = 77;
    report.score = 9000;
    report.wingmanCalls = 3;
    report.frames = 9999;
    report.failure = "";
    const std::optional<BattleReport> back = reportFromLine(reportLine(report));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->level, 7);
    EXPECT_EQ(back->plane, 3);
    EXPECT_DOUBLE_EQ(back->battleSeconds, 123.45);
    EXPECT_EQ(back->hp, -10);
    EXPECT_EQ(back->revivals, 1);
    EXPECT_EQ(back->frames, 9999u);
    EXPECT_TRUE(back->won);

    // In turn: no text, ordinary program output, a value that is not an object, an object without
    // most of its fields, and the right key inside an array.
    for (const char* text : {"", "cout==3", "{\"autopilot\":1}", "{\"autopilot\":{\"won\":true}}",
                             "[{\"autopilot\":{}}]"}) {
        EXPECT_FALSE(reportFromLine(text)) << text;
    }
}

}  // namespace
}  // namespace wingfire::autopilot
