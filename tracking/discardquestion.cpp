#include "tracking/discardquestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace tracecommon {

bool confirmDiscard(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question,
            QCoreApplication::translate("tracecommon::DiscardQuestion", "Unsaved changes"), question,
            QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    const QPointer<QWidget> alive(parent);
    return box.exec() == QMessageBox::Discard && alive;
}

} // namespace tracecommon
