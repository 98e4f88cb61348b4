/*
 * Makes a value current in a combo box, keeping at most one extra entry for a value outside the
 * choices and finding it again by its own item role.
 */
#include "editorframe/comboboxvalue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>

namespace shared {

namespace {

// Marks the extra entry of a value that is not among the choices.
constexpr int kUnlistedRole = Qt::UserRole + 100;

} // namespace

void showComboBoxValue(QComboBox *comboBox, const QString &value)
{
    if (!comboBox) {
        return;
    }
    int unlisted = comboBox->findData(true, kUnlistedRole);
    // With choices A and B, showing X adds it at index 2; showing B next removes X and selects
    // index 1.
    if (unlisted >= 0 && (value.isEmpty() || comboBox->itemText(unlisted) != value)) {
        comboBox->removeItem(unlisted);
        unlisted = -1;
    }
    const int listed = comboBox->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A match on the extra entry itself does not count as listed, so showing X twice reuses that
    // entry.
    if (value.isEmpty() || (listed >= 0 && listed != unlisted)) {
        comboBox->setCurrentIndex(value.isEmpty() ? -1 : listed);
        return;
    }

    if (unlisted < 0) {
        comboBox->addItem(value);
        unlisted = comboBox->count() - 1;
        comboBox->setItemData(unlisted, true, kUnlistedRole);
        QFont font = comboBox->font();
        font.setItalic(true);
        comboBox->setItemData(unlisted, font, Qt::FontRole);
        comboBox->setItemData(unlisted, QCoreApplication::translate("shared::ComboBoxValue", "Not among the entries"),
                Qt::ToolTipRole);
    }
    comboBox->setCurrentIndex(unlisted);
}

} // namespace shared
