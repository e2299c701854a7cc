/*
 * Works out which sentence to show when saved answers meet a different planner revision. Both
 * revisions are parsed into the same small description of the Mac, whichever JSON form they use,
 * and then compared by macOS version, build and graphics in that order. The first difference found
 * picks the sentence, and a revision that cannot be parsed leads to a general one.
 */
#include "ContextChange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corbelan::ContextChange {
namespace {

const QString kKept = QStringLiteral("Your answers are kept. Check they still apply.");

// A missing member reads as an undefined JSON value, so it ends up absent just like a value of the
// wrong type.
std::optional<QString> textOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A list of texts, or empty when the value is anything else.
QStringList textsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        // One item that is not a text discards the whole list: ["A", 5] gives an empty list, not
        // ["A"].
        if (!item.isString())
            return {};
        texts.append(item.toString());
    }
    return texts;
}

} // namespace

std::optional<System> system(const QString &revision)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(revision.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isArray()) {
        const QJsonArray items = document.array();
        // Only the first three items are read; any further ones are ignored, and a shorter array
        // is no description at all.
        if (items.size() < 3)
            return std::nullopt;
        return System{textOf(items.at(0)), textOf(items.at(1)), textsOf(items.at(2))};
    }
    if (document.isObject()) {
        const QJsonValue member = document.object().value(QStringLiteral("system"));
        if (!member.isObject())
            return std::nullopt;
        const QJsonObject described = member.toObject();
        return System{textOf(described.value(QStringLiteral("osVersion"))),
                      textOf(described.value(QStringLiteral("osBuild"))),
                      textsOf(described.value(QStringLiteral("graphics")))};
    }
    return std::nullopt;
}

QString notice(const QString &saved, const QString &current)
{
    const std::optional<System> before = system(saved);
    const std::optional<System> now = system(current);
    if (!before || !now)
        return QStringLiteral("Something about this Mac or Tessary’s compatibility data changed "
                              "since you saved these answers. ")
               + kKept;
    // Both versions must be known, because the sentence names them. The two-argument arg() fills
    // both places in one pass, so a "%2" inside the first text would not be replaced.
    if (before->osVersion && now->osVersion && before->osVersion != now->osVersion)
        return QStringLiteral("macOS on this Mac changed from %1 to %2 since you saved these "
                              "answers. ")
                   .arg(*before->osVersion, *now->osVersion)
               + kKept;
    // Compares optionals: two absent builds are equal, while a build present on one side only
    // counts as a change.
    if (before->osBuild != now->osBuild)
        return QStringLiteral("macOS on this Mac was updated since you saved these answers. ") + kKept;
    // The lists are compared in order, so the same graphics entries in another order count as a
    // difference.
    if (before->graphics == now->graphics)
        return QStringLiteral("Tessary’s compatibility information was updated since you saved "
                              "these answers. ")
               + kKept;
    return QStringLiteral("This Mac’s graphics hardware reads differently since you saved these "
                          "answers. ")
           + kKept;
}

} // namespace corbelan::ContextChange
