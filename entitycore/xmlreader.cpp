#include "entitycore/xmlreader.h"

#include "entitycore/xmlcost.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"

#include <QBuffer>
#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

namespace shared {

struct XmlReaderPrivate {
    QVariantMap metadata;
    QString errorText;
    QString file;
    qint64 errorLine = 0;
    qint64 errorColumn = 0;
};

XmlReader::XmlReader(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<XmlReaderPrivate>())
{
}

XmlReader::~XmlReader() = default;

bool XmlReader::readFile(const QString &fileName)
{
    d->file = fileName;

    QFile file(fileName);
    // Opening a named pipe (or a device) would wait for a writer that may never come.
    if (file.exists() && !QFileInfo(fileName).isFile()) {
        setErrorString(QStringLiteral("Can't open file %1: %2").arg(fileName, tr("not a regular file")));
        return false;
    }
    // Bytes as they are: text mode drops every 0x0D byte, a part of UTF-16 text; the XML reader
    // handles line ends itself. Opened so that a pipe put there since is not waited on either.
    QString errorText;
    if (file.exists() && shared::openRegularFile(file, &errorText)) {
        return read(&file);
    }

    setErrorString(QStringLiteral("Can't open file %1: %2")
                    .arg(fileName, errorText.isEmpty() ? file.errorString() : errorText));
    return false;
}

bool XmlReader::read(QIODevice *device)
{
    if (!device || !device->isOpen() || !device->isReadable()) {
        setErrorString(tr("Can't read device"));
        return false;
    }
    return readXml(device);
}

bool XmlReader::read(const QByteArray &data)
{
    QByteArray bytes(data);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        setErrorString(tr("Malformed XML"));
        return false;
    }
    return read(&buffer);
}

bool XmlReader::readXml(QIODevice *device)
{
    if (!device) {
        setErrorString(tr("Can't read device"));
        return false;
    }

    // Looked at whole before Qt's reader parses it, whose check for repeated attributes runs
    // inside the start tag in the square of their number.
    const QByteArray bytes = device->readAll();
    XmlCostLimits limits;
    limits.maxDepth = maxElementDepth();
    if (const XmlCostFault fault = checkXmlCost(bytes, limits)) {
        const QString where =
                d->file.isEmpty() ? tr("line %1").arg(fault.line) : tr("%1, line %2").arg(d->file).arg(fault.line);
        setErrorString(tr("Cannot read %1: %2").arg(where, fault.description(limits)));
        return false;
    }

    // QXmlStreamReader neither fetches external entities nor lets a DTD through here: anything
    // but the root start element right after the document start is refused.
    QXmlStreamReader xml(bytes);
    if (xml.readNext() != QXmlStreamReader::StartDocument || xml.readNext() != QXmlStreamReader::StartElement
            || xml.name() != rootElementName()) {
        setErrorString(tr("Error parsing XML"));
        return false;
    }

    return readSection(xml);
}

bool XmlReader::readSection(QXmlStreamReader &xml)
{
    if (!xml.isStartElement()) {
        qWarning("XmlReader::readSection(): the stream does not stand on a start element");
        setErrorString(tr("Error parsing XML"));
        return false;
    }

    setMetaData(xml.attributes());

    // Depth below the section's element: only its own end tag closes the section, even when a
    // nested element carries the same name.
    int depth = 0;
    while (true) {
        if (xml.atEnd()) {
            if (!xml.hasError()) {
                return true;
            }
            setSyntaxError(xml);
            return false;
        }
        if (xml.hasError()) {
            setSyntaxError(xml);
            return false;
        }

        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!processTagOpen(xml)) {
                skipRestOfSection(xml, xml.isEndElement() ? depth : depth + 1);
                return false;
            }
            // A handler may hand the element to a nested reader (or skip it), which leaves the
            // stream on that element's end tag: then the element is already closed.
            if (!xml.isEndElement()) {
                ++depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (!processTagClose(xml)) {
                skipRestOfSection(xml, depth - 1);
                return false;
            }
            if (depth == 0) {
                return true;
            }
            --depth;
            break;
        default:
            break;
        }
    }
}

void XmlReader::skipRestOfSection(QXmlStreamReader &xml, int openElements)
{
    // A refused tag leaves the stream inside the section; a reader that lent its stream for the
    // section must get it back on the section's own end tag, or it would lose count of its own
    // elements.
    while (openElements >= 0 && !xml.atEnd() && !xml.hasError()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++openElements;
            break;
        case QXmlStreamReader::EndElement:
            --openElements;
            break;
        default:
            break;
        }
    }
}

QString XmlReader::errorString() const
{
    return d->errorText;
}

qint64 XmlReader::errorLine() const
{
    return d->errorLine;
}

qint64 XmlReader::errorColumn() const
{
    return d->errorColumn;
}

int XmlReader::maxElementDepth() const
{
    return -1;
}

void XmlReader::setSyntaxError(const QXmlStreamReader &xml)
{
    setErrorString(xml.errorString());
    d->errorLine = xml.lineNumber();
    d->errorColumn = xml.columnNumber();
}

QVariantMap XmlReader::metaData() const
{
    return d->metadata;
}

const QString &XmlReader::file() const
{
    return d->file;
}

void XmlReader::setErrorString(const QString &text)
{
    qWarning() << text;
    d->errorText = text;
    d->errorLine = 0;
    d->errorColumn = 0;
}

void XmlReader::setMetaData(const QXmlStreamAttributes &xmlAttributes)
{
    d->metadata.clear();
    d->metadata.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    for (const QXmlStreamAttribute &attribute : xmlAttributes) {
        d->metadata.insert(attribute.name().toString(), attribute.value().toString());
    }
}

QHash<QString, EntityAttribute> XmlReader::attributes(const QXmlStreamAttributes &xmlAttributes)
{
    // Asked for every element read: sized once, and each value made once.
    QHash<QString, EntityAttribute> result;
    result.reserve(xmlAttributes.size());
    for (const QXmlStreamAttribute &attribute : xmlAttributes) {
        const QString name = attribute.name().toString();
        result.insert(
                name, EntityAttribute(name, QVariant(attribute.value().toString()), EntityAttribute::Type::Attribute));
    }
    return result;
}

InterfaceParameter XmlReader::addIfaceParameter(
        const QHash<QString, EntityAttribute> &attrs, InterfaceParameter::Direction direction)
{
    InterfaceParameter param(QObject::tr("IfaceParam"), BasicParameter::Type::Other, QString(), QObject::tr("NATIVE"),
            InterfaceParameter::Direction::IN);

    // A name is kept as read, also one the name rules refuse: the file is written back as it was
    // read, and refused names would otherwise all become the default and collapse into one.
    QString name = param.name();
    // Sorted, so that several unknown attributes are reported in the same order every run.
    QStringList keys = attrs.keys();
    keys.sort();
    for (const QString &key : qAsConst(keys)) {
        const QString value = attrs.value(key).value().toString();
        if (key == QLatin1String("name")) {
            name = value;
        } else if (key == QLatin1String("type")) {
            param.setParamTypeName(value);
        } else if (key == QLatin1String("encoding")) {
            param.setEncoding(value);
        } else {
            ErrorHub::addError(ErrorItem::Warning, QObject::tr("Interface Parameter - unknown attribute: %1").arg(key),
                    QString(), -1);
        }
    }

    return InterfaceParameter(name, param.paramType(), param.paramTypeName(), param.encoding(), direction);
}

} // namespace shared
