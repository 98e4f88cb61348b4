#pragma once

#include "tracking/newissuedialog.h"

#include <QPointer>
#include <memory>

namespace Ui {
class AddNewRequirementDialog;
}

namespace requirement {

class RequirementsModelBase;

// Asks for a new requirement; OK needs a title and an id that is not listed yet.
class AddNewRequirementDialog : public tracecommon::NewIssueDialog
{
    Q_OBJECT

public:
    // \a model (not owned) holds the listed requirements the id must differ from.
    explicit AddNewRequirementDialog(RequirementsModelBase *model, QWidget *parent = nullptr);
    ~AddNewRequirementDialog() override;

    QString reqIfId() const;

protected:
    bool idTaken(const QString &id) const override;

private:
    std::unique_ptr<Ui::AddNewRequirementDialog> const ui;
    QPointer<RequirementsModelBase> m_model;
};

} // namespace requirement
