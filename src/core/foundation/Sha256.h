#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corbelan {

// SHA-256 as 64 lower-case hexadecimal digits: the one form every digest comparison uses.
[[nodiscard]] QString sha256Hex(QByteArrayView bytes);

// Incremental SHA-256 for data that arrives in pieces.
class Sha256 final
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView bytes);
    // Finishes the digest; the object must not be used afterwards.
    [[nodiscard]] QString finalHex();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// Streams the file at `path` through SHA-256 in large chunks. `isCancelled`, when given, is asked
// between chunks; a cancelled run gives nullopt. A file that cannot be opened or read throws
// FileError.
[[nodiscard]] std::optional<QString> sha256HexOfFile(const QString &path,
                                                     const std::function<bool()> &isCancelled = {});

// The same for the file open at `descriptor`, read from its first byte whatever its offset (which
// is left as it was), and no further than `limit` bytes when one is given. A read that fails
// throws FileError naming `name`.
[[nodiscard]] std::optional<QString> sha256HexOfOpenFile(int descriptor, const QString &name,
                                                         const std::function<bool()> &isCancelled = {},
                                                         qint64 limit = -1);

} // namespace corbelan
