#include "data/GameData.h"

#include <json/value.h>
#include <json/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <string_view>

#include "data/Config.h"
#include "data/JsonFields.h"
#include "engine/core/Singleton.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

namespace {

constexpr int kHighestLevel = 14;
constexpr const char* kSaveFileName = "myplane.json";
// A larger file is kept aside unread.
constexpr std::size_t kLargestSave = engine::kLargestSaveFile;

// Truncation toward zero of a raised attribute; a value past the int range (from absurd
// upgrade levels in a damaged file) stays at the range's end instead of being undefined.
int truncateToInt(double value) {
    if (value != value) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

constexpr std::string_view kBestScorePrefix = "best";

void report(const std::string& message) { std::fprintf(stderr, "wingfire: %s\n", message.c_str()); }

std::string writeCompact(const Json::Value& root) {
    Json::FastWriter writer;
    return writer.write(root);
}

}  // namespace

std::string GameData::bestScoreKey(int level) {
    std::string key(kBestScorePrefix);
    key += std::to_string(level);
    return key;
}

bool GameData::isBestScoreKey(const std::string& key) {
    if (key.size() <= kBestScorePrefix.size() ||
        key.compare(0, kBestScorePrefix.size(), kBestScorePrefix) != 0)
        return false;
    for (std::size_t i = kBestScorePrefix.size(); i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return false;
    }
    return true;
}

GameData* GameData::shareGameData() {
    // Recorded once loaded, after the store it loads from: destroyed before that store.
    return &engine::Singleton<GameData>::get([] {
        auto* data = new GameData();
        data->load();
        return data;
    });
}

void GameData::purge() { engine::Singleton<GameData>::destroy(); }

// Balances are unbounded, but an int that wraps is undefined and would turn a rich player poor.
int GameData::saturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}

void GameData::load() {
    m_heros.clear();
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    m_iLevel = store.getIntegerForKey("level", 1);
    // A value out of a key's range (a damaged or edited store) reads as the nearest end of it:
    // a negative highest level would lock every level.
    m_iMaxLevel = store.getIntegerForKey("maplevel", 1, 0, kHighestLevel);
    m_iSmallPlane = store.getIntegerForKey("smallplane", 3);
    m_iCurLevel = 0;
    m_iXp = store.getIntegerForKey("xp", 1);
    m_iMoney = store.getIntegerForKey("money", 2000);
    m_iCoin = store.getIntegerForKey("coin", 200);
    m_iSelectPlane = store.getIntegerForKey("selectplane", 1);
    for (int level = 0; level < kLevelCount; ++level) {
        // A negative best cannot come from a battle: it reads as none.
        const int best = store.getIntegerForKey(bestScoreKey(level), -1);
        m_aBestScores[level] = best < 0 ? -1 : best;
    }
    store.flush();
    m_iGameMode = 1;
    readJson();
}

void GameData::storeInteger(const char* key, int value) {
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey(key, value);
    store.flush();
}

void GameData::addMoney(int n) {
    m_iMoney = saturatingAdd(m_iMoney, n);
    storeInteger("money", m_iMoney);
}

void GameData::setMoney(int v) {
    m_iMoney = v;
    storeInteger("money", m_iMoney);
}

void GameData::addCoin(int n) {
    m_iCoin = saturatingAdd(m_iCoin, n);
    storeInteger("coin", m_iCoin);
}

void GameData::setCoin(int v) {
    m_iCoin = v;
    storeInteger("coin", m_iCoin);
}

void GameData::setMapLevel(int level) {
    m_iCurLevel = level > kHighestLevel ? kHighestLevel : level;
}

void GameData::setMapMaxLevel(int level) {
    m_iMaxLevel = level > kHighestLevel ? kHighestLevel : level;
    storeInteger("maplevel", m_iMaxLevel);
}

void GameData::setSmallPlane(int count) {
    m_iSmallPlane = count;
    storeInteger("smallplane", m_iSmallPlane);
}

void GameData::setSelcetPlane(int type) { m_iSelectPlane = type; }

int GameData::getBestScore(int level) const {
    if (level < 0 || level >= kLevelCount) return -1;
    return m_aBestScores[level];
}

bool GameData::recordScore(int level, int score) {
    if (level < 0 || level >= kLevelCount) return false;
    const int kept = score < 0 ? 0 : score;
    if (kept <= m_aBestScores[level]) return false;
    m_aBestScores[level] = kept;
    storeInteger(bestScoreKey(level).c_str(), kept);
    return true;
}

std::optional<PlaneType> GameData::getHero(int type) const {
    for (const PlaneType& hero : m_heros) {
        if (hero.type == type) return hero;
    }
    return std::nullopt;
}

