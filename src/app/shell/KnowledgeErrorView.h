#pragma once

#include <QWidget>

#include <functional>

namespace corbelan {

class NativeButton;

// Stands in for every section while the compatibility engine cannot be used: what happened, the
// engine's own text, that nothing was changed, and "Try Again".
class KnowledgeErrorView final : public QWidget
{
    Q_OBJECT

public:
    KnowledgeErrorView(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);

    [[nodiscard]] NativeButton *retryButton() const { return m_retry; }

private:
    NativeButton *m_retry = nullptr;
};

} // namespace corbelan
