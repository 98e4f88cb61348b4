#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace shared {

class PropertyTemplateConfig;
class PropertyTemplateWidgetPrivate;

/*!
 * A text editor for the custom attribute-definitions file of one of several configurations,
 * with a live check of the text (XML errors, duplicate names) and a dialog for new definitions.
 */
class PropertyTemplateWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyTemplateWidget(QWidget *parent = nullptr);
    ~PropertyTemplateWidget() override;

    // The configurations are not owned and must outlive the widget; the first one is loaded.
    void setPropertyTemplateConfigs(const QList<shared::PropertyTemplateConfig *> &configs);
    shared::PropertyTemplateConfig *currentTemplateConfig() const;

    bool readConfig(const QString &path);
    // Writes the text to the chosen configuration's file and reloads the configuration from it.
    // False, with nothing written, while the text has an error or when the file can't be written.
    bool save();
    // With unsaved edits, asks question (Save, Discard, Cancel; Cancel the default). True when the
    // text may go: nothing unsaved, Discard, or Save wrote the edits. False also when the widget
    // was destroyed meanwhile: the caller must not touch it then.
    bool settleUnsavedEdits(const QString &question);
    bool hasError() const;
    void setTextColor(const QColor &color);

public Q_SLOTS:
    void updateErrorInfo();
    void createProperty();

Q_SIGNALS:
    void hasErrorChanged(bool hasError);
    // For hosts that tell it themselves: the widget never emits it.
    void currentTemplateConfigChanged(const QString &title);

private:
    // As save(); again names what writes the edits over a change on disk that was told about.
    bool save(const QString &again);

    std::unique_ptr<PropertyTemplateWidgetPrivate> const d;
};

} // namespace shared
