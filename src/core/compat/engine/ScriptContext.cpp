/*
 * Wraps JavaScriptCore's C interface so that each step gives either a value or nullptr, with a
 * raised exception kept in one pending slot. Property reads and calls accept the nullptr of a
 * failed step and pass it on, so steps can be chained and the exception checked afterwards. Method
 * calls go through the property lookup and then share one call routine with plain function calls.
 * Values kept beyond a local variable are protected from garbage collection and released with the
 * context.
 */
#include "ScriptContext.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <type_traits>

namespace corbelan {
namespace {

// Engine strings from a Create or Copy function belong to the caller, so each is put into this
// owner at once and released on every return path.
struct StringRelease
{
    void operator()(OpaqueJSString *string) const { JSStringRelease(string); }
};
using ScriptString = std::unique_ptr<OpaqueJSString, StringRelease>;

ScriptString scriptString(const char *utf8)
{
    return ScriptString(JSStringCreateWithUTF8CString(utf8));
}

ScriptString scriptString(const QString &text)
{
    // The cast in the next statement reads QChar storage as JSChar, which needs units of equal
    // size. The length is passed explicitly, so a null character inside the text does not end it
    // early.
    static_assert(sizeof(JSChar) == sizeof(QChar));
    return ScriptString(
        JSStringCreateWithCharacters(reinterpret_cast<const JSChar *>(text.utf16()), static_cast<size_t>(text.size())));
}

QString qString(JSStringRef string)
{
    // The engine's character buffer is not promised to be null-terminated, hence the explicit
    // length. The result is a copy and stays valid after `string` is released.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(JSStringGetCharactersPtr(string)),
                              static_cast<qsizetype>(JSStringGetLength(string)));
}

} // namespace

ScriptContext::ScriptContext()
    : m_context(JSGlobalContextCreate(nullptr))
{
}

ScriptContext::~ScriptContext()
{
    if (!m_context)
        return;
    // Unprotecting needs a live context, so the pending exception and the protected values are let
    // go before the context itself.
    clearException();
    for (const ScriptValue value : m_protected)
        JSValueUnprotect(m_context, value);
    JSGlobalContextRelease(m_context);
}

ScriptValue ScriptContext::evaluate(const QString &script)
{
    const ScriptString source = scriptString(script);
    JSValueRef exception = nullptr;
    // The null arguments stand for the global object as `this` and for no source name; 1 is the
    // starting line number.
    const JSValueRef result = JSEvaluateScript(m_context, source.get(), nullptr, nullptr, 1, &exception);
    if (exception) {
        setException(exception);
        return nullptr;
    }
    return result;
}

void ScriptContext::clearException()
{
    if (m_exception)
        JSValueUnprotect(m_context, m_exception);
    m_exception = nullptr;
}

void ScriptContext::setException(ScriptValue exception)
{
    // The pending exception outlives the call that raised it, so it must survive collections.
    JSValueProtect(m_context, exception);
    // The new exception is protected before the old one is let go. If both are the same value, its
    // protection count goes from 1 to 2 and back to 1, so it is never left unprotected in between.
    clearException();
    m_exception = exception;
}

ScriptValue ScriptContext::global(const char *name)
{
    return property(JSContextGetGlobalObject(m_context), name);
}

ScriptValue ScriptContext::property(ScriptValue value, const char *name)
{
    // nullptr is the result of an earlier failed step, not a script value. Returning early leaves
    // that step's pending exception in place.
    if (!value)
        return nullptr;
    JSValueRef exception = nullptr;
    // Primitives are boxed here, so reading "length" from the string "abc" works and gives 3.
    const JSObjectRef object = JSValueToObject(m_context, value, &exception);
    if (exception) {
        setException(exception);
        return nullptr;
    }
    const ScriptString propertyName = scriptString(name);
    const JSValueRef result = JSObjectGetProperty(m_context, object, propertyName.get(), &exception);
    if (exception) {
        setException(exception);
        return nullptr;
    }
    return result;
}

