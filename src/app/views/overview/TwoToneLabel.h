#pragma once

#include "design/Theme.h"

#include <QFont>
#include <QLabel>

namespace corbelan {

// Wrapping text in one font whose lead-in and rest differ in colour or weight, such as
// "Installed: " in the secondary colour before the installed release in the text colour. It
// recolours itself when the appearance switches.
class TwoToneLabel final : public QLabel
{
    Q_OBJECT

public:
    struct Part
    {
        QString text;
        DynamicColor color;
        bool semibold = false;
    };

    TwoToneLabel(const Part &lead, const Part &rest, const QFont &font, QWidget *parent = nullptr);

    // The whole text, as read aloud.
    [[nodiscard]] QString plainText() const { return m_lead.text + m_rest.text; }

private:
    void render();

    Part m_lead;
    Part m_rest;
};

} // namespace corbelan
