#pragma once

namespace wingfire {

/// The pause key in a battle, through the game's own buttons: it presses the HUD's pause
/// button while the battle runs, and the pause panel's continue button while that shows.
/// Anywhere else (the menus, the result screen, which holds the game paused itself) it does
/// nothing. True when a button was pressed.
bool pressPauseKey();

}  // namespace wingfire
