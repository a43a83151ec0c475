#pragma once

class GameApplication;

/// Called when the Android shell initialises the native side: constructs the application
/// object, keeps it in the entry's static owner (destroying the one kept before) and writes one
/// line to the platform log.
void onNativeInit();
/// The application object the entry keeps, or null; the entry owns it.
[[nodiscard]] GameApplication* nativeApplication();
/// Destroys the application object the entry keeps, when the native side goes away.
void onNativeShutdown();
