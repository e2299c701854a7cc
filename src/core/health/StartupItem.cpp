/*
 * Turns the scopes and categories of startup items into text, in two forms. The tables pair each
 * enumerator with a short fixed word, while title() and explanation() give English wording for
 * people to read. The result depends on nothing but the value passed in, and the tables are built
 * once and then shared.
 */
#include "health/StartupItem.h"

namespace corbelan {

const EnumTable<StartupItem::Scope> &startupItemScopeTable()
{
    // Initialised on the first call, once even when several threads arrive together, so the
    // returned reference stays valid until static destruction.
    static const EnumTable<StartupItem::Scope> table{
        {StartupItem::Scope::UserAgent, "userAgent"},
        {StartupItem::Scope::Agent, "agent"},
        {StartupItem::Scope::Daemon, "daemon"},
    };
    return table;
}

const EnumTable<StartupItem::Category> &startupItemCategoryTable()
{
    // A category added to the enum needs a row here as well as a case in title(), since neither is
    // derived from the other.
    static const EnumTable<StartupItem::Category> table{
        {StartupItem::Category::Updater, "updater"}, {StartupItem::Category::Helper, "helper"},
        {StartupItem::Category::Patcher, "patcher"}, {StartupItem::Category::Security, "security"},
        {StartupItem::Category::Sync, "sync"},       {StartupItem::Category::Peripheral, "peripheral"},
        {StartupItem::Category::Apple, "apple"},     {StartupItem::Category::Other, "other"},
    };
    return table;
}

QString title(StartupItem::Scope scope)
{
    switch (scope) {
    case StartupItem::Scope::UserAgent:
        return QStringLiteral("Your account");
    case StartupItem::Scope::Agent:
        return QStringLiteral("All users");
    case StartupItem::Scope::Daemon:
        return QStringLiteral("System-wide");
    }
    // Reached just by a value outside the enumerators, such as one cast from an integer, and gives
    // a null QString. With no default label above, compilers can warn when an enumerator lacks a
    // case.
    return {};
}

QString explanation(StartupItem::Scope scope)
{
    switch (scope) {
    case StartupItem::Scope::UserAgent:
        return QStringLiteral("Runs when you log in, as you.");
    case StartupItem::Scope::Agent:
        return QStringLiteral("Runs when anyone logs in, as that user.");
    case StartupItem::Scope::Daemon:
        return QStringLiteral("Runs at startup, before anyone logs in, usually with administrator privileges.");
    }
    return {};
}

QString title(StartupItem::Category category)
{
    switch (category) {
    case StartupItem::Category::Updater:
        return QStringLiteral("Updater");
    case StartupItem::Category::Helper:
        return QStringLiteral("App helper");
    case StartupItem::Category::Patcher:
        return QStringLiteral("OpenCore Legacy Patcher");
    case StartupItem::Category::Security:
        return QStringLiteral("Security / network");
    case StartupItem::Category::Sync:
        return QStringLiteral("Cloud sync");
    case StartupItem::Category::Peripheral:
        return QStringLiteral("Device support");
    case StartupItem::Category::Apple:
        return QStringLiteral("Apple");
    case StartupItem::Category::Other:
        return QStringLiteral("Background item");
    }
    return {};
}

} // namespace corbelan
