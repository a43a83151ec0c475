#include "NativeEntry.h"

#include <jni.h>

#include <memory>

#include "app/GameApplication.h"
#include "engine/platform/Log.h"
#include "menus/MoneyLayer.h"

#if defined(__ANDROID__)
#include <android/log.h>
#else
#include <cstdio>
#endif

namespace {

std::unique_ptr<GameApplication> s_application;

void logLine(const char* text) {
#if defined(__ANDROID__)
    __android_log_print(ANDROID_LOG_DEBUG, "wingfire", "%s", text);
#else
    // Desktop builds of this entry exist so that it keeps compiling; stderr stands in for the log.
    std::fprintf(stderr, "wingfire: %s\n", text);
#endif
}

}  // namespace

void onNativeInit() {
    // The old object goes first: the engine knows one application object at a time.
    s_application.reset();
    s_application = std::make_unique<GameApplication>();
    // The app's Java side sells the coin shop's packages.
    MoneyLayer::setStoreAvailable(true);
    // The game's debug lines go to the Android log, as the entry's own line does.
    engine::Log::setSink([](const std::string& line) { logLine(line.c_str()); });
    logLine("native side initialised");
}

GameApplication* nativeApplication() { return s_application.get(); }

void onNativeShutdown() { s_application.reset(); }

/// The Java activity org.wingfire.app.AppActivity calls its native method nativeInit() once its
/// library is loaded and before it creates the drawing surface.
extern "C" JNIEXPORT void JNICALL Java_org_wingfire_app_AppActivity_nativeInit(JNIEnv* /*env*/,
                                                                               jclass /*clazz*/) {
    onNativeInit();
}
