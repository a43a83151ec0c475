/*
 * Holds the plane and enemy tables and the audio switch behind one shared object. The planes come
 * from a table compiled in here and are filled in by init() when sharedConfig() first builds the
 * object. The enemies come from a JSON file through readJson(), so their table stays empty until
 * that has run, and each call replaces the rows of the one before.
 */
#include "data/Config.h"

#include <json/value.h>

#include <cstdio>
#include <string>
#include <utility>

#include "data/GameText.h"
#include "data/JsonFields.h"
#include "engine/core/Singleton.h"
#include "engine/platform/FileUtils.h"

namespace {

// The rows below are filled by position, so the field order here must match them; two swapped int
// columns would still compile.
struct PlaneRow {
    int type;
    int hp, ap, bullettype, bulletnum, wingbullettype, wingbulletnum;
    float shootspace;
    int leftwingshoot, rightwingshoot, price;
};

// For example, type 4 has 1800 hit points and attack 18, fires 4 bullets of type 7 from the main
// gun and 3 of type 8 from each side gun every 0.2 s, and costs 30000.
constexpr PlaneRow kPlaneRows[] = {
    {1, 1000, 10, 1, 3, 2, 2, 0.2f, 1, 1, 0},      {2, 1200, 12, 3, 4, 4, 2, 0.2f, 1, 1, 3000},
    {3, 1500, 15, 5, 4, 6, 2, 0.2f, 1, 1, 8000},   {4, 1800, 18, 7, 4, 8, 3, 0.2f, 2, 3, 30000},
    {5, 2000, 20, 9, 5, 10, 3, 0.2f, 2, 3, 50000}, {6, 2500, 20, 11, 6, 12, 3, 0.2f, 2, 3, 80000},
};

// Fields not assigned here, such as the upgrade levels, keep the defaults of PlaneType. The
// picture name follows from the type: 2 gives "plane2-1.png".
PlaneType makePlane(const PlaneRow& row) {
    PlaneType plane;
    plane.type = row.type;
    char picture[32];
    std::snprintf(picture, sizeof picture, "plane%d-1.png", row.type);
    plane.picture = picture;
    // The table's names are the Chinese ones, whatever language the screens show.
    plane.name = GameText::planeName(row.type, Language::Chinese);
    plane.hp = row.hp;
    plane.ap = row.ap;
    plane.bullettype = row.bullettype;
    plane.bulletnum = row.bulletnum;
    plane.wingbullettype = row.wingbullettype;
    plane.wingbulletnum = row.wingbulletnum;
    plane.shootspace = row.shootspace;
    plane.leftwingshoot = row.leftwingshoot;
    plane.rightwingshoot = row.rightwingshoot;
    plane.price = row.price;
    return plane;
}

EnemyType makeEnemy(const Json::Value& row) {
    EnemyType enemy;
    enemy.type = JsonFields::readInt(row, "type");
    enemy.picture = JsonFields::readString(row, "picture");
    // The same for every enemy; it is not read from the row.
    enemy.bulletpicture = "bullet1.png";
    enemy.hp = JsonFields::readInt(row, "hp");
    enemy.movetype = JsonFields::readInt(row, "movetype");
    enemy.scorevalue = JsonFields::readInt(row, "scorevalue");
    enemy.bullettype = JsonFields::readInt(row, "bullettype");
    enemy.bullettype2 = JsonFields::readInt(row, "bullettype2");
    enemy.bullettype3 = JsonFields::readInt(row, "bullettype3");
    enemy.shootType = JsonFields::readInt(row, "shootType");
    enemy.shootType2 = JsonFields::readInt(row, "shootType2");
    enemy.bulletnum = JsonFields::readInt(row, "bulletnum");
    enemy.bulletnum2 = JsonFields::readInt(row, "bulletnum2");
    enemy.bulletnum3 = JsonFields::readInt(row, "bulletnum3");
    enemy.shootspace = JsonFields::readFloat(row, "shootspace");
    enemy.shootspace2 = JsonFields::readFloat(row, "shootspace2");
    return enemy;
}

}  // namespace

Config* Config::sharedConfig() {
    // Not auto-released: the engine's list of singletons holds the first reference.
    return &engine::Singleton<Config>::get([] {
        auto* config = new Config();
        config->init();
        return config;
    });
}

void Config::purge() { engine::Singleton<Config>::destroy(); }

bool Config::init() {
    m_enemyTypes.clear();
    m_planeTypes.clear();
    m_bAudioState = true;
    for (const PlaneRow& row : kPlaneRows) m_planeTypes.emplace(row.type, makePlane(row));
    return true;
}

void Config::readJson(const char* file) {
    // Cleared before anything can fail, so a null name or a bad file leaves no enemies rather than
    // the previous ones.
    m_enemyTypes.clear();
    if (file == nullptr) return;
    // Resolved through the search paths; a missing or unreadable file reads as "".
    std::string text = engine::FileUtils::getInstance().getStringFromFile(file);
    Json::Value root;
    // The object test must precede the lookup by key, which JsonCpp refuses on an array or a plain
    // value. A missing "data" then reads as null and fails the array test.
    if (!JsonFields::parse(text, root) || !root.isObject()) return;
    const Json::Value& data = root["data"];
    if (!data.isArray()) return;
    for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
        const Json::Value& row = data[i];
        // An element that is not an object is no row at all; a row without "type" is row 0.
        if (!row.isObject()) continue;
        EnemyType enemy = makeEnemy(row);
        // emplace() does not overwrite, so a later row with the same type never replaces the
        // earlier one.
        m_enemyTypes.emplace(enemy.type, std::move(enemy));
    }
}
