#pragma once

#include <jni.h>

#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace wingfire::android {

/// The Java bridge of the phone: method lookups and calls through JNI on the app's Java VM.
///
/// Every JNI call that can throw is followed by clearing the pending exception, so a missing
/// class or method only makes the lookup report "not found" and a throwing Java method only
/// makes its call return quietly. Calls are checked against what the interface promises (a
/// static method taking nothing and returning an object; an instance method taking one object
/// and returning nothing, called on an instance of its class) before they reach the VM, because
/// JNI answers a mismatch with a crash rather than an error.
///
/// A lookup that names the build's activity class (WINGFIRE_ACTIVITY_CLASS) is served by the
/// activity class the bridge was given, so that a name replaced at run time reaches the game,
/// which knows only the build's name.
///
/// The bridge attaches the calling thread to the VM when it is not attached yet, and detaches
/// such a thread again when it ends. Class references are global references owned by the
/// bridge; the objects its calls return are local references of the calling thread.
class JniJavaBridge final : public engine::JavaBridge {
public:
    /// The activity class name in use: the environment variable WINGFIRE_ACTIVITY_CLASS when it
    /// is set and not empty, else the name the build was configured with. Dotted Java names are
    /// turned into the slash form JNI expects.
    [[nodiscard]] static std::string configuredActivityClassName();

    /// Makes a bridge to `vm`, which the caller keeps alive for the bridge's life; null gives a
    /// bridge that finds nothing. The activity class is looked up at once and kept: called from
    /// JNI_OnLoad, that lookup runs under the app's class loader, which a thread the bridge
    /// attaches later would not have.
    JniJavaBridge(JavaVM* vm, const std::string& activityClassName);
    ~JniJavaBridge() override;

    /// The activity class name, in slash form.
    [[nodiscard]] const std::string& getActivityClassName() const;
    /// Whether the activity class was found when the bridge was made.
    [[nodiscard]] bool hasActivityClass() const;

    bool getStaticMethodInfo(Method& out, const std::string& className, const std::string& name,
                             const std::string& signature) override;
    bool getMethodInfo(Method& out, const std::string& className, const std::string& name,
                       const std::string& signature) override;
    /// Calls the static method and returns its result as a local reference of the calling
    /// thread; null when the method was not found by this bridge, does not take nothing and
    /// return an object, or threw.
    Object callStaticObjectMethod(const Method& method) override;
    /// Calls the instance method on `target`; does nothing when the method was not found by this
    /// bridge, does not take one object and return nothing, or when `target` is null or not an
    /// instance of the method's class, or `argument` not of the parameter's type. A Java
    /// exception thrown by the method is cleared.
    void callVoidMethod(Object target, const Method& method, Object argument) override;
    /// Makes a java.lang.String from UTF-8 text (malformed bytes become U+FFFD); a local
    /// reference of the calling thread, or null without a VM.
    Object newStringUTF(const std::string& text) override;
    /// Releases a local reference of the calling thread; null and references of other kinds are
    /// left alone.
    void deleteLocalRef(Object object) override;

private:
    struct ClassEntry {
        std::string name;
        jclass globalRef = nullptr;
    };

    [[nodiscard]] JNIEnv* currentEnv();
    jclass classFor(JNIEnv* env, const std::string& className);
    [[nodiscard]] bool ownsClass(const void* classRef) const;
    bool lookUp(Method& out, const std::string& className, const std::string& name,
                const std::string& signature, bool isStatic);

    JavaVM* m_vm = nullptr;
    std::string m_activityClassName;
    jclass m_activityClass = nullptr;
    std::vector<ClassEntry> m_classes;
};

/// The VM the library was loaded into (stored by JNI_OnLoad), or null before that; not owned.
[[nodiscard]] JavaVM* loadedJavaVm();

}  // namespace wingfire::android
