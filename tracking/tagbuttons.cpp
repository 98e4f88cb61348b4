#include "tracking/tagbuttons.h"

#include "tracking/tagfilterproxymodel.h"
#include "tracking/widgetbar.h"

#include <QToolButton>

namespace tracecommon {

namespace {

// The tag itself, as the filter compares it; the button's text is only its display.
const char kTagProperty[] = "tag";

QString tagOf(const QToolButton *button)
{
    return button->property(kTagProperty).toString();
}

} // namespace

TagButtons::TagButtons(WidgetBar *bar, TagFilterProxyModel *filter)
    : m_bar(bar)
    , m_filter(filter)
{
}

void TagButtons::fill(const QStringList &tags)
{
    for (int i = m_buttons.size() - 1; i >= 0; --i) {
        QToolButton *button = m_buttons.at(i);
        if (!tags.contains(tagOf(button))) {
            m_filter->removeTag(tagOf(button));
            m_buttons.removeAt(i);
            button->deleteLater();
        }
    }
    for (const QString &tag : tags) {
        if (exists(tag)) {
            continue;
        }
        auto *button = new QToolButton(m_bar); // the bar's strip takes it over in addWidget
        button->setProperty(kTagProperty, tag);
        // Shown literally: a single "&" would make a mnemonic of the next letter.
        button->setText(QString(tag).replace(QLatin1Char('&'), QLatin1String("&&")));
        button->setCheckable(true);
        TagFilterProxyModel *filter = m_filter;
        QObject::connect(button, &QToolButton::toggled, button, [filter, tag](bool checked) {
            if (checked) {
                filter->addTag(tag);
            } else {
                filter->removeTag(tag);
            }
        });
        m_buttons.append(button);
        m_bar->addWidget(button);
    }
}

bool TagButtons::exists(const QString &tag) const
{
    for (const QToolButton *button : m_buttons) {
        if (tagOf(button) == tag) {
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
