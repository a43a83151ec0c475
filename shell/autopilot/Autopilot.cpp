/*
 * Plays one battle of the game through touches alone, reading screens from the scene graph and
 * queueing presses, moves and releases by frame. The caller runs think once per frame; it hands
 * out the inputs that are due, then lets the menu or battle logic queue more. Menu decisions wait
 * until the queue is empty and the settle time is over, while the battle logic runs every frame so
 * that its time limit and motion tracking never pause. Either one ends through finish, which fills
 * the report and stops further decisions. The report can be written as a JSON line and read back.
 */
#include "Autopilot.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "SceneDump.h"
#include "app/CLoadLogo.h"
#include "battle/CGameManager.h"
#include "battle/CGameOver.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "menus/GameMapLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/StartMenu.h"

namespace wingfire::autopilot {

namespace {

// Frames to let a screen react to a press before looking again: a scene switch is requested
// for the next frame and then fades for half a second.
constexpr int kSwitchFrames = 45;
// Added to a gesture's release frame, like the other settle times. Turning a hangar page stays
// within one screen, so it gets less time than a scene switch.
constexpr int kPageFrames = 25;
constexpr int kScrollSettleFrames = 20;
// Finger speed while scrolling the level map, in design units per frame: slow enough that the
// release leaves little inertia.
constexpr float kScrollStep = 12.0f;
// Level buttons this close to the window's top or bottom edge are scrolled into view first.
constexpr float kMapEdge = 130.0f;
// Enemies on the screen that make a wingman call worth it before the boss comes.
constexpr std::size_t kCrowd = 5;

// Gives the first child of the running scene, which the callers identify by its type. Null means
// there is nothing to act on yet: no scene, an empty one, or a cross-fade still running. Callers
// treat null as a reason to wait, not as a failure.
engine::Node* screenLayer() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (scene == nullptr || dynamic_cast<engine::TransitionCrossFade*>(scene) != nullptr) {
        return nullptr;
    }
    const std::vector<engine::Node*>& children = scene->getChildren();
    return children.empty() ? nullptr : children.front();
}

// The first shown menu item under `root` whose normal image is the picture, in drawing order.
engine::MenuItemImage* findItem(engine::Node* root, const std::string& picture) {
    if (root == nullptr) return nullptr;
    engine::MenuItemImage* found = nullptr;
    control::forEachInDrawingOrder(*root, [&](engine::Node& node) {
        // The walk is not cut short after a match, so this test is what keeps the first match from
        // being overwritten by a later one.
        if (found != nullptr || !node.isVisible()) return;
        auto* item = dynamic_cast<engine::MenuItemImage*>(&node);
        if (item == nullptr) return;
        auto* image = dynamic_cast<engine::Sprite*>(item->getNormalImage());
        if (image != nullptr && image->getPictureName() == picture) found = item;
    });
    return found;
}

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getWorldBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

bool insideAny(engine::Vec2 p, const std::vector<engine::Rect>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [p](const engine::Rect& box) { return box.containsPoint(p); });
}

// Turns seconds into a frame count at the director's current rate: 60 seconds at 1/60 second per
// frame give 3600. The lower bound on the interval prevents a division by zero, and rounding
// absorbs the small error of the floating-point division.
std::uint64_t framesFor(double seconds) {
    const double interval = std::max(1e-6, engine::Director::getInstance().getAnimationInterval());
    return static_cast<std::uint64_t>(std::llround(seconds / interval));
}

}  // namespace

std::string reportLine(const BattleReport& report) {
    Json::Value body(Json::objectValue);
    body["finished"] = report.finished;
    body["won"] = report.won;
    body["failure"] = report.failure;
    body["timedOut"] = report.timedOut;
    body["level"] = report.level;
    body["plane"] = report.plane;
    body["seconds"] = report.battleSeconds;
    body["hp"] = report.hp;
    body["maxHp"] = report.maxHp;
    body["lives"] = report.lives;
    body["revivals"] = report.revivals;
    body["coins"] = report.coins;
    body["score"] = report.score;
    body["wingmanCalls"] = report.wingmanCalls;
    // The explicit cast picks the JSON library's own 64-bit type; reportFromLine asks for the same
    // type when it reads the value.
    body["frames"] = Json::UInt64(report.frames);
    Json::Value out(Json::objectValue);
    out["autopilot"] = body;
    Json::StreamWriterBuilder builder;
    // An empty indentation makes the writer put everything on one line, which the line format
    // depends on.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, out);
}

