#include "JniJavaBridge.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#ifndef WINGFIRE_ACTIVITY_CLASS
#define WINGFIRE_ACTIVITY_CLASS "org/wingfire/app/AppActivity"
#endif

namespace wingfire::android {
namespace {

JavaVM* s_loadedVm = nullptr;

// A thread that the bridge attached must be detached before it ends: the VM keeps a Java thread
// for it otherwise, and Android aborts the process when such a thread exits.
struct ThreadDetacher {
    JavaVM* vm = nullptr;
    ThreadDetacher() = default;
    ThreadDetacher(const ThreadDetacher&) = delete;
    ThreadDetacher& operator=(const ThreadDetacher&) = delete;
    ~ThreadDetacher() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

std::string toSlashForm(std::string name) {
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

// JNI takes names as C strings, so a name with a NUL in it would silently be cut short and
// match another method.
bool isPassableName(const std::string& text) {
    return !text.empty() && text.find('\0') == std::string::npos;
}

// The length of the field descriptor at the start of `text` ("I", "Ljava/lang/String;",
// "[[J"), or 0 when it does not start with one.
std::size_t fieldDescriptorLength(std::string_view text) {
    std::size_t dims = 0;
    while (dims < text.size() && text[dims] == '[') ++dims;
    if (dims == text.size()) return 0;
    char kind = text[dims];
    if (kind == 'L') {
        std::size_t end = text.find(';', dims);
        return end == std::string_view::npos || end == dims + 1 ? 0 : end + 1;
    }
    return std::string_view("ZBCSIJFD").find(kind) != std::string_view::npos ? dims + 1 : 0;
}

bool isReferenceDescriptor(std::string_view descriptor) {
    return !descriptor.empty() && (descriptor[0] == 'L' || descriptor[0] == '[');
}

// Whether `signature` is "()" followed by one reference type.
bool takesNothingReturnsObject(std::string_view signature) {
    if (!signature.starts_with("()")) return false;
    std::string_view result = signature.substr(2);
    return isReferenceDescriptor(result) && fieldDescriptorLength(result) == result.size();
}

// For a signature "(X)V" with X one reference type, the name FindClass knows X by.
std::optional<std::string> singleObjectParameter(std::string_view signature) {
    if (!signature.starts_with("(")) return std::nullopt;
    std::size_t length = fieldDescriptorLength(signature.substr(1));
    std::string_view parameter = signature.substr(1, length);
    if (!isReferenceDescriptor(parameter) || signature.substr(1 + length) != ")V")
        return std::nullopt;
    // FindClass takes arrays by descriptor and other classes by bare name.
    if (parameter[0] == '[') return std::string(parameter);
    return std::string(parameter.substr(1, parameter.size() - 2));
}

// JNI's NewStringUTF expects modified UTF-8, which differs from UTF-8 for NUL and for
// characters outside the basic plane, and Android's checked JNI aborts on the difference;
// going through UTF-16 keeps every character.
std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        char32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07u;
            length = 4;
        }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (valid) {
            bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
            bool surrogate = code >= 0xD800 && code <= 0xDFFF;
            valid = !overlong && !surrogate && code <= 0x10FFFF;
        }
        if (!valid) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FFu)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

}  // namespace

std::string JniJavaBridge::configuredActivityClassName() {
    const char* override = std::getenv("WINGFIRE_ACTIVITY_CLASS");
    return toSlashForm(override != nullptr && *override != '\0' ? override
                                                                : WINGFIRE_ACTIVITY_CLASS);
}

JniJavaBridge::JniJavaBridge(JavaVM* vm, const std::string& activityClassName)
    : m_vm(vm), m_activityClassName(toSlashForm(activityClassName)) {
    if (JNIEnv* env = currentEnv()) m_activityClass = classFor(env, m_activityClassName);
}

JniJavaBridge::~JniJavaBridge() {
    // Only a thread that is attached already may release the references: attaching now could
    // happen while the VM itself goes away at exit, and the VM frees them at its end anyway.
    void* env = nullptr;
    if (m_vm == nullptr || m_vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return;
    for (const ClassEntry& entry : m_classes)
        static_cast<JNIEnv*>(env)->DeleteGlobalRef(entry.globalRef);
}

const std::string& JniJavaBridge::getActivityClassName() const { return m_activityClassName; }

bool JniJavaBridge::hasActivityClass() const { return m_activityClass != nullptr; }

JNIEnv* JniJavaBridge::currentEnv() {
    if (m_vm == nullptr) return nullptr;
    void* env = nullptr;
    jint status = m_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) return nullptr;
    char threadName[] = "wingfire-native";
    JavaVMAttachArgs args{JNI_VERSION_1_6, threadName, nullptr};
    JNIEnv* attached = nullptr;
#if defined(__ANDROID__)
    jint attachStatus = m_vm->AttachCurrentThread(&attached, &args);
#else
    jint attachStatus = m_vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), &args);
#endif
    if (attachStatus != JNI_OK) return nullptr;
    t_detacher.vm = m_vm;
    return attached;
}

jclass JniJavaBridge::classFor(JNIEnv* env, const std::string& className) {
    std::string name = toSlashForm(className);
    if (!isPassableName(name)) return nullptr;
    auto known = std::find_if(m_classes.begin(), m_classes.end(),
                              [&](const ClassEntry& entry) { return entry.name == name; });
    if (known != m_classes.end()) return known->globalRef;
    jclass local = env->FindClass(name.c_str());
    if (clearException(env) || local == nullptr) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (global == nullptr) return nullptr;
    m_classes.push_back(ClassEntry{std::move(name), global});
    return global;
}

