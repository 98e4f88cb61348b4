/*
 * Shows one drawing style in a form and turns each edit into a change of the held style plus a
 * matching style property. Loading runs one way: setColorHandler fills the controls with their
 * signals blocked, so nothing is reported. Editing runs the other way: a control's slot converts
 * its value and passes it to applyEdit, which changes the handler and emits the signals. In object
 * mode validateControls first decides which rows the definitions allow, and the row of the second
 * brush colour depends on that result as well as on the fill type.
 */
#include "scene/colorhandlereditor.h"

#include "ui_colorhandlereditor.h"

#include "entitycore/common.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"
#include "entitycore/veobject.h"
#include "entitycore/wheelguard.h"
#include "scene/veinteractiveobject.h"

#include <QAbstractSpinBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>

#include <tuple>
#include <vector>

namespace shared {

class ColorHandlerEditorPrivate
{
public:
    Ui::ColorHandlerEditor ui;
    // Empty until a style is loaded; applyEdit then still reports the property but has no style to
    // change.
    std::optional<ColorHandler> handler;
    // Becomes null by itself when the item is destroyed, so it is tested before use.
    QPointer<ui::VEInteractiveObject> item;
    // Style keys whose rows the attribute definitions keep hidden (object mode only).
    QSet<QString> unavailableKeys;
};

namespace {

QString colorText(const QColor &color)
{
    // HexArgb keeps the alpha channel, which the default name() drops: opaque red becomes
    // #ffff0000.
    return color.name(QColor::HexArgb);
}

// A wrapping spin box would wrap a value out of its range to the other end.
void showClamped(QDoubleSpinBox *box, double value)
{
    box->setValue(qBound(box->minimum(), value, box->maximum()));
}

void selectData(QComboBox *box, int value)
{
    // No entry carries the value: the list then shows none rather than a wrong one.
    box->setCurrentIndex(box->findData(value));
}

} // namespace

ColorHandlerEditor::ColorHandlerEditor(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<ColorHandlerEditorPrivate>())
{
    d->ui.setupUi(this);

    // setupUi has connected the slots already, and the first entry moves the current index from -1
    // to 0, so on_cbFillType_currentIndexChanged runs during construction. No handler is held and
    // no listener can be connected yet, so all that remains of it is the hidden row of the second
    // colour.
    d->ui.cbFillType->addItem(tr("Color"), int(ColorHandler::Color));
    d->ui.cbFillType->addItem(tr("Gradient Vertical"), int(ColorHandler::GradientVertical));
    d->ui.cbFillType->addItem(tr("Gradient Horizontal"), int(ColorHandler::GradientHorizontal));
    fillComboBox<Qt::PenStyle>(d->ui.comboBoxPenStyle);
    fillComboBox<QFont::Weight>(d->ui.comboBoxFontWeight);
    fillComboBox<ColorHandler::Alignment>(d->ui.comboBoxTextAlignment);
    const QList<QWidget *> valueEditors = findChildren<QWidget *>();
    for (QWidget *control : valueEditors) {
        // The font list is covered too, since it derives from QComboBox.
        if (qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control)) {
            WheelGuard::guard(control);
        }
    }

    setEnabled(false);
}

ColorHandlerEditor::~ColorHandlerEditor() = default;

void ColorHandlerEditor::setColorHandler(const std::optional<ColorHandler> &handler)
{
    d->handler = handler;
    setEnabled(d->handler.has_value());
    if (!d->handler) {
        return;
    }

    // Showing a style must not write it back: a control that cannot show a value exactly
    // (a pen width of 20, a fill type without entry) would otherwise clamp or drop it.
    Ui::ColorHandlerEditor &ui = d->ui;
    // The blockers last until the function returns and then restore each control's earlier state.
    // A control added to the form must join this list, or loading a style would report an edit.
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(11);
    for (QObject *control : std::initializer_list<QObject *> { ui.comboBoxPenStyle, ui.sbWidth, ui.btnColorStroke,
                 ui.cbFillType, ui.btnColor, ui.btnColorStop, ui.fontComboBox, ui.doubleSpinBoxFontSize,
                 ui.comboBoxFontWeight, ui.btnTextColor, ui.comboBoxTextAlignment }) {
        blockers.emplace_back(control);
    }

    const ColorHandler &h = *d->handler;
    const QFont font = h.font();
    selectData(ui.comboBoxPenStyle, int(h.penStyle()));
    showClamped(ui.sbWidth, h.penWidth());
    ui.btnColorStroke->setColor(h.penColor(), ColorSelectorButton::AcceptAny);
    selectData(ui.cbFillType, int(h.fillType()));
    ui.btnColor->setColor(h.brushColor0(), ColorSelectorButton::AcceptAny);
    ui.btnColorStop->setColor(h.brushColor1(), ColorSelectorButton::AcceptAny);
    ui.fontComboBox->setCurrentFont(font);
    // A font sized in pixels answers -1 here, which showClamped raises to the box's minimum where
    // that is higher.
    showClamped(ui.doubleSpinBoxFontSize, font.pointSizeF());
    selectData(ui.comboBoxFontWeight, font.weight());
    ui.btnTextColor->setColor(h.textColor(), ColorSelectorButton::AcceptAny);
    selectData(ui.comboBoxTextAlignment, int(h.textAlignment()));

    // Called directly because the blocked fill type list cannot reach it through its slot.
    updateStopColorRow(h.fillType());
}

