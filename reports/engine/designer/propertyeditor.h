#pragma once

#include "reports/engine/designer/designproperties.h"
#include "reports/engine/designerbans.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kx {

class DesignDocument;

// The properties of what is selected: one object or band, several objects (the properties they
// share; a change applies to all of them), or the page and the report when nothing is. Values
// are checked before they are taken (names, margins, expressions); every change is one command
// on the undo stack. Properties a ban covers are read-only.
class PropertyEditor : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyEditor(DesignDocument &doc, QWidget *parent = nullptr);

    struct Section
    {
        QString title;
        QList<PropertyTarget> targets;
    };
    void setSections(const QList<Section> &sections);
    void setBans(DesignerBans bans);
    // Shows the values again (after an undo, a drag on the canvas ...).
    void refresh();

    // The editing widget of a property (of the first section that has it), for tests.
    QWidget *editor(const QString &id) const;
    // Checks the value and, when it is fine, sets it through a command; shows the problem and
    // puts the old value back otherwise.
    bool apply(const QString &id, const QVariant &value, int section = -1);
    // Opens the text or expression editor for a property.
    void editExpression(const QString &id, int section = -1);

private:
    struct Row
    {
        int section = 0;
        const PropertyDef *def = nullptr;
        QWidget *editor = nullptr;
        QWidget *container = nullptr;
    };
    void rebuild();
    QWidget *createEditor(int section, const PropertyDef *def);
    void showValue(const Row &row);
    int sectionOf(const QString &id) const;

    DesignDocument &m_doc;
    DesignerBans m_bans;
    QList<Section> m_sections;
    QList<Row> m_rows;
    QLabel *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    bool m_refreshing = false;
};

} // namespace kx
