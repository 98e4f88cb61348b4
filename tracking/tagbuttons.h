#pragma once

#include <QList>
#include <QStringList>

class QToolButton;

namespace tracecommon {

class TagFilterProxyModel;
class WidgetBar;

/*!
 * The checkable tag buttons of a panel's tag bar: a checked button selects its tag in the tag
 * filter. The buttons are children of the bar; bar and filter are not owned.
 */
class TagButtons
{
public:
    TagButtons(WidgetBar *bar, TagFilterProxyModel *filter);

    /*!
     * Makes the bar show \a tags: buttons of tags that are gone are deleted (later) and stop
     * filtering, the others keep their order and state, and new tags get unchecked buttons at
     * the end. A tag named twice gets one button.
     */
    void fill(const QStringList &tags);
    bool exists(const QString &tag) const;
    const QList<QToolButton *> &buttons() const;

private:
    WidgetBar *m_bar;
    TagFilterProxyModel *m_filter;
    QList<QToolButton *> m_buttons;
};

} // namespace tracecommon
