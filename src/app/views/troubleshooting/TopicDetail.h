#pragma once

#include <QWidget>

namespace corbelan {

class AppModel;
struct TopicDetailState;
struct TroubleshootingAdvice;

// One open troubleshooting topic: its title, the Mac and macOS it is about, the first checks
// with the rest behind "More checks" (the startup help for the "boot" topic), the scope of the
// advice, its references and the ways back. In one column (`compact`) it starts with
// "‹ All problems"; in two it ends with "Close topic". Disclosures live in `state`, which must
// outlive the widget.
class TopicDetail final : public QWidget
{
    Q_OBJECT

public:
    TopicDetail(const TroubleshootingAdvice &advice, bool compact, AppModel &model, TopicDetailState &state,
                QWidget *parent = nullptr);

    // One numbered check: the number in a narrow column, then the text; read as one element,
    // "Step 2: …".
    [[nodiscard]] static QWidget *instruction(const QString &text, int number, QWidget *parent = nullptr);

private:
    [[nodiscard]] QWidget *checks(const TroubleshootingAdvice &advice, TopicDetailState &state);
    [[nodiscard]] QWidget *scope(const TroubleshootingAdvice &advice, TopicDetailState &state);
    [[nodiscard]] QWidget *references(const TroubleshootingAdvice &advice);
    [[nodiscard]] QWidget *links(bool compact);

    AppModel &m_model;
};

} // namespace corbelan
