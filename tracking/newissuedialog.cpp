/*
 * Runs the form for a new item on widgets handed in by setUpFields(), which has to come first
 * because the other methods use those widgets unchecked. setValues() fills the form and remembers
 * what it held, and reject() compares against that before throwing typed text away. Every change
 * of title, id or followed model rows leads to updateOkButton(), which alone decides whether OK
 * can be pressed.
 */
#include "tracking/newissuedialog.h"

#include "tracking/discardquestion.h"
#include "tracking/issuedraft.h"
#include "tracking/markerline.h"

#include "entitycore/documenttext.h"
#include "entitycore/wheelguard.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tracecommon {

NewIssueDialog::NewIssueDialog(QWidget *parent)
    : QDialog(parent)
{
}

NewIssueDialog::~NewIssueDialog() = default;

// Writes the id as a marker line and parses it again, so the result is what a later read of the
// description would yield: typing : "7" gives 7.
QString NewIssueDialog::readBackId(const QString &marker, const QString &id)
{
    return idFromMarkerLine(marker + QLatin1Char(' ') + id, marker, 0);
}

void NewIssueDialog::setUpFields(const Fields &fields, const QString &marker)
{
    m_fields = fields;
    m_marker = marker;
    shared::WheelGuard::guard(m_fields.method);
    QSizePolicy keepSpace = m_fields.notUnique->sizePolicy();
    // The hidden note keeps its place in the layout, so the form does not jump each time the note
    // comes or goes while typing.
    keepSpace.setRetainSizeWhenHidden(true);
    m_fields.notUnique->setSizePolicy(keepSpace);
    m_fields.notUnique->hide();

    // The project line goes right above the buttons.
    m_projectLabel = new QLabel(this);
    m_projectLabel->setObjectName(QStringLiteral("projectLabel"));
    // A project name that looks like markup is shown literally.
    m_projectLabel->setTextFormat(Qt::PlainText);
    m_projectLabel->setWordWrap(true);
    m_projectLabel->hide();
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        // The position has to be read before the buttons are removed, as the grid no longer knows
        // it afterwards. The buttons then move one row down, and the project line takes their old
        // row across all columns.
        grid->getItemPosition(grid->indexOf(m_fields.buttons), &row, &column, &rowSpan, &columnSpan);
        grid->removeWidget(m_fields.buttons);
        grid->addWidget(m_projectLabel, row, 0, 1, grid->columnCount());
        grid->addWidget(m_fields.buttons, row + 1, column, rowSpan, columnSpan);
    }

    connect(m_fields.title, &QLineEdit::textChanged, this, &NewIssueDialog::updateOkButton);
    connect(m_fields.id, &QLineEdit::textChanged, this, &NewIssueDialog::updateOkButton);
    // Nothing has been typed yet, so no signal has set the button's first state.
    updateOkButton();
}

// Rows that come, go or change can make the typed id taken or free without a keystroke, so the
// check is run again. A null model is ignored; a model followed earlier stays connected.
void NewIssueDialog::followRows(const QAbstractItemModel *model)
{
    if (!model) {
        return;
    }
    connect(model, &QAbstractItemModel::rowsInserted, this, &NewIssueDialog::updateOkButton);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &NewIssueDialog::updateOkButton);
    connect(model, &QAbstractItemModel::modelReset, this, &NewIssueDialog::updateOkButton);
    connect(model, &QAbstractItemModel::dataChanged, this, &NewIssueDialog::updateOkButton);
}

const NewIssueDialog::Fields &NewIssueDialog::fields() const
{
    return m_fields;
}

void NewIssueDialog::setValues(const IssueDraft &draft)
{
    m_fields.title->setText(draft.title);
    m_fields.id->setText(draft.id);
    m_fields.description->setPlainText(draft.description);
    m_fields.method->setCurrentText(draft.method);
    // The description is read back from the field instead of taken from the draft: should the
    // field alter the text, for instance its line ends, reject() would otherwise see an edit that
    // the user never made.
    m_filled = QStringList { draft.title, draft.id, description() };
}

void NewIssueDialog::setValues(
        const QString &title, const QString &id, const QString &description, const QString &method)
{
    setValues(IssueDraft { title, id, description, method });
}

IssueDraft NewIssueDialog::draft() const
{
    return IssueDraft { m_fields.title->text(), m_fields.id->text(),
        shared::documentText(m_fields.description->document()), m_fields.method->currentText() };
}

QString NewIssueDialog::title() const
{
    return m_fields.title->text();
}

QString NewIssueDialog::description() const
{
    return shared::documentText(m_fields.description->document());
}

QString NewIssueDialog::testMethod() const
{
    return m_fields.method->currentText();
}

void NewIssueDialog::setProject(const QString &project)
{
    m_projectLabel->setText(tr("Creates in: %1").arg(project));
    m_projectLabel->setVisible(!project.isEmpty());
}

// Asks before closing only if title, id or description differ from what setValues() filled in.
// Choosing another method alone does not count as typed text.
void NewIssueDialog::reject()
{
    if (QStringList { title(), m_fields.id->text(), description() } != m_filled
            && !confirmDiscard(this, tr("Discard the text typed for the new item?"))) {
        return;
    }
    QDialog::reject();
}

void NewIssueDialog::updateOkButton()
{
    QPushButton *ok = m_fields.buttons->button(QDialogButtonBox::Ok);
    if (!ok) {
        return;
    }
    const QString typed = m_fields.id->text();
    // Blanks, quotes or a colon around a listed id would read back as that id.
    const QString id = readBackId(m_marker, typed);
    // An entry of only quotes or a colon, such as "", reads back empty: it is not looked up and
    // shows no note, but keeps OK disabled.
    const bool taken = !id.isEmpty() && idTaken(id);
    m_fields.notUnique->setVisible(taken);
    // Ids are stored comma-separated on the objects that use them.
    ok->setEnabled(!m_fields.title->text().isEmpty() && !id.isEmpty() && !taken && !typed.contains(QLatin1Char(',')));
}

} // namespace tracecommon
