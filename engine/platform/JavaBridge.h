#pragma once

#include <memory>
#include <string>

namespace engine {

/// Calls into the Java side of the app: method lookup by class, name and JNI signature, calls,
/// and Java strings. The shell installs its implementation; main thread only.
class JavaBridge {
public:
    /// An opaque Java object reference (a jobject); owned by whoever the call that made it says.
    using Object = void*;

    /// The result of a method lookup. The names are those asked for; the references are the
    /// bridge's own and stay valid for the bridge's life.
    struct Method {
        bool found = false;
        void* classRef = nullptr;
        void* methodId = nullptr;
        std::string className, name, signature;
        bool isStatic = false;

        /// A lookup's result before the bridge has found anything: not found, naming what was
        /// asked for.
        static Method asked(const std::string& className, const std::string& name,
                            const std::string& signature, bool isStatic) {
            Method method;
            method.className = className;
            method.name = name;
            method.signature = signature;
            method.isStatic = isStatic;
            return method;
        }
    };

    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;
    virtual ~JavaBridge();

    /// The process-wide instance, owned by this class; an empty RegistryJavaBridge (which finds
    /// nothing) until one is installed.
    static JavaBridge& getInstance();
    /// Installs the process-wide instance, destroying the one before; null restores the default.
    static void setInstance(std::unique_ptr<JavaBridge> bridge);

    /// Looks up a static method; fills `out` (found or not) and returns whether it was found.
    virtual bool getStaticMethodInfo(Method& out, const std::string& className,
                                     const std::string& name, const std::string& signature) = 0;
    /// Looks up an instance method; fills `out` (found or not) and returns whether it was found.
    virtual bool getMethodInfo(Method& out, const std::string& className, const std::string& name,
                               const std::string& signature) = 0;
    /// Calls a found static method that takes nothing and returns an object; returns a local
    /// reference that the caller releases with deleteLocalRef(), or null.
    virtual Object callStaticObjectMethod(const Method& method) = 0;
    /// Calls a found instance method that takes one object and returns nothing.
    virtual void callVoidMethod(Object target, const Method& method, Object argument) = 0;
    /// Makes a Java string from UTF-8 text; returns a local reference that the caller releases
    /// with deleteLocalRef(), or null.
    virtual Object newStringUTF(const std::string& text) = 0;
    /// Releases a local reference; null is ignored.
    virtual void deleteLocalRef(Object object) = 0;

protected:
    JavaBridge() = default;
};

}  // namespace engine
