#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/PlaneType.h"

/// The process-wide store of the player's progress and of the values passed between screens.
/// Scalars persist one by one in the key-value store, each write flushed at once; the owned
/// planes persist in "myplane.json" in the writable directory. The screens read the members
/// directly; the mode and the current level they also write directly.
class GameData {
public:
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    /// The one instance, created (and loaded) on first use; the engine's list of singletons owns
    /// it.
    static GameData* shareGameData();
    /// Drops the instance so that the next shareGameData() loads afresh, as a new process
    /// would. Tests only.
    static void purge();

    /// a + b, or the end of the int range that the sum went past: balances never wrap.
    [[nodiscard]] static int saturatingAdd(int a, int b);

    /// m_iMoney += n, stored under "money".
    void addMoney(int n);
    /// m_iMoney = v, stored under "money".
    void setMoney(int v);
    /// m_iCoin += n, stored under "coin".
    void addCoin(int n);
    /// m_iCoin = v, stored under "coin".
    void setCoin(int v);
    /// The level to play, at most 14; kept in memory only.
    void setMapLevel(int level);
    /// The highest unlocked level, at most 14, stored under "maplevel".
    void setMapMaxLevel(int level);
    /// The small-plane count, stored under "smallplane".
    void setSmallPlane(int count);
    /// The plane type chosen for the next battle; kept in memory only.
    void setSelcetPlane(int type);

    /// Levels that keep a best score: 0 to 14, the levels the map can open.
    static constexpr int kLevelCount = 15;
    /// The best score of a won level (0-based), or -1 when none is kept (never won since the
    /// score was kept, a level out of range, or a damaged entry). Stored under "best<level>".
    [[nodiscard]] int getBestScore(int level) const;
    /// Records the score of a won level: stored when it beats the level's best (or there was
    /// none), negative scores counting as 0. True when it became the new best.
    bool recordScore(int level, int score);
    /// The store key of a level's best score, "best<level>".
    [[nodiscard]] static std::string bestScoreKey(int level);
    /// Whether `key` has the form of a best score's key ("best" and digits), whatever the level.
    [[nodiscard]] static bool isBestScoreKey(const std::string& key);

    /// A copy of the owned planes in the order they were acquired.
    [[nodiscard]] std::vector<PlaneType> getHeros() const { return m_heros; }
    /// A copy of the owned record of a plane type (the first, should there be more), with the
    /// figures the hangar shows and the battle flies; none when the type is not owned.
    [[nodiscard]] std::optional<PlaneType> getHero(int type) const;
    /// Appends a plane numbered with the next list position and saves the list; returns 1, or
    /// 0 when the list could not be saved (the list is then left as it was).
    int addHero(PlaneType p);
    /// Copies p's upgrade levels into every owned plane of p's type and saves the list; false
    /// when the list could not be saved (the list is then left as it was).
    bool setHero(PlaneType p);
    /// Writes the whole owned list to "myplane.json"; false when it is not on disk.
    bool saveHero();
    /// Writes the default "myplane.json": plane 1 without upgrades.
    void saveDefault();
    /// Loads the owned list from "myplane.json", writing the default file first when there is
    /// none. Removes the temporary files of saves that a kill cut short.
    void readJson();

    /// A purchase of the hangar: owns the table row `plane` and pays `price`. The plane is
    /// saved first and the price taken after, so a kill between the two leaves the plane paid
    /// for by nobody rather than money paid for nothing. False when the store cannot take the
    /// charge now or the save failed: then nothing is charged and nothing is owned. The caller
    /// checks the balance.
    bool buyHero(const PlaneType& plane, int price);
    /// An upgrade of the upgrade screen: stores the levels of `plane` (see setHero) and pays
    /// `price`, in the same order and with the same outcome as buyHero().
    bool buyUpgrade(const PlaneType& plane, int price);

    /// The name of the save file in the writable directory, "myplane.json".
    [[nodiscard]] static std::string saveFileName();
    /// The full path of "myplane.json" in the writable directory.
    [[nodiscard]] static std::string saveFilePath();
    /// The text of the default "myplane.json", as the compact writer writes it.
    [[nodiscard]] static std::string defaultSaveText();

    /// Play mode: 1 normal (level map), 2 boss mode. Not persisted.
    int m_iGameMode = 1;
    /// The level being played, 0-based. Not persisted.
    int m_iCurLevel = 0;
    /// Highest unlocked level, 0-based, 0 to 14; "maplevel".
    int m_iMaxLevel = 1;

private:
    GameData() = default;
    void load();
    void storeInteger(const char* key, int value);
    bool writeSaveFile(const std::string& text);
    void readList(const std::string& text);

    // The owned list sits among the scalars in the order the progress is laid out, but only the
    // operations above reach it, because every change must be saved.
    std::vector<PlaneType> m_heros;
    // Set when the save file held more than the list keeps (text that is no list, elements or
    // values that could not be read as they are, repeated planes): the first save keeps a copy
    // of the file's bytes aside before replacing it.
    bool m_bKeepAside = false;
    std::string m_szLoadedText;
    // Set with m_bKeepAside for a file too large to read whole: it is kept aside under a second
    // name (a hard link) instead of as a copy of its bytes.
    bool m_bKeepAsideWhole = false;
    // The save file's permission bits, which a copy kept aside gets too.
    unsigned m_uLoadedMode = 0600;
    // Set when the save file is there but cannot be read: it is never replaced in this run.
    bool m_bSaveUnreadable = false;

public:
    /// Read at start-up; nothing changes it. "level".
    int m_iLevel = 1;
    /// Experience points; read at start-up; nothing changes them. "xp".
    int m_iXp = 1;
    /// Gold balance; "money".
    int m_iMoney = 2000;
    /// Diamond balance; "coin".
    int m_iCoin = 200;
    /// Type of the plane chosen for the next battle; read from "selectplane" at start-up.
    int m_iSelectPlane = 1;
    /// Wingman calls left; "smallplane".
    int m_iSmallPlane = 3;

private:
    // The best score of each level, -1 for none.
    int m_aBestScores[kLevelCount] = {};
};
