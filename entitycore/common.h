#pragma once

#include <QByteArray>
#include <QMetaEnum>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <type_traits>

namespace ivm {
class IVModel;
}

namespace shared {

using Id = QUuid;

// All sixteen bytes zero: object constructors read it as "no id given".
inline constexpr Id InvalidId {};

// A fresh random (version 4) id; never the null id.
Id createId();

static const QString kStringDelemiter = QStringLiteral("::");
static const QString namePatternUI = QStringLiteral("^[a-zA-Z][\\w ]*(?(?<=_)[a-zA-Z0-9])$");

namespace StyleAttribute {
static const QString kPenWidth = QStringLiteral("Style::Pen::width");
static const QString kPenColor = QStringLiteral("Style::Pen::color");
static const QString kPenStyle = QStringLiteral("Style::Pen::style");
static const QString kBrushFillType = QStringLiteral("Style::Brush::fillType");
static const QString kBrushColor0 = QStringLiteral("Style::Brush::color0");
static const QString kBrushColor1 = QStringLiteral("Style::Brush::color1");
static const QString kTextColor = QStringLiteral("Style::Text::color");
static const QString kTextAlignment = QStringLiteral("Style::Text::alignment");
static const QString kFontFamily = QStringLiteral("Style::Font::family");
static const QString kFontPointSize = QStringLiteral("Style::Font::pointSize");
static const QString kFontWeight = QStringLiteral("Style::Font::weight");
} // namespace StyleAttribute

static const QString kNonCurrentImplementationPath = QStringLiteral("implem");
static const QString kRootImplementationPath = QStringLiteral("work");
static const QString kDefaultInterfaceViewFileName = QStringLiteral("interfaceview.xml");
static const QString kDefaultInterfaceViewUIFileName = QStringLiteral("interfaceview.ui.xml");
static const QString kDefaultDeploymentViewUIFileName = QStringLiteral("deploymentview.dv.ui.xml");

// Environment variables that override library locations.
namespace env {
inline constexpr char kInterfaceAttrs[] = "KORVO_DEFAULT_ATTRIBUTES_PATH";
inline constexpr char kDeploymentAttrs[] = "KORVO_DEPLOYMENT_ATTRIBUTES_PATH";
inline constexpr char kDeploymentLibrary[] = "KORVO_DEPLOYMENT_HW_PATH";
inline constexpr char kComponentsLibrary[] = "KORVO_COMPONENTS_LIBRARY";
inline constexpr char kSharedTypesLibrary[] = "KORVO_SHARED_TYPES";
} // namespace env

namespace detail {
// One lookup per enumeration type and process; the static is initialised thread-safely.
template<typename T>
const QMetaEnum &metaEnum()
{
    static const QMetaEnum me = QMetaEnum::fromType<T>();
    return me;
}
} // namespace detail

// The key name of an enumeration value without scope; empty when no key has exactly this value.
template<typename T>
QString typeName(const T &value)
{
    const char *key = detail::metaEnum<T>().valueToKey(static_cast<int>(value));
    if (!key) {
        return {};
    }
    const QString text = QString::fromLatin1(key);
    const int pos = text.lastIndexOf(kStringDelemiter);
    return pos < 0 ? text : text.mid(pos + kStringDelemiter.size());
}

namespace detail {
// -1 where T can hold it. An enumeration without negative values and without a fixed type
// (Qt::PenStyle, QFont::Weight) cannot: -1 would be undefined behaviour there, so such a T
// gets its smallest value in range that no key names.
template<typename T>
T noKeyValue()
{
    if constexpr (std::is_signed_v<std::underlying_type_t<T>>) {
        return static_cast<T>(-1);
    } else {
        const QMetaEnum &me = metaEnum<T>();
        uint largest = 0;
        for (int i = 0; i < me.keyCount(); ++i) {
            largest = qMax(largest, uint(me.value(i)));
        }
        uint limit = 1; // the range is 0 .. 2^n - 1 for the smallest n that holds every key
        while (limit < largest) {
            limit = limit * 2 + 1;
        }
        for (uint value = 0; value < limit; ++value) {
            if (!me.valueToKey(int(value))) {
                return static_cast<T>(value);
            }
        }
        return static_cast<T>(limit);
    }
}
} // namespace detail

// The value whose key is exactly \a name (case-sensitive). No key matching gives -1 cast to T
// where T can hold -1, else a value that no key names; either way its typeName() is empty
// unless -1 is a key itself.
template<typename T>
T typeFromName(const QString &name)
{
    const QMetaEnum &me = detail::metaEnum<T>();
    const QByteArray key = name.toLatin1();
    for (int i = 0; i < me.keyCount(); ++i) {
        if (key == me.key(i)) {
            return static_cast<T>(me.value(i));
        }
    }
    return detail::noKeyValue<T>();
}

// Appends one item per key of T (text the key, user data the value); existing items stay.
// Box is a template parameter so that this header needs no QtWidgets: include <QComboBox>
// where it is called.
template<typename T, typename Box>
void fillComboBox(Box *box)
{
    if (!box) {
        qWarning("shared::fillComboBox(): no combo box");
        return;
    }
    const QMetaEnum &me = detail::metaEnum<T>();
    for (int i = 0; i < me.keyCount(); ++i) {
        box->addItem(QString::fromLatin1(me.key(i)), QVariant(me.value(i)));
    }
}

} // namespace shared

