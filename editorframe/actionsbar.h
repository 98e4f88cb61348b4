#pragma once

#include <QSize>
#include <QWidget>

class QActionEvent;
class QVBoxLayout;

namespace shared {

/*!
 * A vertical strip of tool buttons, one per action added with addAction(), stacked from the top;
 * a separator shows as a line. Removing an action leaves its button in place.
 */
class ActionsBar : public QWidget
{
public:
    explicit ActionsBar(QWidget *parent = nullptr);

    // The bar owns the separator action.
    void addSeparator();

protected:
    void actionEvent(QActionEvent *event) override;

private:
    QVBoxLayout *m_layout = nullptr; // owned by the bar
    QSize m_iconSize { 22, 22 };
};

} // namespace shared
