/*
 * Turns the results of many autopilot battles into figures per plane and level, and prints or
 * draws them. aggregateRuns folds the runs into cells, and the formatters, fallsSteadily and
 * drawChart read only those cells. They rely on the order aggregateRuns gives, by plane and then
 * by level: the table and Markdown writers open a new block when the plane changes, and the trend
 * check and the chart compare or join neighbouring cells. Canvas is a small software rasteriser
 * whose shapes and glyphs all end in blend, which clips them to the picture.
 */
#include "Balance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <utility>

#include "engine/render/TextRenderer.h"

namespace wingfire::autopilot {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// One colour per plane, told apart also by people who do not see red and green well.
constexpr std::array<Rgb, 6> kPlaneColours = {
    {{0, 114, 178}, {230, 159, 0}, {0, 158, 115}, {204, 121, 167}, {86, 180, 233}, {213, 94, 0}}};

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Takes a share, not a percentage, and rounds to a whole number: 0.256 becomes "26%".
std::string percent(double share) { return fixed(share * 100.0, 0) + "%"; }

class Canvas {
public:
    // Both sides are at least 1, so the buffer is not empty even for a zero or negative size.
    // Filling every byte with 255 gives an opaque white sheet.
    Canvas(int width, int height) {
        m_image.width = std::max(1, width);
        m_image.height = std::max(1, height);
        m_image.rgba.assign(
            static_cast<std::size_t>(m_image.width) * static_cast<std::size_t>(m_image.height) * 4,
            255);
    }

    // Pixels outside the picture are skipped, so callers may draw past the edges. Callers may also
    // pass any alpha: disc hands over values above 1 inside the shape and below 0 outside it, and
    // relies on the limits here.
    void blend(int x, int y, Rgb colour, float alpha) {
        if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height || alpha <= 0) return;
        alpha = std::min(alpha, 1.0f);
        std::uint8_t* p =
            &m_image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_image.width) +
                           static_cast<std::size_t>(x)) *
                          4];
        auto mix = [alpha](std::uint8_t under, std::uint8_t over) {
            // The difference is taken in int, so it may be negative when the new colour is darker.
            // Black over white at alpha 0.25 gives 255 - 63.75, rounded to 191.
            return static_cast<std::uint8_t>(std::lround(under + (over - under) * alpha));
        };
        p[0] = mix(p[0], colour.r);
        p[1] = mix(p[1], colour.g);
        p[2] = mix(p[2], colour.b);
        p[3] = 255;
    }

    // The corners may come in either order and both ends are drawn, so equal y values give a line
    // one pixel thick, as the grid uses.
    void fillRect(int x0, int y0, int x1, int y1, Rgb colour) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) blend(x, y, colour, 1);
        }
    }

    void disc(float cx, float cy, float radius, Rgb colour) {
        // The scanned square reaches one pixel beyond the radius, so that the soft rim is not cut
        // off.
        const int x0 = static_cast<int>(std::floor(cx - radius - 1));
        const int x1 = static_cast<int>(std::ceil(cx + radius + 1));
        const int y0 = static_cast<int>(std::floor(cy - radius - 1));
        const int y1 = static_cast<int>(std::ceil(cy + radius + 1));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - cx,
                                           static_cast<float>(y) + 0.5f - cy);
                // Coverage falls from 1 to 0 over one pixel around the rim, measured from the
                // pixel's centre. With radius 5, a distance of 4.5 is fully covered, 5 is half
                // covered and 5.5 is empty.
                blend(x, y, colour, radius + 0.5f - d);
            }
        }
    }

    void line(float x0, float y0, float x1, float y1, float width, Rgb colour) {
        const float length = std::hypot(x1 - x0, y1 - y0);
        // Discs are stamped at most half a pixel apart, so they merge into an even stroke: a
        // length of 10 takes 20 steps. At least one step keeps the division below valid, and a
        // line of no length still leaves a dot.
        const int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour);
        }
    }

    // Text with its top left (or, centred, its top centre) at (x, y); nothing where no font is
    // installed.
    void text(const std::string& utf8, int x, int y, float size, Rgb colour, bool centred = false,
              bool right = false) {
        engine::TextStyle style;
        style.fontSize = size;
        const engine::RenderedText rendered = engine::renderText(utf8, style);
        const engine::Image& glyphs = rendered.image;
        if (!glyphs.isValid()) return;
        int left = x;
        if (centred) left = x - glyphs.width / 2;
        // Checked after centring, so right alignment wins if both are asked for; x is then the
        // text's right edge.
        if (right) left = x - glyphs.width;
        for (int gy = 0; gy < glyphs.height; ++gy) {
            for (int gx = 0; gx < glyphs.width; ++gx) {
                // Only the alpha byte of the rendered glyphs is read, as coverage. Their own
                // colour is ignored, and the caller's colour is what shows.
                const std::uint8_t a = glyphs.rgba[(static_cast<std::size_t>(gy) *
                                                        static_cast<std::size_t>(glyphs.width) +
                                                    static_cast<std::size_t>(gx)) *
                                                       4 +
                                                   3];
                blend(left + gx, y + gy, colour, static_cast<float>(a) / 255.0f);
            }
        }
    }

    // Moves the pixels out, so the canvas must not be drawn on afterwards.
    engine::Image take() { return std::move(m_image); }