namespace conversion {

enum class ModelType
{
    Asn1 = 1,
    InterfaceView = 3,
    Msc = 4,
    Promela = 5,
    PromelaData = 6,
    PromelaSystem = 7,
    Sdl = 8,
    Seds = 9,
    Simulink = 10,
    SpinTrail = 11,
    SimulatorTrail = 12,
};

template<ModelType Kind>
struct ModelTypeProperties;

#define VELMORA_MODEL_TYPE(kind, text, ...)                                                                            \
    template<>                                                                                                         \
    struct ModelTypeProperties<ModelType::kind> {                                                                      \
        static inline const QString name = QStringLiteral(text);                                                       \
        static inline const QStringList extensions = { __VA_ARGS__ };                                                  \
    };

VELMORA_MODEL_TYPE(Asn1, "ASN.1", QStringLiteral(".asn"), QStringLiteral(".asn1"), QStringLiteral(".acn"))
VELMORA_MODEL_TYPE(InterfaceView, "InterfaceView", QStringLiteral(".xml"))
VELMORA_MODEL_TYPE(Msc, "MSC", QStringLiteral(".msc"))
VELMORA_MODEL_TYPE(Promela, "Promela", QStringLiteral(".pml"))
VELMORA_MODEL_TYPE(PromelaData, "Promela-Data", QStringLiteral(".pml"))
VELMORA_MODEL_TYPE(PromelaSystem, "Promela-System", QStringLiteral(".pml"))
VELMORA_MODEL_TYPE(Sdl, "SDL", QStringLiteral(".pr"))
VELMORA_MODEL_TYPE(Seds, "SEDS", QStringLiteral(".xml"))
VELMORA_MODEL_TYPE(Simulink, "SIMULINK", QStringLiteral(".xml"))
VELMORA_MODEL_TYPE(SpinTrail, "SPINTRAIL", QStringLiteral(".spt"))
VELMORA_MODEL_TYPE(SimulatorTrail, "SIMULATORTRAIL", QStringLiteral(".sim"))

#undef VELMORA_MODEL_TYPE

// Maps a model class to the properties of its kind.
template<typename M>
struct ModelProperties;

template<>
struct ModelProperties<ivm::IVModel> {
    static inline const QString name = ModelTypeProperties<ModelType::InterfaceView>::name;
    static inline const QStringList extensions = ModelTypeProperties<ModelType::InterfaceView>::extensions;
};

// Implemented by the document models the suite converts between.
class Model
{
public:
    virtual ~Model() = default;
    virtual ModelType modelType() const = 0;
};

} // namespace conversion