// Accepts a line only if each field is present with the expected type, and checks them all before
// converting any. A missing key reads as a null value and so fails its type check. A field added
// to reportLine has to be added here too, or it is lost on the way back.
std::optional<BattleReport> reportFromLine(const std::string& line) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(line.data(), line.data() + line.size(), &root, &errors))
            return std::nullopt;
    } catch (const Json::Exception&) {
        // Nesting deeper than the reader goes.
        return std::nullopt;
    }
    // The root must be known to be an object before it is indexed by name; a line holding an array
    // or a plain number is turned away by the first half of the test.
    if (!root.isObject() || !root["autopilot"].isObject()) return std::nullopt;
    const Json::Value& body = root["autopilot"];
    for (const char* key : {"finished", "won", "timedOut"}) {
        if (!body[key].isBool()) return std::nullopt;
    }
    for (const char* key :
         {"level", "plane", "hp", "maxHp", "lives", "revivals", "coins", "score", "wingmanCalls"}) {
        if (!body[key].isInt()) return std::nullopt;
    }
    // Seconds may be written as a whole number or a fraction, so both pass; a negative frame count
    // does not.
    if (!body["seconds"].isNumeric() || !body["frames"].isUInt64() || !body["failure"].isString()) {
        return std::nullopt;
    }
    BattleReport report;
    report.finished = body["finished"].asBool();
    report.won = body["won"].asBool();
    report.timedOut = body["timedOut"].asBool();
    report.failure = body["failure"].asString();
    report.level = body["level"].asInt();
    report.plane = body["plane"].asInt();
    report.battleSeconds = body["seconds"].asDouble();
    report.hp = body["hp"].asInt();
    report.maxHp = body["maxHp"].asInt();
    report.lives = body["lives"].asInt();
    report.revivals = body["revivals"].asInt();
    report.coins = body["coins"].asInt();
    report.score = body["score"].asInt();
    report.wingmanCalls = body["wingmanCalls"].asInt();
    report.frames = body["frames"].asUInt64();
    return report;
}

Autopilot::Autopilot(AutopilotGoal goal, FlightSettings flight) : m_goal(goal), m_planner(flight) {
    // Copied at once so that a report names its level and plane even when the pilot gives up in
    // the menus.
    m_report.level = goal.level;
    m_report.plane = goal.plane;
}

// Hands out what is due, decides, then hands out what was decided for this same frame, so a finger
// move reaches the game without a frame's delay. Events are stamped with the current frame: if 100
// and 101 were planned and the next call comes at 103, both leave in order, marked 103. Once done,
// the call still drains a gesture that was under way, so its release is not lost.
std::vector<InputEvent> Autopilot::think(std::uint64_t frame) {
    std::vector<InputEvent> out;
    while (!m_planned.empty() && m_planned.front().frame <= frame) {
        InputEvent event = m_planned.front();
        m_planned.pop_front();
        event.frame = frame;
        out.push_back(event);
    }
    if (m_phase == Phase::Done) return out;

    if (m_phase == Phase::Battle) {
        thinkBattle(frame);
    } else if (m_planned.empty() && frame >= m_waitUntil) {
        thinkMenus(frame);
    }
    // What was decided for this very frame goes out now.
    while (!m_planned.empty() && m_planned.front().frame <= frame) {
        InputEvent event = m_planned.front();
        m_planned.pop_front();
        event.frame = frame;
        out.push_back(event);
    }
    return out;
}

// Queues a press and its release one frame later, then blocks decisions. A tap at frame 100 with
// 45 settle frames presses at 100, releases at 101 and allows the next decision at 146.
void Autopilot::tap(std::uint64_t frame, engine::Vec2 at, int settleFrames) {
    m_planned.push_back({frame, InputKind::Down, at});
    m_planned.push_back({frame + 1, InputKind::Up, at});
    m_waitUntil = frame + 1 + static_cast<std::uint64_t>(std::max(0, settleFrames));
}

