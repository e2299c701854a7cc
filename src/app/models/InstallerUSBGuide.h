#pragma once

#include "media/AppleInstallerUSBCommand.h"
#include "media/LocalInstaller.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace corbelan {

// The state of one installer-USB flow as the preparation controller keeps it. Only the part the
// connected-USB scans and the scenario reset read and write is here; the creation flow adds
// the rest of its state when it lands.
struct InstallerUSBGuide
{
    enum class Stage { Choose, Checking, Authorizing, Creating, Verifying, AddingKit, Finished, Terminal };

    // What an offered volume already holds: the first names, sorted, and how many there are.
    struct Contents
    {
        QStringList names;
        int total = 0;

        bool operator==(const Contents &) const = default;
    };

    QUuid id = QUuid::createUuid();
    LocalInstaller installer;
    QList<AppleInstallerUSBCommand::Choice> choices;
    std::optional<qsizetype> selected;
    bool acknowledged = false;
    Stage stage = Stage::Choose;
    std::optional<Contents> contents;

    // Checking, authorising, creating, verifying or adding the kit.
    [[nodiscard]] bool isWorking() const
    {
        return stage == Stage::Checking || stage == Stage::Authorizing || stage == Stage::Creating
               || stage == Stage::Verifying || stage == Stage::AddingKit;
    }

    bool operator==(const InstallerUSBGuide &) const = default;
};

} // namespace corbelan