int GameData::addHero(PlaneType p) {
    p.index = static_cast<int>(m_heros.size());
    m_heros.push_back(std::move(p));
    if (saveHero()) return 1;
    // A plane that is not on disk is not owned: kept in memory, the next good save would write
    // it, never paid for.
    m_heros.pop_back();
    return 0;
}

bool GameData::setHero(PlaneType p) {
    std::vector<PlaneType> before = m_heros;
    for (PlaneType& hero : m_heros) {
        if (hero.type != p.type) continue;
        hero.index0 = p.index0;
        hero.index1 = p.index1;
        hero.index2 = p.index2;
        hero.index3 = p.index3;
        hero.index4 = p.index4;
        hero.index5 = p.index5;
    }
    if (saveHero()) return true;
    // As for addHero: levels that are not on disk are not the player's.
    m_heros = std::move(before);
    return false;
}

bool GameData::buyHero(const PlaneType& plane, int price) {
    // A store that cannot take the charge now (another process holds it, the disk is full)
    // would hand the plane over unpaid: nothing is bought. Should it fail between this and the
    // charge, the charge is held back and goes into the file with, never after, any later write.
    if (!engine::KeyValueStore::getInstance().canWriteNow()) return false;
    if (addHero(plane) != 1) return false;
    setMoney(saturatingAdd(m_iMoney, -price));
    return true;
}

bool GameData::buyUpgrade(const PlaneType& plane, int price) {
    if (!engine::KeyValueStore::getInstance().canWriteNow()) return false;
    if (!setHero(plane)) return false;
    setMoney(saturatingAdd(m_iMoney, -price));
    return true;
}

bool GameData::saveHero() {
    Json::Value root;  // An empty list stays null.
    for (const PlaneType& hero : m_heros) {
        Json::Value item;
        item["index"] = hero.index;
        item["index0"] = hero.index0;
        item["index1"] = hero.index1;
        item["index2"] = hero.index2;
        item["index3"] = hero.index3;
        item["index4"] = hero.index4;
        item["index5"] = hero.index5;
        item["level"] = hero.level;
        item["pos"] = hero.pos;
        item["type"] = hero.type;
        root.append(item);
    }
    return writeSaveFile(writeCompact(root));
}

void GameData::saveDefault() { writeSaveFile(defaultSaveText()); }

std::string GameData::defaultSaveText() {
    Json::Value item;
    item["exlevel"] = 0;
    item["index"] = 0;
    item["index0"] = 0;
    item["index1"] = 0;
    item["index2"] = 0;
    item["index3"] = 0;
    item["index4"] = 0;
    item["index5"] = 0;
    item["level"] = 1;
    item["pos"] = 1;
    item["type"] = 1;
    item["xp"] = 0;
    Json::Value root;
    root.append(item);
    return writeCompact(root);
}

std::string GameData::saveFileName() { return kSaveFileName; }

std::string GameData::saveFilePath() {
    return engine::FileUtils::getInstance().getWritablePath() + kSaveFileName;
}

bool GameData::writeSaveFile(const std::string& text) {
    if (m_bSaveUnreadable) return false;
    const std::string path = saveFilePath();
    if (m_bKeepAside) {
        // What loading could not keep may still be repaired by hand: the file's bytes go to a
        // file of their own before anything replaces them, and if that fails the old file is
        // not replaced either.
        std::string backup;
        for (int n = 1; backup.empty() && n < 1000; ++n) {
            std::string candidate = path + ".corrupt-" + std::to_string(n);
            // Not even a dangling link may stand there: the copy is written as a new file.
            struct stat status {};
            if (::lstat(candidate.c_str(), &status) != 0 && errno == ENOENT) backup = candidate;
        }
        // The copy keeps the original's permissions: a private save stays private.
        const bool kept = !backup.empty() &&
                          (m_bKeepAsideWhole ? ::link(path.c_str(), backup.c_str()) == 0
                                             : engine::FileUtils::getInstance().writeStringToFile(
                                                   m_szLoadedText, backup, m_uLoadedMode));
        if (!kept) return false;
        report("kept the old " + path + " as " + backup +
               ": it held planes or values that could not be read");
        m_bKeepAside = false;
        m_bKeepAsideWhole = false;
        m_szLoadedText.clear();
    }
    // A temporary file renamed over the old one: whatever happens during the write, the file
    // on disk holds either the old list or the new one, never a cut-off mix.
    return engine::FileUtils::getInstance().writeStringToFile(text, path);
}

