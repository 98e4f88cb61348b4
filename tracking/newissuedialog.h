#pragma once

#include <QDialog>
#include <QStringList>

class QAbstractItemModel;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tracecommon {

struct IssueDraft;

/*!
 * What the dialogs that ask for a new tracker item (a requirement, a review item) share: OK
 * needs a title and an id that reads back as itself and is not listed yet, the typed values
 * can be filled in again, and the dialog names the project it creates in.
 */
class NewIssueDialog : public QDialog
{
    Q_OBJECT

public:
    // The fields of a subclass's form, none owned here.
    struct Fields {
        QLineEdit *title = nullptr;
        QLineEdit *id = nullptr;
        QLabel *notUnique = nullptr;
        QPlainTextEdit *description = nullptr;
        QComboBox *method = nullptr;
        QDialogButtonBox *buttons = nullptr;
    };

    explicit NewIssueDialog(QWidget *parent = nullptr);
    ~NewIssueDialog() override;

    // The id as the tracker will read it back from the line "<marker> <id>".
    static QString readBackId(const QString &marker, const QString &id);

    // Fills the form again with what was typed before (a create that failed).
    void setValues(const IssueDraft &draft);
    void setValues(const QString &title, const QString &id, const QString &description, const QString &method);
    IssueDraft draft() const;
    QString title() const;
    QString description() const;
    // The test method of a requirement, the criticality of a review item.
    QString testMethod() const;
    // Names the project the item will be created in.
    void setProject(const QString &project);

    // Escape, Cancel and the window's close button: with text typed since the dialog was filled,
    // asks first.
    void reject() override;

protected:
    // Call once the form is set up; \a marker starts the id's line in the issue.
    void setUpFields(const Fields &fields, const QString &marker);
    // The id is checked again whenever the rows of \a model (not owned; may be null) change:
    // a listing may still be filling it while the dialog is open.
    void followRows(const QAbstractItemModel *model);
    const Fields &fields() const;
    // True when a listed item has the id \a id (as read back).
    virtual bool idTaken(const QString &id) const = 0;

protected Q_SLOTS:
    void updateOkButton();

private:
    Fields m_fields;
    QString m_marker;
    // The title, id and description as filled in by setValues(); other text was typed here.
    QStringList m_filled { QString(), QString(), QString() };
    QLabel *m_projectLabel = nullptr; // child of the dialog
};

} // namespace tracecommon