void Autopilot::drag(std::uint64_t frame, engine::Vec2 from, engine::Vec2 to, int settleFrames) {
    m_planned.push_back({frame, InputKind::Down, from});
    const float length = to.distance(from);
    // A drag of 200 units at 12 per frame needs 17 moves of about 11.8 units. At least one move is
    // made, so a drag of no length does not divide by zero below.
    const int moves = std::max(1, static_cast<int>(std::ceil(length / kScrollStep)));
    for (int i = 1; i <= moves; ++i) {
        const float share = static_cast<float>(i) / static_cast<float>(moves);
        m_planned.push_back(
            {frame + static_cast<std::uint64_t>(i), InputKind::Move, from + (to - from) * share});
    }
    // Held still a moment before the release, so the content stops with the finger.
    const std::uint64_t release = frame + static_cast<std::uint64_t>(moves) + 6;
    m_planned.push_back({release, InputKind::Up, to});
    m_waitUntil = release + static_cast<std::uint64_t>(std::max(0, settleFrames));
}

// Only the finger that fly holds on the plane is tracked by this flag; taps and drags queue their
// own release. It lifts at the last position sent, so the release adds no movement.
void Autopilot::liftFinger(std::uint64_t frame) {
    if (!m_fingerDown) return;
    m_planned.push_back({frame, InputKind::Up, m_finger});
    m_fingerDown = false;
}

// The one place where the pilot becomes done. The finger is lifted first, and think sends that
// release in the same call. Battle figures are filled in only if a battle was entered; otherwise
// they keep their defaults and the failure text tells why.
void Autopilot::finish(std::uint64_t frame, bool won, const std::string& failure) {
    liftFinger(frame);
    m_phase = Phase::Done;
    m_stage = "done";
    m_report.finished = true;
    m_report.won = won;
    m_report.failure = failure;
    m_report.frames = frame;
    if (m_sawBattle) {
        const double interval = engine::Director::getInstance().getAnimationInterval();
        m_report.battleSeconds = static_cast<double>(frame - m_battleStartFrame) * interval;
        // The player object may be gone by now; its figures then stay at zero.
        if (const CPlayerSprite* player = CGameManager::m_pPlayer) {
            m_report.hp = player->m_iHp;
            m_report.maxHp = player->m_iMaxHp;
            m_report.lives = player->m_iLives;
            m_report.score = player->m_iScore;
        }
        // Revivals paid with money are added back so that only pickups count. With 500 at the
        // start, 300 spent and 260 left, the result is 260 - 500 + 300 = 60.
        m_report.coins = GameData::shareGameData()->m_iMoney - m_moneyAtStart + m_moneySpent;
    }
}

