// Keeps the game library non-empty while its screens are being written.
namespace wingfire {
/// The game's version string.
const char* gameVersion() { return "0.1"; }
}  // namespace wingfire