std::optional<ColorHandler> ColorHandlerEditor::colorHandler() const
{
    return d->handler;
}

void ColorHandlerEditor::setInteractiveObject(ui::VEInteractiveObject *item, PropertyTemplateConfig *config)
{
    d->item = item;
    const VEObject *object = item ? item->entity() : nullptr;
    if (!object || !config) {
        setColorHandler(std::nullopt);
        return;
    }

    // Must come before setColorHandler, which ends by setting the second colour's row from the
    // unavailable keys and the fill type. The other way round, this call would show that row again
    // for a plain colour fill.
    validateControls(object, config);
    setColorHandler(item->colorHandler());
    // Edits travel only as style properties: neither the scheme nor the item may change here.
    d->handler->detach();
}

ui::VEInteractiveObject *ColorHandlerEditor::interactiveObject() const
{
    return d->item;
}

void ColorHandlerEditor::validateControls(const VEObject *object, PropertyTemplateConfig *config)
{
    using namespace StyleAttribute;
    const Ui::ColorHandlerEditor &ui = d->ui;
    const std::initializer_list<std::tuple<QString, QWidget *, QWidget *>> rows = {
        { kPenStyle, ui.labelPenStyle, ui.comboBoxPenStyle },
        { kPenColor, ui.labelPenColor, ui.btnColorStroke },
        { kPenWidth, ui.labelPenWidth, ui.sbWidth },
        { kBrushFillType, ui.labelFillType, ui.cbFillType },
        { kBrushColor0, ui.labelBrushColor0, ui.btnColor },
        { kBrushColor1, ui.labelBrushColor1, ui.btnColorStop },
        { kFontFamily, ui.labelFontFamily, ui.fontComboBox },
        { kFontPointSize, ui.labelFontPointSize, ui.doubleSpinBoxFontSize },
        { kFontWeight, ui.labelFontWeight, ui.comboBoxFontWeight },
        { kTextColor, ui.labelTextColor, ui.btnTextColor },
        { kTextAlignment, ui.labelTextAlignment, ui.comboBoxTextAlignment },
    };

    d->unavailableKeys.clear();
    for (const auto &[key, label, control] : rows) {
        const bool applies = config->hasPropertyTemplateForObject(object, key);
        label->setVisible(applies);
        control->setVisible(applies);
        if (!applies) {
            d->unavailableKeys.insert(key);
            continue;
        }
        const PropertyTemplate *propertyTemplate = config->propertyTemplateForObject(object, key);
        // A row without a template disappears, while one whose template does not validate for this
        // object stays visible but disabled. Enabling the whole form afterwards does not undo
        // this, as Qt leaves explicitly disabled children disabled.
        control->setEnabled(propertyTemplate && propertyTemplate->validate(object));
    }
    updateGroupBoxes();
}

void ColorHandlerEditor::resetObjectAttributes()
{
    VEObject *object = d->item ? d->item->entity() : nullptr;
    if (!object) {
        return;
    }
    // A separate list of names, so removing attributes does not disturb the loop; sorting fixes
    // the order of removal.
    QStringList names = object->entityAttributes().keys();
    names.sort();
    for (const QString &name : qAsConst(names)) {
        if (name.startsWith(QLatin1String("Style"))) {
            object->removeEntityAttribute(name);
        }
    }
    d->item->applyColorScheme();
}

// The handler changes before the signals go out, so a listener that calls colorHandler() already
// gets the new value. The property signal is emitted in both modes, and even when no handler is
// held.
void ColorHandlerEditor::applyEdit(
        const QString &key, const QVariant &value, const std::function<void(ColorHandler &)> &change)
{
    if (d->handler) {
        change(*d->handler);
        Q_EMIT colorHandlerValueChanged();
    }
    Q_EMIT entityAttributeChanged(EntityAttribute(key, value, EntityAttribute::Type::Property));
}

void ColorHandlerEditor::updateStopColorRow(int fillType)
{
    // The second colour needs both a gradient and a definition that allows it: with a vertical
    // gradient but kBrushColor1 among the unavailable keys, the row stays hidden. Until
    // validateControls has run the set is empty and the fill type alone decides.
    const bool visible = fillType != ColorHandler::Color && !d->unavailableKeys.contains(StyleAttribute::kBrushColor1);
    d->ui.labelBrushColor1->setVisible(visible);
    d->ui.btnColorStop->setVisible(visible);
    updateGroupBoxes();
}

