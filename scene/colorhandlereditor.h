#pragma once

#include "entitycore/colorhandler.h"
#include "entitycore/entityattribute.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QColor;
class QFont;

namespace shared {

class PropertyTemplateConfig;
class VEObject;
class ColorHandlerEditorPrivate;

namespace ui {
class VEInteractiveObject;
}

/*!
 * The form that edits one drawing style. In scheme mode it edits a handler that shares its
 * record with the colour scheme, so edits change the scheme at once. In object mode it edits a
 * detached copy of one item's effective style and reports every edit as a style property of the
 * item's object; the host turns those into undoable changes.
 */
class ColorHandlerEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ColorHandlerEditor(QWidget *parent = nullptr);
    ~ColorHandlerEditor() override;

    // Shows the handler without changing it and without emitting anything; an empty optional
    // disables the form and keeps what the controls show.
    void setColorHandler(const std::optional<shared::ColorHandler> &handler);
    // Shares the record of the held handler.
    std::optional<shared::ColorHandler> colorHandler() const;

    // Object mode: shows the rows that the definitions allow for the item's object and a
    // detached copy of the item's style. Neither is owned; the item is guarded. A null item, an
    // item without object or no definitions load nothing and leave the form disabled. Call it
    // before connecting to entityAttributeChanged.
    void setInteractiveObject(shared::ui::VEInteractiveObject *item, shared::PropertyTemplateConfig *config);
    shared::ui::VEInteractiveObject *interactiveObject() const;

public Q_SLOTS:
    // Removes the object's own "Style" values directly, not through an undo command, so that
    // the item paints with the scheme again. The form is not reloaded.
    void resetObjectAttributes();

Q_SIGNALS:
    void colorHandlerValueChanged();
    void entityAttributeChanged(const EntityAttribute &entityAttr);

private Q_SLOTS:
    // Connected by object name by the generated form.
    void on_sbWidth_valueChanged(double value);
    void on_btnColorStroke_colorChanged(const QColor &color);
    void on_comboBoxPenStyle_currentIndexChanged(int index);
    void on_cbFillType_currentIndexChanged(int index);
    void on_btnColor_colorChanged(const QColor &color);
    void on_btnColorStop_colorChanged(const QColor &color);
    void on_btnTextColor_colorChanged(const QColor &color);
    void on_comboBoxTextAlignment_currentIndexChanged(int index);
    void on_fontComboBox_currentFontChanged(const QFont &font);
    void on_doubleSpinBoxFontSize_valueChanged(double value);
    void on_comboBoxFontWeight_currentIndexChanged(int index);

private:
    void applyEdit(
            const QString &key, const QVariant &value, const std::function<void(shared::ColorHandler &)> &change);
    void validateControls(const shared::VEObject *object, shared::PropertyTemplateConfig *config);
    void updateStopColorRow(int fillType);
    void updateGroupBoxes();

    std::unique_ptr<ColorHandlerEditorPrivate> const d;
};

} // namespace shared