private:
    engine::Image m_image;
};

}  // namespace

std::vector<BalanceCell> aggregateRuns(const std::vector<BalanceRun>& runs) {
    // Totals kept beside the cell while runs are added; they become means only once all runs are
    // counted.
    struct Sum {
        BalanceCell cell;
        double seconds = 0;
        double hpLeft = 0;
        double coins = 0;
        double revivals = 0;
    };
    // The ordered map with the plane first in its key is what sorts the cells by plane, then
    // level.
    std::map<std::pair<int, int>, Sum> sums;
    for (const BalanceRun& run : runs) {
        // The entry is made before the run is judged, so a plane and level whose runs all failed
        // still gets a cell, with zero battles and its failures counted.
        Sum& sum = sums[{run.plane, run.level}];
        sum.cell.level = run.level;
        sum.cell.plane = run.plane;
        // The missing report must be tested first, as the other two tests look inside it. An
        // unfinished battle counts as failed too, and adds to no mean.
        if (!run.report || !run.report->finished || !run.report->failure.empty()) {
            ++sum.cell.failed;
            continue;
        }
        const BattleReport& report = *run.report;
        ++sum.cell.battles;
        if (report.won) {
            ++sum.cell.wins;
            if (report.maxHp > 0) {
                // Summed for wins only: 30 of 120 hit points adds 0.25. The limits keep one odd
                // report from pushing the mean outside 0 to 1.
                sum.hpLeft += std::clamp(static_cast<double>(report.hp) / report.maxHp, 0.0, 1.0);
            }
        }
        if (report.timedOut) ++sum.cell.timeouts;
        sum.seconds += report.battleSeconds;
        sum.coins += report.coins;
        sum.revivals += report.revivals;
    }
    std::vector<BalanceCell> cells;
    for (auto& [key, sum] : sums) {
        BalanceCell cell = sum.cell;
        if (cell.battles > 0) {
            // A double, so that the integer counts divide as fractions: 3 wins in 4 battles give
            // 0.75 rather than 0.
            const double n = cell.battles;
            cell.winRate = cell.wins / n;
            cell.meanSeconds = sum.seconds / n;
            cell.meanCoins = sum.coins / n;
            cell.meanRevivals = sum.revivals / n;
        }
        // Divided by the wins, not the battles, because lost battles added nothing to this sum.
        if (cell.wins > 0) cell.meanHpLeft = sum.hpLeft / cell.wins;
        cells.push_back(cell);
    }
    return cells;
}

