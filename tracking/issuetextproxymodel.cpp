#include "tracking/issuetextproxymodel.h"

#include "tracking/tracecommonmodelbase.h"

#include <algorithm>

namespace tracecommon {

namespace {

// Rows that come or go beyond which one layout change costs the views and proxies above less than
// signals per run of rows: a sorting proxy above scatters the runs, and each costs the view in
// proportion to all rows.
constexpr int kMostRowsSignalled = 256;

constexpr std::array<int, 3> kSearchedRoles { TraceCommonModelBase::DescriptionRole, TraceCommonModelBase::TitleRole,
    TraceCommonModelBase::AuthorRole };

// Stands between the texts of a row in its folded form; a filter text holding it is searched for
// in the texts one by one.
constexpr QChar kTextsApart(u'\0');

// Appends \a text folded unit by unit, as QString's search ignoring letter case folds it; false
// where a surrogate pair makes that search fold a pair at a time.
bool appendFolded(const QString &text, QString *folded)
{
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        if (code < 0x80) {
            folded->append(QChar(code >= u'A' && code <= u'Z' ? code + (u'a' - u'A') : code));
        } else if (unit.isSurrogate()) {
            return false;
        } else {
            folded->append(unit.toCaseFolded());
        }
    }
    return true;
}

} // namespace

IssueTextProxyModel::IssueTextProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void IssueTextProxyModel::setFilterFixedText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    const QAbstractItemModel *source = sourceModel();
    if (!source) {
        m_text = text;
        invalidateFilter();
        return;
    }
    const int rows = source->rowCount();
    QVector<bool> shown(rows, false);
    for (int row = 0, count = rowCount(); row < count; ++row) {
        const int sourceRow = mapToSource(index(row, 0)).row();
        if (sourceRow >= 0 && sourceRow < rows) {
            shown[sourceRow] = true;
        }
    }
    // A row holding the new text holds the old one: only rows shown now can stay.
    const bool narrowing = !m_text.isEmpty() && text.contains(m_text, filterCaseSensitivity());
    m_text = text;
    m_foldedText.clear();
    if (!text.contains(kTextsApart) && !appendFolded(text, &m_foldedText)) {
        m_foldedText.clear();
    }
    m_decided.fill(false, rows);
    int changed = 0;
    for (int row = 0; row < rows; ++row) {
        m_decided[row] = (!narrowing || shown.at(row)) && matchesKept(row);
        changed += m_decided.at(row) != shown.at(row) ? 1 : 0;
    }
    if (changed > kMostRowsSignalled) {
        invalidate();
    } else {
        invalidateFilter();
    }
    m_decided.clear();
}

bool IssueTextProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!sourceParent.isValid() && sourceRow < m_decided.size()) {
        return m_decided.at(sourceRow);
    }
    return matches(sourceRow, sourceParent);
}

bool IssueTextProxyModel::matches(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty()) {
        return true;
    }
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const Qt::CaseSensitivity sensitivity = filterCaseSensitivity();
    for (const int role : kSearchedRoles) {
        if (index.data(role).toString().contains(m_text, sensitivity)) {
            return true;
        }
    }
    return false;
}

bool IssueTextProxyModel::matchesKept(int sourceRow)
{
    if (m_text.isEmpty()) {
        return true;
    }
    const int rows = sourceModel()->rowCount();
    if (m_kept.size() != rows) {
        m_kept.fill(SearchedTexts(), rows);
    }
    if (!m_kept.at(sourceRow).read) {
        readRow(sourceRow);
    }
    const SearchedTexts &kept = m_kept.at(sourceRow);
    const Qt::CaseSensitivity sensitivity = filterCaseSensitivity();
    if (sensitivity == Qt::CaseInsensitive && !kept.folded.isNull() && !m_foldedText.isEmpty()) {
        return kept.folded.contains(m_foldedText, Qt::CaseSensitive);
    }
    return std::any_of(kept.texts.cbegin(), kept.texts.cend(),
            [this, sensitivity](const QString &text) { return text.contains(m_text, sensitivity); });
}

void IssueTextProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *previous = sourceModel()) {
        disconnect(previous, nullptr, this, nullptr);
    }
    forgetAll();
    QSortFilterProxyModel::setSourceModel(model);
    if (!model) {
        return;
    }
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (!topLeft.parent().isValid()) {
                    readRows(topLeft.row(), bottomRight.row());
                }
            });
    // Rows are read as they come, a page at a time, rather than all at once on the next key.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid() && m_kept.size() + last - first + 1 == sourceModel()->rowCount()
                && first <= m_kept.size()) {
            m_kept.insert(first, last - first + 1, SearchedTexts());
            readRows(first, last);
        } else {
            forgetAll();
        }
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid() && last < m_kept.size()
                && m_kept.size() - (last - first + 1) == sourceModel()->rowCount()) {
            m_kept.remove(first, last - first + 1);
        } else {
            forgetAll();
        }
    });
    connect(model, &QAbstractItemModel::modelReset, this, &IssueTextProxyModel::forgetAll);
    connect(model, &QAbstractItemModel::rowsMoved, this, &IssueTextProxyModel::forgetAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, &IssueTextProxyModel::forgetAll);
}

void IssueTextProxyModel::readRows(int first, int last)
{
    for (int row = std::max(0, first); row <= last && row < m_kept.size(); ++row) {
        readRow(row);
    }
}

void IssueTextProxyModel::readRow(int sourceRow)
{
    SearchedTexts kept;
    const QModelIndex index = sourceModel()->index(sourceRow, 0);
    int length = 0;
    for (size_t n = 0; n < kSearchedRoles.size(); ++n) {
        kept.texts[n] = index.data(kSearchedRoles[n]).toString();
        length += kept.texts[n].size() + 1;
    }
    // One string per row: allocating three took longer than searching them.
    kept.folded.reserve(length);
    for (const QString &searched : kept.texts) {
        if (!appendFolded(searched, &kept.folded)) {
            kept.folded = QString();
            break;
        }
        kept.folded.append(kTextsApart);
    }
    kept.read = true;
    m_kept[sourceRow] = std::move(kept);
}

void IssueTextProxyModel::forgetAll()
{
    m_kept.clear();
}

} // namespace tracecommon