bool JniJavaBridge::ownsClass(const void* classRef) const {
    return classRef != nullptr &&
           std::any_of(m_classes.begin(), m_classes.end(),
                       [&](const ClassEntry& entry) { return entry.globalRef == classRef; });
}

bool JniJavaBridge::lookUp(Method& out, const std::string& className, const std::string& name,
                           const std::string& signature, bool isStatic) {
    out = Method::asked(className, name, signature, isStatic);
    if (!isPassableName(name) || !isPassableName(signature)) return false;
    JNIEnv* env = currentEnv();
    if (env == nullptr) return false;
    // The game names the activity by the build's name; the activity in use may have been
    // renamed at run time, and the name the bridge was given is the one that counts.
    bool namesActivity = toSlashForm(className) == toSlashForm(WINGFIRE_ACTIVITY_CLASS);
    jclass classRef = classFor(env, namesActivity ? m_activityClassName : className);
    if (classRef == nullptr) return false;
    // The static lookup initialises the class, so a failing static initialiser throws here too.
    jmethodID id = isStatic ? env->GetStaticMethodID(classRef, name.c_str(), signature.c_str())
                            : env->GetMethodID(classRef, name.c_str(), signature.c_str());
    if (clearException(env) || id == nullptr) return false;
    out.found = true;
    out.classRef = classRef;
    out.methodId = reinterpret_cast<void*>(id);
    return true;
}

bool JniJavaBridge::getStaticMethodInfo(Method& out, const std::string& className,
                                        const std::string& name, const std::string& signature) {
    return lookUp(out, className, name, signature, true);
}

bool JniJavaBridge::getMethodInfo(Method& out, const std::string& className,
                                  const std::string& name, const std::string& signature) {
    return lookUp(out, className, name, signature, false);
}

engine::JavaBridge::Object JniJavaBridge::callStaticObjectMethod(const Method& method) {
    // The signature decides how the VM reads the arguments and the result; one that does not
    // fit this call would corrupt memory instead of failing.
    if (!method.found || !method.isStatic || method.methodId == nullptr ||
        !ownsClass(method.classRef) || !takesNothingReturnsObject(method.signature)) {
        return nullptr;
    }
    JNIEnv* env = currentEnv();
    if (env == nullptr) return nullptr;
    jobject result = env->CallStaticObjectMethod(static_cast<jclass>(method.classRef),
                                                 reinterpret_cast<jmethodID>(method.methodId));
    if (clearException(env)) {
        if (result != nullptr) env->DeleteLocalRef(result);
        return nullptr;
    }
    return result;
}

void JniJavaBridge::callVoidMethod(Object target, const Method& method, Object argument) {
    if (!method.found || method.isStatic || method.methodId == nullptr ||
        !ownsClass(method.classRef) || target == nullptr) {
        return;
    }
    std::optional<std::string> parameterClass = singleObjectParameter(method.signature);
    if (!parameterClass) return;
    JNIEnv* env = currentEnv();
    if (env == nullptr) return;
    // The static accessor is declared to return any object, and JNI does not check that the
    // receiver or the argument are of the types the method was compiled for.
    auto receiver = static_cast<jobject>(target);
    if (!env->IsInstanceOf(receiver, static_cast<jclass>(method.classRef))) return;
    auto value = static_cast<jobject>(argument);
    if (value != nullptr) {
        jclass parameterRef = classFor(env, *parameterClass);
        if (parameterRef == nullptr || !env->IsInstanceOf(value, parameterRef)) return;
    }
    env->CallVoidMethod(receiver, reinterpret_cast<jmethodID>(method.methodId), value);
    clearException(env);
}

engine::JavaBridge::Object JniJavaBridge::newStringUTF(const std::string& text) {
    JNIEnv* env = currentEnv();
    if (env == nullptr) return nullptr;
    std::u16string chars = toUtf16(text);
    if (chars.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    static_assert(sizeof(char16_t) == sizeof(jchar));
    jstring string = env->NewString(reinterpret_cast<const jchar*>(chars.data()),
                                    static_cast<jsize>(chars.size()));
    if (clearException(env)) return nullptr;
    return string;
}

void JniJavaBridge::deleteLocalRef(Object object) {
    if (object == nullptr) return;
    JNIEnv* env = currentEnv();
    if (env == nullptr) return;
    // A global reference (such as a method's class) passed here by mistake must survive.
    auto reference = static_cast<jobject>(object);
    if (env->GetObjectRefType(reference) == JNILocalRefType) env->DeleteLocalRef(reference);
}

JavaVM* loadedJavaVm() { return s_loadedVm; }

}  // namespace wingfire::android

/// Runs when the app loads the library: keeps the VM and makes the JNI bridge the engine's Java
/// bridge. The activity class is looked up here, where the app's class loader is in effect.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    using wingfire::android::JniJavaBridge;
    wingfire::android::s_loadedVm = vm;
    engine::JavaBridge::setInstance(
        std::make_unique<JniJavaBridge>(vm, JniJavaBridge::configuredActivityClassName()));
    return JNI_VERSION_1_6;
}