std::string formatTable(const std::vector<BalanceCell>& cells) {
    std::ostringstream out;
    // No plane has this number, so the first cell opens a block. Cells must arrive grouped by
    // plane, or a plane's heading appears more than once.
    int plane = -1;
    for (const BalanceCell& cell : cells) {
        if (cell.plane != plane) {
            plane = cell.plane;
            out << "\nplane " << plane << "\n";
            out << "level  battles  wins  win rate  mean time  HP left (wins)  coins  revivals"
                << "  failed\n";
        }
        char row[160];
        // The widths follow the heading's column widths; the time takes 8 places plus its "s" to
        // fill the 9 of "mean time". Without a win the hit points show "-", which tells "no data"
        // from a real 0%.
        std::snprintf(row, sizeof row, "%5d  %7d  %4d  %8s  %8.1fs  %14s  %5.0f  %8.2f  %6d\n",
                      cell.level, cell.battles, cell.wins, percent(cell.winRate).c_str(),
                      cell.meanSeconds, cell.wins > 0 ? percent(cell.meanHpLeft).c_str() : "-",
                      cell.meanCoins, cell.meanRevivals, cell.failed);
        out << row;
    }
    return out.str();
}

std::string formatMarkdown(const std::vector<BalanceCell>& cells) {
    std::ostringstream out;
    int plane = -1;
    for (const BalanceCell& cell : cells) {
        if (cell.plane != plane) {
            // The blank line ends the table before, so that the next plane's title is not read as
            // one more row of it.
            if (plane != -1) out << "\n";
            plane = cell.plane;
            out << "Plane " << plane << ":\n\n";
            out << "| Level | Battles | Win rate | Mean time (s) | HP left (wins) | Coins | "
                   "Revivals |\n";
            out << "|---:|---:|---:|---:|---:|---:|---:|\n";
        }
        out << "| " << cell.level << " | " << cell.battles << " | " << percent(cell.winRate)
            << " | " << fixed(cell.meanSeconds, 1) << " | "
            << (cell.wins > 0 ? percent(cell.meanHpLeft) : "-") << " | " << fixed(cell.meanCoins, 0)
            << " | " << fixed(cell.meanRevivals, 2) << " |\n";
    }
    return out.str();
}

std::string formatCsv(const std::vector<BalanceCell>& cells) {
    std::ostringstream out;
    out << "plane,level,battles,failed,wins,timeouts,win_rate,mean_seconds,mean_hp_left,"
           "mean_coins,mean_revivals\n";
    for (const BalanceCell& cell : cells) {
        // Shares stay fractions here, so 7 wins in 8 battles read 0.8750. With no wins
        // mean_hp_left is 0.0000, and the wins column is needed to tell that from planes that
        // barely survived.
        out << cell.plane << ',' << cell.level << ',' << cell.battles << ',' << cell.failed << ','
            << cell.wins << ',' << cell.timeouts << ',' << fixed(cell.winRate, 4) << ','
            << fixed(cell.meanSeconds, 2) << ',' << fixed(cell.meanHpLeft, 4) << ','
            << fixed(cell.meanCoins, 1) << ',' << fixed(cell.meanRevivals, 3) << '\n';
    }
    return out.str();
}

// Each level is compared with the last one before it that had battles, so gaps are stepped over.
// The slack applies to each step anew: with 0.1, the rates 0.50, 0.58, 0.66 pass although they
// climb 0.16 in all. With fewer than two played levels the answer is true.
bool fallsSteadily(const std::vector<BalanceCell>& cells, int plane, double slack) {
    std::optional<double> previous;
    for (const BalanceCell& cell : cells) {
        if (cell.plane != plane || cell.battles == 0) continue;
        if (previous && cell.winRate > *previous + slack) return false;
        previous = cell.winRate;
    }
    return true;
}

