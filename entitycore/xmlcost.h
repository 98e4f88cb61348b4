#pragma once

#include <QByteArray>
#include <QString>

namespace shared {

/*!
 * A look at an XML text before Qt's reader parses it, for what costs far beyond the size of the
 * text: Qt's check for repeated attributes takes time in the square of an element's attribute
 * count and runs while it parses the start tag, and a document type may expand entities. One
 * pass, in the size of the text.
 */
struct XmlCostLimits {
    int maxAttributes = 4096; // on one element
    int maxDepth = -1; // of elements; below 0: no bound
    bool refuseDoctype = false;
};

struct XmlCostFault {
    enum class Kind
    {
        None,
        TooManyAttributes,
        TooDeep,
        Doctype,
    };
    Kind kind = Kind::None;
    qint64 line = 0; // where the element or declaration starts, 1-based

    explicit operator bool() const { return kind != Kind::None; }
    // What is wrong, for a message that names the file and the line.
    QString description(const XmlCostLimits &limits) const;
};

// Bytes in any encoding a reader accepts: UTF-16 and UTF-32 are decoded first, anything else is
// looked at byte by byte (every encoding of an XML file but those is ASCII-compatible).
XmlCostFault checkXmlCost(const QByteArray &bytes, const XmlCostLimits &limits = XmlCostLimits());
XmlCostFault checkXmlCost(const QString &text, const XmlCostLimits &limits = XmlCostLimits());

} // namespace shared
