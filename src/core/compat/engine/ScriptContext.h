#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

// The engine's own opaque types, declared here so that this header does not pull the engine's
// headers into every file that holds a script value.
struct OpaqueJSContext;
struct OpaqueJSValue;

namespace corbelan {

// A value inside a ScriptContext; the same type as the engine's JSValueRef. A value held in a
// local variable stays alive while it is in use; one kept anywhere else must be protected.
using ScriptValue = const OpaqueJSValue *;

// One JavaScriptCore context with the pending exception that the engine's calls hand back. Each
// operation that raises an exception stores it as the pending exception and returns no value
// (nullptr), so callers ask `exception()` after a step, as the service's steps say. The pending
// exception stays until `clearException()` or the next exception. Not thread-safe: one thread
// at a time.
class ScriptContext final
{
public:
    ScriptContext();
    ~ScriptContext();
    ScriptContext(const ScriptContext &) = delete;
    ScriptContext &operator=(const ScriptContext &) = delete;

    // False when the engine could not create the context; nothing else may be called then.
    [[nodiscard]] bool isValid() const { return m_context != nullptr; }

    // Evaluates `script` (no source name) and returns its value, or nothing after an exception.
    [[nodiscard]] ScriptValue evaluate(const QString &script);

    [[nodiscard]] ScriptValue exception() const { return m_exception; }
    void clearException();

    // A global of the context by name; undefined when there is none.
    [[nodiscard]] ScriptValue global(const char *name);
    // A property of `value`; reading from undefined or null raises the engine's TypeError.
    [[nodiscard]] ScriptValue property(ScriptValue value, const char *name);
    // Calls `object[name]` with `object` as `this`. A missing method raises a TypeError; a
    // property that is not a function gives no value without an exception, as the engine does.
    [[nodiscard]] ScriptValue invokeMethod(ScriptValue object, const char *name,
                                           std::initializer_list<ScriptValue> arguments);
    // Calls `function` with undefined as `this`; a value that is not a function gives no value.
    [[nodiscard]] ScriptValue call(ScriptValue function, std::initializer_list<ScriptValue> arguments);

    [[nodiscard]] bool isObject(ScriptValue value) const;
    [[nodiscard]] bool isUndefined(ScriptValue value) const;
    [[nodiscard]] bool isNull(ScriptValue value) const;
    [[nodiscard]] bool isString(ScriptValue value) const;

    // The engine's own string conversion (String(value)); nothing when it throws.
    [[nodiscard]] std::optional<QString> toText(ScriptValue value);

    [[nodiscard]] ScriptValue number(double value) const;
    [[nodiscard]] ScriptValue null() const;
    [[nodiscard]] ScriptValue text(const QString &value) const;

    // Keeps `value` alive until the context goes, for values held outside local variables.
    void protect(ScriptValue value);

private:
    void setException(ScriptValue exception);
    [[nodiscard]] ScriptValue callObject(OpaqueJSValue *function, ScriptValue thisObject,
                                         std::initializer_list<ScriptValue> arguments);

    OpaqueJSContext *m_context = nullptr;
    ScriptValue m_exception = nullptr;
    std::vector<ScriptValue> m_protected;
};

} // namespace corbelan
