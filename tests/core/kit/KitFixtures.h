#pragma once

#include "core/TestPrinters.h"
#include "foundation/Sha256.h"
#include "kit/OfflineKit.h"
#include "media/PatcherDownloadOffer.h"
#include "media/PatcherDownloadRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// Inputs of recovery kits built on disk for the kit tests.
namespace corbelan::kittest {

// A temporary folder in memory where the system offers one: the tests that create tens of
// thousands of entries or write fifty kits check ordering and counts, not the disk.
inline QString memoryTemplate()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable()
               ? QStringLiteral("/dev/shm/tessary-kit-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/tessary-kit-XXXXXX");
}

inline QByteArray patterned(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype index = 0; index < size; ++index)
        bytes[index] = static_cast<char>((index * 131 + seed * 7) ^ (index >> 9));
    return bytes;
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A writable shared mapping of a file's first page, written through once on creation: later
// writes through it meet an already writable page, so they change the file's bytes without a
// page fault and leave its size, times and file number as they were.
class SharedMapping final
{
public:
    explicit SharedMapping(const QString &path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
        , m_length(static_cast<size_t>(::sysconf(_SC_PAGESIZE)))
    {
        void *mapped = m_descriptor < 0
                           ? MAP_FAILED
                           : ::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_SHARED, m_descriptor, 0);
        m_bytes = mapped == MAP_FAILED ? nullptr : static_cast<volatile char *>(mapped);
        if (m_bytes)
            m_bytes[0] = m_bytes[0];
    }
    ~SharedMapping()
    {
        if (m_bytes)
            ::munmap(const_cast<char *>(m_bytes), m_length);
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    SharedMapping(const SharedMapping &) = delete;
    SharedMapping &operator=(const SharedMapping &) = delete;

    [[nodiscard]] bool isMapped() const { return m_bytes != nullptr; }
    // Changes the byte at `offset` (within the first page).
    void flip(size_t offset) { m_bytes[offset] = static_cast<char>(m_bytes[offset] ^ 0x5a); }
    // Makes the mapping read-only, or writable again: the same mapping, its pages still dirty.
    [[nodiscard]] bool protect(bool writable)
    {
        return ::mprotect(const_cast<char *>(m_bytes), m_length, writable ? PROT_READ | PROT_WRITE : PROT_READ) == 0;
    }

private:
    int m_descriptor;
    size_t m_length;
    volatile char *m_bytes = nullptr;
};

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The target a link holds, as written; empty for anything that is not a link.
inline QString linkTarget(const QString &path)
{
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
    return length < 0 ? QString() : QFile::decodeName(target.left(length));
}

// Every path below `root`, each with the digest of a file, the target of a link or "dir", one
// line per entry in sorted order.
inline QStringList treeOf(const QString &root)
{
    QStringList tree;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo info(entries.next());
        const QString name = info.filePath().mid(root.size()) + QStringLiteral(" ");
        if (info.isSymLink())
            tree << name + QStringLiteral("-> ") + linkTarget(info.filePath());
        else if (info.isDir())
            tree << name + QStringLiteral("dir");
        else
            tree << name + sha256Hex(readBytes(info.filePath()));
    }
    tree.sort();
    return tree;
}

inline QString infoPlist(const QString &identifier, const QString &executable)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>CFBundleIdentifier</key><string>%1</string>"
                          "<key>CFBundleExecutable</key><string>%2</string></dict></plist>\n")
        .arg(identifier, executable);
}

// A bundle of the program's form: an Info.plist, the executable, resources in a sub-folder and a
// link that stays inside (when there are resources). Answers its path.
inline QString makeBundle(const QString &parent, const QString &identifier = QStringLiteral("com.quenwick.Corbelan"),
                          int resources = 6)
{
    const QString bundle = parent + QStringLiteral("/Tessary.app");
    writeBytes(bundle + QStringLiteral("/Contents/Info.plist"),
               infoPlist(identifier, QStringLiteral("Tessary")).toUtf8());
    writeBytes(bundle + QStringLiteral("/Contents/MacOS/Tessary"), patterned(300000, 1));
    for (int index = 0; index < resources; ++index)
        writeBytes(bundle + QStringLiteral("/Contents/Resources/item-%1.dat").arg(index),
                   patterned(1000 * (index + 1) * (index + 1), index + 2));
    QFile::remove(bundle + QStringLiteral("/Contents/Current"));
    if (resources > 0) {
        EXPECT_EQ(::symlink("Resources/item-0.dat",
                            QFile::encodeName(bundle + QStringLiteral("/Contents/Current")).constData()),
                  0);
    }
    return bundle;
}

// A reviewed offer and the saved record of its package, written at `path`.
struct SavedPackage
{
    PatcherDownloadOffer offer;
    PatcherDownloadRecord record;
};

inline SavedPackage makePackage(const QString &path, qsizetype size = 3 * 1024 * 1024 + 5)
{
    const QByteArray bytes = patterned(size, 9);
    writeBytes(path, bytes);
    SavedPackage package;
    package.offer.version = QStringLiteral("2.4.1");
    package.offer.channel = QStringLiteral("stable");
    package.offer.fileName = QStringLiteral("OpenCore-Patcher.pkg");
    package.offer.url = QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/download/2.4.1/"
                                       "OpenCore-Patcher.pkg");
    package.offer.size = size;
    // Offers may carry their digest in capitals; the kit compares and writes it in lower case.
    package.offer.sha256 = sha256Hex(bytes).toUpper();
    package.offer.releasePage =
        QStringLiteral("https://github.com/dortania/OpenCore-Legacy-Patcher/releases/tag/2.4.1");
    package.record.version = package.offer.version;
    package.record.channel = package.offer.channel;
    package.record.path = path;
    package.record.sha256 = sha256Hex(bytes);
    package.record.size = size;
    return package;
}

inline OfflineKit::Context makeContext()
{
    OfflineKit::Context context;
    context.modelName = QStringLiteral("MacBook Pro (Retina, 15-inch, Mid 2015)");
    context.modelId = QStringLiteral("MacBookPro11,4");
    context.currentOS = QStringLiteral("macOS 12.7.6");
    context.targetName = QStringLiteral("Sequoia");
    context.routeLabel = QStringLiteral("Possible with OpenCore Legacy Patcher");
    context.planHTML = QStringLiteral("<!doctype html><title>Plan</title><p>Back up first.</p>");
    context.planFileName = QStringLiteral("Tessary Plan - MacBookPro11,4.html");
    context.knowledgeVersion = QStringLiteral("2025.06.1");
    context.appVersion = QStringLiteral("1.4.0");
    return context;
}

} // namespace corbelan::kittest
