#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The languages the game's texts exist in.
enum class Language { English, Chinese };

/// Every text the game draws as text, one entry of GameText's table each.
enum class TextId {
    PlaneName1,
    PlaneName2,
    PlaneName3,
    PlaneName4,
    PlaneName5,
    PlaneName6,
    MaximumLevel,
    NotSaved,
    ChapterNotOpen,
    /// printf form: diamonds, then gold (two %d).
    IdleReward,
    AbilityHp,
    AbilityAp,
    AbilityDefend,
    AbilityWingman,
    AbilityMissile,
    AbilitySpeed,
    /// printf form: the score as grouped digits (one %s).
    Score,
    /// printf form: the best score as grouped digits (one %s).
    BestScore,
    NewBest,
    /// The first battle's hint where a finger steers.
    HintTouch,
    /// The first battle's hint where a mouse, keys and gamepads steer.
    HintDesktop,
    NotAvailable,
    /// The browser keeps no more of the player's progress (its storage refuses it).
    ProgressNotKept,
    /// The desktop's notice when the sound is switched off, and on.
    SoundOff,
    SoundOn,
    /// The browser page's notice over a phone held sideways.
    TurnPhoneUpright,
    Count
};

/// The one table of the texts the game draws, in English and in Chinese, and the language the
/// process shows them in (English until a shell chooses, from the system or the player).
/// Every drawn string lives in GameText.cpp's table, so tools can collect the glyphs in use.
class GameText {
public:
    GameText() = delete;

    /// The text in the current language; a static string.
    [[nodiscard]] static const char* get(TextId id);
    /// The text in `language`; a static string ("" for an id out of range).
    [[nodiscard]] static const char* get(TextId id, Language language);
    /// The idle reward notice of the start menu for these amounts, in the current language.
    [[nodiscard]] static std::string idleReward(int diamonds, int gold);
    /// "score 12,340" in the current language.
    [[nodiscard]] static std::string scoreLine(int score);
    /// "best 12,340" in the current language.
    [[nodiscard]] static std::string bestLine(int best);

    /// The language texts are shown in.
    [[nodiscard]] static Language language();
    /// Shows texts in `language` from now on (screens built later take it).
    static void setLanguage(Language language);

    /// The language a code names: "en", "zh", and locale or tag forms of them ("zh_CN.UTF-8",
    /// "zh-Hans-TW", "en_US", "EN"); none for any other ("C", "fr_FR", "").
    [[nodiscard]] static std::optional<Language> parseLanguage(std::string_view code);
    /// The language the system asks for, reading the variables LANGUAGE, LC_ALL, LC_MESSAGES and
    /// LANG through `lookup` (null for an unset one): the first that is set and not empty
    /// decides, and LANGUAGE's list of choices (separated by ':') gives its first known one.
    /// English when the deciding variable names neither language, or none is set.
    [[nodiscard]] static Language fromEnvironment(
        const std::function<const char*(const char*)>& lookup);
    /// The first of `choices` (most wanted first, as a browser's languages) that names a
    /// known language; English when none does.
    [[nodiscard]] static Language fromPreferences(const std::vector<std::string>& choices);

    /// The plane name of a row of the plane table (types 1 to 6) in the current language;
    /// "" for another type.
    [[nodiscard]] static const char* planeName(int type);
    /// The plane name of a type in `language`.
    [[nodiscard]] static const char* planeName(int type, Language language);
    /// `value` with its thousands grouped by commas ("12,340", "-5", "2,147,483,647").
    [[nodiscard]] static std::string groupedNumber(int value);
    /// Every text of the table in both languages, for tools that collect the glyphs in use.
    [[nodiscard]] static std::vector<std::string_view> allTexts();
};
