#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace shared {

class PropertyTemplate;
class PropertyTemplateConfig;
class AddPropertyTemplateDialogPrivate;

/*!
 * Asks for one new attribute definition: name, scopes, kind, validation pattern, value type and
 * enumeration values. Accepting checks the input and fills attribute().
 */
class AddPropertyTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    // config is not owned and must outlive the dialog; existingNames may not be taken again.
    AddPropertyTemplateDialog(
            shared::PropertyTemplateConfig *config, const QStringList &existingNames, QWidget *parent = nullptr);
    ~AddPropertyTemplateDialog() override;

    // The definition being built; the dialog keeps owning it.
    shared::PropertyTemplate *attribute() const;

    bool validateName(bool showWarning);
    bool validateType();
    bool validateValuesList();
    bool validateScope();
    QStringList listValues() const;

public Q_SLOTS:
    void accept() override;

private:
    std::unique_ptr<AddPropertyTemplateDialogPrivate> const d;
};

} // namespace shared
