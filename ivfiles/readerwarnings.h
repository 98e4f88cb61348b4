#pragma once

#include "entitycore/errorhub.h"

#include <QCoreApplication>
#include <QString>
#include <QXmlStreamReader>

namespace ivm {

// The warning of the readers for an element they do not take where it stands; the stream
// stands right after its start tag.
inline void warnUnexpectedElement(const QXmlStreamReader &xml)
{
    shared::ErrorHub::addError(shared::ErrorItem::Warning,
            QCoreApplication::translate("ivm::XmlReader", "The '%1' is unknown/unexpected here: %2@%3 %4")
                    .arg(xml.name().toString())
                    .arg(xml.lineNumber())
                    .arg(xml.columnNumber())
                    .arg(xml.tokenString()));
}

} // namespace ivm
