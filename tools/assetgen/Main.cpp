// Draws, packs and synthesises the whole asset pack of the game into one folder:
//   assetgen --out <pack root> [--json <folder of hand-written json>]
//            [--overrides <folder with Image/ and Music/ of finished art>] [--jobs <threads>]
//            [--verbose]
// The same inputs give the same bytes on every run and every machine with the same libraries.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Art.h"
#include "Audio.h"
#include "PackWriter.h"

using namespace assetgen;

namespace {

// The values index the title list below and are passed to PackWriter as plain ints, so a new
// section needs its title at the same position there.
enum Section {
    kPlanes,
    kEnemies,
    kBosses,
    kBullets,
    kEffects,
    kItems,
    kHud,
    kButtons,
    kPanels,
    kLevelButtons,
    kBackgrounds,
};

// One title per Section value, in the same order: kPlanes is 0 and takes the first entry,
// kBackgrounds is 10 and takes the last.
const std::vector<std::string> kSectionTitles = {
    "Player planes - plane.plist",
    "Enemies - enemy.plist (enemy<level>-<kind>)",
    "Bosses - boss<level>-1.png",
    "Bullets - bullet.plist",
    "Effects - explosion.plist, Shield.plist, Shoot.plist, attack.plist",
    "Items - item.plist",
    "Battle HUD and warning",
    "Buttons (_1 normal, _2 pressed)",
    "Panels, icons and counters",
    "Level map buttons (named by map_0.json)",
    "Backgrounds and full-screen pictures",
};

// Base names only: the button job appends "_1.png" and "_2.png", so these 13 names become 26
// pictures.
const std::vector<std::string> kButtonNames = {
    "start", "bossmode", "abilities", "reward",    "continue", "back",    "relive",
    "buy",   "buyplane", "up",        "nextplane", "add",      "backicon"};
// Full file names, used twice by the HUD job: as the file to write and as the key that tells
// art::ui what to draw.
const std::vector<std::string> kHudImages = {"pause.png",    "buwinman.png", "myhpbg.png",
                                             "blood.png",    "bosshpbg.png", "bossblood.png",
                                             "greennum.png", "warning.png"};
const std::vector<std::string> kPanelImages = {
    "pausebg.png",  "win.png",           "fail.png",
    "abil.png",     "fighterbg.png",     "planebg3.png",
    "guang.png",    "kuang.png",         "abilitys.png",
    "purchase.png", "coinsbg.png",       "coins.png",
    "diamond.png",  "gold.png",          "mark.png",
    "tile.png",     "button_normal.png", "button_selected.png",
    "ge1.png",      "ge2.png",           "head0.png",
    "head1.png",    "head2.png",         "head3.png",
    "head4.png",    "head5.png"};

// The format must hold exactly one int conversion. "explosion_%02d.png" with 7 gives
// "explosion_07.png"; a result longer than 63 characters would be cut to fit the buffer.
std::string numbered(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

using Job = std::function<void(PackWriter&)>;

// Builds the work list without drawing anything; the drawing happens when a worker calls an entry.
// Jobs may run at the same time and in any interleaving, so none may rely on another's result.
// Position in the list sets only the order in which jobs are started.
std::vector<Job> jobs() {
    std::vector<Job> list;
    // The heaviest pictures first, so that the threads finish together.
    list.push_back(
        [](PackWriter& p) { p.image(kBackgrounds, "bg1.png", art::battleBackground(1)); });
    list.push_back(
        [](PackWriter& p) { p.image(kBackgrounds, "bg2.png", art::battleBackground(2)); });
    list.push_back([](PackWriter& p) { p.image(kBackgrounds, "mapbg2.png", art::levelMap()); });
    // An atlas is packed from all its frames in one call, so the 15 levels of 5 kinds, 75 frames
    // in all, are drawn within a single job.
    list.push_back([](PackWriter& p) {
        std::vector<AtlasFrame> frames;
        for (int level = 1; level <= 15; ++level) {
            for (int kind = 1; kind <= 5; ++kind) {
                frames.push_back(
                    {"enemy" + std::to_string(level) + "-" + std::to_string(kind) + ".png",
                     art::enemy(level, kind)});
            }
        }
        p.atlas(kEnemies, "enemy.plist", "enemy.png", frames);
    });
    list.push_back([](PackWriter& p) {
        std::vector<AtlasFrame> frames;
        for (int i = 1; i <= 34; ++i) {
            frames.push_back({numbered("explosion_%02d.png", i), art::explosionFrame(i)});
        }
        p.atlas(kEffects, "explosion.plist", "explosion.png", frames);
    });
    // The lambda copies the pointer, not the loop variable's address, because it runs long after
    // the loop has ended; the string literal it points to lives as long as the program.
    for (const char* name : {"Default.png", "mainbg.png", "moneybg1.png", "upbg.png"}) {
        list.push_back(
            [name](PackWriter& p) { p.image(kBackgrounds, name, art::fullScreen(name)); });
    }
    for (const char* name : {"Title", "Stage1", "Stage2", "Stage3", "GameOver"}) {
        list.push_back(
            [name](PackWriter& p) { p.sound(std::string(name) + ".mp3", sound::music(name)); });
    }
    // Splits 15 bosses into five jobs of three: level 0 draws boss0 to boss2, level 12 draws
    // boss12 to boss14. Bosses count from 0, unlike enemies. The step and the inner loop's span
    // must stay equal, and divide 15, or bosses would be skipped, repeated or drawn past the end.
    for (int level = 0; level < 15; level += 3) {
        list.push_back([level](PackWriter& p) {
            for (int l = level; l < level + 3; ++l) {
                p.image(kBosses, numbered("boss%d-1.png", l), art::boss(l));
            }
        });
    }
    list.push_back([](PackWriter& p) {
        std::vector<AtlasFrame> frames;
        for (int t = 1; t <= 6; ++t) {
            frames.push_back({numbered("plane%d-1.png", t), art::plane(t)});
        }
        frames.push_back({"planesmall1-1.png", art::wingman()});
        p.atlas(kPlanes, "plane.plist", "plane.png", frames);
        // Kept in a variable so that every smaller size is scaled directly from the full drawing,
        // not from an already reduced copy.
        const Canvas icon = art::icon();
        p.image(kPlanes, "icon.png", icon);
        // The desktop menus' other sizes, scaled from the one drawing.
        for (int size : {48, 64, 128})
            p.image(kPlanes, numbered("icon_%d.png", size), icon.resized(size, size));
    });
    list.push_back([](PackWriter& p) {
        std::vector<AtlasFrame> frames;
        for (int t = 1; t <= 30; ++t) {
            frames.push_back({numbered("bullet%d.png", t), art::bullet(t)});
        }
        for (int n = 1; n <= 11; ++n) {
            frames.push_back({numbered("bossbullet%d.png", n), art::bossBullet(n)});
        }
        p.atlas(kBullets, "bullet.plist", "bullet.png", frames);
    });
    list.push_back([](PackWriter& p) {
        std::vector<AtlasFrame> shield;
        for (int i = 1; i <= 10; ++i) {
            shield.push_back({numbered("Shield_%02d.png", i), art::shieldFrame(i)});
        }
        p.atlas(kEffects, "Shield.plist", "Shield.png", shield);
        std::vector<AtlasFrame> shoot;
        for (int i = 1; i <= 4; ++i) {
            shoot.push_back({numbered("Shoot_%02d.png", i), art::shootFrame(i)});
        }
        p.atlas(kEffects, "Shoot.plist", "Shoot.png", shoot);
        std::vector<AtlasFrame> attack;
        // These frame names carry no leading zero ("attack_1.png"), while the shield and shoot
        // frames do ("Shield_01.png").
        for (int i = 1; i <= 7; ++i) {
            attack.push_back({numbered("attack_%d.png", i), art::attackFrame(i)});
        }
        p.atlas(kEffects, "attack.plist", "attack.png", attack);
    });
    list.push_back([](PackWriter& p) {
        std::vector<AtlasFrame> frames;
        // Items count from 0, giving item0 to item6, whereas crystals and coins start at 1; the
        // atlas holds 7 + 3 + 5 = 15 frames.
        for (int k = 0; k <= 6; ++k) {
            frames.push_back({numbered("item%d.png", k), art::item(k)});
        }
        for (int i = 1; i <= 3; ++i) {
            frames.push_back({numbered("shuijing%d.png", i), art::crystalFrame(i)});
        }
        for (int i = 1; i <= 5; ++i) {
            frames.push_back({numbered("money%d.png", i), art::coinFrame(i)});
        }
        p.atlas(kItems, "item.plist", "item.png", frames);
    });
    list.push_back([](PackWriter& p) {
        for (const std::string& b : kButtonNames) {
            p.image(kButtons, b + "_1.png", art::ui(b + "_1.png"));
            p.image(kButtons, b + "_2.png", art::ui(b + "_2.png"));
        }
    });
    list.push_back([](PackWriter& p) {
        for (const std::string& n : kHudImages) {
            p.image(kHud, n, art::ui(n));
        }
    });
    list.push_back([](PackWriter& p) {
        for (const std::string& n : kPanelImages) {
            p.image(kPanels, n, art::ui(n));
        }
    });
    list.push_back([](PackWriter& p) {
        for (int n = 1; n <= 15; ++n) {
            p.image(kLevelButtons, numbered("stage_%02d.png", n), art::levelButton(n));
        }
    });
    list.push_back([](PackWriter& p) {
        for (const char* name : {"Explosion", "Fly", "GainGold", "GainJewel", "GainMissile"}) {
            p.sound(std::string(name) + ".mp3", sound::effect(name));
        }
        // Kept out of the loop because its extension differs, and the extension is what selects
        // WAVE instead of MP3.
        p.sound("warning.wav", sound::effect("warning"));
    });
    return list;
}

// Returns the exit code so that callers can write "return usage()"; 2 marks a bad command line,
// while 1 marks an incomplete pack.
int usage() {
    std::fprintf(stderr,
                 "usage: assetgen --out <pack root> [--json <folder>] [--overrides <folder>] "
                 "[--jobs <threads>] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string json;
    std::string overrides;
    // Counts the main thread too, so the default starts one extra thread.
    int threads = 2;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tested before the check for a following value, since this option takes none and may be
        // the last argument.
        if (arg == "--verbose") {
            verbose = true;
            continue;
        }
        if (i + 1 >= argc) {
            return usage();
        }
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--json") {
            json = argv[++i];
        } else if (arg == "--overrides") {
            overrides = argv[++i];
        } else if (arg == "--jobs") {
            // atoi yields 0 for text that is not a number, so "--jobs abc" and "--jobs 0" both end
            // up as 1.
            threads = std::max(1, std::atoi(argv[++i]));
        } else {
            return usage();
        }
    }
    if (out.empty()) {
        return usage();
    }
    const auto start = std::chrono::steady_clock::now();
    // Created only after the arguments are accepted, because the constructor already makes folders
    // on disk.
    PackWriter pack(out);
    const std::vector<Job> work = jobs();
    // Shared by all workers: each atomic increment hands out a different index, so no job runs
    // twice and no lock is needed around the list, which stays unchanged while they run.
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // A worker that finishes early simply takes the next index. Each worker stops on its first
        // index past the end, so the counter finishes above work.size() by the number of workers.
        for (std::size_t i = next++; i < work.size(); i = next++) {
            const auto t0 = std::chrono::steady_clock::now();
            work[i](pack);
            if (verbose) {
                const double s =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::printf("assetgen: job %zu took %.2f s\n", i, s);
            }
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the main thread runs the worker itself below; with one thread the pool
    // stays empty and the jobs run in list order.
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    // Everything after this loop relies on all jobs being done. The threads also use locals of
    // main by reference, and destroying a thread that was not joined would terminate the program.
    for (std::thread& t : pool) {
        t.join();
    }
    if (!json.empty()) {
        pack.copyJson(json);
    }
    // Must follow the joins: a job still running could write its generated picture over the
    // finished art.
    if (!overrides.empty()) {
        pack.applyOverrides(overrides);
    }
    if (verbose) {
        std::printf(
            "assetgen: pictures and sounds done after %.2f s\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Comes last so that the manifest and contact sheet describe the replaced files, not the
    // generated ones.
    pack.finish(kSectionTitles);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Asked after finish so that a failed write there counts as well. A failed write does not stop
    // the remaining steps; it shows up here as exit code 1.
    if (!pack.ok()) {
        std::fprintf(stderr, "assetgen: the pack in %s is incomplete\n", out.c_str());
        return 1;
    }
    std::printf("assetgen: wrote the asset pack to %s in %.1f s\n", out.c_str(), seconds);
    return 0;
}
