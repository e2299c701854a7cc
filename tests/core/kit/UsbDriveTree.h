/*
 * Lays out external drives as real files under a temporary root and prepares a tool runner that
 * describes them. A test adds folders, installers and links, takes property lists from `fixture`
 * or `plistOf`, and hands them to `diskUtility`, which writes the tree's root into them so that
 * the output and the disk agree. The tree must outlive each use of its paths, because its
 * temporary directory is deleted with it.
 */
#pragma once

#include "TestPaths.h"
#include "foundation/JsonCoding.h"
#include "process/ToolRunning.h"
#include "testing/FixtureToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

// A temporary mount root holding the volumes of external drives, and a disk utility that answers
// from canned property lists whose mount points name that root.
namespace corbelan::usbtest {

inline const QString kDiskUtility = QStringLiteral("/usr/sbin/diskutil");

inline QByteArray fixture(const QString &name)
{
    QFile file((TestPaths::fixturesDir() + QStringLiteral("/diskutil/recovery-usb/")) + name
               + QStringLiteral(".plist"));
    // A missing fixture marks the test as failed but does not stop it. The caller then gets empty
    // bytes.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name.toStdString();
    return file.readAll();
}

inline QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// An XML property list of strings, Booleans, integers, data, lists and dictionaries.
inline QString plistValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QStringLiteral("<integer>%1</integer>").arg(value.toLongLong());
    // Needs its own case, since the default branch would write the bytes as a plain string instead
    // of Base64 data.
    case QMetaType::QByteArray:
        return QStringLiteral("<data>%1</data>").arg(QString::fromLatin1(value.toByteArray().toBase64()));
    // `toList` also converts a string list, so both kinds share one branch.
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QString items;
        for (const QVariant &item : value.toList())
            items += plistValue(item);
        return QStringLiteral("<array>%1</array>").arg(items);
    }
    case QMetaType::QVariantMap: {
        QString entries;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries += QStringLiteral("<key>%1</key>%2").arg(escaped(it.key()), plistValue(it.value()));
        return QStringLiteral("<dict>%1</dict>").arg(entries);
    }
    default:
        return QStringLiteral("<string>%1</string>").arg(escaped(value.toString()));
    }
}

inline QByteArray plistOf(const QVariantMap &root)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + plistValue(root)
            + QStringLiteral("</plist>\n"))
        .toUtf8();
}

class DriveTree
{
public:
    DriveTree()
    {
        // An ASSERT returns from the function, which a constructor does not allow, so this check
        // only records the failure.
        EXPECT_TRUE(m_folder.isValid());
        root = QFileInfo(m_folder.path()).canonicalFilePath() + QStringLiteral("/Volumes");
        // Lies beside the root and not below it, as a target for links that lead out of the
        // mounted volumes.
        outside = QFileInfo(m_folder.path()).canonicalFilePath() + QStringLiteral("/Elsewhere");
        QDir().mkpath(root);
        QDir().mkpath(outside);
    }

    // A failed ASSERT in a helper ends the helper only, and the calling test runs on.
    void folder(const QString &relative) const { ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + relative)); }

    // A sparse file of `size` bytes, or one with `bytes` in it.
    void file(const QString &relative, qint64 size = 0, const QByteArray &bytes = {}) const
    {
        // An absolute path is taken as it stands, which lets a test place files in `outside`.
        const QString path = relative.startsWith(QLatin1Char('/')) ? relative : root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        // Non-empty bytes win and `size` is then ignored. Resizing writes no data, so on a file
        // system with sparse files an image of 1,000,000,000 bytes takes almost no space.
        if (!bytes.isEmpty())
            file.write(bytes);
        else
            ASSERT_TRUE(file.resize(size));
    }

    // The folder around the link must exist already, and nothing may have its name. The target is
    // not checked, so it can be missing or lie outside the root.
    void link(const QString &relative, const QString &target) const
    {
        ASSERT_TRUE(QFile::link(target, root + QLatin1Char('/') + relative)) << relative.toStdString();
    }

    // An installer volume with its boot files and one complete installer app.
    void installerVolume(const QString &volume, const QString &release) const
    {
        file(volume + QStringLiteral("/.IABootFiles/boot.efi"));
        installerApp(volume, release, 1'000'000'000);
    }

    // Makes the app without the volume's boot files. With release `Sequoia` the app is `Install
    // macOS Sequoia.app`, and `imageBytes` sets the apparent size of its disk image.
    void installerApp(const QString &volume, const QString &release, qint64 imageBytes) const
    {
        const QString app = volume + QStringLiteral("/Install macOS ") + release + QStringLiteral(".app");
        file(app + QStringLiteral("/Contents/Info.plist"), 0, "<plist/>");
        file(app + QStringLiteral("/Contents/SharedSupport/SharedSupport.dmg"), imageBytes);
    }

    // A disk utility whose canned property lists name this root; `extra` adds or replaces answers.
    [[nodiscard]] std::shared_ptr<FixtureToolRunner> diskUtility(const QHash<QString, QByteArray> &answers) const
    {
        auto runner = std::make_shared<FixtureToolRunner>();
        for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
            QByteArray output = it.value();
            // Replaces each occurrence of the marker, and a list without it passes unchanged.
            output.replace("@ROOT@", root.toUtf8());
            // The caller's key holds only the arguments, joined by single spaces: `info -plist
            // disk4` is stored as `/usr/sbin/diskutil info -plist disk4`.
            runner->responses.insert(kDiskUtility + QLatin1Char(' ') + it.key(), CommandResult{0, output, {}});
        }
        return runner;
    }

    QString root;
    QString outside;

private:
    QTemporaryDir m_folder;
};

} // namespace corbelan::usbtest
