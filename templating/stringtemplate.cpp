#include "templating/stringtemplate.h"

#include "templating/boundedtemplateloader.h"
#include "templating/noescapeoutputstream.h"

#include "entitycore/exportgroupnames.h"

#include <grantlee/cachingloaderdecorator.h>
#include <grantlee/context.h>
#include <grantlee/engine.h>
#include <grantlee/template.h>
#include <grantlee/templateloader.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>
#include <QStringView>
#include <QTextStream>
#include <QVariantList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>

namespace templating {

namespace {

// Encodes and writes in pieces: a whole UTF-8 copy of a large text would be held next to the text
// itself. A surrogate pair is never split, so the bytes are those of the whole text encoded at once.
bool writeUtf8(const QString &text, QIODevice *out)
{
    constexpr qsizetype pieceSize = 1 << 16;
    const QStringView view(text);
    for (qsizetype pos = 0; pos < view.size();) {
        qsizetype length = std::min(pieceSize, view.size() - pos);
        if (pos + length < view.size() && view.at(pos + length - 1).isHighSurrogate()) {
            --length;
        }
        const QByteArray bytes = view.mid(pos, length).toUtf8();
        // A short write must not pass for a complete file.
        const qint64 written = out->write(bytes);
        if (written != bytes.size()) {
            // A write cut short leaves "Unknown error"; writing the rest once more meets the
            // failure itself (disk full, file too large), which then gives errorString() its reason.
            // A rest that fits the device's buffer is taken there without complaint: only the
            // flush meets the failure.
            if (written > 0 && out->write(bytes.constData() + written, bytes.size() - written) >= 0) {
                if (auto file = qobject_cast<QFileDevice *>(out)) {
                    file->flush();
                }
            }
            return false;
        }
        pos += length;
    }
    return true;
}

// Whether the text holds an element, past any declaration, comment and document type.
bool hasRootElement(QStringView text)
{
    qsizetype pos = 0;
    while ((pos = text.indexOf(QLatin1Char('<'), pos)) >= 0 && pos + 1 < text.size()) {
        const QStringView rest = text.mid(pos);
        if (rest.startsWith(QLatin1String("<?"))) {
            pos = text.indexOf(QLatin1String("?>"), pos + 2);
        } else if (rest.startsWith(QLatin1String("<!--"))) {
            pos = text.indexOf(QLatin1String("-->"), pos + 4);
        } else if (rest.startsWith(QLatin1String("<!"))) {
            pos = text.indexOf(QLatin1Char('>'), pos + 2);
        } else {
            const QChar first = rest.at(1);
            return first.isLetter() || first == QLatin1Char('_') || first == QLatin1Char(':');
        }
        if (pos < 0) {
            return false;
        }
    }
    return false;
}

} // namespace

struct StringTemplatePrivate {
    Grantlee::Engine *engine = nullptr; // owned by the renderer as its child
    QSharedPointer<Grantlee::FileSystemTemplateLoader> fileLoader;
    bool needValidateXMLDocument = false;
    bool escapeCharacters = true;
    int autoFormattingIndent = 4;
    bool requireRootElement = false;
};

StringTemplate::StringTemplate(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<StringTemplatePrivate>())
{
}

StringTemplate::~StringTemplate() = default;

StringTemplate *StringTemplate::create(QObject *parent)
{
    auto *result = new StringTemplate(parent);
    result->init();
    return result;
}

void StringTemplate::init()
{
    if (d->engine) {
        qWarning("StringTemplate::init(): already initialised");
        return;
    }
    d->engine = new Grantlee::Engine(this);
    d->engine->setSmartTrimEnabled(true);

    d->fileLoader = QSharedPointer<Grantlee::FileSystemTemplateLoader>::create();
    auto cachedLoader = QSharedPointer<BoundedTemplateLoader>::create(d->fileLoader);
    d->engine->addTemplateLoader(cachedLoader);
}

bool StringTemplate::parseFile(const QHash<QString, QVariant> &context, const QString &templateFileName, QIODevice *out)
{
    if (!out || templateFileName.isEmpty()) {
        return false;
    }
    if (!d->engine) {
        qWarning("StringTemplate::parseFile(): the renderer is not initialised");
        return false;
    }

    // Without this a template edited on disk since the last rendering would not be read again.
    const auto loaders = d->engine->templateLoaders();
    const auto cache = loaders.isEmpty() ? nullptr : loaders.first().dynamicCast<BoundedTemplateLoader>();
    if (cache) {
        cache->forget();
    }

    const QFileInfo templateInfo(templateFileName);
    d->fileLoader->setTemplateDirs({ templateInfo.absolutePath() });

    // Without an application object applicationDirPath() warns and gives nothing useful.
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        if (!appDir.isEmpty() && !d->engine->pluginPaths().contains(appDir)) {
            d->engine->addPluginPath(appDir);
        }
    }

