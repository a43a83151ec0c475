/*
 * Turns text ids into the words the game draws, in English or Chinese, from one constant table
 * indexed by id. The current language is a single process-wide variable: lookups without a
 * language argument, and the functions that build lines with numbers, read it at each call, so
 * text fetched before setLanguage() stays in the earlier language. The functions that work out a
 * language from a code, the environment or a preference list only return it; setLanguage() puts it
 * into effect.
 */
#include "data/GameText.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "engine/core/Singleton.h"

namespace {

// Both texts of a row must take the same format arguments in the same order, because one
// formatting call serves either language.
struct Entry {
    TextId id;
    const char* english;
    const char* chinese;
};

// Every text the game draws. The Chinese plane names, the maximum-level notice and the
// save-failure notice are the game's originals; the rest were English first.
constexpr std::array<Entry, static_cast<std::size_t>(TextId::Count)> kTable{{
    {TextId::PlaneName1, "Discovery", "发现号"},
    {TextId::PlaneName2, "Ares", "战神号"},
    {TextId::PlaneName3, "Legend", "传奇号"},
    {TextId::PlaneName4, "Dragon", "龙神号"},
    {TextId::PlaneName5, "Glory", "荣耀号"},
    {TextId::PlaneName6, "Galaxy", "银河号"},
    {TextId::MaximumLevel, "maximum level", "已到最高等级"},
    {TextId::NotSaved, "save failed, nothing charged", "保存失败，未扣款"},
    {TextId::ChapterNotOpen, "chapter not open", "章节未开放"},
    {TextId::IdleReward, "diamonds:%d\ngold:%d", "钻石:%d\n金币:%d"},
    {TextId::AbilityHp, "hp", "生命"},
    {TextId::AbilityAp, "ap", "攻击"},
    {TextId::AbilityDefend, "defend", "防御"},
    {TextId::AbilityWingman, "wingman", "僚机"},
    {TextId::AbilityMissile, "missile", "导弹"},
    {TextId::AbilitySpeed, "speed", "速度"},
    {TextId::Score, "score %s", "得分 %s"},
    {TextId::BestScore, "best %s", "最高 %s"},
    {TextId::NewBest, "new best!", "新纪录！"},
    {TextId::HintTouch, "drag to fly", "拖动手指驾驶战机"},
    {TextId::HintDesktop, "drag with the mouse,\nor use the arrow keys\nor a gamepad",
     "用鼠标拖动，\n或使用方向键或手柄"},
    {TextId::NotAvailable, "not available in this version", "此版本暂不可用"},
    {TextId::ProgressNotKept, "progress cannot be saved\nin this browser", "此浏览器无法保存进度"},
    {TextId::SoundOff, "sound off", "声音已关闭"},
    {TextId::SoundOn, "sound on", "声音已开启"},
    {TextId::TurnPhoneUpright, "Turn your phone upright", "请把手机竖过来"},
}};

// Lookup indexes by id without comparing the row's own id, so a misplaced row would show the wrong
// text. A row left out at the end is caught too: its zeroed id differs from its position.
constexpr bool tableInOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].id) != i) return false;
    }
    return true;
}
static_assert(tableInOrder(), "the table lists every text once, in the order of TextId");

Language s_language = Language::English;
const engine::Singletons::ResetHook kEnglishOnReset{[] { s_language = Language::English; }};

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF, which bytes of non-ASCII text can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number goes in as grouped text, so the rows used here need one %s and no %d.
std::string withNumber(TextId id, int value) {
    const std::string digits = GameText::groupedNumber(value);
    char text[128];
    std::snprintf(text, sizeof text, GameText::get(id), digits.c_str());
    return text;
}

}  // namespace

const char* GameText::get(TextId id) { return get(id, s_language); }

const char* GameText::get(TextId id, Language language) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= kTable.size()) return "";
    return language == Language::Chinese ? kTable[index].chinese : kTable[index].english;
}

Language GameText::language() { return s_language; }

void GameText::setLanguage(Language language) { s_language = language; }

// Case is ignored and the base must match whole: "zh_CN.UTF-8" and "ZH-tw" give Chinese, while "C"
// or "english" gives nothing.
std::optional<Language> GameText::parseLanguage(std::string_view code) {
    // The language is the part before a territory, script, codeset or modifier.
    const std::size_t end = code.find_first_of("_-.@");
    const std::string base = lowered(code.substr(0, end));
    if (base == "en") return Language::English;
    if (base == "zh") return Language::Chinese;
    return std::nullopt;
}

// The first variable that is set and not empty decides alone. LANGUAGE="fr:zh_CN" gives Chinese,
// but LANGUAGE="fr" gives English even when LANG is "zh_CN".
Language GameText::fromEnvironment(const std::function<const char*(const char*)>& lookup) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(name);
        if (value == nullptr || *value == '\0') continue;
        std::string_view rest(value);
        while (true) {
            const std::size_t colon = rest.find(':');
            if (auto language = parseLanguage(rest.substr(0, colon))) return *language;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        return Language::English;
    }
    return Language::English;
}

// The earliest recognised choice wins: "fr", "zh-TW", "en" gives Chinese.
Language GameText::fromPreferences(const std::vector<std::string>& choices) {
    for (const std::string& choice : choices) {
        if (auto language = parseLanguage(choice)) return *language;
    }
    return Language::English;
}

const char* GameText::planeName(int type) { return planeName(type, s_language); }

const char* GameText::planeName(int type, Language language) {
    if (type < 1 || type > 6) return "";
    // Relies on the six plane names having consecutive ids, which the table check enforces.
    return get(static_cast<TextId>(static_cast<int>(TextId::PlaneName1) + type - 1), language);
}

std::string GameText::groupedNumber(int value) {
    // Through a wider type, so that the lowest int has a magnitude too.
    const long long wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string out = wide < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one with six
        // left and one with three left, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string GameText::idleReward(int diamonds, int gold) {
    char text[128];
    std::snprintf(text, sizeof text, get(TextId::IdleReward), diamonds, gold);
    return text;
}

std::string GameText::scoreLine(int score) { return withNumber(TextId::Score, score); }

std::string GameText::bestLine(int best) { return withNumber(TextId::BestScore, best); }

// Format texts come with their placeholders unfilled. The views point at string literals, so they
// outlive the vector.
std::vector<std::string_view> GameText::allTexts() {
    std::vector<std::string_view> texts;
    for (const Entry& entry : kTable) {
        texts.emplace_back(entry.english);
        texts.emplace_back(entry.chinese);
    }
    return texts;
}
