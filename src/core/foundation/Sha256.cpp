#include "foundation/Sha256.h"

#include "foundation/AtomicFile.h"

#include <openssl/evp.h>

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
    const QByteArray nativePath = path.toLocal8Bit();
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw FileError(
            QStringLiteral("Could not read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> buffer(kHashChunkBytes);
    Sha256 hasher;
    for (;;) {
        if (isCancelled && isCancelled()) {
            ::close(descriptor);
            return std::nullopt;
        }
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(descriptor);
            throw FileError(
                QStringLiteral("Could not read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
        hasher.add(QByteArrayView(buffer.data(), count));
    }
    ::close(descriptor);
    return hasher.finalHex();
}

} // namespace corbelan
