/*
 * Turns floating-point numbers into text and back, with or without a standard library that can do
 * so itself. Parsing first measures the longest valid prefix and gives only that to strtof or
 * strtod; formatting tries growing digit counts until the text reads back as the same value, then
 * lays the digits out plain or scientific. The unqualified functions forward to the standard
 * library where it has the floating-point overloads and to the portable ones otherwise; the
 * portable ones are compiled either way.
 */
#include "engine/core/NumberText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

namespace {

// Only the input is lowered, so `word` must be given in lower case.
bool startsWithNoCase(const char* first, const char* last, const char* word) {
    const std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(last - first) < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(first[i])) != word[i]) return false;
    }
    return true;
}

// The length of the longest prefix that from_chars' general format takes: an optional '-', then
// digits with an optional point and an optional exponent, or "inf", "infinity", "nan",
// "nan(chars)". Zero when there is none.
std::size_t matchLength(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // The longer word is tried first; after "inf" it would never be reached, and "infinity" would
    // match only three characters.
    if (startsWithNoCase(p, last, "infinity")) return static_cast<std::size_t>(p + 8 - first);
    if (startsWithNoCase(p, last, "inf")) return static_cast<std::size_t>(p + 3 - first);
    if (startsWithNoCase(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            // The parenthesis counts only when it is closed: "nan(ab)" matches seven characters,
            // "nan(ab" just three.
            const char* q = p + 1;
            while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        return static_cast<std::size_t>(p - first);
    }
    bool digits = false;
    while (p != last && isDigit(*p)) {
        ++p;
        digits = true;
    }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && isDigit(*p)) {
            ++p;
            digits = true;
        }
    }
    // A digit on either side of the point is enough, so "5." and ".5" pass while "." and "-." do
    // not.
    if (!digits) return 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        // A separate pointer looks ahead, so an exponent without digits is left unread: "1e+"
        // matches only the "1".
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }
    return static_cast<std::size_t>(p - first);
}

// On a syntax error the result points at `first`; otherwise it points past the matched text, even
// when the number is out of range.
template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
    const std::size_t length = matchLength(first, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    // The copy adds the terminator that strtod needs and hides what follows the match: of "0x10"
    // only "0" is passed on, so it is not read as hexadecimal.
    const std::string text(first, length);
    // strtod sets errno only on failure, so an old ERANGE would otherwise be taken for this
    // call's.
    errno = 0;
    char* end = nullptr;
    const T parsed = [&] {
        if constexpr (std::is_same_v<T, float>) {
            return std::strtof(text.c_str(), &end);
        } else {
            return std::strtod(text.c_str(), &end);
        }
    }();
    // from_chars leaves the value alone when the number does not fit.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
        return {first + length, std::errc::result_out_of_range};
    // A subnormal result may raise ERANGE too, but it is finite and not zero, so it is still
    // stored.
    value = parsed;
    return {first + length, std::errc()};
}

// Reads in the value's own type: 0.1f equals "0.1" read as a float but not as a double, which
// would make the digit search run on.
template <class T>
T readBack(const char* text) {
    if constexpr (std::is_same_v<T, float>) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

// The shortest digits that read back as the value, in the shorter of plain and scientific
// notation (plain on a tie), as std::to_chars writes them.
template <class T>
std::to_chars_result format(char* first, char* last, T value) {
    char text[64];
    if (std::isnan(value)) {
        std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
    } else if (value == 0) {
        // Negative zero also compares equal to 0, so only the sign bit tells the two apart.
        std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-0" : "0");
    } else {
        // Nine significant digits identify any float and seventeen any double, so the search ends
        // with a match.
        constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
        char scientific[48];
        int digits = 1;
        for (; digits <= kMaxDigits; ++digits) {
            // The precision counts digits after the point, hence one less. For 0.25, one digit
            // gives 2e-01, which reads back differently; two give 2.5e-01, and the search stops.
            std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1,
                          static_cast<double>(value));
            if (readBack<T>(scientific) == value) break;
        }
        // scientific is "-d.ddde+XX": split into sign, digits and exponent.
        const char* p = scientific;
        std::string sign;
        if (*p == '-') {
            sign = "-";
            ++p;
        }
        std::string mantissa;
        while (*p != 'e') {
            if (*p != '.') mantissa.push_back(*p);
            ++p;
        }
        const int exponent = std::atoi(p + 1);
        while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
        // Built by appending: GCC 12 warns falsely about "." + std::string at -O3.
        std::string sci = sign;
        sci.push_back(mantissa[0]);
        if (mantissa.size() > 1) {
            sci.push_back('.');
            sci.append(mantissa, 1, std::string::npos);
        }
        char exponentText[16];
        // The exponent has a sign and at least two digits, as in "1e+05".
        std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        sci += exponentText;
        std::string plain = sign;
        const int count = static_cast<int>(mantissa.size());
        if (exponent >= 0) {
            // exponent + 1 is the number of digits before the point. 1234.5 has digits 12345 and
            // exponent 3, so four go before the point and one after.
            if (exponent + 1 >= count) {
                // An integer: of the texts of this length that read back the same, the standard
                // takes the closest, which is the exact value's digits.
                char exact[400];
                std::snprintf(exact, sizeof exact, "%.0f", std::fabs(static_cast<double>(value)));
                plain += exact;
            } else {
                plain.append(mantissa, 0, static_cast<std::size_t>(exponent + 1));
                plain.push_back('.');
                plain.append(mantissa, static_cast<std::size_t>(exponent + 1), std::string::npos);
            }
        } else {
            // 0.00025 has digits 25 and exponent -4, so three zeros follow the point before the
            // digits.
            plain.append("0.");
            plain.append(static_cast<std::size_t>(-exponent - 1), '0');
            plain.append(mantissa);
        }
        // 10000 ties with "1e+04" at five characters and stays plain; 100000 is longer than
        // "1e+05" and becomes scientific. The plain text can run to hundreds of characters, but
        // the shorter one always fits `text`.
        const std::string& chosen = plain.size() <= sci.size() ? plain : sci;
        std::snprintf(text, sizeof text, "%s", chosen.c_str());
    }
    const std::size_t length = std::strlen(text);
    // When the buffer is too small nothing is written to it. On success no terminator is added;
    // the returned pointer marks the end.
    if (static_cast<std::size_t>(last - first) < length) return {last, std::errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, std::errc()};
}

}  // namespace

namespace portable {
std::from_chars_result parseFloating(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}
std::from_chars_result parseFloating(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}
std::to_chars_result formatShortest(char* first, char* last, double value) {
    return format(first, last, value);
}
std::to_chars_result formatShortest(char* first, char* last, float value) {
    return format(first, last, value);
}
}  // namespace portable

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// The feature macro is the test because a library may offer these functions for integers alone,
// and then leaves it undefined.
std::from_chars_result parseFloating(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result parseFloating(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result formatShortest(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result formatShortest(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
#else
std::from_chars_result parseFloating(const char* first, const char* last, double& value) {
    return portable::parseFloating(first, last, value);
}
std::from_chars_result parseFloating(const char* first, const char* last, float& value) {
    return portable::parseFloating(first, last, value);
}
std::to_chars_result formatShortest(char* first, char* last, double value) {
    return portable::formatShortest(first, last, value);
}
std::to_chars_result formatShortest(char* first, char* last, float value) {
    return portable::formatShortest(first, last, value);
}
#endif

}  // namespace engine
