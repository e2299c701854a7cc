#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corbelan {

// The folder of resources that travels with the core library (the knowledge package and the
// installation guide). Core code reaches those files only through it.
class CoreResourceBundle final
{
public:
    // The folder's name inside each candidate folder.
    [[nodiscard]] static QString name();

    // Candidate folders, in order: the running program's folder (the build lays the bundle out
    // beside the binaries), the share folder beside it (an install moved as a whole), and the
    // data folder the install was configured for.
    [[nodiscard]] static QStringList searchRoots(const QString &programFolder, const QString &installDataFolder);
    [[nodiscard]] static QStringList defaultSearchRoots();

    // The bundle in the first candidate that holds one; nullopt when none does.
    [[nodiscard]] static std::optional<CoreResourceBundle> locate(const QStringList &roots);

    // Replaces the candidates that shared() searches. Takes effect only before the first call
    // of shared(); test programs and hosts that lay the bundle out elsewhere call it at start.
    static void setSearchRoots(const QStringList &roots);

    // The process's bundle, found once on first use, safely from any thread. Without it the
    // installation is broken and the process stops with a fatal message.
    [[nodiscard]] static const CoreResourceBundle &shared();

    [[nodiscard]] const QString &path() const { return m_path; }

    // The absolute path of the named file in the bundle. Nothing when `fileName` is not a plain
    // file name (no folder separators, not "." or "..") or the bundle has no such file.
    [[nodiscard]] std::optional<QString> resourcePath(const QString &fileName) const;

    bool operator==(const CoreResourceBundle &) const = default;

private:
    explicit CoreResourceBundle(QString path);

    QString m_path;
};

} // namespace corbelan
