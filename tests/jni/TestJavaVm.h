#pragma once

#include <jni.h>

#include <string>

namespace wingfire::android::test {

/// The Java VM of this test program, started once before the first test with the test classes
/// on its class path and checked JNI switched on; null when it could not be started. Not owned.
[[nodiscard]] JavaVM* testJavaVm();
/// The main thread's interface to the test VM; null without one. Not owned.
[[nodiscard]] JNIEnv* testEnv();
/// Everything the VM has printed (its checked-JNI warnings among it) since the last call; the
/// text is the caller's, and the VM's record of it is emptied.
[[nodiscard]] std::string takeVmMessages();

}  // namespace wingfire::android::test
