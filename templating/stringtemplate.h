#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QIODevice;

namespace templating {

struct StringTemplatePrivate;

/*!
 * Renders one template file with one context into a device, optionally
 * re-indenting the result as XML. Problems go to errorOccurred() and the log.
 */
class StringTemplate : public QObject
{
    Q_OBJECT

public:
    // The returned renderer belongs to the given parent, or to the caller without one.
    static StringTemplate *create(QObject *parent = nullptr);
    ~StringTemplate() override;

    void init();

    bool parseFile(const QHash<QString, QVariant> &context, const QString &templateFileName, QIODevice *out);
    QString formatText(const QString &text);

    bool needValidateXMLDocument() const;
    int autoFormattingIndent() const;
    // A rendering without any element (empty, or only comments) fails instead of being written.
    void setRequireRootElement(bool require);
    // How deep templates may include one another and nest blocks (all the templates rendering at
    // once together) before a rendering is refused: 32 and 1,000 unless set. Past the engine's
    // reach the stack overflows; renderers of model data nested deeper raise them.
    void setNestingBounds(int includeDepth, int blockNesting);

Q_SIGNALS:
    void errorOccurred(const QString &errorString);

public Q_SLOTS:
    void setNeedValidateXMLDocument(bool validate);
    void setEscapeCharacters(bool doEscape);
    void setAutoFormattingIndent(int autoFormattingIndent);

private:
    explicit StringTemplate(QObject *parent = nullptr);

    std::unique_ptr<StringTemplatePrivate> const d;
};

} // namespace templating
