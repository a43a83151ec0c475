/*
 * Answers Java method calls with registered C++ functions, keyed by class, name, signature and
 * whether the method is static. A lookup hands out the address of the matching entry as the method
 * id, and a call runs a function only when entryOf() finds that id among this bridge's own
 * entries. Strings from newStringUTF() are owned here and known by their address until
 * deleteLocalRef(). Lookups, calls and string operations also pass through record(), whether or
 * not they succeed, so the log shows what was asked as well as what ran.
 */
#include "engine/platform/RegistryJavaBridge.h"

#include <algorithm>
#include <cstddef>

namespace engine {

RegistryJavaBridge::~RegistryJavaBridge() = default;

RegistryJavaBridge::Entry& RegistryJavaBridge::entryFor(const std::string& className,
                                                        const std::string& name,
                                                        const std::string& signature,
                                                        bool isStatic) {
    // A name inserted before yields the element already there, so one class has one address and
    // the loop can compare pointers instead of text.
    const std::string* registeredClass = &*m_classNames.insert(className).first;
    for (const auto& entry : m_entries) {
        if (entry->className == registeredClass && entry->name == name &&
            entry->signature == signature && entry->isStatic == isStatic) {
            return *entry;
        }
    }
    // Entries are allocated one by one because their addresses serve as method ids, which must
    // stay valid when m_entries grows.
    m_entries.push_back(std::make_unique<Entry>());
    Entry& entry = *m_entries.back();
    entry.className = registeredClass;
    entry.name = name;
    entry.signature = signature;
    entry.isStatic = isStatic;
    return entry;
}

void RegistryJavaBridge::addStaticObjectMethod(const std::string& className,
                                               const std::string& name,
                                               const std::string& signature,
                                               StaticObjectFunction function) {
    // Registering the same method again replaces its function in the existing entry, so ids handed
    // out earlier run the new one.
    entryFor(className, name, signature, true).staticFunction = std::move(function);
}

void RegistryJavaBridge::addVoidStringMethod(const std::string& className, const std::string& name,
                                             const std::string& signature,
                                             VoidStringFunction function) {
    entryFor(className, name, signature, false).voidFunction = std::move(function);
}

bool RegistryJavaBridge::lookUp(Method& out, const std::string& className, const std::string& name,
                                const std::string& signature, bool isStatic) {
    out = Method::asked(className, name, signature, isStatic);
    auto match = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        // Compares text rather than inserting into m_classNames, so asking for an unknown class
        // registers nothing.
        return *entry->className == className && entry->name == name &&
               entry->signature == signature && entry->isStatic == isStatic;
    });
    if (match != m_entries.end()) {
        out.found = true;
        // Methods of one class share this string, which is also an element of m_classNames: it
        // must not be modified through classRef.
        out.classRef = const_cast<std::string*>((*match)->className);
        out.methodId = match->get();
    }
    record(isStatic ? "getStaticMethodInfo" : "getMethodInfo", &out, nullptr, "");
    return out.found;
}

bool RegistryJavaBridge::getStaticMethodInfo(Method& out, const std::string& className,
                                             const std::string& name,
                                             const std::string& signature) {
    return lookUp(out, className, name, signature, true);
}

bool RegistryJavaBridge::getMethodInfo(Method& out, const std::string& className,
                                       const std::string& name, const std::string& signature) {
    return lookUp(out, className, name, signature, false);
}

const RegistryJavaBridge::Entry* RegistryJavaBridge::entryOf(const Method& method) const {
    // The id is trusted only when it is one of ours: a Method from another bridge, or one that
    // was not found, must not be followed.
    if (!method.found) return nullptr;
    // Compares addresses only, so an unknown id is never dereferenced.
    auto match = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const auto& entry) { return entry.get() == method.methodId; });
    return match != m_entries.end() ? match->get() : nullptr;
}

JavaBridge::Object RegistryJavaBridge::callStaticObjectMethod(const Method& method) {
    record("callStaticObjectMethod", &method, nullptr, "");
    const Entry* entry = entryOf(method);
    // The call is already in the log here, even when it ends in null for an unknown id, an
    // instance method or an empty function.
    if (entry == nullptr || !entry->isStatic || !entry->staticFunction) return nullptr;
    return entry->staticFunction();
}

void RegistryJavaBridge::callVoidMethod(Object target, const Method& method, Object argument) {
    const std::string* text = liveString(argument);
    // A copy, so the text outlives the argument should the function delete that reference. A null
    // or unknown argument arrives as an empty string.
    std::string argumentText = text != nullptr ? *text : std::string();
    record("callVoidMethod", &method, target, argumentText);
    const Entry* entry = entryOf(method);
    if (entry == nullptr || entry->isStatic || !entry->voidFunction) return;
    entry->voidFunction(target, argumentText);
}

JavaBridge::Object RegistryJavaBridge::newStringUTF(const std::string& text) {
    record("newStringUTF", nullptr, nullptr, text);
    // Equal texts still get separate objects, each needing its own deleteLocalRef().
    m_strings.push_back(std::make_unique<std::string>(text));
    return m_strings.back().get();
}

void RegistryJavaBridge::deleteLocalRef(Object object) {
    const std::string* text = liveString(object);
    // Recorded before the erase, while the text can still be read. A null or already deleted
    // object is logged with empty text and removes nothing.
    record("deleteLocalRef", nullptr, object, text != nullptr ? *text : std::string());
    std::erase_if(m_strings, [&](const auto& string) { return string.get() == object; });
}

const std::string* RegistryJavaBridge::liveString(Object object) const {
    if (object == nullptr) return nullptr;
    auto match = std::find_if(m_strings.begin(), m_strings.end(),
                              [&](const auto& string) { return string.get() == object; });
    return match != m_strings.end() ? match->get() : nullptr;
}

void RegistryJavaBridge::record(const std::string& op, const Method* method, Object target,
                                const std::string& argument) {
    Call call;
    call.op = op;
    if (method != nullptr) {
        call.className = method->className;
        call.name = method->name;
        call.signature = method->signature;
    }
    call.target = target;
    call.argument = argument;
    // Dropping the oldest half at a time keeps the log bounded at a cost spread over many calls.
    if (m_calls.size() + 1 >= 2 * kKeptCalls) {
        // Leaves room for the new call among the kept ones. If kKeptCalls were 4, the eighth call
        // would find 7 held, drop 8 - 4 = 4 and bring the remaining 3 back to 4.
        const std::size_t dropped = m_calls.size() + 1 - kKeptCalls;
        m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<std::ptrdiff_t>(dropped));
    }
    m_calls.push_back(std::move(call));
}

const std::vector<RegistryJavaBridge::Call>& RegistryJavaBridge::getCalls() const {
    // Refers to the live log: later operations append to it and may move or drop its elements.
    return m_calls;
}

// Registered methods and live strings stay, so ids and references remain usable.
void RegistryJavaBridge::clearCalls() { m_calls.clear(); }

std::size_t RegistryJavaBridge::getLiveStringCount() const { return m_strings.size(); }

}  // namespace engine
