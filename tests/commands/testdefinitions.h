#pragma once

#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"

#include <QMetaEnum>
#include <QString>

class TestPropertyTemplate : public shared::PropertyTemplate
{
public:
    QMetaEnum scopeMetaEnum() const override;
    int objectScope(const shared::VEObject *object) const override;
};

// Definitions read from a text, without system or custom files.
class TestPropertyTemplateConfig : public shared::PropertyTemplateConfig
{
public:
    explicit TestPropertyTemplateConfig(const QString &definitions);

    QString title() const override;
    shared::PropertyTemplate *createPropertyTemplate() const override;
    shared::PropertyTemplate *createPropertyTemplate(const QDomElement &element) const override;
    QString userAttrsResourceConfigPath() const override;
};