void Autopilot::thinkMenus(std::uint64_t frame) {
    // Frames are compared directly, so the limit runs from frame zero and includes the logo and
    // every fade.
    if (frame > framesFor(m_goal.maxMenuSeconds)) {
        fail(frame, "did not get through the menus to the battle (stuck at the " + m_stage + ")");
        return;
    }
    engine::Node* screen = screenLayer();
    if (screen == nullptr || dynamic_cast<CLoadLogo*>(screen) != nullptr) return;

    if (auto* start = dynamic_cast<StartMenu*>(screen)) {
        m_stage = "start menu";
        // If the button is not found, nothing is queued and the screen is looked at again next
        // frame, until the menu time limit ends the wait.
        if (engine::MenuItemImage* item = findItem(start, "start_1.png")) {
            tap(frame, centreOf(item), kSwitchFrames);
        }
        return;
    }

    if (auto* hangar = dynamic_cast<PlaneLayer*>(screen)) {
        m_stage = "hangar";
        if (!hangar->findPlane(m_goal.plane)) {
            fail(frame, "plane " + std::to_string(m_goal.plane) + " is not owned");
            return;
        }
        engine::PageView* pages = hangar->getPageView();
        if (pages == nullptr) return;
        const int page = pages->getCurrentPageIndex();
        // Planes count from 1 and pages from 0, so plane 3 is on page 2. The pilot only pages
        // forward, one tap per decision, which is why a hangar opened beyond the target is a
        // failure.
        const int target = m_goal.plane - 1;
        if (page > target) {
            fail(frame, "the hangar opened past plane " + std::to_string(m_goal.plane));
            return;
        }
        engine::Node* shown = pages->getPage(page);
        if (page < target) {
            if (engine::MenuItemImage* next = findItem(shown, "nextplane_1.png")) {
                tap(frame, centreOf(next), kPageFrames);
            }
            return;
        }
        engine::Node* menu =
            shown != nullptr ? shown->getChildByTag(PlaneLayer::kButtonMenuTag) : nullptr;
        if (menu != nullptr && !menu->getChildren().empty()) {
            // The first child of the tagged menu is pressed, so the order in which the hangar adds
            // its buttons matters here.
            tap(frame, centreOf(menu->getChildren().front()), kSwitchFrames);
        }
        return;
    }

    if (auto* map = dynamic_cast<GameMapLayer*>(screen)) {
        m_stage = "level map";
        const GameData* data = GameData::shareGameData();
        if (m_goal.level > data->m_iMaxLevel) {
            fail(frame, "level " + std::to_string(m_goal.level) +
                            " is locked (the highest open is " + std::to_string(data->m_iMaxLevel) +
                            ")");
            return;
        }
        engine::ScrollView* view = map->getMapView();
        // While the map is moving, a button's position would be out of date by the time the tap
        // lands.
        if (view == nullptr || view->isAutoScrolling() || view->isDragging()) return;
        // Level buttons are found by tag, which is the level number itself.
        engine::Node* button = view->getChildByTag(m_goal.level);
        if (button == nullptr) {
            fail(frame, "the level map has no button for level " + std::to_string(m_goal.level));
            return;
        }
        const engine::Size win = engine::Director::getInstance().getWinSize();
        const engine::Vec2 at = centreOf(button);
        if (at.y >= kMapEdge && at.y <= win.height - kMapEdge) {
            tap(frame, at, kSwitchFrames);
            return;
        }
        // Drag the button towards the middle of the window, half a window at most at a time.
        const float shift = std::clamp(win.height / 2 - at.y, -win.height / 2, win.height / 2);
        // Start and end lie evenly around the window's middle, which keeps both inside it. In a
        // window 960 high, a button at y 1300 wants a shift of -820, limited to -480, so the
        // finger goes from 720 to 240. If the map follows, the button lands near 820, inside the
        // band from 130 to 830, and the next look taps it.
        const engine::Vec2 from{win.width / 2, win.height / 2 - shift / 2};
        drag(frame, from, from + engine::Vec2{0, shift}, kScrollSettleFrames);
        return;
    }

    // Records the starting frame and money that finish subtracts later, and clears the observer's
    // memory. Flying begins with the next think call.
    if (dynamic_cast<CGameManager*>(screen) != nullptr) {
        m_phase = Phase::Battle;
        m_stage = "battle";
        m_sawBattle = true;
        m_battleStartFrame = frame;
        m_moneyAtStart = GameData::shareGameData()->m_iMoney;
        m_observer.reset();
        return;
    }

    fail(frame, "found itself on an unexpected screen (" + control::className(*screen) + ")");
}

void Autopilot::thinkBattle(std::uint64_t frame) {
    // The time limit comes before everything the pilot may be busy with or waiting for (a
    // gesture, a screen that has not answered, a result screen it keeps pressing), so that it
    // holds however the battle goes.
    if (static_cast<double>(frame - m_battleStartFrame) >
        static_cast<double>(framesFor(m_goal.maxBattleSeconds))) {
        // The failure text stays empty here, which tells a battle lost on time from one that could
        // not be played.
        m_report.timedOut = true;
        finish(frame, false);
        return;
    }
    // The observer looks every frame, also while a gesture runs, so that it knows how things
    // move.
    const std::optional<BattleView> view = m_observer.observe();
    engine::Node* screen = screenLayer();
    auto* battle = dynamic_cast<CGameManager*>(screen);
    if (battle == nullptr || !view) {
        // No screen means a fade is running, so the pilot waits. A screen that is not the battle,
        // or a battle that gives no view, ends the run as a failure.
        if (screen != nullptr) finish(frame, false, "the battle ended without a result screen");
        return;
    }
    if (view->bossPresent && !m_bossFrame) m_bossFrame = frame;
    // Calls are counted from what they cost, whoever pressed the button.
    if (m_smallPlanes && view->smallPlanes < *m_smallPlanes) {
        // A fall from 3 to 2 adds one call. The first view only sets the baseline, and a rise just
        // moves it.
        m_report.wingmanCalls += *m_smallPlanes - view->smallPlanes;
    }
    // Updated before the early return below, so a call is still counted while the button gesture
    // or its wait is running.
    m_smallPlanes = view->smallPlanes;
    if (!m_planned.empty() || frame < m_waitUntil) return;

    for (engine::Node* child : battle->getChildren()) {
        if (auto* result = dynamic_cast<CGameOver*>(child)) {
            // A result layer seen for the first time gets ten frames before it is read or pressed.
            // The stored pointer is only compared, never followed, and a different layer after a
            // revival starts the same wait again.
            if (result != m_lastResult) {
                m_lastResult = result;
                liftFinger(frame);
                m_waitUntil = frame + 10;
                return;
            }
            thinkResult(frame);
            return;
        }
    }

    if (!view->playerFlying || view->bossDown) {
        liftFinger(frame);
        return;
    }
    fly(*view, frame);
}

