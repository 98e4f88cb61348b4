#pragma once

#include <grantlee/cachingloaderdecorator.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace templating {

/*!
 * The engine's template cache, with two additions: the names already found are remembered until
 * forget() (the engine would ask the file system again for every include), and rendering is kept
 * within a depth the stack holds. The engine parses nested blocks and renders includes by
 * recursion, so a template that includes itself, or tens of thousands of nested blocks, would
 * overflow the stack and take the process with it. Each load of a template counts as one
 * include level for as long as the engine holds the loaded template, which it does while that
 * template renders; a load that would pass a bound is refused and remembered as refusal().
 */
class BoundedTemplateLoader : public Grantlee::CachingLoaderDecorator
{
public:
    static constexpr int defaultMaxIncludeDepth = 32;
    // Of all the templates rendering at once, each counted at its deepest.
    static constexpr int defaultMaxBlockNesting = 1000;

    explicit BoundedTemplateLoader(QSharedPointer<Grantlee::FileSystemTemplateLoader> fileLoader);
    ~BoundedTemplateLoader() override;

    void setBounds(int includeDepth, int blockNesting);

    bool canLoadTemplate(const QString &name) const override;
    Grantlee::Template loadByName(const QString &name, const Grantlee::Engine *engine) const override;

    // Empties the caches, the count of levels and the refusal, so that the next rendering reads
    // every file again. Called before each rendering.
    void forget();
    // "Template %1 includes or nests too deeply at line %2" for the first load refused since
    // forget(); empty when none was.
    QString refusal() const { return m_refusal; }

private:
    struct Scan {
        int nesting = 0; // the deepest block nesting of the file
        int deepest = 0; // the same with the deepest expression of a tag on top
        int nestingLine = 0; // where a nesting over the bound begins; 0 when within it
        QString text;
        bool found = false;
    };
    const Scan &scan(const QString &name) const;
    // The first file or folder named name in the template folders; empty when there is none.
    QString existingPath(const QString &name) const;
    Grantlee::Template parsed(const QString &name, const Scan &scanned, const Grantlee::Engine *engine) const;
    void refuse(const QString &templateName, int line) const;
    void leave() const;

    QSharedPointer<Grantlee::FileSystemTemplateLoader> m_fileLoader;
    int m_maxIncludeDepth = defaultMaxIncludeDepth;
    int m_maxBlockNesting = defaultMaxBlockNesting;
    mutable QSet<QString> m_found;
    mutable QHash<QString, Scan> m_scans;
    mutable QHash<QString, Grantlee::Template> m_parsed;
    mutable QStringList m_active; // the templates rendering, outermost first
    mutable int m_activeNesting = 0; // the block nesting the active templates may reach together
    mutable QString m_refusal;
    quint64 m_rendering = 0; // counts forget() calls
};

// The deepest nesting of block tags in a template's text, the operators of a tag's expression
// counted as levels on top of the blocks around it, and the line where the nesting first
// passes limit (0 when it does not).
struct BlockNesting {
    int depth = 0; // blocks only
    int deepest = 0; // blocks and the operators of a tag
    int lineOverLimit = 0;
};
BlockNesting blockNesting(const QString &text, int limit);

} // namespace templating
