/*
 * Passes a link activated in the label's text on as levelClicked.
 */
#include "editorframe/breadcrumbwidget.h"

namespace shared {

BreadcrumbWidget::BreadcrumbWidget(QWidget *parent)
    : QLabel(parent)
{
    connect(this, &QLabel::linkActivated, this, &BreadcrumbWidget::levelClicked);
}

} // namespace shared