    Grantlee::Context grantleeContext;
    for (auto it = context.cbegin(); it != context.cend(); ++it) {
        const QVariant &value = it.value();
        if (value.canConvert<QVariantList>()) {
            const QVariantList list = value.value<QVariantList>();
            if (list.size() == 1 && list.first().canConvert<QObject *>()) {
                grantleeContext.insert(it.key(), list.first().value<QObject *>());
                continue;
            }
        }
        grantleeContext.insert(it.key(), value);
    }

    const Grantlee::Template tmpl = d->engine->loadByName(templateInfo.fileName());
    if (cache && !cache->refusal().isEmpty()) {
        qWarning().noquote() << Q_FUNC_INFO << cache->refusal();
        Q_EMIT errorOccurred(cache->refusal());
        return false;
    }
    if (tmpl->error()) {
        qWarning() << Q_FUNC_INFO << tmpl->errorString();
        Q_EMIT errorOccurred(tmpl->errorString());
        return false;
    }

    QString rendered;
    {
        QTextStream textStream(&rendered, QIODevice::ReadWrite);
        NoEscapeOutputStream outputStream(&textStream, d->escapeCharacters);
        {
            // Nothing can change the attribute definitions while the file renders.
            const shared::ExportGroupNames::Scope definitionsFixed;
            tmpl->render(&outputStream, &grantleeContext);
        }
        textStream.flush();
    }
    // A failure inside the rendering (a missing included template, say) leaves a
    // truncated text behind: it must not reach the device as if it were complete.
    if (cache && !cache->refusal().isEmpty()) {
        qWarning().noquote() << Q_FUNC_INFO << cache->refusal();
        Q_EMIT errorOccurred(cache->refusal());
        return false;
    }
    if (tmpl->error()) {
        qWarning() << Q_FUNC_INFO << tmpl->errorString();
        Q_EMIT errorOccurred(tmpl->errorString());
        return false;
    }

    // Trimmed in place: the text of a large view is the biggest block the process holds.
    const QString text = formatText(std::move(rendered).trimmed());
    if (d->requireRootElement && !hasRootElement(text)) {
        const QString message = tr("The template %1 gives no root element").arg(templateFileName);
        qWarning().noquote() << Q_FUNC_INFO << message;
        Q_EMIT errorOccurred(message);
        return false;
    }

    if (out->isOpen() && out->isWritable()) {
        if (!writeUtf8(text, out)) {
            qWarning() << Q_FUNC_INFO << "Writing failed:" << out->errorString();
            Q_EMIT errorOccurred(out->errorString());
            return false;
        }
        return true;
    }

    qWarning() << "Device isn't openedfor writing:" << out->errorString();
    Q_EMIT errorOccurred(out->errorString());
    return false;
}

QString StringTemplate::formatText(const QString &text)
{
    if (!d->needValidateXMLDocument) {
        return text;
    }

    QString formatted;
    QXmlStreamWriter writer(&formatted);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(d->autoFormattingIndent);

    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isWhitespace()) {
            continue;
        }
        if (reader.hasError()) {
            break;
        }
        writer.writeCurrentToken(reader);
    }

    if (reader.hasError()) {
        const QString message = tr("Error: %1, error line: %2:%3\n")
                                        .arg(reader.errorString())
                                        .arg(reader.lineNumber())
                                        .arg(reader.columnNumber());
        qWarning() << Q_FUNC_INFO << message;
        Q_EMIT errorOccurred(message);
        return text;
    }
    return formatted.trimmed();
}

bool StringTemplate::needValidateXMLDocument() const
{
    return d->needValidateXMLDocument;
}

int StringTemplate::autoFormattingIndent() const
{
    return d->autoFormattingIndent;
}

void StringTemplate::setNeedValidateXMLDocument(bool validate)
{
    d->needValidateXMLDocument = validate;
}

void StringTemplate::setRequireRootElement(bool require)
{
    d->requireRootElement = require;
}

void StringTemplate::setNestingBounds(int includeDepth, int blockNesting)
{
    if (!d->engine) {
        qWarning("StringTemplate::setNestingBounds(): the renderer is not initialised");
        return;
    }
    const auto loaders = d->engine->templateLoaders();
    if (const auto cache = loaders.isEmpty() ? nullptr : loaders.first().dynamicCast<BoundedTemplateLoader>()) {
        cache->setBounds(includeDepth, blockNesting);
    }
}

void StringTemplate::setEscapeCharacters(bool doEscape)
{
    d->escapeCharacters = doEscape;
}

void StringTemplate::setAutoFormattingIndent(int autoFormattingIndent)
{
    d->autoFormattingIndent = autoFormattingIndent;
}

} // namespace templating
