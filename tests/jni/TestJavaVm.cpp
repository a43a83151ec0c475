#include "jni/TestJavaVm.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"

#if defined(__SANITIZE_ADDRESS__)
// The VM allocates for its own life and does not give everything back when it is destroyed;
// those blocks are not the bridge's leaks. Everything allocated by our code is still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }
#endif

namespace wingfire::android::test {
namespace {

JavaVM* s_vm = nullptr;
JNIEnv* s_env = nullptr;
std::mutex s_messagesMutex;
std::string s_messages;

// The VM prints through this hook instead of to stdout, from any of its threads, so that tests
// can fail on what checked JNI reports rather than let it scroll by.
jint JNICALL captureVmOutput(FILE* /*stream*/, const char* format, va_list args) {
    va_list sizing;
    va_copy(sizing, args);
    int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length <= 0) return length;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    std::fputs(text.c_str(), stderr);
    std::lock_guard<std::mutex> lock(s_messagesMutex);
    s_messages += text;
    return length;
}

// A VM can be created only once per process, so all tests share this one.
class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::vector<std::string> texts = {
            std::string("-Djava.class.path=") + WINGFIRE_JNI_CLASS_PATH,
            "-Xcheck:jni",
            "-Xmx64m",
            "-Xrs",
            "-XX:+UseSerialGC",
            "-XX:-UsePerfData",
        };
        std::vector<JavaVMOption> options;
        for (std::string& text : texts) options.push_back(JavaVMOption{text.data(), nullptr});
        char hookName[] = "vfprintf";
        options.push_back(JavaVMOption{hookName, reinterpret_cast<void*>(&captureVmOutput)});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        jint status = JNI_CreateJavaVM(&s_vm, &env, &args);
        ASSERT_EQ(status, JNI_OK) << "the Java VM did not start";
        s_env = static_cast<JNIEnv*>(env);
    }

    void TearDown() override {
        // The installed bridge holds references into the VM; it goes first.
        engine::JavaBridge::setInstance(nullptr);
        if (s_vm != nullptr) s_vm->DestroyJavaVM();
        s_vm = nullptr;
        s_env = nullptr;
    }
};

const ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

}  // namespace

JavaVM* testJavaVm() { return s_vm; }

JNIEnv* testEnv() { return s_env; }

std::string takeVmMessages() {
    std::lock_guard<std::mutex> lock(s_messagesMutex);
    std::string text;
    text.swap(s_messages);
    return text;
}

}  // namespace wingfire::android::test
