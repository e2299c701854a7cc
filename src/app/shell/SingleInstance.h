#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace corbelan {

// Keeps the program to one running copy per data folder, as macOS keeps an app to one copy per
// user: two copies on one data folder would each overwrite the other's saves. The copy that holds
// a lock on the data folder itself (flock on the folder, opened as one; released by the kernel
// however the copy ends) listens on a local socket in the user's runtime folder; a later copy asks
// it there to bring its window forward and then exits. No path inside the folder takes part, so
// nothing put there can let a second copy in. Both ends check that the other runs as the same
// user. Main thread only.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Running,     // this copy holds the data folder; raiseRequested() follows each later start
        HandedOver,  // another copy holds it and was asked to bring its window forward
        Unreachable, // another copy holds it, or listens for it, but did not answer in time
        Unguarded,   // the folder takes no lock and no copy listens for it: run, listening in its place
    };

    // A copy idle in its event loop answers in milliseconds; one that has not answered by then is
    // stopped, hung or cut off, and the person is told so while they still wait for a window.
    static constexpr std::chrono::milliseconds kAnswerWait{750};

    // `socketFolder` is a folder only this user can reach (the runtime folder).
    SingleInstance(QString dataFolder, QString socketFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the data folder for this process, or hands over to the copy that holds it, waiting at
    // most `answerWait` for it to answer.
    [[nodiscard]] Outcome claim(std::chrono::milliseconds answerWait = kAnswerWait);

    // The socket of the copy that holds the data folder, named by a digest of the folder's device
    // and inode: copies that reach one folder by different paths (a link) meet there, copies on
    // other folders never do. Empty while the data folder is not a folder.
    [[nodiscard]] QString socketPath() const;

signals:
    // Another copy was started on this data folder; it has been told the window comes forward.
    void raiseRequested();

private:
    enum class Answer { Raised, Silent, Absent };

    [[nodiscard]] bool listen(const QString &path);
    // Asks the copy listening at `path` to bring its window forward; a copy that has just taken
    // the lock listens a moment later, so connecting is tried again for `connectWait`.
    [[nodiscard]] Answer askToRaise(const QString &path, std::chrono::milliseconds answerWait,
                                    std::chrono::milliseconds connectWait) const;
    [[nodiscard]] Outcome claimWithoutLock(const QString &path, std::chrono::milliseconds answerWait);
    void answer(QLocalSocket *socket);

    QString m_dataFolder;
    QString m_socketFolder;
    int m_folder = -1;
    QLocalServer *m_server = nullptr;
};

} // namespace corbelan
