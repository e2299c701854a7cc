#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace corbelan {

// Keeps the program to one running copy per data folder, as macOS keeps an app to one copy per
// user: two copies on one data folder would each overwrite the other's saves. The copy that holds
// the lock file in the data folder (flock, released by the kernel however the copy ends) listens
// on a local socket in the user's runtime folder; a later copy asks it there to bring its window
// forward and then exits. Both ends check that the other runs as the same user. Main thread only.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Running,     // this copy holds the data folder; raiseRequested() follows each later start
        HandedOver,  // another copy holds it and was asked to bring its window forward
        Unreachable, // another copy holds it but did not answer in time
        Unguarded,   // no lock could be taken at all (an unwritable data folder): run unguarded
    };

    // The copy holding the lock answers from its event loop, once its own start is done.
    static constexpr std::chrono::milliseconds kAnswerWait{30000};

    // `socketFolder` is a folder only this user can reach (the runtime folder).
    SingleInstance(QString dataFolder, QString socketFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the data folder for this process, or hands over to the copy that holds it, waiting at
    // most `answerWait` for it to answer (it may still be starting).
    [[nodiscard]] Outcome claim(std::chrono::milliseconds answerWait = kAnswerWait);

    [[nodiscard]] QString lockFile() const;
    // The socket of the copy that holds `dataFolder`: named by a digest of its path, so that copies
    // on other data folders never meet.
    [[nodiscard]] QString socketPath() const;

signals:
    // Another copy was started on this data folder; it has been told the window comes forward.
    void raiseRequested();

private:
    [[nodiscard]] bool listen();
    [[nodiscard]] bool askToRaise(std::chrono::milliseconds answerWait) const;
    void answer(QLocalSocket *socket);

    QString m_dataFolder;
    QString m_socketFolder;
    int m_lock = -1;
    QLocalServer *m_server = nullptr;
};

} // namespace corbelan