void Autopilot::fly(const BattleView& view, std::uint64_t frame) {
    // One call is kept for the boss; the others help against a crowd.
    const bool worthIt = view.bossPresent || (view.foes.size() >= kCrowd && view.smallPlanes > 1);
    // With five enemies on the screen and two calls left, one is used; with one left, it waits for
    // the boss.
    if (view.wingmanReady && view.smallPlanes > 0 && view.wingmanButton && worthIt) {
        liftFinger(frame);
        const engine::Rect box = *view.wingmanButton;
        // The steering finger is released in this frame, so the button press has to start in the
        // next. From frame 200 that gives a release at 200, a press at 201, a release at 202 and
        // the next decision at 203, when the finger can return to the plane.
        const std::uint64_t at = frame + 1;
        m_planned.push_back({at, InputKind::Down, {box.getMidX(), box.getMidY()}});
        m_planned.push_back({at + 1, InputKind::Up, {box.getMidX(), box.getMidY()}});
        m_waitUntil = at + 2;
        return;
    }

    if (!m_fingerDown) {
        // The finger goes down on the plane, where it presses no button; the first move then
        // carries the plane along without a jump.
        std::vector<engine::Rect> buttons = view.buttons;
        if (view.wingmanButton) buttons.push_back(*view.wingmanButton);
        engine::Vec2 at = view.player;
        // Moves the touch point up in steps of 20 until it is clear of the buttons, at most 160
        // units; after that it is used wherever it is.
        for (int i = 0; i < 8 && insideAny(at, buttons); ++i) at.y += 20;
        m_planned.push_back({frame, InputKind::Down, at});
        m_fingerDown = true;
        m_finger = at;
        return;
    }
    // Planned from where the plane is seen to be, not from the last finger position, so any gap
    // between the two is corrected by the next move.
    const FlightPlan plan = m_planner.plan(view, view.player);
    // A finger held still sends nothing.
    if (plan.next == m_finger) return;
    m_planned.push_back({frame, InputKind::Move, plan.next});
    m_finger = plan.next;
}

// Runs only after thinkBattle has found the battle screen and a result layer in this same frame,
// which is why screenLayer is used below without a null check. A win ends the run; otherwise the
// pilot revives if it can, or reports a loss.
void Autopilot::thinkResult(std::uint64_t frame) {
    const CPlayerSprite* player = CGameManager::m_pPlayer;
    if (player != nullptr && player->m_bWin) {
        finish(frame, true);
        return;
    }
    const GameData* data = GameData::shareGameData();
    engine::MenuItemImage* relive = nullptr;
    for (engine::Node* child : screenLayer()->getChildren()) {
        if (dynamic_cast<CGameOver*>(child) != nullptr) relive = findItem(child, "relive_1.png");
    }
    // Either currency is enough on its own.
    const bool canPay =
        data->m_iMoney >= CGameOver::kReviveMoney || data->m_iCoin >= CGameOver::kReviveDiamonds;
    if (relive == nullptr || !m_goal.relive || !canPay) {
        finish(frame, false);
        return;
    }
    // Money is taken to be what pays whenever there is enough of it. If only the diamonds suffice,
    // the money total needs no correction.
    if (data->m_iMoney >= CGameOver::kReviveMoney) m_moneySpent += CGameOver::kReviveMoney;
    ++m_report.revivals;
    // The run goes on after this tap: the battle stays the current phase, and the finger goes down
    // again once the plane is flying.
    tap(frame, centreOf(relive), 10);
}

}  // namespace wingfire::autopilot
