#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace engine {

/// A Java bridge without Java: an in-process registry of methods that tests (or a desktop
/// shell) fill with functions, which records the calls made through it. It knows two kinds of
/// method, those the game calls: static methods that take nothing and return an object, and
/// instance methods that take one string and return nothing. Strings made by newStringUTF()
/// are owned by the bridge until deleteLocalRef(). The log keeps the latest calls only (at
/// least kKeptCalls), so a long session with the desktop's empty bridge does not grow with
/// every battle's calls.
class RegistryJavaBridge : public JavaBridge {
public:
    /// The calls the log keeps at least, once it has had that many.
    static constexpr std::size_t kKeptCalls = 256;

    /// The body of a static object-returning method.
    using StaticObjectFunction = std::function<Object()>;
    /// The body of an instance method taking one string: the target and the string's text.
    using VoidStringFunction = std::function<void(Object target, const std::string& argument)>;

    /// One recorded call: the operation's name (as the method is named), the method's names
    /// where it takes one, the target object and the text of the string involved (the argument
    /// of callVoidMethod, the text of newStringUTF and of a deleted string; "" otherwise).
    struct Call {
        std::string op;
        std::string className, name, signature;
        Object target = nullptr;
        std::string argument;
    };

    RegistryJavaBridge() = default;
    ~RegistryJavaBridge() override;

    /// Registers (or replaces) a static method that takes nothing and returns an object.
    void addStaticObjectMethod(const std::string& className, const std::string& name,
                               const std::string& signature, StaticObjectFunction function);
    /// Registers (or replaces) an instance method that takes one string and returns nothing.
    void addVoidStringMethod(const std::string& className, const std::string& name,
                             const std::string& signature, VoidStringFunction function);

    bool getStaticMethodInfo(Method& out, const std::string& className, const std::string& name,
                             const std::string& signature) override;
    bool getMethodInfo(Method& out, const std::string& className, const std::string& name,
                       const std::string& signature) override;
    /// Runs the registered static method; null for a method not found in this registry.
    Object callStaticObjectMethod(const Method& method) override;
    /// Runs the registered instance method with the text of `argument` ("" when it is not a
    /// live string of this bridge); does nothing for a method not found in this registry.
    void callVoidMethod(Object target, const Method& method, Object argument) override;
    Object newStringUTF(const std::string& text) override;
    void deleteLocalRef(Object object) override;

    /// The calls since construction or clearCalls(), in order, at most the latest
    /// 2 * kKeptCalls - 1 of them.
    [[nodiscard]] const std::vector<Call>& getCalls() const;
    /// Forgets the recorded calls.
    void clearCalls();
    /// How many strings made by newStringUTF() have not been deleted.
    [[nodiscard]] std::size_t getLiveStringCount() const;

private:
    struct Entry {
        const std::string* className = nullptr;
        std::string name;
        std::string signature;
        bool isStatic = false;
        StaticObjectFunction staticFunction;
        VoidStringFunction voidFunction;
    };

    Entry& entryFor(const std::string& className, const std::string& name,
                    const std::string& signature, bool isStatic);
    bool lookUp(Method& out, const std::string& className, const std::string& name,
                const std::string& signature, bool isStatic);
    [[nodiscard]] const Entry* entryOf(const Method& method) const;
    [[nodiscard]] const std::string* liveString(Object object) const;
    void record(const std::string& op, const Method* method, Object target,
                const std::string& argument);

    std::set<std::string> m_classNames;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::unique_ptr<std::string>> m_strings;
    std::vector<Call> m_calls;
};

}  // namespace engine
