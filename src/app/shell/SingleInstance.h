#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace corbelan {

// Keeps the program to one running copy per data folder, as macOS keeps an app to one copy per
// user: two copies on one data folder would each overwrite the other's saves. The stores write by
// the folder's path, and a link may lead another path to the same folder, so a copy claims both:
// a lock in the user's runtime folder for the path and one for the folder's device and inode, and
// a lock on the data folder itself (flock on the folder, opened as one) for copies started with
// another runtime folder. The kernel lets every lock go however the copy ends. A folder moved or
// deleted while a copy runs leaves its path claimed; a folder that takes no lock (NFS keeps none
// on folders) is still claimed through the runtime folder. No path inside the data folder takes
// part, so nothing put there can let a second copy in. The holder listens on a local socket in the
// runtime folder for each claim; a later copy asks it there to bring its window forward and then
// exits. Both ends check that the other runs as the same user. Main thread only.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Running,      // this copy holds the data folder; raiseRequested() follows each later start
        HandedOver,   // another copy holds it and was asked to bring its window forward
        NotAnswering, // another copy holds it and was reached, but did not answer in time
        Unreachable,  // another copy holds it, but none could be reached to ask
        Unguarded,    // nothing could be claimed and no copy listens for it: run, listening in its place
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

    // After NotAnswering or Unreachable: goes on asking the copy that holds the folder, from the
    // event loop, and emits handedOverLate() once it answers that its window came forward.
    void keepAsking();

    // The socket of the copy that holds the data folder, named by a digest of the folder's device
    // and inode: copies that reach one folder by different paths (a link) meet there, copies on
    // other folders never do. Empty while the data folder is not a folder.
    [[nodiscard]] QString socketPath() const;
    // Every socket a copy that holds the data folder listens on: one for its path, and one for the
    // folder while it is a folder (socketPath()).
    [[nodiscard]] QStringList socketPaths() const;

signals:
    // Another copy was started on this data folder; it has been told the window comes forward.
    void raiseRequested();
    // The copy that did not answer at first did, and its window came forward.
    void handedOverLate();

private:
    enum class Answer { Raised, Silent, Absent };
    enum class Lock { Held, Busy, Unavailable };

    // The names of this copy's claims: its path, then the folder's identity while it is a folder.
    [[nodiscard]] QStringList claimNames() const;
    [[nodiscard]] Lock lockInRuntimeFolder(const QString &name);
    // Asks the copy listening at `path` (see askToRaise) and tells what became of it.
    [[nodiscard]] Outcome handOver(const QString &path, std::chrono::milliseconds answerWait,
                                   std::chrono::milliseconds connectWait);
    void release();
    [[nodiscard]] bool listen(const QString &path);
    // Asks the copy listening at `path` to bring its window forward; a copy that has just taken
    // its claim listens a moment later, so connecting is tried again for `connectWait`. A copy
    // reached but silent keeps the request, and its answer is watched by keepAsking().
    [[nodiscard]] Answer askToRaise(const QString &path, std::chrono::milliseconds answerWait,
                                    std::chrono::milliseconds connectWait);
    [[nodiscard]] Outcome claimWithoutLock(const QString &path, std::chrono::milliseconds answerWait);
    void answer(QLocalSocket *socket);
    void watchAnswer(QLocalSocket *socket);

    QString m_dataFolder;
    QString m_socketFolder;
    int m_folder = -1;
    std::vector<int> m_locks;
    std::vector<QLocalServer *> m_servers;
    // Where the copy that holds the folder was asked, and the request still waiting there.
    QString m_askedAt;
    QLocalSocket *m_waiting = nullptr;
    bool m_answered = false;
};

} // namespace corbelan
