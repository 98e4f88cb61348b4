#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class AddNewRequirementDialog;
}

namespace requirement {

class RequirementsModelBase;

// Asks for a new requirement; OK needs a title and an id that is not listed yet.
class AddNewRequirementDialog : public QDialog
{
    Q_OBJECT

public:
    // \a model (not owned) holds the listed requirements the id must differ from.
    explicit AddNewRequirementDialog(RequirementsModelBase *model, QWidget *parent = nullptr);
    ~AddNewRequirementDialog() override;

    QString title() const;
    QString reqIfId() const;
    QString description() const;
    QString testMethod() const;
    // Fills the form again with what was typed before (a create that failed).
    void setValues(const QString &title, const QString &id, const QString &description, const QString &method);

private Q_SLOTS:
    void updateOkButton();

private:
    std::unique_ptr<Ui::AddNewRequirementDialog> const ui;
    QPointer<RequirementsModelBase> m_model;
};

} // namespace requirement
