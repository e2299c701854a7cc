#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace corbelan {

// Writes a staged download and computes its SHA-256 on a second thread as the bytes stream by,
// so hashing a package costs no extra pass over the file and overlaps the transfer. Holds at most
// kBlocksInFlight blocks of kBlockBytes. Used by one transfer thread at a time.
class StagedFileWriter final
{
public:
    static constexpr size_t kBlockBytes = size_t{4} * 1024 * 1024;
    static constexpr size_t kBlocksInFlight = 4;

    // Takes ownership of `descriptor`, open for writing.
    explicit StagedFileWriter(int descriptor);
    ~StagedFileWriter();
    StagedFileWriter(const StagedFileWriter &) = delete;
    StagedFileWriter &operator=(const StagedFileWriter &) = delete;

    // Appends bytes; false once a write has failed (see error()).
    bool append(const char *data, size_t size);

    // Writes what is buffered, closes the file and answers the digest of every byte appended;
    // nothing when a write or the close failed.
    [[nodiscard]] std::optional<QString> finish();

    // The reason of the first failed write or close.
    [[nodiscard]] const QString &error() const { return m_error; }

private:
    bool flushBlock();
    void hashLoop();
    void stopHasher();

    int m_descriptor;
    std::vector<char> m_block;
    QString m_error;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<char>> m_pending; // written blocks waiting to be hashed
    std::vector<std::vector<char>> m_free;   // hashed blocks to reuse
    bool m_closing = false;
    std::optional<QString> m_digest;
    std::thread m_hasher;
};

} // namespace corbelan
