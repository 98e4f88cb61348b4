#pragma once

#include <QColor>
#include <QToolButton>

#include <functional>

class QDialog;

namespace shared {

/*!
 * A small tool button that shows one colour as its icon and lets the user pick another one in
 * the colour dialog.
 */
class ColorSelectorButton : public QToolButton
{
    Q_OBJECT

public:
    enum AcceptPolicy
    {
        AcceptAny = 0,
        AcceptValidOnly = 1,
    };

    // Runs a modal dialog and returns its result code.
    using DialogRunner = std::function<int(QDialog *)>;

    explicit ColorSelectorButton(QWidget *parent = nullptr);
    ~ColorSelectorButton() override;

    QColor color() const;
    // Shows the colour as a 48 x 48 icon and announces it, unless it is the current one or the
    // policy refuses it.
    void setColor(const QColor &color, AcceptPolicy policy);

    // Replaces exec() of the colour dialog, so that a host or a test can answer it; an empty
    // runner restores exec().
    void setDialogRunner(const DialogRunner &runner);

Q_SIGNALS:
    void colorChanged(const QColor &c);

protected Q_SLOTS:
    void onClicked();

private:
    QColor m_color { Qt::transparent };
    DialogRunner m_dialogRunner;
};

} // namespace shared
