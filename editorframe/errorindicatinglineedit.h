#pragma once

#include <QColor>
#include <QLineEdit>

namespace shared {

// The background of input that its validator does not accept.
inline const QColor ERROR_BACKGROUND_COLOR { 255, 128, 128 };

/*!
 * A line edit whose background turns ERROR_BACKGROUND_COLOR while its validator does not accept
 * the text. Shown first after the first change of the text.
 */
class ErrorIndicatingLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ErrorIndicatingLineEdit(QWidget *parent = nullptr);
    explicit ErrorIndicatingLineEdit(const QString &text, QWidget *parent = nullptr);

public Q_SLOTS:
    virtual void updateErrorIndication();
};

} // namespace shared
