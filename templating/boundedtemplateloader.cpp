#include "templating/boundedtemplateloader.h"

#include "entitycore/diskutils.h"
#include "entitycore/textfile.h"

#include <grantlee/engine.h>
#include <grantlee/template.h>
#include <grantlee/templateloader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace templating {

namespace {

// Tags that take everything up to their end tag as plain text.
bool isRawBlock(const QString &tag)
{
    return tag == QLatin1String("comment") || tag == QLatin1String("verbatim");
}

QString tagName(QStringView tag)
{
    const QStringView trimmed = tag.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    return (space < 0 ? trimmed : trimmed.left(space)).toString();
}

// The operators in a tag: an upper bound on how deep the engine's expression parser recurses
// into it, and on the depth of the tree it evaluates and frees recursively ("not not ... x",
// "a and b and ...").
int expressionOperators(QStringView tag)
{
    int count = 0;
    qsizetype pos = 0;
    while (pos < tag.size()) {
        while (pos < tag.size() && tag.at(pos).isSpace()) {
            ++pos;
        }
        const qsizetype start = pos;
        while (pos < tag.size() && !tag.at(pos).isSpace()) {
            ++pos;
        }
        const QStringView word = tag.mid(start, pos - start);
        for (const char *op : { "not", "and", "or", "in", "==", "!=", "<", ">", "<=", ">=" }) {
            if (word == QLatin1String(op)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

int lineFeeds(const QString &text, qsizetype from, qsizetype length)
{
    const QStringView part = QStringView(text).mid(from, length);
    return int(std::count(part.begin(), part.end(), QLatin1Char('\n')));
}

// The line of the first include or extends tag that names name; 0 when there is none.
int includeLine(const QString &text, const QString &name)
{
    const QRegularExpression tag(
            QStringLiteral(R"(\{%\s*(include|extends)\s+["']%1["'])").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = tag.match(text);
    return match.hasMatch() ? lineFeeds(text, 0, match.capturedStart()) + 1 : 0;
}

// The next place of a text from a position on, found again only once the position passes it: the
// scan asks for ever later positions, and a search per tag to the text's end would be quadratic.
class NextPlace
{
public:
    explicit NextPlace(QString needle)
        : m_needle(std::move(needle))
    {
    }
    qsizetype from(const QString &text, qsizetype position)
    {
        if (m_at == kNotSearched || (m_at >= 0 && m_at < position)) {
            m_at = text.indexOf(m_needle, position);
        }
        return m_at;
    }

private:
    static constexpr qsizetype kNotSearched = -2;
    QString m_needle;
    qsizetype m_at = kNotSearched;
};

} // namespace

BlockNesting blockNesting(const QString &text, int limit)
{
    // The engine's own block tags open a level whether or not an end tag closes them: its parser
    // recurses into an unclosed one as deep as into a closed one. Tags that some end tag closes
    // are block tags too.
    QSet<QString> blockTags { QStringLiteral("autoescape"), QStringLiteral("block"), QStringLiteral("comment"),
        QStringLiteral("filter"), QStringLiteral("for"), QStringLiteral("if"), QStringLiteral("ifchanged"),
        QStringLiteral("ifequal"), QStringLiteral("ifnotequal"), QStringLiteral("range"), QStringLiteral("spaceless"),
        QStringLiteral("verbatim"), QStringLiteral("with"), QStringLiteral("with_locale") };
    static const QRegularExpression endTag(QStringLiteral(R"(\{%\s*end(\w+))"));
    for (auto it = endTag.globalMatch(text); it.hasNext();) {
        blockTags.insert(it.next().captured(1));
    }

    BlockNesting result;
    int depth = 0;
    int line = 1;
    qsizetype pos = 0;
    QString rawEnd; // inside a comment or verbatim block: the tag that ends it
    NextPlace tagEnd(QStringLiteral("%}"));
    NextPlace valueEnd(QStringLiteral("}}"));
    NextPlace commentEnd(QStringLiteral("#}"));
    NextPlace lineFeed(QStringLiteral("\n"));
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0 || open + 1 >= text.size()) {
            break;
        }
        line += lineFeeds(text, pos, open - pos);
        pos = open;
        const QChar kind = text.at(open + 1);
        if (kind != QLatin1Char('%') && kind != QLatin1Char('#') && kind != QLatin1Char('{')) {
            ++pos;
            continue;
        }
        NextPlace &closingPlace = kind == QLatin1Char('{') ? valueEnd : kind == QLatin1Char('%') ? tagEnd : commentEnd;
        const QString closing = kind == QLatin1Char('{') ? QStringLiteral("}}") : QString(kind) + QLatin1Char('}');
        const qsizetype close = closingPlace.from(text, open + 2);
        const qsizetype feed = lineFeed.from(text, open + 2);
        if (close < 0 || (feed >= 0 && feed < close)) {
            // The engine ends a tag, value or comment at the line's end: one not closed on its line
            // is text, and the tags on the lines after it are parsed. Those after it on its own line
            // are counted too: the bound may count more than the engine nests, never less.
            ++pos;
            continue;
        }
        if (kind == QLatin1Char('%')) {
            const QStringView tag = QStringView(text).mid(open + 2, close - open - 2);
            const QString name = tagName(tag);
            if (!rawEnd.isEmpty()) {
                if (name == rawEnd) {
                    rawEnd.clear();
                }
            } else if (name.startsWith(QLatin1String("end"))) {
                depth = std::max(0, depth - 1);
            } else {
                const bool block = blockTags.contains(name);
                // The tag's expression nests on top of the blocks around it, but only while it is
                // parsed or evaluated: what includes nest inside is the blocks alone.
                const int blocks = depth + (block ? 1 : 0);
                const int reached = blocks + expressionOperators(tag);
                result.depth = std::max(result.depth, blocks);
                result.deepest = std::max(result.deepest, reached);
                if (reached > limit && result.lineOverLimit == 0) {
                    result.lineOverLimit = line;
                }
                if (block && !isRawBlock(name)) {
                    ++depth;
                } else if (block) {
                    rawEnd = QLatin1String("end") + name;
                }
            }
        }
        line += lineFeeds(text, open, close - open);
        pos = close + closing.size();
    }
    return result;
}

BoundedTemplateLoader::BoundedTemplateLoader(QSharedPointer<Grantlee::FileSystemTemplateLoader> fileLoader)
    : Grantlee::CachingLoaderDecorator(fileLoader)
    , m_fileLoader(std::move(fileLoader))
{
}

BoundedTemplateLoader::~BoundedTemplateLoader() = default;

void BoundedTemplateLoader::setBounds(int includeDepth, int blockNesting)
{
    m_maxIncludeDepth = includeDepth;
    m_maxBlockNesting = blockNesting;
    m_scans.clear();
}

bool BoundedTemplateLoader::canLoadTemplate(const QString &name) const
{
    if (m_found.contains(name)) {
        return true;
    }
    // The engine's loader would open a named pipe and wait for a writer that may never come.
    const QString path = existingPath(name);
    const bool found =
            (path.isEmpty() || QFileInfo(path).isFile()) && Grantlee::CachingLoaderDecorator::canLoadTemplate(name);
    if (found) {
        m_found.insert(name);
    }
    return found;
}

Grantlee::Template BoundedTemplateLoader::loadByName(const QString &name, const Grantlee::Engine *engine) const
{
    const Scan &scanned = scan(name);
    const QString includer = m_active.isEmpty() ? QString() : m_active.constLast();
    if (!m_refusal.isEmpty()) {
        return {};
    }
    if (m_active.size() > m_maxIncludeDepth || m_activeNesting + scanned.deepest > m_maxBlockNesting) {
        if (scanned.nestingLine > 0) {
            refuse(name, scanned.nestingLine);
        } else {
            refuse(includer, includeLine(scan(includer).text, name));
        }
        return {};
    }

    m_active.append(name);
    m_activeNesting += scanned.nesting;
    const Grantlee::Template cached = parsed(name, scanned, engine);
    if (!cached) {
        leave();
        return {};
    }
    // A second handle on the cached template whose release, when the engine has rendered it,
    // closes this level; the cache keeps owning the template.
    // A handle that outlives its rendering (kept by the engine) must not close a level of a later one.
    const int nesting = scanned.nesting;
    const quint64 rendering = m_rendering;
    return Grantlee::Template(cached.data(), [this, nesting, rendering](Grantlee::TemplateImpl *) {
        if (rendering == m_rendering) {
            m_activeNesting -= nesting;
            leave();
        }
    });
}

// Parsed from the text as scanned, which is read in the file's own encoding (declared, else UTF-8
// when valid, else ISO-8859-1), as the template editor reads and writes it: the engine's own
// loader reads UTF-8 only and drops the other bytes from the output.
Grantlee::Template BoundedTemplateLoader::parsed(
        const QString &name, const Scan &scanned, const Grantlee::Engine *engine) const
{
    auto it = m_parsed.constFind(name);
    if (it != m_parsed.cend()) {
        return *it;
    }
    if (!scanned.found) {
        return {};
    }
    const Grantlee::Template result = engine->newTemplate(scanned.text, name);
    m_parsed.insert(name, result);
    return result;
}

void BoundedTemplateLoader::forget()
{
    m_found.clear();
    m_scans.clear();
    m_parsed.clear();
    m_refusal.clear();
    m_active.clear();
    m_activeNesting = 0;
    ++m_rendering;
    clear();
}

const BoundedTemplateLoader::Scan &BoundedTemplateLoader::scan(const QString &name) const
{
    auto it = m_scans.find(name);
    if (it == m_scans.end()) {
        Scan result;
        QByteArray bytes;
        const QString path = existingPath(name);
        if (!path.isEmpty() && shared::readBytes(path, &bytes)) {
            result.text = shared::TextFile::fromBytes(bytes).text();
            result.found = true;
        }
        const BlockNesting nesting = blockNesting(result.text, m_maxBlockNesting);
        result.nesting = nesting.depth;
        result.deepest = nesting.deepest;
        result.nestingLine = nesting.lineOverLimit;
        it = m_scans.insert(name, result);
    }
    return *it;
}

QString BoundedTemplateLoader::existingPath(const QString &name) const
{
    for (const QString &dir : m_fileLoader->templateDirs()) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

void BoundedTemplateLoader::refuse(const QString &templateName, int line) const
{
    if (m_refusal.isEmpty()) {
        m_refusal = QCoreApplication::translate(
                "templating::StringTemplate", "Template %1 includes or nests too deeply at line %2")
                            .arg(templateName)
                            .arg(line);
    }
}

void BoundedTemplateLoader::leave() const
{
    if (!m_active.isEmpty()) {
        m_active.removeLast();
    }
}

} // namespace templating
