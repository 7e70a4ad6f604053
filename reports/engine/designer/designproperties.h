#pragma once

#include "reports/engine/designerbans.h"
#include "reports/engine/reportdocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <variant>

namespace kx {

class DesignDocument;

// What a property editor edits: the report itself (title, description), a page, a band or an
// object of a band.
using PropertyTarget = std::variant<ReportDocument *, ReportPage *, ReportBand *, ReportObject *>;

enum class PropertyType {
    Text, // one line
    Number, // a double within minimum .. maximum
    Bool,
    Color, // a colour that is always there
    OptionalColor, // an invalid colour means none (transparent)
    Choice, // one of choices
    FontFamily,
    Expression, // checked as an expression before it is accepted
    ReportText, // text with [expressions], checked before it is accepted
    DataSet, // a report data set's user name or empty
    DataField, // DataSet."Alias" of the object's single field, or empty
    Image, // picture bytes
    MultiLine, // free text of several lines
};

// One editable property: how to read and write it on the targets it applies to, where the
// editor shows it, and the ban that makes it read-only.
struct PropertyDef
{
    QString id;
    QString label;
    QString group;
    PropertyType type = PropertyType::Text;
    QStringList choices; // Choice
    double minimum = 0;
    double maximum = 10000;
    QString suffix; // " mm", " pt"
    DesignerBans bannedBy;
    // Derived from other properties (the data field of a text): not part of a snapshot.
    bool derived = false;
    std::function<bool(const PropertyTarget &)> applies;
    std::function<QVariant(const PropertyTarget &)> get;
    std::function<void(const PropertyTarget &, const QVariant &)> set;
};

// Every property, in the order the editor shows them.
const QList<PropertyDef> &designProperties();
const PropertyDef *findDesignProperty(const QString &id);
QList<const PropertyDef *> propertiesOf(const PropertyTarget &target);
// Those that apply to every target, without names when there are several targets.
QList<const PropertyDef *> commonProperties(const QList<PropertyTarget> &targets);

// Values of all properties of a target (derived ones left out), and putting them back.
QVariantList propertySnapshot(const PropertyTarget &target);
void restorePropertySnapshot(const PropertyTarget &target, const QVariantList &values);

// Refuses a value that would break the layout or that the report could not run: a name in use,
// margins that leave no room, an expression that does not check. Empty when the value is fine.
QString checkPropertyValue(const DesignDocument &doc,
                           const PropertyTarget &target,
                           const PropertyDef &property,
                           const QVariant &value);

// Band of a target for expression checks (the object's band, the band itself), or nullptr.
const ReportBand *hostBandOf(const DesignDocument &doc, const PropertyTarget &target);

// The field a text shows when its text is exactly one field: "[Invoice."Invoice No"]" gives
// Invoice."Invoice No"; empty otherwise.
QString singleFieldOfText(const QString &text);
QString fieldExpression(const QString &dataSet, const QString &alias); // Invoice."Invoice No"

// Display names: "Memo1 (Text)", "Lines (Master Data)", "Page1 (Page)", "Report".
QString targetTitle(const PropertyTarget &target);

} // namespace kx
