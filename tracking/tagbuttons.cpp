#include "tagbuttons.h"

#include "tracking/tagfilterproxymodel.h"
#include "tracking/widgetbar.h"

#include <QToolButton>

namespace tracecommon {

TagButtons::TagButtons(WidgetBar *bar, TagFilterProxyModel *filter)
    : m_bar(bar)
    , m_filter(filter)
{
}

void TagButtons::fill(const QStringList &tags)
{
    for (int i = m_buttons.size() - 1; i >= 0; --i) {
        QToolButton *button = m_buttons.at(i);
        if (!tags.contains(button->text())) {
            m_filter->removeTag(button->text());
            m_buttons.removeAt(i);
            button->deleteLater();
        }
    }
    for (const QString &tag : tags) {
        if (exists(tag)) {
            continue;
        }
        auto *button = new QToolButton(m_bar); // the bar's strip takes it over in addWidget
        button->setText(tag);
        button->setCheckable(true);
        TagFilterProxyModel *filter = m_filter;
        QObject::connect(button, &QToolButton::toggled, button, [filter, button](bool checked) {
            if (checked) {
                filter->addTag(button->text());
            } else {
                filter->removeTag(button->text());
            }
        });
        m_buttons.append(button);
        m_bar->addWidget(button);
    }
}

bool TagButtons::exists(const QString &tag) const
{
    for (const QToolButton *button : m_buttons) {
        if (button->text() == tag) {
            return true;
        }
    }
    return false;
}

const QList<QToolButton *> &TagButtons::buttons() const
{
    return m_buttons;
}

} // namespace tracecommon
