#pragma once

#include "models/KitOperation.h"
#include "views/downloads/DownloadsStyles.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;

namespace corbelan {

class DeterminateProgress;
class NativeButton;
class PreflightModel;
class ThemedLabel;

// The progress block of a kit job on a USB drive: the heading, the steps of the job with a
// check, a spinner or an empty circle before each, the bar, the detail line and the stop control.
// It follows the job in the preparation controller itself and draws every report in place, a new
// step included, so the panel around it is drawn again only when the job ends; the stop control
// keeps the keyboard focus from "Cancel" to "Stop".
class KitJobProgressView final : public QWidget
{
    Q_OBJECT

public:
    KitJobProgressView(const KitOperation &job, PreflightModel &live, std::function<void()> stop,
                       const DownloadsStyle &style, QWidget *parent = nullptr);

    [[nodiscard]] const RecoveryKitOperationProgress &progress() const { return m_progress; }

private:
    struct StepRow
    {
        QWidget *row = nullptr;
        QWidget *done = nullptr;
        QWidget *current = nullptr;
        QWidget *later = nullptr;
        ThemedLabel *label = nullptr;
    };

    void draw(const RecoveryKitOperationProgress &progress);

    KitOperation::Kind m_kind;
    RecoveryKitOperationProgress m_progress;
    QList<StepRow> m_steps;
    DeterminateProgress *m_bar = nullptr;
    QLabel *m_detail = nullptr;
    NativeButton *m_stop = nullptr;
};

} // namespace corbelan