engine::Image drawChart(const std::vector<BalanceCell>& cells, int width, int height) {
    Canvas canvas(width, height);
    const Rgb ink{40, 40, 40};
    const Rgb grid{225, 225, 225};
    // The plot area leaves room for the percentages on the left, the legend on the right, the
    // title above and the level numbers below.
    const int left = 70;
    const int right = width - 150;
    const int top = 60;
    const int bottom = height - 60;

    // The range starts inside out, so that the first cell sets both ends. With no cells it would
    // stay that way, hence the full axis set below.
    int firstLevel = 14;
    int lastLevel = 0;
    for (const BalanceCell& cell : cells) {
        firstLevel = std::min(firstLevel, cell.level);
        lastLevel = std::max(lastLevel, cell.level);
    }
    if (cells.empty()) {
        firstLevel = 0;
        lastLevel = 14;
    }
    // At least 1, so that a chart of a single level does not divide by zero; its point then sits
    // on the left axis.
    const int span = std::max(1, lastLevel - firstLevel);
    auto xOf = [&](int level) {
        return static_cast<float>(left) + static_cast<float>(right - left) *
                                              static_cast<float>(level - firstLevel) /
                                              static_cast<float>(span);
    };
    // Picture rows grow downwards, so a higher share gives a smaller y. At a height of 600, a
    // share of 0 lies at 540, 0.5 at 300 and 1 at 60.
    auto yOf = [&](double share) {
        return static_cast<float>(bottom) -
               static_cast<float>(bottom - top) * static_cast<float>(share);
    };

    canvas.text("Autopilot win rate per level", width / 2, 16, 24, ink, true);
    for (int step = 0; step <= 4; ++step) {
        const double share = step / 4.0;
        const int y = static_cast<int>(std::lround(yOf(share)));
        canvas.fillRect(left, y, right, y, grid);
        canvas.text(percent(share), left - 10, y - 9, 16, ink, false, true);
    }
    for (int level = firstLevel; level <= lastLevel; ++level) {
        const int x = static_cast<int>(std::lround(xOf(level)));
        canvas.fillRect(x, top, x, bottom, grid);
        canvas.text(std::to_string(level), x, bottom + 8, 16, ink, true);
    }
    canvas.text("level", (left + right) / 2, bottom + 32, 18, ink, true);
    canvas.fillRect(left, top, left + 1, bottom, ink);
    canvas.fillRect(left, bottom, right, bottom + 1, ink);

    // Holds pointers into cells, which outlives the map. Levels without battles are left out, so a
    // line runs straight across them instead of dropping to 0%.
    std::map<int, std::vector<const BalanceCell*>> byPlane;
    for (const BalanceCell& cell : cells) {
        if (cell.battles > 0) byPlane[cell.plane].push_back(&cell);
    }
    int legendRow = 0;
    for (const auto& [plane, row] : byPlane) {
        // The clamp keeps the index within the six colours; a plane number above 6 shares the
        // colour of plane 6.
        const Rgb colour = kPlaneColours[static_cast<std::size_t>(std::clamp(plane, 1, 6) - 1)];
        // Lines come before the dots, so the dots stay whole on top. A plane with one level gets a
        // dot and no line.
        for (std::size_t i = 1; i < row.size(); ++i) {
            canvas.line(xOf(row[i - 1]->level), yOf(row[i - 1]->winRate), xOf(row[i]->level),
                        yOf(row[i]->winRate), 3, colour);
        }
        for (const BalanceCell* cell : row) {
            canvas.disc(xOf(cell->level), yOf(cell->winRate), 5, colour);
        }
        const int y = top + 10 + legendRow * 28;
        canvas.fillRect(right + 24, y, right + 44, y + 14, colour);
        canvas.text("plane " + std::to_string(plane), right + 52, y - 3, 18, ink);
        ++legendRow;
    }
    return canvas.take();
}

}  // namespace wingfire::autopilot
