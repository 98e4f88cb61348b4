/*
 * Lets the user define a new property template and writes the input into a definition object. The
 * constructor obtains that object from the config and builds one check box per scope; while the
 * user edits, the slots only adjust the display. accept() runs the checks in turn and fills the
 * definition only after they all pass, so a cancelled dialog leaves it as created.
 */
#include "editorframe/addpropertytemplatedialog.h"

#include "ui_addpropertytemplatedialog.h"

#include "entitycore/diskutils.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"
#include "entitycore/wheelguard.h"

#include <QCheckBox>
#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QPalette>
#include <QVariantList>
#include <QWidget>

#include <cmath>
#include <utility>

namespace shared {

class AddPropertyTemplateDialogPrivate
{
public:
    Ui::AddPropertyTemplateDialog ui;
    PropertyTemplateConfig *config = nullptr; // not owned
    QStringList existingNames;
    QColor normalNameColor;
    std::unique_ptr<PropertyTemplate> definition;
    // The int is the scope's enum value, kept beside its box so that accept() can combine the
    // checked ones.
    QList<std::pair<QCheckBox *, int>> scopeBoxes; // boxes are children of the scope group

    PropertyTemplate::Type chosenType() const
    {
        // Reads back the number stored as item data, so the choice does not depend on the
        // translated label or the order of the list.
        return static_cast<PropertyTemplate::Type>(ui.comboTypes->currentData().toInt());
    }
};

AddPropertyTemplateDialog::AddPropertyTemplateDialog(
        PropertyTemplateConfig *config, const QStringList &existingNames, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<AddPropertyTemplateDialogPrivate>())
{
    d->config = config;
    d->existingNames = existingNames;
    if (config) {
        d->definition.reset(config->createPropertyTemplate());
    }

    d->ui.setupUi(this);
    QSizePolicy valuesPolicy = d->ui.teValues->sizePolicy();
    // Keeps the space of the values field reserved, so the layout does not jump when the type
    // changes.
    valuesPolicy.setRetainSizeWhenHidden(true);
    d->ui.teValues->setSizePolicy(valuesPolicy);
    // Taken before validateName() can colour the text red, so that the colour can be put back.
    d->normalNameColor = d->ui.leName->palette().color(QPalette::Text);

    const std::pair<QString, PropertyTemplate::Type> types[] = {
        { tr("Integer"), PropertyTemplate::Type::Integer },
        { tr("Real"), PropertyTemplate::Type::Real },
        { tr("Boolean"), PropertyTemplate::Type::Boolean },
        { tr("String"), PropertyTemplate::Type::String },
        { tr("Enumeration"), PropertyTemplate::Type::Enumeration },
    };
    for (const auto &type : types) {
        d->ui.comboTypes->addItem(type.first, static_cast<int>(type.second));
    }
    d->ui.comboTypes->setCurrentIndex(0);
    WheelGuard::guard(d->ui.comboTypes);
    // Hidden by hand because activated() fires only on a user's choice; the initial type is
    // Integer.
    d->ui.teValues->hide();

    connect(d->ui.leName, &QLineEdit::textEdited, this, [this] { validateName(false); });
    connect(d->ui.comboTypes, QOverload<int>::of(&QComboBox::activated), this,
            &AddPropertyTemplateDialog::validateType);

    if (!d->definition) {
        return;
    }
    // Key 0 means no scope and gets no box.
    const QMetaEnum scopes = d->definition->scopeMetaEnum();
    const int keyCount = scopes.isValid() ? scopes.keyCount() : 0;
    // A roughly square grid: five keys give two columns, and keys 1 to 4 land at (0,0), (0,1),
    // (1,0) and (1,1). The loop runs only with two or more keys, so columns is at least 1 when it
    // divides.
    const int columns = static_cast<int>(std::sqrt(keyCount));
    for (int i = 1; i < keyCount; ++i) {
        auto box = new QCheckBox(QString::fromLatin1(scopes.key(i)), d->ui.gbScope);
        d->ui.gridLayout->addWidget(box, (i - 1) / columns, (i - 1) % columns);
        d->scopeBoxes.append({ box, scopes.value(i) });
    }
}

AddPropertyTemplateDialog::~AddPropertyTemplateDialog() = default;

PropertyTemplate *AddPropertyTemplateDialog::attribute() const
{
    // The dialog keeps ownership, so the pointer is valid only while it exists; it is null without
    // a config.
    return d->definition.get();
}

bool AddPropertyTemplateDialog::validateName(bool showWarning)
{
    // Trimmed as in accept(), so " width " clashes with an existing "width".
    const QString name = d->ui.leName->text().trimmed();
    QString error;
    if (name.isEmpty()) {
        error = tr("The name of new property can't be empty.");
    } else if (d->existingNames.contains(name)) {
        error = tr("The name of new property must be unique.");
    }

    setWidgetFontColor(d->ui.leName, error.isEmpty() ? d->normalNameColor : QColor(Qt::red));
    if (!error.isEmpty() && showWarning) {
        QMessageBox::warning(this, tr("Property name"), error, QMessageBox::Ok);
    }
    return error.isEmpty();
}

bool AddPropertyTemplateDialog::validateType()
{
    d->ui.teValues->setVisible(d->chosenType() == PropertyTemplate::Type::Enumeration);
    return true;
}

bool AddPropertyTemplateDialog::validateValuesList()
{
    if (d->chosenType() == PropertyTemplate::Type::Enumeration && listValues().isEmpty()) {
        QMessageBox::warning(this, tr("Enumeration"), tr("Please specify at least one Enum value."), QMessageBox::Ok);
        return false;
    }
    return true;
}

bool AddPropertyTemplateDialog::validateScope()
{
    for (const auto &scopeBox : qAsConst(d->scopeBoxes)) {
        if (scopeBox.first->isChecked()) {
            return true;
        }
    }
    QMessageBox::warning(this, tr("Scope"), tr("Please select the property's scope"), QMessageBox::Ok);
    return false;
}

QStringList AddPropertyTemplateDialog::listValues() const
{
    // Splits at commas and drops empty parts, but blanks around a part remain: "a, b,,c" gives
    // "a", " b" and "c", and accept() trims them.
    return d->ui.teValues->toPlainText().trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void AddPropertyTemplateDialog::accept()
{
    // The chain stops at the first failure, so the user sees one warning at a time.
    if (!validateName(true) || !validateType() || !validateValuesList()) {
        return;
    }
    if (!validateScope()) {
        return;
    }
    if (!d->definition) {
        QDialog::accept();
        return;
    }

    const PropertyTemplate::Type type = d->chosenType();
    QVariantList values;
    if (type == PropertyTemplate::Type::Enumeration) {
        const QStringList parts = listValues();
        for (const QString &part : parts) {
            values.append(part.trimmed());
        }
    }
    int scopes = 0;
    for (const auto &scopeBox : qAsConst(d->scopeBoxes)) {
        if (scopeBox.first->isChecked()) {
            // Scope values combine as bit flags: boxes worth 1 and 4 give 5.
            scopes |= scopeBox.second;
        }
    }

    d->definition->setName(d->ui.leName->text().trimmed());
    d->definition->setInfo(
            d->ui.rbAttribute->isChecked() ? PropertyTemplate::Info::Attribute : PropertyTemplate::Info::Property);
    d->definition->setType(type);
    d->definition->setValue(values);
    d->definition->setScopes(scopes);
    d->definition->setValueValidatorPattern(d->ui.leValidationPattern->text().trimmed());
    QDialog::accept();
}

} // namespace shared
