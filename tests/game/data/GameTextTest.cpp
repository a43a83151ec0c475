/*
 * Checks language selection, the text tables and number formatting of GameText through its static
 * calls. Language selection is driven with made-up variables and preference lists, so the
 * machine's own locale plays no part in those cases. The text checks walk the ids and plane types
 * in both languages, and then switch the current language, which is process-wide state, before
 * reading the plane table from Config. The number checks compare grouped integers, alone and
 * inside the score lines.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "data/Config.h"
#include "data/GameText.h"

namespace game::test {
namespace {

// The language the system asks for, variable by variable.
TEST(GameTextTest, TheEnvironmentPicksTheLanguage) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        Language expected;
    };
    // In "fr:de:zh_CN:en" the first two entries are passed over and zh_CN wins because it comes
    // before en. With "fr:de" the answer is English although LANG is zh_CN: a non-empty LANGUAGE
    // settles the matter, while an empty one lets LANG decide.
    const std::vector<Case> cases = {
        {"nothing set", {}, Language::English},
        {"LANG Chinese", {{"LANG", "zh_CN.UTF-8"}}, Language::Chinese},
        {"LANG English", {{"LANG", "en_GB.UTF-8"}}, Language::English},
        {"LANG of another language", {{"LANG", "fr_FR.UTF-8"}}, Language::English},
        {"C locale", {{"LANG", "C.UTF-8"}}, Language::English},
        {"LC_MESSAGES over LANG", {{"LANG", "en_US"}, {"LC_MESSAGES", "zh_TW"}}, Language::Chinese},
        {"LC_ALL over LC_MESSAGES",
         {{"LC_MESSAGES", "zh_TW"}, {"LC_ALL", "en_US"}},
         Language::English},
        {"LANGUAGE over LC_ALL", {{"LC_ALL", "en_US"}, {"LANGUAGE", "zh_CN"}}, Language::Chinese},
        {"LANGUAGE's first known choice", {{"LANGUAGE", "fr:de:zh_CN:en"}}, Language::Chinese},
        {"LANGUAGE without a known choice",
         {{"LANGUAGE", "fr:de"}, {"LANG", "zh_CN"}},
         Language::English},
        {"an empty variable is unset", {{"LANGUAGE", ""}, {"LANG", "zh_SG"}}, Language::Chinese},
        {"script and modifier", {{"LANG", "zh_Hans@pinyin"}}, Language::Chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup answers nullptr for an absent variable, as getenv does, which keeps unset
        // distinct from empty. The pointers it returns point into c.variables, which outlives the
        // call.
        const Language language = GameText::fromEnvironment([&](const char* name) -> const char* {
            auto it = c.variables.find(name);
            return it == c.variables.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(language, c.expected);
    }
    EXPECT_EQ(GameText::fromPreferences({"de-DE", "zh-CN", "en-US"}), Language::Chinese);
    EXPECT_EQ(GameText::fromPreferences({"en-US", "zh-CN"}), Language::English);
    EXPECT_EQ(GameText::fromPreferences({"ja"}), Language::English);
    EXPECT_EQ(GameText::fromPreferences({}), Language::English);
    // An unknown language is no value here; the fallback to English belongs to the callers tested
    // above.
    EXPECT_FALSE(GameText::parseLanguage("").has_value());
    EXPECT_EQ(GameText::parseLanguage("ZH"), Language::Chinese);
}

TEST(GameTextTest, EveryTextExistsInBothLanguagesAndTheOriginalChineseStays) {
    // Ids must run from 0 without gaps up to Count, so a new id placed before Count is covered
    // without touching this test.
    for (int i = 0; i < static_cast<int>(TextId::Count); ++i) {
        SCOPED_TRACE(i);
        const auto id = static_cast<TextId>(i);
        EXPECT_STRNE(GameText::get(id, Language::English), "");
        EXPECT_STRNE(GameText::get(id, Language::Chinese), "");
        EXPECT_STRNE(GameText::get(id, Language::English), GameText::get(id, Language::Chinese));
    }
    // Types start at 1 and this list at 0, so type 6 is compared with names[5]. Holding
    // std::string makes EXPECT_EQ compare characters, not pointers.
    const std::vector<std::string> names = {"发现号", "战神号", "传奇号",
                                            "龙神号", "荣耀号", "银河号"};
    for (int type = 1; type <= 6; ++type) {
        EXPECT_EQ(GameText::planeName(type, Language::Chinese), names[type - 1]);
    }
    // 0 and 7 lie just outside the valid types; the result must be an empty string, since
    // EXPECT_STREQ would fail on a null pointer.
    EXPECT_STREQ(GameText::planeName(0), "");
    EXPECT_STREQ(GameText::planeName(7), "");
    EXPECT_STREQ(GameText::get(TextId::MaximumLevel, Language::Chinese), "已到最高等级");
    EXPECT_STREQ(GameText::get(TextId::NotSaved, Language::Chinese), "保存失败，未扣款");
    // The plane table keeps its Chinese names whatever the screens show.
    GameText::setLanguage(Language::English);
    Config::purge();
    EXPECT_EQ(Config::sharedConfig()->getPlaneType().at(1).name, "发现号");
    Config::purge();
}

TEST(GameTextTest, NumbersAreGroupedByThousands) {
    // The minus sign takes no part in the grouping. INT_MIN has no positive int counterpart, so
    // negating it as an int would overflow.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {12340, "12,340"},
        {-5, "-5"},
        {-1234567, "-1,234,567"},
        {INT_MAX, "2,147,483,647"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(GameText::groupedNumber(value), text);
    EXPECT_EQ(GameText::scoreLine(12340), "score 12,340");
    EXPECT_EQ(GameText::bestLine(12340), "best 12,340");
}

}  // namespace
}  // namespace game::test
