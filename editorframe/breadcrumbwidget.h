#pragma once

#include <QLabel>
#include <QString>

namespace shared {

// Shows the path to the level an editor displays; a link to a level announces it.
class BreadcrumbWidget : public QLabel
{
    Q_OBJECT
public:
    explicit BreadcrumbWidget(QWidget *parent = nullptr);

Q_SIGNALS:
    void levelClicked(const QString &level);
};

} // namespace shared
