#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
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
// runtime folder for each claim. The path is claimed as well by a name in the kernel's abstract
// socket namespace (Linux), which needs no folder: a copy whose folder was moved keeps its path
// where its runtime folder takes no lock, or the next copy has another runtime folder or none.
// Beside its path's claim a copy writes the path it writes by, so that a later copy whose folder
// a link of a running copy now leads to hands over to that copy rather than run beside it (the
// copy writes wherever its link leads). A later copy asks the holder to bring its window forward and then
// exits, told whether the window really came forward. Both ends check that the other runs as the
// same user. The claim files go with the copy that made them, and an earlier copy's that nothing
// holds any more go when the next copy claims. Main thread only.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Running,           // this copy holds the data folder; each later start is handed to the raising
        HandedOver,        // another copy holds it and brought its window forward
        NotBroughtForward, // another copy holds it and answered, but its window did not come forward
        NotAnswering,      // another copy holds it and was reached, but did not answer in time
        Unreachable,       // another copy holds it, but none could be reached to ask
        Unguarded,         // nothing could be claimed and no copy listens for it: run, listening in its place
    };

    // A copy idle in its event loop answers in milliseconds; one that has not answered by then is
    // stopped, hung or cut off, and the person is told so while they still wait for a window.
    static constexpr std::chrono::milliseconds kAnswerWait{750};

    // Brings the window forward for a later start and calls `answer` with whether it came forward.
    using Raising = std::function<void(std::function<void(bool cameForward)> answer)>;

    // `socketFolder` is a folder only this user can reach (the runtime folder).
    SingleInstance(QString dataFolder, QString socketFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the data folder for this process, or hands over to the copy that holds it, waiting at
    // most `answerWait` for it to answer.
    [[nodiscard]] Outcome claim(std::chrono::milliseconds answerWait = kAnswerWait);

    // What a later start is answered with: until it is set, that no window came forward.
    void setRaising(Raising raising);

    // After NotAnswering or Unreachable: goes on asking the copy that holds the folder, from the
    // event loop, and emits answeredLate() once it answers.
    void keepAsking();

    // The socket of the copy that holds the data folder, named by a digest of the folder's device
    // and inode: copies that reach one folder by different paths (a link) meet there, copies on
    // other folders never do. Empty while the data folder is not a folder.
    [[nodiscard]] QString socketPath() const;
    // Every socket a copy that holds the data folder listens on: one for its path, and one for the
    // folder while it is a folder (socketPath()).
    [[nodiscard]] QStringList socketPaths() const;
    // The name of the path's claim in the abstract socket namespace, with a leading '@', which a
    // copy that holds the path listens on wherever its runtime folder is; empty where there is
    // no such namespace.
    [[nodiscard]] QString pathSocket() const;

signals:
    // The copy that did not answer at first did, and said whether its window came forward.
    void answeredLate(bool cameForward);

private:
    enum class Answer { Raised, StayedBehind, Silent, Absent };
    enum class Lock { Held, Busy, Unavailable };

    // The names of this copy's claims: its path, then the folder's identity while it is a folder.
    [[nodiscard]] QStringList claimNames() const;
    [[nodiscard]] Lock lockInRuntimeFolder(const QString &name);
    [[nodiscard]] Lock listenForPath(const QString &name);
    [[nodiscard]] static QString abstractNameFor(const QString &claim);
    [[nodiscard]] QString holderWritingHere() const;
    void publishPath(const QString &pathClaim);
    // Asks the copy listening at `path` (see askToRaise) and tells what became of it.
    [[nodiscard]] Outcome handOver(const QString &path, std::chrono::milliseconds answerWait,
                                   std::chrono::milliseconds connectWait);
    // Lets every claim go, its file removed first so that no copy can take a lock on a file that
    // is gone from the folder.
    void release();
    // Removes the claim files and sockets in the runtime folder of copies that have ended.
    void removeEndedClaims() const;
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
    struct HeldLock
    {
        int descriptor;
        QByteArray path;
    };
    std::vector<HeldLock> m_locks;
    Raising m_raising;
    std::vector<QLocalServer *> m_servers;
    QLocalServer *m_pathServer = nullptr;
    // Where the copy that holds the folder was asked, and the request still waiting there.
    QString m_askedAt;
    QLocalSocket *m_waiting = nullptr;
    bool m_answered = false;
};

} // namespace corbelan