void GameData::readJson() {
    m_heros.clear();
    m_bKeepAside = false;
    m_bKeepAsideWhole = false;
    m_bSaveUnreadable = false;
    m_szLoadedText.clear();
    m_uLoadedMode = 0600;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string path = saveFilePath();
    files.removeStaleTemporaryFiles(path);

    using Read = engine::FileUtils::ReadResult;
    // One byte past the limit tells a file too large to parse without reading all of it.
    auto readSave = [&files]() { return files.readOwnFile(kSaveFileName, kLargestSave); };
    engine::FileUtils::FileRead read = readSave();
    std::string text = std::move(read.text);
    if (read.result == Read::Unreadable) {
        // Not a missing file: the planes in it are the player's. It stays as it is, and this
        // run plays the starting plane without saving.
        m_bSaveUnreadable = true;
        report(
            "cannot read " + path + " (" + read.error +
            "); it is left as it is, and this run plays the starting plane without saving planes");
        text = defaultSaveText();
    } else if (read.tooLarge) {
        // No list the game writes comes near the limit; the whole file goes aside unread (by a
        // second name for it, as a copy would first need all of it in memory).
        m_bKeepAside = true;
        m_bKeepAsideWhole = true;
        return;
    } else if (text.empty()) {
        saveDefault();
        read = readSave();
        if (read.result != Read::Read || read.tooLarge || read.text.empty()) {
            // When the default cannot be written, the player still starts with plane 1 this run.
            text = defaultSaveText();
        } else {
            text = std::move(read.text);
        }
    }
    if (read.result == Read::Read) m_uLoadedMode = read.mode;
    readList(text);
}

void GameData::readList(const std::string& text) {
    Json::Value root;
    if (text.size() > kLargestSave || !JsonFields::parse(text, root) ||
        !(root.isArray() || root.isNull())) {
        m_bKeepAside = true;
        m_szLoadedText = text;
        return;
    }

    // Whether the list keeps everything the file says; a member that is missing reads as 0 and
    // loses nothing.
    bool lossless = true;
    auto readMember = [&lossless](const Json::Value& element, const char* key, int lowest,
                                  int highest) {
        const Json::Value* value = element.find(key, key + std::char_traits<char>::length(key));
        if (value == nullptr) return std::clamp(0, lowest, highest);
        const int number = JsonFields::readInt(element, key);
        const int kept = std::clamp(number, lowest, highest);
        if (!value->isInt() || kept != number) lossless = false;
        return kept;
    };

    const std::map<int, PlaneType> table = Config::sharedConfig()->getPlaneType();
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value& element = root[i];
        if (!element.isObject()) {
            lossless = false;
            continue;
        }
        const int type = readMember(element, "type", INT_MIN, INT_MAX);
        auto row = table.find(type);
        // A plane of no known type, or one more record of a type already owned (normal play
        // holds one a type; the first wins), is not kept.
        const bool owned = std::any_of(m_heros.begin(), m_heros.end(),
                                       [type](const PlaneType& hero) { return hero.type == type; });
        if (row == table.end() || owned) {
            lossless = false;
            continue;
        }
        const PlaneType& base = row->second;

        PlaneType hero;
        hero.type = type;
        hero.picture = base.picture;
        hero.name = base.name;
        hero.bullettype = base.bullettype;
        hero.bulletnum = base.bulletnum;
        hero.shootspace = base.shootspace;
        hero.price = base.price;
        hero.level = readMember(element, "level", INT_MIN, INT_MAX);
        hero.exlevel = readMember(element, "exlevel", INT_MIN, INT_MAX);
        hero.pos = readMember(element, "pos", INT_MIN, INT_MAX);
        hero.index = readMember(element, "index", INT_MIN, INT_MAX);
        // Upgrade levels outside 0 to 10 would give negative or overflowing prices and figures.
        hero.index0 = readMember(element, "index0", 0, kMaxUpgradeLevel);
        hero.index1 = readMember(element, "index1", 0, kMaxUpgradeLevel);
        hero.index2 = readMember(element, "index2", 0, kMaxUpgradeLevel);
        hero.index3 = readMember(element, "index3", 0, kMaxUpgradeLevel);
        hero.index4 = readMember(element, "index4", 0, kMaxUpgradeLevel);
        hero.index5 = readMember(element, "index5", 0, kMaxUpgradeLevel);
        // Each upgrade level of "hp" or "ap" adds a tenth of the base value.
        hero.hp = truncateToInt(base.hp * (hero.index0 / 10.0 + 1.0));
        hero.ap = truncateToInt(base.ap * (hero.index1 / 10.0 + 1.0));
        m_heros.push_back(std::move(hero));
    }
    if (!lossless) {
        m_bKeepAside = true;
        m_szLoadedText = text;
    }
}
