#include "foundation/Sha256.h"

#include "foundation/AtomicFile.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace corbelan {
namespace {

// Large enough that syscall overhead vanishes next to hashing, small enough to stay in L2.
constexpr size_t kHashChunkBytes = size_t{1024} * 1024;

QString toHex(const unsigned char *digest, unsigned int length)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(length)).toHex());
}

} // namespace

struct Sha256::Context
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256()
    : m_context(std::make_unique<Context>())
{
    EVP_DigestInit_ex(m_context->context, EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes)
{
    EVP_DigestUpdate(m_context->context, bytes.data(), static_cast<size_t>(bytes.size()));
}

QString Sha256::finalHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->context, digest, &length);
    return toHex(digest, length);
}

QString sha256Hex(QByteArrayView bytes)
{
    Sha256 hasher;
    hasher.add(bytes);
    return hasher.finalHex();
}

std::optional<QString> sha256HexOfFile(const QString &path, const std::function<bool()> &isCancelled)
{
    const int descriptor = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw FileError(
            QStringLiteral("Could not read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    try {
        std::optional<QString> digest = sha256HexOfOpenFile(descriptor, path, isCancelled);
        ::close(descriptor);
        return digest;
    } catch (...) {
        ::close(descriptor);
        throw;
    }
}

std::optional<QString> sha256HexOfOpenFile(int descriptor, const QString &name,
                                           const std::function<bool()> &isCancelled, qint64 limit)
{
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> buffer(kHashChunkBytes);
    Sha256 hasher;
    for (off_t offset = 0; limit < 0 || offset < limit;) {
        if (isCancelled && isCancelled())
            return std::nullopt;
        const size_t wanted =
            limit < 0 ? buffer.size() : size_t(std::min<qint64>(qint64(buffer.size()), limit - offset));
        const ssize_t count = ::pread(descriptor, buffer.data(), wanted, offset);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(
                QStringLiteral("Could not read %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        }
        hasher.add(QByteArrayView(buffer.data(), count));
        offset += count;
    }
    return hasher.finalHex();
}

} // namespace corbelan
