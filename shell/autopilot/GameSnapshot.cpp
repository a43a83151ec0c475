/*
 * Captures the state a run stands in, carries it through JSON, and lists how two such states
 * differ. captureSnapshot gathers scene, battle figures, store and save file into one plain value;
 * snapshotToJson and snapshotFromJson are its way into and out of a recording's end line, and
 * compareSnapshots sets a recorded value against a replayed one. The store and save converters
 * stand on their own because a recording's start line uses them too. Readers check a value's type
 * before converting it and report bad input by an empty result or false.
 */
#include "GameSnapshot.h"

#include <json/json.h>

#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include "SceneDump.h"
#include "battle/CFirstBattleHint.h"
#include "battle/CGameManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Scene.h"

namespace wingfire::autopilot {

namespace {

// Keys the game began to write after recordings were first made (a level's best score, the
// first battle's hint): a recording from before them ends without them, and the replay writing
// them is no difference. Where a recording has one, it is compared as every other key.
bool isKeyNewerThanSomeRecordings(const std::string& key) {
    return key == CFirstBattleHint::kShownKey || GameData::isBestScoreKey(key);
}

// A plain scene is named by its first child, the screen layer it holds, and by its own class only
// when it has no children. A cross-fade is itself the running scene, so it is tested first;
// otherwise one of its children would be named and a snapshot in mid-fade could pass for a settled
// screen.
std::string screenName() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (scene == nullptr) return "";
    if (dynamic_cast<engine::TransitionCrossFade*>(scene) != nullptr) {
        return control::className(*scene);
    }
    const std::vector<engine::Node*>& children = scene->getChildren();
    return children.empty() ? control::className(*scene) : control::className(*children.front());
}

// Keeps a difference line short: a save of 200 bytes shows its first 77 and three dots. Snapshots
// are compared on the whole text, so two shortened texts may look alike in a line that reports a
// real difference.
std::string describeSave(const std::optional<std::string>& save) {
    if (!save) return "no save file";
    std::string text = *save;
    if (text.size() > 80) text = text.substr(0, 77) + "...";
    return "'" + text + "'";
}

// Decides whether saveToJson may store the bytes as a JSON string. The lead byte gives the number
// of continuation bytes, the first bits of the code point, and the smallest code point that length
// may encode. C3 A9, for example, starts with code 3 and ends as (3 << 6) | 0x29 = 0xE9, which is
// accepted. Empty text is valid.
bool isValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            code = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte is at i + extra, so a text cut off inside a character is
        // refused before the loop reads beyond its end.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms, values past the last code point and surrogate halves. C0 80
        // decodes to 0, which is below the minimum of 0x80 for two bytes.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

// A missing file becomes null and an empty file becomes "", so the two stay distinct when read
// back.
Json::Value saveToJson(const std::optional<std::string>& save) {
    if (!save) return Json::Value(Json::nullValue);
    // Passing both ends of the text keeps zero bytes inside it, where a C string would stop at the
    // first one.
    if (isValidUtf8(*save)) return Json::Value(save->data(), save->data() + save->size());
    // A damaged save may hold any bytes; they are kept exactly, as hexadecimal.
    static const char* const kDigits = "0123456789abcdef";
    std::string hex;
    hex.reserve(save->size() * 2);
    for (const char c : *save) {
        const auto byte = static_cast<unsigned char>(c);
        // High half first, as saveFromJson expects: the bytes FF 0A become "ff0a".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    Json::Value out(Json::objectValue);
    out["hex"] = hex;
    return out;
}

// The reverse of saveToJson. When it returns false, `save` is left as it was. JsonCpp gives null
// for an absent member, so an object without "save" reads as having no save file.
bool saveFromJson(const Json::Value& value, std::optional<std::string>& save) {
    if (value.isNull()) {
        save.reset();
        return true;
    }
    if (value.isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        save = std::string(begin, end);
        return true;
    }
    // The object test must come first, since JsonCpp refuses a lookup by name on a number, a
    // boolean or an array.
    if (!value.isObject() || !value["hex"].isString()) return false;
    const std::string hex = value["hex"].asString();
    // Two digits make one byte, so an odd count would leave the last digit without a partner.
    if (hex.size() % 2 != 0) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    // Assigned only after every pair has decoded, so a bad digit near the end cannot leave half a
    // save behind.
    save = std::move(bytes);
    return true;
}

std::optional<std::string> readSaveFile() {
    // As the game reads it: a regular file in the data directory, no larger than any save
    // (a link out of the directory or a FIFO shows as no save).
    engine::FileUtils::FileRead read = engine::FileUtils::getInstance().readOwnFile(
        GameData::saveFileName(), engine::kLargestSaveFile);
    // An oversized file counts as no save even when the read itself succeeded.
    if (read.result != engine::FileUtils::ReadResult::Read || read.tooLarge) return std::nullopt;
    return std::move(read.text);
}

GameSnapshot captureSnapshot(std::uint64_t frames) {
    GameSnapshot snapshot;
    snapshot.frames = frames;
    snapshot.screen = screenName();
    // Without a player there is no battle, and the figures keep their zeros. The snapshot's
    // equality compares them too, so they must not hold leftovers.
    if (const CPlayerSprite* player = CGameManager::m_pPlayer) {
        snapshot.inBattle = true;
        snapshot.score = player->m_iScore;
        snapshot.hp = player->m_iHp;
        snapshot.lives = player->m_iLives;
    }
    snapshot.store = engine::KeyValueStore::getInstance().entries();
    snapshot.save = readSaveFile();
    return snapshot;
}

std::vector<std::string> compareSnapshots(const GameSnapshot& recorded,
                                          const GameSnapshot& replayed) {
    std::vector<std::string> out;
    // Takes long long so that the frame count and the int figures share one helper.
    auto number = [&out](const char* what, long long a, long long b) {
        if (a != b) {
            out.push_back(std::string(what) + ": recorded " + std::to_string(a) + ", replayed " +
                          std::to_string(b));
        }
    };
    number("frames", static_cast<long long>(recorded.frames),
           static_cast<long long>(replayed.frames));
    if (recorded.screen != replayed.screen) {
        out.push_back("screen: recorded " + recorded.screen + ", replayed " + replayed.screen);
    }
    // When only one side has a battle, its figures would be set against the other side's zeros, so
    // this single line stands for the whole difference.
    if (recorded.inBattle != replayed.inBattle) {
        out.push_back(std::string("battle: recorded ") + (recorded.inBattle ? "running" : "none") +
                      ", replayed " + (replayed.inBattle ? "running" : "none"));
    } else if (recorded.inBattle) {
        number("score", recorded.score, replayed.score);
        number("hit points", recorded.hp, replayed.hp);
        number("lives", recorded.lives, replayed.lives);
    }
    // Maps make the comparison independent of the order of the entries. If a key appeared twice,
    // its first entry would count.
    const std::map<std::string, int> a(recorded.store.begin(), recorded.store.end());
    const std::map<std::string, int> b(replayed.store.begin(), replayed.store.end());
    for (const auto& [key, value] : a) {
        auto it = b.find(key);
        if (it == b.end()) {
            out.push_back("store \"" + key + "\": recorded " + std::to_string(value) +
                          ", missing in the replay");
        } else if (it->second != value) {
            out.push_back("store \"" + key + "\": recorded " + std::to_string(value) +
                          ", replayed " + std::to_string(it->second));
        }
    }
    // The first pass has already reported changed and lost keys, so this one looks only for keys
    // the recording lacks. The exemption works in this direction alone: a newer key that was
    // recorded but is missing in the replay is still a difference.
    for (const auto& [key, value] : b) {
        if (a.count(key) == 0 && !isKeyNewerThanSomeRecordings(key)) {
            out.push_back("store \"" + key + "\": missing in the recording, replayed " +
                          std::to_string(value));
        }
    }
    if (recorded.save != replayed.save) {
        out.push_back("save file: recorded " + describeSave(recorded.save) + ", replayed " +
                      describeSave(replayed.save));
    }
    return out;
}

// An empty store becomes {}, not null, because storeFromJson refuses null. If a key appeared
// twice, the last value would win.
Json::Value storeToJson(const std::vector<std::pair<std::string, int>>& store) {
    Json::Value out(Json::objectValue);
    for (const auto& [key, value] : store) out[key] = value;
    return out;
}

// Unlike the save, the store must be present: an absent member arrives as null and gives no
// result.
std::optional<std::vector<std::pair<std::string, int>>> storeFromJson(const Json::Value& value) {
    if (!value.isObject()) return std::nullopt;
    std::vector<std::pair<std::string, int>> store;
    for (const std::string& key : value.getMemberNames()) {
        const Json::Value& entry = value[key];
        // Also refuses whole numbers outside the range of int, such as 2147483648, on which asInt
        // would throw.
        if (!entry.isInt()) return std::nullopt;
        store.emplace_back(key, entry.asInt());
    }
    // JsonCpp lists members sorted, as the store does.
    return store;
}

Json::Value snapshotToJson(const GameSnapshot& snapshot) {
    Json::Value out(Json::objectValue);
    out["frames"] = Json::UInt64(snapshot.frames);
    out["screen"] = snapshot.screen;
    if (snapshot.inBattle) {
        Json::Value battle(Json::objectValue);
        battle["score"] = snapshot.score;
        battle["hp"] = snapshot.hp;
        battle["lives"] = snapshot.lives;
        out["battle"] = battle;
    } else {
        out["battle"] = Json::Value(Json::nullValue);
    }
    out["store"] = storeToJson(snapshot.store);
    out["save"] = saveToJson(snapshot.save);
    return out;
}

// Stops at the first member that does not fit and puts the reason in `error`, which stays
// untouched on success. The caller never gets a partly filled snapshot.
std::optional<GameSnapshot> snapshotFromJson(const Json::Value& value, std::string& error) {
    if (!value.isObject()) {
        error = "the end state is not an object";
        return std::nullopt;
    }
    GameSnapshot snapshot;
    const Json::Value& frames = value["frames"];
    if (!frames.isUInt64()) {
        error = "the end state has no frame count";
        return std::nullopt;
    }
    snapshot.frames = frames.asUInt64();
    if (!value["screen"].isString()) {
        error = "the end state has no screen";
        return std::nullopt;
    }
    snapshot.screen = value["screen"].asString();
    const Json::Value& battle = value["battle"];
    if (battle.isObject()) {
        // All three figures are checked before any is taken. "Has no hp" is also the message when
        // hp is there but is not an int.
        for (const char* key : {"score", "hp", "lives"}) {
            if (!battle[key].isInt()) {
                error = std::string("the end state's battle has no ") + key;
                return std::nullopt;
            }
        }
        snapshot.inBattle = true;
        snapshot.score = battle["score"].asInt();
        snapshot.hp = battle["hp"].asInt();
        snapshot.lives = battle["lives"].asInt();
    } else if (!battle.isNull()) {
        error = "the end state's battle is neither an object nor null";
        return std::nullopt;
    }
    auto store = storeFromJson(value["store"]);
    if (!store) {
        error = "the end state's store is not an object of integers";
        return std::nullopt;
    }
    snapshot.store = std::move(*store);
    if (!saveFromJson(value["save"], snapshot.save)) {
        error = "the end state's save is neither text, bytes nor null";
        return std::nullopt;
    }
    return snapshot;
}

}  // namespace wingfire::autopilot
