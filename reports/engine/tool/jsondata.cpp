/*
 * Reads a JSON document of data sets into in-memory data sources. Each set's field list gives
 * names, aliases, hidden flags and a type per field, and each row value is converted by convert()
 * using that type. A set may name a master, looked up only among sets already built, so masters
 * must come earlier in the file. Unparsable JSON, a set without a name or an unknown master throws
 * ReportError; sets are returned in file order.
 */
#include "reports/engine/tool/jsondata.h"

#include "reports/engine/reporterror.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kx {

namespace {

QVariant convert(const QJsonValue &v, const QString &type)
{
    // Null and missing values are an invalid QVariant whatever the type.
    if (v.isNull() || v.isUndefined())
        return QVariant();
    // Date, datetime and binary read the value as text; an unparsable date gives an invalid QDate,
    // not an error.
    if (type == QLatin1String("date"))
        return QDate::fromString(v.toString(), Qt::ISODate);
    if (type == QLatin1String("datetime"))
        return QDateTime::fromString(v.toString(), Qt::ISODate);
    if (type == QLatin1String("binary"))
        return QByteArray::fromBase64(v.toString().toLatin1());
    // Numbers stay doubles unless the field is "integer" and the value is whole and below 1e15 in
    // magnitude: 7.0 becomes qint64 7, 7.5 stays 7.5.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)) && std::abs(d) < 1e15
            && type == QLatin1String("integer"))
            return static_cast<qint64>(d);
        return d;
    }
    if (v.isBool())
        return v.toBool();
    // Strings give their text; arrays and objects give empty text.
    return v.toString();
}

} // namespace

std::vector<std::unique_ptr<MemoryDataSource>> loadJsonDataSets(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        throw ReportError(QStringLiteral("The data file cannot be read: %1 at offset %2.")
                              .arg(error.errorString())
                              .arg(error.offset));
    std::vector<std::unique_ptr<MemoryDataSource>> result;
    // A missing dataSets array yields no sets rather than an error.
    const QJsonArray sets = doc.object().value(QLatin1String("dataSets")).toArray();
    for (const QJsonValue &setValue : sets) {
        const QJsonObject set = setValue.toObject();
        const QString name = set.value(QLatin1String("name")).toString();
        if (name.isEmpty())
            throw ReportError(QStringLiteral("A data set in the data file has no name."));
        QList<ReportField> fields;
        QStringList types;
        // types runs parallel to fields; plain-string fields get an empty type and so the default
        // conversion.
        for (const QJsonValue &f : set.value(QLatin1String("fields")).toArray()) {
            ReportField field;
            if (f.isString()) {
                field.name = field.alias = f.toString();
                types.append(QString());
            } else {
                const QJsonObject o = f.toObject();
                field.name = o.value(QLatin1String("name")).toString();
                field.alias = o.value(QLatin1String("alias")).toString(field.name);
                field.hidden = o.value(QLatin1String("hidden")).toBool();
                types.append(o.value(QLatin1String("type")).toString());
            }
            fields.append(field);
        }
        auto source = std::make_unique<MemoryDataSource>(name, fields);
        for (const QJsonValue &rowValue : set.value(QLatin1String("rows")).toArray()) {
            const QJsonArray row = rowValue.toArray();
            QVariantList values;
            // Values are read by position: a short row gives null for missing columns, since
            // QJsonArray::at returns Undefined past the end, and extra columns are ignored.
            for (qsizetype i = 0; i < fields.size(); ++i)
                values.append(convert(row.at(i), types.at(i)));
            source->addRow(values);
        }
        const QJsonObject master = set.value(QLatin1String("master")).toObject();
        if (!master.isEmpty()) {
            const QString masterName = master.value(QLatin1String("dataSet")).toString();
            MemoryDataSource *m = nullptr;
            // If earlier sets share the name, the last one is used.
            for (const auto &s : result) {
                if (s->userName() == masterName)
                    m = s.get();
            }
            if (!m)
                throw ReportError(QStringLiteral("The master \"%1\" of \"%2\" must come before it "
                                                 "in the data file.")
                                      .arg(masterName, name));
            source->setMaster(m, master.value(QLatin1String("masterField")).toString(),
                              master.value(QLatin1String("field")).toString());
        }
        result.push_back(std::move(source));
    }
    return result;
}

} // namespace kx
