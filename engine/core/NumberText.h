#pragma once

#include <charconv>

namespace engine {

/// Floating-point numbers to and from text exactly as std::from_chars and std::to_chars do it
/// (no locale, no leading space or '+', the shortest text that reads back the same), also with a
/// standard library that lacks their floating-point forms (the browser build's). Everything that
/// reads or writes such numbers goes through these, so the control channel answers the same on
/// every platform, byte for byte.
std::from_chars_result parseFloating(const char* first, const char* last, double& value);
std::from_chars_result parseFloating(const char* first, const char* last, float& value);
std::to_chars_result formatShortest(char* first, char* last, double value);
std::to_chars_result formatShortest(char* first, char* last, float value);

/// The same built on the C library alone: what the functions above are where the standard
/// library lacks them (tests hold it to the standard library's answers where it has them).
namespace portable {
std::from_chars_result parseFloating(const char* first, const char* last, double& value);
std::from_chars_result parseFloating(const char* first, const char* last, float& value);
std::to_chars_result formatShortest(char* first, char* last, double value);
std::to_chars_result formatShortest(char* first, char* last, float value);
}  // namespace portable

}  // namespace engine
