#pragma once

#include "entitycore/entityattribute.h"
#include "entitycore/parameter.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class QByteArray;
class QIODevice;
class QXmlStreamAttributes;
class QXmlStreamReader;

namespace shared {

struct XmlReaderPrivate;

/*!
  Base of the document readers. A read walks the document (or one section of it) token by token
  and hands every start and end tag below the section's element to the subclass. Failure is a
  false result plus errorString(); the error text is only meaningful after a failed read.
 */
class XmlReader : public QObject
{
    Q_OBJECT
public:
    explicit XmlReader(QObject *parent = nullptr);
    ~XmlReader() override;

    bool readFile(const QString &fileName);
    // The device stays open and is not owned.
    bool read(QIODevice *device);
    bool read(const QByteArray &data);
    bool readXml(QIODevice *device);
    // Reads from the start element the stream stands on up to that element's own end tag.
    bool readSection(QXmlStreamReader &xml);

    QString errorString() const;
    // Where the XML itself was malformed (1-based), or 0 when the read failed otherwise.
    qint64 errorLine() const;
    qint64 errorColumn() const;
    QVariantMap metaData() const;
    const QString &file() const;

    static QHash<QString, EntityAttribute> attributes(const QXmlStreamAttributes &xmlAttributes);
    static shared::InterfaceParameter addIfaceParameter(
            const QHash<QString, EntityAttribute> &attrs, shared::InterfaceParameter::Direction direction);

protected:
    // Called for every start element inside the section, never for the section's own one.
    virtual bool processTagOpen(QXmlStreamReader &xml) = 0;
    // Called for every end element, the section's own end tag included.
    virtual bool processTagClose(QXmlStreamReader &xml) = 0;
    virtual QString rootElementName() const = 0;
    // The deepest nesting of elements a read accepts, the root being level 1; below 0: no bound.
    // Checked before parsing, so that no handler ever sees a deeper element.
    virtual int maxElementDepth() const;

    void setErrorString(const QString &text);
    // The stream's own fault, with where it stands.
    void setSyntaxError(const QXmlStreamReader &xml);
    void setMetaData(const QXmlStreamAttributes &xmlAttributes);

private:
    // Reads on until the section's end tag; openElements counts those still open below it.
    static void skipRestOfSection(QXmlStreamReader &xml, int openElements);

    std::unique_ptr<XmlReaderPrivate> const d;
};

} // namespace shared