ScriptValue ScriptContext::invokeMethod(ScriptValue object, const char *name,
                                        std::initializer_list<ScriptValue> arguments)
{
    const ScriptValue method = property(object, name);
    // nullptr means that `object` was no value or that the lookup threw. A missing method arrives
    // as undefined instead, which is a real value and goes on to the conversion below.
    if (!method)
        return nullptr;
    JSValueRef exception = nullptr;
    // Boxes primitives and raises the TypeError for a missing method.
    const JSObjectRef function = JSValueToObject(m_context, method, &exception);
    if (exception) {
        setException(exception);
        return nullptr;
    }
    return callObject(function, object, arguments);
}

ScriptValue ScriptContext::call(ScriptValue function, std::initializer_list<ScriptValue> arguments)
{
    // Filters out nullptr and primitives, so calling undefined returns nullptr without a
    // TypeError, unlike invokeMethod with a missing method.
    if (!isObject(function))
        return nullptr;
    JSValueRef exception = nullptr;
    const JSObjectRef functionObject = JSValueToObject(m_context, function, &exception);
    if (exception) {
        setException(exception);
        return nullptr;
    }
    return callObject(functionObject, nullptr, arguments);
}

ScriptValue ScriptContext::callObject(JSObjectRef function, ScriptValue thisObject,
                                      std::initializer_list<ScriptValue> arguments)
{
    // Sets no exception and clears none, so after this return exception() may still hold one from
    // an earlier step. Callers that must tell the cases apart clear it beforehand.
    if (!JSObjectIsFunction(m_context, function))
        return nullptr;
    JSObjectRef receiver = nullptr;
    if (thisObject) {
        JSValueRef exception = nullptr;
        receiver = JSValueToObject(m_context, thisObject, &exception);
        if (exception) {
            setException(exception);
            return nullptr;
        }
    }
    JSValueRef exception = nullptr;
    const JSValueRef result =
        JSObjectCallAsFunction(m_context, function, receiver, arguments.size(), arguments.begin(), &exception);
    if (exception) {
        setException(exception);
        return nullptr;
    }
    return result;
}

// The type tests answer false for nullptr, so a failed step is not mistaken for a script's
// undefined or null.
bool ScriptContext::isObject(ScriptValue value) const
{
    return value && JSValueIsObject(m_context, value);
}

bool ScriptContext::isUndefined(ScriptValue value) const
{
    return value && JSValueIsUndefined(m_context, value);
}

bool ScriptContext::isNull(ScriptValue value) const
{
    return value && JSValueIsNull(m_context, value);
}

bool ScriptContext::isString(ScriptValue value) const
{
    return value && JSValueIsString(m_context, value);
}

// Converts rather than tests: undefined becomes the text "undefined" and null becomes "null".
// Callers that want only real strings ask isString first.
std::optional<QString> ScriptContext::toText(ScriptValue value)
{
    if (!value)
        return std::nullopt;
    JSValueRef exception = nullptr;
    const ScriptString string(JSValueToStringCopy(m_context, value, &exception));
    if (exception) {
        setException(exception);
        return std::nullopt;
    }
    if (!string)
        return std::nullopt;
    return qString(string.get());
}

ScriptValue ScriptContext::number(double value) const
{
    return JSValueMakeNumber(m_context, value);
}

ScriptValue ScriptContext::null() const
{
    return JSValueMakeNull(m_context);
}

ScriptValue ScriptContext::text(const QString &value) const
{
    const ScriptString string = scriptString(value);
    return JSValueMakeString(m_context, string.get());
}

void ScriptContext::protect(ScriptValue value)
{
    if (!value)
        return;
    JSValueProtect(m_context, value);
    // Recorded so that the destructor can undo each protection. Protections are counted by the
    // engine, so protecting one value twice is balanced by its two entries here.
    m_protected.push_back(value);
}

} // namespace corbelan