void ColorHandlerEditor::updateGroupBoxes()
{
    for (QGroupBox *box : { d->ui.groupBox, d->ui.groupBox_2, d->ui.groupBox_3 }) {
        bool anyShown = false;
        // Only direct children count: an inner part, such as a spin box's line edit, is not itself
        // marked hidden when its control is, and would keep the group box shown.
        for (const QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // isHidden() tells whether the child itself was hidden. isVisible() is also false
            // while the form or the group box is not on screen, so a group box once hidden could
            // not come back.
            anyShown = anyShown || !child->isHidden();
        }
        box->setVisible(anyShown);
    }
}

void ColorHandlerEditor::on_sbWidth_valueChanged(double value)
{
    applyEdit(StyleAttribute::kPenWidth, value, [value](ColorHandler &h) { h.setPenWidth(value); });
}

void ColorHandlerEditor::on_btnColorStroke_colorChanged(const QColor &color)
{
    applyEdit(StyleAttribute::kPenColor, colorText(color), [color](ColorHandler &h) { h.setPenColor(color); });
}

void ColorHandlerEditor::on_comboBoxPenStyle_currentIndexChanged(int index)
{
    if (index < 0) {
        return; // the list lost its entry: there is no value to report
    }
    const auto style = static_cast<Qt::PenStyle>(d->ui.comboBoxPenStyle->itemData(index).toInt());
    // The handler takes the enum value, the property what typeName gives for it.
    applyEdit(StyleAttribute::kPenStyle, typeName(style), [style](ColorHandler &h) { h.setPenStyle(style); });
}

void ColorHandlerEditor::on_cbFillType_currentIndexChanged(int index)
{
    if (index < 0) {
        return;
    }
    const auto type = static_cast<ColorHandler::FillType>(d->ui.cbFillType->itemData(index).toInt());
    updateStopColorRow(type);
    applyEdit(StyleAttribute::kBrushFillType, typeName(type), [type](ColorHandler &h) { h.setFillType(type); });
}

void ColorHandlerEditor::on_btnColor_colorChanged(const QColor &color)
{
    applyEdit(StyleAttribute::kBrushColor0, colorText(color), [color](ColorHandler &h) { h.setBrushColor0(color); });
}

void ColorHandlerEditor::on_btnColorStop_colorChanged(const QColor &color)
{
    applyEdit(StyleAttribute::kBrushColor1, colorText(color), [color](ColorHandler &h) { h.setBrushColor1(color); });
}

void ColorHandlerEditor::on_btnTextColor_colorChanged(const QColor &color)
{
    applyEdit(StyleAttribute::kTextColor, colorText(color), [color](ColorHandler &h) { h.setTextColor(color); });
}

void ColorHandlerEditor::on_comboBoxTextAlignment_currentIndexChanged(int index)
{
    if (index < 0) {
        return;
    }
    const auto alignment = static_cast<ColorHandler::Alignment>(d->ui.comboBoxTextAlignment->itemData(index).toInt());
    applyEdit(StyleAttribute::kTextAlignment, typeName(alignment),
            [alignment](ColorHandler &h) { h.setTextAlignment(alignment); });
}

void ColorHandlerEditor::on_fontComboBox_currentFontChanged(const QFont &font)
{
    const QString family = font.family();
    // Changes a copy of the handler's font, so its size and weight stay; of the chosen font only
    // the family is used.
    applyEdit(StyleAttribute::kFontFamily, family, [family](ColorHandler &h) {
        QFont handlerFont = h.font();
        handlerFont.setFamily(family);
        h.setFont(handlerFont);
    });
}

void ColorHandlerEditor::on_doubleSpinBoxFontSize_valueChanged(double value)
{
    applyEdit(StyleAttribute::kFontPointSize, value, [value](ColorHandler &h) {
        QFont handlerFont = h.font();
        handlerFont.setPointSizeF(value);
        h.setFont(handlerFont);
    });
}

void ColorHandlerEditor::on_comboBoxFontWeight_currentIndexChanged(int index)
{
    if (index < 0) {
        return;
    }
    const auto weight = static_cast<QFont::Weight>(d->ui.comboBoxFontWeight->itemData(index).toInt());
    // The font is read from the handler when the change runs, so earlier edits of family and size
    // are kept.
    applyEdit(StyleAttribute::kFontWeight, typeName(weight), [weight](ColorHandler &h) {
        QFont handlerFont = h.font();
        handlerFont.setWeight(weight);
        h.setFont(handlerFont);
    });
}

} // namespace shared
