#include "tracking/discardquestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace tracecommon {

bool confirmDiscard(QWidget *parent, const QString &question)
{
    // On the heap: a box on the stack would be deleted a second time if parent went meanwhile.
    const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question,
            QCoreApplication::translate("tracecommon::DiscardQuestion", "Unsaved changes"), question,
            QMessageBox::Discard | QMessageBox::Cancel, parent);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    const QPointer<QWidget> alive(parent);
    const int answer = box->exec();
    delete box; // null when it went with parent
    return answer == QMessageBox::Discard && alive;
}

} // namespace tracecommon
