#pragma once

#include <QString>
#include <QVariant>

class QObject;
class QPropertyAnimation;

namespace shared {
namespace Animation {

// A linear animation of target's property over duration milliseconds, not started and without
// parent: the caller owns it.
QPropertyAnimation *createLinearAnimation(
        QObject *target, const QString &property, const QVariant &from, const QVariant &to, int duration);

} // namespace Animation
} // namespace shared
