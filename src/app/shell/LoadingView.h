#pragma once

#include <QWidget>

namespace corbelan {

// Stands in for a section while this Mac is read or no assessment exists yet: the product's
// mark, a spinner and "Reading this Mac…", centred. One element for assistive technology.
class LoadingView final : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingView(QWidget *parent = nullptr);
};

} // namespace corbelan
