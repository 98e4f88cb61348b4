/*
 * Sets up a Qt property animation with constant speed: from 0 to 10 over 200 ms, it gives 5 at 100
 * ms.
 */
#include "scene/animation.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

namespace shared {
namespace Animation {

QPropertyAnimation *createLinearAnimation(
        QObject *target, const QString &property, const QVariant &from, const QVariant &to, int duration)
{
    // Qt looks the property up by name at run time, so a misspelt one still compiles.
    auto *animation = new QPropertyAnimation(target, property.toUtf8());
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

} // namespace Animation
} // namespace shared
